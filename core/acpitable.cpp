// ACPI table headers: little-endian fields at fixed offsets (signature 0,
// length 4, revision 8, checksum 9, OEM id 10, OEM table id 16, OEM revision
// 24, creator id 28, creator revision 32).
#include "core/acpitable.h"

#include <algorithm>

namespace corvane {

namespace {

// Four bytes are assembled least significant first: 01 02 03 04 at `at` give 0x04030201. Each char
// passes through uint8_t, so a byte above 0x7F is not sign-extended.
std::uint32_t le32(std::string_view b, std::size_t at) {
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 16 | std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}

}  // namespace

std::optional<TableHeader> readTableHeader(std::string_view b) {
    if (b.size() < kTableHeaderSize) return std::nullopt;
    // Only printable ASCII passes here; hasTableHeader narrows this further to capitals, digits
    // and underscores.
    for (std::size_t i = 0; i < 4; ++i)
        if (b[i] < 0x20 || b[i] > 0x7e) return std::nullopt;
    TableHeader h;
    h.signature = std::string(b.substr(0, 4));
    h.length = le32(b, 4);
    h.revision = std::uint8_t(b[8]);
    h.checksum = std::uint8_t(b[9]);
    h.oemId = std::string(b.substr(10, 6));
    h.oemTableId = std::string(b.substr(16, 8));
    h.oemRevision = le32(b, 24);
    h.creatorId = std::string(b.substr(28, 4));
    h.creatorRevision = le32(b, 32);
    return h;
}

std::string tableProblem(std::string_view bytes, std::string_view signature) {
    // The whole table is at hand, so its own size serves as the size that headerProblem compares
    // with the declared length.
    return headerProblem(bytes, bytes.size(), signature);
}

bool hasTableHeader(std::string_view bytes) {
    auto h = readTableHeader(bytes);
    // Real signatures are capitals, digits and underscores; any other text
    // that happens to be long enough is no header.
    const auto signatureChar = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; };
    return h && std::all_of(h->signature.begin(), h->signature.end(), signatureChar);
}

std::string headerProblem(std::string_view bytes, std::uint64_t size, std::string_view signature) {
    if (size == 0) return "the file is empty";
    if (!hasTableHeader(bytes)) return "the file is not an ACPI table (it has no table header)";
    // hasTableHeader has already succeeded, so h holds a value here.
    auto h = readTableHeader(bytes);
    const bool wanted = signature.empty() ? (h->signature == "DSDT" || h->signature == "SSDT")
                                          : h->signature == signature;
    if (!wanted)
        return "the file is a table of signature " + h->signature + ", not " +
               (signature.empty() ? std::string("a DSDT or SSDT") : "a " + std::string(signature));
    return lengthProblem(h->length, size, "the file");
}

std::string lengthProblem(std::uint32_t declared, std::uint64_t held, std::string_view holder) {
    // A declared length below 36 is reported before the comparison with the held size, so it fails
    // even when the holder really is that size.
    if (declared < kTableHeaderSize)
        return "the table's header declares a length of " + std::to_string(declared) +
               " bytes, less than the " + std::to_string(kTableHeaderSize) + " bytes of the header itself";
    if (declared != held)
        return "the table's header declares " + std::to_string(declared) + " bytes, but " + std::string(holder) +
               " holds " + std::to_string(held);
    return {};
}

std::uint8_t tableChecksum(std::string_view bytes) {
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (i != 9) sum = std::uint8_t(sum + std::uint8_t(bytes[i]));
    // When the other bytes already sum to 0, 0x100 narrows to 0.
    return std::uint8_t(0x100 - sum);
}

bool checksumValid(std::string_view bytes) {
    std::uint8_t sum = 0;
    for (char c : bytes) sum = std::uint8_t(sum + std::uint8_t(c));
    return sum == 0;
}

void setOemRevision(std::string& bytes, std::uint32_t rev) {
    // The revision is written least significant byte first at offset 24, and only then is the
    // checksum at offset 9 recomputed. The other order would leave a sum that is no longer zero.
    for (int i = 0; i < 4; ++i) bytes[24 + i] = char((rev >> (8 * i)) & 0xff);
    bytes[9] = char(tableChecksum(bytes));
}

}  // namespace corvane
