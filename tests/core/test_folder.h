// Helpers for tests that run the bundle's programs: a fresh folder per test,
// named after the test and removed afterwards, and corvane-cli run inside it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "core/folders.h"
#include "core/runner.h"

namespace corvane::testfolder {

inline const fs::path kBundle = CORVANE_BUNDLE_DIR;
inline const fs::path kResources = kBundle / "Resources";
inline const fs::path kCli = kBundle / "bin" / "corvane-cli";

// An empty folder under the temporary directory, "<what> <process> <running
// test's name>": other runs of the suites on the machine keep to their own.
inline fs::path freshFolder(const std::string& what) {
    const fs::path dir = fs::temp_directory_path() / (what + " " + std::to_string(::getpid()) + " " +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// A test with its own fresh folder `dir`; corvane-cli runs with `dir` as its
// current folder.
class InFolder : public ::testing::Test {
protected:
    explicit InFolder(std::string what) : what_(std::move(what)) {}
    void SetUp() override { dir = freshFolder(what_); }
    void TearDown() override { fs::remove_all(dir); }
    RunResult cli(std::vector<std::string> args) const { return runProgram(kCli, args, dir); }

    fs::path dir;

private:
    std::string what_;
};

// A test with its own fresh folder and the bundle's compilers, its working
// folder `dir`/files.
class InWorkingFolder : public InFolder {
protected:
    using InFolder::InFolder;
    void SetUp() override {
        InFolder::SetUp();
        fs::create_directories(dir / "files");
        folders.resources = kResources;
        folders.working = dir / "files";
    }

    Folders folders;
};

// A DSDT source of 300 named integers, about 20 KB once compiled and
// disassembled: more than the small file systems of the full-disk tests hold.
inline std::string manyNamesSource() {
    std::string source = "DefinitionBlock (\"\", \"DSDT\", 2, \"CORVNE\", \"FULL\", 1)\n{\n";
    for (int i = 0; i < 300; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "    Name (N%03X, 0x%08X)\n", i, 0x12345678u + unsigned(i));
        source += line;
    }
    return source + "}\n";
}

// Runs `sh -c script` in a private mount namespace where a tmpfs mounted with
// `options` ("size=24k", "ro") is on `mnt`. The script sees `mnt` as $1 and
// `args` as $2, $3, ... Check noPrivateMounts() on the result first.
inline RunResult onPrivateTmpfs(const fs::path& mnt, const std::string& options, const std::string& script,
                                const std::vector<std::string>& args, const fs::path& cwd) {
    fs::create_directories(mnt);
    std::vector<std::string> argv{"-rm", "/bin/sh", "-c",
                                  "mount -t tmpfs -o " + options + " tmpfs \"$1\" && " + script, "sh",
                                  mnt.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProgram("/usr/bin/unshare", argv, cwd);
}

// The same with a tmpfs of `size` (as mount's "size=" takes it).
inline RunResult onSmallTmpfs(const fs::path& mnt, const std::string& size, const std::string& script,
                              const std::vector<std::string>& args, const fs::path& cwd) {
    return onPrivateTmpfs(mnt, "size=" + size, script, args, cwd);
}

// The machine refused the private mount of onSmallTmpfs: such a test skips.
inline bool noPrivateMounts(const RunResult& r) {
    return r.output.find("mount:") != std::string::npos || r.output.find("unshare:") != std::string::npos;
}

}  // namespace corvane::testfolder
