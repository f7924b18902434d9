// The NVIF completion, then thermal methods (_CRT, _TMP), IDE timing methods
// (STM, _GTM, _GTF) and GCQV that fall off their end without a value. The IDE
// methods get an empty buffer back, the others Zero.
#include <string>
#include <string_view>

#include "repair/catalogue/catalogue.h"
#include "repair/catalogue/return_completion.h"
#include "repair/engine.h"
#include "repair/notation.h"

namespace corvane::repair::catalogue {
namespace {

// NVIF ends with `Store (One, NVDF)` and seven closing braces; the return goes
// in after the fourth of them.
constexpr const char* kNvifPattern =
    "`Method (NVIF, 3, NotSerialized)` ⟨1: … `Store (One, NVDF)` · ⟩ `}` ( · `}` )×6";

// Every NVIF method of the text is visited once. Each visit searches the current
// text afresh and, on a match, replaces every NVIF method with the body of the
// first one found, the way a guarded rule does. A rewritten method no longer ends
// in seven braces, so usually only the first visit changes anything; the later
// visits are kept because a gap that ran on past a rewritten method can find a
// new match further down.
void completeNvif(Engine& e) {
    // A function-local static is initialised on the first call only. Later calls reuse the pattern
    // text compiled from kNvifPattern instead of compiling it again.
    static const std::string pcre = compilePattern(kNvifPattern);
    // The engine hands back the Regex for that pattern text by reference. The same re serves the
    // first search, the counting loop and every guarded rewrite below.
    const Regex& re = e.regex(pcre);

    Match first;
    // With no NVIF match in the current text, the row ends here, before any counting or rewriting.
    if (!e.search(re, first)) return;
    // The visits of the text as it stands when the row starts.
    int visits = 0;
    // Counting runs over the text this first search saw, before any rewrite. The number of visits
    // is therefore fixed by the text as it stands when the row starts, and later edits cannot
    // change it.
    const std::string_view snapshot = first.subject();
    // pos is where the next search begins. start and end receive the bounds of each span found, as
    // offsets into snapshot.
    size_t pos = 0, start = 0, end = 0;
    // The loop stops at the end of the text or at the first search that does not return Found,
    // whichever comes first.
    while (pos < snapshot.size() && re.findSpan(snapshot, pos, start, end) == Regex::Result::Found) {
        // Each span found counts as one visit, whether or not it overlaps a method that an earlier
        // visit will rewrite.
        ++visits;
        // The next search resumes at the end of the span. An empty span, with start equal to end,
        // would restart at the same place forever, so the search steps one past it: a span [40,
        // 40) gives pos 41.
        pos = end > start ? end : end + 1;
    }
    // There is one guarded rewrite per counted match. With two NVIF matches in the snapshot,
    // applyGuarded runs at most twice, and fewer times if a pass changes nothing.
    for (int i = 0; i < visits; ++i) {
        // applyGuarded returns how many places it changed. The lambda builds the replacement from
        // the match it is given.
        int changed = e.applyGuarded(re, [](const Match& m) {
            // The header and group 1, which ends after Store (One, NVDF), are kept. Then come four
            // braces, Return (Zero) and three braces. That is 4 + 3 = 7 braces, the same count the
            // pattern's `}` ( · `}` )×6 consumed, so the nesting of what follows is unchanged.
            return "Method (NVIF, 3, NotSerialized)" + std::string(m.group(1)) + "}}}}Return (Zero)}}}";
        });
        // An unchanged text gives every later visit the same empty search.
        if (changed == 0) break;
    }
}

// Shared anchors of the IDE timing methods.
#define GTF_TAIL(pmd, dmd, buf)                                                                 \
    "`}` · `}` · `}` · `Else` · `{` · `Or (Subtract (And (" pmd ", 0x07), 0x02), 0x20, " dmd ")`" \
    " · `}` · `Return (" buf ")` · `}`"

// The Custom row passes an empty replacement and leaves all the work to completeNvif. GTF_TAIL is
// joined to the text before it by string-literal concatenation. GTF_TAIL("PMD1", "DMD1", "SIB1")
// ends the body with `Or (Subtract (And (PMD1, 0x07), 0x02), 0x20, DMD1)` · `}` · `Return (SIB1)`
// · `}`. The _GTF and _GTM rows replace with Return (Buffer (0x00){Zero}), and the other rows with
// Return(Zero) or Return (Zero). The count still equals the number of braces that end each
// replacement, for example 4 with "}}}}" for the nested SIB1 row.
const Rule kRows[] = {
    {"nvif-return-zero", Form::Custom, kNvifPattern, "", nullptr, completeNvif},

    returnCompletion("crt-return-zero", "`Method (_CRT, 0, NotSerialized)`",
                     "… `Else` · `{` · `Return (0x0EC6)` · `}`", 3, R"~("Return(Zero)}}}")~"),
    returnCompletion("tmp-return-zero", "`Method (_TMP, 0, Serialized)`",
                     "· `{` · `If (ECON)` · `{` … `Return (Add (0x0AAC, Multiply (Local0, 0x0A)))` · `}` · `Else` · "
                     "`{` · `Return (0x0C1C)` · `}` · `}`",
                     1, R"~("Return(Zero)}")~"),
    returnCompletion("stm-gspt-else-return-zero", "`Method (STM, 0, Serialized)`",
                     "· `{` · `If (REGF) {}` · `Else` … "
                     "`Store (DerefOf (Index (DerefOf (Index (TIM0, 0x01)), Local0)),` · `Local1)` · "
                     "`Store (Local1, GSPT)`",
                     2, R"~("Return(Zero)}}")~"),
    returnCompletion("stm-gsue-return-zero", "`Method (STM, 0, Serialized)`",
                     "· `{` · `If (REGF) {}` … `If (LLess (Local0, 0x03))` · `{` · `Or (GSUE, 0x50, GSUE)` · `}` · `}`",
                     1, R"~("Return(Zero)}")~"),
    returnCompletion("stm-sstm-return-zero", "`Method (STM, 0, Serialized)`",
                     "· `{` · `If (REFL) {}` … `If (LEqual (PIOS, 0xB4))` · `{` · `Store (0x0B, SSTM)` · `}` · "
                     "`If (LEqual (PIOS, 0x78))` · `{` · `Store (0x0C, SSTM)` · `}` · `}`",
                     1, R"~("Return(Zero)}")~"),
    returnCompletion("stm-gspt-return-zero", "`Method (STM, 0, Serialized)`",
                     "· `{` · `If (REGF) {}` … `Local1)` · `Store (Local1, GSPT)`", 1, R"~("Return(Zero)}")~"),
    returnCompletion("gcqv-return-zero-hex-constants", "`Method (GCQV, 1, NotSerialized)`",
                     "· `{` · `If (LEqual (Arg0, 0x00))` · `{` · `Store (K8VL, Local0)` … `Else` · `{` · "
                     "`Store (0x00, Local0)` · `}` · `Return (Local0)` · `}` · `}` · `}`",
                     1, R"~("Return (Zero)}")~"),
    returnCompletion("gcqv-return-zero", "`Method (GCQV, 1, NotSerialized)`",
                     "· `{` · `If (LEqual (Arg0, Zero))` · `{` · `Store (K8VL, Local0)` … `Else` · `{` · "
                     "`Store (Zero, Local0)` · `}` · `Return (Local0)` · `}` · `}` · `}`",
                     1, R"~("Return (Zero)}")~"),
    returnCompletion("gtm-pbuf-sync-hex-return-buffer", "`Method (_GTM, 0, NotSerialized)`",
                     "· `{` · `If (LNotEqual (SCFG, 0x04))` · `{` · `Name (PBUF, Buffer (0x14)` … "
                     "`Store (GETF (And (SYNC, 0x01), And (SYNC, 0x02),` · `PRIT), FLAG)` · `Return (PBUF)` · `}`",
                     1, R"~("Return (Buffer (0x00){Zero})}")~"),
    returnCompletion("gtm-pbuf-scfg-not-4-return-buffer", "`Method (_GTM, 0, NotSerialized)`",
                     "· `{` · `If (LNotEqual (SCFG, 0x04))` · `{` · `Name (PBUF, Buffer (0x14)` … "
                     "`Store (GETF (And (SYNC, One), And (SYNC, 0x02),` · `PRIT), FLAG)` · `Return (PBUF)` · `}`",
                     1, R"~("Return (Buffer (0x00){Zero})}")~"),
    returnCompletion("gtm-pbuf-scfg-zero-return-buffer", "`Method (_GTM, 0, NotSerialized)`",
                     "· `{` · `If (LEqual (SCFG, Zero))` · `{` · `Name (PBUF, Buffer (0x14)` … "
                     "`Store (GETF (And (SYNC, One), And (SYNC, 0x02),` · `PRIT), FLAG)` · `Return (PBUF)` · `}`",
                     1, R"~("Return (Buffer (0x00){Zero})}")~"),
    returnCompletion("gtf-pib0-scfg-not-4-return-buffer", "`Method (_GTF, 0, NotSerialized)`",
                     "· `{` · `If (LNotEqual (SCFG, 0x04))` · `{` · `Name (PIB0, Buffer (0x0E)` … "
                     "`Store (0x45, DMD0)` · " GTF_TAIL("PMD0", "DMD0", "PIB0"),
                     2, R"~("Return (Buffer (0x00){Zero})}}")~"),
    returnCompletion("gtf-sib1-scfg-zero-return-buffer", "`Method (_GTF, 0, NotSerialized)`",
                     "· `{` · `If (LEqual (SCFG, Zero))` · `{` · `Name (SIB1, Buffer (0x0E)` … "
                     "`Store (0x45, DMD1)` · " GTF_TAIL("PMD1", "DMD1", "SIB1"),
                     3, R"~("Return (Buffer (0x00){Zero})}}}")~"),
    returnCompletion("gtf-pib0-scfg-zero-return-buffer", "`Method (_GTF, 0, NotSerialized)`",
                     "· `{` · `If (LEqual (SCFG, Zero))` · `{` · `Name (PIB0, Buffer (0x0E)` … "
                     "`Store (0x45, DMD0)` · " GTF_TAIL("PMD0", "DMD0", "PIB0"),
                     2, R"~("Return (Buffer (0x00){Zero})}}")~"),
    // The same completion runs twice in a row; the second run leaves a method
    // that the first one completed alone.
    returnCompletion("gtf-pib0-scfg-zero-return-buffer-again", "`Method (_GTF, 0, NotSerialized)`",
                     "· `{` · `If (LEqual (SCFG, Zero))` · `{` · `Name (PIB0, Buffer (0x0E)` … "
                     "`Store (0x45, DMD0)` · " GTF_TAIL("PMD0", "DMD0", "PIB0"),
                     2, R"~("Return (Buffer (0x00){Zero})}}")~"),
    returnCompletion("gtf-pib1-scfg-zero-return-buffer", "`Method (_GTF, 0, NotSerialized)`",
                     "· `{` · `If (LEqual (SCFG, Zero))` · `{` · `Name (PIB1, Buffer (0x0E)` … "
                     "`Store (0x45, DMD1)` · " GTF_TAIL("PMD1", "DMD1", "PIB1"),
                     3, R"~("Return (Buffer (0x00){Zero})}}}")~"),
    returnCompletion("gtf-pib1-scfg-not-4-return-buffer", "`Method (_GTF, 0, NotSerialized)`",
                     "· `{` · `If (LNotEqual (SCFG, 0x04))` · `{` · `Name (PIB1, Buffer (0x0E)` … "
                     "`Store (0x45, DMD1)` · " GTF_TAIL("PMD1", "DMD1", "PIB1"),
                     3, R"~("Return (Buffer (0x00){Zero})}}}")~"),
    returnCompletion("gtm-sbuf-sleep-return-buffer", "`Method (_GTM, 0, NotSerialized)`",
                     "· `{` · `Sleep (0x01F4)` · `If (LNotEqual (SCFG, 0x04))` · `{` · `Name (SBUF, Buffer (0x14)` … · "
                     "`Store (0x78, PIO0)` · `Store (0x14, DMA0)` · `Store (0x03, FLAG)` · `}` · `Return (SBUF)` · `}`",
                     1, R"~("Return (Buffer (0x00){Zero})}")~"),
    returnCompletion("gtm-sbuf-scfg-zero-return-buffer", "`Method (_GTM, 0, NotSerialized)`",
                     "· `{` · `If (LEqual (SCFG, Zero))` · `{` · `Name (SBUF, Buffer (0x14)` … "
                     "`If (LEqual (DMA1, Ones))` · `{` · `Store (PIO1, DMA1)` · `}` · "
                     "`Store (GETF (And (SYNC, 0x04), And (SYNC, 0x08),` · `SECT), FLAG)` · `Return (SBUF)` · `}`",
                     1, R"~("Return (Buffer (0x00){Zero})}")~"),
    returnCompletion("gtf-sib0-scfg-zero-return-buffer", "`Method (_GTF, 0, NotSerialized)`",
                     "· `{` · `If (LEqual (SCFG, Zero))` · `{` · `Name (SIB0, Buffer (0x0E)` … "
                     "`If (And (ICR3, 0x04))` · `{` · `Store (0x45, DMD0)` · " GTF_TAIL("PMD0", "DMD0", "SIB0"),
                     2, R"~("Return (Buffer (0x00){Zero})}}")~"),
    returnCompletion("gtf-sib0-scfg-not-4-return-buffer", "`Method (_GTF, 0, NotSerialized)`",
                     "· `{` · `If (LNotEqual (SCFG, 0x04))` · `{` · `Name (SIB0, Buffer (0x0E)` … "
                     "`If (And (ICR3, 0x04))` · `{` · `Store (0x45, DMD0)` · " GTF_TAIL("PMD0", "DMD0", "SIB0"),
                     2, R"~("Return (Buffer (0x00){Zero})}}")~"),
    returnCompletion("gtf-sib1-scfg-zero-nested-return-buffer", "`Method (_GTF, 0, NotSerialized)`",
                     "· `{` · `If (LEqual (SCFG, Zero))` · `{` · `Name (SIB1, Buffer (0x0E)` … "
                     "`Or (Subtract (And (PMD1, 0x07), 0x02), 0x20, DMD1)` · `}` · `Return (SIB1)` · `}`",
                     4, R"~("Return (Buffer (0x00){Zero})}}}}")~"),
    returnCompletion("gtf-sib1-scfg-not-4-return-buffer", "`Method (_GTF, 0, NotSerialized)`",
                     "· `{` · `If (LNotEqual (SCFG, 0x04))` · `{` · `Name (SIB1, Buffer (0x0E)` … "
                     "`Or (Subtract (And (PMD1, 0x07), 0x02), 0x20, DMD1)` · `}` · `Return (SIB1)` · `}`",
                     3, R"~("Return (Buffer (0x00){Zero})}}}")~"),
    returnCompletion("gtf-gtf0-aibt-zero-return-buffer", "`Method (_GTF, 0, NotSerialized)`",
                     "· `{` · `If (LAnd (LEqual (SCFG, 0x04), LEqual (AIBT, Zero)))` · `{` · `Return (GTF0)` · `}`",
                     2, R"~("Return (Buffer (0x00){Zero})}}")~"),
    returnCompletion("gtf-gtf2-aibt-zero-return-buffer", "`Method (_GTF, 0, NotSerialized)`",
                     "· `{` · `If (LAnd (LEqual (SCFG, 0x04), LEqual (AIBT, Zero)))` · `{` · `Return (GTF2)` · `}`",
                     3, R"~("Return (Buffer (0x00){Zero})}}}")~"),
    returnCompletion("gtf-gtf2-aibt-hex-return-buffer", "`Method (_GTF, 0, NotSerialized)`",
                     "· `{` · `If (LAnd (LEqual (SCFG, 0x04), LEqual (AIBT, 0x00)))` · `{` · `Return (GTF2)` · `}`",
                     3, R"~("Return (Buffer (0x00){Zero})}}}")~"),
    returnCompletion("gtf-gtf0-aibt-hex-return-buffer", "`Method (_GTF, 0, NotSerialized)`",
                     "· `{` · `If (LAnd (LEqual (SCFG, 0x04), LEqual (AIBT, 0x00)))` · `{` · `Return (GTF0)` · `}`",
                     2, R"~("Return (Buffer (0x00){Zero})}}")~"),
};

#undef GTF_TAIL

}  // namespace

// nvifAndThermal wraps the whole of kRows, with the NVIF row first. The #undef above keeps
// GTF_TAIL from reaching any code after this table.
const Catalogue nvifAndThermal{kRows};

}  // namespace corvane::repair::catalogue
