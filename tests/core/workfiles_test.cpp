// Working files, the compiler programs and the compile driver, against real
// iasl runs on tiny tables, in working folders with awkward paths.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "core/acquire.h"
#include "core/compiler.h"
#include "core/layout.h"
#include "core/runner.h"
#include "core/workfiles.h"
#include "test_folder.h"

namespace corvane {
namespace {

using testfolder::kResources;
// Build-time folder of ASL fixtures; WorkFolder::fixture reads whole files from it.
const fs::path kFixtures = CORVANE_FIXTURES;

// A fresh working folder whose path holds spaces, quotes, $, a backslash and a line break.
class WorkFolder : public ::testing::Test {
protected:
    void SetUp() override {
        root = testfolder::freshFolder("corvane test");
        // The shared resources hold the real compilers; tests that need their own setting file or
        // their own compiler point a Folders at another folder instead.
        f.resources = kResources;
        // An apostrophe, double quotes, $HOME, a backslash and a line break each change meaning if
        // the path passes through a shell or is read line by line. The compile and acquisition
        // tests below pass only if the path reaches the programs unchanged.
        f.working = root / "it's \"a\" $HOME \\ dir\nnext";
        fs::create_directories(f.working);
    }
    // Removing root also removes the working folder nested inside it.
    void TearDown() override { fs::remove_all(root); }
    std::string fixture(const char* name) { return readFile(kFixtures / name); }
    fs::path root;
    Folders f;
};

TEST(WorkingText, LineEndsBecomeLfAndNothingElseChanges) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"a\r\nb\rc\nd", "a\nb\nc\nd"},
        {"\r\r\n\n", "\n\n\n"},
        {std::string("x\xA7\xff\0y\r", 6), std::string("x\xA7\xff\0y\n", 6)},
        {"", ""},
    };
    // Both \r\n and a lone \r become \n. In "\r\r\n\n" the first \r stands alone, then \r\n, then
    // \n, giving three \n. Bytes above 0x7F and the NUL pass through, which is why that case gives
    // an explicit length of 6: without it the literal would stop at the NUL.
    for (const auto& c : cases) EXPECT_EQ(withLfLineEnds(c.in), c.out);
}

// Of the six names only the four dsdt result files go; dsdt.dat looks like one of them but must
// stay.
TEST_F(WorkFolder, ClearRemovesOnlyTheFourWorkingFiles) {
    for (const char* n : {"dsdt.dsl", "dsdt.aml", "dsdt.orig.aml", "dsdt.orig.dsl", "keep.txt", "dsdt.dat"})
        writeFile(f.work(n), "x");
    clearWorkingFolder(f);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(f.working)) left.push_back(e.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted before comparing.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"dsdt.dat", "keep.txt"}));
    clearWorkingFolder(f);  // absent files are no error
    fs::remove_all(f.working);
    clearWorkingFolder(f);  // a missing working folder is created
    EXPECT_TRUE(fs::is_directory(f.working));
}

TEST_F(WorkFolder, CompilerSettingIsReadWholeAndWrittenBare) {
    // Resources are moved to the test's own root so setiasl is read and written there, not in the
    // shared resource folder.
    f.resources = root;
    EXPECT_EQ(readCompilerSetting(f), "iasl64");  // missing
    writeFile(f.resource("setiasl"), "");
    EXPECT_EQ(readCompilerSetting(f), "iasl64");  // empty
    writeFile(f.resource("setiasl"), "iasl32\n");
    // The content comes back as stored, trailing line break included, while the writer below
    // stores the bare name.
    EXPECT_EQ(readCompilerSetting(f), "iasl32\n");  // untrimmed
    writeCompilerSetting(f, "iasl32");
    EXPECT_EQ(readFile(f.resource("setiasl")), "iasl32");
}

