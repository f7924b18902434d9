// The thorough path: whole corvane-cli runs on a table that needs the
// compiler-guided rounds, or that meets a stage that cannot go on.
#include <gtest/gtest.h>

#include "common/test_tables.h"
#include "core/pipeline.h"
#include "core/workfiles.h"
#include "test_folder.h"

namespace corvane {
namespace {

const fs::path kFixtures = CORVANE_FIXTURES;

bool has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

class ThoroughCli : public testfolder::InFolder {
protected:
    ThoroughCli() : InFolder("corvane thorough") {}

    // The fixture's table as a firmware would ship it: built despite its errors.
    std::string machineTable() {
        std::string report;
        const std::string table =
            testtables::compiledTable(dir, "rounds", readFile(kFixtures / "thorough_rounds.dsl"), true, &report);
        EXPECT_FALSE(table.empty()) << report;
        return table;
    }
};

// The disassembly of the fixture fails, after the catalogue, on a Switch that
// holds an If chain; once that is repaired, the compiler names a reserved name
// of the wrong type: two rounds, each in the log, then a compiled table that
// goes into the override archive.
TEST_F(ThoroughCli, RepairsInRoundsUntilItCompiles) {
    writeFile(dir / "machine.aml", machineTable());
    const fs::path work = dir / "work";
    RunResult r = cli({"fix", "--thorough", "--log", "--workdir", work.string(), "-o", "out.dsl", "--override",
                       "override.cpio", "machine.aml"});
    ASSERT_EQ(r.exitStatus, 0) << r.output;
    EXPECT_TRUE(has(r.output, "Compiler-guided repairs: 3 kept, 0 withdrawn, 2 rounds,")) << r.output;
    EXPECT_TRUE(has(r.output,
                    "  switch-holding-if-chain, line 25 (round 1)\n"
                    "      -         Switch (Arg0)\n"
                    "      -         {\n"
                    "      +         Name (T_2, Zero)\n"
                    "      +         Store (Arg0, T_2)\n"
                    "      +         While (One)\n"
                    "      +         {\n"
                    "  switch-holding-if-chain, line 36 (round 1)\n"
                    "      -         }\n"
                    "      +             Break\n"
                    "      +         }\n"
                    "  reserved-type-as-method, line 47 (round 2)\n"
                    "      -         Name (_STA, \"abc\")\n"
                    "      +         Method (_STA, 0, NotSerialized)\n"))
        << r.output;
    EXPECT_TRUE(has(r.output, "Compiled: " + work.string())) << r.output;

    // What the user takes home: the source that compiled, and the table in the archive.
    const std::string source = readFile(dir / "out.dsl");
    EXPECT_TRUE(has(source, "        Method (_STA, 0, NotSerialized)\n"
                            "        {\n"
                            "            Store (\"abc\", Local0)\n"
                            "            Return (Local0)\n"
                            "        }\n"))
        << source;
    EXPECT_TRUE(has(source, "            Break\n        }\n")) << source;
    EXPECT_FALSE(has(source, "Switch")) << source;
    const std::string table = readFile(work / "dsdt.aml");
    ASSERT_GT(table.size(), kTableHeaderSize);
    const std::string archive = readFile(dir / "override.cpio");
    EXPECT_TRUE(has(archive, "kernel/firmware/acpi/dsdt.aml"));
    EXPECT_TRUE(has(archive, table.substr(kTableHeaderSize))) << "the archive holds another table";
    EXPECT_EQ(readFile(dir / "machine.aml"), readFile(work / "dsdt.orig.aml"));
}

// A stage that cannot make its scratch folder (a read-only temporary folder):
// the report says which stage stopped, the run fails, and -o gets the text as
// the path left it, or nothing when no stage had made one.
TEST_F(ThoroughCli, AStageThatStopsFailsTheRunAndSaysWhere) {
    const std::string source = readFile(kFixtures / "broken.dsl");
    writeFile(dir / "in.dsl", source);
    writeFile(dir / "in.aml", machineTable());
    struct Case {
        const char* input;
        const char* says;
        bool sourceWritten;  // -o holds the input as it was given, or is not written
    } cases[] = {
        {"in.dsl", "guarded catalogue stopped: cannot create a scratch folder for the guarded repair", true},
        {"in.aml", "machine disassembly stopped: cannot create a scratch folder for the disassembly", false},
    };
    for (const auto& c : cases) {
        removeFile(dir / "out.dsl");
        // A private read-only file system as the temporary folder, gone with the command.
        RunResult r = testfolder::onPrivateTmpfs(dir / "tmp", "ro",
                                                "TMPDIR=\"$1\" exec \"$2\" fix --thorough --workdir \"$3\" -o out.dsl \"$4\"",
                                                {testfolder::kCli.string(), (dir / "work").string(), c.input}, dir);
        if (testfolder::noPrivateMounts(r)) GTEST_SKIP() << "no private mounts here: " << r.output;
        EXPECT_EQ(r.exitStatus, 1) << c.input << ": " << r.output;
        EXPECT_TRUE(has(r.output, c.says)) << c.input << ": " << r.output;
        EXPECT_TRUE(has(r.output, "Did not compile: ")) << r.output;
        if (c.sourceWritten) {
            ASSERT_TRUE(fs::exists(dir / "out.dsl")) << r.output;
            EXPECT_EQ(readFile(dir / "out.dsl"), source) << c.input;
        } else {
            EXPECT_FALSE(fs::exists(dir / "out.dsl")) << c.input;
            EXPECT_TRUE(has(r.output, "no repaired source was written: the run made none")) << r.output;
        }
    }
}

}  // namespace
}  // namespace corvane
