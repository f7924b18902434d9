// Unlimited Acquire time-outs for the embedded controller's mutex MUT0, return
// values of _ROM and around T256, and missing returns in one notebook family's
// embedded-controller and hot-key methods. Every row runs for every table.
#include "repair/catalogue/catalogue.h"

namespace corvane::repair::catalogue {
namespace {

// The MUT0 rows only rewrite the Acquire operand list, so a path form with no row of its own here
// keeps its old time-out. Each of these rows swaps the time-out for 0xFFFF, the ASL value for
// waiting without limit. For example, (^^PCI0.LPCB.EC0.MUT0, 0x0200) becomes
// (^^PCI0.LPCB.EC0.MUT0, 0xFFFF). In rom-return-buffer, groups 2 and 4, both Return (Zero), are
// left out and each is replaced by Return (Buffer (0x01){Zero}). t256-early-return-removal keeps
// groups 1 and 3, so the Return (T256) right after Store (E256, T256) disappears.
const Rule kRows[] = {
    {"tnot-external-removal", Form::Guarded,
     R"~(`External (ECST, MethodObj)    // 1 Arguments` · `External (\TNOT)`)~",
     R"~("External (ECST, MethodObj)    // 1 Arguments")~"},

    // The mutex operand of an Acquire, under the path forms firmware uses.
    {"mut0-acquire-caret4-1000-unlimited", Form::Guarded, R"~(`(^^^^LPCB.EC0.MUT0, 0x1000)`)~",
     R"~("(^^^^LPCB.EC0.MUT0, 0xFFFF)")~"},
    {"mut0-acquire-caret2-0200-unlimited", Form::Guarded, R"~(`(^^PCI0.LPCB.EC0.MUT0, 0x0200)`)~",
     R"~("(^^PCI0.LPCB.EC0.MUT0, 0xFFFF)")~"},
    {"mut0-acquire-caret2-5000-unlimited", Form::Guarded, R"~(`(^^PCI0.LPCB.EC0.MUT0, 0x5000)`)~",
     R"~("(^^PCI0.LPCB.EC0.MUT0, 0xFFFF)")~"},
    {"mut0-acquire-caret2-0500-unlimited", Form::Guarded, R"~(`(^^PCI0.LPCB.EC0.MUT0, 0x0500)`)~",
     R"~("(^^PCI0.LPCB.EC0.MUT0, 0xFFFF)")~"},
    // These two write the path without its root backslash; the closing rules of
    // the pass put it back after the opening parenthesis.
    {"mut0-acquire-root-1000-unlimited", Form::Guarded, R"~(`(\_SB.PCI0.LPCB.EC0.MUT0, 0x1000)`)~",
     R"~("(\_SB.PCI0.LPCB.EC0.MUT0, 0xFFFF)")~"},
    {"mut0-acquire-root-0100-unlimited", Form::Guarded, R"~(`(\_SB.PCI0.LPCB.EC0.MUT0, 0x0100)`)~",
     R"~("(\_SB.PCI0.LPCB.EC0.MUT0, 0xFFFF)")~"},
    {"mut0-acquire-caret3-1000-unlimited", Form::Guarded, R"~(`(^^^LPCB.EC0.MUT0, 0x1000)`)~",
     R"~("(^^^LPCB.EC0.MUT0, 0xFFFF)")~"},

    // Return values.
    {"rom-return-buffer", Form::Guarded,
     R"~(⟨1: `Method (_ROM, 2, NotSerialized)` · `{` · `If (LGreater (Arg1, 0x1000))` · `{` ·⟩
         ⟨2: `Return (Zero)`⟩
         ⟨3: … `Increment (Local0)` · `}` · `Return (RETB)` · `}`⟩
         ⟨4: · `Return (Zero)`⟩
         ⟨5: · `}`⟩)~",
     R"~(group 1 + "Return (Buffer (0x01){Zero})" + group 3 + "Return (Buffer (0x01){Zero})" + group 5)~"},
    {"t256-early-return-removal", Form::Guarded,
     R"~(⟨1: `Store (E256, T256)` ·⟩ ⟨2: `Return (T256)`⟩ ⟨3: · `If (LEqual (Arg0, One))`⟩)~",
     R"~(group 1 + group 3)~"},
    {"t256-return-after-arg0-2", Form::Guarded,
     R"~(⟨1: `If (LEqual (Arg0, 0x02))` · `{` · `Return (T256)` · `}`⟩ ⟨2: · `Return (Zero)`⟩ ⟨3: · `}`⟩)~",
     R"~(group 1 + "Return (T256)" + group 3)~"},

    // Embedded-controller and hot-key methods that fall off their end.
    {"bcm-return-zero", Form::Guarded,
     R"~(⟨1: `Method (_BCM, 1, NotSerialized)` · `{` · `Store (Match (VTBL, MEQ, Arg0, MTR, Zero, 0x02), Local0)` …
             `Store (ISTP (0x07, Zero), Local0)` · `AINT (One, Local0)`⟩
         ⟨2: · `}`⟩)~",
     R"~(group 1 + "Return (zero)}")~"},
    {"kpts-return-zero", Form::Guarded,
     R"~(⟨1: `Method (KPTS, 1, NotSerialized)` · `{` · `If (LNot (\_SB.ATKP))` · `{` · `Store (\_SB.LDBM, Local0)` ·
             `If (LNotEqual (0x00, And (Local0, 0x81)))` · `{` · `Return (Zero)` · `}` · `Store (0x1802, Local0)` ·
             `Add (Local0, 0x06, Local0)` · `WRAM (Local0, 0x00)` · `}`⟩
         ⟨2: · `}`⟩)~",
     R"~(group 1 + "Return (zero)}")~"},
    {"q0c-return-zero", Form::Guarded,
     R"~(⟨1: `Method (_Q0C, 0, NotSerialized)` · `{` · `If (\_SB.ATKP)` · `{` · `\_SB.ATKD.NTFY (0xC5)` …
             `Store (Local0, \_SB.B1CS)` · `Store (0x01, \_SB.B1OF)`⟩
         ⟨2: · `}`⟩)~",
     R"~(group 1 + "Return (zero)}")~"},
    {"q0d-return-zero", Form::Guarded,
     R"~(⟨1: `Method (_Q0D, 0, NotSerialized)` · `{` · `If (\_SB.ATKP)` · `{` · `\_SB.ATKD.NTFY (0xC4)` …
             `Store (Local0, \_SB.B1CS)` · `Store (0x01, \_SB.B1OF)`⟩
         ⟨2: · `}`⟩)~",
     R"~(group 1 + "Return (zero)}")~"},
    {"mf42-return-zero", Form::Guarded,
     R"~(⟨1: `Method (MF42, 4, NotSerialized)` · `{` · `If (LEqual (Arg1, 0x42))` · `{` … `Or (STAS, 0x02, STAS)` ·
             `}` · `Or (STAS, 0x80, STAS)` · `Return (0x00)` · `}`⟩
         ⟨2: · `}`⟩)~",
     R"~(group 1 + "Return (zero)}")~"},
    {"kwak-return-zero", Form::Guarded,
     R"~(⟨1: `Method (KWAK, 1, NotSerialized)` · `{` · `If (LNot (\_SB.ATKP))` · `{` · `Store (\_SB.LDBM, Local0)` …
             `WRAM (Local2, Local1)` · `}` · `Else` · `{` · `WRAM (Local2, 0x00)` · `}` · `}`⟩
         ⟨2: · `}`⟩)~",
     R"~(group 1 + "Return (zero)}")~"},
};

}  // namespace

// mutexAndReturns wraps the whole of kRows. In the six fall-through rows, group 2 is the lone
// closing brace of the method, and "Return (zero)}" takes its place. In t256-return-after-arg0-2,
// the Return (Zero) that ends the method becomes Return (T256), while the If (LEqual (Arg0, 0x02))
// block in group 1 stays as it was.
const Catalogue mutexAndReturns{kRows};

}  // namespace corvane::repair::catalogue