// loadWorkingText returns the raw bytes, with no line-end change (\r\n, \r and 0xB4 survive), then
// deletes dsdt.dsl, so a second load has no file and throws FileError.
TEST_F(WorkFolder, LoadWorkingTextReadsBytesAndDeletesTheFile) {
    std::string bytes("A\r\nB\xB4\rC", 8);
    writeFile(f.work("dsdt.dsl"), bytes);
    EXPECT_EQ(loadWorkingText(f), bytes);
    EXPECT_FALSE(fs::exists(f.work("dsdt.dsl")));
    EXPECT_THROW(loadWorkingText(f), FileError);
}

// After each ASL Input: or AML Output: label, the spaces, path and working file name are cut,
// keeping what follows the name. In the third case other.dsl is no working name, so the cut runs
// on to the later dsdt.dsl and takes the rest of the text. With no working name after a label, as
// in the fourth case, nothing changes.
TEST(ReportShortening, RemovesPathsUpToTheFileNames) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"ASL Input:     /a b/dsdt.dsl -  676 bytes\nAML Output:    /a b/DSDT.aml -  36 bytes",
         "ASL Input: -  676 bytes\nAML Output: -  36 bytes"},
        {"AML Output:    /x/dsdt.aml - 1", "AML Output: - 1"},  // the name is matched caselessly
        {"ASL Input:  /x/other.dsl - 1\nsee /y/dsdt.dsl", "ASL Input:"},  // up to the next later name
        {"ASL Input:  /x/other.dsl - 1", "ASL Input:  /x/other.dsl - 1"},
        {"no labels here", "no labels here"},
    };
    for (const auto& c : cases) EXPECT_EQ(shortenReport(c.in), c.out) << c.in;
}

// Only the dsdt.aml path is replaced with ./dsdt.aml, in the header line and in the
// DefinitionBlock's first string; the date after it and a block with an empty name stay as they
// are.
TEST(Normalisation, HeaderAndDisassemblyLineNameTheWorkingTable) {
    std::string text =
        " * Disassembly of /tmp/a b/files/dsdt.aml, Sun Dec 13\n"
        "DefinitionBlock (\"/tmp/a b/files/dsdt.aml\", \"DSDT\", 1, \"X\", \"Y\", 1)\n"
        "DefinitionBlock (\"\", \"SSDT\", 1, \"X\", \"Y\", 1)\n";
    normaliseDisassembly(text);
    EXPECT_EQ(text,
              " * Disassembly of ./dsdt.aml, Sun Dec 13\n"
              "DefinitionBlock (\"./dsdt.aml\", \"DSDT\", 1, \"X\", \"Y\", 1)\n"
              "DefinitionBlock (\"\", \"SSDT\", 1, \"X\", \"Y\", 1)\n");
}

TEST(LegacyLayout, DropsNewerCommentsAndKeepsTheOthers) {
    std::string in =
        "DefinitionBlock (\"\", \"DSDT\", 2, \"C\", \"L\", 0x00000001)\n"
        "    External (GOSI, MethodObj)    // 1 Arguments\n"
        "    Method (_WAK, 1, NotSerialized)  // _WAK: Wake\r\n"
        "        Store (Zero, GOSV) /* \\GOSV */\n"
        "        Name (_HID, EisaId (\"PNP0100\") /* PC-class System Timer */)  // _HID: Hardware ID\n"
        "        Name (STR1, \"keep // _HID: x /* \\GOSI */ y\")\n"
        "                0x0040,             // Range Minimum\n"
        "            /* 0000 */  0x01, 0x02  // ..\n"
        "        Notify (\\_SB.TMR, 0x02) // Device Wake\n"
        "/*\n * Disassembly of x.aml // _HID: kept in the header\n */\n";
    std::string out = toLegacyLayout(in, "dsdt.aml");
    EXPECT_EQ(out,
              "DefinitionBlock (\"dsdt.aml\", \"DSDT\", 2, \"C\", \"L\", 0x00000001)\n"
              "    External (GOSI, MethodObj)    // 1 Arguments\n"
              "    Method (_WAK, 1, NotSerialized)\r\n"
              "        Store (Zero, GOSV)\n"
              "        Name (_HID, EisaId (\"PNP0100\"))\n"
              "        Name (STR1, \"keep // _HID: x /* \\GOSI */ y\")\n"
              "                0x0040,             // Range Minimum\n"
              "            /* 0000 */  0x01, 0x02  // ..\n"
              "        Notify (\\_SB.TMR, 0x02)\n"
              "/*\n * Disassembly of x.aml // _HID: kept in the header\n */\n");
}

