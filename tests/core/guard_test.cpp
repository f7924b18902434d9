// The guarded repair: rules that break a table are withdrawn, rules that repair
// one are kept, and the compiler is asked far less often than once per rule.
// Real compiles through the bundle's iasl64, over catalogues of our own rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "core/guard/guard.h"
#include "core/compile/paircompiler.h"
#include "core/runner.h"
#include "core/workfiles.h"
#include "repair/pass.h"
#include "test_folder.h"

namespace corvane {
namespace {

using repair::Catalogue;
using repair::Form;
using repair::Rule;

const fs::path kFixtures = CORVANE_FIXTURES;

class Guard : public testfolder::InFolder {
protected:
    Guard() : InFolder("corvane guard") {}
    void SetUp() override {
        InFolder::SetUp();
        fs::create_directories(dir / "Resources" / "files");
        folders.resources = testfolder::kResources;
        folders.working = dir / "Resources" / "files";
    }

    // Compiles `text` on its own, as the compile driver would.
    bool compiles(const std::string& text) {
        writeFile(dir / "check.dsl", withLfLineEnds(text));
        return runProgram(folders.resource("iasl64"), {(dir / "check.dsl").string()}, dir).exitStatus == 0;
    }
    static std::string plainPass(std::string text, std::span<const Catalogue> tables) {
        repair::Engine e(text);
        for (const Catalogue& t : tables) e.run(t);
        return text;
    }
    static std::vector<std::string> names(const GuardOutcome& o) {
        std::vector<std::string> out;
        for (const auto& e : o.log)
            if (e.note.empty()) out.push_back(e.rule);
        return out;
    }

