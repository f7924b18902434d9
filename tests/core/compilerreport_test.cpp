// Reading compiler reports without running the compiler: the fields of each
// error, the counts, the cap, and the syntax errors that hide the rest.
#include <gtest/gtest.h>

#include "core/compile/compilerreport.h"
#include "core/compile/judgement.h"

namespace corvane {
namespace {

// A report as iasl 20200925 writes it, shortened.
const char* const kReport =
    "ASL Input:     dsdt.dsl -     319 bytes      9 keywords     16 source lines\n"
    "\n"
    "Compilation failed. 4 Errors, 1 Warnings, 2 Remarks\n"
    "No AML files were generated due to compiler error(s)\n"
    "dsdt.dsl      5:         Switch (Arg0)\n"
    "Warning  3124 -                    ^ Switch expression is not a static Integer/Buffer/String data type\n"
    "\n"
    "dsdt.dsl      8:             Case (0x03) { Store (2, Local0) }\n"
    "Error    6022 -                      ^ Case value already specified\n"
    "\n"
    "    Original Case value below:\n"
    "    dsdt.dsl      7:             Case (0x03) { Store (1, Local0) }\n"
    "\n"
    "dsdt.dsl     10:         Add (Local0, 1)\n"
    "Error    6114 -                   ^ Result is not used, operator has no effect\n"
    "\n"
    "dsdt.dsl     11:         Name (_HID, \"pnp0c14\")\n"
    "Error    6136 -                             ^ Non-hex letters must be upper case (pnp0c14)\n"
    "\n"
    "dsdt.dsl     12:         Return (BAR)\n"
    "Error    6084 -                   ^ Object does not exist (BAR_)\n";

// Feeds the shortened report through judgeReport with a full path, although the report itself
// names only dsdt.dsl; the line numbers expected below show that the error lines are still tied to
// that file.
TEST(CompilerReport, ReadsEachErrorsNumberPlaceObjectAndMessage) {
    const CompileJudgement j = judgeReport(kReport, 255, "/tmp/x/dsdt.dsl");
    // Analysed is the stage for a report that ran to its count line; the helper with() below uses
    // SyntaxStopped for the other case.
    EXPECT_EQ(j.stage, CompileJudgement::Analysed);
    EXPECT_EQ(j.errors, 4);
    EXPECT_EQ(j.warnings, 1);
    // Not capped, because this report has no "Maximum error count" line, unlike the one built in
    // CapAndSyntaxStop.
    EXPECT_FALSE(j.capped);
    struct Want {
        int number;
        long line, column;
        const char* object;
        const char* message;
        const char* source;
    } want[] = {
        {6022, 8, 21, "", "Case value already specified", "            Case (0x03) { Store (2, Local0) }"},
        {6114, 10, 18, "", "Result is not used, operator has no effect", "        Add (Local0, 1)"},
        {6136, 11, 28, "pnp0c14", "Non-hex letters must be upper case", "        Name (_HID, \"pnp0c14\")"},
        {6084, 12, 18, "BAR_", "Object does not exist", "        Return (BAR)"},
    };
    // The list must hold exactly the four Error lines, in report order, so that want[i] lines up
    // with j.list[i].
    ASSERT_EQ(j.list.size(), std::size(want));
    for (size_t i = 0; i < j.list.size(); ++i) {
        const auto& e = j.list[i];
        EXPECT_EQ(e.number, want[i].number) << i;
        EXPECT_EQ(e.line, want[i].line) << i;
        EXPECT_EQ(e.column, want[i].column) << i;
        EXPECT_EQ(e.object, want[i].object) << i;
        EXPECT_EQ(e.message, want[i].message) << i;
        EXPECT_EQ(e.source, want[i].source) << i;
    }
    // The caret points into the offending token of the quoted line.
    EXPECT_EQ(j.list[0].source.substr(j.list[0].column - 3, 4), "0x03");
    // Here the column is 18: 18 - 2 = 16 is where BAR begins after the eight spaces and "Return ("
    // of the quoted line, so three characters from there spell the name.
    EXPECT_EQ(j.list[3].source.substr(j.list[3].column - 2, 3), "BAR");
    // count looks up one error number: 6084 occurs once among the four errors.
    EXPECT_EQ(j.count(6084), 1);
    // None of the four is a syntax error, and the report has no aborted-compilation line, so the
    // count is 0.
    EXPECT_EQ(j.syntaxErrors(), 0);
}

// Each report holds exactly one Error line, shaped in a way the reader must still take apart: no
// source line before it, nested or quoted text, another file, parent prefixes, CR LF ends.
TEST(CompilerReport, OddErrorLines) {
    struct Case {
        const char* what;
        const char* report;
        int number;
        long line, column;
        const char* object;
        const char* message;
    } cases[] = {
        {"no source line before it", "Error    6126 - syntax error and premature End-Of-File\n", 6126, 0, 0, "",
         "syntax error and premature End-Of-File"},
        {"parentheses inside the object", "dsdt.dsl 3: x\nError 6105 - Invalid object type for reserved name (_PLD: found Buffer, Package required)\n",
         6105, 3, 0, "_PLD: found Buffer, Package required", "Invalid object type for reserved name"},
        {"a quote, not an object, at the end", "dsdt.dsl 4: Foo\nError 6126 - ^ syntax error, unexpected PARSEOP_NAMESEG, expecting ',' or ')'\n",
         6126, 4, 0, "", "syntax error, unexpected PARSEOP_NAMESEG, expecting ',' or ')'"},
        {"another file's line before it", "other.dsl 9: Foo\nError 6084 - ^ Object does not exist (FOO_)\n", 6084, 0, 0,
         "FOO_", "Object does not exist"},
        // A parent prefix is part of the name, never the column's caret.
        {"parent prefixes after a late caret",
         "dsdt.dsl   6010:     Or (DerefOf (Index (CDCT, ^^MCHK.DCFE)), PARM, PARM)\n"
         "Error    6163 - Object is created temporarily in another method and cannot be accessed ^  (^^MCHK.DCFE)\n",
         6163, 6010, 0, "^^MCHK.DCFE", "Object is created temporarily in another method and cannot be accessed"},
        {"a parent prefix after the caret", "dsdt.dsl  5: Return (^FOO)\nError    6084 -         ^ Object does not exist (^FOO)\n",
         6084, 5, 12, "^FOO", "Object does not exist"},
        {"CR LF line ends", "dsdt.dsl  2:  Return (BAR)\r\nError    6084 -      ^ Object does not exist (BAR_)\r\n", 6084, 2,
         9, "BAR_", "Object does not exist"},
    };
    for (const auto& c : cases) {
        const CompileJudgement j = judgeReport(c.report, 255, "dsdt.dsl");
        ASSERT_EQ(j.list.size(), 1u) << c.what;
        const auto& e = j.list[0];
        EXPECT_EQ(e.number, c.number) << c.what;
        EXPECT_EQ(e.line, c.line) << c.what;
        // A column of 0 in the table means "not checked", for cases whose caret is missing or
        // stands outside the quoted code.
        if (c.column) {
            EXPECT_EQ(e.column, c.column) << c.what;
        }
        EXPECT_EQ(e.object, c.object) << c.what;
        EXPECT_EQ(e.message, c.message) << c.what;
    }
    // The quoted line keeps its prefixes too.
    const CompileJudgement j = judgeReport(cases[5].report, 255, "dsdt.dsl");
    // One space after the colon separates the place from the code, so the quoted line starts at
    // "Return" and keeps the caret-like "^" of the name.
    EXPECT_EQ(j.list.at(0).source, "Return (^FOO)");
    EXPECT_NE(j.list.at(0).shown.find("[line 5: Return (^FOO)]"), std::string::npos) << j.list.at(0).shown;
}

// Checks two limits: a report that hit the compiler's error cap, and one the parser stopped before
// listing any error.
TEST(CompilerReport, CapAndSyntaxStop) {
    std::string capped;
    for (int i = 0; i < 200; ++i) capped += "dsdt.dsl " + std::to_string(i + 1) + ": x\nError 6084 - ^ Object does not exist (X" + std::to_string(i) + ")\n";
    capped += "Maximum error count (200) exceeded\nCompilation failed. 200 Errors, 0 Warnings\n";
    const CompileJudgement j = judgeReport(capped, 255, "dsdt.dsl");
    // The only thing this report has beyond an uncapped one is the "Maximum error count (200)
    // exceeded" line.
    EXPECT_TRUE(j.capped);
    EXPECT_EQ(j.errors, 200);
    EXPECT_EQ(j.list.size(), 200u);

    const CompileJudgement stopped = judgeReport(
        "Input file: dsdt.dsl - Compilation aborted due to parser-detected syntax error(s)\n"
        "Compilation failed. 1 Errors, 0 Warnings\n",
        255, "dsdt.dsl");
    // The abort line alone counts as one syntax error, although the list is empty.
    EXPECT_EQ(stopped.syntaxErrors(), 1) << "the stop counts even when no error line was read";
}

// An object written with and without its leading backslash must compare as the same error when two
// judgements are set side by side.
TEST(CompilerReport, AnObjectWithAndWithoutItsRootPrefixIsOneError) {
    auto report = [](const char* object) {
        return std::string("Compilation failed. 1 Errors, 0 Warnings\n"
                           "dsdt.dsl    109:     External (") + object + ", UnknownObj)\n"
               "Error    6163 -                  ^ Object is created temporarily in another method and cannot be "
               "accessed (" + object + ")\n";
    };
    const CompileJudgement rooted = judgeReport(report("\\_SB_.PC00.DLPN"), 255, "dsdt.dsl");
    const CompileJudgement relative = judgeReport(report("_SB_.PC00.DLPN"), 255, "dsdt.dsl");
    const CompileJudgement other = judgeReport(report("\\_SB_.PC00.IDMN"), 255, "dsdt.dsl");
    EXPECT_EQ(rooted.list.at(0).object, "\\_SB_.PC00.DLPN");
    // newErrors lists the errors of its first judgement that have no match in the second; in both
    // directions it is empty here, so the root prefix is ignored when matching.
    EXPECT_TRUE(newErrors(rooted, relative).empty());
    EXPECT_TRUE(newErrors(relative, rooted).empty());
    // The last name segment differs (IDMN against DLPN), so the error counts as new.
    EXPECT_EQ(newErrors(other, relative).size(), 1u);
}

// Builds a judgement by hand, without a report: one error per pair, with the key written as "Error
// <number> (<object>)" and the error count equal to the list size; stopped picks SyntaxStopped
// over Analysed.
CompileJudgement with(std::vector<std::pair<int, const char*>> errors, bool stopped = false) {
    CompileJudgement j;
    j.stage = stopped ? CompileJudgement::SyntaxStopped : CompileJudgement::Analysed;
    for (auto [n, object] : errors) {
        CompileJudgement::Error e;
        e.number = n;
        e.object = object;
        e.key = "Error " + std::to_string(n) + " (" + object + ")";
        j.list.push_back(e);
    }
    j.errors = static_cast<long>(j.list.size());
    return j;
}

// isProgress(now, before) is tested case by case: fewer syntax errors wins even when the total
// grows (one 6126 against two), more syntax errors loses, and otherwise the total must drop with
// no error new to before.
TEST(Judgement, ProgressCountsSyntaxErrorsFirst) {
    // A default-built judgement stands for a report from which no count could be read; it never
    // counts as progress, and any readable judgement beats it.
    const CompileJudgement unreadable;
    struct Case {
        const char* what;
        CompileJudgement now, before;
        bool progress;
    } cases[] = {
        {"fewer syntax errors reveal hidden ones", with({{6126, ""}, {6084, "A"}, {6084, "B"}, {6022, ""}}),
         with({{6126, ""}, {6126, ""}}, true), true},
        {"more syntax errors", with({{6126, ""}, {6126, ""}}, true), with({{6126, ""}, {6084, "A"}}, true), false},
        {"one error fewer", with({{6084, "A"}}), with({{6084, "A"}, {6022, ""}}), true},
        {"as many errors", with({{6084, "A"}}), with({{6084, "A"}}), false},
        {"fewer, but one is new", with({{6084, "C"}}), with({{6084, "A"}, {6084, "B"}}), false},
        {"compiles", with({}), with({{6022, ""}}), true},
        {"a report without a count never is", unreadable, with({{6022, ""}}), false},
        {"anything readable beats none", with({{6022, ""}, {6022, ""}}), unreadable, true},
    };
    for (const auto& c : cases) EXPECT_EQ(isProgress(c.now, c.before), c.progress) << c.what;

    // Under the cap, errors listed after the first two hundred show up as new.
    CompileJudgement capped = with({{6084, "A"}, {6084, "B"}});
    capped.capped = true;
    // When before was capped, errors past its list may have been hidden, so the new C error is not
    // held against now and one error against two is progress.
    EXPECT_TRUE(isProgress(with({{6084, "C"}}), capped));

    // Both at the cap: errors gone from their lines are progress when the ones
    // in their place are of kinds listed before.
    auto at = [](CompileJudgement j, std::vector<const char*> sources) {
        // Marks the judgement as capped and gives each error, in order, the source line it stands
        // on.
        j.capped = true;
        for (size_t i = 0; i < sources.size(); ++i) j.list[i].source = sources[i];
        return j;
    };
    // At the cap: 6167 on CP00 and CP01, 6051 on RT.
    const CompileJudgement full = at(with({{6167, ""}, {6167, ""}, {6051, ""}}), {"CP00", "CP01", "RT"});
    // CP00 and CP01 lose their errors; the 6167 on CP02 and the extra 6051 on RT2 are kinds
    // already listed in full, so this is progress.
    EXPECT_TRUE(isProgress(at(with({{6167, ""}, {6051, ""}, {6051, ""}}), {"CP02", "RT", "RT2"}), full));
    // The same errors on the same lines are not progress.
    EXPECT_FALSE(isProgress(at(with({{6167, ""}, {6167, ""}, {6051, ""}}), {"CP00", "CP01", "RT"}), full));
    // A 6084 takes the place of one 6167, and 6084 is a kind full never listed, so it is not
    // progress.
    EXPECT_FALSE(isProgress(at(with({{6167, ""}, {6084, "X"}, {6051, ""}}), {"CP02", "CP01", "RT"}), full));
}

}  // namespace
}  // namespace corvane
