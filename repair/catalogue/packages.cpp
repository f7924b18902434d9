// Named package declarations, the IGDS branch around two graphics devices, and
// missing returns of the _Q16 query and of two shapes each of _HOT and _CRT.
#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>

#include "repair/catalogue/catalogue.h"
#include "repair/notation.h"
#include "repair/regex.h"

namespace corvane::repair::catalogue {
namespace {

// Name (BCLT, Package (0x02) {}) -> Name (BCLT, Package (0x02) {0x00})
std::optional<ScanEdit> emptyPackageGetsElement(const Match& m) {
    const std::string name(m.group(1)), count(m.group(2));
    return ScanEdit{quoteLiteral("Name (" + name + ", Package (" + count + ") {})"),
                    "Name (" + name + ", Package (" + count + ") {0x00})"};
}

// The value of a package count written as a number (hex, octal, decimal, Zero
// or One); nothing for a count that is a name.
std::optional<unsigned long> countValue(std::string_view count) {
    std::string c(count);
    for (char& ch : c) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (c == "zero") return 0;
    if (c == "one") return 1;
    int base = 10;
    size_t at = 0;
    if (c.size() > 2 && c[0] == '0' && c[1] == 'x') base = 16, at = 2;
    else if (c.size() > 1 && c[0] == '0') base = 8, at = 1;
    unsigned long v = 0;
    for (; at < c.size(); ++at) {
        const char ch = c[at];
        int d = -1;
        if (ch >= '0' && ch <= '9') d = ch - '0';
        else if (ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
        if (d < 0 || d >= base) return std::nullopt;
        v = v * base + d;
    }
    return v;
}

// Skips white space and comments from `p`; returns where something else starts.
size_t skipBlank(std::string_view s, size_t p) {
    while (p < s.size()) {
        if (std::isspace(static_cast<unsigned char>(s[p]))) {
            ++p;
        } else if (s.compare(p, 2, "//") == 0) {
            const size_t e = s.find('\n', p);
            p = e == std::string_view::npos ? s.size() : e + 1;
        } else if (s.compare(p, 2, "/*") == 0) {
            const size_t e = s.find("*/", p + 2);
            p = e == std::string_view::npos ? s.size() : e + 2;
        } else {
            break;
        }
    }
    return p;
}

// The initialiser list that opens at `open` (a '{'): where it ends (after its
// closing brace) and how many top-level elements it holds. A nested package,
// buffer or string is one element; comments are none. Nothing when the list
// does not close.
struct InitList {
    size_t end = 0;
    unsigned long elements = 0;
};
std::optional<InitList> readInitList(std::string_view s, size_t open) {
    InitList out;
    int depth = 0;        // braces and parentheses inside the list
    bool inElement = false;
    size_t p = open + 1;
    while (p < s.size()) {
        const char c = s[p];
        if (c == '/' && (s.compare(p, 2, "//") == 0 || s.compare(p, 2, "/*") == 0)) {
            p = skipBlank(s, p);
            continue;
        }
        if (c == '"') {  // a string, with its escapes
            ++p;
            while (p < s.size() && s[p] != '"') p += (s[p] == '\\') ? 2 : 1;
            ++p;
            if (depth == 0) inElement = true;
            continue;
        }
        if (c == '{' || c == '(') {
            ++depth;
        } else if (c == '}' || c == ')') {
            if (depth == 0) {
                if (c != '}') return std::nullopt;
                out.end = p + 1;
                if (inElement) ++out.elements;
                return out;
            }
            --depth;
        } else if (c == ',' && depth == 0) {
            if (inElement) ++out.elements;
            inElement = false;
            ++p;
            continue;
        }
        if (depth == 0 && !std::isspace(static_cast<unsigned char>(c))) inElement = true;
        if (depth > 0) inElement = true;
        ++p;
    }
    return std::nullopt;
}

// The longest initialiser list that a find-again pattern spells out; a longer
// one is told by its beginning.
constexpr size_t kListInPattern = 8192;

// Name (AR02, Package (0x03) {...}) -> Name (AR02, Package () {...}), where the
// list already holds at least as many elements as the count declares: the
// count then says nothing the list does not. A shorter list keeps its count, so
// a package the firmware fills at run time keeps its length; a count that is a
// name stays too. Where no list follows, the count goes.
std::optional<ScanEdit> packageCountDropped(const Match& m) {
    const std::string name(m.group(1)), count(m.group(2));
    const std::string head = quoteLiteral("Name (" + name + ", Package (" + count + ")");
    const std::string dropped = "Name (" + name + ", Package ()";
    const auto declared = countValue(count);
    if (!declared) return std::nullopt;
    const std::string_view s = m.subject();
    const size_t open = skipBlank(s, m.end());
    if (open >= s.size() || s[open] != '{') return ScanEdit{head + "(?!\\s*\\{)", dropped};
    const auto list = readInitList(s, open);
    if (!list || list->elements < *declared) return std::nullopt;
    // Another declaration with the same name and count is dropped with this one
    // only when its list reads the same.
    const std::string_view tail = s.substr(m.end(), std::min(list->end - m.end(), kListInPattern));
    return ScanEdit{head + "(?=" + quoteLiteral(tail) + ")", dropped};
}

const Rule kRows[] = {
    {"empty-package-gets-element", Form::Scan,
     R"~(`Name (`⟨1: «[0-9 A-Z]{4}»⟩`, Package (`⟨2: «[0-9 A-Z]{4}»⟩`) {})`)~", "", emptyPackageGetsElement},
    {"igds-branch-unwrapped", Form::Guarded,
     R"~(⟨1: `If (IGDS)` · `{` ·⟩ ⟨2: `Device (PXSX)` …⟩ ⟨3: `}` · `Else` · `{`⟩ ⟨4: · `Device (J380)` · …⟩
         ⟨5: `}` · `}` · `}` · `}`⟩)~",
     R"~(group 2 + group 4 + line break + "}" + line break + "}" + line break + "}")~"},
    {"package-count-dropped", Form::Scan, R"~(`Name (`⟨1: «[0-9 A-Z]{4}»⟩`, Package (`⟨2: «[0-9 A-Z]{4}»⟩`)`)~", "",
     packageCountDropped},
    {"q16-returns-zero", Form::Guarded,
     R"~(⟨1: `Method (_Q16, 0, NotSerialized)` · `{` · `Store (QBBB, Local0)` … `Notify (\_SB.WMID, 0x80)` ·⟩ `}`)~",
     R"~(group 1 + "Return (Zero)" + line break + "}")~"},
    {"hot-lone-zero-becomes-return", Form::Guarded,
     R"~(⟨1: `Method (_HOT, 0, Serialized)` · `{` ·⟩ `Zero` ·
         ⟨2: `If (LEqual (OSYS, 0x07D6))` · `{` · `Return (Add (0x0AAC, Multiply (TPC, 0x0A)))` · `}`⟩ · `}`)~",
     R"~(group 1 + group 2 + line break + "Return (Zero)" + line break + "}")~"},
    {"hot-tjmx-returns-zero", Form::Guarded,
     R"~(⟨1: `Method (_HOT, 0, Serialized)` · `{` · `If (LGreaterEqual (OSYS, 0x07D6))` · `{` ·
             `If (LEqual (TJMX, 0x64))` … `Return (0x0EF8)` · `}` ·
             `If (LEqual (TJMX, 0x5A))` · `{` · `Return (0x0E62)` · `}` · `}`⟩ ⟨2: · `}`⟩)~",
     R"~(group 1 + "Return (Zero)}")~"},
    {"crt-lone-zero-becomes-return", Form::Guarded,
     R"~(⟨1: `Method (_CRT, 0, Serialized)` · `{` ·⟩ `Zero` ·
         ⟨2: `If (LLess (OSYS, 0x07D6))` · `{` · `Return (Add (0x0AAC, Multiply (TPC, 0x0A)))` · `}`⟩ · `}`)~",
     R"~(group 1 + group 2 + line break + "Return (Zero)" + line break + "}")~"},
    {"crt-tjmx-returns-zero", Form::Guarded,
     R"~(⟨1: `Method (_CRT, 0, Serialized)` · `{` · `If (LLess (OSYS, 0x07D6))` · `{` ·
             `If (LEqual (TJMX, 0x64))` … `Return (0x0EF8)` · `}` ·
             `If (LEqual (TJMX, 0x5A))` · `{` · `Return (0x0E62)` · `}` · `}`⟩ ⟨2: · `}`⟩)~",
     R"~(group 1 + "Return (Zero)}")~"},
    {"fped-conditional-call-removed", Form::Guarded, R"~(`If (CondRefOf (FPED))` · `{` · `FPED ()` · `}`)~", ""},
};

}  // namespace

const Catalogue packages{kRows};

}  // namespace corvane::repair::catalogue
