// The run's pipeline as its front ends see it through a sink: the stages that
// apply run in order, and a run that cannot go on stops at the stage that
// found out, running none after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/compile/paircompiler.h"
#include "core/pipeline.h"
#include "core/workfiles.h"
#include "test_folder.h"

namespace corvane {
namespace {

const fs::path kFixtures = CORVANE_FIXTURES;

// Records what a run tells it.
class RecordingSink : public RunSink {
public:
    void stageStarted(const char* name, const char*, int, int) override { stages.push_back(name); }
    void progress(int, int, int compiles) override { lastCompiles = compiles; }
    void finished(const RunOutcome& o) override {
        ++finishedCalls;
        end = o.end;
    }
    std::vector<std::string> stages;
    int lastCompiles = -1;
    int finishedCalls = 0;
    RunOutcome::End end = RunOutcome::End::Stopped;
};

class Pipeline : public testfolder::InFolder {
protected:
    Pipeline() : InFolder("corvane pipeline") {}
    RunRequest request(const fs::path& input, RepairMode mode, const char* iaslbin = "iasl64") const {
        RunRequest r;
        r.input = input;
        r.mode = mode;
        r.folders = Folders{testfolder::kResources, dir / "work"};
        r.iaslbin = iaslbin;
        return r;
    }
};

TEST_F(Pipeline, StagesRunInOrderToTheVerdict) {
    fs::copy_file(kFixtures / "warnings.dsl", dir / "good.dsl");
    struct Case {
        RepairMode mode;
        std::vector<std::string> stages;
    } cases[] = {
        {RepairMode::Plain, {"check", "acquire", "repair pass", "write", "compile", "compare answers"}},
        {RepairMode::Guarded, {"check", "acquire", "guarded repair", "write", "compile", "compare answers"}},
        {RepairMode::Thorough,
         {"check", "read tables", "machine disassembly", "keep tables", "guarded catalogue", "compiler-guided repairs",
          "write", "compile", "compare answers"}},
    };
    for (const auto& c : cases) {
        RecordingSink sink;
        const RunOutcome o = runPipeline(request(dir / "good.dsl", c.mode), sink);
        EXPECT_EQ(sink.stages, c.stages);
        EXPECT_EQ(o.end, RunOutcome::End::Compiled) << o.windowReport();
        EXPECT_EQ(sink.finishedCalls, 1);
        EXPECT_EQ(sink.end, RunOutcome::End::Compiled);
        EXPECT_EQ(o.exitStatus(), 0);
        EXPECT_TRUE(fs::exists(dir / "work" / "dsdt.aml"));
        EXPECT_NE(o.compileReport.find("Compilation successful"), std::string::npos) << o.compileReport;
        if (c.mode != RepairMode::Plain) {
            EXPECT_GT(sink.lastCompiles, 0);
        }
    }
}

TEST_F(Pipeline, ARunThatCannotGoOnStopsAtTheStageThatFoundOut) {
    writeFile(dir / "empty.dsl", "");
    struct Case {
        const char* name;
        fs::path input;
        std::string iaslbin;
        const char* stoppedAt;
        std::vector<std::string> stages;
        RunOutcome::End end;
        const char* says;
    } cases[] = {
        {"missing compiler", kFixtures / "warnings.dsl", "iasl99", "check", {"check"}, RunOutcome::End::Refused,
         "is missing"},
        {"missing input", dir / "absent.dsl", "iasl64", "check", {"check"}, RunOutcome::End::Refused,
         "is not a readable file"},
        {"empty input", dir / "empty.dsl", "iasl64", "acquire", {"check", "acquire"}, RunOutcome::End::Refused,
         "the file is empty"},
    };
    for (const auto& c : cases) {
        // The last run's results stay when the input is refused.
        fs::create_directories(dir / "work");
        writeFile(dir / "work" / "dsdt.aml", "the last result");
        RunRequest r = request(c.input, RepairMode::Plain);
        r.iaslbin = c.iaslbin;
        RecordingSink sink;
        const RunOutcome o = runPipeline(r, sink);
        EXPECT_EQ(sink.stages, c.stages) << c.name;
        EXPECT_EQ(o.stage, c.stoppedAt) << c.name;
        EXPECT_EQ(o.end, c.end) << c.name;
        EXPECT_EQ(o.exitStatus(), 2) << c.name;
        EXPECT_NE(o.error.find(c.says), std::string::npos) << c.name << ": " << o.error;
        EXPECT_EQ(readFile(dir / "work" / "dsdt.aml"), "the last result") << c.name;
        EXPECT_EQ(sink.finishedCalls, 1) << c.name;
    }
}

// The windows' compile of the working text refuses a text that reads
// another file, as the command line refuses such a source.
TEST_F(Pipeline, AWrittenTextThatIncludesAnotherFileIsNotCompiled) {
    RunRequest r = request({}, RepairMode::Plain);
    r.from = RunRequest::From::Written;
    r.text = "DefinitionBlock (\"\", \"DSDT\", 2, \"\", \"\", 1)\n{\n    #include \"/etc/passwd\"\n}\n";
    RecordingSink sink;
    const RunOutcome o = runPipeline(r, sink);
    EXPECT_EQ(sink.stages, std::vector<std::string>{"check"});
    EXPECT_EQ(o.end, RunOutcome::End::Refused);
    EXPECT_EQ(o.error,
              "the text is not compiled: it includes another file on line 3, and only a source that holds the whole "
              "table is compiled");
}

TEST_F(Pipeline, AStageThatThrowsStopsTheRunAndNoLaterStageRuns) {
    static std::vector<std::string> ran;
    ran.clear();
    static constexpr auto always = [](const RunState& s) { return !s.ended; };
    const RunStage stages[] = {
        {"first", "", always,
         [](RunState& s) {
             ran.push_back("first");
             s.reportLines.push_back("first ran");
         }},
        {"second", "", always, [](RunState&) { throw std::runtime_error("disk full"); }},
        {"third", "", always, [](RunState&) { ran.push_back("third"); }},
    };
    RecordingSink sink;
    const RunOutcome o = runPipeline(request(dir / "x.dsl", RepairMode::Plain), sink, stages);
    EXPECT_EQ(ran, std::vector<std::string>{"first"});
    EXPECT_EQ(sink.stages, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(o.end, RunOutcome::End::Stopped);
    EXPECT_EQ(o.stage, "second");
    EXPECT_EQ(o.error, "disk full");
    EXPECT_EQ(o.message, "The second stopped: disk full");
    EXPECT_EQ(o.tablesReport, "first ran\n");  // what the stages before it found is kept
    EXPECT_EQ(o.exitStatus(), 2);
}

// A source the compiler takes too long on (a crafted one, or one that makes
// it wait on a file it includes) ends the run within the time all its
// compiles share: the compile stopped for time is the last one started.
TEST_F(Pipeline, ACompileStoppedForTimeIsTheRunsLastCompile) {
    fs::copy_file(kFixtures / "warnings.dsl", dir / "slow.dsl");
    writeFile(dir / "iasl", "#!/bin/sh\necho \"$*\" >> '" + (dir / "runs").string() + "'\nexec sleep 60\n");
    fs::permissions(dir / "iasl", fs::perms::owner_all);
    struct Case {
        RepairMode mode;
        RunOutcome::End end;
        const char* says;  // in the report or the error
        int runs;          // compiles started: the guard starts its first two together
    } cases[] = {
        {RepairMode::Plain, RunOutcome::End::NotCompiled, "iasl64 did not finish within 2 seconds and was stopped.", 1},
        {RepairMode::Guarded, RunOutcome::End::Stopped,
         "the compiler ran out of time (iasl64 did not finish within 2 seconds and was stopped)", 2},
        {RepairMode::Thorough, RunOutcome::End::NotCompiled,
         "guarded catalogue stopped: the compiler ran out of time (iasl64 did not finish within 2 seconds and was "
         "stopped)",
         2},
    };
    for (const auto& c : cases) {
        removeFile(dir / "runs");
        RunRequest r = request(dir / "slow.dsl", c.mode);
        r.compileSeconds = 2;
        RecordingSink sink;
        ::setenv("CORVANE_IASL", (dir / "iasl").c_str(), 1);
        const RunOutcome o = runPipeline(r, sink);
        ::unsetenv("CORVANE_IASL");
        EXPECT_EQ(o.end, c.end) << int(c.mode) << ": " << o.windowReport();
        const std::string said = o.windowReport() + o.error;
        EXPECT_NE(said.find(c.says), std::string::npos) << int(c.mode) << ": " << said;
        const std::string runs = readFile(dir / "runs");
        EXPECT_EQ(std::count(runs.begin(), runs.end(), '\n'), c.runs) << int(c.mode) << ": " << runs;
    }
}

// The thorough run's final compile is taken from the repair stages' last
// compile only when that compile was of the very text written.
TEST_F(Pipeline, TheLastRepairCompileStandsOnlyForItsOwnText) {
    static std::string good, bad;
    static CompileJudgement known;
    good = readFile(kFixtures / "warnings.dsl");
    bad = "DefinitionBlock (\"\", \"DSDT\", 2, \"CORVNE\", \"NO\", 1)\n{\n    Name (XXXX, Zork)\n}\n";
    PairCompiler scratch(Folders{testfolder::kResources, dir / "work"}, "iasl64");
    const CompileJudgement ofGood = scratch({good}, {}).front();
    static constexpr auto always = [](const RunState& s) { return !s.ended; };
    auto stage = [](const char* name) {
        for (const RunStage& st : runStages())
            if (std::string(name) == st.name) return st;
        return RunStage{};
    };
    const struct Case {
        const char* name;
        const std::string* text;
        const char* iaslbin;  // a missing compiler shows that none ran
        RunOutcome::End end;
    } cases[] = {
        {"its own text, taken without the compiler", &good, "iasl99", RunOutcome::End::Compiled},
        {"another text, compiled", &bad, "iasl64", RunOutcome::End::NotCompiled},
    };
    for (const auto& c : cases) {
        known = ofGood;
        static const std::string* text;
        text = c.text;
        const RunStage stages[] = {
            {"repaired", "", always,
             [](RunState& s) {
                 s.tables.kind = MachineTables::Kind::TableFile;
                 s.text = *text;
                 s.lastReport = known;
             }},
            stage("write"),
            stage("compile"),
        };
        RecordingSink sink;
        const RunOutcome o = runPipeline(request(dir / "x.aml", RepairMode::Thorough, c.iaslbin), sink, stages);
        EXPECT_EQ(sink.stages, (std::vector<std::string>{"repaired", "write", "compile"})) << c.name;
        EXPECT_EQ(o.end, c.end) << c.name << ": " << o.compileReport;
        EXPECT_EQ(o.source, *c.text) << c.name;
    }
}

// The new table's disassembly, made beside the later stages, becomes the
// working text only when no later stage has replaced the text it was made
// for: a text repaired and compiled again is the one the run ends with.
TEST_F(Pipeline, ATextCompiledAgainIsNotReplacedByTheFirstTablesDisassembly) {
    static const std::string first = readFile(kFixtures / "warnings.dsl");
    static const std::string second =
        "DefinitionBlock (\"\", \"DSDT\", 2, \"CORVNE\", \"TWO\", 1)\n{\n    Name (BBBB, 0x2A)\n}\n";
    static constexpr auto always = [](const RunState& s) { return !s.ended; };
    auto stage = [](const char* name) {
        for (const RunStage& st : runStages())
            if (std::string(name) == st.name) return st;
        return RunStage{};
    };
    const RunStage stages[] = {
        {"repaired", "", always, [](RunState& s) { s.text = first; }},
        stage("write"),
        stage("compile"),
        {"repaired again", "", always, [](RunState& s) { s.text = second; }},
        stage("write"),
        stage("compile"),
    };
    RecordingSink sink;
    const RunOutcome o = runPipeline(request(dir / "x.dsl", RepairMode::Thorough), sink, stages);
    EXPECT_EQ(o.end, RunOutcome::End::Compiled) << o.compileReport;
    EXPECT_EQ(o.source, second);
    EXPECT_NE(o.text.find("Name (BBBB, 0x2A)"), std::string::npos) << o.text;
    EXPECT_EQ(o.text.find("_WAK"), std::string::npos) << o.text;
    const std::string kept = readFile(dir / "work" / "dsdt.dsl");  // the working folder's disassembly
    EXPECT_NE(kept.find("Name (BBBB, 0x2A)"), std::string::npos) << kept;
    EXPECT_EQ(kept.find("_WAK"), std::string::npos) << kept;
}

}  // namespace
}  // namespace corvane
