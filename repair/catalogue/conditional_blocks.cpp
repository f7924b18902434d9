// Vendor blocks for firmware that declares methods and objects inside If blocks
// testing the operating system, a model variable (STCL, ACSS) or whether the
// embedded controller is enabled (ECEN): the declarations are taken out of their
// wrappers, unused wrappers and tests deleted, a Return moved behind the mutex
// releases it made unreachable, and WMAA given a return value.
#include "repair/catalogue/catalogue.h"

namespace corvane::repair::catalogue {
namespace {

// Rows that recur in several blocks with the same pattern.

// An If (ECEN) wrapper, with its first statement, around code through WWAK.
constexpr const char* kEcenUnwrapThroughWwak =
    R"~(⟨1: `If (ECEN)` · `{` · `And (ECAD, 0xFFFE, ECIN)`⟩
        ⟨2: … `Method (WWAK, 1, NotSerialized)` · `{` · `If (^PSKE._STA ())` · `{` · `KWDS ()` · `}` ·
            `If (^PSMS._STA ())` · `{` · `MWDS ()` · `}` · `}`⟩
        ⟨3: · `}`⟩)~";

// Return (MLDA) in front of the two mutex releases, white space with each.
constexpr const char* kMldaBeforeReleases = R"~(⟨1: `Return (MLDA)` ·⟩ ⟨2: `Release (MLMU)` ·⟩ ⟨3: `Release (ECMU)`⟩)~";

// An If (ECEN) wrapper, with its first statement, around code through the MWDS call.
constexpr const char* kEcenUnwrapThroughMwds =
    R"~(⟨1: `If (ECEN)` · `{` · `And (ECAD, 0xFFFE, ECIN)`⟩
        ⟨2: … `If (^PSMS._STA ())` · `{` · `MWDS ()` · `}` · `}`⟩
        ⟨3: · `}`⟩)~";

// An If (LEqual (STCL, 0x0101)) wrapper around code through the _PSC method.
constexpr const char* kStclUnwrapThroughPsc =
    R"~(⟨1: `If (LEqual (STCL, 0x0101))` · `{`⟩
        ⟨2: … `Method (_PSC, 0, NotSerialized)` · `{` · `Return (S12P)` · `}` · `}` · `}` · `}`⟩
        ⟨3: · `}`⟩)~";

// Return (MLDA) in front of the two mutex releases, the releases as one piece.
constexpr const char* kMldaBeforeReleasePair = R"~(⟨1: `Return (MLDA)` ·⟩ ⟨2: `Release (MLMU)` · `Release (ECMU)`⟩)~";

