// The Gigabyte HPET fix and the DTGP method.
#include "core/hacks/hacktexts.h"
#include "core/hacks/steps.h"

namespace corvane::hacks {
namespace {

using repair::Form;
using repair::Rule;

// The shape the Gigabyte fix writes.
constexpr const char* kGigabytePresent =
    R"~(Method \(_STA, 0, NotSerialized\)[\s]*?\{[\s]*?Return \(0x0F\)[\s]*?\}[\s]*?Method \(_CRS, 0, NotSerialized\)[\s]*?\{[\s]*?Return \(ATT3\)[\s]*?\}[\s]*?\})~";

// An HPET whose _STA and _CRS depend on OSFX >= 3 and HPTF: keep the empty
// template ATT4, make both methods unconditional.
constexpr Rule kGigabyteNumeric{
    "gigabyte HPET, numeric returns", Form::Guarded,
    R"~(⟨1: `Name (ATT4, ResourceTemplate ()` · `{` · `})` · ⟩ `Method (_STA, 0, NotSerialized)` · `{` · `If (LGreaterEqual (OSFX, 0x03))` · `{` · `If (HPTF)` · `{` · `Return (0x0F)` · `}` · `Else` · `{` · `Return (0x00)` · `}` · `}` · `Else` · `{` · `Return (0x00)` · `}` · `}` · `Method (_CRS, 0, NotSerialized)` · `{` · `If (LGreaterEqual (OSFX, 0x03))` · `{` · `If (HPTF)` · `{` · `Return (ATT3)` · `}` · `Else` · `{` · `Return (ATT4)` · `}` · `}` · `Else` · `{` · `Return (ATT4)` · `}` · `}` · `}`)~",
    "group 1 + `" CORVANE_GIGABYTE_TAIL "`"};
constexpr Rule kGigabyteNamed{
    "gigabyte HPET, named returns", Form::Guarded,
    R"~(⟨1: `Name (ATT4, ResourceTemplate ()` · `{` · `})` · ⟩ `Method (_STA, 0, NotSerialized)` · `{` · `If (LGreaterEqual (OSFX, 0x03))` · `{` · `If (HPTF)` · `{` · `Return (0x0F)` · `}` · `Else` · `{` · `Return (Zero)` · `}` · `}` · `Else` · `{` · `Return (Zero)` · `}` · `}` · `Method (_CRS, 0, NotSerialized)` · `{` · `If (LGreaterEqual (OSFX, 0x03))` · `{` · `If (HPTF)` · `{` · `Return (ATT3)` · `}` · `Else` · `{` · `Return (ATT4)` · `}` · `}` · `Else` · `{` · `Return (ATT4)` · `}` · `}` · `}`)~",
    "group 1 + `" CORVANE_GIGABYTE_TAIL "`"};

// DTGP right after the definition block's opening brace, in the root scope.
constexpr Rule kDtgpAtTop{
    "DTGP method", Form::Guarded,
    R"~(⟨1: `DefinitionBlock (` «[0-9 A-Z \S]+?» `)` · `{` ⟩)~",
    "group 1 + `" CORVANE_DTGP_METHOD "`"};

}  // namespace

void gigabyteHpet(HackRun& run) {
    if (run.present(Hack::Gigabyte, kGigabytePresent, "Gigabyte HPET patch seems present.")) return;
    // Either variant; the box stays checked when neither shape is there.
    for (const Rule* row : {&kGigabyteNumeric, &kGigabyteNamed}) {
        if (!run.matches(*row)) continue;
        run.message("Gigabyte HPET patch added!");
        run.rule(*row);
        run.finish(Hack::Gigabyte);
    }
}

void dtgpMethod(HackRun& run) {
    if (run.present(Hack::Dtgp, R"~(Method \(DTGP, 5,)~", "DTGP method already added.")) return;
    run.rule(kDtgpAtTop);
    run.finish(Hack::Dtgp);
}

}  // namespace corvane::hacks
