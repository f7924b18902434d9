// The rule engine: notation, replacement reading, guarded and unconditional
// rules, header guards, scans and match limits.
#include <gtest/gtest.h>

#include "repair/engine.h"
#include "repair/notation.h"

namespace corvane::repair {
namespace {

// The engine edits the string it was constructed on; the local copy is returned with the row's
// changes.
std::string apply(std::string text, const Rule& rule) {
    Engine e(text);
    e.runRow(rule);
    return text;
}

TEST(Notation, CompilesTheTableNotation) {
    struct Case {
        const char* notation;
        const char* pcre;
    } cases[] = {
        {"`If (BELL)` · `{`", "If \\(BELL\\)[\\s]*?\\{"},
        {"⟨1: `A.B` …⟩ ⟨2: …? `^C`⟩", "(A\\.B[0-9 A-Z \\s\\S]+?)([0-9 A-Z \\s\\S]*?\\^C)"},
        {"`x` ( · `}` )×3", "x(?:[\\s]*?\\}){3}"},
        {"`0x`⟨1: «[0-9 A-Z]{4}»⟩", "0x([0-9 A-Z]{4})"},
        {"`\\_SB.C1AB`", "\\\\_SB\\.C1AB"},
    };
    for (const auto& c : cases) EXPECT_EQ(compilePattern(c.notation), c.pcre) << c.notation;
}

TEST(Notation, RejectsMalformedRows) {
    // The cases are an unclosed quote, a group 2 with no group 1, an unclosed group, a stray
    // closing parenthesis and a bare word.
    for (const char* bad : {"`open", "⟨2: `x`⟩", "⟨1: `x`", "`x` )", "oops"})
        EXPECT_THROW(compilePattern(bad), NotationError) << bad;
    // Parts of a replacement must be joined with +.
    EXPECT_THROW(parseReplacement("group 1 \"x\""), NotationError);
}

TEST(Replacement, BackslashMakesNextCharacterLiteral) {
    // `\\` yields one backslash and `\_` yields `_`, so `\\\_SB` reads as `\_SB`.
    EXPECT_EQ(readReplacement(R"~(Wait (\\\_SB.C1AB, 0xFFFF))~"), R"~(Wait (\_SB.C1AB, 0xFFFF))~");
    EXPECT_EQ(readReplacement(R"~((\_SB.PCI0.LPCB.EC0.MUT0, 0xFFFF))~"), "(_SB.PCI0.LPCB.EC0.MUT0, 0xFFFF)");
    EXPECT_EQ(readReplacement(R"~(Multiply \(Arg0\))~"), "Multiply (Arg0)");
}

TEST(GuardedRule, BuildsReplacementOnceFromFirstMatch) {
    static const Rule r{"t", Form::Guarded, "⟨1: `Method (SX45` …? `Return (X)`⟩ ⟨2: · `}`⟩",
                        R"~(group 1 + "Return(Zero)}")~"};
    std::string in = "Method (SX45 a Return (X)\n }\nMethod (SX45 b Return (X) }";
    // The second method captured "b", yet it receives text built from the first match's "a": a
    // guarded rule builds its replacement once.
    EXPECT_EQ(apply(in, r), "Method (SX45 a Return (X)Return(Zero)}\nMethod (SX45 a Return (X)Return(Zero)}");
}

TEST(GuardedRule, PastedGroupLosesRootBackslashAndMatchesCaseless) {
    static const Rule r{"t", Form::Guarded, "⟨1: `If (\\_SB.ATKP)`⟩ · `{`", R"~(group 1 + " {" + line break)~"};
    // The lower-case text still matches, and the pasted group loses its root backslash, giving
    // "_sb.atkp".
    EXPECT_EQ(apply("if (\\_sb.atkp)   {", r), "if (_sb.atkp) {\n");
}

TEST(UnconditionalRule, DeletesEveryMatchWithItsWhiteSpace) {
    static const Rule r{"t", Form::Unconditional, "`If (CondRefOf (FPED))` · `{` · `FPED ()` · `}`", ""};
    // Both forms match, the upper-case one included, and each is deleted with the white space its
    // · steps matched; the spaces outside the match remain, giving "a  b ".
    EXPECT_EQ(apply("a If (CondRefOf (FPED))\n{\n FPED ()\n} b IF (CONDREFOF (FPED)) {FPED ()}", r), "a  b ");
}

TEST(UnconditionalRule, NoMatchLeavesTextUntouched) {
    static const Rule r{"t", Form::Unconditional, "`Wait (DKSQ, 0x0BB8)`", R"~("Wait (DKSQ, 0xFFFF)")~"};
    // A different timeout does not match, and the CR LF line end stays as it was.
    std::string in = "Wait (DKSQ, 0x1388)\r\n";
    EXPECT_EQ(apply(in, r), in);
}

TEST(WholeStatementFlag, OnlyRewritesStandaloneOperations) {
    static const Rule r{"t", Form::Unconditional, "`And (Local0, 0x7F)`", R"~("And (Local0, 0x7F, Local0)")~",
                        nullptr, nullptr, kWholeStatement};
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"    And (Local0, 0x7F)\n", "    And (Local0, 0x7F, Local0)\n"},
        {"{ And (Local0, 0x7F)  // mask\n", "{ And (Local0, 0x7F, Local0)  // mask\n"},
        {"If (LAnd (Local0, 0x7F))\n", "If (LAnd (Local0, 0x7F))\n"},
        {"If (LEqual (And (Local0, 0x7F), 0x20))\n", "If (LEqual (And (Local0, 0x7F), 0x20))\n"},
        {"And (Local0, 0x7F)", "And (Local0, 0x7F, Local0)"},
    };
    for (const auto& c : cases) EXPECT_EQ(apply(c.in, r), c.out) << c.in;
}

