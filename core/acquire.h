// Obtaining the DSDT as ASL source in the working text.
#pragma once

#include <string>
#include <string_view>

#include "core/folders.h"

namespace corvane {

// The running machine's table.
inline constexpr const char* kFirmwareDsdt = "/sys/firmware/acpi/tables/DSDT";

struct Acquisition {
    bool loaded = false;        // the working text received the source
    bool disassembled = false;  // a compiled table went through the disassembler
    int disassemblerStatus = 0;
    std::string disassemblerOutput;
    std::string error;          // set when nothing could be obtained at all, or the input is no table
    std::string notice;         // something about the input the user should know
};

// Why the compiled table `bytes` read from `input` cannot be repaired, as the
// user reads it ("<input> cannot be repaired: <why>."), or empty. `signature`,
// when given, is the kind of table it must be.
std::string compiledTableProblem(const fs::path& input, const std::string& bytes, std::string_view signature = {});

// Why the firmware's DSDT at `table` cannot be a run's input: it could not be
// read (`readable` false), it is empty, or it is not one whole DSDT. Empty
// when `bytes` can be used.
std::string firmwareDsdtProblem(const fs::path& table, bool readable, const std::string& bytes);

// A name that contains ".aml" anywhere, in any letter case, is a compiled table.
bool isCompiledTableName(const std::string& fileName);

// Disassembles the working folder's dsdt.aml, records the disassembler's
// status and output in `a`, and loads the source into `dsdtcode` when it
// succeeded (else `dsdtcode` keeps its content).
void disassembleWorkingTable(const Folders& f, const std::string& iaslbin, Acquisition& a, std::string& dsdtcode);

// File acquisition: reads the input whole, then clears the working folder
// (the input may be one of its files), keeps the untouched copy (dsdt.orig.aml
// or dsdt.orig.dsl), disassembles a compiled table, and loads the source into
// `dsdtcode`. When the disassembler fails nothing is loaded and `dsdtcode`
// keeps its content. The input file itself is only read. An empty input, or a
// compiled one that is not one whole DSDT or SSDT, is refused (`error`) before
// the working folder is touched.
Acquisition acquireFile(const Folders& f, const std::string& iaslbin, const fs::path& input, std::string& dsdtcode);

// Firmware acquisition: copies the firmware table to dsdt.dat, disassembles it,
// keeps the disassembly as dsdt.orig.dsl and loads it. When the table cannot be
// read or gives no disassembly, `error` says why and `dsdtcode` is untouched.
Acquisition acquireFirmware(const Folders& f, const std::string& iaslbin, std::string& dsdtcode,
                            const fs::path& table = kFirmwareDsdt);

// The firmware table to read: CORVANE_FIRMWARE_DSDT when set, else the system's.
fs::path firmwareTablePath();

}  // namespace corvane
