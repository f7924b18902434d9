// The compiler programs under hostile conditions: fake compilers (named by
// CORVANE_IASL) that cut their output short, flood the disk or crash, and the
// real one on a file system too small for its output.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

#include "core/runner.h"
#include "core/workfiles.h"

namespace corvane {
namespace {

const fs::path kWrapper = fs::path(CORVANE_BUNDLE_DIR) / "Resources" / "iasl64";

class Wrapper : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("corvane wrap " + std::to_string(::getpid()) + " " +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        ::unsetenv("CORVANE_IASL");
        fs::remove_all(dir);
    }
    // A fake compiler: a shell script whose last argument is the input file.
    void fakeCompiler(const std::string& body) {
        const fs::path script = dir / "fake-iasl";
        writeFile(script, "#!/bin/sh\nfor last; do :; done\nbase=\"${last%.*}\"\n" + body + "\n");
        fs::permissions(script, fs::perms::owner_all);
        ::setenv("CORVANE_IASL", script.c_str(), 1);
    }
    fs::path dir;
};

TEST_F(Wrapper, OutputsThatAreNotWholeAreFailures) {
    struct Case {
        const char* name;
        const char* compiler;   // the fake compiler's script
        const char* input;      // input file name; -d when it ends in .aml
        const char* says;
    } cases[] = {
        {"disassembly cut short, status 0",
         "printf 'DefinitionBlock (\"\", \"DSDT\", 1, \"A\", \"B\", 1)\\n{\\n    Name (X, 1' > \"$base.dsl\"",
         "t.aml", "does not end by closing its DefinitionBlock"},
        {"a data table's disassembly", "printf '[0004] Signature : \"FACP\"\\n' > \"$base.dsl\"", "t.aml",
         "The disassembly of t.aml is empty"},
        {"a disassembly that floods the disk", "yes 'Name (X, 1)' > \"$base.dsl\"", "t.aml",
         "fake-iasl was stopped: it wrote more than"},
        {"crash", "kill -SEGV $$", "t.aml", "fake-iasl crashed (signal 11)"},
        {"table shorter than its header says",
         "printf 'DSDT\\144\\000\\000\\000%046d' 0 > \"$base.aml\"", "t.dsl", "it holds 54 bytes, not the length"},
        {"empty table", ": > \"$base.aml\"", "t.dsl", "it holds 0 bytes"},
    };
    for (const auto& c : cases) {
        fakeCompiler(c.compiler);
        writeFile(dir / c.input, "input");
        const bool disassemble = fs::path(c.input).extension() == ".aml";
        std::vector<std::string> args;
        if (disassemble) args.push_back("-d");
        args.push_back((dir / c.input).string());
        RunResult r = runProgram(kWrapper, args, dir);
        EXPECT_NE(r.exitStatus, 0) << c.name << ": " << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.name << ": " << r.output;
        if (disassemble && std::string(c.name).find("floods") != std::string::npos) {
            EXPECT_FALSE(fs::exists(dir / "t.dsl")) << "a cut-off disassembly is left behind";
        }
        removeFile(dir / "t.dsl");
        removeFile(dir / "t.aml");
    }
}

TEST_F(Wrapper, FullDiskIsReportedWithTheSystemsMessage) {
    // A table whose disassembly (about 20 KB) cannot fit in a 12 KB file system.
    std::string source = "DefinitionBlock (\"\", \"DSDT\", 2, \"CORVNE\", \"FULL\", 1)\n{\n";
    for (int i = 0; i < 300; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "    Name (N%03X, 0x%08X)\n", i, 0x12345678u + unsigned(i));
        source += line;
    }
    source += "}\n";
    writeFile(dir / "full.dsl", source);
    RunResult r = runProgram(kWrapper, {(dir / "full.dsl").string()}, dir);
    ASSERT_EQ(r.exitStatus, 0) << r.output;
    const fs::path mnt = dir / "mnt";
    fs::create_directories(mnt);
    r = runProgram("/usr/bin/unshare",
                   {"-rm", "/bin/sh", "-c",
                    "mount -t tmpfs -o size=12k tmpfs \"$1\" && cp \"$2\" \"$1/dsdt.aml\" && exec \"$3\" -d \"$1/dsdt.aml\"",
                    "sh", mnt.string(), (dir / "full.aml").string(), kWrapper.string()},
                   dir);
    if (r.output.find("mount:") != std::string::npos || r.output.find("unshare:") != std::string::npos)
        GTEST_SKIP() << "no private mounts here: " << r.output;
    EXPECT_NE(r.exitStatus, 0) << r.output;
    EXPECT_NE(r.output.find("No space left on device"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace corvane
