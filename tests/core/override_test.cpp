// The Linux table override: the upgraded table's header, the archive read back
// with libarchive, and what `fix --override` and `fix -o` leave behind.
#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

#include "core/acpitable.h"
#include "common/test_tables.h"
#include "core/override.h"
#include "core/runner.h"
#include "core/workfiles.h"
#include "test_folder.h"

namespace corvane {
namespace {

// The fixtures folder is fixed at build time by the CORVANE_FIXTURES macro.
const fs::path kFixtures = CORVANE_FIXTURES;

// A firmware table with a wrong checksum.
std::string dsdt(std::uint32_t oemRevision, std::string_view body = "\x10\x0b\x5c\x5f\x53\x42\x5f") {
    // The OEM fields are set so the tests can check that the upgrade keeps them.
    std::string b = testtables::tableBytes("DSDT", body, {.oemId = "OEMID", .oemTableId = "TABLEID", .oemRevision = oemRevision});
    // Byte 9 is the checksum in the ACPI table header, so raising it by one makes the checksum
    // wrong.
    b[9] = char(b[9] + 1);
    return b;
}

// One archive member: its path, whether it is a folder, and the bytes it holds.
struct Entry {
    std::string path;
    bool folder;
    std::string data;
};

// The archive as libarchive reads it back; fails the test on anything but an
// uncompressed newc cpio archive.
std::vector<Entry> readArchive(const std::string& bytes) {
    // The reader is freed through archive_read_free when the vector is returned.
    std::unique_ptr<struct archive, decltype(&archive_read_free)> a(archive_read_new(), archive_read_free);
    // Every format and filter is enabled, so an archive in any other form is still read and then
    // fails the format and filter checks below.
    archive_read_support_format_all(a.get());
    archive_read_support_filter_all(a.get());
    EXPECT_EQ(archive_read_open_memory(a.get(), bytes.data(), bytes.size()), ARCHIVE_OK);
    std::vector<Entry> out;
    struct archive_entry* e = nullptr;
    while (archive_read_next_header(a.get(), &e) == ARCHIVE_OK) {
        EXPECT_EQ(archive_format(a.get()), ARCHIVE_FORMAT_CPIO_SVR4_NOCRC);
        Entry entry{archive_entry_pathname(e), archive_entry_filetype(e) == AE_IFDIR, {}};
        char buf[4096];
        // Each member's data is read in 4096-byte chunks until archive_read_data returns zero or
        // an error.
        for (la_ssize_t n; (n = archive_read_data(a.get(), buf, sizeof buf)) > 0;) entry.data.append(buf, size_t(n));
        out.push_back(entry);
    }
    // Filter 0 is the outermost one, and it must be none, meaning the archive is not compressed.
    EXPECT_EQ(archive_filter_code(a.get(), 0), ARCHIVE_FILTER_NONE);
    return out;
}

TEST(Override, RaisesTheOemRevisionAndMakesTheChecksumValid) {
    const std::string compiled = dsdt(0x00001234);
    const std::string up = upgradedTable(compiled);
    auto before = readTableHeader(compiled), after = readTableHeader(up);
    ASSERT_TRUE(before && after);
    // The OEM revision goes up by exactly one, from 0x1234 to 0x1235.
    EXPECT_EQ(after->oemRevision, 0x00001235u);
    EXPECT_TRUE(checksumValid(up));
    // Whatever the kernel matches on stays as it was; the body is untouched.
    EXPECT_EQ(after->signature, "DSDT");
    EXPECT_EQ(after->oemId, before->oemId);
    EXPECT_EQ(after->oemTableId, before->oemTableId);
    EXPECT_EQ(after->length, before->length);
    EXPECT_EQ(up.substr(kTableHeaderSize), compiled.substr(kTableHeaderSize));
    // Outside the checksum at byte 9 and the OEM revision at bytes 24 to 27, the header bytes are
    // compared: signature, length and revision, then OEM id and table id, then creator id and
    // creator revision.
    EXPECT_EQ(up.substr(0, 9), compiled.substr(0, 9));
    EXPECT_EQ(up.substr(10, 14), compiled.substr(10, 14));
    EXPECT_EQ(up.substr(28, 8), compiled.substr(28, 8));
}

TEST(Override, RefusesWhatTheKernelWouldNotTake) {
    std::string ssdt = dsdt(1);
    ssdt.replace(0, 4, "SSDT");
    struct Case {
        std::string bytes;
        const char* says;
    } cases[] = {
        {"", "empty"},
        {ssdt, "SSDT"},
        {dsdt(1) + "x", "declares"},
        {dsdt(0xFFFFFFFF), "highest"},
    };
    for (const auto& c : cases) {
        try {
            // Reaching the next line means the input was accepted, which fails the test.
            overrideArchive(c.bytes);
            ADD_FAILURE() << "accepted: " << c.says;
        } catch (const OverrideError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

TEST(Override, ArchiveHoldsTheTableUnderTheKernelsFolders) {
    const std::string compiled = dsdt(7);
    const std::vector<Entry> entries = readArchive(overrideArchive(compiled));
    // There are three folders, in order, and then the table.
    ASSERT_EQ(entries.size(), 4u);
    const char* folders[] = {"kernel", "kernel/firmware", "kernel/firmware/acpi"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(entries[i].path, folders[i]);
        EXPECT_TRUE(entries[i].folder);
    }
    EXPECT_EQ(entries[3].path, "kernel/firmware/acpi/dsdt.aml");
    EXPECT_FALSE(entries[3].folder);
    // The member holds the upgraded table, not the compiled one.
    EXPECT_EQ(entries[3].data, upgradedTable(compiled));
}

class FixWrites : public testfolder::InFolder {
protected:
    FixWrites() : InFolder("corvane override") {}
};

TEST_F(FixWrites, OverrideArchiveAndSourceAfterSuccess) {
    fs::copy_file(kFixtures / "warnings.dsl", dir / "good.dsl");
    RunResult r = cli({"fix", "--workdir", "w", "-o", "repaired.dsl", "--override", "acpi override.cpio", "good.dsl"});
    ASSERT_EQ(r.exitStatus, 0) << r.output;
    const std::string compiled = readFile(dir / "w" / "dsdt.aml");
    const std::vector<Entry> entries = readArchive(readFile(dir / "acpi override.cpio"));
    ASSERT_EQ(entries.size(), 4u);
    auto h = readTableHeader(entries[3].data);
    ASSERT_TRUE(h);
    // The archive holds the compiled dsdt.aml from the working folder, with its revision raised by
    // one, a valid checksum and an unchanged body.
    EXPECT_EQ(h->oemRevision, readTableHeader(compiled)->oemRevision + 1);
    EXPECT_TRUE(checksumValid(entries[3].data));
    EXPECT_EQ(entries[3].data.substr(kTableHeaderSize), compiled.substr(kTableHeaderSize));
    EXPECT_NE(readFile(dir / "repaired.dsl").find("DefinitionBlock"), std::string::npos);
}

TEST_F(FixWrites, SourceButNoArchiveAfterFailure) {
    fs::copy_file(kFixtures / "broken.dsl", dir / "broken.dsl");
    RunResult r = cli({"fix", "--workdir", "w", "-o", "repaired.dsl", "--override", "o.cpio", "broken.dsl"});
    // A source that fails to compile gives exit 1 and writes no archive.
    EXPECT_EQ(r.exitStatus, 1) << r.output;
    EXPECT_NE(r.output.find("no override archive was written"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(dir / "o.cpio"));
    // The text that failed, as the compiler saw it (the folder keeps only the untouched copy).
    EXPECT_FALSE(fs::exists(dir / "w" / "dsdt.dsl"));
    // The -o output matches what the repair command makes from the same input.
    ASSERT_EQ(cli({"repair", "broken.dsl", "pass.dsl"}).exitStatus, 0);
    EXPECT_EQ(readFile(dir / "repaired.dsl"), readFile(dir / "pass.dsl"));

    // The input is never the output.
    r = cli({"fix", "--workdir", "w", "-o", "broken.dsl", "broken.dsl"});
    // Naming the input as -o is refused with exit 2, and the input keeps the fixture's bytes.
    EXPECT_EQ(r.exitStatus, 2) << r.output;
    EXPECT_EQ(readFile(dir / "broken.dsl"), readFile(kFixtures / "broken.dsl"));
}

}  // namespace
}  // namespace corvane
