// Opening repairs, run before every other rule: an operation region freed from
// an If (BELL) wrapper, missing returns, DKSQ wait time-outs, and the first
// vendor blocks (one OEM's package methods, Sony VAIO regions, a Dell buffer).
#include "repair/catalogue/catalogue.h"

namespace corvane::repair::catalogue {
namespace {

// A Guard row opens a block and its EndGuard row closes it. The "For every table" comments mark
// the rows that lie outside any block. The 00047 block uses Unconditional rows, while the Sony and
// Dell blocks use Guarded ones. In the unwrap rows, the replacement is group 2 alone, so the If
// line with its opening brace (group 1) and the closing brace (group 3) are dropped, while the
// region and field declarations stay. vddc-early-return-removal keeps group 1 only, which removes
// a Return (Zero) placed right after the method's opening brace. The DKSQ rows swap 0x0BB8 and
// 0x1388 for 0xFFFF.
const Rule kRows[] = {
    // For every table.
    {"bell-gpoo-region-unwrap", Form::Guarded,
     R"~(⟨1: `If (BELL)` · `{` ·⟩
         ⟨2: `OperationRegion (GPOO, SystemIO, IOGB, 0x05)` · `Field (GPOO, ByteAcc, NoLock, Preserve)` · `{` ·
             `GP00,   1,` · `Offset (0x01),` · `Offset (0x04),` · `,   3,` · `GP53,   1` · `}`⟩
         ⟨3: · `}`⟩)~",
     R"~(group 2)~"},
    {"sx45-return-zero", Form::Guarded,
     R"~(⟨1: `Method (SX45, 0, NotSerialized)` · `{` · `If (LEqual (NSMI, Zero))` …? `SX44 (SX23, Local0)` ·
             `Return (SX23)` · `}`⟩
         ⟨2: · `}`⟩)~",
     R"~(group 1 + "Return(Zero)}")~"},
    {"z002-return-zero", Form::Guarded,
     R"~(⟨1: `Method (Z002, 0, NotSerialized)` · `{` · `If (LEqual (BAEF, One))` …? `If (LEqual (BFEF, One)) {}` ·
             `If (LEqual (BGEF, One)) {}`⟩
         ⟨2: · `}`⟩)~",
     R"~(group 1 + "Return(Zero)}")~"},

    // Package methods that end after a conditional return, and a _CRS that
    // returns Zero where a buffer is due.
    {"oem-00047-guard", Form::Guard, R"~("00047", "00047007", 0x00000007)~"},
    {"00047-p0p4-return-zero", Form::Unconditional,
     R"~(`If (LEqual (Arg0, 0x04))` · `{` · `Return (P0P4)` · `}` · `}`)~",
     R"~("If (LEqual (Arg0, 0x04)){Return (P0P4)}Return (Zero)}")~"},
    {"00047-p1p4-return-zero", Form::Unconditional,
     R"~(`If (LEqual (Arg0, 0x04))` · `{` · `Return (P1P4)` · `}` · `}`)~",
     R"~("If (LEqual (Arg0, 0x04)){Return (P1P4)}Return (Zero)}")~"},
    {"00047-pcr4-return-zero", Form::Unconditional,
     R"~(`If (LEqual (Arg0, 0x04))` · `{` · `Return (PCR4)` · `}` · `}`)~",
     R"~("If (LEqual (Arg0, 0x04)){Return (PCR4)}Return (Zero)}")~"},
    {"00047-p0n4-return-zero", Form::Unconditional,
     R"~(`If (LEqual (Arg0, 0x04))` · `{` · `Return (P0N4)` · `}` · `}`)~",
     R"~("If (LEqual (Arg0, 0x04)){Return (P0N4)}Return (Zero)}")~"},
    {"00047-p1n4-return-zero", Form::Unconditional,
     R"~(`If (LEqual (Arg0, 0x04))` · `{` · `Return (P1N4)` · `}` · `}`)~",
     R"~("If (LEqual (Arg0, 0x04)){Return (P1N4)}Return (Zero)}")~"},
    {"00047-pcb4-return-zero", Form::Unconditional,
     R"~(`If (LEqual (Arg0, 0x04))` · `{` · `Return (PCB4)` · `}` · `}`)~",
     R"~("If (LEqual (Arg0, 0x04)){Return (PCB4)}Return (Zero)}")~"},
    {"00047-pcs4-return-zero", Form::Unconditional,
     R"~(`If (LEqual (Arg0, 0x04))` · `{` · `Return (PCS4)` · `}` · `}`)~",
     R"~("If (LEqual (Arg0, 0x04)){Return (PCS4)}Return (Zero)}")~"},
    {"00047-cdb3-return-zero", Form::Unconditional,
     R"~(`If (LEqual (Arg0, 0x03))` · `{` · `Return (CDB3)` · `}` · `}`)~",
     R"~("If (LEqual (Arg0, 0x03)){Return (CDB3)}Return (Zero)}")~"},
    {"00047-cdc3-return-zero", Form::Unconditional,
     R"~(`If (LEqual (Arg0, 0x03))` · `{` · `Return (CDC3)` · `}` · `}`)~",
     R"~("If (LEqual (Arg0, 0x03)){Return (CDC3)}Return (Zero)}")~"},
    {"00047-crs-osfl-buffer", Form::Unconditional,
     R"~(`Method (_CRS, 0, NotSerialized)` · `{` · `If (OSFL ())` · `{` · `Return (Zero)` · `}`)~",
     R"~("Method (_CRS, 0, NotSerialized){If (OSFL ()){Return (Buffer (0x01){Zero})}")~"},
    {"oem-00047-end", Form::EndGuard},

    // For every table.
    {"tpmh-crs-return-buffer", Form::Guarded,
     R"~(⟨1: `Method (_CRS, 0, Serialized)` · `{` · `If (LNotEqual (TPMH, One))` · `{` ·
             `Return (ResourceTemplate ()` · `{` · `Memory32Fixed (ReadOnly,` ·
             `0xFED40000,         // Address Base` · `0x00005000,         // Address Length` · `)` · `})` ·
             `}`⟩
         ⟨2: · `}`⟩)~",
     R"~(group 1 + "Return (Buffer (0x01){Zero})}")~"},
    {"pnhm-prt-return-package", Form::Guarded,
     R"~(⟨1: `Method (_PRT, 0, NotSerialized)` · `{` · `If (LEqual (PNHM, 0x000106E0))` · `{` · `If (PICM)` · `{` ·
             `Return (AR02)` · `}` · `Return (PR02)` · `}`⟩
         ⟨2: · `}`⟩)~",
     R"~(group 1 + "Return (Package (0x01){zero})}")~"},
    {"dksq-wait-3000-unlimited", Form::Guarded, R"~(`Wait (DKSQ, 0x0BB8)`)~", R"~("Wait (DKSQ, 0xFFFF)")~"},
    {"dksq-wait-5000-unlimited", Form::Guarded, R"~(`Wait (DKSQ, 0x1388)`)~", R"~("Wait (DKSQ, 0xFFFF)")~"},
    {"vddc-early-return-removal", Form::Guarded,
     R"~(⟨1: `Method (VDDC, 3, NotSerialized)` · `{` ·⟩ ⟨2: `Return (Zero)`⟩)~",
     R"~(group 1)~"},

    // Sony VAIO: regions declared only when TBAB is set, SNF5 without a return.
    {"sony-vaio-guard", Form::Guard, R"~("Sony", "VAIO", 0x20100720)~"},
    {"vaio-tblk-region-unwrap", Form::Guarded,
     R"~(⟨1: `If (LNotEqual (TBAB, Zero))` · `{`⟩
         ⟨2: · `OperationRegion (TBLK, SystemMemory, TBAB, 0x4000)` …? `Offset (0xAA),` · `TMPL,   10,` ·
             `Offset (0xAC)` · `}`⟩
         ⟨3: · `}`⟩)~",
     R"~(group 2)~"},
    {"vaio-ptba-region-unwrap", Form::Guarded,
     R"~(⟨1: `If (LNotEqual (TBAB, Zero))` · `{`⟩
         ⟨2: · `OperationRegion (PTBA, SystemMemory, TBAB, 0x4000)` …? `CTV1,   16,` · `CTV2,   16,` ·
             `Offset (0x60),` · `PMCP,   16` · `}`⟩
         ⟨3: · `}`⟩)~",
     R"~(group 2)~"},
    {"vaio-snf5-return-zero", Form::Guarded,
     R"~(⟨1: `Method (SNF5, 1, NotSerialized)` · `{` · `Store` …? `And (Local2, 0x01, Local2)` ·
             `Store (Local2, ATFR)` · `}` · `Else` · `{` · `}` · `}`⟩
         ⟨2: · `}`⟩)~",
     R"~(group 1 + "Return (0x00)}")~"},
    {"sony-vaio-end", Form::EndGuard},

    // Dell: a one-byte buffer returned where an integer is due.
    {"dell-dt-ex-guard", Form::Guard, R"~("DELL", "dt_ex", 0x00001000)~"},
    {"dell-dt-ex-buffer-return-zero", Form::Guarded, R"~(`Return (Buffer (One) {Zero})`)~", R"~("Return (Zero)")~"},
    {"dell-dt-ex-end", Form::EndGuard},
};

}  // namespace

// openingRepairs wraps the whole of kRows. In each 00047 package row, the method's last closing
// brace is written again after a new Return (Zero). For example, If (LEqual (Arg0, 0x04)){Return
// (P0P4)} followed by } becomes the same If block, then Return (Zero), then }. The Dell row
// replaces Return (Buffer (One) {Zero}) with Return (Zero) wherever it occurs inside its block.
const Catalogue openingRepairs{kRows};

}  // namespace corvane::repair::catalogue
