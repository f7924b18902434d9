// The compiler programs under hostile conditions: fake compilers (named by
// CORVANE_IASL) that cut their output short, flood the disk or crash, and the
// real one on a file system too small for its output.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

#include "core/runner.h"
#include "core/workfiles.h"
#include "test_folder.h"

namespace corvane {
namespace {

const fs::path kWrapper = testfolder::kResources / "iasl64";

class Wrapper : public testfolder::InFolder {
protected:
    Wrapper() : InFolder("corvane wrap") {}
    void TearDown() override {
        ::unsetenv("CORVANE_IASL");
        InFolder::TearDown();
    }
    // A fake compiler: a shell script whose last argument is the input file.
    void fakeCompiler(const std::string& body) {
        const fs::path script = dir / "fake-iasl";
        writeFile(script, "#!/bin/sh\nfor last; do :; done\nbase=\"${last%.*}\"\n" + body + "\n");
        fs::permissions(script, fs::perms::owner_all);
        ::setenv("CORVANE_IASL", script.c_str(), 1);
    }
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

// The compiler's address space grows with its input up to a ceiling, so
// that a crafted source (one that includes /dev/zero) cannot take the
// machine's memory. The fake compiler prints its limit in KiB.
TEST_F(Wrapper, TheCompilersMemoryIsBoundedWhateverItsInput) {
    struct Case {
        std::uintmax_t inputBytes;
        const char* limitKiB;
    } cases[] = {
        {1024, "262160"},      // 256 MiB + 16 bytes per input byte
        {4 << 20, "327680"},   // a large real source: 320 MiB
        {16 << 20, "458752"},  // the largest input: at most 448 MiB
    };
    fakeCompiler("ulimit -v");
    for (const auto& c : cases) {
        writeFile(dir / "t.dsl", "");
        fs::resize_file(dir / "t.dsl", c.inputBytes);
        const RunResult r = runProgram(kWrapper, {(dir / "t.dsl").string()}, dir);
        EXPECT_EQ(r.output.substr(0, r.output.find('\n')), c.limitKiB) << c.inputBytes << ": " << r.output;
    }
}

TEST_F(Wrapper, FullDiskIsReportedWithTheSystemsMessage) {
    // A table whose disassembly (about 20 KB) cannot fit in a 12 KB file system.
    writeFile(dir / "full.dsl", testfolder::manyNamesSource());
    RunResult r = runProgram(kWrapper, {(dir / "full.dsl").string()}, dir);
    ASSERT_EQ(r.exitStatus, 0) << r.output;
    r = testfolder::onSmallTmpfs(dir / "mnt", "12k", "cp \"$2\" \"$1/dsdt.aml\" && exec \"$3\" -d \"$1/dsdt.aml\"",
                                 {(dir / "full.aml").string(), kWrapper.string()}, dir);
    if (testfolder::noPrivateMounts(r)) GTEST_SKIP() << "no private mounts here: " << r.output;
    EXPECT_NE(r.exitStatus, 0) << r.output;
    EXPECT_NE(r.output.find("No space left on device"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace corvane
