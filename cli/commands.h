// Commands of corvane-cli that live in files of their own.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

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
// Ends a run's hold on the working folder once its verdict is out: what the
// run printed is flushed first, so a run waiting for the folder starts only
// after the verdict can be read, even when standard output is a file or pipe.
// Returns `status`, the run's exit status.
int releaseWorkingFolder(corvane::WorkingFolderLock& lock, int status);

// corvane-cli hack ...
int cmdHack(std::vector<std::string> args);

// What `fix` writes besides the working folder: the repaired source (-o) and
// the Linux table override archive (--override).
struct TakeHome {
    std::optional<std::string> source, archive;
};

// Writes them once the run has ended: `repaired` is the text that went to the
// compiler (nullptr: the run made none), `compiled` the verdict. False when a
// file could not be written (fix then exits 2).
bool writeTakeHome(const TakeHome& home, const corvane::Folders& f, const std::string* repaired, bool compiled);
