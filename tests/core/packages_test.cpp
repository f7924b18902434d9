// Named package declarations, the IGDS branch and the _Q16, _HOT and _CRT returns.
#include <gtest/gtest.h>

#include "repair/catalogue/catalogue.h"
#include "repair/engine.h"
#include "row_check.h"

namespace corvane::repair {
namespace {

using testing::Case;



// Each case runs the whole packages table over a Package and compares the text. The expectations
// show that a literal count no larger than the elements listed is dropped, leaving Package (),
// while a larger count stays. An empty {} gains one 0x00 element, so counts of 0x01 and Zero then
// match the list and go, but 0x04 stays.
TEST(PackageRepairs, NamedPackages) {
    // A nested Package counts as one element, and a comma in a string or comment counts for
    // nothing. 0002 reads as two, a count written as a name is never touched, and braces holding
    // only a space or a newline get no 0x00. With no list at all, the count goes.
    const Case cases[] = {
        {"empty package gets one element and keeps its declared length", "Name (BST0, Package (0x04) {})\n",
         "Name (BST0, Package (0x04) {0x00})\n"},
        {"one declared element: the count says no more than the list", "Name (BCLT, Package (0x01) {})",
         "Name (BCLT, Package () {0x00})"},
        {"a space between the braces: not visited as empty, count kept", "Name (BCLT, Package (0x02) { })",
         "Name (BCLT, Package (0x02) { })"},
        {"a list as long as its count, with a string holding a comma",
         "Name (AR02, Package (0x02)\n{\n    0x01, \n    \"a,b\"\n})",
         "Name (AR02, Package ()\n{\n    0x01, \n    \"a,b\"\n})"},
        {"nested package is one element, comments are none",
         "Name (PR00, Package (0x02)\n{\n    Package () {0x01, 0x02},  /* x, y */\n    0x03 // z, w\n})",
         "Name (PR00, Package ()\n{\n    Package () {0x01, 0x02},  /* x, y */\n    0x03 // z, w\n})"},
        {"the same list under a larger count keeps it",
         "Name (PR00, Package (0x03)\n{\n    Package () {0x01, 0x02},  /* x, y */\n    0x03 // z, w\n})",
         "Name (PR00, Package (0x03)\n{\n    Package () {0x01, 0x02},  /* x, y */\n    0x03 // z, w\n})"},
        {"a list longer than its count", "Name (AR03, Package (0x01) {One, Zero})", "Name (AR03, Package () {One, Zero})"},
        {"octal and Zero counts", "Name (OCT1, Package (0002) {1, 2}) Name (OCT2, Package (0003) {1, 2})"
         " Name (ZER1, Package (Zero) {})",
         "Name (OCT1, Package () {1, 2}) Name (OCT2, Package (0003) {1, 2}) Name (ZER1, Package () {0x00})"},
        {"a count that is a name stays", "Name (AR04, Package (PKCN) {0x01})", "Name (AR04, Package (PKCN) {0x01})"},
        {"no list: the count goes", "Name (A 0b, Package (0x0C)\nX", "Name (A 0b, Package ()\nX"},
        {"same name and count, each by its own list",
         "Name (AR02, Package (0x02) {0x01, 0x02}) Name (AR02, Package (0x02) {0x01})",
         "Name (AR02, Package () {0x01, 0x02}) Name (AR02, Package (0x02) {0x01})"},
        {"duplicates and lower-case counts", "Name (AR02, Package (0x0a) {}) Name (AR02, Package (0x0a) {})",
         "Name (AR02, Package (0x0a) {0x00}) Name (AR02, Package (0x0a) {0x00})"},
        {"six-character count kept", "Name (BIG1, Package (0x0100)\n{\n})", "Name (BIG1, Package (0x0100)\n{\n})"},
        {"unnamed package kept", "Return (Package (0x02) {})", "Return (Package (0x02) {})"},
    };
    // c.what names the failing case in the message.
    for (const auto& c : cases) EXPECT_EQ(testing::applyTable(catalogue::packages, c.in), c.out) << c.what;
}

// The If (IGDS) … Else wrapper is removed so both devices sit at the outer level, but only when a
// fourth closing brace follows the Else device's body.
TEST(PackageRepairs, IgdsBranchKeepsBothDevices) {
    // Four braces follow B in the input and three remain, each moved onto its own line. The
    // wrapper's keywords and braces are gone, leaving two spaces between the devices.
    EXPECT_EQ(testing::applyTable(catalogue::packages, "X If (IGDS) { Device (PXSX) { A } } Else { Device (J380) { B } } } } Y"),
              "X Device (PXSX) { A }  Device (J380) { B \n}\n}\n} Y");
    // Without the fourth closing brace there is nothing to unwrap.
    const char* three = "If (IGDS) { Device (PXSX) { A } } Else { Device (J380) { B } } }";
    EXPECT_EQ(testing::applyTable(catalogue::packages, three), three);
}

// _Q16, _HOT and _CRT get Return (Zero) on its own unindented line before the method's closing
// brace, and a body line holding only Zero is dropped.
TEST(PackageRepairs, MissingReturns) {
    // In the TJMX cases Return (Zero) lands directly after the last block's brace with no newline.
    // Every If (CondRefOf (FPED)) block goes whole, on one line or several, while the indentation
    // before it stays.
    const Case cases[] = {
        {"_Q16 (the pasted root path loses its backslash)",
         "Method (_Q16, 0, NotSerialized)\n{\n    Store (QBBB, Local0)\n    Notify (\\_SB.WMID, 0x80)\n}\n",
         "Method (_Q16, 0, NotSerialized)\n{\n    Store (QBBB, Local0)\n    Notify (_SB.WMID, 0x80)\nReturn (Zero)\n}\n"},
        {"_HOT with a lone Zero",
         "Method (_HOT, 0, Serialized)\n{\n    Zero\n    If (LEqual (OSYS, 0x07D6))\n    {\n"
         "        Return (Add (0x0AAC, Multiply (TPC, 0x0A)))\n    }\n}\nNext",
         "Method (_HOT, 0, Serialized)\n{\n    If (LEqual (OSYS, 0x07D6))\n    {\n"
         "        Return (Add (0x0AAC, Multiply (TPC, 0x0A)))\n    }\nReturn (Zero)\n}\nNext"},
        {"_CRT with a lone Zero",
         "Method (_CRT, 0, Serialized)\n{\n    Zero\n    If (LLess (OSYS, 0x07D6))\n    {\n"
         "        Return (Add (0x0AAC, Multiply (TPC, 0x0A)))\n    }\n}",
         "Method (_CRT, 0, Serialized)\n{\n    If (LLess (OSYS, 0x07D6))\n    {\n"
         "        Return (Add (0x0AAC, Multiply (TPC, 0x0A)))\n    }\nReturn (Zero)\n}"},
        {"_HOT by TJMX",
         "Method (_HOT, 0, Serialized)\n{\n    If (LGreaterEqual (OSYS, 0x07D6))\n    {\n"
         "        If (LEqual (TJMX, 0x64))\n        {\n            Return (0x0EF8)\n        }\n"
         "        If (LEqual (TJMX, 0x5A))\n        {\n            Return (0x0E62)\n        }\n    }\n}\n",
         "Method (_HOT, 0, Serialized)\n{\n    If (LGreaterEqual (OSYS, 0x07D6))\n    {\n"
         "        If (LEqual (TJMX, 0x64))\n        {\n            Return (0x0EF8)\n        }\n"
         "        If (LEqual (TJMX, 0x5A))\n        {\n            Return (0x0E62)\n        }\n    }Return (Zero)}\n"},
        {"_CRT by TJMX",
         "Method (_CRT, 0, Serialized)\n{\n    If (LLess (OSYS, 0x07D6))\n    {\n"
         "        If (LEqual (TJMX, 0x64))\n        {\n            Return (0x0EF8)\n        }\n"
         "        If (LEqual (TJMX, 0x5A))\n        {\n            Return (0x0E62)\n        }\n    }\n}\n",
         "Method (_CRT, 0, Serialized)\n{\n    If (LLess (OSYS, 0x07D6))\n    {\n"
         "        If (LEqual (TJMX, 0x64))\n        {\n            Return (0x0EF8)\n        }\n"
         "        If (LEqual (TJMX, 0x5A))\n        {\n            Return (0x0E62)\n        }\n    }Return (Zero)}\n"},
        {"FPED call removed everywhere",
         "A\n    If (CondRefOf (FPED))\n    {\n        FPED ()\n    }\nB If (CondRefOf (FPED)) { FPED () }",
         "A\n    \nB "},
    };
    for (const auto& c : cases) EXPECT_EQ(testing::applyTable(catalogue::packages, c.in), c.out) << c.what;
}

}  // namespace
}  // namespace corvane::repair
