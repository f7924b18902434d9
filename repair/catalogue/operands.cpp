// Operations written without their target, methods whose return is missing or
// of the wrong type, a package whose count disagrees with its initializers,
// private names that begin with an underscore, and a few malformed fragments.
//
// The rewrites that add a missing target only touch an operation that is a
// statement of its own: the same text inside an expression (If (LAnd (Local0,
// 0x7F))) or inside a longer name must stay as it is.
#include <optional>
#include <string>

#include "repair/catalogue/catalogue.h"
#include "repair/notation.h"
#include "repair/regex.h"

namespace corvane::repair::catalogue {
namespace {

// Package (0x03) {0x0001, 0x0002} -> Package () {0x0001, 0x0002}. Each such
// package keeps its own initializer list.
std::optional<ScanEdit> threeCountTwoWordsOpen(const Match& m) {
    // This function always yields an edit and never returns an empty optional. The edit's search
    // text is the whole match, group 0, passed through quoteLiteral. Its replacement is "Package
    // ()" followed by group 2, which holds the separator, the braces and the two values as
    // written. A match of Package (0x03) {0x0001, 0x0002} thus becomes Package () with that same
    // brace part.
    return ScanEdit{quoteLiteral(m.group(0)), "Package ()" + std::string(m.group(2))};
}

// The target-adding rows repeat an operand as the third argument, as in And (Local0, 0x0F)
// becoming And (Local0, 0x0F, Local0). or-parm-gets-target also moves PARM to the front, so Or
// (0x03, PARM) becomes Or (PARM, 0x03, PARM). These rows carry kWholeStatement in their last
// field, with both callback fields left nullptr. In ctrl-1e-gets-target, \K is the PCRE reset of
// the match start: an upper-case operator name and a space must come before the operands but are
// not replaced. osc-supp-returns-buffer and wmaa-am08-returns-zero write line breaks between the
// closing braces of their replacements.
const Rule kRows[] = {
    {"gctp-crs-returns-buffer", Form::Guarded,
     R"~(⟨1: `Method (_CRS, 0, NotSerialized)` · `{` · `If (GCTP ())` · `{` · `Return (ResourceTemplate ()` …
             `0x10,` · `// Length` · `)` · `})` · `}` · `Else` · `{`⟩ ⟨2: · `Return (Zero)` · `}` · `}`⟩)~",
     R"~(group 1 + "Return (Buffer (0x01){zero})}}")~"},
    {"and-local0-0f-gets-target", Form::Unconditional, R"~(`And (Local0, 0x0F)`)~",
     R"~("And (Local0, 0x0F, Local0)")~", nullptr, nullptr, kWholeStatement},
    {"or-parm-gets-target", Form::Unconditional, R"~(`Or (0x03, PARM)`)~", R"~("Or (PARM, 0x03, PARM)")~", nullptr,
     nullptr, kWholeStatement},
    {"or-tmrd-gets-target", Form::Unconditional, R"~(`Or (TMRD, TMPV)`)~", R"~("Or (TMRD, TMPV, TMRD)")~", nullptr,
     nullptr, kWholeStatement},
    {"or-tmor-gets-target", Form::Unconditional, R"~(`Or (TMOR, TMPV)`)~", R"~("Or (TMOR, TMPV, TMOR)")~", nullptr,
     nullptr, kWholeStatement},
    {"and-capb-gets-target", Form::Unconditional, R"~(`And (CAPB, 0xFFFFFFFC)`)~",
     R"~("And (CAPB, 0xFFFFFFFC, CAPB)")~", nullptr, nullptr, kWholeStatement},
    {"setd-nxtd-returns-package", Form::Unconditional,
     R"~(`Store (SETD, NXTD)` · `Return (SETD)` · `Return (NXTD)`)~",
     R"~("Store (SETD, NXTD)Return (Package (0x02){SETD,NXTD})")~"},
    // Written as a scan so that every package keeps its own two values.
    {"three-count-two-words-open", Form::Scan,
     R"~(⟨1: `Package (0x03)`⟩ ⟨2: · `{` · `0x` «[0-9 A-Z]{4}» `,` · `0x` «[0-9 A-Z]{4}» · `}`⟩)~", "",
     threeCountTwoWordsOpen},
    {"fdc-fde-renamed", Form::Unconditional,
     R"~(`Device (FDC)` · `{` · `Name (_HID, EisaId ("PNP0700"))` · `Name (_FDE, Package (0x05)`)~",
     R"~(`Device (FDC){Name (_HID, EisaId ("PNP0700"))Name (FDE, Package (0x05)`)~"},
    {"and-local0-7f-gets-target", Form::Unconditional, R"~(`And (Local0, 0x7F)`)~",
     R"~("And (Local0, 0x7F, Local0)")~", nullptr, nullptr, kWholeStatement},
    {"add-local1-80-gets-target", Form::Unconditional, R"~(`Add (Local1, 0x80)`)~",
     R"~("Add (Local1, 0x80, Local1)")~", nullptr, nullptr, kWholeStatement},
    {"add-local0-02-gets-target", Form::Unconditional, R"~(`Add (Local0, 0x02)`)~",
     R"~("Add (Local0, 0x02, Local0)")~", nullptr, nullptr, kWholeStatement},
    {"minus-before-comment-removed", Form::Unconditional, R"~(`-/*`)~", R"~("/*")~"},
    {"wak-root-prefix-dropped", Form::Unconditional, R"~(`Method (\_WAK, 1, NotSerialized)`)~",
     R"~("Method (_WAK, 1, NotSerialized)")~"},
    {"external-pci0-from-root", Form::Unconditional, R"~(`External (^^PCI0`)~", R"~("External (\_SB.PCI0")~"},
    {"shiftright-buf2-gets-target", Form::Unconditional, R"~(`ShiftRight (BUF2, 0x04)`)~",
     R"~("ShiftRight (BUF2, 0x04, BUF2)")~", nullptr, nullptr, kWholeStatement},
    {"osc-supp-returns-buffer", Form::Guarded,
     R"~(⟨1: `Method (_OSC, 4, NotSerialized)` · `{` … `Return (Or (SUPP, 0x04))` · `}`⟩ · `}` · `}`)~",
     R"~(group 1 + "Return (Buffer (0x02){Zero,Zero})" + line break + "}" + line break + "}")~"},
    {"wmaa-bger-returns-zero", Form::Guarded,
     R"~(⟨1: `Method (WMAA, 3, NotSerialized)` · `{` … `Store (0xE1, BGER)` · `Return (BGET)` · `}`⟩ ⟨2: · `}`⟩)~",
     R"~(group 1 + "Return (Zero)}")~"},
    {"wmaa-am08-returns-zero", Form::Guarded,
     R"~(⟨1: `Method (WMAA, 3, NotSerialized)` · `{` … `AM08 (WIID)` ( · `}` )×9 ·⟩ `}` · `}` · `}`)~",
     R"~(group 1 + "Return (Zero)" + line break + "}" + line break + "}" + line break + "}")~"},
    {"wmbb-returns-zero", Form::Guarded,
     R"~(⟨1: `Method (WMBB, 3, NotSerialized)` · `{` · `If (LEqual (Arg1, One))` · `{` ·
             `And (^^PCI0.LPCB.EC0.FTST, Zero, Local1)` … `Store (0xDE, PT66)` · `Return (Arg2)` · `}`⟩
         ⟨2: · `}`⟩)~",
     R"~(group 1 + "Return (Zero)}")~"},
    {"pld-buffer-to-package", Form::Unconditional, R"~(`Name (_PLD, Buffer (0x10)`)~",
     R"~("Name (_PLD, Package ()")~"},
    {"empty-package-return-gets-zero", Form::Unconditional, R"~(`Return (Package (0x00) {})`)~",
     R"~("Return (Package (0x01) {Zero})")~"},
    // The operator name before the operands is part of the statement but not of
    // the replaced text.
    {"ctrl-1e-gets-target", Form::Unconditional, R"~(«[A-Z]+ \K»`(CTRL, 0x1E)`)~",
     R"~("\(CTRL, 0x1E, CTRL\)")~", nullptr, nullptr, kWholeStatement},

    // Private names must not begin with an underscore, which is kept for names
    // ACPI reserves.
    {"private-name-t-0", Form::Unconditional, R"~(`_T_0`)~", R"~("T_0")~"},
    {"private-name-t-1", Form::Unconditional, R"~(`_T_1`)~", R"~("T_1")~"},
    {"private-name-t03", Form::Unconditional, R"~(`_T03`)~", R"~("T03")~"},
    {"private-name-t02", Form::Unconditional, R"~(`_T02`)~", R"~("T02")~"},
    {"private-name-t01", Form::Unconditional, R"~(`_T01`)~", R"~("T01")~"},
    {"private-name-t00", Form::Unconditional, R"~(`_T00`)~", R"~("T00")~"},
    {"root-setd-nxtd-returns-package", Form::Unconditional,
     R"~(`ISMI (0xA0)` · `Store (\SETD, NXTD)` · `Return (\SETD)` · `Return (NXTD)` · `}`)~",
     R"~("ISMI (0xA0)Store (\\SETD, NXTD)Return (package (0x02) {\\SETD,NXTD})}")~"},
    {"private-name-bcq", Form::Unconditional, R"~(`_BCQ`)~", R"~("BCQ")~"},
    {"private-name-t-2", Form::Unconditional, R"~(`_T_2`)~", R"~("T_2")~"},
    {"private-name-t-3", Form::Unconditional, R"~(`_T_3`)~", R"~("T_3")~"},
    {"private-name-t-4", Form::Unconditional, R"~(`_T_4`)~", R"~("T_4")~"},
    {"private-name-t-5", Form::Unconditional, R"~(`_T_5`)~", R"~("T_5")~"},
    {"private-name-t-6", Form::Unconditional, R"~(`_T_6`)~", R"~("T_6")~"},
    {"private-name-t-7", Form::Unconditional, R"~(`_T_7`)~", R"~("T_7")~"},
    {"private-name-t-8", Form::Unconditional, R"~(`_T_8`)~", R"~("T_8")~"},
    {"private-name-t-9", Form::Unconditional, R"~(`_T_9`)~", R"~("T_9")~"},
    {"private-name-t-o", Form::Unconditional, R"~(`_T_O`)~", R"~("T_O")~"},
    {"private-name-t-n", Form::Unconditional, R"~(`_T_N`)~", R"~("T_N")~"},
    {"private-name-t-m", Form::Unconditional, R"~(`_T_M`)~", R"~("T_M")~"},
    {"private-name-t-l", Form::Unconditional, R"~(`_T_L`)~", R"~("T_L")~"},
    {"private-name-t-k", Form::Unconditional, R"~(`_T_K`)~", R"~("T_K")~"},
    {"private-name-t-j", Form::Unconditional, R"~(`_T_J`)~", R"~("T_J")~"},
    {"private-name-t-i", Form::Unconditional, R"~(`_T_I`)~", R"~("T_I")~"},
    {"private-name-t-h", Form::Unconditional, R"~(`_T_H`)~", R"~("T_H")~"},
    {"private-name-t-g", Form::Unconditional, R"~(`_T_G`)~", R"~("T_G")~"},
    {"private-name-t-f", Form::Unconditional, R"~(`_T_F`)~", R"~("T_F")~"},
    {"private-name-t-e", Form::Unconditional, R"~(`_T_E`)~", R"~("T_E")~"},
    {"private-name-t-d", Form::Unconditional, R"~(`_T_D`)~", R"~("T_D")~"},
    {"private-name-t-c", Form::Unconditional, R"~(`_T_C`)~", R"~("T_C")~"},
    {"private-name-t-b", Form::Unconditional, R"~(`_T_B`)~", R"~("T_B")~"},
    {"private-name-t-a", Form::Unconditional, R"~(`_T_A`)~", R"~("T_A")~"},
    {"private-name-s5d", Form::Unconditional, R"~(`_S5D`)~", R"~("S5D")~"},
};

}  // namespace

// operandRepairs wraps the whole of kRows. Each private-name row strips the underscore from one
// fixed name, for example _T_0 becoming T_0. A name with no row here, such as _T_P, keeps its
// underscore.
const Catalogue operandRepairs{kRows};

}  // namespace corvane::repair::catalogue
