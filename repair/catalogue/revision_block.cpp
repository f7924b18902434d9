// The last repairs. Tables of OEM revision 0x20101006 get their four-element
// packages opened, the TBAB condition around a field list unwrapped and SNF5
// completed. Then, for every table, `_SB` paths that lost their root backslash
// (pasted text drops it) get it back after an opening parenthesis or a space.
#include "repair/catalogue/catalogue.h"
#include "repair/catalogue/return_completion.h"

namespace corvane::repair::catalogue {
namespace {

const Rule kRows[] = {
    {"revision-20101006", Form::Guard, "0x20101006"},
    {"package-four-open-length", Form::Guarded, "`Package (0x04)`", R"~("Package ()")~"},
    {"tbab-condition-after-brace-removal", Form::Guarded, "`}` · `If (LNotEqual (TBAB, Zero))` · `{`", ""},
    {"tbab-condition-removal", Form::Guarded, "`If (LNotEqual (TBAB, Zero))` · `{`", ""},
    {"pmcp-field-extra-brace", Form::Guarded, "`PMCP,   16` · `}` · `}`", R"~("PMCP,   16}")~"},
    returnCompletion("snf5-return-zero", "`Method (SNF5, 1, NotSerialized)`",
                     "· `{` · `Store (DerefOf (Index (SNBF, 0x01)), Local0)` … `Store (Local2, ATFR)` · `}` · "
                     "`Else` · `{` · `}` · `}`",
                     1, R"~("Return(Zero)}")~"),
    {"revision-20101006-end", Form::EndGuard},

    // `(\_SB` written as "(\\\_SB"; the space before the path is replaced too.
    {"sb-root-prefix-after-parenthesis", Form::Guarded, "`(_SB`", R"~("(\\\_SB")~"},
    {"sb-root-prefix-after-space", Form::Guarded, "` _SB`", R"~("\\\_SB")~"},
};

}  // namespace

const Catalogue revisionBlock{kRows};

}  // namespace corvane::repair::catalogue
