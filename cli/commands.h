// Commands of corvane-cli that live in files of their own.
#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/answers/judged.h"
#include "core/compiler.h"
#include "core/folders.h"
#include "core/worklock.h"
#include "repair/engine.h"

// Reads IN ("-" is standard input); reports an unreadable file and returns false.
bool readInput(const std::string& name, std::string& out);
// Writes the text with LF line ends to OUT ("-" is standard output).
bool writeOutput(const std::string& name, const std::string& text);

// Prints the compiler's report on `out`, ending with a line break, and its
// notice, if any, on standard error.
void printCompileReport(std::ostream& out, const corvane::CompileOutcome& o);

// Takes the working folder's lock, waiting (and saying so) while another run
// holds it; false, with the reason on standard error, when the folder cannot
// serve a run (it cannot be created or written).
bool holdWorkingFolder(corvane::WorkingFolderLock& lock);

// corvane-cli hack ...
int cmdHack(std::vector<std::string> args);

// The firmware's tables of INPUT (of the running machine when empty), for
// the comparison of answers.
std::unique_ptr<corvane::answers::FirmwareFiles> firmwareFilesFor(const std::string& input);

// The guarded repair used by `fix --guard`, judged by the compiler and by the
// firmware's answers: fills `report` with the withdrawn rules, `comparison`
// with the answers of the text it leaves (when it compiles).
std::vector<corvane::repair::LogEntry> runGuardedRepair(const corvane::Folders& f, const std::string& iaslbin,
                                                         std::string& dsdtcode, std::string& report,
                                                         const corvane::answers::FirmwareFiles& firmware,
                                                         corvane::answers::Comparison& comparison);

// Prints the comparison's report; with `log` every difference in full.
void printComparison(std::ostream& out, const corvane::answers::Comparison& c, bool log);

// What `fix` writes besides the working folder: the repaired source (-o) and
// the Linux table override archive (--override).
struct TakeHome {
    std::optional<std::string> source, archive;
};

// Writes them once the run has ended: `repaired` is the text that went to the
// compiler (nullptr: the run made none), `compiled` the verdict. False when a
// file could not be written (fix then exits 2).
bool writeTakeHome(const TakeHome& home, const corvane::Folders& f, const std::string* repaired, bool compiled);

// `fix --thorough` on INPUT (the firmware when empty): the exit status of fix.
int runThoroughFix(const corvane::Folders& f, const std::string& iaslbin, const std::string& input, bool log,
                   const TakeHome& home = {});
