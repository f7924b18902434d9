// The IO port descriptor scan: which descriptors are rewritten, the compact
// hexadecimal form, Max raised to Min, and identical descriptors.
#include <gtest/gtest.h>

#include <string>

#include "repair/catalogue/catalogue.h"
#include "repair/engine.h"

namespace corvane::repair {
namespace {

std::string scan(std::string text) {
    // The engine is handed the local copy and the scan edits that string in place, so returning it
    // gives the rewritten text while the caller's argument stays as it was.
    Engine e(text);
    e.run(catalogue::ioPortScan);
    return text;
}

// An IO descriptor in the compiler's commented layout.
std::string io(const char* min, const char* max, const char* aln, const char* len) {
    // The spacing and the four trailing comments copy the compiler's layout, which is what the
    // scan's pattern keys on; a descriptor without these comments is not seen at all.
    return std::string("                IO (Decode16,\n") +
           "                    0x" + min + ",             // Range Minimum\n" +
           "                    0x" + max + ",             // Range Maximum\n" +
           "                    0x" + aln + ",               // Alignment\n" +
           "                    0x" + len + ",               // Length\n" +
           "                    )\n";
}

// The rewritten form keeps io()'s opening and closing lines and puts the four numbers on one line
// between them, so only the middle of a case changes.
std::string compact(const char* numbers) {
    return std::string("                IO (Decode16,\n                    ") + numbers + "\n                    )\n";
}

TEST(IoPortScan, PatternIsTheDescriptorPattern) {
    // The digit class also admits spaces and letters past F, so a number like "00 G" still matches
    // the pattern and is only turned away after matching, as the "not hexadecimal" case below
    // shows.
    EXPECT_EQ(pcrePattern(catalogue::ioPortScan[0]),
              R"~(0x([0-9 A-Z]{4}),[\s]*?\/\/ Range Minimum[\s]*?0x([0-9 A-Z]{4}),[\s]*?\/\/ Range Maximum[\s]*?)~"
              R"~(0x([0-9 A-Z]{2}),[\s]*?\/\/ Alignment[\s]*?0x([0-9 A-Z]{2}),[\s]*?\/\/ Length)~");
}

// A descriptor is left alone when its length is one, or equals Max minus Min plus one: 0x60 to
// 0x6F is 0x10 ports wide, so length 0x10 stays, while 0x68 to 0x68 with length 0x80 is rewritten
// with leading zeros dropped and digits in upper case.
TEST(IoPortScan, RewritesDescriptorsWhoseLengthDiffersFromTheRange) {
    struct Case {
        const char* what;
        std::string in, out;
    } cases[] = {
        {"empty range, length 0", io("0000", "0000", "01", "00"), compact("0x0,0x0,0x1,0x0,")},
        {"length wider than the range", io("0068", "0068", "10", "80"), compact("0x68,0x68,0x10,0x80,")},
        {"alignment 0x00 becomes a single 0", io("0080", "0080", "00", "10"), compact("0x80,0x80,0x0,0x10,")},
        {"max below min is raised to min", io("0070", "0060", "01", "08"), compact("0x70,0x70,0x1,0x8,")},
        {"lower-case digits come out upper-case", io("00ab", "00ab", "0f", "1f"), compact("0xAB,0xAB,0xF,0x1F,")},
        {"length one on a one-port range", io("0060", "0060", "00", "01"), io("0060", "0060", "00", "01")},
        {"max below min with length one stays below", io("0070", "0060", "01", "01"), io("0070", "0060", "01", "01")},
        {"length equals the range width", io("0060", "006F", "01", "10"), io("0060", "006F", "01", "10")},
        {"a number that is not hexadecimal", io("00 G", "0060", "01", "08"), io("00 G", "0060", "01", "08")},
        {"no commented descriptor", "IO (Decode16, 0x60, 0x60, 0x0, 0x4, )\n", "IO (Decode16, 0x60, 0x60, 0x0, 0x4, )\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(scan(c.in), c.out) << c.what;
}

// The two empty-range copies and the 0x68 descriptor make three changes under one log entry, and
// the one-port descriptor between the copies is left as it was.
TEST(IoPortScan, IdenticalDescriptorsAreRewrittenTogether) {
    std::string text = io("0000", "0000", "01", "00") + io("0060", "0060", "00", "01") + io("0000", "0000", "01", "00") +
                       io("0068", "0068", "10", "80");
    Engine e(text);
    e.run(catalogue::ioPortScan);
    EXPECT_EQ(text, compact("0x0,0x0,0x1,0x0,") + io("0060", "0060", "00", "01") + compact("0x0,0x0,0x1,0x0,") +
                        compact("0x68,0x68,0x10,0x80,"));
    ASSERT_EQ(e.log().size(), 1u);
    EXPECT_EQ(e.log()[0].changes, 3);
}

}  // namespace
}  // namespace corvane::repair
