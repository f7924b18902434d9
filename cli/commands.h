// Commands of corvane-cli that live in files of their own.
#pragma once

#include <string>
#include <vector>

#include "core/folders.h"
#include "repair/engine.h"

// Reads IN ("-" is standard input); reports an unreadable file and returns false.
bool readInput(const std::string& name, std::string& out);
// Writes the text with LF line ends to OUT ("-" is standard output).
bool writeOutput(const std::string& name, const std::string& text);

// corvane-cli hack ...
int cmdHack(std::vector<std::string> args);

// The guarded repair used by `fix --guard`: fills `report` with the withdrawn rules.
std::vector<corvane::repair::LogEntry> runGuardedRepair(const corvane::Folders& f, const std::string& iaslbin,
                                                         std::string& dsdtcode, std::string& report);

// `fix --thorough` on INPUT (the firmware when empty): the exit status of fix.
int runThoroughFix(const corvane::Folders& f, const std::string& iaslbin, const std::string& input, bool log);
