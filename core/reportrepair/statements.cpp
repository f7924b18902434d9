// Statements that do nothing: operand lines left by a mis-parse (6126) and
// operators whose result is not used (6114).
//
// When the disassembler guesses too few arguments for a call it cannot
// resolve, the arguments it did not take stay behind as lines of their own
// (`Arg0`, `Local1`, `Zero`, `0x02`, a string). Such a line is a syntax error,
// reported on the line after it; as a statement it would only evaluate an
// operand, which has no effect, so removing it keeps what the text does. The
// same holds for constants the disassembler writes between the objects of a
// scope, where the table holds stray bytes.
#include <cctype>
#include <set>

#include "core/reportrepair/catalogue.h"

namespace corvane::reportrepair {
namespace {

// An operand alone: an argument, a local, an integer constant or a string.
bool isOperandOnly(std::string_view c) {
    if (c.empty()) return false;
    if (isArgOrLocal(c) || integerValue(c)) return true;
    return c.size() >= 2 && c.front() == '"' && c.back() == '"' && skipLiteral(c, 0) == c.size();
}

// Is `pos` where a statement may stand: directly in a statement list (or, with
// `namespaceToo`, in a block of the namespace), outside any parentheses?
bool statementPlace(const Place& p, size_t pos, bool namespaceToo = false) {
    int b = p.blocks.enclosing(pos);
    if (b < 0) return false;
    const Block& k = p.blocks.all()[b];
    const std::string_view word = p.blocks.keyword(b);
    if (k.inExpression || !(opensStatements(word) || (namespaceToo && opensNamespace(word)))) return false;
    int depth = 0;
    for (size_t i = k.open + 1; i < pos;) {
        size_t after = skipLiteral(p.text, i);
        if (after != i) {
            i = after;
            continue;
        }
        if (p.text[i] == '(') ++depth;
        else if (p.text[i] == ')') --depth;
        ++i;
    }
    return depth == 0;
}

bool blankOrComment(std::string_view line) { return statementOf(line).empty(); }

// Words of the ASL language that name no object of the table.
const std::set<std::string_view>& languageWords() {
    static const std::set<std::string_view> words = {
        "Add", "And", "Concatenate", "ConcatenateResTemplate", "CondRefOf", "CopyObject", "Decrement", "DerefOf",
        "Divide", "FindSetLeftBit", "FindSetRightBit", "FromBCD", "Increment", "Index", "LAnd", "LEqual",
        "LGreater", "LGreaterEqual", "LLess", "LLessEqual", "LNot", "LNotEqual", "LOr", "Match", "Mid", "Mod",
        "Multiply", "NAnd", "NOr", "Not", "ObjectType", "Or", "RefOf", "ShiftLeft", "ShiftRight", "SizeOf",
        "Store", "Subtract", "ToBCD", "ToBuffer", "ToDecimalString", "ToHexString", "ToInteger", "ToString",
        "XOr", "Zero", "One", "Ones", "Revision", "Buffer", "Package", "MTR", "MEQ", "MLE", "MLT", "MGE", "MGT",
        "Timer", "Debug"};
    return words;
}

// Operators that compute a value and change nothing unless given a target.
const std::set<std::string_view>& expressionOperators() {
    static const std::set<std::string_view> words = {
        "Add", "And", "Concatenate", "ConcatenateResTemplate", "DerefOf", "Divide", "FindSetLeftBit",
        "FindSetRightBit", "FromBCD", "Index", "LAnd", "LEqual", "LGreater", "LGreaterEqual", "LLess", "LLessEqual",
        "LNot", "LNotEqual", "LOr", "Match", "Mid", "Mod", "Multiply", "NAnd", "NOr", "Not", "ObjectType", "Or",
        "RefOf", "ShiftLeft", "ShiftRight", "SizeOf", "Subtract", "ToBCD", "ToBuffer", "ToDecimalString",
        "ToHexString", "ToInteger", "ToString", "XOr"};
    return words;
}

// The names of plain data objects, `Name (XXXX, …)`, by their last segment.
std::set<std::string> plainNames(std::string_view t) {
    std::set<std::string> out;
    for (size_t i = t.find("Name ("); i != std::string_view::npos; i = t.find("Name (", i + 1)) {
        if (i > 0 && isNameChar(t[i - 1])) continue;
        size_t s = i + 6, e = s;
        while (e < t.size() && isNameChar(t[e])) ++e;
        std::string_view n = t.substr(s, e - s);
        size_t dot = n.find_last_of(".\\^");
        out.emplace(dot == std::string_view::npos ? n : n.substr(dot + 1));
    }
    return out;
}

}  // namespace

std::vector<Change> removeStrayOperandLines(const Place& p) {
    const long L = p.error.line;
    if (L < 1) return {};
    // The error stands on the line after the stray one, or on it.
    long s = L - 1;
    while (s >= 1 && blankOrComment(p.lines.text(s))) --s;
    if (s < 1 || !isOperandOnly(statementOf(p.lines.text(s)))) {
        s = L;
        if (!isOperandOnly(statementOf(p.lines.text(s)))) return {};
    }
    long first = s, last = s;
    while (first > 1 && isOperandOnly(statementOf(p.lines.text(first - 1)))) --first;
    while (last < p.lines.count() && isOperandOnly(statementOf(p.lines.text(last + 1)))) ++last;
    const size_t at = p.lines.start(first);
    const std::string_view firstLine = p.lines.text(first);
    if (!statementPlace(p, at + static_cast<size_t>(statementOf(firstLine).data() - firstLine.data()), true)) return {};
    return {{at, p.lines.next(last) - at, ""}};
}

std::vector<Change> dropNoEffectStatement(const Place& p) {
    const long L = p.error.line;
    if (L < 1) return {};
    const std::string_view line = p.lines.text(L);
    const std::string_view c = statementOf(line);
    const size_t start = p.lines.start(L) + static_cast<size_t>(c.data() - line.data());
    if (c.empty() || !statementPlace(p, start)) return {};
    size_t w = 0;
    while (w < c.size() && (std::isalnum(static_cast<unsigned char>(c[w])) || c[w] == '_')) ++w;
    // Only an operator whose result is a value: never If, While or a call.
    if (!expressionOperators().count(c.substr(0, w))) return {};
    size_t open = skipBlank(p.text, start + w);
    if (open >= p.text.size() || p.text[open] != '(') return {};
    size_t close = closing(p.text, open);
    // The statement must be the whole line: nothing after its closing parenthesis.
    if (close == std::string_view::npos || close + 1 != start + c.size()) return {};

    // Does it touch anything but arguments, locals, constants and plain data?
    const std::string_view stmt = p.text.substr(start, close + 1 - start);
    const std::set<std::string> plain = plainNames(p.text);
    bool pure = true;
    for (size_t i = 0; i < stmt.size() && pure;) {
        size_t after = skipLiteral(stmt, i);
        if (after != i) {
            i = after;
            continue;
        }
        if (std::isalpha(static_cast<unsigned char>(stmt[i])) || stmt[i] == '_' || stmt[i] == '\\' || stmt[i] == '^') {
            size_t e = i;
            while (e < stmt.size() && isNameChar(stmt[e])) ++e;
            std::string_view word = stmt.substr(i, e - i);
            size_t dot = word.find_last_of(".\\^");
            std::string_view last = dot == std::string_view::npos ? word : word.substr(dot + 1);
            if (!languageWords().count(word) && !isArgOrLocal(word) && !plain.count(std::string(last))) pure = false;
            i = e;
            continue;
        }
        if (std::isdigit(static_cast<unsigned char>(stmt[i]))) {
            while (i < stmt.size() && std::isalnum(static_cast<unsigned char>(stmt[i]))) ++i;
            continue;
        }
        ++i;
    }
    if (pure) {
        const size_t at = p.lines.start(L);
        return {{at, p.lines.next(L) - at, ""}};
    }
    // It calls a method or reads a field: keep it, its result stored where nothing reads it.
    int m = p.blocks.enclosing(start);
    while (m >= 0 && p.blocks.keyword(m) != "Method") m = p.blocks.all()[m].parent;
    if (m < 0) return {};
    const Block& method = p.blocks.all()[m];
    const std::string_view body = p.text.substr(method.open, method.close - method.open);
    for (char n = '7'; n >= '0'; --n) {
        const std::string local = std::string("Local") + n;
        if (body.find(local) != std::string_view::npos) continue;
        return {{start, stmt.size(), "Store (" + std::string(stmt) + ", " + local + ")"}};
    }
    return {};
}

}  // namespace corvane::reportrepair
