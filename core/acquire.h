// Obtaining the DSDT as ASL source in the working text.
#pragma once

#include <string>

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

// A name that contains ".aml" anywhere, in any letter case, is a compiled table.
bool isCompiledTableName(const std::string& fileName);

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
