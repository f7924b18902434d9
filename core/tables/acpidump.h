// The text that `acpidump` writes (and that hardware-probe sites store): for
// each table a line "SIG @ 0xADDRESS" followed by lines of an offset, up to
// sixteen hex bytes and their characters. Reading it back into tables.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// Bounds that keep any input from exhausting the machine.
inline constexpr std::size_t kDumpMaxTables = 256;
inline constexpr std::size_t kDumpMaxTableBytes = 16u << 20;

struct DumpedTable {
    std::string signature;  // from the "SIG @ 0x..." line
    std::string bytes;      // the table as far as the dump holds it
    std::string problem;    // why these bytes are not one whole table, or empty
};

struct DumpContents {
    std::vector<DumpedTable> tables;  // in the dump's order
    std::vector<std::string> notes;   // what was skipped and why
};

// Whether the text is an acpidump: among its first lines a table line
// "SIG @ 0x..." followed by a hex line. Looks at the first 64 KiB only.
bool looksLikeAcpidump(std::string_view text);

// Every table of the dump. A table whose lines stop early, skip offsets, or
// hold more or fewer bytes than its header declares is kept with a `problem`; tables beyond
// kDumpMaxTables and bytes beyond kDumpMaxTableBytes are dropped with a note.
DumpContents readAcpidump(std::string_view text);

}  // namespace corvane
