// A field unit created again, in the same scope, under an If that runs while
// the table loads.
//
// 6074 "Name already exists in scope": a scope declares a field unit and,
// under `If (COND)` at load, declares a field unit of the same name over
// another region. When the condition holds, the interpreter binds the name to
// the second unit (the first is lost); otherwise the first stays. The compiler
// refuses the second declaration. The second unit is given a fresh name, with
// the uses inside the If block (which exist only when it ran); the reads of
// the name elsewhere in the scope go through a method that returns the second
// unit when it exists (`CondRefOf`, true exactly when the block ran) and the
// first otherwise: the same value on either path. A name written to outside
// the block, named by a path, or declared elsewhere too is left.
#include <set>

#include "core/reportrepair/catalogue.h"

namespace corvane::reportrepair {
namespace {

std::string_view wordAtOffset(std::string_view t, size_t p) {
    size_t e = p;
    while (e < t.size() && isWordChar(t[e])) ++e;
    return t.substr(p, e - p);
}

bool usedAsWord(std::string_view t, std::string_view w) {
    for (size_t i = t.find(w); i != std::string_view::npos; i = t.find(w, i + 1))
        if ((i == 0 || !isWordChar(t[i - 1])) && (i + w.size() >= t.size() || !isWordChar(t[i + w.size()])))
            return true;
    return false;
}

// A name of four characters no word of the text uses, keeping the start of `old`.
std::string freshName(std::string_view t, const std::string& old, const std::set<std::string>& taken) {
    static constexpr std::string_view kDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    auto free = [&](const std::string& c) { return c != old && !taken.count(c) && !usedAsWord(t, c); };
    for (char d : kDigits)
        if (std::string c = old.substr(0, 3) + d; free(c)) return c;
    for (char a : kDigits)
        for (char b : kDigits)
            if (std::string c = old.substr(0, 2) + a + b; free(c)) return c;
    return {};
}

// The call around offset `at` (the innermost open parenthesis before it):
// its keyword and which operand `at` stands in; false when none.
bool callAround(std::string_view t, size_t from, size_t at, std::string_view& keyword, size_t& operand) {
    int depth = 0;
    operand = 0;
    for (size_t i = at; i-- > from;) {
        const char c = t[i];
        if (c == ')') ++depth;
        else if (c == '(') {
            if (depth == 0) {
                size_t e = i;
                while (e > from && (t[e - 1] == ' ' || t[e - 1] == '\t')) --e;
                size_t b = e;
                while (b > from && isWordChar(t[b - 1])) --b;
                keyword = t.substr(b, e - b);
                return !keyword.empty();
            }
            --depth;
        } else if (c == ',' && depth == 0) {
            ++operand;
        }
    }
    return false;
}

// Is the use at `at` a read: an operand of a test, a Return, or the first
// operand of an operator (whose target, if any, comes last)?
bool isRead(std::string_view t, size_t from, size_t at) {
    static const std::set<std::string_view> kReads = {"LEqual", "LNotEqual", "LGreater", "LGreaterEqual", "LLess",
                                                      "LLessEqual", "LAnd", "LOr", "LNot", "If", "ElseIf", "While",
                                                      "Return", "Switch", "ToInteger"};
    std::string_view keyword;
    size_t operand = 0;
    if (!callAround(t, from, at, keyword, operand)) return false;
    if (kReads.count(keyword)) return true;
    static const std::set<std::string_view> kNotRead = {"RefOf", "CondRefOf", "ObjectType", "SizeOf", "Increment",
                                                        "Decrement", "Notify", "Acquire", "Release", "Signal",
                                                        "Wait", "Reset", "Field", "IndexField", "BankField"};
    return operand == 0 && !kNotRead.count(keyword);
}

}  // namespace

std::vector<Change> rebindFieldUnitByCondition(const Place& p) {
    if (p.error.line < 1) return {};
    const std::string_view t = p.text;
    const std::string_view line = trimmed(p.lines.text(p.error.line));
    const std::string_view name = wordAtOffset(line, 0);
    if (name.empty() || name.size() > 4 || std::isdigit(static_cast<unsigned char>(name[0]))) return {};
    if (trimmed(line.substr(name.size())).substr(0, 1) != ",") return {};
    const std::string padded = paddedSegment(name);
    if (lastSegment(p.error.object) != padded) return {};

    // The Field around the line, under an If with no Else, directly in a
    // scope that runs while the table loads.
    const size_t at = p.lines.start(p.error.line) + (line.data() - p.lines.text(p.error.line).data());
    const int field = p.blocks.enclosing(at);
    if (field < 0 || p.blocks.keyword(field) != "Field") return {};
    const int cond = p.blocks.all()[field].parent;
    if (cond < 0 || p.blocks.keyword(cond) != "If") return {};
    const Block& ifBlock = p.blocks.all()[cond];
    if (const std::string_view w = wordAtOffset(t, skipBlank(t, ifBlock.close + 1)); w == "Else" || w == "ElseIf") return {};
    const int scope = ifBlock.parent;
    if (scope < 0) return {};
    for (int a = scope; a >= 0; a = p.blocks.all()[a].parent)
        if (!opensNamespace(p.blocks.keyword(a))) return {};
    const Block& s = p.blocks.all()[scope];

    // Every use of the name as a word: exactly two declarations, the first
    // in a Field directly in the scope; the rest reads inside the scope.
    std::vector<Change> changes;
    std::set<std::string> taken;
    const std::string second = freshName(t, padded, taken);
    if (second.empty()) return {};
    taken.insert(second);
    const std::string reader = freshName(t, padded.substr(0, 2) + "R" + padded.substr(3), taken);
    if (reader.empty()) return {};
    int declarations = 0;
    bool firstSeen = false;
    for (size_t i = 0; i < t.size();) {
        const size_t after = skipLiteral(t, i);
        if (after != i) {
            i = after;
            continue;
        }
        if (!isWordChar(t[i]) || (i > 0 && isWordChar(t[i - 1]))) {
            ++i;
            continue;
        }
        const std::string_view w = wordAtOffset(t, i);
        const size_t end = i + w.size();
        if (w != name) {
            i = end;
            continue;
        }
        // Part of a path: which unit it names is not read here.
        if ((i > 0 && isNameChar(t[i - 1])) || (end < t.size() && isNameChar(t[end]))) return {};
        const int b = p.blocks.enclosing(i);
        const bool declaration = b >= 0 && p.blocks.keyword(b) == "Field";
        if (declaration) ++declarations;
        if (i > ifBlock.open && i < ifBlock.close) {
            changes.push_back({i, w.size(), second});
        } else if (declaration) {
            if (p.blocks.all()[b].parent != scope) return {};
            firstSeen = true;
        } else {
            if (i < s.open || i > s.close || !isRead(t, s.open, i)) return {};
            changes.push_back({i, w.size(), reader + " ()"});
        }
        i = end;
    }
    if (declarations != 2 || !firstSeen) return {};

    // The reader, just before the If.
    size_t ls = p.lines.start(p.lines.lineAt(ifBlock.head));
    const std::string indent(t.substr(ls, ifBlock.head - ls));
    if (!trimmed(indent).empty()) return {};
    const std::string in = indent + "    ";
    changes.push_back({ls, 0,
                       indent + "Method (" + reader + ", 0, NotSerialized)\n" + indent + "{\n" + in + "If (CondRefOf (" +
                           second + "))\n" + in + "{\n" + in + "    Return (" + second + ")\n" + in + "}\n\n" + in +
                           "Return (" + std::string(name) + ")\n" + indent + "}\n\n"});
    return changes;
}

}  // namespace corvane::reportrepair