TEST_F(WorkFolder, CompilerProgramsKeepTheirContract) {
    // Compile a table whose header names another file: it lands as dsdt.aml.
    writeFile(f.work("dsdt.dsl"), fixture("layout.dsl"));
    for (const char* bin : {"iasl64", "iasl32"}) {
        // Each compiler's output is removed first, so the exists check sees this run's table and
        // not the previous one's.
        removeFile(f.work("dsdt.aml"));
        // The compiler runs with the working folder as its current folder and gets the source path
        // as one argument.
        RunResult r = runProgram(compilerPath(f, bin), {f.work("dsdt.dsl").string()}, f.working);
        ASSERT_EQ(r.exitStatus, 0) << r.output;
        EXPECT_TRUE(fs::exists(f.work("dsdt.aml"))) << bin;
        EXPECT_FALSE(fs::exists(f.work("layout.aml")));
    }
    // The source is deleted so the dsdt.dsl read below can only be the disassembler's.
    removeFile(f.work("dsdt.dsl"));
    RunResult r = disassemble(f, "iasl64", f.work("dsdt.aml"));
    ASSERT_EQ(r.exitStatus, 0) << r.output;
    std::string dsl = readFile(f.work("dsdt.dsl"));
    EXPECT_NE(dsl.find("DefinitionBlock (\"dsdt.aml\", \"DSDT\""), std::string::npos) << dsl;
    EXPECT_NE(dsl.find("Method (_WAK, 1, NotSerialized)\n"), std::string::npos) << dsl;
    EXPECT_NE(dsl.find("Name (_HID, EisaId (\"PNP0100\"))\n"), std::string::npos) << dsl;
    EXPECT_NE(dsl.find("Store (Zero, GOSV)\n"), std::string::npos) << dsl;       // no resolved path
    EXPECT_NE(dsl.find("Notify (TMR, 0x02)\n"), std::string::npos) << dsl;
    EXPECT_NE(dsl.find("// Range Minimum"), std::string::npos);
    EXPECT_NE(dsl.find("/* 0000 */"), std::string::npos);
    EXPECT_NE(dsl.find("// 1 Arguments"), std::string::npos);
    EXPECT_NE(dsl.find("\"keep // _HID: this /* GOSI */ text\""), std::string::npos);
    EXPECT_NE(dsl.find("Disassembly of"), std::string::npos);
    // Neither the _WAK comment nor the Notify comment may survive the real disassembler's output.
    EXPECT_EQ(dsl.find("Wake"), std::string::npos);
    EXPECT_NE(dsl.find("Store (GOSI (One), GOSV)"), std::string::npos);
}

TEST_F(WorkFolder, SuccessWithWarningsReloadsTheNormalisedDisassembly) {
    writeWorkingText(f, fixture("warnings.dsl"));
    std::string text = "old";
    // The text starts as "old", so a reload shows up as a change.
    CompileOutcome o = compileWorkingText(f, "iasl64", text);
    ASSERT_TRUE(o.success) << o.report;
    EXPECT_TRUE(o.textReloaded);
    EXPECT_NE(o.report.find("Warning"), std::string::npos);
    EXPECT_NE(o.report.find("ASL Input: -"), std::string::npos) << o.report;
    // The working path, with its odd characters, must be gone from the report after shortening.
    EXPECT_EQ(o.report.find(f.working.string()), std::string::npos);
    EXPECT_TRUE(fs::exists(f.work("dsdt.aml")));
    EXPECT_TRUE(fs::exists(f.work("dsdt.dsl")));
    EXPECT_NE(text.find("DefinitionBlock (\"./dsdt.aml\""), std::string::npos) << text.substr(0, 800);
    EXPECT_NE(text.find("Disassembly of ./dsdt.aml"), std::string::npos);
    EXPECT_NE(text.find("Method (_WAK, 1, NotSerialized)"), std::string::npos);
}

