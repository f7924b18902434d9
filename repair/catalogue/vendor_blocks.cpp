// Vendor blocks for Gigabyte, Lenovo, the 308F0 boards and the nc75xx
// notebooks: unreachable returns, misplaced operating-system tests, private
// objects under reserved names, blocks declared only under Windows 2009 and
// malformed thermal calls.
#include "repair/catalogue/catalogue.h"

namespace corvane::repair::catalogue {
namespace {

// The rows form four runs, each opened by a Guard row carrying its text and closed by an EndGuard
// row. A replacement joins numbered groups and quoted text, and an empty replacement deletes the
// match. "group 1 + group 3" keeps the text on both sides and drops the unreachable Return (One)
// in group 2. "group 2 + group 1 + group 3" moves the WINV operating-system test ahead of the
// Return package. The RPPC pattern matches the two calls written together with no separator, and
// its replacement writes back only the opening of the Return package that followed them.
const Rule kRows[] = {
    // Gigabyte: Return (One) statements that can never be reached.
    {"gbt-guard", Form::Guard, "GBT"},
    {"gbt-version-buffer-return-one-removal", Form::Guarded,
     R"~(⟨1: `If (LEqual (Arg2, One))` · `{` · `Return (Buffer (0x04)` · `{` · `"1.0"` · `})` ·⟩
         ⟨2: `Return (One)` ·⟩
         ⟨3: `}`⟩)~",
     R"~(group 1 + group 3)~"},
    {"gbt-scp-return-one-removal", Form::Guarded,
     R"~(⟨1: `Store (0xF1, SCP)` · `Return (Zero)` · `}` · `Return (One)` · `}` · `}` ·⟩
         ⟨2: `Return (One)` ·⟩
         ⟨3: `If (LEqual (Arg2, 0x03))`⟩)~",
     R"~(group 1 + group 3)~"},
    {"gbt-end", Form::EndGuard},

    // Lenovo.
    {"lenovo-guard", Form::Guard, "LENOVO"},
    {"lenovo-rppc-calls-removal", Form::Guarded,
     R"~(`\_PR.RPPC ()_PR.RPPC ()` · `Return (Package (0x02)` · `{`)~",
     R"~("Return (Package (0x02)" + line break + "{")~"},
    {"lenovo-winv-os-test-before-return", Form::Guarded,
     R"~(⟨1: `Return (Package (0x02)` · `{` · `Zero,` · `Zero` · `})` ·⟩
         ⟨2: `If (CondRefOf (_OSI, Local0))` · `{` · `Store (Zero, \_SB.PCI0.LPCB.EC0.WINV)` ·
             `If (_OSI ("Windows 2006"))` · `{` · `Store (One, \_SB.PCI0.LPCB.EC0.WINV)` · `}` · `}` ·⟩
         ⟨3: `}`⟩)~",
     R"~(group 2 + group 1 + group 3)~"},
    {"lenovo-vpc-rename", Form::Unconditional, R"~(`_VPC`)~", R"~("VPC")~"},
    {"lenovo-cfg-rename", Form::Unconditional, R"~(`_CFG`)~", R"~("CFG")~"},
    {"lenovo-vpcm-return-zero", Form::Guarded,
     R"~(⟨1: `Method (VPCM, 2, Serialized)` · `{` · `P8XH (Zero, Arg0)` … `Return (Local2)` · `}` ·⟩
         ⟨2: `}` · `}`⟩)~",
     R"~(group 1 + line break + "Return (Zero)" + line break + group 2)~"},
    {"lenovo-end", Form::EndGuard},

    // 308F0: blocks declared only under Windows 2009.
    {"308f0-guard", Form::Guard, "308F0"},
    {"308f0-osfg-os-test-removal", Form::Guarded,
     R"~(`If (_OSI ("Windows 2009"))` · `{` · `Store (0x07D9, OSFG)` · `Store (Zero, OSVR)` · `}`)~", ""},
    {"308f0-psw-block-removal", Form::Guarded,
     R"~(`If (_OSI ("Windows 2009"))` · `{` · `Method (_PSW, 1, NotSerialized)` … `Release (ECMX)` · `}` · `}`)~", ""},
    {"308f0-empty-win2009-removal", Form::Guarded, R"~(`If (_OSI ("Windows 2009")) {}`)~", ""},
    {"308f0-psw-rhub-block-removal", Form::Guarded,
     R"~(`If (_OSI ("Windows 2009"))` · `{` · `Method (_PSW, 1, NotSerialized)` … `Release (ECMX)` · `}` ·
         `Device (RHUB)` … `})` · `}` · `}` · `}`)~",
     ""},
    {"308f0-prw-dev1-block-removal", Form::Guarded,
     R"~(`If (_OSI ("Windows 2009"))` · `{` · `Method (_PRW, 0, NotSerialized)` … `Device (DEV1)` … `})` · `}` ·
         `}` · `}` · `}`)~",
     R"~("}")~"},
    {"308f0-bclt-block-removal", Form::Guarded,
     R"~(`If (_OSI ("Windows 2009"))` · `{` · `Name (BCLT, Package (0x0D)` …
         `Return (DerefOf (Index (BCLT, Local1)))` · `}` · `}` · `}` · `Device (CRT)`)~",
     R"~("}" + line break + "Device (CRT)")~"},
    {"308f0-end", Form::EndGuard},

    // nc75xx: calls of the thermal method C3A9 with a whole block as argument.
    {"nc75xx-guard", Form::Guard, "nc75xx"},
    {"nc75xx-c3a9-if-call-removal", Form::Guarded,
     R"~(`\_TZ.C3A9 (If (LEqual (Local0, 0x03))` · `{` · `C1B9 (0x87)` · `})`)~", ""},
    {"nc75xx-c3a9-else-call-removal", Form::Guarded,
     R"~(`C3A9 (Else` · `{` · `If (LLess (Arg0, 0x04))` · `{` · `C3BA (Local0, Arg0)` · `}` · `Else` · `{` ·
         `Notify (\_TZ.TZ4, 0x81)` · `}` · `})`)~",
     ""},
    {"nc75xx-end", Form::EndGuard},
};

}  // namespace

// Some removals consume braces or anchors that must stay. The DEV1 removal matches four closing
// braces and writes one back. The BCLT removal consumes `Device (CRT)` as its end anchor, so its
// replacement restores a brace, a line break and that declaration.
const Catalogue vendorBlocks{kRows};

}  // namespace corvane::repair::catalogue
