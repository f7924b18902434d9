// Declarations of objects other tables hold.
//
// 6163 on an `External` line: the object it declares is one a method creates
// while it runs (a Name or Field inside the method). The disassembler wrote the
// declaration from a use, but the uses inside that method find the method's
// own object. The declaration is first put at the root under the object's last
// name segment, which keeps uses from elsewhere resolvable by that name; when
// that is no progress, the declaration is removed, as it declares nothing the
// table can reach.
//
// 6084 for a name that no line of the text defines: the table was compiled
// with a declaration of it that the disassembler did not write back. It is
// declared `External` at the root, as a method when it is called (the compiler
// takes the arguments of each call as written), as an object of unknown type
// otherwise. Names that the text does define are left: their 6084 follows
// from another error or from a scope, which a declaration would not repair.
// While the report lists syntax errors, no name is declared: most of its
// 6084 then follow from the parse that went astray, and come back, if at all,
// once the syntax errors are repaired.
#include <cctype>

#include "core/blanks.h"
#include "core/reportrepair/catalogue.h"

namespace corvane::reportrepair {
namespace {

// "External (PATH, TYPE…)" on the line: the path and the rest after the comma.
bool readExternal(std::string_view line, std::string_view& path, std::string_view& rest) {
    size_t i = 0;
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (line.substr(i, 10) != "External (") return false;
    size_t s = i + 10, e = s;
    while (e < line.size() && isNameChar(line[e])) ++e;
    if (e == s || e >= line.size() || line[e] != ',') return false;
    path = line.substr(s, e - s);
    size_t close = line.find(')', e);
    if (close == std::string_view::npos) return false;
    rest = line.substr(e + 1, close - e - 1);
    return true;
}

bool wholeWordAt(std::string_view t, size_t i, size_t n) {
    return (i == 0 || !isNameChar(t[i - 1])) && (i + n >= t.size() || !isNameChar(t[i + n]));
}

// Does any line of the text define an object whose last segment is `seg`?
bool definedSomewhere(std::string_view t, std::string_view seg) {
    static constexpr std::string_view kDefiners[] = {
        "Name (", "Method (", "Device (", "Processor (", "ThermalZone (", "PowerResource (", "OperationRegion (",
        "Mutex (", "Event (", "External (", "Scope ("};
    for (size_t i = t.find(seg); i != std::string_view::npos; i = t.find(seg, i + 1)) {
        if (!wholeWordAt(t, i, seg.size())) continue;
        size_t ls = t.rfind('\n', i);
        ls = ls == std::string_view::npos ? 0 : ls + 1;
        std::string_view before = t.substr(ls, i - ls);
        // A path ending in the segment counts too: "Name (\_SB.FOO".
        size_t pathStart = before.size();
        while (pathStart > 0 && isNameChar(before[pathStart - 1])) --pathStart;
        std::string_view lead = before.substr(0, pathStart);
        for (std::string_view d : kDefiners)
            if (lead.size() >= d.size() && lead.substr(lead.size() - d.size()) == d) return true;
        // A field unit: the segment first on its line, then ", size".
        if (foldBlanks(before).empty() && i + seg.size() < t.size() && t[i + seg.size()] == ',') return true;
        // The last operand of Create…Field, or the new name of an Alias.
        if ((before.find("Create") != std::string_view::npos || before.find("Alias (") != std::string_view::npos) &&
            t.substr(i + seg.size(), 1) == ")")
            return true;
    }
    return false;
}

// The line after the '{' of the DefinitionBlock, where root declarations go.
size_t rootDeclarationPlace(const Place& p) {
    for (size_t b = 0; b < p.blocks.all().size(); ++b)
        if (p.blocks.keyword(static_cast<int>(b)) == "DefinitionBlock")
            return p.lines.next(p.lines.lineAt(p.blocks.all()[b].open));
    return std::string_view::npos;
}

}  // namespace

std::vector<Change> redeclareMethodLocalExternal(const Place& p) {
    if (p.error.line < 1) return {};
    std::string_view path, rest;
    if (!readExternal(p.lines.text(p.error.line), path, rest)) return {};
    const std::string_view seg = lastSegment(path);
    if (seg == path) return {};
    // Already declared or defined at the root under that name: nothing to add.
    const std::string root = "External (" + std::string(seg) + ",";
    if (p.text.find(root) != std::string_view::npos) return {};
    const size_t at = p.lines.start(p.error.line);
    const std::string_view line = p.lines.text(p.error.line);
    const size_t s = line.find(path);
    return {{at + s, path.size(), std::string(seg)}};
}

std::vector<Change> removeMethodLocalExternal(const Place& p) {
    if (p.error.line < 1) return {};
    std::string_view path, rest;
    if (!readExternal(p.lines.text(p.error.line), path, rest)) return {};
    const size_t at = p.lines.start(p.error.line);
    return {{at, p.lines.next(p.error.line) - at, ""}};
}

std::vector<Change> declareMissingExternal(const Place& p) {
    if (p.error.line < 1 || p.error.object.empty() || p.report.syntaxErrors() > 0) return {};
    const std::string want = normalisedPath(p.error.object);
    const std::string_view line = p.lines.text(p.error.line);
    // The reference as written on the line, nearest the caret.
    size_t best = std::string_view::npos, bestLen = 0;
    long bestDistance = 0;
    for (size_t i = 0; i < line.size();) {
        size_t after = skipLiteral(line, i);
        if (after != i) {
            i = after;
            continue;
        }
        if (!isNameChar(line[i]) || std::isdigit(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        size_t e = i;
        while (e < line.size() && isNameChar(line[e])) ++e;
        if (normalisedPath(line.substr(i, e - i)) == want) {
            long d = std::labs(static_cast<long>(e) - p.error.column);
            if (best == std::string_view::npos || d < bestDistance) best = i, bestLen = e - i, bestDistance = d;
        }
        i = e;
    }
    if (best == std::string_view::npos) return {};
    const std::string_view ref = line.substr(best, bestLen);
    // Only names that resolve from the root: a single segment or a root path.
    if (ref.find('^') != std::string_view::npos) return {};
    if (ref.front() != '\\' && ref.find('.') != std::string_view::npos) return {};
    if (definedSomewhere(p.text, lastSegment(ref))) return {};
    const size_t at = rootDeclarationPlace(p);
    if (at == std::string_view::npos) return {};
    size_t next = skipBlank(line, best + bestLen);
    const bool called = next < line.size() && line[next] == '(';
    return {{at, 0, "    External (" + std::string(ref) + (called ? ", MethodObj)\n" : ", UnknownObj)\n")}};
}

}  // namespace corvane::reportrepair
