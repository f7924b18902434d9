// Reading ASL source text at the places the compiler names.
#include "core/reportrepair/asltext.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace corvane::reportrepair {

// starts_ holds the offset where each line begins; a newline that ends the text opens no further
// line, so "a\nb\n" gives starts 0 and 2 (two lines), and empty text still has one line starting
// at 0.
Lines::Lines(std::string_view text) : text_(text) {
    starts_.push_back(0);
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' && i + 1 < text.size()) starts_.push_back(i + 1);
}

// Line numbers are 1-based; a number below 1 gives the text's start and one past count() gives the
// text's size, so callers get a position rather than a failure.
size_t Lines::start(long line) const {
    if (line < 1) return 0;
    if (line > count()) return text_.size();
    return starts_[static_cast<size_t>(line - 1)];
}

// The end stops before the newline and drops one '\r' before it, so a line of CRLF text ends
// before "\r\n".
size_t Lines::end(long line) const {
    size_t s = start(line);
    size_t nl = text_.find('\n', s);
    size_t e = nl == std::string_view::npos ? text_.size() : nl;
    if (e > s && text_[e - 1] == '\r') --e;
    return e;
}

// The offset just past this line's newline, which is where the next line starts, or the text's
// size on the last line.
size_t Lines::next(long line) const {
    size_t nl = text_.find('\n', start(line));
    return nl == std::string_view::npos ? text_.size() : nl + 1;
}

long Lines::lineAt(size_t pos) const {
    auto it = std::upper_bound(starts_.begin(), starts_.end(), pos);
    return static_cast<long>(it - starts_.begin());
}

size_t skipLiteral(std::string_view t, size_t p) {
    if (p >= t.size()) return p;
    if (t[p] == '"') {
        for (size_t i = p + 1; i < t.size(); ++i) {
            // A backslash skips the character after it, so \" does not close the string.
            if (t[i] == '\\') ++i;
            else if (t[i] == '"') return i + 1;
            else if (t[i] == '\n') return i;  // an unterminated literal ends with its line
        }
        return t.size();
    }
    if (t[p] == '/' && p + 1 < t.size()) {
        if (t[p + 1] == '/') {
            size_t nl = t.find('\n', p);
            return nl == std::string_view::npos ? t.size() : nl;
        }
        if (t[p + 1] == '*') {
            size_t e = t.find("*/", p + 2);
            return e == std::string_view::npos ? t.size() : e + 2;
        }
    }
    return p;
}

// Only comments are skipped here, not strings: a '/' followed by '/' or '*' is handed to
// skipLiteral, and any other non-space character stops the scan.
size_t skipBlank(std::string_view t, size_t p) {
    while (p < t.size()) {
        if (std::isspace(static_cast<unsigned char>(t[p]))) {
            ++p;
            continue;
        }
        if (t[p] == '/' && p + 1 < t.size() && (t[p + 1] == '/' || t[p + 1] == '*')) {
            p = skipLiteral(t, p);
            continue;
        }
        break;
    }
    return p;
}

// Finds the bracket that matches the one at `open`, counting only that bracket kind and skipping
// strings and comments: for "(a(b))" with open 0 the depth goes 1, 2, 1, 0 and the result is 5.
// npos when it is unbalanced or `open` is past the end.
size_t closing(std::string_view t, size_t open) {
    if (open >= t.size()) return std::string_view::npos;
    const char o = t[open], c = o == '(' ? ')' : '}';
    int depth = 0;
    for (size_t i = open; i < t.size();) {
        size_t after = skipLiteral(t, i);
        if (after != i) {
            i = after;
            continue;
        }
        if (t[i] == o) ++depth;
        else if (t[i] == c && --depth == 0) return i;
        ++i;
    }
    return std::string_view::npos;
}

// Splits the text between `open` and `close` at commas outside any nested () or {}. Spans are
// half-open and untrimmed, and there is always at least one, so "()" gives a single empty span.
std::vector<std::pair<size_t, size_t>> arguments(std::string_view t, size_t open, size_t close) {
    std::vector<std::pair<size_t, size_t>> out;
    size_t from = open + 1;
    int depth = 0;
    for (size_t i = open + 1; i < close;) {
        size_t after = skipLiteral(t, i);
        if (after != i) {
            i = after;
            continue;
        }
        if (t[i] == '(' || t[i] == '{') ++depth;
        else if (t[i] == ')' || t[i] == '}') --depth;
        else if (t[i] == ',' && depth == 0) {
            out.emplace_back(from, i);
            from = i + 1;
        }
        ++i;
    }
    out.emplace_back(from, close);
    return out;
}

