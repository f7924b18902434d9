/*
 * Translates the rule notation into PCRE2 source and replacement pieces, and reads replacement
 * patterns. compilePattern walks the notation once: it quotes backtick literals, maps the dot and
 * ellipsis marks to the white-run and gap forms, and numbers capture groups. parseReplacement
 * splits a '+'-joined list of pieces, and readReplacement strips escaping backslashes. Malformed
 * input throws NotationError with the offset where reading stopped.
 */
#include "repair/notation.h"

#include <cctype>
#include <cstring>

namespace corvane::repair {
namespace {

constexpr std::string_view kDot = "\xC2\xB7";               // ·
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";      // …
constexpr std::string_view kOpenGroup = "\xE2\x9F\xA8";     // ⟨
constexpr std::string_view kCloseGroup = "\xE2\x9F\xA9";    // ⟩
constexpr std::string_view kTimes = "\xC3\x97";             // ×
constexpr std::string_view kOpenRaw = "\xC2\xAB";           // «
constexpr std::string_view kCloseRaw = "\xC2\xBB";          // »

// substr clamps to the end, so a mark cut short near the end compares unequal.
bool startsWith(std::string_view s, size_t at, std::string_view what) {
    return s.substr(at, what.size()) == what;
}

[[noreturn]] void fail(std::string_view notation, size_t at, const char* why) {
    throw NotationError(std::string(why) + " at offset " + std::to_string(at) + " in: " +
                        std::string(notation));
}

}  // namespace

// The c != '\0' test is needed because strchr also finds the terminating null. Example: "a.b("
// becomes "a\.b\(", while characters outside the set, such as '-', are copied as they are.
std::string quoteLiteral(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char c : text) {
        if (std::strchr("\\^$.|?*+()[]{}/", c) && c != '\0') out += '\\';
        out += c;
    }
    return out;
}

// Blanks outside fragments are dropped, so spacing in the notation never reaches the pattern;
// blanks inside backticks are copied.
std::string compilePattern(std::string_view n) {
    std::string out;
    int nextGroup = 1;
    int openGroups = 0;
    std::vector<size_t> plainOpen;  // output offsets of "(?:" for ×k
    size_t i = 0;
    while (i < n.size()) {
        char c = n[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            ++i;
        } else if (c == '`') {
            size_t end = n.find('`', i + 1);
            if (end == std::string_view::npos) fail(n, i, "unclosed literal fragment");
            out += quoteLiteral(n.substr(i + 1, end - i - 1));
            i = end + 1;
        } else if (startsWith(n, i, kDot)) {
            out += kWhiteRun;
            i += kDot.size();
        } else if (startsWith(n, i, kEllipsis)) {
            i += kEllipsis.size();
            if (i < n.size() && n[i] == '?') {
                out += kGapOrEmpty;
                ++i;
            } else {
                out += kGap;
            }
        } else if (startsWith(n, i, kOpenGroup)) {
            // Groups must be numbered 1, 2, 3 in order of opening, counting captures in raw
            // fragments. The digits run up to the next colon, and an empty number reads as 0 and
            // fails the order check.
            i += kOpenGroup.size();
            size_t colon = n.find(':', i);
            if (colon == std::string_view::npos) fail(n, i, "group without number");
            int num = 0;
            for (size_t k = i; k < colon; ++k) {
                if (!std::isdigit(static_cast<unsigned char>(n[k]))) fail(n, k, "bad group number");
                num = num * 10 + (n[k] - '0');
            }
            if (num != nextGroup) fail(n, i, "group numbered out of order");
            ++nextGroup;
            ++openGroups;
            out += '(';
            i = colon + 1;
        } else if (startsWith(n, i, kCloseGroup)) {
            if (openGroups == 0) fail(n, i, "unbalanced group close");
            --openGroups;
            out += ')';
            i += kCloseGroup.size();
        } else if (c == '(') {
            // Plain parentheses become non-capturing so they do not shift group numbers.
            plainOpen.push_back(out.size());
            out += "(?:";
            ++i;
        } else if (c == ')') {
            if (plainOpen.empty()) fail(n, i, "unbalanced parenthesis");
            plainOpen.pop_back();
            out += ')';
            ++i;
            // A × mark after the closing parenthesis, past any spaces, becomes a PCRE2 count.
            // Example: (`ab`) ×3 gives (?:ab){3}.
            size_t j = i;
            while (j < n.size() && n[j] == ' ') ++j;
            if (startsWith(n, j, kTimes)) {
                j += kTimes.size();
                size_t k = j;
                while (k < n.size() && std::isdigit(static_cast<unsigned char>(n[k]))) ++k;
                if (k == j) fail(n, j, "repetition without count");
                out += '{';
                out += n.substr(j, k - j);
                out += '}';
                i = k;
            }
        } else if (startsWith(n, i, kOpenRaw)) {
            size_t end = n.find(kCloseRaw, i + kOpenRaw.size());
            if (end == std::string_view::npos) fail(n, i, "unclosed raw fragment");
            std::string_view raw = n.substr(i + kOpenRaw.size(), end - i - kOpenRaw.size());
            // Capturing parentheses inside a raw fragment take group numbers too.
            for (size_t k = 0; k < raw.size(); ++k) {
                // A backslash skips the next character, so an escaped parenthesis is not counted,
                // and '(' followed by '?' is not counted either. Example: ⟨1:`x`⟩ «(a)» ⟨3:`y`⟩ is
                // valid because the raw (a) takes number 2.
                if (raw[k] == '\\') {
                    ++k;
                } else if (raw[k] == '(' && (k + 1 >= raw.size() || raw[k + 1] != '?')) {
                    ++nextGroup;
                }
            }
            out += raw;
            i = end + kCloseRaw.size();
        } else {
            fail(n, i, "unexpected character");
        }
    }
    if (openGroups != 0) fail(n, n.size(), "unclosed group");
    if (!plainOpen.empty()) fail(n, n.size(), "unclosed parenthesis");
    return out;
}

