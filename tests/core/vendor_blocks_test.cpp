// The GBT, LENOVO, 308F0 and nc75xx vendor blocks.
#include <gtest/gtest.h>

#include <string>

#include "repair/catalogue/catalogue.h"
#include "repair/engine.h"
#include "row_check.h"

namespace corvane::repair {
namespace {

using testing::Case;
using testing::header;




// A branch that returns a buffer and then Return (One), which can never run. The GBT block removes
// Return (One), its line break and the indent of the closing brace, so the brace ends up with the
// sixteen spaces that stood before the Return.
const std::string kVersionReturn =
    "            If (LEqual (Arg2, One))\n"
    "            {\n"
    "                Return (Buffer (0x04)\n"
    "                {\n"
    "                    \"1.0\"\n"
    "                })\n"
    "                Return (One)\n"
    "            }\n";

// A Return placed ahead of the CondRefOf (_OSI) block that sets WINV, so that block never runs.
// The expected text has the block moved in front, both WINV paths without their leading backslash,
// the Return at column zero and the last brace indented by four spaces.
const std::string kWinv =
    "    Return (Package (0x02)\n"
    "    {\n"
    "        Zero, \n"
    "        Zero\n"
    "    })\n"
    "    If (CondRefOf (_OSI, Local0))\n"
    "    {\n"
    "        Store (Zero, \\_SB.PCI0.LPCB.EC0.WINV)\n"
    "        If (_OSI (\"Windows 2006\"))\n"
    "        {\n"
    "            Store (One, \\_SB.PCI0.LPCB.EC0.WINV)\n"
    "        }\n"
    "    }\n"
    "}\n";

// VPCM's If branch returns Local2, but nothing is returned after it. The LENOVO block inserts a
// line break and Return (Zero) just before the two closing braces, which is why the expected text
// holds an empty line ahead of that Return.
const std::string kVpcm =
    "Method (VPCM, 2, Serialized)\n"
    "{\n"
    "    P8XH (Zero, Arg0)\n"
    "    If (LEqual (Arg0, One))\n"
    "    {\n"
    "        Return (Local2)\n"
    "    }\n"
    "}\n"
    "}\n";

// Each case is a header plus a body, and the header's ids choose which blocks act: gbt in lower
// case inside xgbtx still selects the GBT block, and an OEM/TABLE header leaves _VPC untouched.
// Outputs are compared byte for byte, so every space and line break in the expected texts matters.
TEST(VendorBlocks, BlocksRewriteTheirConstructsExactly) {
    // In the RPPC case only the first line, where the two calls touch, is rewritten: the calls,
    // the line break and the indent go, and the two spaces before the brace become a line break.
    // The second line, with a space between the calls, passes unchanged. Each removed 308F0
    // construct keeps its last line break, so three constructs leave three empty lines. The _cfg
    // string comes out as CFG, so that rename ignores case.
    const Case cases[] = {
        {"GBT in lower case inside the table id: the unreachable Return (One) goes with its white space",
         header("OEM", "xgbtx") + kVersionReturn,
         header("OEM", "xgbtx") +
             "            If (LEqual (Arg2, One))\n"
             "            {\n"
             "                Return (Buffer (0x04)\n"
             "                {\n"
             "                    \"1.0\"\n"
             "                })\n"
             "                }\n"},
        {"GBT: Return (One) before the Arg2 = 3 test",
         header("GBT   ", "GBTUACPI") +
             "Store (0xF1, SCP)\nReturn (Zero)\n}\nReturn (One)\n}\n}\nReturn (One)\nIf (LEqual (Arg2, 0x03))\n",
         header("GBT   ", "GBTUACPI") + "Store (0xF1, SCP)\nReturn (Zero)\n}\nReturn (One)\n}\n}\nIf (LEqual (Arg2, 0x03))\n"},
        {"LENOVO: adjoining RPPC calls go and the return's brace gets its own line",
         header("LENOVO", "TP-8D") + "\\_PR.RPPC ()_PR.RPPC ()\n    Return (Package (0x02)  {\n"
                                     "\\_PR.RPPC () _PR.RPPC ()\nReturn (Package (0x02) {\n",
         header("LENOVO", "TP-8D") + "Return (Package (0x02)\n{\n"
                                     "\\_PR.RPPC () _PR.RPPC ()\nReturn (Package (0x02) {\n"},
        {"LENOVO: the WINV test moves in front of the return, its paths lose the backslash",
         header("LENOVO", "TP-8D") + kWinv,
         header("LENOVO", "TP-8D") +
             "    If (CondRefOf (_OSI, Local0))\n"
             "    {\n"
             "        Store (Zero, _SB.PCI0.LPCB.EC0.WINV)\n"
             "        If (_OSI (\"Windows 2006\"))\n"
             "        {\n"
             "            Store (One, _SB.PCI0.LPCB.EC0.WINV)\n"
             "        }\n"
             "    }\n"
             "Return (Package (0x02)\n"
             "    {\n"
             "        Zero, \n"
             "        Zero\n"
             "    })\n"
             "    }\n"},
        {"LENOVO: _VPC and _CFG lose the underscore everywhere, inside words and strings too",
         header("LENOVO", "TP-8D") + "Method (_VPC) \\_SB._CFG ABC_VPCX \"_cfg\"\n",
         header("LENOVO", "TP-8D") + "Method (VPC) \\_SB.CFG ABCVPCX \"CFG\"\n"},
        {"LENOVO: VPCM returns Zero on a line of its own before its two braces", header("LENOVO", "TP-8D") + kVpcm,
         header("LENOVO", "TP-8D") +
             "Method (VPCM, 2, Serialized)\n"
             "{\n"
             "    P8XH (Zero, Arg0)\n"
             "    If (LEqual (Arg0, One))\n"
             "    {\n"
             "        Return (Local2)\n"
             "    }\n"
             "\nReturn (Zero)\n"
             "}\n"
             "}\n"},
        {"no LENOVO: nothing renamed", header("OEM", "TABLE") + "Method (_VPC)\n", header("OEM", "TABLE") + "Method (_VPC)\n"},
        {"308F0: every one-line empty Windows 2009 test and the OSFG test go",
         header("308F0", "APIC") + "If (_OSI (\"Windows 2009\")) {}\nIf (_OSI (\"Windows 2009\")) {}\n"
                                   "If (_OSI (\"Windows 2009\"))\n{\n    Store (0x07D9, OSFG)\n    Store (Zero, OSVR)\n}\n",
         header("308F0", "APIC") + "\n\n\n"},
        {"308F0: BCLT block cut to a brace in front of CRT",
         header("308F0", "APIC") + "If (_OSI (\"Windows 2009\"))\n{\n    Name (BCLT, Package (0x0D)\n    {\n    })\n"
                                   "    Method (_BQC)\n    {\n        Return (DerefOf (Index (BCLT, Local1)))\n    }\n"
                                   "}\n}\nDevice (CRT)\n",
         header("308F0", "APIC") + "}\nDevice (CRT)\n"},
        {"nc75xx: C3A9 calls holding whole blocks go",
         header("HP", "nc75xx") + "A\\_TZ.C3A9 (If (LEqual (Local0, 0x03))\n{\n    C1B9 (0x87)\n})B\n"
                                  "C3A9 (Else\n{\n    If (LLess (Arg0, 0x04))\n    {\n        C3BA (Local0, Arg0)\n    }\n"
                                  "    Else\n    {\n        Notify (\\_TZ.TZ4, 0x81)\n    }\n})C\n",
         header("HP", "nc75xx") + "AB\nC\n"},
    };
    // applyTable runs only the vendorBlocks table on the input; the streamed description names the
    // failing case.
    for (const auto& c : cases) EXPECT_EQ(testing::applyTable(catalogue::vendorBlocks, c.in), c.out) << c.what;
}

}  // namespace
}  // namespace corvane::repair
