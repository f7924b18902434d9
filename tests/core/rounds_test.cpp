// The rounds of repairs read from the compiler's report, with real compiles
// through the bundle's iasl64: repairs that are progress are kept in one
// batch, a bad one in the batch is found and withdrawn, and the log names each.
#include <gtest/gtest.h>

#include "core/reportrepair/rounds.h"
#include "core/runner.h"
#include "core/workfiles.h"
#include "test_folder.h"

namespace corvane {
namespace {

using reportrepair::Change;
using reportrepair::Place;
using reportrepair::Row;

class Rounds : public testfolder::InWorkingFolder {
protected:
    Rounds() : InWorkingFolder("corvane rounds") {}

    bool compiles(const std::string& text) {
        writeFile(dir / "check.dsl", text);
        return runProgram(folders.resource("iasl64"), {(dir / "check.dsl").string()}, dir).exitStatus == 0;
    }
};

// Unreachable Cases in two Switches, one in a package, and stray constants
// between objects.
const std::string kTable =
    "DefinitionBlock (\"dsdt.aml\", \"DSDT\", 2, \"CORVAN\", \"ROUNDS\", 0x00000001)\r\n"
    "{\r\n"
    "    Name (SS3, One)\r\n"
    "    Zero\r\n"
    "    Zero\r\n"
    "    Method (M001, 1, Serialized)\r\n"
    "    {\r\n"
    "        Switch (ToInteger (Arg0))\r\n"
    "        {\r\n"
    "            Case (0x03)\r\n"
    "            {\r\n"
    "                Return (One)\r\n"
    "            }\r\n"
    "            Case (0x03)\r\n"
    "            {\r\n"
    "                Return (0x02)\r\n"
    "            }\r\n"
    "        }\r\n"
    "        Return (Zero)\r\n"
    "    }\r\n"
    "    Method (M002, 1, Serialized)\r\n"
    "    {\r\n"
    "        Switch (ToInteger (Arg0))\r\n"
    "        {\r\n"
    "            Case (0x02)\r\n"
    "            {\r\n"
    "                Return (One)\r\n"
    "            }\r\n"
    "            Case (Package () { 0x01, 0x02 })\r\n"
    "            {\r\n"
    "                Return (0x02)\r\n"
    "            }\r\n"
    "            Case (0x02)\r\n"
    "            {\r\n"
    "                Return (0x03)\r\n"
    "            }\r\n"
    "        }\r\n"
    "        Return (Zero)\r\n"
    "    }\r\n"
    "}\r\n";

TEST_F(Rounds, RepairsUntilItCompilesAndLogsEachRepair) {
    ASSERT_FALSE(compiles(kTable));
    std::string text = kTable;
    int calls = 0, last = -1;
    ReportRepairOutcome o = repairFromReports(folders, "iasl64", text, [&](int done, int total) {
        EXPECT_LE(done, total);
        EXPECT_GE(done, last);
        last = done;
        ++calls;
    });
    EXPECT_TRUE(o.compiles());
    EXPECT_TRUE(compiles(text)) << text;
    EXPECT_EQ(o.rounds, 1);
    // One compile to start, one for the round's batch.
    EXPECT_EQ(o.compilerRuns, 2);
    EXPECT_TRUE(o.withdrawn.empty());
    ASSERT_EQ(o.applied.size(), 4u);
    EXPECT_EQ(o.applied[0].repair, "stray-operand-line");
    EXPECT_EQ(o.applied[0].line, 4);
    EXPECT_EQ(o.applied[0].before, "    Zero\n    Zero\n");
    EXPECT_EQ(o.applied[0].after, "");
    EXPECT_EQ(o.applied[1].repair, "unreachable-case");
    EXPECT_EQ(o.applied[2].repair, "unreachable-case");
    EXPECT_NE(text.find("Case (Package (0x01)\n            {\n                0x01\n            })"), std::string::npos) << text;
    EXPECT_EQ(text.find("Return (0x03)"), std::string::npos);
    EXPECT_EQ(text.find("Case (0x03)"), text.rfind("Case (0x03)"));
    EXPECT_EQ(text.find('\r'), std::string::npos);
    const std::string log = reportRepairLog(o);
    EXPECT_NE(log.find("  stray-operand-line, line 4 (round 1)\n      -     Zero\n      -     Zero\n      + (nothing)\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("unreachable-case, line 14 (round 1)"), std::string::npos) << log;
    EXPECT_GT(calls, 0);
    EXPECT_TRUE(fs::is_empty(folders.working));
}

// A row that breaks the Case it is given; beside it, the real rows.
std::vector<Change> breakCase(const Place& p) {
    const size_t at = p.lines.start(p.error.line);
    return {{at, p.lines.next(p.error.line) - at, "            Case (\n"}};
}
std::vector<Change> removeCases(const Place& p) { return reportrepair::removeUnreachableCases(p); }

TEST_F(Rounds, WithdrawsTheBadRepairOfABatchAndStops) {
    std::string text = kTable;
    const size_t zeros = text.find("    Zero\r\n    Zero\r\n");
    text.erase(zeros, 20);
    // The first Switch's Case gets the breaking row, the second the real one.
    static std::vector<Change> (*const firstOnly)(const Place&) = [](const Place& p) {
        return p.error.line < 20 ? breakCase(p) : removeCases(p);
    };
    static const Row rows[] = {{6022, "breaks-or-repairs", "test", firstOnly}};
    ReportRepairOutcome o = repairFromReports(folders, "iasl64", text, rows, 5);
    ASSERT_EQ(o.withdrawn.size(), 1u);
    EXPECT_EQ(o.withdrawn[0].line, 12);
    EXPECT_NE(o.withdrawn[0].reason.find("syntax error"), std::string::npos) << o.withdrawn[0].reason;
    // The second Switch's repair: its package and its last Case.
    ASSERT_EQ(o.applied.size(), 2u);
    EXPECT_EQ(o.applied[0].line, 27);
    EXPECT_EQ(o.applied[1].line, 31);
    EXPECT_FALSE(o.compiles());
    // The withdrawn repair is not offered again: the second round has nothing to try.
    EXPECT_EQ(o.rounds, 1);
    EXPECT_NE(reportRepairLog(o).find("Withdrawn repairs read from the report:\n  breaks-or-repairs, line 12: "),
              std::string::npos);
}

// Twenty methods, each with an unreachable duplicate Case.
std::string twentySwitches() {
    std::string t = "DefinitionBlock (\"dsdt.aml\", \"DSDT\", 2, \"CORVAN\", \"ROUNDS\", 0x00000001)\n{\n";
    for (int i = 10; i < 30; ++i)
        t += "    Method (M0" + std::to_string(i) +
             ", 1, Serialized)\n    {\n        Switch (ToInteger (Arg0))\n        {\n"
             "            Case (0x03)\n            {\n                Return (One)\n            }\n"
             "            Case (0x03)\n            {\n                Return (0x02)\n            }\n"
             "        }\n        Return (Zero)\n    }\n";
    return t + "}\n";
}

TEST_F(Rounds, ARowWhoseRepairsAllFailIsWithdrawnWithinTheBudget) {
    static const Row rows[] = {{6022, "breaks-every-case", "test", breakCase}};
    struct Case {
        int budget;
        int compiles;
        std::vector<std::string> withdrawnRows;
        bool budgetSpent;
        int withdrawnChanges;
        std::string logEnd;
    };
    // Budget 20: the first compile, the batch, the two halves at once; the
    // row is withdrawn and nothing is left to try. Budget 2: the first
    // compile and the batch, then the rounds stop.
    const Case cases[] = {
        {20, 4, {"breaks-every-case"}, false, 20,
         "  breaks-every-case: and 2 more changes withdrawn with these\n"
         "Withdrawn for this table: breaks-every-case (no progress as a batch, nor as halves)\n"},
        {2, 2, {}, true, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.budget);
        const std::string input = twentySwitches();
        std::string text = input;
        ReportRepairOutcome o = repairFromReports(folders, "iasl64", text, rows, kReportRounds, {}, std::nullopt, c.budget);
        EXPECT_EQ(o.compilerRuns, c.compiles);
        EXPECT_EQ(o.withdrawnRows, c.withdrawnRows);
        EXPECT_EQ(o.budgetSpent, c.budgetSpent);
        EXPECT_EQ(o.withdrawnChanges, c.withdrawnChanges);
        EXPECT_TRUE(o.applied.empty());
        EXPECT_EQ(text, input);
        const std::string log = reportRepairLog(o);
        EXPECT_EQ(log.substr(log.size() - std::min(log.size(), c.logEnd.size())), c.logEnd) << log;
    }
}

TEST_F(Rounds, ZeroDescriptorsOfOneRoundGetTagsOfTheirOwn) {
    // Two descriptors the firmware fills at run time, in one scope: repaired in
    // one batch, they must not share a tag name.
    const std::string zeros =
        "            0x00000000,         // Granularity\n            0x00000000,         // Range Minimum\n"
        "            0x00000000,         // Range Maximum\n            0x00000000,         // Translation Offset\n"
        "            0x00000000,         // Length\n";
    const std::string dword =
        "        DWordMemory (ResourceProducer, PosDecode, MinFixed, MaxFixed, Cacheable, ReadWrite,\n";
    std::string text = "DefinitionBlock (\"dsdt.aml\", \"DSDT\", 2, \"CORVAN\", \"ROUNDS\", 0x00000001)\n{\n"
                       "    Name (PR04, ResourceTemplate ()\n    {\n" +
                       dword + zeros + "            ,, , AddressRangeMemory, TypeStatic)\n" + dword + zeros +
                       "            ,, , AddressRangeMemory, TypeStatic)\n    })\n}\n";
    ReportRepairOutcome o = repairFromReports(folders, "iasl64", text);
    EXPECT_TRUE(o.compiles()) << text;
    EXPECT_EQ(o.compilerRuns, 2);
    EXPECT_NE(text.find(",, TG00, AddressRangeMemory"), std::string::npos) << text;
    EXPECT_NE(text.find(",, TG01, AddressRangeMemory"), std::string::npos) << text;
}

// A row that repairs only the first error of each report: a text with nine
// such errors needs nine rounds, and the rounds stop at their cap.
std::vector<Change> firstErrorOnly(const Place& p) {
    return &p.error == &p.report.list.front() ? reportrepair::valueAsMethod(p) : std::vector<Change>{};
}

TEST_F(Rounds, StopAtTheCap) {
    std::string text = "DefinitionBlock (\"dsdt.aml\", \"DSDT\", 2, \"CORVAN\", \"ROUNDS\", 0x00000001)\n{\n";
    for (char d = '1'; d <= '9'; ++d)
        text += std::string("    Device (DEV") + d + ")\n    {\n        Name (_ADR, Zero)\n        Name (_STA, \"abc\")\n    }\n";
    text += "}\n";
    static const Row rows[] = {{6105, "first-error-only", "test", firstErrorOnly}};
    ReportRepairOutcome o = repairFromReports(folders, "iasl64", text, rows, kReportRounds);
    EXPECT_EQ(o.rounds, 8);
    ASSERT_EQ(o.applied.size(), 8u);
    EXPECT_EQ(o.applied[7].round, 8);
    EXPECT_FALSE(o.compiles());
    EXPECT_EQ(o.last.errors, 1);
    EXPECT_NE(text.find("    Device (DEV9)\n    {\n        Name (_ADR, Zero)\n        Name (_STA, \"abc\")\n"),
              std::string::npos) << text;
}

TEST_F(Rounds, ACompilingTextCostsOneCompileAndAKnownReportNone) {
    std::string text = kTable;
    ASSERT_TRUE(repairFromReports(folders, "iasl64", text).compiles());
    const std::string done = text;
    ReportRepairOutcome again = repairFromReports(folders, "iasl64", text);
    EXPECT_EQ(again.compilerRuns, 1);
    EXPECT_TRUE(again.applied.empty());
    EXPECT_EQ(reportRepairLog(again), "");
    CompileJudgement clean;
    clean.stage = CompileJudgement::Analysed;
    EXPECT_EQ(repairFromKnownReport(folders, "iasl64", text, clean).compilerRuns, 0);
    EXPECT_EQ(text, done);
}

}  // namespace
}  // namespace corvane
