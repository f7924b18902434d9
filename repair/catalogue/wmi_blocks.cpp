// Return completions for the WMI data-block methods: the query methods WQAA to
// WQAI and the set methods WSAA to WSAI return a value only from their If
// blocks, and WMNV and RNKP fall off their end after the last branch. Each row
// puts "Return (Zero)" before the method's closing brace.
#include "repair/catalogue/catalogue.h"
#include "repair/catalogue/return_completion.h"

namespace corvane::repair::catalogue {
namespace {

// Every row passes braces 1 and no closing text, so group 2 is the single brace after the last
// anchor, and the tail "Return (Zero)}" writes that brace back after the return. The anchors of a
// query and set pair differ in argument count and in how the field is used. For example, WQAA's
// last branch tests 0x21 and returns TDBB through Local0, while WSAA stores Arg1 into TDBB and
// returns it. WQAC and WSAC have one branch on Zero and no ellipsis, so their anchors must match
// the body up to that branch's closing brace.
const Rule kRows[] = {
    returnCompletion("wqaa-returns-zero", R"~(`Method (WQAA, 1, NotSerialized)`)~",
                     R"~(· `{` · `If (LEqual (Arg0, Zero))` · `{` … `If (LEqual (Arg0, 0x21))` · `{` · `Store (TDBB, Local0)` · `Return (Local0)` · `}`)~",
                     1, R"~("Return (Zero)}")~"),
    returnCompletion("wqab-returns-zero", R"~(`Method (WQAB, 1, NotSerialized)`)~",
                     R"~(· `{` · `If (LEqual (Arg0, Zero))` · `{` … `If (LEqual (Arg0, One))` · `{` · `Store (TD2F, Local1)` · `Return (Local1)` · `}`)~",
                     1, R"~("Return (Zero)}")~"),
    returnCompletion("wqac-returns-zero", R"~(`Method (WQAC, 1, NotSerialized)`)~",
                     R"~(· `{` · `If (LEqual (Arg0, Zero))` · `{` · `Store (TD30, Local2)` · `Return (Local2)` · `}`)~",
                     1, R"~("Return (Zero)}")~"),
    returnCompletion("wqad-returns-zero", R"~(`Method (WQAD, 1, NotSerialized)`)~",
                     R"~(· `{` · `If (LEqual (Arg0, Zero))` · `{` … `If (LEqual (Arg0, 0x0E))` · `{` · `Store (TD36, Local0)` · `Return (Local0)` · `}`)~",
                     1, R"~("Return (Zero)}")~"),
    returnCompletion("wqae-returns-zero", R"~(`Method (WQAE, 1, NotSerialized)`)~",
                     R"~(· `{` · `If (LEqual (Arg0, Zero))` · `{` … `If (LEqual (Arg0, 0x0C))` · `{` · `Store (TDE9, Local0)` · `Return (Local0)` · `}`)~",
                     1, R"~("Return (Zero)}")~"),
    returnCompletion("wqaf-returns-zero", R"~(`Method (WQAF, 1, NotSerialized)`)~",
                     R"~(· `{` · `If (LEqual (Arg0, Zero))` · `{` … `If (LEqual (Arg0, 0x12))` · `{` · `Store (TD79, Local0)` · `Return (Local0)` · `}`)~",
                     1, R"~("Return (Zero)}")~"),
    returnCompletion("wqag-returns-zero", R"~(`Method (WQAG, 1, NotSerialized)`)~",
                     R"~(· `{` · `If (LEqual (Arg0, Zero))` · `{` … `If (LEqual (Arg0, 0x11))` · `{` · `Store (TD90, Local0)` · `Return (Local0)` · `}`)~",
                     1, R"~("Return (Zero)}")~"),
    returnCompletion("wqah-returns-zero", R"~(`Method (WQAH, 1, NotSerialized)`)~",
                     R"~(· `{` · `If (LEqual (Arg0, Zero))` · `{` … `If (LEqual (Arg0, 0x14))` · `{` · `Store (TDE3, Local0)` · `Return (Local0)` · `}`)~",
                     1, R"~("Return (Zero)}")~"),
    returnCompletion("wqai-returns-zero", R"~(`Method (WQAI, 1, NotSerialized)`)~",
                     R"~(· `{` · `If (LEqual (Arg0, Zero))` · `{` … `If (LEqual (Arg0, 0x07))` · `{` · `Store (TDC8, Local0)` · `Return (Local0)` · `}`)~",
                     1, R"~("Return (Zero)}")~"),
    returnCompletion("wsaa-returns-zero", R"~(`Method (WSAA, 2, NotSerialized)`)~",
                     R"~(· `{` · `If (LEqual (Arg0, Zero))` · `{` … `If (LEqual (Arg0, 0x21))` · `{` · `Store (Arg1, TDBB)` · `Return (TDBB)` · `}`)~",
                     1, R"~("Return (Zero)}")~"),
    returnCompletion("wsab-returns-zero", R"~(`Method (WSAB, 2, NotSerialized)`)~",
                     R"~(· `{` · `If (LEqual (Arg0, Zero))` · `{` … `If (LEqual (Arg0, One))` · `{` · `Store (Arg1, TD2F)` · `Return (TD2F)` · `}`)~",
                     1, R"~("Return (Zero)}")~"),
    returnCompletion("wsac-returns-zero", R"~(`Method (WSAC, 2, NotSerialized)`)~",
                     R"~(· `{` · `If (LEqual (Arg0, Zero))` · `{` · `Store (Arg1, TD30)` · `Return (TD30)` · `}`)~",
                     1, R"~("Return (Zero)}")~"),
    returnCompletion("wsad-returns-zero", R"~(`Method (WSAD, 2, NotSerialized)`)~",
                     R"~(· `{` · `If (LEqual (Arg0, Zero))` · `{` … `If (LEqual (Arg0, 0x0E))` · `{` · `Store (Arg1, TD36)` · `Return (TD36)` · `}`)~",
                     1, R"~("Return (Zero)}")~"),
    returnCompletion("wsae-returns-zero", R"~(`Method (WSAE, 2, NotSerialized)`)~",
                     R"~(· `{` · `If (LEqual (Arg0, Zero))` · `{` … `If (LEqual (Arg0, 0x0C))` · `{` · `Store (Arg1, TDE9)` · `Return (TDE9)` · `}`)~",
                     1, R"~("Return (Zero)}")~"),
    returnCompletion("wsaf-returns-zero", R"~(`Method (WSAF, 2, NotSerialized)`)~",
                     R"~(· `{` · `If (LEqual (Arg0, Zero))` · `{` … `If (LEqual (Arg0, 0x12))` · `{` · `Store (Arg1, TD79)` · `Return (TD79)` · `}`)~",
                     1, R"~("Return (Zero)}")~"),
    returnCompletion("wsag-returns-zero", R"~(`Method (WSAG, 2, NotSerialized)`)~",
                     R"~(· `{` · `If (LEqual (Arg0, Zero))` · `{` … `If (LEqual (Arg0, 0x11))` · `{` · `Store (Arg1, TD90)` · `Return (TD90)` · `}`)~",
                     1, R"~("Return (Zero)}")~"),
    returnCompletion("wsah-returns-zero", R"~(`Method (WSAH, 2, NotSerialized)`)~",
                     R"~(· `{` · `If (LEqual (Arg0, Zero))` · `{` … `If (LEqual (Arg0, 0x14))` · `{` · `Store (Arg1, TDE3)` · `Return (TDE3)` · `}`)~",
                     1, R"~("Return (Zero)}")~"),
    returnCompletion("wsai-returns-zero", R"~(`Method (WSAI, 2, NotSerialized)`)~",
                     R"~(· `{` · `If (LEqual (Arg0, Zero))` · `{` … `If (LEqual (Arg0, 0x07))` · `{` · `Store (Arg1, TDC8)` · `Return (TDC8)` · `}`)~",
                     1, R"~("Return (Zero)}")~"),
    returnCompletion("wmnv-returns-zero", R"~(`Method (WMNV, 3, NotSerialized)`)~",
                     R"~(· `{` · `Store ("WMNV: ", Debug)` … `Store (ARGS, Debug)` · `Return (^^IXVE.IGPU.NVIF (FUNC, SUBF, ARGS))` · `}`)~",
                     1, R"~("Return (Zero)}")~"),
    returnCompletion("rnkp-returns-zero", R"~(`Method (RNKP, 2, NotSerialized)`)~",
                     R"~(· `{` · `Name (T_0, Zero)` · `Store (Arg0, T_0)` … `If (LEqual (T_2, 0x06))` · `{` · `Return (RB18)` · `}` · `Else` · `{` · `If (LEqual (T_2, 0x07))` · `{` · `Return (RB20)` · `}` ( · `}` )×9)~",
                     1, R"~("Return (Zero)}")~"),
};

}  // namespace

// RNKP's anchors end with a ×9 repetition of closing braces, which unwinds its nested Else
// branches, so the return goes before the brace after those nine. WMNV's anchors end one brace
// after its Return of NVIF, and the ellipsis skips its Debug stores in between.
const Catalogue wmiBlockReturns{kRows};

}  // namespace corvane::repair::catalogue
