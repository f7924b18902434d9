// Store operators the compiler refuses though the table's bytes mean one thing
// to the interpreter.
//
// 6058 "[Device] found, Store operator requires [Integer|...]": a Store whose
// source is a device, a processor, a thermal zone, a power resource, a mutex,
// an event or a region. The interpreter refuses such a source too: the method
// stops at that Store with AE_AML_OPERAND_TYPE. `DerefOf (RefOf (X))` reads
// the same object, which the compiler does not type, and the interpreter
// refuses it at the same Store with the same status, so the method does
// what it did.
//
// 6058 "Target is [Package], Source must be a package also": a Store into a
// call without arguments of a method on no table (`External (X, MethodObj)`).
// The compiler takes any method's result for a package. A call without
// arguments is the name alone in the table, so the method declared as
// `External (X, UnknownObj)` and its calls written as the name are the same
// bytes (but for the declaration's type, which the interpreter skips), and
// the compiler leaves the Store alone.
#include <set>

#include "core/reportrepair/catalogue.h"

namespace corvane::reportrepair {
namespace {

// The offset of `word` followed by '(' on the line, as a whole word, or npos.
size_t callOn(std::string_view line, std::string_view word, size_t from = 0) {
    for (size_t i = line.find(word, from); i != std::string_view::npos; i = line.find(word, i + 1)) {
        if (i > 0 && isNameChar(line[i - 1])) continue;
        const size_t open = skipBlank(line, i + word.size());
        if (open < line.size() && line[open] == '(') return i;
    }
    return std::string_view::npos;
}

// Is the operand a bare name path (no call, no literal, no Local or Arg)?
bool isNamePath(std::string_view op) {
    if (op.empty() || isArgOrLocal(op) || integerValue(op)) return false;
    if (std::isdigit(static_cast<unsigned char>(op.front()))) return false;
    for (char c : op)
        if (!isNameChar(c)) return false;
    return true;
}

// The Store statements on the error's line: the offsets of their parentheses.
std::vector<std::pair<size_t, size_t>> storesOnLine(const Place& p) {
    std::vector<std::pair<size_t, size_t>> out;
    const std::string_view line = p.lines.text(p.error.line);
    const size_t base = p.lines.start(p.error.line);
    for (size_t i = callOn(line, "Store"); i != std::string_view::npos; i = callOn(line, "Store", i + 1)) {
        const size_t open = base + skipBlank(line, i + 5);
        const size_t close = closing(p.text, open);
        if (close == std::string_view::npos) break;
        out.emplace_back(open, close);
    }
    return out;
}

}  // namespace

std::vector<Change> storeSourceThroughReference(const Place& p) {
    if (p.error.line < 1) return {};
    // "[Device] found, Store operator requires [...]"
    static const std::set<std::string_view> kRefused = {"[Device]", "[Processor]", "[Thermal]", "[Power]",
                                                        "[Mutex]",  "[Event]",     "[Region]"};
    const std::string_view object = p.error.object;
    const size_t found = object.find(" found, Store operator requires");
    if (found == std::string_view::npos || !kRefused.count(object.substr(0, found))) return {};
    const std::string_view t = p.text;
    for (auto [open, close] : storesOnLine(p)) {
        const auto spans = operandSpans(t, open, close);
        if (spans.size() != 2) continue;
        const size_t s = skipBlank(t, spans[0].first);
        size_t e = s;
        while (e < spans[0].second && isNameChar(t[e])) ++e;
        if (!isNamePath(t.substr(s, e - s)) || trimmed(t.substr(e, spans[0].second - e)) != "") continue;
        return {{s, e - s, "DerefOf (RefOf (" + std::string(t.substr(s, e - s)) + "))"}};
    }
    return {};
}

std::vector<Change> storeIntoExternalCallByName(const Place& p) {
    if (p.error.line < 1 || p.error.object != "Target is [Package], Source must be a package also") return {};
    const std::string_view t = p.text;
    for (auto [open, close] : storesOnLine(p)) {
        const auto spans = operandSpans(t, open, close);
        if (spans.size() != 2) continue;
        // The target: `PATH ()`.
        const size_t s = skipBlank(t, spans[1].first);
        size_t e = s;
        while (e < spans[1].second && isNameChar(t[e])) ++e;
        const std::string_view path = t.substr(s, e - s);
        if (!isNamePath(path)) continue;
        const size_t po = skipBlank(t, e);
        if (po >= spans[1].second || t[po] != '(') continue;
        const size_t pc = skipBlank(t, po + 1);
        if (pc >= spans[1].second || t[pc] != ')' || trimmed(t.substr(pc + 1, spans[1].second - pc - 1)) != "") continue;
        const std::string want = normalisedPath(path);

        // Its declaration: `External (PATH, MethodObj)`, perhaps with the
        // disassembler's count comment, which must say none.
        std::vector<Change> changes;
        for (size_t i = t.find("External ("); i != std::string_view::npos; i = t.find("External (", i + 1)) {
            if (i > 0 && isNameChar(t[i - 1])) continue;
            const size_t eo = i + 9, ec = closing(t, eo);
            if (ec == std::string_view::npos) return {};
            const auto ops = operands(t, eo, ec);
            if (ops.size() < 2 || normalisedPath(ops[0]) != want) continue;
            if (ops[1] != "MethodObj" || ops.size() > 2 || !changes.empty()) return {};
            const size_t eol = t.find('\n', ec);
            const std::string_view rest = trimmed(t.substr(ec + 1, (eol == std::string_view::npos ? t.size() : eol) - ec - 1));
            if (!rest.empty() && rest != "// 0 Arguments") return {};
            const size_t ts = skipBlank(t, operandSpans(t, eo, ec)[1].first);
            const size_t end = rest.empty() ? ec + 1 : static_cast<size_t>(rest.data() - t.data()) + rest.size();
            changes.push_back({ts, end - ts, "UnknownObj)"});
        }
        if (changes.empty()) return {};
        // Every call of the same path: none may pass arguments; `()` goes.
        bool argumentsPassed = false;
        forEachNamePath(t, [&](size_t i, size_t ne) {
            if (normalisedPath(t.substr(i, ne - i)) != want) return true;
            const size_t o = skipBlank(t, ne);
            if (o >= t.size() || t[o] != '(') return true;
            const size_t c = skipBlank(t, o + 1);
            if (c >= t.size() || t[c] != ')') {
                argumentsPassed = true;
                return false;
            }
            changes.push_back({ne, c + 1 - ne, ""});
            return true;
        });
        if (argumentsPassed) return {};
        return changes;
    }
    return {};
}

}  // namespace corvane::reportrepair
