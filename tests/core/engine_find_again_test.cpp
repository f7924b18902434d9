// Each scan's find-again pattern must find exactly the construct it visited,
// with captured text matched literally; the engine relies on it whenever a
// rewrite's result could be visited again.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "repair/catalogue/catalogue.h"
#include "repair/engine.h"
#include "repair/regex.h"

namespace corvane::repair {
namespace {

// Linear search by row name; a name missing from the table throws, failing the test with the name
// in the message.
const Rule& rowNamed(Catalogue table, std::string_view name) {
    for (const Rule& r : table)
        if (name == r.name) return r;
    throw std::runtime_error("no row " + std::string(name));
}

TEST(ScanFindAgain, ExactPatternFindsTheVisitedConstruct) {
    const std::string dword =
        "0x00000000,         // Granularity\n    0x000A0000,         // Range Minimum\n"
        "    0x000BFFFF,         // Range Maximum\n\t0x00000000,         // Translation Offset\n"
        "    0x00000000,         // Length";
    struct Case {
        Catalogue table;
        const char* row;
        std::string text;  // the construct to visit, preceded by a decoy
    } cases[] = {
        {catalogue::packages, "empty-package-gets-element", "Name (B L1, Package (0x02) {})"},
        {catalogue::packages, "package-count-dropped", "Name (A 0b, Package (0x0C)"},
        {catalogue::operandRepairs, "three-count-two-words-open", "Package (0x03)\n{\n    0x0001,\n    0x0002\n}"},
        {catalogue::descriptorScansAB, "qword-length-from-range",
         "0x0000000000000000, // Granularity\n0x0000004000000000, // Range Minimum\n"
         "0x0000007FFFFFFFFF, // Range Maximum\n0x0000000000000000, // Translation Offset\n"
         "0x0000000000000000, // Length"},
        {catalogue::descriptorScansAB, "dword-length-from-range", dword},
        {catalogue::descriptorScansCDE, "dword-length-from-fixed-range", dword},
        {catalogue::descriptorScansCDE, "word-length-from-range",
         "0x0000, // Granularity\n0x0000, // Range Minimum\n0xFFFF, // Range Maximum\n"
         "0x0000, // Translation Offset\n0x0000, // Length"},
        {catalogue::descriptorScansCDE, "memory32-length-from-range",
         "0x00000FED, // Range Minimum\n0x00000FED, // Range Maximum\n0x00000000, // Alignment\n"
         "0x00000400, // Length"},
        {catalogue::lateFixes, "acquire-waits-forever", "Acquire (\\_SB.P.C[0]+, 0x1000)"},
        {catalogue::hidLength, "hid-cut-to-seven", "Name (_HID, \"ACPI0003\")"},
    };
    for (const auto& c : cases) {
        const Rule& row = rowNamed(c.table, c.row);
        // The "decoy" line puts the construct away from position 0, so the match positions
        // compared below are not zero by accident.
        const std::string text = "decoy\n" + c.text + "\n";
        Match visited;
        ASSERT_EQ(compiled(row).regex->find(text, 0, visited), Regex::Result::Found) << c.row;
        // The scan builds its edit from the visited match; edit->exact is the find-again pattern,
        // compiled here on its own.
        auto edit = row.scan(visited);
        ASSERT_TRUE(edit) << c.row;
        Match again;
        // Searching again from 0 must land on the same start and end as the first visit, so the
        // decoy and any other text must not match.
        ASSERT_EQ(Regex(edit->exact).find(text, 0, again), Regex::Result::Found) << c.row;
        EXPECT_EQ(again.start(), visited.start()) << c.row;
        EXPECT_EQ(again.end(), visited.end()) << c.row;
        // Text that differs in one captured character is not found again.
        std::string other = text;
        // Flipping the low bit of group 1's last character changes it, for example '0' to '1', so
        // the exact pattern must treat the captured text literally and then find nothing.
        other[visited.end(1) - 1] ^= 0x01;
        Match none;
        EXPECT_EQ(Regex(edit->exact).find(other, 0, none), Regex::Result::None) << c.row;
    }
}

}  // namespace
}  // namespace corvane::repair