TEST_F(WorkFolder, FailureDeletesTheOutputsAndKeepsTheText) {
    writeWorkingText(f, fixture("broken.dsl"));
    // A stale dsdt.aml from an earlier run must be deleted on failure too, not only the new
    // outputs.
    writeFile(f.work("dsdt.aml"), "stale");
    writeFile(f.work("dsdt.orig.dsl"), "orig");
    std::string text = "repaired text";
    CompileOutcome o = compileWorkingText(f, "iasl64", text);
    EXPECT_FALSE(o.success);
    EXPECT_NE(o.report.find("Error"), std::string::npos);
    EXPECT_EQ(text, "repaired text");
    EXPECT_FALSE(fs::exists(f.work("dsdt.aml")));
    EXPECT_FALSE(fs::exists(f.work("dsdt.dsl")));
    EXPECT_TRUE(fs::exists(f.work("dsdt.orig.dsl")));
}

TEST_F(WorkFolder, CompileHackKeepsTheTextAndMissingCompilerFails) {
    writeWorkingText(f, fixture("warnings.dsl"));
    CompileOutcome o = compileHacked(f, "iasl32");
    EXPECT_TRUE(o.success) << o.report;
    EXPECT_TRUE(fs::exists(f.work("dsdt.dsl")));  // the disassembly of the new table
    writeWorkingText(f, fixture("warnings.dsl"));
    std::string text = "kept";
    // An unknown compiler name fails through the same path as a compile error: the report names
    // the program and the caller's text is kept.
    o = compileWorkingText(f, "no-such-compiler", text);
    EXPECT_FALSE(o.success);
    EXPECT_NE(o.report.find("no-such-compiler"), std::string::npos);
    EXPECT_EQ(text, "kept");
}

TEST_F(WorkFolder, AcquisitionKeepsTheUntouchedCopyAndNeverTouchesTheInput) {
    // An ASL source: bytes unchanged, copy kept.
    fs::path src = root / "table.dsl";
    // A \r\n is appended so the test shows that an ASL source is loaded without line-end
    // conversion and copied to dsdt.orig.dsl byte for byte.
    std::string asl = fixture("warnings.dsl") + "\r\n";
    writeFile(src, asl);
    std::string text;
    Acquisition a = acquireFile(f, "iasl64", src, text);
    EXPECT_TRUE(a.loaded);
    EXPECT_EQ(text, asl);
    EXPECT_EQ(readFile(f.work("dsdt.orig.dsl")), asl);
    EXPECT_FALSE(fs::exists(f.work("dsdt.dsl")));

    // A compiled table named in capitals with a suffix still counts as compiled.
    writeWorkingText(f, fixture("warnings.dsl"));
    ASSERT_TRUE(compileHacked(f, "iasl64").success);
    fs::path aml = root / "DSDT.AML.bak";
    // The table is copied outside the working folder so the test can check that the input file
    // keeps its bytes.
    fs::copy_file(f.work("dsdt.aml"), aml);
    std::string amlBytes = readFile(aml);
    a = acquireFile(f, "iasl64", aml, text);
    EXPECT_TRUE(a.disassembled);
    EXPECT_TRUE(a.loaded);
    EXPECT_NE(text.find("Method (_WAK, 1, NotSerialized)"), std::string::npos);
    EXPECT_EQ(readFile(f.work("dsdt.orig.aml")), amlBytes);
    EXPECT_EQ(readFile(aml), amlBytes);

    // A file that is no table is refused before anything is run or cleared.
    fs::path junk = root / "junk.aml";
    writeFile(junk, "not a table");
    text = "previous";
    // The junk file is refused, and dsdt.orig.aml still holds the earlier table, so the working
    // folder was not cleared.
    a = acquireFile(f, "iasl64", junk, text);
    EXPECT_FALSE(a.loaded);
    EXPECT_FALSE(a.disassembled);
    EXPECT_NE(a.error.find("not an ACPI table"), std::string::npos) << a.error;
    EXPECT_EQ(text, "previous");
    EXPECT_EQ(readFile(junk), "not a table");
    EXPECT_EQ(readFile(f.work("dsdt.orig.aml")), amlBytes);

    // A table whose disassembly is too large to repair (a disassembler that
    // writes one) is refused in a sentence, and the working folder kept.
    Folders big = f;
    big.resources = root / "big";
    fs::create_directories(big.resources);
    // The fake disassembler makes a 65 MiB dsdt.dsl, one MiB over the 64 MiB limit named in the
    // error; owner_all makes the script executable.
    writeFile(big.resources / "iasl64", "#!/bin/sh\ntruncate -s 65M dsdt.dsl\n");
    fs::permissions(big.resources / "iasl64", fs::perms::owner_all);
    // big shares the working folder with f and differs only in resources, so this run still uses
    // the fake iasl64.
    a = acquireFile(big, "iasl64", aml, text);
    EXPECT_FALSE(a.loaded);
    EXPECT_EQ(a.error, "the table's disassembly is larger than 64 MiB, more than any real table's");
    EXPECT_EQ(readFile(f.work("dsdt.orig.aml")), amlBytes);
}

