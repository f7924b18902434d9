// Translation of the rule notation (see rule.h) to PCRE2 patterns and to
// replacement patterns.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::repair {

struct NotationError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The PCRE2 forms of the notation's white-space run and gaps.
inline constexpr std::string_view kWhiteRun = "[\\s]*?";
inline constexpr std::string_view kGap = "[0-9 A-Z \\s\\S]+?";
inline constexpr std::string_view kGapOrEmpty = "[0-9 A-Z \\s\\S]*?";

// Escapes every PCRE2 metacharacter of `text` so that it matches itself.
std::string quoteLiteral(std::string_view text);

// Compiles a pattern written in the notation to a PCRE2 pattern. Throws
// NotationError on malformed notation (unclosed fragment or group, a group
// numbered out of order).
std::string compilePattern(std::string_view notation);

// One piece of a replacement: fixed text, a group's text, or a line break.
struct ReplacementPiece {
    enum Kind { Text, Group, LineBreak } kind;
    std::string text;  // Text
    int group = 0;     // Group
};

// Parses "group 1 + \"Return (Zero)}\" + line break" into pieces. An empty
// string is the empty replacement. Throws NotationError when malformed.
std::vector<ReplacementPiece> parseReplacement(std::string_view notation);

// Applies the replacement-pattern reading: a backslash is not written and makes
// the next character literal ("\\\\" writes one backslash, "\\_" writes "_").
std::string readReplacement(std::string_view pattern);

}  // namespace corvane::repair