// Pieces are joined by '+'. Text is quoted with " or ` and has no escape, so it cannot hold its
// own quote mark. A blank or empty string gives no pieces, while a trailing '+' fails with missing
// piece.
std::vector<ReplacementPiece> parseReplacement(std::string_view n) {
    std::vector<ReplacementPiece> pieces;
    size_t i = 0;
    auto skipSpace = [&] {
        while (i < n.size() && (n[i] == ' ' || n[i] == '\t' || n[i] == '\n')) ++i;
    };
    skipSpace();
    if (i == n.size()) return pieces;
    for (;;) {
        skipSpace();
        if (i >= n.size()) fail(n, i, "missing piece");
        if (n[i] == '"' || n[i] == '`') {
            char q = n[i];
            size_t end = n.find(q, i + 1);
            if (end == std::string_view::npos) fail(n, i, "unclosed text");
            pieces.push_back({ReplacementPiece::Text, std::string(n.substr(i + 1, end - i - 1)), 0});
            i = end + 1;
        } else if (n.substr(i, 6) == "group ") {
            i += 6;
            int num = 0;
            size_t start = i;
            while (i < n.size() && std::isdigit(static_cast<unsigned char>(n[i]))) num = num * 10 + (n[i++] - '0');
            if (i == start) fail(n, i, "group without number");
            pieces.push_back({ReplacementPiece::Group, {}, num});
        } else if (n.substr(i, 10) == "line break") {
            i += 10;
            pieces.push_back({ReplacementPiece::LineBreak, {}, 0});
        } else {
            fail(n, i, "unexpected replacement piece");
        }
        skipSpace();
        if (i == n.size()) break;
        if (n[i] != '+') fail(n, i, "expected +");
        ++i;
    }
    return pieces;
}

std::string readReplacement(std::string_view p) {
    std::string out;
    out.reserve(p.size());
    for (size_t i = 0; i < p.size(); ++i) {
        if (p[i] == '\\' && i + 1 < p.size()) {
            out += p[++i];
        } else if (p[i] != '\\') {
            out += p[i];
        }
    }
    return out;
}

}  // namespace corvane::repair
