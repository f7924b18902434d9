/*
 * Rewrites a disassembly line by line into the older layout. legacyLine walks each line through
 * string, block-comment and line-comment states: it drops resolved-path and description comments
 * together with the blanks before them, and keeps buffer-offset comments and everything inside
 * strings. toLegacyLayout carries the block-comment state from line to line, keeps each line's CR
 * and LF, and fills in an empty DefinitionBlock name with the given AML name once.
 * wholeDisassembly is a separate check that a file was not cut short.
 */
#include "core/layout.h"

#include <cctype>

namespace corvane {
namespace {

bool isHexWord(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// `// _XYZ: text`: a reserved name (underscore and up to three name characters) and a colon.
bool isReservedNameDescription(std::string_view body) {
    body = trim(body);
    // The shortest accepted form is three characters: the underscore, one name character and the
    // colon.
    if (body.size() < 3 || body[0] != '_') return false;
    size_t i = 1;
    while (i < body.size() && i <= 4 && (std::isalnum(static_cast<unsigned char>(body[i])) || body[i] == '_')) ++i;
    // For `_WAK: Wake` the loop stops at i = 4 on the colon. It takes at most four name characters
    // (i reaches 5), and i >= 2 demands at least one.
    return i >= 2 && i < body.size() && body[i] == ':';
}

bool endsNotifyStatement(std::string_view code) {
    code = trim(code);
    size_t at = code.find("Notify (");
    // The code already written before a `//` counts as a notify statement when it contains `Notify
    // (` and its last non-blank character is `)`.
    return at != std::string_view::npos && !code.empty() && code.back() == ')';
}

void dropTrailingBlanks(std::string& s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
}

// One line of the disassembly, without its line end.
std::string legacyLine(std::string_view line, bool& inBlockComment) {
    std::string out;
    bool inString = false;
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (inBlockComment) {
            size_t close = line.find("*/", i);
            if (close == std::string_view::npos) {
                out.append(line.substr(i));
                return out;
            }
            out.append(line.substr(i, close + 2 - i));
            i = close + 2;
            inBlockComment = false;
            continue;
        }
        if (inString) {
            out += c;
            // The escaped character is copied along with the backslash, so `\"` does not end the
            // string.
            if (c == '\\' && i + 1 < line.size()) {
                out += line[++i];
            } else if (c == '"') {
                inString = false;
            }
            ++i;
            continue;
        }
        if (c == '"') {
            inString = true;
            out += c;
            ++i;
            continue;
        }
        if (c == '/' && i + 1 < line.size() && line[i + 1] == '*') {
            size_t close = line.find("*/", i + 2);
            if (close == std::string_view::npos) {  // a comment block that runs over lines
                inBlockComment = true;
                out.append(line.substr(i));
                return out;
            }
            std::string_view body = line.substr(i + 2, close - i - 2);
            if (isHexWord(trim(body))) {  // buffer offset comment
                out.append(line.substr(i, close + 2 - i));
            } else {
                dropTrailingBlanks(out);
            }
            i = close + 2;
            continue;
        }
        if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
            std::string_view body = line.substr(i + 2);
            // The notify test looks at `out`, the part of this line already emitted before the
            // comment.
            if (isReservedNameDescription(body) || endsNotifyStatement(out)) {
                dropTrailingBlanks(out);
            } else {
                out.append(line.substr(i));
            }
            return out;
        }
        out += c;
        ++i;
    }
    return out;
}

}  // namespace

std::string toLegacyLayout(std::string_view dsl, std::string_view amlName) {
    std::string out;
    out.reserve(dsl.size());
    bool inBlockComment = false;
    bool headerDone = false;
    size_t pos = 0;
    while (pos < dsl.size()) {
        size_t nl = dsl.find('\n', pos);
        size_t end = nl == std::string_view::npos ? dsl.size() : nl;
        std::string_view line = dsl.substr(pos, end - pos);
        bool cr = !line.empty() && line.back() == '\r';
        if (cr) line.remove_suffix(1);
        std::string fixed = legacyLine(line, inBlockComment);
        // Only lines outside a block comment are searched, and the search stops after the first
        // DefinitionBlock line, renamed or not.
        if (!headerDone && !inBlockComment) {
            size_t at = fixed.find("DefinitionBlock (\"\"");
            if (at != std::string::npos && trim(std::string_view(fixed).substr(0, at)).empty()) {
                // The 19 characters are `DefinitionBlock (""`; with amlName `dsdt.aml` the header
                // becomes `DefinitionBlock ("dsdt.aml"`, and the rest of the line stays.
                fixed.replace(at, 19, "DefinitionBlock (\"" + std::string(amlName) + "\"");
                headerDone = true;
            } else if (fixed.find("DefinitionBlock (") != std::string::npos) {
                headerDone = true;
            }
        }
        out += fixed;
        if (cr) out += '\r';
        if (nl != std::string_view::npos) out += '\n';
        // Without a final newline, end is dsl.size(), so pos moves past the end and the loop
        // stops.
        pos = end + 1;
    }
    return out;
}

bool wholeDisassembly(std::string_view dsl) {
    if (dsl.find("DefinitionBlock") == std::string_view::npos) return false;
    const auto last = dsl.find_last_not_of(" \t\r\n");
    // `... }\n\n` is whole; a text whose last non-blank character is anything else, or one that is
    // all blanks, is not.
    return last != std::string_view::npos && dsl[last] == '}';
}

}  // namespace corvane
