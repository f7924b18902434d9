// Bringing a machine's tables into the working folder: the untouched DSDT as
// dsdt.orig.aml (or the source as dsdt.orig.dsl) and the SSDTs beside it, and,
// for the plain run, the DSDT's disassembly alone as the working text, exactly
// as a compiled table's acquisition makes it.
#pragma once

#include <string>

#include "core/acquire.h"
#include "core/tables/tables.h"

namespace corvane {

// Clears the working folder and keeps the untouched copies of the tables.
// Throws FileError when a file cannot be written.
void keepMachineTables(const Folders& f, const MachineTables& tables);

// Whether the input holds a machine's tables: a folder, an acpidump text, or
// a DSDT of any file name (the SSDTs beside it are kept too). ASL source and
// unreadable files are not: the plain file acquisition takes them.
bool isMachineInput(const fs::path& input);

// A quick look for drop targets: a folder, or a file that begins with a DSDT
// header or as an acpidump text.
bool looksLikeMachineInput(const fs::path& input);

// Acquisition of a machine input for the plain run: keeps the tables, then
// disassembles the DSDT alone into `dsdtcode` as acquireFile does.
Acquisition acquireMachine(const Folders& f, const std::string& iaslbin, const fs::path& input, std::string& dsdtcode);

// The plain run's acquisition of any input: a machine input as above, any
// other file as acquireFile does (SSDT copies of an earlier run are removed).
Acquisition acquireInput(const Folders& f, const std::string& iaslbin, const fs::path& input, std::string& dsdtcode);

}  // namespace corvane
