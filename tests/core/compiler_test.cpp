// The compile driver's verdict on compiles that end with status 0 but leave
// no DSDT or SSDT: a table of another signature is never "Compiled"; a compile
// of the same text made in a scratch folder stands for the compiler's own run.
#include <gtest/gtest.h>

#include "common/test_tables.h"
#include "core/acpitable.h"
#include "core/compile/compilertime.h"
#include "core/compile/paircompiler.h"
#include "core/compiler.h"
#include "core/runner.h"
#include "core/workfiles.h"
#include "test_folder.h"

namespace corvane {
namespace {

TEST(RunTime, CompilesAndTheLastDisassemblyEndWithTheRun) {
    // A compiler that never ends, in a run of 2 s whose compiles may take 50:
    // the compile is stopped at the run's end, and neither a further compile
    // nor a disassembly of the run starts after it.
    Folders f;
    f.resources = testfolder::kResources;
    f.working = testfolder::freshFolder("corvane run time");
    const fs::path stuck = f.working / "stuck";
    writeFile(stuck, "#!/bin/sh\necho run >> \"" + (f.working / "runs").string() + "\"\nwhile :; do sleep 1; done\n");
    fs::permissions(stuck, fs::perms::owner_all);
    writeFile(f.working / "dsdt.dsl", "DefinitionBlock (\"\", \"DSDT\", 2, \"CORVNE\", \"OK\", 1) {}\n");
    f.compilerTime = std::make_shared<CompilerTime>(50, 2);
    const RunResult first = runCompiler(stuck, f.working / "dsdt.dsl", f.working, f.compilerTime.get());
    EXPECT_EQ(first.exitStatus, kTimedOut);
    EXPECT_NE(first.output.find("stuck did not finish within 2 seconds and was stopped."), std::string::npos)
        << first.output;
    const RunResult second = runCompiler(stuck, f.working / "dsdt.dsl", f.working, f.compilerTime.get());
    EXPECT_EQ(second.output, "\nstuck was not started: this run has used its 2 seconds.\n");
    writeFile(f.working / "dsdt.aml", "not read");
    const RunResult disassembly = disassemble(f, "iasl64", f.working / "dsdt.aml");
    EXPECT_EQ(disassembly.exitStatus, kTimedOut);
    EXPECT_EQ(disassembly.output, "\niasl64 was not started: this run has used its 2 seconds.\n");
    EXPECT_EQ(readFile(f.working / "runs"), "run\n");
}

TEST(CompileVerdict, OnlyADsdtOrSsdtCounts) {
    Folders f;
    f.resources = testfolder::kResources;
    f.working = testfolder::freshFolder("corvane verdict");
    // iasl's own template of a fixed ACPI description table (data-table source).
    RunResult t = runProgram("/usr/bin/iasl", {"-T", "FACP"}, f.working);
    ASSERT_EQ(t.exitStatus, 0) << t.output;
    struct Case {
        const char* name;
        std::string source;
        bool compiled;
    } cases[] = {
        {"DSDT", "DefinitionBlock (\"\", \"DSDT\", 2, \"CORVNE\", \"OK\", 1)\n{\n    Name (XXXX, 1)\n}\n", true},
        {"SSDT", "DefinitionBlock (\"\", \"SSDT\", 2, \"CORVNE\", \"OK\", 1)\n{\n    Name (XXXX, 1)\n}\n", true},
        {"FACP definition block", "DefinitionBlock (\"\", \"FACP\", 1, \"CORVNE\", \"NO\", 1)\n{\n    Name (XXXX, 1)\n}\n",
         false},
        {"FACP data table", readFile(f.work("facp.asl")), false},
    };
    for (const auto& c : cases) {
        writeWorkingText(f, c.source);
        std::string text = c.source;
        CompileOutcome o = compileWorkingText(f, "iasl64", text);
        EXPECT_EQ(o.success, c.compiled) << c.name << ": " << o.report;
        if (!c.compiled) {
            EXPECT_NE(o.report.find("signature FACP"), std::string::npos) << c.name << ": " << o.report;
            EXPECT_FALSE(fs::exists(f.work("dsdt.aml"))) << c.name;
            EXPECT_EQ(text, c.source);
        }
        writeWorkingText(f, c.source);
        EXPECT_EQ(compileHacked(f, "iasl64").success, c.compiled) << c.name;
    }
    fs::remove_all(f.working);
}

// A compiler program of our own in a test bundle's Resources: its compile
// leaves the table given, its disassembly a text cut short; both end with 0.
TEST(CompileVerdict, OutputsAreCheckedWhateverTheCompilerSays) {
    Folders f;
    const fs::path root = fs::temp_directory_path() / ("corvane fake bundle " + std::to_string(::getpid()));
    fs::remove_all(root);
    f.resources = root / "Resources";
    f.working = f.resources / "files";
    fs::create_directories(f.working);
    const std::string header = testtables::tableBytes("DSDT");
    writeFile(root / "whole.aml", header);
    std::string cut = header;
    cut[4] = char(100);  // declares 100 bytes, holds 36
    writeFile(root / "cut.aml", cut);
    writeFile(f.resource("fakec"),
              "#!/bin/sh\n"
              "if [ \"$1\" = -d ]; then printf 'DefinitionBlock (\"\", \"DSDT\", 2, \"A\", \"B\", 1)\\n{\\n    Name (X' "
              "> \"${2%.aml}.dsl\"; exit 0; fi\n"
              "cp \"$TABLE\" \"${1%.dsl}.aml\"; echo 'Compilation successful'\n");
    fs::permissions(f.resource("fakec"), fs::perms::owner_all);

    const std::string source = "DefinitionBlock (\"\", \"DSDT\", 2, \"A\", \"B\", 1)\n{\n}\n";
    ::setenv("TABLE", (root / "whole.aml").c_str(), 1);
    writeWorkingText(f, source);
    std::string text = "repaired";
    CompileOutcome o = compileWorkingText(f, "fakec", text);
    EXPECT_TRUE(o.success) << o.report;  // the table is whole
    EXPECT_FALSE(o.textReloaded);        // its disassembly is not
    EXPECT_NE(o.notice.find("could not be disassembled again"), std::string::npos) << o.notice;
    EXPECT_EQ(text, "repaired");

    ::setenv("TABLE", (root / "cut.aml").c_str(), 1);
    writeWorkingText(f, source);
    o = compileWorkingText(f, "fakec", text);
    EXPECT_FALSE(o.success);
    EXPECT_NE(o.report.find("declares 100 bytes, but the file holds 36"), std::string::npos) << o.report;
    EXPECT_FALSE(fs::exists(f.work("dsdt.aml")));
    ::unsetenv("TABLE");
    fs::remove_all(root);
}

// A disassembly without the line that says when it was made.
std::string undated(const std::string& text) {
    const size_t at = text.find(" * Disassembly of ");
    if (at == std::string::npos) return text;
    return text.substr(0, at) + text.substr(text.find('\n', at));
}

// The final compile taken from a scratch folder's compile of the same text
// leaves what the compiler's own run in the working folder leaves: verdict,
// report (with its source lines and counts), table and reloaded text.
TEST(CompileVerdict, AScratchCompileOfTheSameTextStandsForTheCompile) {
    const fs::path root = testfolder::freshFolder("corvane taken compile");
    Folders own{testfolder::kResources, root / "own"}, taken{testfolder::kResources, root / "taken"};
    PairCompiler scratch(own, "iasl64");
    const struct Case {
        const char* name;
        std::string text;
        bool compiled;
    } cases[] = {
        {"warnings", readFile(fs::path(CORVANE_FIXTURES) / "warnings.dsl"), true},
        {"an error", "DefinitionBlock (\"\", \"DSDT\", 2, \"CORVNE\", \"NO\", 1)\n{\n    Name (XXXX, Zork)\n}\n", false},
    };
    for (const auto& c : cases) {
        const CompileJudgement j = scratch({c.text}, {}).front();
        ASSERT_TRUE(j.run) << c.name;
        writeWorkingText(own, c.text);
        writeWorkingText(taken, c.text);
        std::string ownText = c.text, takenText = c.text;
        const CompileOutcome a = compileWorkingText(own, "iasl64", ownText);
        const CompileOutcome b = compileWorkingText(taken, "iasl64", takenText, *j.run);
        EXPECT_EQ(a.success, c.compiled) << c.name << ": " << a.report;
        EXPECT_EQ(b.success, a.success) << c.name;
        EXPECT_EQ(b.report, a.report) << c.name;
        EXPECT_EQ(b.textReloaded, a.textReloaded) << c.name;
        EXPECT_EQ(undated(takenText), undated(ownText)) << c.name;
        EXPECT_EQ(fs::exists(taken.files().table()), c.compiled) << c.name;
        if (c.compiled) {
            EXPECT_EQ(readFile(taken.files().table()), readFile(own.files().table())) << c.name;
        }
    }
    fs::remove_all(root);
}

}  // namespace
}  // namespace corvane
