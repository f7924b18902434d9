// Reserved names whose value the compiler checks more strictly than the
// operating system does. The compiler checks the form of `Name (…)` objects:
// an id string of the wrong form (6033, 6035, 6061, 6136), a value of the wrong
// type (6105, 6167), an object that must be a method (6103). The same value
// returned by a method of no arguments is the same to the operating system,
// which evaluates the name either way; ids are returned as written (their value
// is what the operating system matches, so it never changes), other values
// through a Local, which the compiler does not type-check. A reserved method
// that returns a constant of an unexpected type returns it through a Local too.
#include <cctype>

#include "core/reportrepair/catalogue.h"

namespace corvane::reportrepair {
namespace {

// The `Name (SEG, value)` statement that holds line `line`: its start, the
// segment, where the value starts and the closing parenthesis.
struct NameObject {
    size_t start = 0, valueStart = 0, close = 0;
    std::string name;
};

bool findName(const Place& p, NameObject& out) {
    const size_t errorAt = p.lines.start(p.error.line);
    // A value may span many lines (a package, ToPLD): look back a bounded way.
    for (long l = p.error.line; l >= 1 && l > p.error.line - 200; --l) {
        const std::string_view text = p.lines.text(l);
        size_t k = text.find("Name (");
        if (k == std::string_view::npos || (k > 0 && isNameChar(text[k - 1]))) continue;
        size_t start = p.lines.start(l) + k;
        size_t open = start + 5;
        size_t close = closing(p.text, open);
        if (close == std::string_view::npos || close < errorAt) return false;
        size_t s = skipBlank(p.text, open + 1), e = s;
        while (e < p.text.size() && isNameChar(p.text[e])) ++e;
        if (e == s || p.text[s] != '_' || e - s > 4 || p.text[e] != ',') return false;
        out.start = start;
        out.name = std::string(p.text.substr(s, e - s));
        out.valueStart = skipBlank(p.text, e + 1);
        out.close = close;
        return true;
    }
    return false;
}

std::string indentOf(std::string_view t, size_t pos) {
    size_t s = pos;
    while (s > 0 && t[s - 1] != '\n') --s;
    size_t e = s;
    while (e < pos && (t[e] == ' ' || t[e] == '\t')) ++e;
    return std::string(t.substr(s, e - s));
}

std::vector<Change> asMethod(const Place& p, bool throughLocal) {
    if (p.error.line < 1) return {};
    NameObject n;
    if (!findName(p, n)) return {};
    // Only an object of a device or scope; never one a method creates.
    int b = p.blocks.enclosing(n.start);
    if (b < 0 || !opensNamespace(p.blocks.keyword(b))) return {};
    // Nothing else in its block uses the name (a Store to it would fail on a
    // method); the objects of devices inside it are their own.
    const Block& k = p.blocks.all()[b];
    const std::string_view block = p.text.substr(k.open, k.close - k.open);
    size_t uses = 0;
    for (size_t i = block.find(n.name); i != std::string_view::npos; i = block.find(n.name, i + 1)) {
        if ((i > 0 && isNameChar(block[i - 1])) || (i + n.name.size() < block.size() && isNameChar(block[i + n.name.size()])))
            continue;
        int owner = p.blocks.enclosing(k.open + i);
        while (owner >= 0 && !opensNamespace(p.blocks.keyword(owner))) owner = p.blocks.all()[owner].parent;
        if (owner == b) ++uses;
    }
    if (uses != 1) return {};
    // Nor does any path that names it through its parent: "DEV1._UID".
    const std::string_view head = p.blocks.headText(b);
    const size_t po = head.find('(');
    if (po != std::string_view::npos) {
        const size_t pc = head.find_first_of(",)", po);
        const std::string parent = folded(head.substr(po + 1, pc == std::string_view::npos ? 0 : pc - po - 1));
        const size_t seg = parent.find_last_of(".\\^");
        const std::string last = seg == std::string::npos ? parent : parent.substr(seg + 1);
        if (!last.empty() && p.text.find(last + "." + n.name) != std::string_view::npos) return {};
    }

    const std::string indent = indentOf(p.text, n.start);
    const std::string value(p.text.substr(n.valueStart, n.close - n.valueStart));
    std::string method = "Method (" + n.name + ", 0, NotSerialized)\n" + indent + "{\n";
    if (throughLocal)
        method += indent + "    Store (" + value + ", Local0)\n" + indent + "    Return (Local0)\n";
    else
        method += indent + "    Return (" + value + ")\n";
    method += indent + "}";
    return {{n.start, n.close + 1 - n.start, method}};
}

}  // namespace

std::vector<Change> returnThroughLocal(const Place& p) {
    if (p.error.line < 1) return {};
    const std::string_view line = p.lines.text(p.error.line);
    size_t k = 0;
    while (k < line.size() && (line[k] == ' ' || line[k] == '\t')) ++k;
    if (line.substr(k, 8) != "Return (") return {};
    const size_t start = p.lines.start(p.error.line) + k;
    const size_t close = closing(p.text, start + 7);
    if (close == std::string_view::npos || close > p.lines.end(p.error.line)) return {};
    if (skipBlank(p.text, close + 1) < p.lines.end(p.error.line)) return {};  // more code on the line
    int m = p.blocks.enclosing(start);
    while (m >= 0 && p.blocks.keyword(m) != "Method") m = p.blocks.all()[m].parent;
    if (m < 0) return {};
    // The method must be the reserved name the error names: "_CRS: found …".
    const std::string_view head = p.blocks.headText(m);
    const size_t colon = p.error.object.find(':');
    if (colon == std::string::npos || head.find(p.error.object.substr(0, colon)) == std::string_view::npos) return {};
    const Block& method = p.blocks.all()[m];
    const std::string_view body = p.text.substr(method.open, method.close - method.open);
    const std::string value(p.text.substr(start + 8, close - start - 8));
    for (char n = '7'; n >= '0'; --n) {
        const std::string local = std::string("Local") + n;
        if (body.find(local) != std::string_view::npos) continue;
        return {{start, close + 1 - start,
                 "Store (" + value + ", " + local + ")\n" + std::string(line.substr(0, k)) + "Return (" + local + ")"}};
    }
    return {};
}

std::vector<Change> idAsMethod(const Place& p) { return asMethod(p, false); }
std::vector<Change> valueAsMethod(const Place& p) { return asMethod(p, true); }

}  // namespace corvane::reportrepair
