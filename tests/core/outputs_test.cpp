// What a run writes besides its working folder: the check before the run
// (an output that is an input, another output, or inside the working folder)
// and the write that replaces only regular files, whole or not at all.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "core/acpitable.h"
#include "core/outputs.h"
#include "core/runner.h"
#include "core/tables/tables.h"
#include "core/workfiles.h"
#include "test_folder.h"
#include "common/test_tables.h"

namespace corvane {
namespace {

// The fixtures folder is fixed at build time by the CORVANE_FIXTURES macro.
const fs::path kFixtures = CORVANE_FIXTURES;

// A whole table of nothing but its header: enough for every check made
// before a run starts.
std::string headerOnly(const char* signature) { return testtables::tableBytes(signature); }

// Each test runs in its own test folder, dir. has reports whether the text contains a substring,
// and is used to match messages.
class Outputs : public testfolder::InFolder {
protected:
    Outputs() : InFolder("corvane outputs") {}
    bool has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }
};

TEST_F(Outputs, SaveReplacesARegularFileWholeAndKeepsItsMode) {
    writeFile(dir / "out.dsl", "old");
    // Mode 0600 is set so the next check can show that the replacement keeps the mode of the file
    // it replaces.
    fs::permissions(dir / "out.dsl", fs::perms::owner_read | fs::perms::owner_write);
    saveFile(dir / "out.dsl", "new text");
    EXPECT_EQ(readFile(dir / "out.dsl"), "new text");
    // Masking with perms::all removes type bits, so only the permission bits are compared.
    EXPECT_EQ(fs::status(dir / "out.dsl").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // A link stays a link; the file it names gets the bytes.
    writeFile(dir / "real.dsl", "old");
    // The link target is relative and resolves inside dir.
    fs::create_symlink("real.dsl", dir / "link.dsl");
    saveFile(dir / "link.dsl", "through the link");
    EXPECT_TRUE(fs::is_symlink(dir / "link.dsl"));
    EXPECT_EQ(readFile(dir / "real.dsl"), "through the link");
    // No temporary file is left beside them.
    int files = 0;
    // A name starting with a dot counts 100, so any hidden temporary file pushes the count far
    // above the three names expected: out.dsl, real.dsl and link.dsl.
    for (const auto& e : fs::directory_iterator(dir)) files += e.path().filename().string()[0] == '.' ? 100 : 1;
    EXPECT_EQ(files, 3);
    // A folder and a path whose parent is missing both throw FileError.
    EXPECT_THROW(saveFile(dir, "x"), FileError);
    EXPECT_THROW(saveFile(dir / "missing" / "out.dsl", "x"), FileError);
}

TEST_F(Outputs, SpecialFilesAreWrittenInPlaceNeverReplaced) {
    // A device: a rename over it would fail for a user and replace it for root.
    saveFile("/dev/null", "discarded");
    struct stat st {};
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));

    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    // Opening a FIFO for writing blocks until a reader has opened it, so the read runs on another
    // thread and is joined after the save.
    std::thread reader([&] { received = readFile(fifo); });
    saveFile(fifo, "through the pipe");
    reader.join();
    EXPECT_EQ(received, "through the pipe");
    // The FIFO is still a FIFO, so it was written in place and not renamed over.
    EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(Outputs, OutputsThatWouldReplaceWhatTheRunReadsOrKeeps) {
    fs::create_directories(dir / "tables");
    fs::create_directories(dir / "work" / "sub");
    writeFile(dir / "tables" / "DSDT.aml", headerOnly("DSDT"));
    writeFile(dir / "tables" / "ssdt1.bin", headerOnly("SSDT"));
    fs::create_hard_link(dir / "tables" / "DSDT.aml", dir / "hard.aml");
    fs::create_symlink(dir / "tables" / "ssdt1.bin", dir / "soft.aml");
    // As TheFilesARunReads shows, the inputs are DSDT.aml and the SSDT-signed ssdt1.bin beside it.
    const std::vector<fs::path> inputs = inputFiles(dir / "tables" / "DSDT.aml");
    const fs::path work = dir / "work";
    struct Case {
        std::vector<RunOutput> outputs;
        const char* says;  // empty: accepted
    } cases[] = {
        {{{"-o", dir / "tables" / "DSDT.aml"}}, "-o " },
        {{{"-o", dir / "tables" / "ssdt1.bin"}}, "is a file this run reads"},
        {{{"--override", dir / "hard.aml"}}, "is the same file as"},
        {{{"-o", dir / "soft.aml"}}, "is the same file as"},
        {{{"-o", dir / "x.dsl"}, {"--override", dir / "tables" / ".." / "x.dsl"}}, "-o and --override"},
        {{{"-o", work / "dsdt.aml"}}, "lies inside the working folder"},
        {{{"-o", work / "sub" / "new.dsl"}}, "lies inside the working folder"},
        {{{"-o", dir / "tables"}}, "is a folder"},
        {{{"-o", dir / "nowhere" / "x.dsl"}}, "does not exist"},
        {{{"-o", dir / "tables" / "repaired.dsl"}, {"--override", dir / "tables" / "o.cpio"}}, ""},
        {{{"-o", "/dev/null"}, {"--override", "/dev/null"}}, ""},
        {{{"-o", "-"}}, ""},
    };
    for (const auto& c : cases) {
        const std::string problem = outputProblem(c.outputs, inputs, work);
        // An empty says expects no problem at all. Otherwise the problem text must contain says.
        if (*c.says) EXPECT_TRUE(has(problem, c.says)) << c.outputs[0].path << ": " << problem;
        else EXPECT_EQ(problem, "") << c.outputs[0].path;
    }
}

// A table file counts as an input together with the SSDT-signed files in its folder, and naming
// the folder gives the same list. Other signatures, text files and .dsl files are left out, and a
// .dsl named directly is the only input. firmwareInputFiles also accepts names without an
// extension.
TEST_F(Outputs, TheFilesARunReads) {
    fs::create_directories(dir / "m");
    writeFile(dir / "m" / "machine.bin", headerOnly("DSDT"));
    writeFile(dir / "m" / "ssdt1.dat", headerOnly("SSDT"));
    writeFile(dir / "m" / "FACP", headerOnly("FACP"));
    writeFile(dir / "m" / "notes.txt", "unrelated");
    writeFile(dir / "m" / "source.dsl", "DefinitionBlock");
    using Files = std::vector<fs::path>;
    EXPECT_EQ(inputFiles(dir / "m" / "machine.bin"), (Files{dir / "m" / "machine.bin", dir / "m" / "ssdt1.dat"}));
    EXPECT_EQ(inputFiles(dir / "m"), (Files{dir / "m" / "machine.bin", dir / "m" / "ssdt1.dat"}));
    EXPECT_EQ(inputFiles(dir / "m" / "source.dsl"), (Files{dir / "m" / "source.dsl"}));
    fs::create_directories(dir / "fw");
    writeFile(dir / "fw" / "DSDT", headerOnly("DSDT"));
    writeFile(dir / "fw" / "SSDT2", headerOnly("SSDT"));
    writeFile(dir / "fw" / "FACP", headerOnly("FACP"));
    EXPECT_EQ(firmwareInputFiles(dir / "fw" / "DSDT"), (Files{dir / "fw" / "DSDT", dir / "fw" / "SSDT2"}));
}

// corvane-cli refuses such outputs before it touches anything: exit 2, the
// tables and the working folder as they were.
TEST_F(Outputs, FixRefusesThemBeforeAnythingRuns) {
    fs::create_directories(dir / "tables");
    fs::create_directories(dir / "work");
    const std::string dsdt = headerOnly("DSDT"), ssdt = headerOnly("SSDT");
    writeFile(dir / "tables" / "DSDT.aml", dsdt);
    writeFile(dir / "tables" / "ssdt1.aml", ssdt);
    writeFile(dir / "work" / "dsdt.aml", "previous result");
    const std::string work = (dir / "work").string();
    // Each run pairs an input with an output that outputProblem refuses. The --firmware run reads
    // its DSDT from CORVANE_FIRMWARE_DSDT, which is set to the table input.
    const std::vector<std::vector<std::string>> runs = {
        {"fix", "--thorough", "--workdir", work, "tables", "-o", "tables/DSDT.aml"},
        {"fix", "--workdir", work, "tables", "--override", "tables/DSDT.aml"},
        {"fix", "--workdir", work, "tables/DSDT.aml", "-o", "tables/ssdt1.aml"},
        {"fix", "--workdir", work, "--firmware", "-o", "tables/DSDT.aml"},
        {"fix", "--workdir", work, "tables/DSDT.aml", "-o", "x.dsl", "--override", "x.dsl"},
        {"fix", "--workdir", work, "tables/DSDT.aml", "-o", "work/dsdt.aml"},
    };
    ::setenv("CORVANE_FIRMWARE_DSDT", (dir / "tables" / "DSDT.aml").c_str(), 1);
    // Every run must end with exit 2, leave both tables and the earlier result in the working
    // folder byte for byte, and create no x.dsl.
    for (const auto& args : runs) {
        RunResult r = cli(args);
        // args[3] and args[4] name the run in a failure message.
        EXPECT_EQ(r.exitStatus, 2) << args[3] << " " << args[4] << ": " << r.output;
        EXPECT_EQ(readFile(dir / "tables" / "DSDT.aml"), dsdt);
        EXPECT_EQ(readFile(dir / "tables" / "ssdt1.aml"), ssdt);
        EXPECT_EQ(readFile(dir / "work" / "dsdt.aml"), "previous result");
        EXPECT_FALSE(fs::exists(dir / "x.dsl"));
    }
    ::unsetenv("CORVANE_FIRMWARE_DSDT");
}

TEST_F(Outputs, FixWritesDevicesAndPipesInPlace) {
    fs::copy_file(kFixtures / "warnings.dsl", dir / "good.dsl");
    ASSERT_EQ(::mkfifo((dir / "source.fifo").c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = readFile(dir / "source.fifo"); });
    // The relative paths resolve inside dir, where good.dsl was copied. The source goes through
    // the FIFO and the override archive into /dev/null.
    RunResult r = cli({"fix", "--workdir", "w", "-o", "source.fifo", "--override", "/dev/null", "good.dsl"});
    reader.join();
    EXPECT_EQ(r.exitStatus, 0) << r.output;
    // Both special files keep their type after the run.
    EXPECT_TRUE(fs::is_fifo(dir / "source.fifo"));
    EXPECT_NE(received.find("DefinitionBlock"), std::string::npos) << received;
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(Outputs, AFullDiskLeavesTheEarlierOutputWhole) {
    // The source is large enough that its output cannot fit in the room the filler leaves.
    writeFile(dir / "big.dsl", testfolder::manyNamesSource());
    // The earlier output and a filler leave less room than the new source needs.
    RunResult r = testfolder::onSmallTmpfs(
        dir / "mnt", "16k",
        "printf 'earlier output' > \"$1/out.dsl\" && head -c 8192 /dev/zero > \"$1/filler\" && "
        "\"$2\" fix --workdir \"$3\" -o \"$1/out.dsl\" \"$4\"; s=$?; echo \"[$(cat \"$1/out.dsl\")]\"; ls -A \"$1\"; "
        "exit $s",
        {testfolder::kCli.string(), (dir / "w").string(), (dir / "big.dsl").string()}, dir);
    // The test is skipped where a private tmpfs cannot be mounted.
    if (testfolder::noPrivateMounts(r)) GTEST_SKIP() << "no private mounts here: " << r.output;
    EXPECT_EQ(r.exitStatus, 2) << r.output;
    EXPECT_TRUE(has(r.output, "No space left on device")) << r.output;
    // The bracketed contents show that out.dsl still holds the earlier output, and the listing
    // shows no temporary file beside filler and out.dsl.
    EXPECT_TRUE(has(r.output, "[earlier output]\nfiller\nout.dsl\n")) << r.output;
}

}  // namespace
}  // namespace corvane