// Like arguments, but the loop reaches `close` itself, which ends the last span without changing
// the depth. If a string or comment runs over `close`, the loop jumps past it and no last span is
// added.
std::vector<std::pair<size_t, size_t>> operandSpans(std::string_view t, size_t open, size_t close) {
    std::vector<std::pair<size_t, size_t>> out;
    size_t from = open + 1;
    int depth = 0;
    for (size_t i = open + 1; i <= close;) {
        const size_t after = skipLiteral(t, i);
        if (after != i) {
            i = after;
            continue;
        }
        const char c = t[i];
        if (c == '(' || c == '{') ++depth;
        else if ((c == ')' || c == '}') && i != close) --depth;
        if ((c == ',' && depth == 0) || i == close) {
            out.emplace_back(from, i);
            from = i + 1;
        }
        ++i;
    }
    return out;
}

// The spans trimmed of blanks, as views into `t`.
std::vector<std::string_view> operands(std::string_view t, size_t open, size_t close) {
    std::vector<std::string_view> out;
    for (const auto& [s, e] : operandSpans(t, open, close)) out.push_back(trimmed(t.substr(s, e - s)));
    return out;
}

// One pass records every '{' in opening order, with its parent's index (-1 at top level), its
// close (the text's size until its '}' is seen) and its head. parens stacks open '(' offsets, and
// lastClose/lastCloseOpen remember the most recently matched ')' and its '('. An unmatched ')' or
// '}' is ignored.
Blocks::Blocks(std::string_view text) : text_(text) {
    std::vector<size_t> parens;
    std::vector<int> open;
    size_t lastClose = std::string_view::npos, lastCloseOpen = 0;
    for (size_t i = 0; i < text.size();) {
        size_t after = skipLiteral(text, i);
        if (after != i) {
            i = after;
            continue;
        }
        const char c = text[i];
        if (c == '(') {
            parens.push_back(i);
        } else if (c == ')') {
            if (!parens.empty()) {
                lastClose = i;
                lastCloseOpen = parens.back();
                parens.pop_back();
            }
        } else if (c == '{') {
            Block b;
            b.open = i;
            b.close = text.size();
            b.parent = open.empty() ? -1 : open.back();
            // A '(' that is still open and opened inside the parent block, or at top level, puts
            // this brace inside an expression, such as the Package braces inside Name (PKG,
            // Package (2) {...}).
            b.inExpression = !parens.empty() && (b.parent < 0 || parens.back() > blocks_[b.parent].open);
            // The head: the word before the '{', or before the parentheses that precede it.
            size_t k = i;
            while (k > 0 && std::isspace(static_cast<unsigned char>(text[k - 1]))) --k;
            // When the '{' follows the ')' just matched, the head steps back over that
            // parenthesised part to the word before it, so "Method (_STA, 0) {" heads at "Method".
            if (k > 0 && text[k - 1] == ')' && k - 1 == lastClose) {
                k = lastCloseOpen;
                while (k > 0 && std::isspace(static_cast<unsigned char>(text[k - 1]))) --k;
            }
            while (k > 0 && (std::isalnum(static_cast<unsigned char>(text[k - 1])) || text[k - 1] == '_')) --k;
            b.head = k;
            open.push_back(static_cast<int>(blocks_.size()));
            blocks_.push_back(b);
        } else if (c == '}') {
            if (!open.empty()) {
                blocks_[open.back()].close = i;
                open.pop_back();
            }
        }
        ++i;
    }
}

// Returns -1 when no block encloses `pos`; the block's own '}' offset still counts as inside it.
int Blocks::enclosing(size_t pos) const {
    // Blocks open in order: the innermost enclosing one is the last that opened
    // before `pos` and closes after it.
    auto it = std::upper_bound(blocks_.begin(), blocks_.end(), pos,
                               [](size_t p, const Block& b) { return p <= b.open; });
    // upper_bound stops at the first block that opens at or after `pos`, so the one before it
    // opened last before `pos`; the loop then climbs to parents while the block closed before
    // `pos`.
    int b = static_cast<int>(it - blocks_.begin()) - 1;
    while (b >= 0 && blocks_[b].close < pos) b = blocks_[b].parent;
    return b;
}

// The text from the head to just before '{', trailing blanks dropped, as in "Device (PCI0)".
std::string_view Blocks::headText(int b) const {
    const Block& k = blocks_[b];
    std::string_view h = text_.substr(k.head, k.open - k.head);
    while (!h.empty() && std::isspace(static_cast<unsigned char>(h.back()))) h.remove_suffix(1);
    return h;
}

