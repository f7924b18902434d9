// The fixed 36-byte header that begins every ACPI table (DSDT, SSDT, FACP, …):
// reading it from raw bytes, checking a table's length and checksum, and the
// one header edit the program makes (a new OEM revision with a valid checksum).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

inline constexpr std::size_t kTableHeaderSize = 36;
// No real DSDT or SSDT comes near this; a bigger file is not read as one.
inline constexpr std::size_t kLargestTable = 64u << 20;

struct TableHeader {
    std::string signature;   // four characters, e.g. "DSDT"
    std::uint32_t length = 0;  // the whole table's length in bytes, header included
    std::uint8_t revision = 0;
    std::uint8_t checksum = 0;
    std::string oemId;       // six characters, as stored
    std::string oemTableId;  // eight characters, as stored
    std::uint32_t oemRevision = 0;
    std::string creatorId;   // four characters
    std::uint32_t creatorRevision = 0;
};

// The header at the start of `bytes`, or nothing when fewer than 36 bytes are
// given or the signature is not four printable ASCII characters.
std::optional<TableHeader> readTableHeader(std::string_view bytes);

// Whether `bytes` begin with a table header: 36 bytes or more, and a
// signature of capitals, digits and underscores.
bool hasTableHeader(std::string_view bytes);

// Why `bytes` is not one whole table of the given signature (empty accepts a
// DSDT or an SSDT), or empty when it is: empty, too short for a header, another
// signature, a declared length that disagrees with the size. A bad checksum is
// no reason: firmware tables with a wrong checksum load all the same.
std::string tableProblem(std::string_view bytes, std::string_view signature = {});
// The same from the start of a file (at least its header) and the file's size:
// checked before a body is read.
std::string headerProblem(std::string_view start, std::uint64_t size, std::string_view signature = {});
// Why a declared length does not fit `held` bytes of `holder` ("the file",
// "the dump"): shorter than a header, or not the same. Empty when it fits.
std::string lengthProblem(std::uint32_t declared, std::uint64_t held, std::string_view holder);

// The byte that makes the sum of all bytes of the table zero, with the
// checksum byte itself counted as zero.
std::uint8_t tableChecksum(std::string_view bytes);

// Whether the bytes of the table sum to zero.
bool checksumValid(std::string_view bytes);

// Sets the OEM revision of the table in `bytes` and makes its checksum valid
// again. `bytes` must hold a whole table (at least a header).
void setOemRevision(std::string& bytes, std::uint32_t oemRevision);

}  // namespace corvane
