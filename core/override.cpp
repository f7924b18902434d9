// The Linux table override archive, written with libarchive: the header edit
// on the compiled table, then the cpio entries one row at a time.
#include "core/override.h"

#include <archive.h>
#include <archive_entry.h>

#include <limits>
#include <memory>

#include "core/acpitable.h"
#include "core/outputs.h"
#include "core/workfiles.h"

namespace corvane {

namespace {

// The entries of the archive, in the order the kernel's reader expects a tree.
struct ArchiveRow {
    const char* path;
    bool folder;  // a folder entry; else the table
};

// Each folder comes before what lies inside it, and the table comes last.
constexpr ArchiveRow kRows[] = {
    {"kernel", true},
    {"kernel/firmware", true},
    {"kernel/firmware/acpi", true},
    {kOverrideTablePath, false},
};

using ArchivePtr = std::unique_ptr<struct archive, decltype(&archive_write_free)>;
using EntryPtr = std::unique_ptr<struct archive_entry, decltype(&archive_entry_free)>;

// The write callback for archive_write_open: its client data is the std::string being filled, and
// it reports every byte as taken.
la_ssize_t appendTo(struct archive*, void* out, const void* buffer, size_t size) {
    static_cast<std::string*>(out)->append(static_cast<const char*>(buffer), size);
    return static_cast<la_ssize_t>(size);
}

void check(struct archive* a, int status, const char* step) {
    // Anything but ARCHIVE_OK, warnings included, throws; `step` names the stage in the user's
    // message.
    if (status == ARCHIVE_OK) return;
    const char* why = archive_error_string(a);
    throw OverrideError(std::string("the archive could not be made (") + step + "): " + (why ? why : "unknown error"));
}

}  // namespace

std::string upgradedTable(std::string_view compiled) {
    const std::string problem = tableProblem(compiled, "DSDT");
    if (!problem.empty()) throw OverrideError("the compiled table cannot be used: " + problem);
    const std::uint32_t revision = readTableHeader(compiled)->oemRevision;
    // The highest revision is refused because revision + 1 would wrap around to 0.
    if (revision == std::numeric_limits<std::uint32_t>::max())
        throw OverrideError("the table's OEM revision is already the highest possible (0xFFFFFFFF), so the kernel "
                            "would never take it in place of the firmware's");
    std::string table(compiled);
    setOemRevision(table, revision + 1);
    return table;
}

std::string overrideArchive(std::string_view compiled) {
    const std::string table = upgradedTable(compiled);
    std::string out;
    ArchivePtr a(archive_write_new(), archive_write_free);
    if (!a) throw OverrideError("the archive could not be made: out of memory");
    check(a.get(), archive_write_set_format_cpio_newc(a.get()), "format");
    check(a.get(), archive_write_add_filter_none(a.get()), "filter");
    // No padding to a block size: the archive ends with its trailer.
    check(a.get(), archive_write_set_bytes_per_block(a.get(), 0), "blocking");
    check(a.get(), archive_write_open(a.get(), &out, nullptr, appendTo, nullptr), "open");
    // Entries get inode numbers 1 to 4 in row order, so no two share one.
    la_int64_t inode = 0;
    for (const ArchiveRow& row : kRows) {
        EntryPtr e(archive_entry_new(), archive_entry_free);
        if (!e) throw OverrideError("the archive could not be made: out of memory");
        archive_entry_set_pathname(e.get(), row.path);
        archive_entry_set_filetype(e.get(), row.folder ? AE_IFDIR : AE_IFREG);
        archive_entry_set_perm(e.get(), row.folder ? 0755 : 0644);
        // A folder gets two links and the file one; folders carry no data, so their size is 0.
        archive_entry_set_nlink(e.get(), row.folder ? 2 : 1);
        archive_entry_set_ino64(e.get(), ++inode);
        archive_entry_set_size(e.get(), row.folder ? 0 : static_cast<la_int64_t>(table.size()));
        check(a.get(), archive_write_header(a.get(), e.get()), row.path);
        if (!row.folder) {
            const la_ssize_t written = archive_write_data(a.get(), table.data(), table.size());
            // A negative or short write is forced into check as ARCHIVE_FATAL, which always throws
            // with the archive's own error text.
            if (written < 0 || static_cast<size_t>(written) != table.size()) check(a.get(), ARCHIVE_FATAL, row.path);
        }
    }
    // Closing writes the cpio trailer; `out` is a whole archive only after this.
    check(a.get(), archive_write_close(a.get()), "close");
    return out;
}

void writeOverrideArchive(const fs::path& table, const fs::path& archive) {
    // The archive is built entirely in memory before saveFile runs, so an error while making it
    // throws before the target is touched.
    saveFile(archive, overrideArchive(readFile(table)));
}

}  // namespace corvane
