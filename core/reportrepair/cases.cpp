// 6022 "Case value already specified": a Switch runs only the first Case that
// matches, so a later Case whose values all appeared before it can never run.
// It is removed with its block; a `Case (Package () {…})` loses only the values
// that appeared before.
//
// 6126 at a Case: the disassembler sometimes writes a Switch half rebuilt, as
// `While (ToInteger (Arg2)) { Case (Zero) {…} … }`. A While whose block holds
// nothing but Case and Default clauses was a Switch: its word is put back.
//
// The other half: `Switch (Local3) { If (LLessEqual (T_2, 0x03)) {…} ElseIf … }`,
// the If chain that a Switch compiles to, tested on the temporary T_2 that the
// disassembler dropped with its store. That was a loop run once: the value is
// stored in the temporary (declared when the method does not), and the chain
// runs in `While (One) { … Break }`, as the table's code does.
#include <cctype>
#include <cstdio>
#include <set>

#include "core/reportrepair/catalogue.h"

namespace corvane::reportrepair {
namespace {

// A Case clause of a Switch: where it starts and ends, and its values.
struct Clause {
    size_t start = 0, end = 0;           // "Case" .. the '}' of its block (inclusive)
    size_t valueStart = 0, valueEnd = 0; // the expression inside Case ( … )
    bool package = false;
    size_t listOpen = 0, listClose = 0;  // the package's '{' and '}'
    std::vector<std::string> values;     // comparable keys; "" for a value that is no constant
    std::vector<std::string> texts;      // the values as written
};

// A key under which equal constants meet: integers by value, strings as written.
std::string keyOf(std::string_view v) {
    std::string f = folded(v);
    if (auto n = integerValue(f)) return "i" + std::to_string(*n);
    if (f.size() >= 2 && f.front() == '"' && f.back() == '"') return "s" + f;
    return {};
}

// The elements of a package's list, split at top-level commas.
std::vector<std::string> elements(std::string_view t, size_t open, size_t close) {
    std::vector<std::string> out;
    int depth = 0;
    size_t from = open + 1;
    for (size_t i = open + 1; i < close;) {
        size_t after = skipLiteral(t, i);
        if (after != i && t[i] == '"') {
            i = after;
            continue;
        }
        if (after != i) {  // a comment: not part of any element
            i = after;
            continue;
        }
        char c = t[i];
        if (c == '(' || c == '{') ++depth;
        else if (c == ')' || c == '}') --depth;
        else if (c == ',' && depth == 0) {
            out.emplace_back(t.substr(from, i - from));
            from = i + 1;
        }
        ++i;
    }
    out.emplace_back(t.substr(from, close - from));
    // Comments inside an element (the disassembler writes none there) are dropped with its blanks.
    for (auto& e : out) {
        std::string clean;
        for (size_t i = 0; i < e.size();) {
            size_t after = skipLiteral(e, i);
            if (after != i && e[i] != '"') {
                i = after;
                continue;
            }
            if (after != i) {
                clean.append(e, i, after - i);
                i = after;
                continue;
            }
            clean.push_back(e[i++]);
        }
        e = folded(clean);
    }
    if (!out.empty() && out.back().empty()) out.pop_back();
    return out;
}

// Reads the clauses of the Switch block `b`; false when it holds anything else.
bool readClauses(std::string_view t, const Blocks& blocks, int b, std::vector<Clause>& out) {
    const Block& sw = blocks.all()[b];
    size_t i = skipBlank(t, sw.open + 1);
    while (i < sw.close) {
        auto word = [&](std::string_view w) {
            return t.substr(i, w.size()) == w && i + w.size() < t.size() && !isNameChar(t[i + w.size()]);
        };
        Clause c;
        c.start = i;
        size_t body;
        if (word("Case")) {
            size_t open = skipBlank(t, i + 4);
            if (open >= t.size() || t[open] != '(') return false;
            size_t close = closing(t, open);
            if (close == std::string_view::npos) return false;
            c.valueStart = open + 1;
            c.valueEnd = close;
            size_t v = skipBlank(t, open + 1);
            if (t.substr(v, 7) == "Package" && !isNameChar(t[v + 7])) {
                c.package = true;
                c.listOpen = t.find('{', v);
                if (c.listOpen == std::string_view::npos || c.listOpen > close) return false;
                c.listClose = closing(t, c.listOpen);
                if (c.listClose == std::string_view::npos || c.listClose > close) return false;
                c.texts = elements(t, c.listOpen, c.listClose);
            } else {
                c.texts.push_back(folded(t.substr(open + 1, close - open - 1)));
            }
            for (const auto& v : c.texts) c.values.push_back(keyOf(v));
            body = skipBlank(t, close + 1);
        } else if (word("Default")) {
            body = skipBlank(t, i + 7);
        } else {
            return false;
        }
        if (body >= t.size() || t[body] != '{') return false;
        c.end = closing(t, body);
        if (c.end == std::string_view::npos || c.end > sw.close) return false;
        i = skipBlank(t, c.end + 1);
        out.push_back(std::move(c));
    }
    return true;
}

// Whole lines from the start of the line of `start` through the line end after
// `end`, when nothing but blanks stands before and after; else the span itself.
std::pair<size_t, size_t> wholeLines(std::string_view t, size_t start, size_t end) {
    size_t a = start;
    while (a > 0 && (t[a - 1] == ' ' || t[a - 1] == '\t')) --a;
    size_t b = end + 1;
    while (b < t.size() && (t[b] == ' ' || t[b] == '\t' || t[b] == '\r')) ++b;
    if ((a == 0 || t[a - 1] == '\n') && (b == t.size() || t[b] == '\n'))
        return {a, b < t.size() ? b + 1 : b};
    return {start, end + 1};
}

std::string indentOf(std::string_view t, size_t pos) {
    size_t s = pos;
    while (s > 0 && t[s - 1] != '\n') --s;
    size_t e = s;
    while (e < t.size() && (t[e] == ' ' || t[e] == '\t')) ++e;
    return std::string(t.substr(s, e - s));
}

}  // namespace

std::vector<Change> removeUnreachableCases(const Place& p) {
    const std::string_view t = p.text;
    size_t pos = p.lines.start(p.error.line);
    int b = p.blocks.enclosing(pos);
    // The Case's own block may open on the error's line: start inside the Switch.
    while (b >= 0 && p.blocks.keyword(b) != "Switch") b = p.blocks.all()[b].parent;
    if (b < 0) return {};
    std::vector<Clause> clauses;
    if (!readClauses(t, p.blocks, b, clauses)) return {};

    std::vector<Change> out;
    std::set<std::string> seen;
    for (const Clause& c : clauses) {
        if (c.values.empty()) continue;  // Default
        std::vector<size_t> fresh;
        for (size_t k = 0; k < c.values.size(); ++k) {
            const std::string& key = c.values[k];
            if (key.empty() || !seen.count(key)) fresh.push_back(k);
            if (!key.empty()) seen.insert(key);
        }
        if (fresh.size() == c.values.size()) continue;
        if (fresh.empty()) {
            auto [a, e] = wholeLines(t, c.start, c.end);
            out.push_back({a, e - a, ""});
            continue;
        }
        // A package keeps its first occurrences, one per line as the disassembler writes them.
        const std::string indent = indentOf(t, c.listOpen);
        size_t pkg = skipBlank(t, c.valueStart);
        char count[16];
        std::snprintf(count, sizeof count, "0x%02zX", fresh.size());
        std::string text = "Package (" + std::string(count) + ")\n" + indent + "{\n";
        for (size_t k = 0; k < fresh.size(); ++k)
            text += indent + "    " + c.texts[fresh[k]] + (k + 1 < fresh.size() ? ", \n" : "\n");
        text += indent + "}";
        out.push_back({pkg, c.listClose + 1 - pkg, text});
    }
    return out;
}

std::vector<Change> whileToSwitch(const Place& p) {
    if (p.error.line < 1) return {};
    int b = p.blocks.enclosing(p.lines.start(p.error.line));
    while (b >= 0 && p.blocks.keyword(b) != "While") b = p.blocks.all()[b].parent;
    if (b < 0) return {};
    std::vector<Clause> clauses;
    if (!readClauses(p.text, p.blocks, b, clauses) || clauses.empty()) return {};
    return {{p.blocks.all()[b].head, 5, "Switch"}};
}

std::vector<Change> switchOfIfChain(const Place& p) {
    if (p.error.line < 1) return {};
    const std::string_view t = p.text;
    int b = p.blocks.enclosing(p.lines.start(p.error.line));
    while (b >= 0 && p.blocks.keyword(b) != "Switch") b = p.blocks.all()[b].parent;
    if (b < 0) return {};
    const Block& sw = p.blocks.all()[b];
    // Nothing but If, ElseIf and Else clauses.
    size_t firstCondition = std::string_view::npos, firstConditionEnd = 0;
    for (size_t i = skipBlank(t, sw.open + 1); i < sw.close;) {
        size_t e = i;
        while (e < t.size() && isNameChar(t[e])) ++e;
        const std::string_view word = t.substr(i, e - i);
        size_t body = skipBlank(t, e);
        if (word == "If" || word == "ElseIf") {
            if (body >= t.size() || t[body] != '(') return {};
            size_t close = closing(t, body);
            if (close == std::string_view::npos) return {};
            if (firstCondition == std::string_view::npos) firstCondition = body, firstConditionEnd = close;
            body = skipBlank(t, close + 1);
        } else if (word != "Else") {
            return {};
        }
        if (body >= t.size() || t[body] != '{') return {};
        size_t end = closing(t, body);
        if (end == std::string_view::npos || end > sw.close) return {};
        i = skipBlank(t, end + 1);
    }
    if (firstCondition == std::string_view::npos) return {};
    // The temporary: a name T_x or _T_x in the first condition.
    std::string temp;
    for (size_t i = firstCondition; i < firstConditionEnd && temp.empty(); ++i) {
        if (i > 0 && isNameChar(t[i - 1])) continue;
        size_t s = t[i] == '_' ? i + 1 : i;
        if (t.substr(s, 2) == "T_" && s + 3 <= t.size() && std::isalnum(static_cast<unsigned char>(t[s + 2])) &&
            (s + 3 == t.size() || !isNameChar(t[s + 3])))
            temp = std::string(t.substr(i, s + 3 - i));
    }
    if (temp.empty()) return {};
    // The Switch's value: the parentheses after its word.
    const size_t open = skipBlank(t, sw.head + 6);
    if (open >= sw.open || t[open] != '(') return {};
    const size_t close = closing(t, open);
    if (close == std::string_view::npos || close > sw.open) return {};
    const std::string value(t.substr(open + 1, close - open - 1));
    const std::string indent = indentOf(t, sw.head);
    int m = b;
    while (m >= 0 && p.blocks.keyword(m) != "Method") m = p.blocks.all()[m].parent;
    if (m < 0) return {};
    const Block& method = p.blocks.all()[m];
    const bool declared = t.substr(method.open, method.close - method.open).find("Name (" + temp + ",") != std::string_view::npos;
    std::string opening = declared ? "" : "Name (" + temp + ", Zero)\n" + indent;
    opening += "Store (" + value + ", " + temp + ")\n" + indent + "While (One)\n" + indent + "{";
    size_t closeLine = sw.close;
    while (closeLine > 0 && (t[closeLine - 1] == ' ' || t[closeLine - 1] == '\t')) --closeLine;
    return {{sw.head, sw.open + 1 - sw.head, opening}, {closeLine, 0, indent + "    Break\n"}};
}

}  // namespace corvane::reportrepair
