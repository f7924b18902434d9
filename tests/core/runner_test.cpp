// The runner against programs that misbehave: a hung compiler that started a
// child of its own, one that crashes, one that floods its output.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <thread>

#include "core/runner.h"
#include "core/workfiles.h"
#include "test_folder.h"

namespace corvane {
namespace {

// Whether the process is gone (or a zombie nobody has reaped yet).
bool gone(pid_t pid) {
    std::string stat;
    try {
        stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    } catch (const FileError&) {
        return true;
    }
    const auto close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

TEST(Runner, StoppingAProgramStopsWhatItStarted) {
    const fs::path dir = testfolder::freshFolder("corvane runner");
    // Like the compiler programs: a wrapper whose real work runs in a child.
    RunResult r = runProgram("/bin/sh", {"-c", "sleep 300 & echo $! > child; wait"}, dir, 1);
    EXPECT_EQ(r.exitStatus, 124);
    EXPECT_NE(r.output.find("sh did not finish within 1 seconds and was stopped"), std::string::npos) << r.output;
    const pid_t child = std::stoi(readFile(dir / "child"));
    for (int i = 0; i < 500 && !gone(child); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(gone(child)) << "the wrapper's child " << child << " is still running";

    // A child left running after the program ended normally is stopped too.
    r = runProgram("/bin/sh", {"-c", "sleep 300 >/dev/null 2>&1 & echo $! > child"}, dir);
    EXPECT_EQ(r.exitStatus, 0) << r.output;
    const pid_t orphan = std::stoi(readFile(dir / "child"));
    for (int i = 0; i < 500 && !gone(orphan); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(gone(orphan));
    fs::remove_all(dir);
}

TEST(Runner, CrashesAndFloodsAreFailuresThatSaySo) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* says;
    } cases[] = {
        {{"-c", "kill -SEGV $$"}, 128 + SIGSEGV, "sh crashed (signal 11)"},
        {{"-c", "kill -KILL $$"}, 128 + SIGKILL, "sh crashed (signal 9)"},
        {{"-c", "exec yes"}, 125, "wrote more than 16777216 bytes of messages and was stopped"},
        {{"-c", "echo out; echo err >&2; exit 3"}, 3, "out\nerr\n"},
    };
    for (const auto& c : cases) {
        RunResult r = runProgram("/bin/sh", c.args);
        EXPECT_EQ(r.exitStatus, c.status) << c.args[1];
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args[1] << ": " << r.output.substr(r.output.size() > 300 ? r.output.size() - 300 : 0);
        EXPECT_LE(r.output.size(), std::size_t(kOutputLimit) + 200);
    }
}

}  // namespace
}  // namespace corvane
