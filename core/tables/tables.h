// A machine's tables: its DSDT and the SSDTs that define the names the DSDT
// uses but does not define. They come from the running firmware, from a
// compiled table and the SSDTs beside it, from an acpidump text, or from a
// folder. Files that are no tables are skipped with a note; everything read is
// bounded, so no input can exhaust the machine.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/folders.h"

namespace corvane {

// At most this many SSDTs are used (real machines have up to about forty).
inline constexpr std::size_t kMaxSsdts = 64;
// At most this many bytes of SSDTs in all (real machines have under 1 MiB):
// with the DSDT, what a run holds of a machine's tables stays bounded.
inline constexpr std::size_t kMaxSsdtBytes = 16u << 20;
// No table file larger than this is read.
inline constexpr std::size_t kMaxTableFileBytes = 16u << 20;
// No acpidump text larger than this is read.
inline constexpr std::size_t kMaxDumpFileBytes = 64u << 20;
// At most this many files of a folder are looked at.
inline constexpr std::size_t kMaxFolderEntries = 4096;

struct MachineTable {
    std::string origin;  // where it came from: a file name, or "SSDT #3 of the dump"
    std::string bytes;   // the whole table
};

struct MachineTables {
    enum class Kind { None, Firmware, TableFile, Acpidump, Folder, Source };
    Kind kind = Kind::None;
    MachineTable dsdt;                // empty bytes for Kind::Source and on error
    std::vector<MachineTable> ssdts;  // in the order found, without duplicates
    std::string source;               // Kind::Source: the ASL text as given
    std::vector<std::string> notes;   // what was skipped and why
    std::string error;                // set when no DSDT was found

    bool found() const { return error.empty(); }
};

// What the input is: a folder; a file whose content is a DSDT, an acpidump
// text or ASL source (anything else is an error). The SSDTs of a table file
// are the files beside it whose first four bytes are "SSDT".
MachineTables readMachineTables(const fs::path& input);

// The firmware's tables: the DSDT file and every file in its folder whose name
// begins with "SSDT" (CORVANE_FIRMWARE_DSDT moves the folder with the file).
MachineTables readFirmwareTables(const fs::path& dsdt);

// Every file a run on `input` reads, for the check of its outputs: the input
// itself and, for a folder or a file that begins with a DSDT header, the
// tables in or beside it (files that begin with "DSDT" or "SSDT").
std::vector<fs::path> inputFiles(const fs::path& input);
// The same for the firmware's tables: the DSDT and the SSDT files beside it.
std::vector<fs::path> firmwareInputFiles(const fs::path& dsdt);

// The names the report uses for the tables: "dsdt.aml (from X)", ...
std::string describeTables(const MachineTables& t);

}  // namespace corvane

namespace corvane {

// The working folder's copies: the SSDTs used are kept as ssdt1.orig.aml,
// ssdt2.orig.aml, ... beside dsdt.orig.*. Writing replaces the copies of an
// earlier run; throws FileError when a file cannot be written.
fs::path keptSsdtPath(const Folders& f, std::size_t number);
void keepSsdts(const Folders& f, const std::vector<MachineTable>& ssdts);
// The tables of the working folder: dsdt.orig.aml (or the source
// dsdt.orig.dsl) and the SSDTs kept beside it.
MachineTables readWorkingTables(const Folders& f);

}  // namespace corvane
