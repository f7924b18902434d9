// Where objects are created: out of a method that calls itself, and out of a
// scope the compiler will not open.
//
// 6152, a method that creates named objects and calls itself: the compiler
// refuses the call, as the second run would create the objects again (marking
// the method Serialized does not satisfy it). An operation region whose space,
// offset and length are constants, and the fields over it, mean the same
// wherever they are created: they are declared once in the scope that holds
// the method, under names no line of the text uses, and the method's uses are
// renamed. Fresh names, not the method's own, keep sibling methods that create
// objects of the same names apart. A method creating anything else is left.
//
// 6148, a Scope opened on an object declared External in a DSDT: a scope that
// holds only objects that can be declared by their whole path (methods,
// devices, processors, thermal zones, power resources, mutexes, events, and
// names of plain data) is written as those objects declared by path. Both
// create the same objects at the same places; the bodies of methods and
// devices resolve names from the same scopes. Field units can only be created
// from inside their scope, so a scope holding fields is left, unless the scope
// stands alone in `If (CondRefOf (X))` run while the table loads (outside any
// method): the DSDT is loaded before every other table, so X does not exist
// yet and the block never runs. It is written as External declarations of the
// objects the scope would create, which create nothing, so that the methods
// naming them (and failing at run time, as before) still compile.
#include <array>
#include <cctype>
#include <functional>
#include <map>
#include <set>

#include "core/reportrepair/catalogue.h"