// Rows between Guard and EndGuard run only when the guard condition holds for the DefinitionBlock
// header; the row after EndGuard always runs.
const Rule kGuardedBlock[] = {
    {"guard", Form::Guard, R"~("DELL", "dt_ex", 0x00001000 | GBT)~"},
    {"inside", Form::Unconditional, "`In1`", R"~("Out1")~"},
    {"end", Form::EndGuard},
    {"after", Form::Unconditional, "`In2`", R"~("Out2")~"},
};

TEST(HeaderGuard, RunsBlockOnlyWhenAnIdentifierIsInTheHeader) {
    struct Case {
        const char* text;
        const char* out;
    } cases[] = {
        {"DefinitionBlock (\"x.aml\", \"DSDT\", 1, \"DELL\", \"dt_ex\", 0x00001000) { In1 In2 }",
         "DefinitionBlock (\"x.aml\", \"DSDT\", 1, \"DELL\", \"dt_ex\", 0x00001000) { Out1 Out2 }"},
        {"DefinitionBlock (\"x.aml\", \"DSDT\", 1, \"DELL\", \"dt_ex\", 0x00001001) { In1 In2 }",
         "DefinitionBlock (\"x.aml\", \"DSDT\", 1, \"DELL\", \"dt_ex\", 0x00001001) { In1 Out2 }"},
        {"DefinitionBlock (\"x.aml\", \"DSDT\", 1, \"gbt   \", \"t\", 1) { In1 In2 }",
         "DefinitionBlock (\"x.aml\", \"DSDT\", 1, \"gbt   \", \"t\", 1) { Out1 Out2 }"},
        {"no header GBT In1 In2", "no header GBT In1 Out2"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        Engine e(text);
        e.run(kGuardedBlock);
        EXPECT_EQ(text, c.out);
    }
}

// The find-again pattern quotes both captures literally, and the rewrite drops the count, leaving
// an open-length Package ().
std::optional<ScanEdit> countToOpenLength(const Match& m) {
    return ScanEdit{"Name \\(" + quoteLiteral(m.group(1)) + ", Package \\(" + quoteLiteral(m.group(2)) + "\\)",
                    "Name (" + std::string(m.group(1)) + ", Package ()"};
}

TEST(Scan, RewritesEveryVisitedConstructOnce) {
    // Each name and count must be exactly four characters, so "0x0100" never matches and BIG1
    // keeps its count.
    static const Rule r{"t", Form::Scan, "`Name (`⟨1: «[0-9 A-Z]{4}»⟩`, Package (`⟨2: «[0-9 A-Z]{4}»⟩`)`", "",
                        countToOpenLength};
    std::string text = "Name (AR02, Package (0x03) {}) Name (PR02, Package (0x03) {}) Name (AR02, Package (0x03) {1})"
                       " Name (BIG1, Package (0x0100) {})";
    Engine e(text);
    e.runRow(r);
    EXPECT_EQ(text, "Name (AR02, Package () {}) Name (PR02, Package () {}) Name (AR02, Package () {1})"
                    " Name (BIG1, Package (0x0100) {})");
    // The row logs one entry with three changes. The identical AR02 pair is found by the first
    // visit's exact pattern.
    ASSERT_EQ(e.log().size(), 1u);
    EXPECT_EQ(e.log()[0].changes, 3);
}

// Finds the whole visited match literally and appends an x, so each result still matches the scan
// pattern.
std::optional<ScanEdit> growX(const Match& m) {
    // A rewrite whose result holds the scan pattern again: the visit-by-visit
    // procedure must be followed exactly.
    return ScanEdit{quoteLiteral(m.group(0)), std::string(m.group(0)) + "x"};
}

TEST(Scan, ReplacementThatMatchesAgainFollowsVisitOrder) {
    static const Rule r{"t", Form::Scan, "`a`⟨1: «x*»⟩", "", growX};
    std::string text = "ax axx";
    Engine e(text);
    e.runRow(r);
    // Visit "ax": the find again of "ax" matches inside "axx" too, so both
    // places grow ("axx axxx"); then visit "axx", which again matches both.
    EXPECT_EQ(text, "axxx axxxx");
}

TEST(Limits, RunawayPatternCountsAsNoMatchAndIsReported) {
    // Limits are lowered so the nested alternation exhausts them on 5000 a's. They are restored
    // before any ASSERT can return early, so later tests never run with the low limits.
    Regex::setLimits(10'000, 1'000);
    static const Rule r{"runaway", Form::Guarded, "⟨1: «(a|aa)+(?!a)[^a]»⟩", R"~("x")~"};
    std::string text(5000, 'a');
    Engine e(text);
    e.runRow(r);
    Regex::setLimits(50'000'000, 1'000'000);
    // A pattern that hits the limit counts as no match: the text is unchanged, and the log names
    // the row with a note.
    EXPECT_EQ(text, std::string(5000, 'a'));
    ASSERT_EQ(e.log().size(), 1u);
    EXPECT_EQ(e.log()[0].rule, "runaway");
    EXPECT_FALSE(e.log()[0].note.empty());
}

}  // namespace
}  // namespace corvane::repair

