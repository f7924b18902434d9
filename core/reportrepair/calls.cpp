// Calls and declarations the disassembler wrote in a form the compiler
// refuses, though the table's bytes mean one thing.
//
// A syntax error on `External (****, UnknownObj)`: the disassembler writes such
// a line for a name it cannot print. It declares nothing and is removed.
//
// 6086 on `NAME ()` where NAME is a device (or another object that is no
// method): a call without arguments is written in the table as the name alone,
// so `NAME` is the same bytes and the compiler accepts it.
//
// 6080 on a call of a method that has no Return: the interpreter returns the
// result of the method's last operation (as the firmware's compiler and the
// operating systems' interpreters do), so a method whose last statement stores
// its result in a Local gets `Return (LocalN)` after it, the value the caller
// already received.
//
// 6005, a call with fewer arguments than an earlier call of the same method,
// when the method is on no table (declared External): a call that ends its
// block with fewer arguments shows the method's true count, as the
// disassembler takes no more than the block holds. The earlier calls that took
// more took operands that follow the call in the table; where those are
// constants, Locals or Args, they are statements with no effect and are dropped.
#include <cctype>
#include <set>

#include "core/reportrepair/catalogue.h"

namespace corvane::reportrepair {
namespace {

// The path as the report names it, without its root and parent prefixes.
std::string unprefixed(std::string_view path) { return normalisedPath(trimmed(path)); }

// The top-level operands of a call; none for `NAME ()`.
std::vector<std::pair<size_t, size_t>> callOperands(std::string_view t, size_t open, size_t close) {
    auto out = operandSpans(t, open, close);
    if (out.size() == 1 && trimmed(t.substr(out[0].first, out[0].second - out[0].first)).empty()) out.clear();
    return out;
}

// Is this operand read without effect: a constant, a string, a Local or an Arg?
bool withoutEffect(std::string_view op) {
    op = trimmed(op);
    if (op.empty()) return false;
    if (integerValue(op)) return true;
    if (op.front() == '"' && op.back() == '"' && op.find('"', 1) == op.size() - 1) return true;
    return isArgOrLocal(op);
}

}  // namespace

std::vector<Change> removeUnprintableExternal(const Place& p) {
    for (long l = p.error.line; l >= 1 && l >= p.error.line - 1; --l) {
        const std::string_view line = trimmed(p.lines.text(l));
        if (line.substr(0, 10) != "External (") continue;
        const size_t comma = line.find(',');
        if (comma == std::string_view::npos) continue;
        const std::string_view name = trimmed(line.substr(10, comma - 10));
        bool printable = !name.empty();
        for (char c : name) printable = printable && isNameChar(c);
        if (printable) continue;
        const size_t at = p.lines.start(l);
        return {{at, p.lines.next(l) - at, ""}};
    }
    return {};
}

std::vector<Change> nameForEmptyCall(const Place& p) {
    if (p.error.line < 1) return {};
    const size_t is = p.error.object.find(" is a");
    if (is == std::string::npos) return {};
    const std::string want = unprefixed(p.error.object.substr(0, is));
    const std::string_view line = p.lines.text(p.error.line);
    const size_t base = p.lines.start(p.error.line);
    std::vector<Change> out;
    forEachNamePath(line, [&](size_t i, size_t e) {
        if (unprefixed(line.substr(i, e - i)) != want) return true;
        const size_t open = skipBlank(line, e);
        if (open >= line.size() || line[open] != '(') return true;
        const size_t close = skipBlank(line, open + 1);
        if (close >= line.size() || line[close] != ')') return true;
        out.push_back({base + e, close + 1 - e, ""});
        return false;
    });
    return out;
}

std::vector<Change> implicitReturn(const Place& p) {
    if (p.error.object.empty()) return {};
    const std::string_view object = p.error.object;
    const std::string want = paddedSegment(object.substr(object.find_last_of(".\\^") == std::string_view::npos
                                                      ? 0
                                                      : object.find_last_of(".\\^") + 1));
    const std::string_view t = p.text;
    int found = -1;
    for (size_t b = 0; b < p.blocks.all().size(); ++b) {
        if (p.blocks.keyword(static_cast<int>(b)) != "Method") continue;
        const std::string_view head = p.blocks.headText(static_cast<int>(b));
        const size_t o = head.find('(');
        if (o == std::string_view::npos) continue;
        size_t s = o + 1, e;
        while (s < head.size() && head[s] == ' ') ++s;
        for (e = s; e < head.size() && isNameChar(head[e]); ++e) {}
        std::string_view name = head.substr(s, e - s);
        const size_t k = name.find_last_of(".\\^");
        if (k != std::string_view::npos) name = name.substr(k + 1);
        if (paddedSegment(name) != want) continue;
        if (found >= 0) return {};  // more than one method of that name
        found = static_cast<int>(b);
    }
    if (found < 0) return {};
    const Block& m = p.blocks.all()[found];
    // No Return anywhere in it.
    for (size_t i = m.open; i < m.close;) {
        const size_t after = skipLiteral(t, i);
        if (after != i) {
            i = after;
            continue;
        }
        if (t.substr(i, 6) == "Return" && !isWordChar(t[i - 1]) && !isWordChar(t[i + 6])) return {};
        ++i;
    }
    // Its last statement: one line, an operator storing its result in a Local.
    size_t last = m.close;
    while (last > m.open && std::isspace(static_cast<unsigned char>(t[last - 1]))) --last;
    if (last <= m.open + 1 || t[last - 1] != ')') return {};
    const long line = p.lines.lineAt(last - 1);
    const size_t ls = p.lines.start(line);
    size_t ws = ls;
    while (ws < last && (t[ws] == ' ' || t[ws] == '\t')) ++ws;
    size_t we = ws;
    while (we < last && isWordChar(t[we])) ++we;
    static const std::set<std::string_view> kStoring = {
        "Store",     "Add",        "Subtract", "Multiply", "And",         "Or",          "XOr",       "NAnd",
        "NOr",       "ShiftLeft",  "ShiftRight", "Not",    "Mod",         "Concatenate", "ToInteger", "ToBuffer",
        "ToHexString", "ToDecimalString", "FindSetLeftBit", "FindSetRightBit", "Increment", "Decrement"};
    if (!kStoring.count(t.substr(ws, we - ws))) return {};
    const size_t open = skipBlank(t, we);
    if (open >= last || t[open] != '(' || closing(t, open) != last - 1) return {};
    const auto ops = callOperands(t, open, last - 1);
    if (ops.empty()) return {};
    const std::string_view target = trimmed(t.substr(ops.back().first, ops.back().second - ops.back().first));
    if (target.substr(0, 5) != "Local" || !isArgOrLocal(target)) return {};
    const std::string indent(t.substr(ls, ws - ls));
    return {{p.lines.end(line), 0, "\n" + indent + "Return (" + std::string(target) + ")"}};
}

std::vector<Change> dropArgumentsBeyondLastCall(const Place& p) {
    if (p.error.line < 1) return {};
    // "according to previous use, \_SB.PCI0.NVST requires 1"
    const std::string& object = p.error.object;
    const size_t req = object.rfind(" requires ");
    if (req == std::string::npos) return {};
    const size_t ps = object.rfind(' ', req - 1);
    const std::string path = object.substr(ps == std::string::npos ? 0 : ps + 1, req - (ps == std::string::npos ? 0 : ps + 1));
    const std::string want = normalisedPath(path);
    const std::string_view t = p.text;
    // The method is on no table: declared External as a method.
    bool external = false;
    for (size_t i = t.find("External ("); i != std::string_view::npos; i = t.find("External (", i + 1)) {
        size_t s = skipBlank(t, i + 10), e = s;
        while (e < t.size() && isNameChar(t[e])) ++e;
        if (normalisedPath(t.substr(s, e - s)) != want) continue;
        const size_t eol = t.find('\n', e);
        external = t.substr(e, eol - e).find("MethodObj") != std::string_view::npos;
        break;
    }
    if (!external) return {};
    // Every call written with this path: where it is, its arguments.
    struct Call {
        size_t open, close;
        std::vector<std::pair<size_t, size_t>> args;
    };
    std::vector<Call> calls;
    bool unclosed = false;
    forEachNamePath(t, [&](size_t i, size_t e) {
        if (e - i < 4 || normalisedPath(t.substr(i, e - i)) != want) return true;
        const size_t open = skipBlank(t, e);
        if (open >= t.size() || t[open] != '(') return true;
        const size_t close = closing(t, open);
        if (close == std::string_view::npos) {
            unclosed = true;
            return false;
        }
        calls.push_back({open, close, callOperands(t, open, close)});
        return true;
    });
    if (unclosed) return {};
    // The call on the error's line ends its block: its count is the method's.
    const size_t ls = p.lines.start(p.error.line), le = p.lines.end(p.error.line);
    const Call* fewest = nullptr;
    for (const Call& c : calls)
        if (c.open >= ls && c.open < le) fewest = &c;
    if (!fewest) return {};
    const size_t next = skipBlank(t, fewest->close + 1);
    if (next >= t.size() || t[next] != '}') return {};
    const size_t count = fewest->args.size();
    std::vector<Change> changes;
    for (const Call& c : calls) {
        if (c.args.size() <= count) continue;
        for (size_t k = count; k < c.args.size(); ++k)
            if (!withoutEffect(t.substr(c.args[k].first, c.args[k].second - c.args[k].first))) return {};
        const size_t from = count == 0 ? c.open + 1 : c.args[count - 1].second;
        changes.push_back({from, c.close - from, ""});
    }
    return changes;
}

}  // namespace corvane::reportrepair