namespace corvane::reportrepair {
namespace {

// The first word at `p` (after blanks): "Method", "OperationRegion".
std::string_view wordAt(std::string_view t, size_t p) {
    size_t e = p;
    while (e < t.size() && isWordChar(t[e])) ++e;
    return t.substr(p, e - p);
}

// A statement of a statement list: from its first word to its end (the ')' of
// its operands or the '}' of its block), both inclusive.
struct Statement {
    size_t start = 0, end = 0;
    std::string_view keyword;
    size_t open = std::string_view::npos, close = std::string_view::npos;  // its parentheses
    size_t braceOpen = std::string_view::npos, braceClose = std::string_view::npos;
};

// The statements directly inside the block `b`, or nothing when one cannot be read.
bool statementsOf(std::string_view t, const Block& b, std::vector<Statement>& out) {
    size_t p = skipBlank(t, b.open + 1);
    while (p < b.close) {
        Statement s;
        s.start = p;
        s.keyword = wordAt(t, p);
        if (s.keyword.empty()) return false;
        size_t q = skipBlank(t, p + s.keyword.size());
        s.end = p + s.keyword.size() - 1;
        if (q < b.close && t[q] == '(') {
            s.open = q;
            s.close = closing(t, q);
            if (s.close == std::string_view::npos || s.close > b.close) return false;
            s.end = s.close;
            q = skipBlank(t, s.close + 1);
        }
        if (q < b.close && t[q] == '{') {
            s.braceOpen = q;
            s.braceClose = closing(t, q);
            if (s.braceClose == std::string_view::npos || s.braceClose > b.close) return false;
            s.end = s.braceClose;
            q = skipBlank(t, s.braceClose + 1);
        }
        out.push_back(s);
        p = q;
    }
    return true;
}

// Offsets of whole lines: from the start of the line holding `from` to after
// the line end of the line holding `to`. Empty when other code shares them.
bool wholeLines(std::string_view t, const Lines& lines, size_t from, size_t to, size_t& s, size_t& e) {
    const long first = lines.lineAt(from), last = lines.lineAt(to);
    s = lines.start(first);
    e = lines.next(last);
    for (size_t i = s; i < from; ++i)
        if (!std::isspace(static_cast<unsigned char>(t[i]))) return false;
    // Nothing after it on its last line but blanks and a comment.
    const size_t lineEnd = lines.end(last);
    for (size_t i = to + 1; i < lineEnd; ++i) {
        if (t[i] == ' ' || t[i] == '\t') continue;
        return t.substr(i, 2) == "//";
    }
    return true;
}

std::string indentAt(std::string_view t, const Lines& lines, size_t pos) {
    const size_t s = lines.start(lines.lineAt(pos));
    size_t e = s;
    while (e < pos && (t[e] == ' ' || t[e] == '\t')) ++e;
    return std::string(t.substr(s, e - s));
}

// Does the word occur anywhere in the text as a name segment?
bool usedAnywhere(std::string_view t, std::string_view w) {
    for (size_t i = t.find(w); i != std::string_view::npos; i = t.find(w, i + 1))
        if ((i == 0 || !isWordChar(t[i - 1])) && (i + w.size() >= t.size() || !isWordChar(t[i + w.size()])))
            return true;
    return false;
}

// Replaces whole-word uses of the names in `renames` that are single name
// segments (not part of a path) in t[from, to), skipping literals and comments.
void renameUses(std::string_view t, size_t from, size_t to, const std::vector<std::pair<std::string, std::string>>& renames,
                std::vector<Change>& out) {
    for (size_t i = from; i < to;) {
        const size_t after = skipLiteral(t, i);
        if (after != i) {
            i = after;
            continue;
        }
        if (!isWordChar(t[i]) || (i > 0 && (isNameChar(t[i - 1])))) {
            ++i;
            continue;
        }
        size_t e = i;
        while (e < to && isWordChar(t[e])) ++e;
        if (e < t.size() && t[e] == '.') {
            i = e;
            continue;
        }
        const std::string_view w = t.substr(i, e - i);
        for (const auto& [from_, to_] : renames)
            if (paddedSegment(w) == paddedSegment(from_)) out.push_back({i, e - i, to_});
        i = e;
    }
}

// A declaration to lift out of a method: its lines and the names it creates.
struct Lifted {
    size_t start = 0, end = 0;  // whole lines
    std::vector<std::string> names;
};

constexpr std::array kCreators = {"Name",         "OperationRegion",  "Field",           "IndexField",
                                  "BankField",    "Mutex",            "Event",           "Device",
                                  "Processor",    "PowerResource",    "ThermalZone",     "CreateBitField",
                                  "CreateByteField", "CreateWordField", "CreateDWordField", "CreateQWordField",
                                  "CreateField",  "Alias",            "DataTableRegion", "Method"};

bool createsObjects(std::string_view w) {
    for (const char* c : kCreators)
        if (w == c) return true;
    return false;
}

// Field units named in a field list, one entry a line as the disassembler
// writes them ("SSMP,   8,", ",   4,", "Offset (0x06),"). False when the list
// holds anything else, such as a Connection that refers to another object.
bool fieldUnits(std::string_view t, size_t open, size_t close, std::vector<std::string>& names) {
    size_t s = open + 1;
    while (s < close) {
        size_t nl = t.find('\n', s);
        if (nl == std::string_view::npos || nl > close) nl = close;
        std::string_view line = t.substr(s, nl - s);
        s = nl + 1;
        const size_t comment = line.find("//");
        if (comment != std::string_view::npos) line = line.substr(0, comment);
        size_t a = 0, b = line.size();
        while (a < b && std::isspace(static_cast<unsigned char>(line[a]))) ++a;
        while (b > a && std::isspace(static_cast<unsigned char>(line[b - 1]))) --b;
        line = line.substr(a, b - a);
        if (line.empty() || line[0] == ',') continue;
        const std::string_view w = wordAt(line, 0);
        if (w == "Offset" || w == "AccessAs") continue;
        if (w.empty() || std::isdigit(static_cast<unsigned char>(w[0])) || w.size() > 4 || w == "Connection") return false;
        const size_t c = skipBlank(line, w.size());
        if (c >= line.size() || line[c] != ',') return false;
        names.emplace_back(w);
    }
    return true;
}

// The method block a 6152 names: the method around the call, else the only
// method of that name.
int recursiveMethod(const Place& p) {
    const std::string want = paddedSegment(lastSegment(p.error.object));
    auto nameOf = [&](int b) {
        const std::string_view head = p.blocks.headText(b);
        const size_t o = head.find('(');
        if (o == std::string_view::npos) return std::string();
        size_t s = o + 1;
        while (s < head.size() && head[s] == ' ') ++s;
        size_t e = s;
        while (e < head.size() && isNameChar(head[e])) ++e;
        return paddedSegment(lastSegment(head.substr(s, e - s)));
    };
    for (int b = p.blocks.enclosing(p.lines.start(p.error.line)); b >= 0; b = p.blocks.all()[b].parent)
        if (p.blocks.keyword(b) == "Method") {
            if (nameOf(b) == want) return b;
            break;
        }
    int found = -1;
    for (size_t b = 0; b < p.blocks.all().size(); ++b)
        if (p.blocks.keyword(static_cast<int>(b)) == "Method" && nameOf(static_cast<int>(b)) == want) {
            if (found >= 0) return -1;
            found = static_cast<int>(b);
        }
    return found;
}

}  // namespace

std::vector<Change> hoistConstantObjects(const Place& p) {
    if (p.error.line < 1 || p.error.object.empty()) return {};
    const std::string_view t = p.text;
    const int m = recursiveMethod(p);
    if (m < 0) return {};
    const Block& method = p.blocks.all()[m];

    // Every object the method creates, found by the first word of its statements.
    std::vector<Lifted> lifted;
    std::set<std::string> regions;
    for (size_t i = method.open + 1; i < method.close;) {
        const size_t after = skipLiteral(t, i);
        if (after != i) {
            i = after;
            continue;
        }
        if (!isWordChar(t[i]) || (i > 0 && isNameChar(t[i - 1]))) {
            ++i;
            continue;
        }
        const std::string_view w = wordAt(t, i);
        if (!createsObjects(w)) {
            i += w.size();
            continue;
        }
        const size_t open = skipBlank(t, i + w.size());
        if (open >= method.close || t[open] != '(') {
            i += w.size();
            continue;
        }
        const size_t close = closing(t, open);
        if (close == std::string_view::npos || close > method.close) return {};
        const auto ops = operands(t, open, close);
        Lifted l;
        size_t end = close;
        if (w == "OperationRegion") {
            static const std::set<std::string_view> kSpaces = {"SystemIO", "SystemMemory", "PCI_Config"};
            if (ops.size() != 4 || !kSpaces.count(ops[1]) || !integerValue(ops[2]) || !integerValue(ops[3])) return {};
            if (lastSegment(ops[0]) != ops[0]) return {};
            l.names.emplace_back(ops[0]);
            regions.insert(paddedSegment(ops[0]));
        } else if (w == "Field" || w == "IndexField") {
            const size_t brace = skipBlank(t, close + 1);
            if (brace >= method.close || t[brace] != '{') return {};
            end = closing(t, brace);
            if (end == std::string_view::npos || end > method.close) return {};
            // The region, or the index and data units, are lifted too or are not the method's.
            if (ops.size() < (w == "Field" ? 4u : 5u)) return {};
            if (!fieldUnits(t, brace, end, l.names)) return {};
        } else {
            return {};  // an object whose value or meaning may depend on when it is created
        }
        if (!wholeLines(t, p.lines, i, end, l.start, l.end)) return {};
        lifted.push_back(std::move(l));
        i = end + 1;
    }
    if (lifted.empty()) return {};
    // A field over a region the method creates must follow it; a field's region
    // by a single name that the method creates is lifted with it.
    // Fresh names that keep the start of the old one: SPRT becomes SPR0, or
    // SP00 when every SPR? is taken. Two methods repaired in one round may pick
    // the same; the compiler refuses that batch, and the one withdrawn picks
    // another name in the next round.
    std::vector<std::pair<std::string, std::string>> renames;
    std::set<std::string> taken;
    static constexpr std::string_view kDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (const Lifted& l : lifted)
        for (const std::string& n : l.names) {
            const std::string old = paddedSegment(n);
            std::string fresh;
            auto free = [&](const std::string& c) { return c != old && !taken.count(c) && !usedAnywhere(t, c); };
            for (size_t k = 0; k < kDigits.size() && fresh.empty(); ++k) {
                std::string c = old.substr(0, 3) + kDigits[k];
                if (free(c)) fresh = c;
            }
            for (size_t k = 0; k < kDigits.size() * kDigits.size() && fresh.empty(); ++k) {
                std::string c = old.substr(0, 2) + kDigits[k / kDigits.size()] + kDigits[k % kDigits.size()];
                if (free(c)) fresh = c;
            }
            if (fresh.empty()) return {};
            taken.insert(fresh);
            renames.emplace_back(n, fresh);
        }

    // The lifted declarations, renamed, before the method at its indentation.
    const size_t headStart = p.lines.start(p.lines.lineAt(method.head));
    const std::string indent = indentAt(t, p.lines, method.head);
    std::string decl;
    for (const Lifted& l : lifted) {
        std::vector<Change> inside;
        renameUses(t, l.start, l.end, renames, inside);
        std::string text(t.substr(l.start, l.end - l.start));
        for (auto it = inside.rbegin(); it != inside.rend(); ++it) text.replace(it->at - l.start, it->length, it->text);
        // Re-indent from the declaration's own indentation to the method's.
        const std::string own = indentAt(t, p.lines, skipBlank(t, l.start));
        std::string out;
        for (size_t s = 0; s < text.size();) {
            size_t nl = text.find('\n', s);
            std::string_view line = std::string_view(text).substr(s, nl == std::string::npos ? std::string::npos : nl - s + 1);
            if (line.substr(0, own.size()) == own) out += indent + std::string(line.substr(own.size()));
            else out += std::string(line);
            s = nl == std::string::npos ? text.size() : nl + 1;
        }
        decl += out;
    }
    // A method declared by a path lives in that path's scope.
    const auto ops = operands(t, t.find('(', method.head), closing(t, t.find('(', method.head)));
    if (ops.empty()) return {};
    const std::string_view name = ops[0];
    if (name != lastSegment(name)) {
        const size_t cut = name.find_last_of(".\\^");
        std::string parent(name.substr(0, name[cut] == '.' ? cut : cut + 1));
        if (parent.empty()) return {};
        std::string wrapped = indent + "Scope (" + parent + ")\n" + indent + "{\n";
        for (size_t s = 0; s < decl.size();) {
            size_t nl = decl.find('\n', s);
            wrapped += "    " + decl.substr(s, nl - s + 1);
            s = nl + 1;
        }
        decl = wrapped + indent + "}\n";
    }
    decl += "\n";

    std::vector<Change> changes{{headStart, 0, decl}};
    size_t from = method.open + 1;
    for (const Lifted& l : lifted) {
        renameUses(t, from, l.start, renames, changes);
        changes.push_back({l.start, l.end - l.start, ""});
        from = l.end;
    }
    renameUses(t, from, method.close, renames, changes);
    return changes;
}

namespace {

// The Scope whose head is on the error's line, and the path it opens; -1 when none.
int scopeOnErrorLine(const Place& p, std::string& path) {
    const std::string_view t = p.text;
    for (size_t b = 0; b < p.blocks.all().size(); ++b) {
        const Block& k = p.blocks.all()[b];
        if (p.lines.lineAt(k.head) != p.error.line || p.blocks.keyword(static_cast<int>(b)) != "Scope") continue;
        const size_t open = t.find('(', k.head);
        if (open == std::string_view::npos || open > k.open) return -1;
        const auto head = operands(t, open, closing(t, open));
        if (head.size() != 1 || head[0].empty()) return -1;
        path = head[0];
        return static_cast<int>(b);
    }
    return -1;
}

}  // namespace

std::vector<Change> scopeToPaths(const Place& p) {
    if (p.error.line < 1) return {};
    const std::string_view t = p.text;
    std::string path;
    const int s = scopeOnErrorLine(p, path);
    if (s < 0) return {};
    const Block& scope = p.blocks.all()[s];

    std::vector<Statement> body;
    if (!statementsOf(t, scope, body)) return {};
    static const std::set<std::string_view> kByPath = {"Method",        "Device", "Processor", "ThermalZone",
                                                       "PowerResource", "Mutex",  "Event",     "Name"};
    static const std::set<std::string_view> kData = {"Zero", "One", "Ones", "Buffer", "Package", "EisaId", "ToUUID", "Unicode"};
    std::vector<Change> changes;
    for (const Statement& st : body) {
        if (!kByPath.count(st.keyword) || st.open == std::string_view::npos) return {};
        const size_t ns = skipBlank(t, st.open + 1);
        size_t ne = ns;
        while (ne < st.close && isWordChar(t[ne])) ++ne;
        if (ne == ns || (ne < t.size() && isNameChar(t[ne]))) return {};  // a path already
        if (st.keyword == "Name") {
            // Plain data only: names inside a value would resolve from another scope.
            const size_t v = skipBlank(t, t.find(',', ne) + 1);
            if (wordAt(t, v) != "ResourceTemplate")
                for (size_t i = v; i < st.close;) {
                    const size_t after = skipLiteral(t, i);
                    if (after != i) {
                        i = after;
                        continue;
                    }
                    if (std::isdigit(static_cast<unsigned char>(t[i]))) {
                        while (i < st.close && std::isalnum(static_cast<unsigned char>(t[i]))) ++i;
                        continue;
                    }
                    if (isWordChar(t[i])) {
                        const std::string_view w = wordAt(t, i);
                        if (!kData.count(w)) return {};
                        i += w.size();
                        continue;
                    }
                    ++i;
                }
        }
        changes.push_back({ns, 0, path + "."});
    }
    if (changes.empty()) return {};
    // The Scope's head and braces go, each on lines of their own.
    size_t hs, he, cs, ce;
    if (!wholeLines(t, p.lines, scope.head, scope.open, hs, he) || !wholeLines(t, p.lines, scope.close, scope.close, cs, ce))
        return {};
    if (p.lines.lineAt(scope.open) != p.lines.lineAt(scope.head) + 1) return {};
    changes.push_back({hs, he - hs, ""});
    changes.push_back({cs, ce - cs, ""});
    return changes;
}

std::vector<Change> dropUnreachableExternalScope(const Place& p) {
    if (p.error.line < 1) return {};
    const std::string_view t = p.text;
    std::string path;
    const int s = scopeOnErrorLine(p, path);
    if (s < 0) return {};
    // The only statement of `If (CondRefOf (PATH))`, with no Else.
    const int f = p.blocks.all()[s].parent;
    if (f < 0 || p.blocks.keyword(f) != "If") return {};
    const Block& cond = p.blocks.all()[f];
    const size_t open = t.find('(', cond.head);
    if (open == std::string_view::npos || open > cond.open) return {};
    const auto test = operands(t, open, closing(t, open));
    if (test.size() != 1 || wordAt(test[0], 0) != "CondRefOf") return {};
    const size_t inner = test[0].find('(');
    if (inner == std::string_view::npos) return {};
    const auto ref = operands(test[0], inner, closing(test[0], inner));
    if (ref.size() != 1 || normalisedPath(ref[0]) != normalisedPath(path)) return {};
    if (const std::string_view w = wordAt(t, skipBlank(t, cond.close + 1)); w == "Else" || w == "ElseIf") return {};
    std::vector<Statement> only;
    if (!statementsOf(t, cond, only) || only.size() != 1) return {};
    // Run while the table loads: no method around it.
    for (int a = cond.parent; a >= 0; a = p.blocks.all()[a].parent)
        if (!opensNamespace(p.blocks.keyword(a))) return {};

    // The objects the scope would create, declared External so that the
    // methods naming them compile as before; a declaration creates nothing.
    // Objects inside If blocks of the scope belong to it too; those of a
    // device (or another object with a block) to the device.
    static const std::map<std::string_view, std::string_view> kTypes = {
        {"Method", "MethodObj"},         {"Device", "DeviceObj"},           {"Processor", "ProcessorObj"},
        {"ThermalZone", "ThermalZoneObj"}, {"PowerResource", "PowerResObj"}, {"Mutex", "MutexObj"},
        {"Event", "EventObj"},           {"OperationRegion", "OpRegionObj"}, {"Name", "UnknownObj"}};
    static const std::set<std::string_view> kHolders = {"Device", "Processor", "ThermalZone", "PowerResource"};
    static const std::set<std::string_view> kPlain = {"If", "Else", "ElseIf"};
    static const std::set<std::string_view> kRefused = {"Scope", "Alias", "DataTableRegion", "External", "Load", "LoadTable"};
    std::vector<std::pair<std::string, std::string_view>> declared;
    std::function<bool(const Block&, const std::string&)> collect = [&](const Block& b, const std::string& prefix) {
        std::vector<Statement> body;
        if (!statementsOf(t, b, body)) return false;
        for (const Statement& st : body) {
            if (kRefused.count(st.keyword)) return false;
            if (kPlain.count(st.keyword)) {
                if (st.braceOpen == std::string_view::npos) return false;
                const int inner = p.blocks.enclosing(st.braceOpen + 1);
                if (inner < 0 || !collect(p.blocks.all()[inner], prefix)) return false;
                continue;
            }
            if (st.open == std::string_view::npos) continue;  // a word alone: no declaration
            const auto ops = operands(t, st.open, st.close);
            if (st.keyword == "Field" || st.keyword == "IndexField" || st.keyword == "BankField") {
                std::vector<std::string> units;
                if (st.braceOpen == std::string_view::npos || !fieldUnits(t, st.braceOpen, st.braceClose, units)) return false;
                for (const std::string& u : units) declared.emplace_back(prefix + "." + u, "FieldUnitObj");
                continue;
            }
            if (st.keyword.substr(0, 6) == "Create" && st.keyword.size() > 11 &&
                st.keyword.substr(st.keyword.size() - 5) == "Field") {
                if (ops.empty() || lastSegment(ops.back()) != ops.back() || ops.back().empty()) return false;
                declared.emplace_back(prefix + "." + std::string(ops.back()), "BuffFieldObj");
                continue;
            }
            const auto type = kTypes.find(st.keyword);
            if (type == kTypes.end()) continue;  // a statement that declares nothing
            if (ops.empty() || ops[0].empty() || lastSegment(ops[0]) != ops[0]) return false;
            std::string_view kind = type->second;
            if (st.keyword == "Name" && ops.size() == 2) {
                const std::string_view v = ops[1];
                const std::string_view w = wordAt(v, 0);
                if (integerValue(v)) kind = "IntObj";
                else if (!v.empty() && v.front() == '"') kind = "StrObj";
                else if (w == "Package" || w == "VarPackage") kind = "PkgObj";
                else if (w == "Buffer" || w == "ResourceTemplate" || w == "ToUUID" || w == "Unicode") kind = "BuffObj";
            }
            const std::string named = prefix + "." + std::string(ops[0]);
            declared.emplace_back(named, kind);
            if (kHolders.count(st.keyword) && st.braceOpen != std::string_view::npos) {
                const int inner = p.blocks.enclosing(st.braceOpen + 1);
                if (inner < 0 || !collect(p.blocks.all()[inner], named)) return false;
            }
        }
        return true;
    };
    if (path.front() != '\\' || !collect(p.blocks.all()[s], path)) return {};
    // Names already declared External elsewhere keep their declaration.
    std::set<std::string> known;
    for (size_t i = t.find("External ("); i != std::string_view::npos; i = t.find("External (", i + 1)) {
        const size_t c = closing(t, i + 9);
        if (c == std::string_view::npos) break;
        const auto ops = operands(t, i + 9, c);
        if (!ops.empty()) known.insert(normalisedPath(ops[0]));
    }
    size_t from, to;
    if (!wholeLines(t, p.lines, cond.head, cond.close, from, to)) return {};
    const std::string indent = indentAt(t, p.lines, cond.head);
    std::string externals;
    for (const auto& [name, kind] : declared)
        if (known.insert(normalisedPath(name)).second)
            externals += indent + "External (" + name + ", " + std::string(kind) + ")\n";
    return {{from, to - from, externals}};
}

}  // namespace corvane::reportrepair