    Folders folders;
};

using Names = std::vector<std::string>;

// Rows that change the fixture without changing what it compiles to.
constexpr Rule uid0{"uid zero comment", Form::Unconditional, "`Name (_UID, Zero)`", R"~("Name (_UID, Zero)  // first")~"};
constexpr Rule uid1{"uid one comment", Form::Unconditional, "`Name (_UID, One)`", R"~("Name (_UID, One)  // second")~"};
// Cuts the WMI device's identifier to six characters: "_HID string must be exactly 7 or 8 characters".
constexpr Rule cutHid{"cut hid", Form::Unconditional, "`\"PNP0C14\"`", R"~(`"PNP0C1"`)~"};

TEST_F(Guard, WithdrawsTheRuleThatBreaksACompilingTable) {
    const std::string input = readFile(kFixtures / "guard_compiles.dsl");
    static constexpr Rule first[] = {
        uid0,
        {"only on other tables", Form::Guard, "NOSUCHOEM"},
        {"never runs", Form::Unconditional, "`Return (0x0F)`", R"~("Return (\\\_PR.CPUZ)")~"},
        {"", Form::EndGuard},
        cutHid,
    };
    static constexpr Rule second[] = {
        {"this table", Form::Guard, "OTHER | \"corvan\", \"guardt\""},
        uid1,
        {"", Form::EndGuard},
    };
    const std::array<Catalogue, 2> tables{Catalogue(first), Catalogue(second)};
    ASSERT_TRUE(compiles(input));
    ASSERT_FALSE(compiles(plainPass(input, tables)));

    std::string text = input;
    int calls = 0, lastDone = -1, lastTotal = 0;
    bool monotone = true;
    GuardOutcome o = guardedRepair(folders, "iasl64", text, tables, [&](int done, int total) {
        monotone = monotone && done >= lastDone && done <= total;
        lastDone = done;
        lastTotal = total;
        ++calls;
    });

    EXPECT_TRUE(compiles(text));
    ASSERT_EQ(o.withdrawn.size(), 1u);
    EXPECT_EQ(o.withdrawn[0].rule, "cut hid");
    EXPECT_NE(o.withdrawn[0].firstError.find("_HID string must be exactly 7 or 8 characters"), std::string::npos)
        << o.withdrawn[0].firstError;
    EXPECT_NE(o.withdrawn[0].firstError.find("Name (_HID, \"PNP0C1\")"), std::string::npos) << o.withdrawn[0].firstError;
    EXPECT_EQ(names(o), (Names{"uid zero comment", "uid one comment"}));
    EXPECT_NE(text.find("// first"), std::string::npos);
    EXPECT_NE(text.find("// second"), std::string::npos);
    EXPECT_NE(text.find("\"PNP0C14\""), std::string::npos);
    EXPECT_TRUE(monotone);
    EXPECT_GT(calls, 0);
    EXPECT_EQ(lastDone, 8);
    EXPECT_EQ(lastTotal, 8);
    EXPECT_NE(withdrawnReport(o).find("cut hid: Error 6033"), std::string::npos) << withdrawnReport(o);
    EXPECT_TRUE(fs::is_empty(folders.working));
}

TEST_F(Guard, KeepsARepairAndStillCatchesABreakageThatLeavesTheCountEqual) {
    // The fixture fails on its lower-case identifier; one rule repairs that,
    // another in the same run adds a different error: the count stays at one.
    const std::string input = readFile(kFixtures / "guard_lowercase_hid.dsl");
    static constexpr Rule rows[] = {
        {"upper-case hid", Form::Guarded, "`Name (_HID, \"pnp0c14\")`", R"~(`Name (_HID, "PNP0C14")`)~"},
        {"cpuz path", Form::Unconditional, "`Return (0x0F)`", R"~("Return (\\\_PR.CPUZ)")~"},
    };
    ASSERT_FALSE(compiles(input));

    struct Case {
        size_t rowCount;
        Names withdrawn;
    } cases[] = {{1, {}}, {2, {"cpuz path"}}};
    for (const auto& c : cases) {
        const std::array<Catalogue, 1> t{Catalogue(rows, c.rowCount)};
        std::string text = input;
        GuardOutcome o = guardedRepair(folders, "iasl64", text, t);
        Names withdrawn;
        for (const auto& w : o.withdrawn) withdrawn.push_back(w.rule);
        EXPECT_EQ(withdrawn, c.withdrawn);
        EXPECT_EQ(names(o), Names{"upper-case hid"});
        EXPECT_TRUE(compiles(text)) << text;
        if (!o.withdrawn.empty()) {
            EXPECT_NE(o.withdrawn[0].firstError.find("Object does not exist"), std::string::npos)
                << o.withdrawn[0].firstError;
        }
    }
}

TEST_F(Guard, FindsTheBadRulesInALongRunAndRerunsTheRest) {
    const std::string input = readFile(kFixtures / "guard_compiles.dsl");
    // Eight harmless changes around two bad ones; the row after the first bad
    // one only matches the text that it wrote, so it must not run once that is
    // withdrawn.
    static constexpr Rule rows[] = {
        {"c1", Form::Unconditional, "`Device (PCI0)`", R"~("Device (PCI0)  // c1")~"},
        {"c2", Form::Unconditional, "`Name (_UID, Zero)`", R"~("Name (_UID, Zero)  // c2")~"},
        {"c3", Form::Unconditional, "`Method (_STA, 0, NotSerialized)`", R"~("Method (_STA, 0, NotSerialized)  // c3")~"},
        {"c4", Form::Unconditional, "`Return (0x0F)`", R"~("Return (0x0F)  // c4")~"},
        {"c5", Form::Unconditional, "`Device (WMI1)`", R"~("Device (WMI1)  // c5")~"},
        cutHid,
        {"after the cut", Form::Unconditional, "`\"PNP0C1\")`", R"~(`"PNP0C1")  // after`)~"},
        {"c6", Form::Unconditional, "`Name (_UID, One)`", R"~("Name (_UID, One)  // c6")~"},
        {"c7", Form::Unconditional, "`Store (Arg0, Local0)`", R"~("Store (Arg0, Local0)  // c7")~"},
        {"cpuz path", Form::Unconditional, "`Return (0x0F)  // c4`", R"~("Return (\\\_PR.CPUZ)")~"},
        {"c8", Form::Unconditional, "`Return (Local0)`", R"~("Return (Local0)  // c8")~"},
    };
    const std::array<Catalogue, 1> tables{Catalogue(rows)};
    std::string text = input;
    GuardOutcome o = guardedRepair(folders, "iasl64", text, tables);

    ASSERT_EQ(o.withdrawn.size(), 2u);
    EXPECT_EQ(o.withdrawn[0].rule, "cut hid");
    EXPECT_EQ(o.withdrawn[1].rule, "cpuz path");
    EXPECT_NE(o.withdrawn[1].firstError.find("Object does not exist"), std::string::npos) << o.withdrawn[1].firstError;
    EXPECT_EQ(names(o), (Names{"c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8"}));
    EXPECT_EQ(text.find("// after"), std::string::npos);
    for (const char* mark : {"// c1", "// c4", "// c5", "// c6", "// c8"}) EXPECT_NE(text.find(mark), std::string::npos);
    EXPECT_TRUE(compiles(text));
    // Eleven rows change the text; judging them one by one would take twelve
    // compiles (rows rewriting each other's lines mislead the search here).
    EXPECT_LT(o.compilerRuns, 11);
}

TEST_F(Guard, AReportGivenOnTheInputSparesItsCompileAndChangesNothing) {
    // The thorough path hands over the disassembly stage's report on the text:
    // the guard must decide exactly as when it compiles that text itself.
    const std::string input = readFile(kFixtures / "guard_compiles.dsl");
    static constexpr Rule rows[] = {uid0, cutHid, uid1};
    static constexpr Rule none[] = {{"no match", Form::Unconditional, "`NoSuchText`", "`x`"}};
    for (Catalogue rowsRun : {Catalogue(rows), Catalogue(none)}) {
        const std::array<Catalogue, 1> tables{rowsRun};
        std::string plain = input;
        const GuardOutcome alone = guardedRepair(folders, "iasl64", plain, tables);
        PairCompiler compiler(folders, "iasl64");
        const CompileJudgement known = compiler({input}, {}).front();
        std::string given = input;
        const GuardOutcome spared = guardedRepair(folders, "iasl64", given, known, tables);
        EXPECT_EQ(given, plain);
        EXPECT_EQ(names(spared), names(alone));
        EXPECT_EQ(withdrawnReport(spared), withdrawnReport(alone));
        if (alone.compilerRuns > 0) {
            EXPECT_EQ(spared.compilerRuns, alone.compilerRuns - 1);
        } else {
            // Nothing changed: the report given is the report on the result.
            EXPECT_EQ(spared.compilerRuns, 0);
            ASSERT_TRUE(spared.report);
            EXPECT_EQ(spared.report->errors, known.errors);
        }
    }
}

TEST_F(Guard, BroadRewritesAroundAWithdrawnRuleComeBackExactly) {
    // Three hundred objects, CR LF line ends; rows that rewrite every line, add
    // and delete lines, so the bisection moves the text across long runs of
    // rewritten lines. The result must be exactly the plain pass without the
    // withdrawn row.
    std::string text = "DefinitionBlock (\"dsdt.aml\", \"DSDT\", 2, \"CORVAN\", \"GUARDT\", 0x00000001)\r\n{\r\n";
    for (int i = 0; i < 300; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "N%03d", i);
        text += std::string("    Name (") + name + ", 0x01)\r\n";
        if (i % 50 == 0) text += std::string("    Device (D") + (name + 1) + ") { Name (_HID, \"PNP0C14\") }\r\n";
    }
    text += "}\r\n";
    static constexpr Rule ones{"every value", Form::Unconditional, "`, 0x01)`", R"~(", 0x02)")~"};
    static constexpr Rule more{"more lines", Form::Unconditional, "`Name (N100, 0x02)`",
                               R"~("Name (N100, 0x02)" + line break + "Name (X100, One)" + line break + "Name (Y100, One)")~"};
    static constexpr Rule fewer{"fewer lines", Form::Unconditional, "`Name (N2` «[0-9]» `0, 0x02)` · ", ""};
    static constexpr Rule renamed{"every name", Form::Unconditional, "`Name (N`", R"~("Name (M")~"};
    static constexpr Rule rows[] = {ones, more, cutHid, fewer, renamed};
    static constexpr Rule kept[] = {ones, more, fewer, renamed};
    const std::array<Catalogue, 1> tables{Catalogue(rows)};
    const std::array<Catalogue, 1> without{Catalogue(kept)};
    const std::string expected = plainPass(text, without);
    ASSERT_TRUE(compiles(expected));

    GuardOutcome o = guardedRepair(folders, "iasl64", text, tables);
    ASSERT_EQ(o.withdrawn.size(), 1u);
    EXPECT_EQ(o.withdrawn[0].rule, "cut hid");
    EXPECT_EQ(names(o), (Names{"every value", "more lines", "fewer lines", "every name"}));
    EXPECT_TRUE(text == expected);
}

TEST_F(Guard, CommandLineFixGuardCompilesWhatThePlainPassBreaks) {
    // An eight-character _HID that the catalogue cuts to seven characters.
    const fs::path input = dir / "table.dsl";
    const std::string original = readFile(kFixtures / "guard_cut_hid.dsl");
    writeFile(input, original);
    const std::string work = (dir / "work").string();

    RunResult plain = cli({"fix", "--workdir", work, input.string()});
    EXPECT_EQ(plain.exitStatus, 1) << plain.output;
    EXPECT_EQ(plain.output.find("Withdrawn repairs:"), std::string::npos);

    RunResult guarded = cli({"fix", "--guard", "--workdir", work, input.string()});
    ASSERT_EQ(guarded.exitStatus, 0) << guarded.output;
    size_t report = guarded.output.find("Compilation successful");
    size_t list = guarded.output.find("Withdrawn repairs:\n  hid-cut-to-seven: Error 6035");
    size_t verdict = guarded.output.find("Compiled: ");
    EXPECT_NE(report, std::string::npos) << guarded.output;
    EXPECT_NE(list, std::string::npos) << guarded.output;
    EXPECT_LT(report, list);
    EXPECT_LT(list, verdict);
    EXPECT_TRUE(fs::exists(dir / "work" / "dsdt.aml"));
    EXPECT_EQ(readFile(input), original);
}

TEST_F(Guard, TheThoroughForesightLeavesOutValueChangesWithoutACompile) {
    // A placeholder window the firmware sizes at run time, an ACPI id of eight
    // characters and an empty package: the compiler accepts all three, and
    // the catalogue's rows would change what the OS reads from each.
    const std::string input = readFile(kFixtures / "foresight.dsl");
    ASSERT_TRUE(compiles(input));
    std::string text = input;
    GuardOutcome o = guardedRepair(folders, "iasl64", text, std::nullopt, repair::passOrder(), thoroughForesight());
    Names withdrawn;
    for (const auto& w : o.withdrawn) {
        withdrawn.push_back(w.rule);
        EXPECT_EQ(w.firstError.rfind("left out without a compile: ", 0), 0u) << w.firstError;
    }
    EXPECT_EQ(withdrawn, (Names{"qword-length-from-range", "empty-package-return-gets-zero", "producer-minimum-fixed",
                                "hid-cut-to-seven"}));
    ASSERT_EQ(o.withdrawn.size(), 4u);
    EXPECT_NE(o.withdrawn[3].firstError.find("[line 28: Name (_HID, \"ACPI0003\") -> Name (_HID, \"ACPI000\")]"),
              std::string::npos)
        << o.withdrawn[3].firstError;
    // The text before the catalogue and the text after it: nothing else to search.
    EXPECT_EQ(o.compilerRuns, 2);
    EXPECT_NE(text.find("0x0000000000000000, // Length"), std::string::npos) << text;
    EXPECT_NE(text.find("ResourceProducer, PosDecode, MinNotFixed, MaxNotFixed,"), std::string::npos) << text;
    EXPECT_NE(text.find("Name (_HID, \"ACPI0003\")"), std::string::npos) << text;
    EXPECT_NE(text.find("Return (Package (0x00) {})"), std::string::npos) << text;
    EXPECT_TRUE(compiles(text));

    // Without the foresight the compiler judges the same rows: it refuses the
    // cut id, but the other two changes compile and stay.
    std::string judged = input;
    GuardOutcome g = guardedRepair(folders, "iasl64", judged, repair::passOrder());
    EXPECT_GT(g.compilerRuns, 2);
    ASSERT_EQ(g.withdrawn.size(), 1u);
    EXPECT_EQ(g.withdrawn[0].rule, "hid-cut-to-seven");
    EXPECT_EQ(g.withdrawn[0].firstError.rfind("Error 6035", 0), 0u) << g.withdrawn[0].firstError;
    EXPECT_NE(judged.find("Return (Package (0x01) {Zero})"), std::string::npos) << judged;
    EXPECT_NE(judged.find("0x0,0x0,0x0,0x0,0x1,"), std::string::npos) << judged;
}

TEST_F(Guard, TheThoroughForesightKeepsTheNamesAVendorDriverLooksUp) {
    // The compiler only warns of the unknown reserved names; renamed, the
    // vendor's driver would no longer find them.
    const std::string input =
        "DefinitionBlock (\"\", \"DSDT\", 2, \"LENOVO\", \"CB\", 0x00000001)\n{\n"
        "    Device (\\_SB.VPC0)\n    {\n        Name (_HID, \"VPC2004\")\n        Name (_VPC, Zero)\n"
        "        Method (_CFG, 0, NotSerialized)\n        {\n            Return (_VPC)\n        }\n    }\n}\n";
    ASSERT_TRUE(compiles(input));
    std::string text = input;
    GuardOutcome o = guardedRepair(folders, "iasl64", text, std::nullopt, repair::passOrder(), thoroughForesight());
    Names withdrawn;
    for (const auto& w : o.withdrawn) withdrawn.push_back(w.rule);
    EXPECT_EQ(withdrawn, (Names{"lenovo-vpc-rename", "lenovo-cfg-rename"}));
    EXPECT_EQ(text, input);
}

TEST(CompileReport, RanksAndListsErrors) {
    const std::string src = "/tmp/x/dsdt.dsl";
    struct Case {
        const char* report;
        int status;
        CompileJudgement::Stage stage;
        long errors;
        std::vector<std::string> shown;
    } cases[] = {
        {"Compilation successful. 0 Errors, 3 Warnings, 5 Remarks\n", 0, CompileJudgement::Analysed, 0, {}},
        {"dsdt.dsl     17:             Name (_HID, \"pnp0c14\")\n"
         "Error    6136 -   Non-hex letters must be upper case ^  (pnp0c14)\n\n"
         "/tmp/x/dsdt.dsl     11:     Return (\\_PR.CPUZ)\r\n"
         "Error    6084 -                Object does not exist ^  (\\_PR.CPUZ)\r\n"
         "Error    6126 - syntax error and premature End-Of-File\n"
         "Compilation failed. 3 Errors, 0 Warnings, 0 Remarks\n",
         255, CompileJudgement::Analysed, 3,
         {"Error 6136 - Non-hex letters must be upper case (pnp0c14) [line 17: Name (_HID, \"pnp0c14\")]",
          "Error 6084 - Object does not exist (\\_PR.CPUZ) [line 11: Return (\\_PR.CPUZ)]",
          "Error 6126 - syntax error and premature End-Of-File"}},
        {"Input file: dsdt.dsl - Compilation aborted due to parser-detected syntax error(s)\n"
         "Compilation failed. 1 Errors, 0 Warnings\n",
         255, CompileJudgement::SyntaxStopped, 1, {}},
        {"Compilation failed. 0 Errors\nNo table was written\n", 1, CompileJudgement::Analysed, 1, {}},
        {"Segmentation fault\n", 139, CompileJudgement::Unreadable, 0, {}},
        {"Compilation failed. 99999999999999999999999 Errors\n", 255, CompileJudgement::Analysed,
         std::numeric_limits<long>::max(), {}},
    };
    for (const auto& c : cases) {
        CompileJudgement j = judgeReport(c.report, c.status, src);
        EXPECT_EQ(j.stage, c.stage) << c.report;
        EXPECT_EQ(j.errors, c.errors) << c.report;
        std::vector<std::string> shown;
        for (const auto& e : j.list) shown.push_back(e.shown);
        EXPECT_EQ(shown, c.shown) << c.report;
    }

    auto at = [](CompileJudgement::Stage s, long n) {
        CompileJudgement j;
        j.stage = s;
        j.errors = n;
        return j;
    };
    // A compile stopped by one syntax error hides the analysis: worse than five errors found by it.
    EXPECT_TRUE(at(CompileJudgement::SyntaxStopped, 1).worseThan(at(CompileJudgement::Analysed, 5)));
    EXPECT_TRUE(at(CompileJudgement::Unreadable, 0).worseThan(at(CompileJudgement::SyntaxStopped, 40)));
    EXPECT_TRUE(at(CompileJudgement::Analysed, 2).worseThan(at(CompileJudgement::Analysed, 1)));
    EXPECT_FALSE(at(CompileJudgement::Analysed, 1).worseThan(at(CompileJudgement::Analysed, 1)));
}

}  // namespace
}  // namespace corvane
