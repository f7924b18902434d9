// Named package declarations, the IGDS branch around two graphics devices, and
// missing returns of the _Q16 query and of two shapes each of _HOT and _CRT.
#include <optional>
#include <string>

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

// Name (AR02, Package (0x03) ... -> Name (AR02, Package () ...
std::optional<ScanEdit> packageCountDropped(const Match& m) {
    const std::string name(m.group(1)), count(m.group(2));
    return ScanEdit{quoteLiteral("Name (" + name + ", Package (" + count + ")"), "Name (" + name + ", Package ()"};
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