// The head's leading word, such as "Device" from "Device (PCI0)".
std::string_view Blocks::keyword(int b) const {
    std::string_view h = headText(b);
    size_t e = 0;
    while (e < h.size() && (std::isalnum(static_cast<unsigned char>(h[e])) || h[e] == '_')) ++e;
    return h.substr(0, e);
}

// Scans the blocks after `b` until one opens beyond b's close, keeping only its direct children.
std::vector<int> Blocks::children(int b) const {
    std::vector<int> out;
    for (int i = b + 1; i < static_cast<int>(blocks_.size()) && blocks_[i].open < blocks_[b].close; ++i)
        if (blocks_[i].parent == b) out.push_back(i);
    return out;
}

bool opensStatements(std::string_view keyword) {
    for (std::string_view k : {"Method", "If", "Else", "ElseIf", "While", "Case", "Default", "Switch"})
        if (keyword == k) return true;
    return false;
}

bool opensNamespace(std::string_view keyword) {
    for (std::string_view k : {"DefinitionBlock", "Scope", "Device", "Processor", "ThermalZone", "PowerResource"})
        if (keyword == k) return true;
    return false;
}

// Accepts Zero, One and Ones, decimal, or hex with 0x; the whole token must parse, so a sign, a
// suffix or an overflowing value gives nullopt, as does "0x" alone (read as decimal "0" plus
// leftovers).
std::optional<uint64_t> integerValue(std::string_view token) {
    if (token == "Zero") return 0;
    if (token == "One") return 1;
    if (token == "Ones") return UINT64_MAX;
    if (token.empty()) return std::nullopt;
    int base = 10;
    if (token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
        base = 16;
        token.remove_prefix(2);
    }
    uint64_t v = 0;
    auto r = std::from_chars(token.data(), token.data() + token.size(), v, base);
    if (r.ec != std::errc{} || r.ptr != token.data() + token.size()) return std::nullopt;
    return v;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Strings are stepped over whole and the scan stops at the first comment, so `Store (One, X) //
// set` gives `Store (One, X)`.
std::string_view statementOf(std::string_view line) {
    size_t e = 0;
    while (e < line.size()) {
        size_t after = skipLiteral(line, e);
        // skipLiteral moved past something that is not a string, so it was a comment.
        if (after != e && line[e] != '"') break;  // a comment starts
        e = after != e ? after : e + 1;
    }
    return trimmed(line.substr(0, e));
}

// Arg0 to Arg6 and Local0 to Local7 only.
bool isArgOrLocal(std::string_view w) {
    return (w.size() == 4 && w.substr(0, 3) == "Arg" && w[3] >= '0' && w[3] <= '6') ||
           (w.size() == 6 && w.substr(0, 5) == "Local" && w[5] >= '0' && w[5] <= '7');
}

// Names shorter than four characters are padded with '_' ("PCI" becomes "PCI_"); longer ones are
// left as they are.
std::string paddedSegment(std::string_view segment) {
    std::string s(segment);
    if (s.size() < 4) s.resize(4, '_');
    return s;
}

// Leading root '\' and parent '^' prefixes are dropped, empty segments are skipped, and each
// segment is padded: "\_SB.PCI0.LPC" gives _SB_, PCI0, LPC_, and an empty path gives none.
std::vector<std::string> pathSegments(std::string_view path) {
    while (!path.empty() && (path.front() == '\\' || path.front() == '^')) path.remove_prefix(1);
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos <= path.size()) {
        const size_t dot = path.find('.', pos);
        const std::string_view s = path.substr(pos, dot == std::string_view::npos ? std::string_view::npos : dot - pos);
        if (!s.empty()) out.push_back(paddedSegment(s));
        if (dot == std::string_view::npos) break;
        pos = dot + 1;
    }
    return out;
}

// The padded segments joined with dots, so "\_SB.PCI0.LPC" becomes "_SB_.PCI0.LPC_".
std::string normalisedPath(std::string_view path) {
    std::string out;
    for (const std::string& s : pathSegments(path)) out += (out.empty() ? "" : ".") + s;
    return out;
}

// The unpadded text after the last '.', '\' or '^', or the whole path if it has none: "\_SB.PCI0"
// gives "PCI0".
std::string_view lastSegment(std::string_view path) {
    const size_t k = path.find_last_of(".\\^");
    return k == std::string_view::npos ? path : path.substr(k + 1);
}

}  // namespace corvane::reportrepair
