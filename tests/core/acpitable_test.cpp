// Table headers: reading the fields, the problems that make bytes no table,
// and the OEM revision edit keeping the checksum valid.
#include <gtest/gtest.h>

#include "common/test_tables.h"
#include "core/acpitable.h"

namespace corvane {
namespace {

// A table of `size` bytes whose header declares `length`.
std::string table(const char* sig, std::uint32_t length, std::size_t size) {
    return testtables::tableBytes(sig, std::string(size - kTableHeaderSize, '\0'),
                                  {.oemId = "OEMID", .oemTableId = "TABLEID", .oemRevision = 7, .length = length});
}

TEST(AcpiTable, ReadsTheHeaderFields) {
    auto h = readTableHeader(table("DSDT", 40, 40));
    ASSERT_TRUE(h);
    EXPECT_EQ(h->signature, "DSDT");
    EXPECT_EQ(h->length, 40u);
    EXPECT_EQ(h->oemId, "OEMID ");
    EXPECT_EQ(h->oemTableId, "TABLEID ");
    EXPECT_EQ(h->oemRevision, 7u);
}

TEST(AcpiTable, NamesWhatMakesBytesNoTable) {
    struct Case {
        std::string bytes;
        const char* signature;
        const char* problem;  // a fragment of the message; empty: a table
    } cases[] = {
        {table("DSDT", 40, 40), "DSDT", ""},
        {table("SSDT", 40, 40), "", ""},
        {"", "DSDT", "empty"},
        {"DSDT", "DSDT", "no table header"},
        {std::string(40, '\xff'), "DSDT", "no table header"},
        {"this is a text and no table, however long it is", "", "no table header"},
        {table("FACP", 40, 40), "DSDT", "signature FACP"},
        {table("DSDT", 1300000000, 40), "DSDT", "declares 1300000000 bytes"},
        {table("DSDT", 40, 60), "DSDT", "holds 60"},
    };
    for (const auto& c : cases) {
        const std::string p = tableProblem(c.bytes, c.signature);
        if (!*c.problem) EXPECT_EQ(p, "");
        else EXPECT_NE(p.find(c.problem), std::string::npos) << p;
    }
}

TEST(AcpiTable, NewOemRevisionKeepsTheChecksumValid) {
    std::string b = table("DSDT", 64, 64);
    b[50] = 'x';
    b[9] = char(tableChecksum(b));
    ASSERT_TRUE(checksumValid(b));
    setOemRevision(b, 0x01020308);
    EXPECT_EQ(readTableHeader(b)->oemRevision, 0x01020308u);
    EXPECT_TRUE(checksumValid(b));
}

}  // namespace
}  // namespace corvane