// A source that reads other files is not compiled: the compiler would print
// their lines. Directives in comments and strings read nothing.
TEST(SourceIncludes, EveryFormThatReadsAFileIsFoundAndNothingElse) {
    struct Case {
        const char* text;
        const char* says;  // empty: nothing is read
    } cases[] = {
        {"DefinitionBlock (\"\", \"DSDT\", 2, \"\", \"\", 1)\n{\n    Include (\"/etc/passwd\")\n}\n",
         "it includes another file on line 3, and only a source that holds the whole table is compiled"},
        {"{\n  include(\"x\")", "it includes another file on line 2"},
        {"#include \"secret\"\n", "it includes another file on line 1"},
        {"\n\n  #include <secret>\n", "it includes another file on line 3"},
        {"#includebuffer \"id_rsa\" KEYB\n", "it includes another file on line 1"},
        {"// Include (\"x\")\n/* #include \"y\" */\nName (S, \"Include (z)\")\n", ""},
        {"Name (INCL, One)\nMethod (INCLUDE)\n", ""},
    };
    // includeProblem returns an empty string when nothing is read, otherwise a sentence naming the
    // 1-based line. Expected sentences are compared as prefixes, so the first case also pins the
    // text that follows.
    for (const auto& c : cases) {
        const std::string why = includeProblem(c.text);
        if (*c.says == '\0') EXPECT_EQ(why, "") << c.text;
        else EXPECT_EQ(why.substr(0, std::string(c.says).size()), c.says) << c.text;
    }
}

TEST_F(WorkFolder, FirmwareAcquisition) {
    writeWorkingText(f, fixture("warnings.dsl"));
    ASSERT_TRUE(compileHacked(f, "iasl64").success);
    fs::path table = root / "DSDT";
    // The table is saved under the bare name DSDT, with no suffix.
    fs::copy_file(f.work("dsdt.aml"), table);
    std::string text;
    Acquisition a = acquireFirmware(f, "iasl64", text, table);
    EXPECT_TRUE(a.loaded) << a.error;
    EXPECT_NE(text.find("Method (_WAK"), std::string::npos);
    EXPECT_TRUE(fs::exists(f.work("dsdt.orig.dsl")));
    // After a firmware acquisition only the untouched dsdt.orig.dsl stays; neither dsdt.dat nor
    // dsdt.aml is left behind.
    EXPECT_FALSE(fs::exists(f.work("dsdt.dat")));
    EXPECT_FALSE(fs::exists(f.work("dsdt.aml")));

    text = "stale";
    // A path that does not exist fails with a could-not-be-read error and leaves the caller's text
    // unchanged.
    a = acquireFirmware(f, "iasl64", text, root / "missing");
    EXPECT_FALSE(a.loaded);
    EXPECT_NE(a.error.find("could not be read"), std::string::npos);
    EXPECT_EQ(text, "stale");
}

}  // namespace
}  // namespace corvane
