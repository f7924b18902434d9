// Address-range descriptors: Length made equal to Maximum - Minimum + 1, with
// the field widths and wrap-around of each descriptor kind.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "repair/catalogue/catalogue.h"
#include "repair/engine.h"
#include "row_check.h"

namespace corvane::repair {
namespace {

// The numeric lines of a descriptor as the disassembler writes them.
std::string fields(int digits, const std::vector<uint64_t>& values, const std::vector<const char*>& comments) {
    // Each value becomes one line of the form "0x<digits>, // <comment>", zero-padded to the given
    // width and upper-case, so 0xA0 at width 8 reads 0x000000A0. comments must hold at least as
    // many entries as values.
    std::string out;
    for (size_t i = 0; i < values.size(); ++i) {
        char buf[64];
        // The `*` in %0*llX takes its width from digits, and the width is the only thing that
        // tells the scans a word, dword or qword apart.
        std::snprintf(buf, sizeof buf, "                0x%0*llX, // %s\n", digits,
                      static_cast<unsigned long long>(values[i]), comments[i]);
        out += buf;
    }
    return out;
}

// The five fields of an address-space descriptor in the disassembler's order, with Length last.
const std::vector<const char*> kAddressSpace = {"Granularity", "Range Minimum", "Range Maximum",
                                                "Translation Offset", "Length"};
// Memory32 has no granularity or offset: its four fields are minimum, maximum, alignment and
// length.
const std::vector<const char*> kMemory32 = {"Range Minimum", "Range Maximum", "Alignment", "Length"};
const std::string kTail = "                ,, _Y1E, AddressRangeMemory, TypeStatic)\n";

// The header always says DWordMemory: the digit count alone decides which scan row sees the
// descriptor, as the qword and word cases below show.
std::string addressSpace(int digits, uint64_t g, uint64_t min, uint64_t max, uint64_t t, uint64_t len) {
    std::string head = "DWordMemory (ResourceProducer, PosDecode, MinFixed, MaxFixed, Cacheable, ReadWrite,\n";
    std::string f = fields(digits, {g, min, max, t, len}, kAddressSpace);
    f.pop_back();  // the match ends after the last comment
    return head + f + "\n" + kTail;
}

// The expected result after a rewrite: the five numeric lines fold into one line of minimal
// hexadecimal values with their comments gone, between the unchanged header and tail.
std::string rewritten(const char* numbers) {
    return "DWordMemory (ResourceProducer, PosDecode, MinFixed, MaxFixed, Cacheable, ReadWrite,\n"
           "                " + std::string(numbers) + "\n" + kTail;
}


// A row table run on one input; an empty out means the text must come back unchanged.
struct Case {
    const char* what;
    Catalogue table;
    std::string in;
    std::string out;  // empty: unchanged
};

TEST(DescriptorScans, LengthFollowsRange) {
    using catalogue::descriptorScansAB, catalogue::descriptorScansCDE;
    // Worked lengths: 0xBF - 0xA0 + 1 = 0x20; the inverted 0x100..0xFF gets its minimum pulled
    // down to 0xFE under AB, giving 2, while CDE keeps it, giving 0; 0..0xFFFFFFFF wraps to 0 at
    // 32 bits; word 0..0xFFFF gives 0x10000; word 0x20..0x10 gives 0x10 - 0x20 + 1, which wraps to
    // 0xFFFFFFF1.
    const Case cases[] = {
        {"dword span differs", descriptorScansAB, addressSpace(8, 0, 0xA0, 0xBF, 0, 0), rewritten("0x0,0xA0,0xBF,0x0,0x20,")},
        {"dword span agrees", descriptorScansAB, addressSpace(8, 0, 0, 0xFF, 0, 0x100), ""},
        {"dword inverted range pulled down", descriptorScansAB, addressSpace(8, 0, 0x100, 0xFF, 0, 0x10),
         rewritten("0x0,0xFE,0xFF,0x0,0x2,")},
        {"late dword scan keeps an inverted range", descriptorScansCDE, addressSpace(8, 0, 0x100, 0xFF, 0, 0x10),
         rewritten("0x0,0x100,0xFF,0x0,0x0,")},
        {"granularity and offset lose leading zeros", descriptorScansCDE,
         addressSpace(8, 0xF, 0xFED00000, 0xFED003FF, 0x1000, 0x1000), rewritten("0xF,0xFED00000,0xFED003FF,0x1000,0x400,")},
        {"qword above 4 GiB at 64 bits", descriptorScansAB, addressSpace(16, 0, 0x4000000000, 0x7FFFFFFFFF, 0, 0),
         rewritten("0x0,0x4000000000,0x7FFFFFFFFF,0x0,0x4000000000,")},
        {"qword written with eight digits is a dword to the scans", descriptorScansAB,
         addressSpace(8, 0, 0x100, 0xFF, 0, 0), rewritten("0x0,0xFE,0xFF,0x0,0x2,")},
        {"dword whole range wraps to zero, zero length kept", descriptorScansCDE,
         addressSpace(8, 0, 0, 0xFFFFFFFF, 0, 0), ""},
        {"dword whole range wraps to zero", descriptorScansCDE, addressSpace(8, 0, 0, 0xFFFFFFFF, 0, 5),
         rewritten("0x0,0x0,0xFFFFFFFF,0x0,0x0,")},
        {"word whole range not reduced to 16 bits", descriptorScansCDE, addressSpace(4, 0, 0, 0xFFFF, 0, 0),
         rewritten("0x0,0x0,0xFFFF,0x0,0x10000,")},
        {"word inverted range wraps at 32 bits", descriptorScansCDE, addressSpace(4, 0, 0x20, 0x10, 0, 0),
         rewritten("0x0,0x20,0x10,0x0,0xFFFFFFF1,")},
        {"word written with four digits is no dword", descriptorScansAB, addressSpace(4, 0, 0, 0xFF, 0, 0), ""},
        {"lower-case digits are read", descriptorScansAB,
         "0x00000000, // Granularity\n0x000000a0, // Range Minimum\n0x000000bf, // Range Maximum\n"
         "0x00000000, // Translation Offset\n0x00000000, // Length\n)",
         "0x0,0xA0,0xBF,0x0,0x20,\n)"},
        {"name characters that are no hexadecimal digits", descriptorScansAB,
         "0x00000000, // Granularity\n0x000000G0, // Range Minimum\n0x000000BF, // Range Maximum\n"
         "0x00000000, // Translation Offset\n0x00000000, // Length\n)",
         ""},
    };
    // An empty expectation stands for the input itself.
    for (const auto& c : cases) EXPECT_EQ(testing::applyTable(c.table, c.in), c.out.empty() ? c.in : c.out) << c.what;
}

TEST(DescriptorScans, Memory32) {
    // Minimum and maximum both 0xFED: 0xFED - 0xFED + 1 = 1 replaces the 0x400.
    std::string in = "Memory32 (ReadWrite,\n" + fields(8, {0xFED, 0xFED, 0, 0x400}, kMemory32) + "    )\n";
    EXPECT_EQ(testing::applyTable(catalogue::descriptorScansCDE, in), "Memory32 (ReadWrite,\n                0xFED,0xFED,0x0,0x1,\n    )\n");
    // 0xFED44FFF - 0xFED40000 + 1 = 0x5000 already agrees, so the text is left as written.
    std::string fine = "Memory32 (ReadWrite,\n" + fields(8, {0xFED40000, 0xFED44FFF, 0, 0x5000}, kMemory32) + ")\n";
    EXPECT_EQ(testing::applyTable(catalogue::descriptorScansCDE, fine), fine);
}

TEST(DescriptorScans, IdenticalDescriptorsAllRewrittenOnce) {
    std::string one = addressSpace(8, 0, 0xA0, 0xBF, 0, 0);
    std::string other = addressSpace(8, 0, 0xC0, 0xDF, 0, 0x1);
    // `one` appears twice, once in each device, with `other` between the copies in the second
    // device.
    std::string text = "Device (A) {" + one + "}\nDevice (B) {" + other + one + "}";
    Engine e(text);
    e.run(catalogue::descriptorScansAB);
    std::string a = rewritten("0x0,0xA0,0xBF,0x0,0x20,");
    // Both copies of `one` are rewritten the same way, and other's wrong length 0x1 becomes 0xDF -
    // 0xC0 + 1 = 0x20.
    EXPECT_EQ(text, "Device (A) {" + a + "}\nDevice (B) {" + rewritten("0x0,0xC0,0xDF,0x0,0x20,") + a + "}");
    // Running the scans again finds no comments to visit.
    std::string again = text;
    // The folded form has no field comments, so neither scan table changes it a second time.
    EXPECT_EQ(testing::applyTable(catalogue::descriptorScansAB, again), text);
    EXPECT_EQ(testing::applyTable(catalogue::descriptorScansCDE, again), text);
}

}  // namespace
}  // namespace corvane::repair
