// ACPICA's AML interpreter, acpiexec, as a source of answers: it loads a set of
// tables, runs their _INI and _STA methods as an operating system would, and
// evaluates the queries of queries.h. Its output is read into answers keyed by
// object path, with everything that differs from run to run taken out
// (addresses, AML offsets, messages of the notify thread).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/compile/compilertime.h"
#include "core/folders.h"
#include "core/runner.h"

namespace corvane::answers {

// One object's answer: the status of its evaluation and, when it returned an
// object, that object as the interpreter shows it, one element a line
// (buffers as one line of hex bytes).
struct Answer {
    std::string query;  // the query that asked (its name segment), or "_INI" for a failure while loading
    std::string command;  // the interpreter command that asked ("" while loading)
    std::string value;  // "AE_OK" / "AE_..." status first, then the object's lines
};

// Answers by object path (name segments without their trailing underscores,
// "\_SB.PCI0.BAT0._BST"; a call with arguments adds what it was asked,
// "\_SB.PCI0._OSC (PCI)"). The namespace listing answers "object \_SB.PCI0"
// with the object's type, for every object but the interpreter's own
// predefined ones.
using Answers = std::map<std::string, Answer>;

struct InterpreterRun {
    Answers answers;
    // The queries the interpreter finished (a stopped run answers only some).
    std::vector<std::string> finished;
    bool stopped = false;      // stopped at its time limit or output bound
    bool loaded = false;       // the interpreter loaded the tables at all
    std::string problem;       // why the run gave no or partial answers
    double seconds = 0;
};

// Limits of one interpreter run: a While loop gives up after a second; the
// whole run is stopped after kRunSeconds and past kOutputBytes of output (real
// machines' runs write about 1 MB; the output is held, and read, in memory,
// for two runs at once).
inline constexpr int kLoopSeconds = 1;
inline constexpr int kRunSeconds = 25;
inline constexpr long kOutputBytes = 16L << 20;
// And its data may take at most this much: real machines' tables need under
// 100 MiB; a crafted table that keeps a new large buffer in every object it is
// asked about would take gigabytes (its allocations fail instead). Two runs go
// beside each other.
inline constexpr std::uint64_t kDataBytes = 192ull << 20;

// The seconds the interpreter runs of one run's comparisons take together,
// counted as the compiles' are (compilertime.h: runs beside each other count
// once). Real machines take at most about 12 s; a crafted table whose methods
// each loop up to the loop limit keeps every run busy to its end, and the
// comparisons of the withdrawal rounds would ask it again and again.
inline constexpr int kAnswerSeconds = 25;
using InterpreterTime = CompilerTime;

// The interpreter program: CORVANE_ACPIEXEC when set, else acpiexec on the
// PATH, else /usr/bin/acpiexec.
fs::path interpreterPath();

// Loads `tables` (the DSDT first) and asks `script` (see interpreterScript).
// With `time`, the run takes what is left of it, and is not started (a
// problem saying so) once it is spent.
InterpreterRun askInterpreter(const std::vector<fs::path>& tables, const std::string& script,
                              int limitSeconds = kRunSeconds, const WhileWaiting& waiting = {},
                              InterpreterTime* time = nullptr);

// Reads the interpreter's output to `script` (exposed for tests).
InterpreterRun readInterpreterOutput(const std::string& output, const std::string& script);

// Object path as the interpreter writes it -> the key used in Answers.
std::string pathKey(std::string_view interpreterPath);

}  // namespace corvane::answers
