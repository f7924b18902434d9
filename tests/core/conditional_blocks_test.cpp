// Vendor blocks that free declarations from OS, model and ECEN conditions.
#include <gtest/gtest.h>

#include <string>

#include "repair/catalogue/catalogue.h"
#include "repair/engine.h"
#include "row_check.h"

namespace corvane::repair {
namespace {

using testing::Case;
using testing::header;




// A method wrapped in If (ACSS); the cases expect the wrapper to go and the method to stay, with
// the white space after the opening brace handled differently by each vendor block.
const std::string kAcssR301 =
    "    If (ACSS)\n"
    "    {\n"
    "        Method (R301, 0, NotSerialized)\n"
    "        {\n"
    "            Store (SCMS (Local0, CMSD), TMP1)\n"
    "            Return (Zero)\n"
    "        }\n"
    "    }\n";

// An ECEN block whose first statement is the And; only a block that starts this way is freed, as
// the "starts otherwise" case shows.
const std::string kEcen =
    "    If (ECEN)\n"
    "    {\n"
    "        And (ECAD, 0xFFFE, ECIN)\n"
    "        Method (WWAK, 1, NotSerialized)\n"
    "        {\n"
    "            If (^PSKE._STA ())\n"
    "            {\n"
    "                KWDS ()\n"
    "            }\n"
    "            If (^PSMS._STA ())\n"
    "            {\n"
    "                MWDS ()\n"
    "            }\n"
    "        }\n"
    "    }\n";

// What kEcen becomes: the head line is left as its indent plus a newline, the And and the block's
// own closing brace are gone, and the method is not re-indented.
const std::string kEcenFreed =
    "    \n"
    "        Method (WWAK, 1, NotSerialized)\n"
    "        {\n"
    "            If (^PSKE._STA ())\n"
    "            {\n"
    "                KWDS ()\n"
    "            }\n"
    "            If (^PSMS._STA ())\n"
    "            {\n"
    "                MWDS ()\n"
    "            }\n"
    "        }\n";

// A Return placed before two Releases; the reordering blocks put it right after the last Release
// on that line and leave its old line as bare indent.
const std::string kMlda = "        Return (MLDA)\n        Release (MLMU)\n        Release (ECMU)\n    }\n";

// WMAA with `nested` closing braces after the AM11 branch's own brace, then
// the method's closing braces.
std::string wmaa(const char* firstTest, const char* branchEnd, int nested, int closing) {
    // The method's first test opens a block, then the AM11 branch follows, then branchEnd, which
    // is empty or an Else.
    std::string s = std::string("Method (WMAA, 3, NotSerialized)\n{\n") + firstTest + "\n{\n" +
                    "If (LEqual (Arg1, 0x0B))\n{\nReturn (AM11 ())\n}" + branchEnd;
    // The brace at index nested is written as "\n  }" so that the expected text can find it with
    // rfind. With nested 11 and closing 1, eleven plain braces come before it and it is the last;
    // with closing 3, two more follow it.
    for (int i = 0; i < nested + closing; ++i) s += i == nested ? "\n  }" : "\n}";
    return s + "\n";
}

TEST(ConditionalBlocks, BlocksRewriteTheirConstructsExactly) {
    std::string wmaa12 = wmaa("If (LEqual (Arg0, Zero))", "", 11, 1);
    std::string wmaa12Fixed = wmaa12;
    // The marked twelfth brace becomes "Return (zero)}", so the return is glued before it and its
    // newline and indent are dropped.
    wmaa12Fixed.replace(wmaa12Fixed.rfind("\n  }"), 4, "Return (zero)}");
    std::string wmaaElse = wmaa("If (LEqual (Arg0, Zero))", "\nElse\n{\n}", 11, 3);
    std::string wmaaElseFixed = wmaaElse;
    // From the marked brace to the end, the text becomes one line "Return(Zero)}}}": the tail's
    // three braces are joined behind the return.
    wmaaElseFixed.replace(wmaaElseFixed.rfind("\n  }"), std::string::npos, "Return(Zero)}}}\n");
    const Case cases[] = {
        {"ACSS unwrap in the seven-model block: white space after the brace goes with the head",
         header("HPQOEM", "SLIC-MPC", 2) + kAcssR301,
         header("HPQOEM", "SLIC-MPC", 2) +
             "    Method (R301, 0, NotSerialized)\n"
             "        {\n"
             "            Store (SCMS (Local0, CMSD), TMP1)\n"
             "            Return (Zero)\n"
             "        }\n"},
        {"ACSS unwrap in the A7596 block: white space after the brace stays", header("A7596", "A7596100", 2) + kAcssR301,
         header("A7596", "A7596100", 2) +
             "    \n"
             "        Method (R301, 0, NotSerialized)\n"
             "        {\n"
             "            Store (SCMS (Local0, CMSD), TMP1)\n"
             "            Return (Zero)\n"
             "        }\n"},
        {"WN09 alone opens the seven-model block; the ECEN head and its And go",
         header("_ASUS_", "WN09", 2) + kEcen + kMlda,
         header("_ASUS_", "WN09", 2) + kEcenFreed +
             "        Release (MLMU)\n        Release (ECMU)Return (MLDA)\n        \n    }\n"},
        {"an ECEN block that starts otherwise is left alone",
         header("_ASUS_", "WN09", 2) + "    If (ECEN)\n    {\n        Store (One, ECIN)\n" + kEcen.substr(kEcen.find("        Method")),
         header("_ASUS_", "WN09", 2) + "    If (ECEN)\n    {\n        Store (One, ECIN)\n" + kEcen.substr(kEcen.find("        Method"))},
        {"the A1467 reorder moves the return behind both releases as one piece",
         header("A1467", "A1467000", 2) + kMlda,
         header("A1467", "A1467000", 2) + "        Release (MLMU)\n        Release (ECMU)Return (MLDA)\n        \n    }\n"},
        {"no block runs without a header", kAcssR301 + kMlda, kAcssR301 + kMlda},
        {"WMAA needs twelve braces after AM11 and then its own", header("A7599", "A7599000", 2) + wmaa12,
         header("A7599", "A7599000", 2) + wmaa12Fixed},
        {"WMAA with fewer nested blocks", header("A7599", "A7599000", 2) + wmaa("If (LEqual (Arg0, Zero))", "", 10, 1),
         header("A7599", "A7599000", 2) + wmaa("If (LEqual (Arg0, Zero))", "", 10, 1)},
        {"A1467 WMAA closes three braces after the tail", header("A1467", "A1467000", 2) + wmaaElse,
         header("A1467", "A1467000", 2) + wmaaElseFixed},
        {"one-line empty Windows 2009 test goes, a two-line one stays",
         header("14680", "14680000", 2) + "If (_OSI (\"Windows 2009\")) {}\nIf (_OSI (\"Windows 2009\")) {\n}\n",
         header("14680", "14680000", 2) + "\nIf (_OSI (\"Windows 2009\")) {\n}\n"},
        {"1AAAA: the HPBS operating-system test goes up to its third brace",
         header("HPQOEM", "1AAAA", 2) +
             "If (CondRefOf (_OSI, Local1))\n{\n    Store (One, HPBS)\n    If (MCTH (_OS, \"Linux\"))\n    {\n"
             "        Store (Zero, HPBS)\n    }\n}\n}\nName (X, 1)\n",
         header("HPQOEM", "1AAAA", 2) + "\nName (X, 1)\n"},
        {"TOSQCI: FPED call removed",
         header("TOSQCI", "TOS-CRB", 2) + "    If (CondRefOf (FPED))\n    {\n        FPED ()\n    }\n    Name (X, 1)\n",
         header("TOSQCI", "TOS-CRB", 2) + "    \n    Name (X, 1)\n"},
    };
    // Each input goes through the whole conditionalBlocks table; the header's OEM and table names
    // choose the block, and input without a header comes back unchanged.
    for (const auto& c : cases) EXPECT_EQ(testing::applyTable(catalogue::conditionalBlocks, c.in), c.out) << c.what;
}

}  // namespace
}  // namespace corvane::repair
