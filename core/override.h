// The Linux table override: a repaired DSDT reaches the kernel as an early
// initrd table upgrade, an uncompressed cpio archive (newc format) holding
// kernel/firmware/acpi/dsdt.aml that the boot loader loads before the main
// initrd. The kernel takes the table only when its signature, OEM id and OEM
// table id match the firmware's and its OEM revision is higher, so the table
// inside is the compiled one with its OEM revision raised by one.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "core/folders.h"

namespace corvane {

// Why a table or an archive could not be made; the text is for the user.
struct OverrideError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Where the table lies inside the archive.
inline constexpr const char* kOverrideTablePath = "kernel/firmware/acpi/dsdt.aml";

// The compiled DSDT as the kernel takes it in place of the firmware's: the same
// bytes with the OEM revision one higher and a valid checksum. Throws
// OverrideError when the bytes are no whole DSDT or the revision cannot rise.
std::string upgradedTable(std::string_view compiled);

// The archive's bytes: the folders kernel, kernel/firmware,
// kernel/firmware/acpi and the upgraded table, in this order.
std::string overrideArchive(std::string_view compiled);

// Reads the compiled table `table` and writes its archive to `archive` as
// saveFile does (a regular file is replaced only once the archive is whole, a
// device or FIFO is written in place). Throws FileError or OverrideError.
void writeOverrideArchive(const fs::path& table, const fs::path& archive);

}  // namespace corvane
