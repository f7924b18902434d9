// The firmware's tables for a user other than root: the reader that runs as
// root copies the DSDT and the SSDTs of its fixed folder and nothing else, and
// the program splits what it writes into a private folder; when the right to
// run it is not had, one message says what to do and nothing is touched.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <set>

#include "common/test_tables.h"
#include "core/firmwarecopy.h"
#include "test_folder.h"

namespace corvane {
namespace {

using testtables::Header;
using testtables::tableBytes;

// The reader built for tests, which reads the folder named by CORVANE_TEST_TABLES; the installed
// reader is checked against it below.
const fs::path kTestReader = CORVANE_TEST_READER;
const fs::path kInstalledReader = testfolder::kResources / kTableReader;

// Names of the folder's direct entries only; subfolders are not entered.
std::set<std::string> namesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// Writes a shell script readable, writable and runnable by its owner alone, replacing any other
// permission bits.
void executable(const fs::path& p, const std::string& script) {
    writeFile(p, script);
    fs::permissions(p, fs::perms::owner_all);
}

// Each test gets a fresh folder with a tables/dynamic subfolder and points the test reader at it
// through the environment. TearDown unsets the variable and removes everything so no test sees
// another's files.
class FakeTables : public ::testing::Test {
protected:
    void SetUp() override {
        root = testfolder::freshFolder("corvane tables");
        tables = root / "tables";
        fs::create_directories(tables / "dynamic");
        ::setenv("CORVANE_TEST_TABLES", tables.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("CORVANE_TEST_TABLES");
        fs::remove_all(root);
    }
    fs::path root, tables;
};

TEST_F(FakeTables, ReaderCopiesTheDsdtAndSsdtsInNumberOrderAndNothingElse) {
    const std::string dsdt = tableBytes("DSDT", "firmware dsdt");
    const std::string ssdt1 = tableBytes("SSDT", "one"), ssdt2 = tableBytes("SSDT", "two"),
                      ssdt10 = tableBytes("SSDT", "ten");
    writeFile(tables / "DSDT", dsdt);
    // SSDT10 is written before SSDT2 and SSDT1, so any output order that follows creation order or
    // name order shows up.
    writeFile(tables / "SSDT10", ssdt10);
    writeFile(tables / "SSDT2", ssdt2);
    writeFile(tables / "SSDT1", ssdt1);
    // None of these may come out.
    writeFile(tables / "FACP", tableBytes("FACP", "fixed"));
    writeFile(tables / "SSDTx", tableBytes("SSDT", "odd name"));
    writeFile(tables / "dynamic" / "SSDT6", tableBytes("SSDT", "loaded later"));
    writeFile(root / "secret", tableBytes("SSDT", "outside the folder"));
    fs::create_symlink(root / "secret", tables / "SSDT3");
    writeFile(tables / "SSDT4", tableBytes("SSDT", "cut", Header{.length = 4000}));
    writeFile(tables / "SSDT5", tableBytes("FACP", "named as an SSDT"));
    fs::create_directories(tables / "SSDT7");
    ASSERT_EQ(::mkfifo((tables / "SSDT8").c_str(), 0600), 0);  // opening it must not block

    // /usr/bin/env serves as the launcher, running the reader as the current user.
    const FirmwareTables t = copyFirmwareTables("/usr/bin/env", kTestReader);
    ASSERT_EQ(t.error, "");
    ASSERT_TRUE(t.copies);
    EXPECT_EQ(t.dsdt.filename(), "DSDT");
    const fs::path copies = t.dsdt.parent_path();
    // Copies are renumbered in number order from 1: SSDT1, SSDT2, then SSDT10 as SSDT3, so the
    // files' own numbers are not kept.
    EXPECT_EQ(namesIn(copies), (std::set<std::string>{"DSDT", "SSDT1", "SSDT2", "SSDT3"}));
    EXPECT_EQ(readFile(copies / "DSDT"), dsdt);
    EXPECT_EQ(readFile(copies / "SSDT1"), ssdt1);
    EXPECT_EQ(readFile(copies / "SSDT2"), ssdt2);
    EXPECT_EQ(readFile(copies / "SSDT3"), ssdt10);
    // The copies' folder is closed to group and others.
    EXPECT_EQ(fs::status(copies).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

TEST_F(FakeTables, ReaderTakesNoPathFromItsCaller) {
    Header fake, other;
    fake.oemId = "FAKEID";
    other.oemId = "OTHRID";
    writeFile(tables / "DSDT", tableBytes("DSDT", "", fake));
    writeFile(root / "DSDT", tableBytes("DSDT", "", other));
    // Any argument is refused, whatever it names, and nothing is copied.
    for (const std::string& arg : {root.string(), (root / "DSDT").string(), std::string("--tables=/etc")}) {
        // Each argument is refused with exit status 2 before anything is read, so neither OEM id
        // reaches the output.
        const RunResult r = runProgram(kTestReader, {arg}, root);
        EXPECT_EQ(r.exitStatus, 2) << arg;
        EXPECT_NE(r.output.find("takes no arguments"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("FAKEID"), std::string::npos);
        EXPECT_EQ(r.output.find("OTHRID"), std::string::npos);
    }
    // The installed build has no way to be pointed elsewhere: the fake
    // folder named in its environment is not read.
    const RunResult installed = runProgram(kInstalledReader, {}, root);
    EXPECT_EQ(installed.output.find("FAKEID"), std::string::npos);
    EXPECT_EQ(runProgram(kInstalledReader, {tables.string()}, root).exitStatus, 2);
}

TEST_F(FakeTables, AFolderWithoutDsdtIsAReadError) {
    writeFile(tables / "SSDT1", tableBytes("SSDT", "one"));
    const FirmwareTables t = copyFirmwareTables("/usr/bin/env", kTestReader);
    // The reader's own message, naming the folder, is carried inside the program's message.
    EXPECT_EQ(t.error, "The firmware´s tables could not be read: corvane-read-tables: " + tables.string() +
                           " holds no DSDT");
    EXPECT_FALSE(t.copies);
}

TEST_F(FakeTables, WithoutTheRightOneMessageSaysWhatToDo) {
    writeFile(tables / "DSDT", tableBytes("DSDT"));
    // Exit 126 stands for a dismissed request. The second script exits 127 with a message on
    // standard error, which is passed on as the reason.
    executable(root / "dismissed", "#!/bin/sh\nexit 126\n");
    executable(root / "refused", "#!/bin/sh\necho 'Error executing command as another user: Not authorized' >&2\n"
                                 "exit 127\n");
    struct Case {
        fs::path launcher, reader;
        std::string why;
    } cases[] = {
        {root / "dismissed", kTestReader, "the request was dismissed or refused"},
        {root / "refused", kTestReader, "Error executing command as another user: Not authorized"},
        {root / "no-such-pkexec", kTestReader, "no-such-pkexec could not be started"},
        {"/usr/bin/env", root / "no-such-reader", "the table reader " + (root / "no-such-reader").string() +
                                                      " is missing"},
    };
    for (const Case& c : cases) {
        const FirmwareTables t = copyFirmwareTables(c.launcher, c.reader);
        // Every launch failure produces the same message apart from the reason in parentheses, and
        // leaves no copies and no DSDT path.
        EXPECT_EQ(t.error, "The firmware´s tables are readable by root alone, and the right to read them was not "
                           "granted (" + c.why + "). Nothing was changed. To read them, run: sudo corvane-cli fix "
                           "--firmware");
        EXPECT_FALSE(t.copies);
        EXPECT_TRUE(t.dsdt.empty());
    }
}

TEST(SplitTables, OnlyWholeTablesTheDsdtFirst) {
    const std::string dsdt = tableBytes("DSDT", "d"), ssdt = tableBytes("SSDT", "s");
    struct Case {
        std::string stream, error;
    } cases[] = {
        {dsdt + ssdt + ssdt, ""},
        {"", "the reader wrote no table"},
        {ssdt + dsdt, "the reader´s output does not start with a DSDT"},
        {dsdt + tableBytes("FACP"), "the reader´s output holds a table other than an SSDT"},
        {dsdt + ssdt.substr(0, 20), "the reader´s output ends inside a table header"},
        {dsdt + ssdt.substr(0, ssdt.size() - 1), "the reader´s output holds a cut table"},
        {dsdt + tableBytes("SSDT", "", Header{.length = 8}), "the reader´s output holds a cut table"},
    };
    for (const Case& c : cases) {
        // Each case writes into its own temporary folder, removed when dir goes out of scope.
        QTemporaryDir dir;
        EXPECT_EQ(splitTables(c.stream, dir.path().toStdString()), c.error);
    }
}

}  // namespace
}  // namespace corvane
