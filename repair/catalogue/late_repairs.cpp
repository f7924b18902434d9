// Late repairs: display methods (_BCL, _BQC, _DOD), _DSM, _PSV and a few vendor
// methods that fall off their end, a recursive MXDS, a WBYT operand, a mutex
// released after the return that leaves the method, a doubled return, and two IO
// port descriptors in the compact form the descriptor scan writes.
#include "repair/catalogue/catalogue.h"
#include "repair/catalogue/return_completion.h"

namespace corvane::repair::catalogue {
namespace {

// Each returnCompletion row passes a rule name, the method header, the body pattern, a count and
// the replacement text. In every such row here the count equals the number of closing braces that
// end the replacement: 3 with "Return (Zero)}}}" for _DSM, 2 with "Return (Zero)}}" for _BQC, 1
// with "Return (Zero)}" for MXDS. The dod row alone passes a sixth argument, the closing part.
// Guarded rows give a pattern and a replacement built from quoted text and group references. In
// psmx-release-before-return, group 1 + group 3 + group 2 keeps Acquire and Or first, moves
// Release (PSMX) up, and puts the Return last.
const Rule kRows[] = {
    returnCompletion("bcl-osys-return-package", "`Method (_BCL, 0, NotSerialized)`",
                     "· `{` · `If (LEqual (OSYS, 0x07D9))` · `{` · `Return (Package (0x12` … "
                     "`0x0D,` · `0x0E,` · `0x0F,` · `0x10` · `})` · `}`",
                     1, R"~("Return (Package (0x01){Zero})}")~"),
    // An empty _BQC: the body becomes the return alone.
    returnCompletion("bqc-empty-return-zero", "`Method (_BQC, 0, NotSerialized)`", "· `{`", 2,
                     R"~("Return (Zero)}}")~"),
    returnCompletion("dsm-umor-hex-return-zero", "`Method (_DSM, 4, NotSerialized)`",
                     "· `{` · `If (LEqual (Arg0, UMOR))` · `{` · `If (LEqual (Arg1, 0x01))` · `{` … "
                     "`Return (RST4)` · `}` · `Else` · `{` · `If (LEqual (0x06, \\T03))` · `{` · `Return (0x01)` · "
                     "`}` · `}` · `}` · `}` · `}` · `}` · `}` · `}`",
                     3, R"~("Return (Zero)}}}")~"),
    returnCompletion("dsm-umor-return-zero", "`Method (_DSM, 4, NotSerialized)`",
                     "· `{` · `If (LEqual (Arg0, UMOR))` · `{` · `If (LEqual (Arg1, One))` · `{` … "
                     "`Return (RST4)` · `}` · `Else` · `{` · `If (LEqual (T_1, 0x06))` · `{` · `Return (One)` · "
                     "`}` · `}` · `}` · `}` · `}` · `}` · `}` · `}`",
                     3, R"~("Return (Zero)}}}")~"),
    // The closing part holds the final Return (Zero) before the brace; it is
    // replaced by a package return.
    returnCompletion("dod-return-package", "`Method (_DOD, 0, NotSerialized)`",
                     "· `{` · `If (LOr (LEqual (DISC, One), LEqual (DISC, 0x02)))` · `{` · "
                     "`If (LEqual (DPMO, 0x04))` … `Return (Package (0x03)` · `{` · `0x0110,` · `0x80000100,` · "
                     "`0x80007330` · `})` · `}` · `}`",
                     1, R"~("Return (package (0x01) {Zero})}")~", "· `Return (Zero)` · `}`"),
    returnCompletion("mxds-dspm-off-return-zero", "`Method (MXDS, 1, NotSerialized)`",
                     "· `{` · `Name (T_0, Zero)` · `Store (Arg0, T_0)` … `Store (Zero, GP01)` · "
                     "`Store (Zero, GP52)` · `Store (Zero, GP53)` · `Store (Zero, ^^^LPCB.EC0.DSPM)` · `}` · `}`",
                     1, R"~("Return (Zero)}")~"),
    returnCompletion("mxds-dspm-on-return-zero", "`Method (MXDS, 1, NotSerialized)`",
                     "· `{` · `Name (T_0, Zero)` · `Store (Arg0, T_0)` … `Store (One, GP01)` · "
                     "`Store (One, GP52)` · `Store (One, GP53)` · `Store (One, ^^LPCB.EC0.DSPM)` · `}` · `}`",
                     1, R"~("Return (Zero)}")~"),
    // An MXDS that only calls its parent's MXDS returns its argument instead.
    {"mxds-recursive-call", Form::Guarded,
     "`Method (MXDS, 1, NotSerialized)` · `{` · `Return (^^MXDS (Arg0))` · `}` · `}`",
     R"~("Method (MXDS, 1, NotSerialized){Return (Arg0)}}")~"},
    returnCompletion("xsav-return-zero", "`Method (XSAV, 0, NotSerialized)`",
                     "· `{` · `If (LEqual (SVON, One))` · `{` · `Return (Zero)` · `}` · `Store (One, SVON)` … "
                     "`Store (XE04, XB04)` · `Store (XE0C, XB0C)` · `Store (XE3C, XB3C)`",
                     1, R"~("Return (Zero)}")~"),
    returnCompletion("wmbc-return-zero", "`Method (WMBC, 3, NotSerialized)`",
                     "· `{` · `If (LEqual (Arg1, 0x05))` · `{` · `Return (BODD)` … `If (LEqual (Arg1, 0x0E))` · "
                     "`{` · `Store (Arg2, BODD)` · `Return (Zero)` · `}`",
                     1, R"~("Return (Zero)}")~"),
    returnCompletion("frsp-return-zero", "`Method (FRSP, 0, NotSerialized)`",
                     "· `{` · `If (ECON)` · `{` · `Store (\\_SB.PCI0.LPCB.EC.FSPH, Local0)` · "
                     "`Or (ShiftLeft (Local0, 0x08), \\_SB.PCI0.LPCB.EC.FSPL, Local0)` · `Return (Local0)` · `}`",
                     1, R"~("Return (Zero)}")~"),
    returnCompletion("psv-ctyp-return-zero", "`Method (_PSV, 0, NotSerialized)`",
                     "· `{` · `If (CTYP)` · `{` · `If (LEqual (U67T, 0x07))` … `}` · `If (LEqual (TJMX, 0x5A))` · "
                     "`{` · `Return (Add (0x0AAC, Multiply (AS90, 0x0A)))` · `}` · `}` · `}`",
                     1, R"~("Return(Zero)}")~"),
    returnCompletion("psv-tjmx-return-zero", "`Method (_PSV, 0, NotSerialized)`",
                     "· `{` · `If (ECON)` · `{` · `Store (\\_SB.PCI0.LPCB.EC0.TJMX, Local1)` … "
                     "`If (LEqual (T_0, 0x03))` · `{` · `Return (0x0E94)` · `}` · `}` · `}` · `}` · `}` · `Else` · "
                     "`{` · `Return (0x0E80)` · `}`",
                     1, R"~("Return(Zero)}")~"),
    {"wbyt-tsad-operand", Form::Guarded, "`WBYT (TSAD, 0x4F, Local0)`", R"~("WBYT (TSAD, 0x4F, TSAD)")~"},
    // Releases the mutex before the return instead of after it.
    {"psmx-release-before-return", Form::Guarded,
     "⟨1: `Acquire (PSMX, 0xFFFF)` · `Or (Arg0, One, Local1)` ·⟩ "
     "⟨2: `Return (SMBC (Local1, Arg1, Zero, Zero, 0x48))` ·⟩ ⟨3: `Release (PSMX)`⟩",
     "group 1 + group 3 + group 2"},
    {"local5-return-before-local0", Form::Guarded, "`Return (Local5)` · `Return (Local0)`",
     R"~("Return (Local0)")~"},
    {"io-empty-descriptor-length", Form::Guarded, "`IO (Decode16,` · `0x0,0x0,0x1,0x0,` · `)`",
     R"~("IO (Decode16,0x0000,0x0000,0x01,0x01,)")~"},
    {"io-0x68-descriptor-alignment", Form::Guarded, "`IO (Decode16,` · `0x68,0x68,0x10,0x80,` · `)` · `})`",
     R"~("IO (Decode16,0x68,0x68,0x01,0x80,)})")~"},
    returnCompletion("sit9-return-zero", "`Method (SIT9, 3, NotSerialized)`",
                     "· `{` · `Name (T_0, Zero)` · `Store (And (Arg0, 0xFFFF), T_0)` · `If (LEqual (T_0, Zero))` … "
                     "`SNVS (0x343D, Arg1)` · `}` · `Or (ASB0, 0x02, ASB0)` · `}` · `}` · `Else` · `{` · "
                     "`Store (Zero, ASB0)` · `}`",
                     1, R"~("Return(Zero)}")~"),
};

}  // namespace

// lateRepairs is built over the whole of kRows and is the only name this file gives to others,
// since kRows sits in an unnamed namespace. Each IO row changes one field of IO (Decode16,
// minimum, maximum, alignment, length). The empty descriptor's length goes from 0x0 to 0x01 and
// its two addresses are written in four digits. The 0x68 descriptor keeps its length 0x80 and its
// alignment goes from 0x10 to 0x01. In local5-return-before-local0, the first of the two returns
// is dropped, so Return (Local0) is the one that stays.
const Catalogue lateRepairs{kRows};

}  // namespace corvane::repair::catalogue
