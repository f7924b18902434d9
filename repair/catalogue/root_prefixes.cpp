// Root prefixes that the compiler rejects on a few names, the _Q15 brightness
// handler that falls off its end, and single constructs rewritten whole: the
// recursive TO02 call, a _HID string, a link device's _CRS, _DOD and _DSM.
#include <string>
#include <vector>

#include "repair/catalogue/catalogue.h"
#include "repair/catalogue/return_completion.h"
#include "repair/engine.h"
#include "repair/notation.h"

namespace corvane::repair::catalogue {
namespace {

// The _Q15 handler that calls \_SB.PCI0.LPC.EC.BRNS (). Its completion pastes
// the method as group text, which drops that root backslash.
const Rule kQ15LpcEcCompletion = returnCompletion(
    "q15-lpc-ec-returns-zero", R"~(`Method (_Q15, 0, NotSerialized)`)~",
    R"~(· `{` · `If (VCDB)` · `{` · `Store (0x00, VCDB)` … `\_SB.PCI0.LPC.EC.BRNS ()` · `UCMS (0x16)` · `}` · `Else` · `{` · `UCMS (0x05)` · `}` · `}`)~",
    1, R"~("Return (Zero)}")~");

// Put the root backslash back on the _SB.PCI0 paths that lost it, in the
// handler and wherever else they stand in the text.
const Rule kSbPci0RootPaths[] = {
    {"notify-sb-pci0-root-prefix", Form::Unconditional, R"~(`Notify (_SB.PCI0.`)~",
     R"~("Notify (\\\_SB.PCI0.")~"},
    {"if-sb-pci0-root-prefix", Form::Unconditional, R"~(`If (_SB.PCI0`)~", R"~("If (\\\_SB.PCI0")~"},
    {"brns-after-brlv-root-prefix", Form::Unconditional,
     R"~(`Store (Local0, BRLV)` · `}` · `_SB.PCI0.LPC.EC.BRNS ()` · `UCMS (0x16)`)~",
     R"~("Store (Local0, BRLV)}\\\_SB.PCI0.LPC.EC.BRNS ()UCMS (0x16)")~"},
    {"brns-after-ucms-root-prefix", Form::Unconditional,
     R"~(`Store (UCMS (0x15), BRLV)` · `_SB.PCI0.LPC.EC.BRNS ()` · `UCMS (0x16)`)~",
     R"~("Store (UCMS (0x15), BRLV)\\\_SB.PCI0.LPC.EC.BRNS ()UCMS (0x16)")~"},
    {"mhkq-root-prefix", Form::Unconditional, R"~(`{` · `_SB.PCI0.LPC.EC.HKEY.MHKQ (0x1011)` · `}`)~",
     R"~("{\\\_SB.PCI0.LPC.EC.HKEY.MHKQ (0x1011)}")~"},
};

// The replacement pattern of a row (pasted groups taken from `m`), before the
// backslash reading.
std::string replacementPattern(const CompiledRule& row, const Match* m) {
    std::string out;
    for (const ReplacementPiece& p : row.replacement) {
        switch (p.kind) {
            case ReplacementPiece::Text: out += p.text; break;
            case ReplacementPiece::Group:
                if (m) out += m->group(p.group);
                break;
            case ReplacementPiece::LineBreak: out += "\\\n"; break;
        }
    }
    return out;
}

// Completes the handler; only when that matched, the root paths are restored.
void completeQ15AndRestoreRootPaths(Engine& e) {
    const CompiledRule& q15 = compiled(kQ15LpcEcCompletion);
    int completed = e.applyGuarded(*q15.regex, [&](const Match& m) { return replacementPattern(q15, &m); });
    if (completed == 0) return;
    for (const Rule& row : kSbPci0RootPaths) {
        const CompiledRule& c = compiled(row);
        e.replaceAll(*c.regex, replacementPattern(c, nullptr));
    }
}

const Rule kRows[] = {
    {"nbcf-drops-root-prefix", Form::Unconditional, R"~(`\NBCF`)~", R"~("NBCF")~"},
    {"vcdb-drops-root-prefix", Form::Unconditional, R"~(`\VCDB`)~", R"~("VCDB")~"},
    {"vigd-drops-root-prefix", Form::Unconditional, R"~(`\VIGD`)~", R"~("VIGD")~"},
    {"ucms-drops-root-prefix", Form::Unconditional, R"~(`\UCMS`)~", R"~("UCMS")~"},
    {"brlv-drops-root-prefix", Form::Unconditional, R"~(`\BRLV`)~", R"~("BRLV")~"},
    returnCompletion(
        "q15-brtt-returns-zero", R"~(`Method (_Q15, 0, NotSerialized)`)~",
        R"~(· `{` · `If (VCDB)` · `{` · `Store (Zero, VCDB)` … `BRNS ()` · `UCMS (0x16)` · `BRTT ()` · `}` · `Else` · `{` · `UCMS (0x05)` · `}` · `}`)~",
        1, R"~("Return (Zero)}")~"),
    // Listed with the completion's pattern and tail; the row also restores the
    // root paths above when the completion matched.
    Rule{kQ15LpcEcCompletion.name, Form::Custom, kQ15LpcEcCompletion.pattern, kQ15LpcEcCompletion.replacement,
         nullptr, completeQ15AndRestoreRootPaths},
    {"to02-drops-recursive-call", Form::Unconditional,
     R"~(`Method (TO02, 3, NotSerialized)` · `{` · `Store (Arg0, Local0)` · `If (LGreaterEqual (Arg0, 0x0A))` · `{` · `Divide (Arg0, 0x0A, Local0, Local1)` · `Store (TO02 (Local1, Arg1, Arg2), Arg2)` · `}`)~",
     R"~("Method (TO02, 3, NotSerialized){Store (Arg0, Local0)If (LGreaterEqual (Arg0, 0x0A)){Divide (Arg0, 0x0A, Local0, Local1)Store (Local0, Index (Arg1, Arg2))}")~"},
    {"hid-cf0000-renamed", Form::Unconditional, R"~(`Name (_HID, "CF0000")`)~", R"~(`Name (_HID, "CFH0000")`)~"},
    {"link-crs-returns-empty-buffer", Form::Unconditional,
     R"~(`Method (_DIS, 0, NotSerialized)` · `{` · `Store (Zero, PR0E)` · `}` · `Method (_CRS, 0, NotSerialized)` · `{` · `If (OSFL ())` · `{` · `Return (Zero)` · `}` · `Else` · `{` · `Return (LCRO (PR0E))` · `}` · `}`)~",
     R"~("Method (_DIS, 0, NotSerialized){Store (Zero, PR0E)}Method (_CRS, 0, NotSerialized){If (OSFL ()){Return (Buffer (zero) {})}Else{Return (LCRO (PR0E))}}")~"},
    returnCompletion(
        "dod-returns-one-entry-package", R"~(`Method (_DOD, 0, NotSerialized)`)~",
        R"~(· `{` · `Store (0x40, DPB3)` · `Store (0x77, DPB2)` · `Sleep (0xFA)` … `Store (Or (0x00010000, DID1), Index (TMP2, Zero))` · `Store (Or (0x00010000, DID2), Index (TMP2, One))` · `Return (TMP2)` · `}`)~",
        1, R"~("Return (Package (0x01){zero})}")~"),
    returnCompletion(
        "dsm-umor-returns-zero", R"~(`Method (_DSM, 4, NotSerialized)`)~",
        R"~(· `{` · `If (LEqual (Arg0, UMOR))` · `{` … `Return (RST4)` · `}` · `Else` · `{` · `If (LEqual (T0_1, 0x06))` · `{` · `Return (One)` · `}` ( · `}` )×6)~",
        3, R"~("Return (Zero)}}}")~"),
    {"cadl-drops-root-prefix", Form::Unconditional, R"~(`\CADL`)~", R"~("CADL")~"},
};

}  // namespace

const Catalogue rootPrefixes{kRows};

}  // namespace corvane::repair::catalogue
