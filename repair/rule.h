// Rule records of the repair catalogue and the hack pass.
//
// A catalogue is an ordered array of `Rule` rows. Patterns are written in the
// notation of notation.h, which mirrors how the rule tables read:
//   `literal`   literal text (letters match without regard to case)
//   ·           a white-space run, possibly empty            -> [\s]*?
//   …           a gap: shortest run of anything, >= 1 char   -> [0-9 A-Z \s\S]+?
//   …?          the same gap, possibly empty                 -> [0-9 A-Z \s\S]*?
//   ⟨n: ... ⟩   capture group n
//   ( ... )×k   the enclosed part k times (no capture)
//   «...»       a raw PCRE2 fragment, for constructs the tables spell out in words
// Replacements are written as a sum of pieces:
//   group 1 + "Return (Zero)}" + line break + `Store ("x", Local0)`
// Fixed texts and pasted group texts are then read as a replacement pattern:
// a backslash is dropped and makes the next character literal.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace corvane::repair {

class Engine;
class Match;

enum class Form {
    Guarded,        // search; on a match build the replacement from it and replace every match
    Unconditional,  // replace every match with a fixed text, without searching first
    Guard,          // header guard: the rows up to the matching EndGuard run only when it holds
    EndGuard,       // end of a header-guarded block
    Scan,           // visit every match of the pattern in a snapshot and run `scan` for each
    Custom,         // a step written as code (`custom`), for the few rows no other form fits
};

// Rule flags.
enum : unsigned {
    // Apply the rule only where the matched operation is a whole statement: nothing
    // but white space or braces before it on its line, nothing but white space or a
    // comment after it up to the line's end.
    kWholeStatement = 1u << 0,
};

// What a scan's rewrite asks for at one visited match: find again with `exact`
// (a PCRE2 pattern; captured pieces must be put in with quoteLiteral) and, when it
// matches, replace every match of it by `replacement` (a replacement pattern, read
// with the backslash reading).
struct ScanEdit {
    std::string exact;
    std::string replacement;
};

using ScanFn = std::optional<ScanEdit> (*)(const Match& m);
using CustomFn = void (*)(Engine& e);

struct Rule {
    const char* name;
    Form form;
    // Guarded/Unconditional/Scan: the pattern in the notation above.
    // Guard: the identifiers, separated by " | " (the guard holds when any occurs).
    const char* pattern = "";
    // Guarded/Unconditional: the replacement as a sum of pieces.
    const char* replacement = "";
    ScanFn scan = nullptr;
    CustomFn custom = nullptr;
    unsigned flags = 0;
};

using Catalogue = std::span<const Rule>;

}  // namespace corvane::repair
