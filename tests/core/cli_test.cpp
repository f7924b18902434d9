// corvane-cli as a user runs it: exit codes, messages, files left behind.
#include <gtest/gtest.h>

#include "common/test_tables.h"
#include "core/runner.h"
#include "core/workfiles.h"
#include "core/worklock.h"
#include "test_folder.h"

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <functional>
#include <cstdlib>
#include <thread>

#include <QByteArray>
#include <QProcess>
#include <QtGlobal>

namespace corvane {
namespace {

using testfolder::kCli;
const fs::path kFixtures = CORVANE_FIXTURES;

class Cli : public testfolder::InFolder {
protected:
    Cli() : InFolder("corvane cli $x") {}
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
        {{"repair", "/dev/zero", "out.dsl"}, 2, "is too large: more than 67108864 bytes"},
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
    EXPECT_EQ(readFile(dir / "out.dsl"),
              "DefinitionBlock (\"./DSDT.aml\", \"DSDT\", 1, \"NOBODY\", \"NOTHING\", 1)\n{\n  Name (ZZZZ, 0x01)\n}\n");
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

}

// A real compiled DSDT, made from a fixture with the bundle's compiler.
std::string compiledTable(const fs::path& dir) {
    std::string report;
    const std::string table = testtables::compiledTable(dir, "compile_me", readFile(kFixtures / "warnings.dsl"), false, &report);
    EXPECT_FALSE(table.empty()) << report;
    return table;
}

TEST_F(Cli, InputThatIsNoTableIsRefusedAndTheLastResultsStay) {
    const fs::path work = dir / "work";
    const std::string table = compiledTable(dir);
    writeFile(dir / "good.aml", table);
    RunResult r = cli({"fix", "--workdir", work.string(), "good.aml"});
    ASSERT_EQ(r.exitStatus, 0) << r.output;
    const std::string result = readFile(work / "dsdt.aml");

    std::string facp = table;
    facp.replace(0, 4, "FACP");
    // A real table followed by bytes that read as a second table of 1.3 GB.
    std::string trailer = "SSDT" + std::string("\x00\x00\x00\x50", 4) + std::string(47, '\x01');
    std::string random;
    for (int i = 0; i < 64; ++i) random += char((i * 151 + 7) & 0xff);
    struct Case {
        const char* name;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"empty.aml", "", "the file is empty"},
        {"empty.dsl", "", "the file is empty"},
        {"garbage.aml", "this is not a table at all, only text of some length", "not an ACPI table"},
        {"short.aml", "DSDT\x10", "not an ACPI table"},
        {"facp.aml", facp, "signature FACP"},
        {"two.aml", table + trailer, "declares"},
        {"cut.aml", table.substr(0, table.size() - 5), "declares"},
        // Neither a table nor ASL source, whatever the name says.
        {"random.bin", random, "neither an ACPI table nor ASL source"},
        {"facp.bin", facp, "signature FACP"},
        {"notes.txt", "These are notes about the machine.\n", "neither an ACPI table nor ASL source"},
        {"cutdump.txt", "DSDT @ 0x0000000000000000\n    0000: 44 53 44 54 64 00 00 00 02 00 43 4F 52 56 4E 45\n",
         "holds no whole DSDT"},
    };
    for (const auto& c : cases) {
        writeFile(dir / c.name, c.bytes);
        r = cli({"fix", "--workdir", work.string(), c.name});
        EXPECT_EQ(r.exitStatus, 2) << c.name << ": " << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.name << ": " << r.output;
        EXPECT_EQ(r.output.find("Compiled"), std::string::npos) << c.name;
        EXPECT_EQ(readFile(dir / c.name), c.bytes);
        EXPECT_EQ(readFile(work / "dsdt.aml"), result) << c.name;
        EXPECT_EQ(readFile(work / "dsdt.orig.aml"), table) << c.name;
    }
    fs::create_directories(dir / "folder.aml");
    r = cli({"fix", "--workdir", work.string(), "folder.aml"});
    EXPECT_EQ(r.exitStatus, 2) << r.output;
    EXPECT_EQ(readFile(work / "dsdt.aml"), result);