#include "repair/catalogue/return_completion.h"

namespace corvane::repair {
namespace {

TEST(ReturnCompletion, TailLandsBeforeTheClosingBraces) {
    static const Rule r = catalogue::returnCompletion(
        "t", "`Method (WQAC, 1, NotSerialized)`",
        "· `{` · `If (LEqual (Arg0, Zero))` · `{` · `Store (TD30, Local2)` · `Return (Local2)` · `}`", 1,
        R"~("Return (Zero)}")~");
    std::string in = "Method (WQAC, 1, NotSerialized)\n{\n  If (LEqual (Arg0, Zero))\n  {\n    Store (TD30, Local2)\n"
                     "    Return (Local2)\n  }\n}\n";
    std::string out = apply(in, r);
    // The tail replaces the white space and closing brace after the If block's `}` and supplies
    // the method's closing brace itself.
    EXPECT_EQ(out, "Method (WQAC, 1, NotSerialized)\n{\n  If (LEqual (Arg0, Zero))\n  {\n    Store (TD30, Local2)\n"
                   "    Return (Local2)\n  }Return (Zero)}\n");
    // Applying the row to its own output changes nothing.
    EXPECT_EQ(apply(out, r), out);  // a completed method is not matched again
}

}  // namespace
}  // namespace corvane::repair

namespace corvane::repair {
namespace {

// Later rules see text that earlier rules wrote, also where it joins its neighbours.
const Rule kChained[] = {
    {"writes", Form::Unconditional, "`Old`", R"~("Fresh")~"},
    {"deletes", Form::Unconditional, "`-cut-`", ""},
    {"reads", Form::Guarded, "⟨1: `xFreshy`⟩ `Tail`", R"~(group 1 + "Done")~"},
    {"joined", Form::Unconditional, "`abcdef`", R"~("ok")~"},
};

TEST(Engine, LaterRulesMatchTextThatEarlierRulesWrote) {
    // "Old" becomes "Fresh", forming "xFreshyTail" for the guarded row, and deleting "-cut-" joins
    // "abc" and "def" into "abcdef" for the last row.
    std::string text = "xOldyTail abc-cut-def";
    Engine e(text);
    e.run(kChained);
    EXPECT_EQ(text, "xFreshyDone ok");
    // One log entry per row, four in all.
    ASSERT_EQ(e.log().size(), 4u);
}

}  // namespace
}  // namespace corvane::repair
