// Runs an outside program from an argument vector, to completion.
#pragma once

#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/folders.h"

namespace corvane {

struct RunResult {
    // 0 is success; 127 when the program could not be started, 124 when it ran
    // too long, 125 when it wrote too much, 128 + N when signal N ended it.
    int exitStatus = 0;
    std::string output;   // standard output and standard error, combined
};

// The exit status of a program stopped for running too long.
inline constexpr int kTimedOut = 124;
// A program still running after this long is stopped and counts as failed.
inline constexpr int kRunLimitSeconds = 600;
// A program that writes more messages than this is stopped and counts as failed.
inline constexpr qsizetype kOutputLimit = 16 << 20;

// Called about twenty times a second while a program runs, on the calling
// thread (a window lets itself repaint in it).
using WhileWaiting = std::function<void()>;

// No shell is involved: paths with spaces, quotes, $ or line breaks are passed
// as they are. `cwd` empty means the current folder. The program runs in a
// process group of its own, which is stopped whole when the program is stopped
// and swept when it ends.
// `input`, when given, is written to the program's standard input, which is
// then closed; otherwise the program reads an empty input. `outputLimit` bounds
// the messages kept before the program is stopped. `dataLimit`, when not 0,
// bounds the program's data (its heap and private memory, RLIMIT_DATA): an
// allocation past it fails in the program, which goes on or ends as it
// handles that.
// The last line of a program's output that holds anything, without its
// trailing blanks; empty when there is none (what a program says last is
// usually why it stopped).
std::string lastLine(std::string_view output);

// Stops every program runProgram is running now, with its whole process
// group (an interrupted command line, before it tidies up).
void stopRunningPrograms();

RunResult runProgram(const fs::path& program, const std::vector<std::string>& args, const fs::path& cwd = {},
                     int limitSeconds = kRunLimitSeconds, const WhileWaiting& waiting = {},
                     const std::string* input = nullptr, qsizetype outputLimit = kOutputLimit,
                     std::uint64_t dataLimit = 0);

}  // namespace corvane
