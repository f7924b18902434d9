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

// When the input is one of the working folder's own files the run replaces
// it; its bytes live on in the untouched copy `untouched`. Says so, or empty.
std::string workingFileNotice(const Folders& f, const fs::path& input, const char* untouched);

// A name that contains ".aml" anywhere, in any letter case, is a compiled table.
bool isCompiledTableName(const std::string& fileName);

// Whether the text is ASL source: it holds a DefinitionBlock (in any case).
bool looksLikeAslSource(std::string_view text);

// Why ASL source that reads other files is not compiled, or empty. An
// `Include`, `#include` or `#includebuffer` outside comments and strings
// makes the compiler read any file the user can read, and print its lines in
// the report the user is asked to send; no disassembly holds one. Says on
// which line, without repeating the file's name or the line.
std::string includeProblem(std::string_view text);

// Disassembles the compiled table `bytes` as the working folder's `name`
// (dsdt.aml, dsdt.dat) would be, but in a scratch folder, so that the working
// folder keeps the last results when the disassembler cannot read the table.
// Records the disassembler's status and output in `a` (a status of 0 only
// with a whole disassembly) and returns the source, empty when there is none.
// The disassembler is given disassemblerSeconds(); one that takes longer is
// stopped. Throws FileError when no scratch folder can be made.
std::string disassembleAside(const Folders& f, const std::string& iaslbin, const std::string& bytes,
                             const char* name, Acquisition& a);

// File acquisition: reads the input whole, disassembles a compiled table
// aside, then clears the working folder (the input may be one of its files),
// keeps the untouched copy (dsdt.orig.aml or dsdt.orig.dsl) and loads the
// source into `dsdtcode`. The input file itself is only read. A file is a
// compiled table when its name contains ".aml" or it holds no DefinitionBlock.
// Refused (`error`) before the working folder is touched: an empty input, a
// compiled one that is not one whole DSDT or SSDT, one that is neither a table
// nor ASL source. When the disassembler fails nothing is loaded, `dsdtcode`
// keeps its content and the working folder its files.
Acquisition acquireFile(const Folders& f, const std::string& iaslbin, const fs::path& input, std::string& dsdtcode);

// Firmware acquisition: disassembles the firmware table aside (as dsdt.dat),
// then clears the working folder, keeps the disassembly as dsdt.orig.dsl and
// loads it. When the table cannot be read or gives no disassembly, `error`
// says why and `dsdtcode` and the working folder are untouched.
Acquisition acquireFirmware(const Folders& f, const std::string& iaslbin, std::string& dsdtcode,
                            const fs::path& table = kFirmwareDsdt);

// The firmware table to read: CORVANE_FIRMWARE_DSDT when set, else the system's.
fs::path firmwareTablePath();

}  // namespace corvane
