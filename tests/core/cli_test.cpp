// corvane-cli as a user runs it: exit codes, messages, files left behind.
#include <gtest/gtest.h>

#include "core/runner.h"
#include "core/workfiles.h"

#include <QByteArray>
#include <QtGlobal>

namespace corvane {
namespace {

const fs::path kCli = fs::path(CORVANE_BUNDLE_DIR) / "bin" / "corvane-cli";
const fs::path kFixtures = CORVANE_FIXTURES;

class Cli : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("corvane cli $x " + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    RunResult cli(std::vector<std::string> args) { return runProgram(kCli, args, dir); }
    fs::path dir;
};

TEST_F(Cli, UsageAndExitCodes) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* says;
    } cases[] = {
        {{"--help"}, 0, "corvane-cli fix"},
        {{"--version"}, 0, "1.2.3"},
        {{"fix", "--help"}, 0, "--override"},
        {{"fix", "x.dsl", "-h"}, 0, "Usage: corvane-cli fix"},
        {{"repair", "--help"}, 0, "Usage: corvane-cli repair"},
        {{"hack", "--help"}, 0, "Usage: corvane-cli hack"},
        {{"rules", "--help"}, 0, "Usage: corvane-cli rules"},
        {{"fix", "-o"}, 2, "needs a file"},
        {{}, 2, "missing command"},
        {{"frobnicate"}, 2, "unknown command"},
        {{"fix"}, 2, "fix needs one FILE"},
        {{"fix", "--bogus", "x.dsl"}, 2, "unknown option"},
        {{"fix", (fs::path("/nonexistent") / "x.dsl").string()}, 2, "not a readable file"},
        {{"repair", "only-one"}, 2, "IN and OUT"},
        {{"repair", "/nonexistent/in.dsl", "out.dsl"}, 2, "cannot read"},
    };
    for (const auto& c : cases) {
        RunResult r = cli(c.args);
        EXPECT_EQ(r.exitStatus, c.status) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
}

TEST_F(Cli, RepairWritesUntouchedTextWithLfLineEnds) {
    std::string text = "DefinitionBlock (\"./DSDT.aml\", \"DSDT\", 1, \"NOBODY\", \"NOTHING\", 1)\r\n{\r\n  Name (ZZZZ, 0x01)\r}\r\n";
    writeFile(dir / "in.dsl", text);
    RunResult r = cli({"repair", "in.dsl", "out.dsl"});
    ASSERT_EQ(r.exitStatus, 0) << r.output;
    EXPECT_EQ(readFile(dir / "out.dsl"), withLfLineEnds(text));
    EXPECT_EQ(readFile(dir / "in.dsl"), text);
}

TEST_F(Cli, FixReportsVerdictAndKeepsTheInput) {
    fs::path work = dir / "work \"dir\"";
    std::string good = readFile(kFixtures / "warnings.dsl");
    writeFile(dir / "good.dsl", good);
    RunResult r = cli({"fix", "--workdir", work.string(), "good.dsl"});
    EXPECT_EQ(r.exitStatus, 0) << r.output;
    EXPECT_NE(r.output.find("Compilation successful"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(work.string()), std::string::npos);
    EXPECT_TRUE(fs::exists(work / "dsdt.aml"));
    EXPECT_EQ(readFile(work / "dsdt.orig.dsl"), good);
    EXPECT_EQ(readFile(dir / "good.dsl"), good);

    fs::copy_file(kFixtures / "broken.dsl", dir / "broken.dsl");
    r = cli({"fix", "--workdir", work.string(), "broken.dsl"});
    EXPECT_EQ(r.exitStatus, 1) << r.output;
    EXPECT_NE(r.output.find("Compilation failed"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(work / "dsdt.aml"));

    // A file the disassembler rejects shows its output and ends as a failed compile.
    writeFile(dir / "junk.aml", "this is not a table");
    r = cli({"fix", "--workdir", work.string(), "junk.aml"});
    EXPECT_EQ(r.exitStatus, 1) << r.output;
    EXPECT_EQ(readFile(dir / "junk.aml"), "this is not a table");
    EXPECT_TRUE(fs::exists(work / "dsdt.orig.aml"));
}

TEST_F(Cli, FirmwareTableThatCannotBeReadIsAClearError) {
    QByteArray env = qgetenv("CORVANE_FIRMWARE_DSDT");
    qputenv("CORVANE_FIRMWARE_DSDT", (dir / "no-such-table").string().c_str());
    RunResult r = cli({"fix", "--workdir", (dir / "w").string(), "--firmware"});
    if (env.isNull()) qunsetenv("CORVANE_FIRMWARE_DSDT"); else qputenv("CORVANE_FIRMWARE_DSDT", env);
    EXPECT_EQ(r.exitStatus, 2) << r.output;
    EXPECT_NE(r.output.find("could not be read"), std::string::npos) << r.output;
}

TEST_F(Cli, RulesListsTheCatalogueWithoutFailing) {
    RunResult r = cli({"rules"});
    EXPECT_EQ(r.exitStatus, 0) << r.output;
}

}  // namespace
}  // namespace corvane