const Rule kRows[] = {
    // Declarations made only under Windows 2009.
    {"14680-guard", Form::Guard, "14680"},
    {"14680-psw-ures3-unwrap", Form::Guarded,
     R"~(⟨1: `If (_OSI ("Windows 2009"))` · `{`⟩
         ⟨2: · `Method (_PSW, 1, NotSerialized)` · `{` · `If (Arg0)` · `{` · `Store (0x03, URES)` · `}` · `Else` · `{` ·
             `Store (Zero, URES)` · `}` · `Acquire (ECMX, 0xFFFF)` · `If (ECRG)` · `{` ·
             `If (LEqual (^^SBRG.EC0.ADP, Zero))` · `{` · `Store (Zero, URES)` · `}` · `}` · `Release (ECMX)` · `}`⟩
         ⟨3: · `}`⟩)~",
     R"~(group 2)~"},
    {"14680-psw-ures1-unwrap", Form::Guarded,
     R"~(⟨1: `If (_OSI ("Windows 2009"))` · `{`⟩
         ⟨2: · `Method (_PSW, 1, NotSerialized)` · `{` · `If (Arg0)` · `{` · `Store (One, URES)` · `}` · `Else` · `{` ·
             `Store (Zero, URES)` · `}` · `Acquire (ECMX, 0xFFFF)` · `If (ECRG)` · `{` ·
             `If (LEqual (^^SBRG.EC0.ADP, Zero))` · `{` … `0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00` · `})` ·
             `}` · `}`⟩
         ⟨3: · `}`⟩)~",
     R"~(group 2)~"},
    {"14680-prw-unwrap", Form::Guarded,
     R"~(⟨1: `If (_OSI ("Windows 2009"))` · `{`⟩
         ⟨2: · `Method (_PRW, 0, NotSerialized)` · `{` · `Return (GPRW (0x0D, 0x03))` · `}` … `0x00, 0x00` · `})` ·
             `}` · `}` · `}`⟩
         ⟨3: · `}`⟩)~",
     R"~(group 2)~"},
    {"14680-empty-win2009-removal", Form::Guarded, R"~(`If (_OSI ("Windows 2009")) {}`)~", ""},
    {"14680-bclt-unwrap", Form::Guarded,
     R"~(⟨1: `If (_OSI ("Windows 2009"))` · `{`⟩
         ⟨2: · `Name (BCLT, Package (0x0D)` · `{` · `0x64,` · `0x32,` … `Return (DerefOf (Index (BCLT, Local1)))` ·
             `}` · `}`⟩
         ⟨3: · `}`⟩)~",
     R"~(group 2)~"},
    {"14680-bntb-unwrap", Form::Guarded,
     R"~(⟨1: `If (_OSI ("Windows 2009"))` · `{`⟩
         ⟨2: · `Divide (Arg0, 0x0A, Local0, Local1)` …
             `Store (DerefOf (Index (DerefOf (Index (^^^SBRG.EC0.BNTB, Local3)), Local4)),` · `CSTE)`⟩
         ⟨3: · `}`⟩)~",
     R"~(group 2)~"},
    {"14680-end", Form::EndGuard},

    // Seven models with STCL, ECEN and ACSS wrappers.
    {"a7599-group-guard", Form::Guard, "A7599 | P0024 | A1044 | 799F1 | HPQOEM | WN09 | AS389"},
    {"a7599-group-stcl-unwrap", Form::Guarded,
     R"~(⟨1: `If (LEqual (STCL, 0x0101))` · `{` ·⟩
         ⟨2: `Method (_INI, 0, NotSerialized)` · `{` · `}` … `Method (_PSC, 0, NotSerialized)` · `{` ·
             `Return (S12P)` · `}` · `}` · `}`⟩
         ⟨3: · `}`⟩)~",
     R"~(group 2)~"},
    {"a7599-group-ecen-unwrap", Form::Guarded, kEcenUnwrapThroughWwak, R"~(group 2)~"},
    {"a7599-group-acss-r301-zero-unwrap", Form::Guarded,
     R"~(⟨1: `If (ACSS)` · `{` ·⟩
         ⟨2: `Method (R301, 0, NotSerialized)` · `{` … `Store (SCMS (Local0, CMSD), TMP1)` · `Return (Zero)` · `}`⟩
         ⟨3: · `}`⟩)~",
     R"~(group 2)~"},
    {"a7599-group-acss-r301-asts-unwrap", Form::Guarded,
     R"~(⟨1: `If (ACSS)` · `{` ·⟩
         ⟨2: `Method (R301, 0, NotSerialized)` · `{` … `Store (AODS, SMIC)` · `Store (ASBF, EXBF)` · `Return (ASTS)` ·
             `}`⟩
         ⟨3: · `}`⟩)~",
     R"~(group 2)~"},
    {"a7599-group-mlda-return-after-release", Form::Guarded, kMldaBeforeReleases, R"~(group 2 + group 3 + group 1)~"},
    {"a7599-group-wmaa-return-zero", Form::Guarded,
     R"~(⟨1: `Method (WMAA, 3, NotSerialized)` · `{` … `If (LEqual (Arg1, 0x0B))` · `{` · `Return (AM11 ())` · `}`
             ( · `}` )×11⟩
         ⟨2: · `}`⟩)~",
     R"~(group 1 + "Return (zero)}")~"},
    {"a7599-group-end", Form::EndGuard},

    {"1aaaa-guard", Form::Guard, "1AAAA"},
    {"1aaaa-ecen-unwrap", Form::Guarded, kEcenUnwrapThroughWwak, R"~(group 2)~"},
    {"1aaaa-hpbs-os-test-removal", Form::Guarded,
     R"~(`If (CondRefOf (_OSI, Local1))` · `{` · `Store (One, HPBS)` …? `If (MCTH (_OS, "Linux"))` · `{` ·
         `Store (Zero, HPBS)` · `}` · `}` · `}`)~",
     ""},
    {"1aaaa-mlda-return-after-release", Form::Guarded, kMldaBeforeReleases, R"~(group 2 + group 3 + group 1)~"},
    {"1aaaa-end", Form::EndGuard},

    {"tosqci-guard", Form::Guard, "TOSQCI"},
    {"tosqci-fped-call-removal", Form::Guarded, R"~(`If (CondRefOf (FPED))` · `{` · `FPED ()` · `}`)~", ""},
    {"tosqci-end", Form::EndGuard},

    {"a1467-guard", Form::Guard, "A1467"},
    {"a1467-ecen-unwrap", Form::Guarded, kEcenUnwrapThroughMwds, R"~(group 2)~"},
    {"a1467-stcl-unwrap", Form::Guarded, kStclUnwrapThroughPsc, R"~(group 2)~"},
    {"a1467-mlda-return-after-release", Form::Guarded, kMldaBeforeReleasePair, R"~(group 2 + group 1)~"},
    {"a1467-wmaa-return-zero", Form::Guarded,
     R"~(⟨1: `Method (WMAA, 3, NotSerialized)` · `{` · `If (LEqual (Arg0, Zero))` · `{` … `Return (AM11 ())` · `}` ·
             `Else` · `{` · `}` ( · `}` )×11⟩
         ⟨2: · `}` · `}` · `}`⟩)~",
     R"~(group 1 + "Return(Zero)}}}")~"},
    {"a1467-end", Form::EndGuard},

    {"a7596-guard", Form::Guard, "A7596"},
    {"a7596-ecen-unwrap", Form::Guarded, kEcenUnwrapThroughMwds, R"~(group 2)~"},
    {"a7596-stcl-unwrap", Form::Guarded, kStclUnwrapThroughPsc, R"~(group 2)~"},
    {"a7596-acss-r301-unwrap", Form::Guarded,
     R"~(⟨1: `If (ACSS)` · `{`⟩
         ⟨2: · `Method (R301, 0, NotSerialized)` · `{` … `Store (SCMS (Local0, CMSD), TMP1)` · `Return (Zero)` · `}`⟩
         ⟨3: · `}`⟩)~",
     R"~(group 2)~"},
    {"a7596-mlda-return-after-release", Form::Guarded, kMldaBeforeReleasePair, R"~(group 2 + group 1)~"},
    {"a7596-wmaa-return-zero", Form::Guarded,
     R"~(⟨1: `Method (WMAA, 3, NotSerialized)` · `{` · `If (LEqual (Arg0, Zero))` · `{` … `Return (AM11 ())` · `}`
             ( · `}` )×11⟩
         ⟨2: · `}` · `}` · `}`⟩)~",
     R"~(group 1 + "Return(Zero)}}}")~"},
    {"a7596-end", Form::EndGuard},
};

}  // namespace

const Catalogue conditionalBlocks{kRows};

}  // namespace corvane::repair::catalogue