    // Whole headers the disassembler cannot read: its report, exit 2, nothing
    // compiled, the last results kept; plain or thorough.
    struct Unreadable {
        const char* name;
        std::string body;
        const char* says;
        bool crashingCompiler;
    } unreadable[] = {
        {"scope.aml", std::string("\x10\x0f\x5c\x2f\x03", 5), "Could not parse ACPI tables", false},
        {"header.aml", "", "does not end by closing its DefinitionBlock", false},
        {"filler.aml", std::string(64, '\xaa'), "Could not parse ACPI tables", false},
        // Debian's iasl reads past the end of this method and often, but not
        // always, dies of it: a compiler that always crashes stands in for it.
        {"crash.aml", std::string("\x14\xff\xff\xff\x0f", 5), "iasl crashed (signal 11)", true},
    };
    writeFile(dir / "iasl", "#!/bin/sh\nkill -SEGV $$\n");
    fs::permissions(dir / "iasl", fs::perms::owner_all);
    for (const auto& u : unreadable) {
        const std::string bytes = testtables::tableBytes("DSDT", u.body, {.oemTableId = "GARBAGE!"});
        writeFile(dir / u.name, bytes);
        for (const char* mode : {"--guard", "--thorough"}) {
            if (u.crashingCompiler) ::setenv("CORVANE_IASL", (dir / "iasl").c_str(), 1);
            r = cli({"fix", mode, "--workdir", work.string(), u.name});
            if (u.crashingCompiler) ::unsetenv("CORVANE_IASL");
            EXPECT_EQ(r.exitStatus, 2) << u.name << " " << mode << ": " << r.output;
            EXPECT_NE(r.output.find(u.says), std::string::npos) << u.name << " " << mode << ": " << r.output;
            EXPECT_NE(r.output.find("could not be disassembled"), std::string::npos) << u.name << ": " << r.output;
            EXPECT_EQ(readFile(dir / u.name), bytes);
            EXPECT_EQ(readFile(work / "dsdt.aml"), result) << u.name << " " << mode;
            EXPECT_EQ(readFile(work / "dsdt.orig.aml"), table) << u.name << " " << mode;
        }
    }
}

// A source that includes another file is refused before anything runs, in
// every command that compiles, and none of that file's lines is printed.
TEST_F(Cli, ASourceThatIncludesAnotherFileIsNotCompiled) {
    const fs::path work = dir / "work";
    writeFile(dir / "good.dsl", readFile(kFixtures / "warnings.dsl"));
    RunResult r = cli({"fix", "--workdir", work.string(), "good.dsl"});
    ASSERT_EQ(r.exitStatus, 0) << r.output;
    const std::string result = readFile(work / "dsdt.aml");
    writeFile(dir / "secret", "password = hunter2\n");
    std::string source = readFile(kFixtures / "warnings.dsl");
    source.insert(source.find('{') + 1, "\n    Include (\"" + (dir / "secret").string() + "\")");
    writeFile(dir / "reads.dsl", source);
    const std::vector<std::string> commands[] = {
        {"fix", "--workdir", work.string(), "reads.dsl"},
        {"fix", "--thorough", "--workdir", work.string(), "reads.dsl"},
        {"hack", "--compile", "--workdir", work.string(), "reads.dsl", (dir / "out.dsl").string()},
    };
    for (const auto& c : commands) {
        r = cli(c);
        EXPECT_EQ(r.exitStatus, 2) << c[1] << ": " << r.output;
        EXPECT_NE(r.output.find("it includes another file on line 3"), std::string::npos) << c[1] << ": " << r.output;
        EXPECT_EQ(r.output.find("hunter2"), std::string::npos) << c[1] << ": " << r.output;
        EXPECT_EQ(readFile(work / "dsdt.aml"), result) << c[1];
    }
}

// A DSDT the disassembler cannot read is not tried again with fewer SSDTs:
// no set of them makes it readable. (The same holds for one it ran out of
// time on: a time-out is no conflict between SSDTs.)
TEST_F(Cli, AnUnreadableDsdtIsNotRetriedWithFewerSsdts) {
    writeFile(dir / "iasl", "#!/bin/sh\necho run >> '" + (dir / "runs").string() + "'\nexit 1\n");
    fs::permissions(dir / "iasl", fs::perms::owner_all);
    fs::create_directories(dir / "tables");
    writeFile(dir / "tables" / "DSDT.aml", testtables::tableBytes("DSDT"));
    for (int i = 1; i <= 6; ++i)
        writeFile(dir / "tables" / ("ssdt" + std::to_string(i) + ".aml"),
                  testtables::tableBytes("SSDT", {}, {.oemRevision = std::uint32_t(i)}));
    ::setenv("CORVANE_IASL", (dir / "iasl").c_str(), 1);
    RunResult r = cli({"fix", "--thorough", "--workdir", (dir / "work").string(), "tables"});
    ::unsetenv("CORVANE_IASL");
    EXPECT_EQ(r.exitStatus, 2) << r.output;
    EXPECT_NE(r.output.find("could not be disassembled"), std::string::npos) << r.output;
    // The DSDT alone and with every SSDT, at once; nothing after.
    EXPECT_EQ(readFile(dir / "runs"), "run\nrun\n");
}

TEST_F(Cli, InputInsideTheWorkingFolderIsReadBeforeTheFolderIsCleared) {
    const std::string source = readFile(kFixtures / "warnings.dsl");
    // cd d; corvane-cli fix --workdir . dsdt.dsl
    writeFile(dir / "dsdt.dsl", source);
    RunResult r = cli({"fix", "--workdir", ".", "dsdt.dsl"});
    EXPECT_EQ(r.exitStatus, 0) << r.output;
    EXPECT_EQ(readFile(dir / "dsdt.orig.dsl"), source);
    EXPECT_NE(r.output.find("its bytes are kept as dsdt.orig.dsl"), std::string::npos) << r.output;

    // A rerun on the previous result: that table is the new untouched copy.
    const std::string previous = readFile(dir / "dsdt.aml");
    r = cli({"fix", "--workdir", dir.string(), (dir / "dsdt.aml").string()});
    EXPECT_EQ(r.exitStatus, 0) << r.output;
    EXPECT_EQ(readFile(dir / "dsdt.orig.aml"), previous);
    EXPECT_TRUE(fs::exists(dir / "dsdt.aml"));
}

// Two runs that compile in one working folder, through a compiler that notes
// in a log when it starts (with the number of verdicts the first run has
// written by then) and when it ends. The first run's compiler waits until the
// second run is blocked on the lock, or has started a compile of its own.
// The first run's standard output is a pipe the test keeps full: once its
// compile is done the first run is held up writing its verdict. Until the test
// reads that verdict, the second run must still wait for the folder; a run
// that let the folder go before its verdict was out would be found here,
// however fast the machine.
TEST_F(Cli, ASecondRunOnTheSameFolderStartsAfterTheFirstsVerdict) {
    const fs::path work = dir / "work";
    writeFile(dir / "good.dsl", readFile(kFixtures / "warnings.dsl"));
    writeFile(dir / "iasl",
              "#!/bin/sh\n"
              "echo \"$RUN starts\" >> \"$EVENTS\"\n"
              "if [ -n \"$GATE\" ]; then while [ ! -e \"$GATE\" ]; do sleep 0.01; done; fi\n"
              "iasl \"$@\"; status=$?\n"
              "echo \"$RUN ends\" >> \"$EVENTS\"\n"
              "exit $status\n");
    fs::permissions(dir / "iasl", fs::perms::owner_all);
    const QStringList fix{"fix", "--workdir", QString::fromStdString(work.string()), "good.dsl"};
    const QStringList hack{"hack", "--compile", "--workdir", QString::fromStdString(work.string()), "good.dsl", "hacked.dsl"};
    struct Case {
        const char* what;
        QStringList first, second;
    } cases[] = {{"fix, then hack --compile", fix, hack}, {"hack --compile, then fix", hack, fix}};

    auto events = [this] { return fs::exists(dir / "events") ? readFile(dir / "events") : std::string(); };
    // Is `pid` waiting for a lock? (A waiter's line in /proc/locks reads "N: -> FLOCK ... PID ...".)
    auto blockedOnALock = [](qint64 pid) {
        const std::string locks = readFile("/proc/locks");
        size_t at = 0;
        while ((at = locks.find("->", at)) != std::string::npos) {
            const size_t end = locks.find('\n', at);
            if (locks.substr(at, end - at).find(" " + std::to_string(pid) + " ") != std::string::npos) return true;
            at = end;
        }
        return false;
    };
    // Where `pid` waits: "pipe_write" (or "pipe_wait" on older kernels) when
    // it is held up writing into a full pipe; "0" where the kernel does not say.
    auto waitsIn = [](qint64 pid) {
        try {
            return readFile("/proc/" + std::to_string(pid) + "/wchan");
        } catch (const FileError&) {
            return std::string("(gone)");
        }
    };
    auto until = [](const std::function<bool()>& done) {
        for (int i = 0; i < 1000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return done();
    };
    for (const auto& c : cases) {
        removeFile(dir / "events");
        removeFile(dir / "gate");
        const fs::path pipe = dir / "first.out";
        removeFile(pipe);
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        auto drain = [reader] {
            std::string got;
            char buf[4096];
            for (ssize_t n; (n = ::read(reader, buf, sizeof buf)) > 0;) got.append(buf, size_t(n));
            return got;
        };
        auto start = [&](QProcess& p, const QString& run, const QStringList& args) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("CORVANE_IASL", QString::fromStdString((dir / "iasl").string()));
            env.insert("RUN", run);
            env.insert("EVENTS", QString::fromStdString((dir / "events").string()));
            if (run == "first") env.insert("GATE", QString::fromStdString((dir / "gate").string()));
            p.setProcessEnvironment(env);
            p.setWorkingDirectory(QString::fromStdString(dir.string()));
            p.setStandardOutputFile(QString::fromStdString((dir / (run.toStdString() + ".out")).string()));
            p.start(QString::fromStdString(kCli.string()), args);
            return p.waitForStarted();
        };
        QProcess first, second;
        ASSERT_TRUE(start(first, "first", c.first));
        ASSERT_TRUE(until([&] { return events().find("first starts") != std::string::npos; })) << c.what;
        // The first run holds the folder now. What it printed before is taken,
        // and the pipe is filled up: its next line will have to wait.
        std::string firstOutput = drain();
        {
            const int filler = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            ASSERT_GE(filler, 0);
            ::fcntl(filler, F_SETPIPE_SZ, 4096);
            const std::string bytes(65536, '#');
            while (::write(filler, bytes.data(), bytes.size()) > 0) {
            }
            ::close(filler);
        }
        ASSERT_TRUE(start(second, "second", c.second));
        ASSERT_TRUE(until([&] {
            return blockedOnALock(second.processId()) || events().find("second starts") != std::string::npos;
        })) << c.what;
        writeFile(dir / "gate", "");
        if (until([&] { return waitsIn(first.processId()).find("pipe_w") != std::string::npos; })) {
            EXPECT_TRUE(blockedOnALock(second.processId())) << c.what << ": the second run went on before the verdict";
            EXPECT_EQ(events().find("second starts"), std::string::npos) << c.what << ": " << events();
        } else if (const std::string where = waitsIn(first.processId()); where != "0") {
            ADD_FAILURE() << c.what << ": the first run never wrote its verdict; it waits in " << where;
        }  // else the kernel does not say where a process waits: the order of the events below is all there is
        // The verdict is read; then the second run goes on.
        while (first.state() != QProcess::NotRunning) {
            firstOutput += drain();
            first.waitForFinished(10);
        }
        firstOutput += drain();
        ::close(reader);
        ASSERT_TRUE(second.waitForFinished(20000)) << c.what;
        EXPECT_NE(firstOutput.find("\nCompiled: "), std::string::npos) << c.what << ": " << firstOutput;
        // Each run compiles, then disassembles the table it made.
        EXPECT_EQ(events(),
                  "first starts\nfirst ends\nfirst starts\nfirst ends\n"
                  "second starts\nsecond ends\nsecond starts\nsecond ends\n")
            << c.what;
        EXPECT_EQ(first.exitCode(), 0) << c.what << first.readAllStandardError().toStdString();
        EXPECT_EQ(second.exitCode(), 0) << c.what;
        EXPECT_NE(second.readAllStandardError().toStdString().find(
                      "another run is using the working folder; waiting for it to finish..."),
                  std::string::npos)
            << c.what;
    }
    // Neither run holds the folder once it has ended.
    WorkingFolderLock after(work);
    EXPECT_TRUE(after.tryLock());
}

TEST_F(Cli, AnInterruptedRunLeavesNoCompilerRunning) {
    // A compiler that hangs, telling its process id first (the file appears whole).
    writeFile(dir / "hang", "#!/bin/sh\necho $$ > '" + (dir / "pid.part").string() + "'\nmv '" +
                                (dir / "pid.part").string() + "' '" + (dir / "pid").string() + "'\nexec sleep 300\n");
    fs::permissions(dir / "hang", fs::perms::owner_all);
    writeFile(dir / "good.dsl", readFile(kFixtures / "warnings.dsl"));
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CORVANE_IASL", QString::fromStdString((dir / "hang").string()));
    run.setProcessEnvironment(env);
    run.setWorkingDirectory(QString::fromStdString(dir.string()));
    run.start(QString::fromStdString(kCli.string()),
              {"fix", "--workdir", QString::fromStdString((dir / "work").string()), "good.dsl"});
    ASSERT_TRUE(run.waitForStarted());
    for (int i = 0; i < 500 && !fs::exists(dir / "pid"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(fs::exists(dir / "pid"));
    const std::string pid = readFile(dir / "pid").substr(0, readFile(dir / "pid").find('\n'));
    auto running = [&pid] {
        try {
            const std::string stat = readFile("/proc/" + pid + "/stat");
            return stat[stat.rfind(')') + 2] != 'Z';
        } catch (const FileError&) {
            return false;
        }
    };
    ASSERT_TRUE(running()) << "no compiler " << pid;
    run.kill();
    run.waitForFinished();
    for (int i = 0; i < 500 && running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(running()) << "the compiler " << pid << " outlived the command line";
}

// Interrupted while its compiler hangs in a scratch folder that holds copies
// of the machine's tables: the command line stops it, removes the folder and
// ends by the signal.
TEST_F(Cli, AnInterruptedRunLeavesNoScratchFolderBehind) {
    writeFile(dir / "hang", "#!/bin/sh\ntouch '" + (dir / "started").string() + "'\nexec sleep 300\n");
    fs::permissions(dir / "hang", fs::perms::owner_all);
    fs::create_directories(dir / "tables");
    writeFile(dir / "tables" / "DSDT.aml", testtables::tableBytes("DSDT"));
    writeFile(dir / "tables" / "ssdt1.aml", testtables::tableBytes("SSDT"));
    for (int sig : {SIGINT, SIGTERM}) {
        const fs::path tmp = dir / ("tmp" + std::to_string(sig));
        fs::create_directories(tmp);
        removeFile(dir / "started");
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("CORVANE_IASL", QString::fromStdString((dir / "hang").string()));
        env.insert("TMPDIR", QString::fromStdString(tmp.string()));
        run.setProcessEnvironment(env);
        run.setWorkingDirectory(QString::fromStdString(dir.string()));
        run.start(QString::fromStdString(kCli.string()),
                  {"fix", "--thorough", "--workdir", QString::fromStdString((dir / "work").string()), "tables"});
        ASSERT_TRUE(run.waitForStarted());
        for (int i = 0; i < 500 && !fs::exists(dir / "started"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(fs::exists(dir / "started")) << run.readAll().toStdString();
        EXPECT_FALSE(fs::is_empty(tmp));  // the tables' copies, while the compiler hangs
        ::kill(pid_t(run.processId()), sig);
        ASSERT_TRUE(run.waitForFinished(20000));
        EXPECT_EQ(run.exitStatus(), QProcess::CrashExit) << sig;
        EXPECT_EQ(run.exitCode(), sig);
        EXPECT_TRUE(fs::is_empty(tmp)) << sig << ": " << fs::directory_iterator(tmp)->path();
    }
}

TEST_F(Cli, WorkingFolderThatCannotBeWrittenIsNamed) {
    writeFile(dir / "good.dsl", readFile(kFixtures / "warnings.dsl"));
    writeFile(dir / "plain", "a file");
    RunResult r = cli({"fix", "--workdir", (dir / "plain" / "work").string(), "good.dsl"});
    EXPECT_EQ(r.exitStatus, 2) << r.output;
    EXPECT_NE(r.output.find("The working folder " + (dir / "plain" / "work").string() + " cannot be created"),
              std::string::npos) << r.output;

    // A read-only file system (a private mount, gone with the command).
    const fs::path ro = dir / "ro";
    r = testfolder::onPrivateTmpfs(ro, "ro", "exec \"$2\" fix --workdir \"$1\" \"$3\"",
                                   {kCli.string(), (dir / "good.dsl").string()}, dir);
    if (testfolder::noPrivateMounts(r)) GTEST_SKIP() << "no private mounts here: " << r.output;
    EXPECT_EQ(r.exitStatus, 2) << r.output;
    EXPECT_NE(r.output.find("The working folder " + ro.string() + " cannot be written: Read-only file system"),
              std::string::npos) << r.output;
}

TEST_F(Cli, FullDiskIsAFailureThatSaysWhy) {
    writeFile(dir / "big.dsl", testfolder::manyNamesSource());
    // Room for the untouched copy and the repaired text, not for the compile's files.
    RunResult r = testfolder::onSmallTmpfs(dir / "mnt", "24k", "exec \"$2\" fix --workdir \"$1\" \"$3\"",
                                           {kCli.string(), (dir / "big.dsl").string()}, dir);
    if (testfolder::noPrivateMounts(r)) GTEST_SKIP() << "no private mounts here: " << r.output;
    EXPECT_NE(r.exitStatus, 0) << r.output;
    EXPECT_NE(r.output.find("No space left on device"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Compiled:"), std::string::npos) << r.output;
}

// -o and --override to a place that cannot take them: exit 2 with the
// system's reason, and nothing left there, not even part of a file.
TEST_F(Cli, OutputsThatCannotBeWrittenFailTheRunAndLeaveNothing) {
    writeFile(dir / "good.dsl", readFile(kFixtures / "warnings.dsl"));
    struct Case {
        const char* what;
        const char* mount;    // the tmpfs's options
        const char* prepare;  // shell commands run on it first
        const char* option;
        const char* target;
        const char* says;
        const char* left;     // what the folder holds afterwards
    } cases[] = {
        {"archive on a full disk", "size=16k", "head -c 16384 /dev/zero > \"$1/filler\" 2>/dev/null; ", "--override",
         "out.cpio", "No space left on device", "[left: filler ]"},
        {"archive on a read-only disk", "ro", "", "--override", "out.cpio", "Read-only file system", "[left: ]"},
        {"source on a read-only disk", "ro", "", "-o", "out.dsl", "Read-only file system", "[left: ]"},
    };
    for (const auto& c : cases) {
        RunResult r = testfolder::onPrivateTmpfs(
            dir / "mnt", c.mount,
            std::string(c.prepare) + "\"$2\" fix --workdir \"$3\" " + c.option + " \"$1/" + c.target +
                "\" \"$4\"; s=$?; echo \"[left: $(ls -A \"$1\" | tr '\\n' ' ')]\"; exit $s",
            {kCli.string(), (dir / "work").string(), (dir / "good.dsl").string()}, dir);
        if (testfolder::noPrivateMounts(r)) GTEST_SKIP() << "no private mounts here: " << r.output;
        EXPECT_EQ(r.exitStatus, 2) << c.what << ": " << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.what << ": " << r.output;
        EXPECT_NE(r.output.find(c.left), std::string::npos) << c.what << ": " << r.output;
        // The table compiled all the same.
        EXPECT_NE(r.output.find("Compiled: "), std::string::npos) << c.what << ": " << r.output;
    }
}

TEST_F(Cli, FirmwareTableThatCannotBeReadIsAClearError) {
    QByteArray env = qgetenv("CORVANE_FIRMWARE_DSDT");
    qputenv("CORVANE_FIRMWARE_DSDT", (dir / "no-such-table").string().c_str());
    RunResult r = cli({"fix", "--workdir", (dir / "w").string(), "--firmware"});
    if (env.isNull()) qunsetenv("CORVANE_FIRMWARE_DSDT"); else qputenv("CORVANE_FIRMWARE_DSDT", env);
    EXPECT_EQ(r.exitStatus, 2) << r.output;
    EXPECT_NE(r.output.find("could not be read"), std::string::npos) << r.output;
}

TEST_F(Cli, RulesListsTheCatalogueInPassOrder) {
    RunResult r = cli({"rules"});
    EXPECT_EQ(r.exitStatus, 0) << r.output;
    // The first row of the pass, then a row of each other form: name, form, pattern, replacement.
    EXPECT_EQ(r.output.substr(0, r.output.find('\n')),
              "bell-gpoo-region-unwrap\tguarded\t(If \\(BELL\\)[\\s]*?\\{[\\s]*?)(OperationRegion \\(GPOO, SystemIO, "
              "IOGB, 0x05\\)[\\s]*?Field \\(GPOO, ByteAcc, NoLock, Preserve\\)[\\s]*?\\{[\\s]*?GP00,   1,[\\s]*?Offset "
              "\\(0x01\\),[\\s]*?Offset \\(0x04\\),[\\s]*?,   3,[\\s]*?GP53,   1[\\s]*?\\})([\\s]*?\\})\tgroup 2");
    for (const char* line : {
             "\noem-00047-guard\theader guard\t\"00047\", \"00047007\", 0x00000007\t\n",
             "\noem-00047-end\tend of block\t\t\n",
             "\nempty-package-gets-element\tscan\tName \\(([0-9 A-Z]{4}), Package \\(([0-9 A-Z]{4})\\) \\{\\}\\)\t\n",
             "\nlenovo-vpc-rename\tunconditional\t_VPC\t\"VPC\"\n",
         })
        EXPECT_NE(r.output.find(line), std::string::npos) << line;
}

// repair - -: standard input to standard output, the log on standard error.
TEST_F(Cli, RepairReadsStandardInputAndWritesStandardOutput) {
    QProcess run;
    run.setWorkingDirectory(QString::fromStdString(dir.string()));
    run.start(QString::fromStdString(kCli.string()), {"repair", "--log", "-", "-"});
    ASSERT_TRUE(run.waitForStarted());
    run.write("DefinitionBlock (\"\", \"DSDT\", 1, \"LENOVO\", \"TP-X\", 1)\r\n{\r\n    Name (_VPC, Zero)\r\n}\r\n");
    run.closeWriteChannel();
    ASSERT_TRUE(run.waitForFinished(10000));
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_EQ(run.readAllStandardOutput().toStdString(),
              "DefinitionBlock (\"\", \"DSDT\", 1, \"LENOVO\", \"TP-X\", 1)\n{\n    Name (VPC, Zero)\n}\n");
    EXPECT_EQ(run.readAllStandardError().toStdString(), "lenovo-vpc-rename\t1\n");
}

// An input over 64 MB (a sparse file whose header declares that much) is
// refused in every mode before the working folder is touched.
TEST_F(Cli, InputOverTheSizeLimitIsRefusedBeforeTheFolderIsTouched) {
    const fs::path work = dir / "work";
    fs::create_directories(work);
    writeFile(work / "dsdt.aml", "the last result");
    const std::uint32_t size = 64 * 1024 * 1024 + 1;
    writeFile(dir / "big.aml", testtables::tableBytes("DSDT", {}, {.length = size}));
    fs::resize_file(dir / "big.aml", size);
    struct Case {
        std::vector<std::string> mode;
        const char* says;
    } cases[] = {
        {{}, "big.aml is larger than 16 MiB, more than any table"},
        {{"--guard"}, "big.aml is larger than 16 MiB, more than any table"},
        {{"--thorough"}, "big.aml is larger than 16 MiB, more than any table"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"fix", "--workdir", work.string()};
        args.insert(args.end(), c.mode.begin(), c.mode.end());
        args.push_back("big.aml");
        RunResult r = cli(args);
        EXPECT_EQ(r.exitStatus, 2) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        EXPECT_TRUE(readFile(work / "dsdt.aml") == "the last result");
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(work)) left.push_back(e.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"dsdt.aml"}) << r.output;
    }
}

}  // namespace
}  // namespace corvane
