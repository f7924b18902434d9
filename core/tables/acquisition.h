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

// A quick look for drop targets: a folder, or a file that begins with a DSDT
// header or as an acpidump text.
bool looksLikeMachineInput(const fs::path& input);

// Acquisition of a machine input for the plain run: disassembles the DSDT
// alone aside, as acquireFile does, then keeps the tables and loads the
// source into `dsdtcode`. Tables that cannot be read, or a DSDT the
// disassembler cannot read, leave the working folder as it was.
Acquisition acquireMachine(const Folders& f, const std::string& iaslbin, const fs::path& input, std::string& dsdtcode);

// The plain run's acquisition of any input: a folder, a file that begins with
// a DSDT header or an acpidump text as acquireMachine does, any other file as
// acquireFile does (SSDT copies of an earlier run are then removed).
Acquisition acquireInput(const Folders& f, const std::string& iaslbin, const fs::path& input, std::string& dsdtcode);

}  // namespace corvane
