// The opening repairs: the If (BELL) unwrap, the first return completions, the
// DKSQ time-outs, VDDC, and the 00047, Sony VAIO and Dell blocks.
#include <gtest/gtest.h>

#include <string>

#include "repair/catalogue/catalogue.h"
#include "repair/engine.h"
#include "row_check.h"

namespace corvane::repair {
namespace {

using testing::Case;
using testing::header;



// The 00047 block depends on the whole identifier. kOem00047OtherTable differs only in the table
// id, "00047008", and must get no vendor repair.
const std::string kOem00047 = "DefinitionBlock (\"dsdt.aml\", \"DSDT\", 1, \"00047\", \"00047007\", 0x00000007)\n";
const std::string kOem00047OtherTable =
    "DefinitionBlock (\"dsdt.aml\", \"DSDT\", 1, \"00047\", \"00047008\", 0x00000007)\n";
const std::string kSonyVaio = "DefinitionBlock (\"dsdt.aml\", \"DSDT\", 2, \"Sony\", \"VAIO\", 0x20100720)\n";
const std::string kDell = "DefinitionBlock (\"dsdt.aml\", \"DSDT\", 1, \"DELL\", \"dt_ex\", 0x00001000)\n";
// Matches no vendor block; the first test puts it in front of every input so only the general rows
// can act.
const std::string kOther = "DefinitionBlock (\"dsdt.aml\", \"DSDT\", 1, \"OTHER\", \"TABLE\", 0x00000001)\n";

// The unwrap drops If (BELL), its braces and the white space after the opening brace.
// OperationRegion then takes the If's four-space indent, while the Field lines keep their own. The
// match depends on the field list's exact spacing.
const std::string kBellRegion =
    "    If (BELL)\n"
    "    {\n"
    "        OperationRegion (GPOO, SystemIO, IOGB, 0x05)\n"
    "        Field (GPOO, ByteAcc, NoLock, Preserve)\n"
    "        {\n"
    "            GP00,   1, \n"
    "                    Offset (0x01), \n"
    "                    Offset (0x04), \n"
    "                ,   3, \n"
    "            GP53,   1\n"
    "        }\n"
    "    }\n"
    "    Name (X, 1)\n";

// The expected text keeps everything up to the last "            }" of the inner If. Twelve spaces
// plus the brace give the 13 added to rfind. The "Return (Buffer (0x01){Zero})}" follows straight
// after that brace and replaces the method's indented closing line.
const std::string kTpmCrs =
    "        Method (_CRS, 0, Serialized)\n"
    "        {\n"
    "            If (LNotEqual (TPMH, One))\n"
    "            {\n"
    "                Return (ResourceTemplate ()\n"
    "                {\n"
    "                    Memory32Fixed (ReadOnly,\n"
    "                        0xFED40000,         // Address Base\n"
    "                        0x00005000,         // Address Length\n"
    "                        )\n"
    "                })\n"
    "            }\n"
    "        }\n";

// A _PRW with no final return, used by the 00047 block. p1p4Fixed shows the If folded onto one
// line with "Return (Zero)}" after it.
const std::string kPackageMethod =
    "    Method (_PRW, 0, NotSerialized)\n"
    "    {\n"
    "        If (LEqual (Arg0, 0x04))\n"
    "        {\n"
    "            Return (P1P4)\n"
    "        }\n"
    "    }\n";

// Only the early Return (Zero) in If (OSFL ()) becomes a one-byte buffer. The head lines fold
// together, while Return (CRS1) and the method's end keep their spacing.
const std::string kOsflCrs =
    "Method (_CRS, 0, NotSerialized)\n"
    "{\n"
    "    If (OSFL ())\n"
    "    {\n"
    "        Return (Zero)\n"
    "    }\n"
    "    Return (CRS1)\n"
    "}\n";

// The Sony unwrap of this region keeps the If's indent and the newline after its brace, which is
// why tbabFixed starts with "    \n". The BELL unwrap drops that white space.
const std::string kTbabRegion =
    "    If (LNotEqual (TBAB, Zero))\n"
    "    {\n"
    "        OperationRegion (TBLK, SystemMemory, TBAB, 0x4000)\n"
    "        Field (TBLK, AnyAcc, Lock, Preserve)\n"
    "        {\n"
    "                    Offset (0xAA), \n"
    "            TMPL,   10, \n"
    "                    Offset (0xAC)\n"
    "        }\n"
    "    }\n";

// Prefixing kOther keeps the vendor blocks out, so each case shows one general row. The DKSQ case
// shows that both listed time-outs, in any letter case, come out as "Wait (DKSQ, 0xFFFF)", while
// 0x1000 stays.
TEST(OpeningRepairs, RowsRewriteTheirConstructsExactly) {
    const Case cases[] = {
        {"region leaves its If (BELL) wrapper; the white space after the brace goes with the head", kBellRegion,
         "    OperationRegion (GPOO, SystemIO, IOGB, 0x05)\n"
         "        Field (GPOO, ByteAcc, NoLock, Preserve)\n"
         "        {\n"
         "            GP00,   1, \n"
         "                    Offset (0x01), \n"
         "                    Offset (0x04), \n"
         "                ,   3, \n"
         "            GP53,   1\n"
         "        }\n"
         "    Name (X, 1)\n"},
        {"field list with other spacing is not the one meant",
         std::string(kBellRegion).replace(kBellRegion.find("GP53,   1"), 9, "GP53,  1"),
         std::string(kBellRegion).replace(kBellRegion.find("GP53,   1"), 9, "GP53,  1")},
        {"SX45 with an empty gap gets its return before the closing brace",
         "Method (SX45, 0, NotSerialized)\n{\n    If (LEqual (NSMI, Zero))SX44 (SX23, Local0)\n"
         "    Return (SX23)\n    }\n}\n",
         "Method (SX45, 0, NotSerialized)\n{\n    If (LEqual (NSMI, Zero))SX44 (SX23, Local0)\n"
         "    Return (SX23)\n    }Return(Zero)}\n"},
        {"Z002", "Method (Z002, 0, NotSerialized)\n{\n  If (LEqual (BAEF, One)) {}\n  If (LEqual (BFEF, One)) {}\n"
                 "  If (LEqual (BGEF, One)) {}\n}\n",
         "Method (Z002, 0, NotSerialized)\n{\n  If (LEqual (BAEF, One)) {}\n  If (LEqual (BFEF, One)) {}\n"
         "  If (LEqual (BGEF, One)) {}Return(Zero)}\n"},
        {"TPM _CRS matched with the descriptor's exact spacing", kTpmCrs,
         kTpmCrs.substr(0, kTpmCrs.rfind("            }\n") + 13) + "Return (Buffer (0x01){Zero})}\n"},
        {"_PRT of the PNHM branch",
         "Method (_PRT, 0, NotSerialized)\n{\n    If (LEqual (PNHM, 0x000106E0))\n    {\n        If (PICM)\n"
         "        {\n            Return (AR02)\n        }\n        Return (PR02)\n    }\n}\n",
         "Method (_PRT, 0, NotSerialized)\n{\n    If (LEqual (PNHM, 0x000106E0))\n    {\n        If (PICM)\n"
         "        {\n            Return (AR02)\n        }\n        Return (PR02)\n    }Return (Package (0x01){zero})}\n"},
        {"both DKSQ time-outs, in any letter case",
         "Wait (DKSQ, 0x0BB8)\nwait (dksq, 0x1388)\nWait (DKSQ, 0x1000)\n",
         "Wait (DKSQ, 0xFFFF)\nWait (DKSQ, 0xFFFF)\nWait (DKSQ, 0x1000)\n"},
        {"VDDC loses its first Return (Zero), the white space before it stays",
         "Method (VDDC, 3, NotSerialized)\n{\n    Return (Zero)\n    Store (Arg0, VDD0)\n}\n",
         "Method (VDDC, 3, NotSerialized)\n{\n    \n    Store (Arg0, VDD0)\n}\n"},
        {"VDDC whose Return (Zero) is not first",
         "Method (VDDC, 3, NotSerialized)\n{\n    Store (Arg0, VDD0)\n    Return (Zero)\n}\n",
         "Method (VDDC, 3, NotSerialized)\n{\n    Store (Arg0, VDD0)\n    Return (Zero)\n}\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(testing::applyTable(catalogue::openingRepairs, kOther + c.in), kOther + c.out) << c.what;
}

TEST(OpeningRepairs, VendorBlocksRunOnlyForTheirWholeIdentifier) {
    // The If lines fold into "{Return (P1P4)}Return (Zero)}", replacing the method's last two
    // lines.
    const std::string p1p4Fixed =
        "    Method (_PRW, 0, NotSerialized)\n"
        "    {\n"
        "        If (LEqual (Arg0, 0x04)){Return (P1P4)}Return (Zero)}\n";
    const std::string osflFixed =
        "Method (_CRS, 0, NotSerialized){If (OSFL ()){Return (Buffer (0x01){Zero})}\n"
        "    Return (CRS1)\n"
        "}\n";
    // An If returning CDC3 as the method's last statement. It gets the same folded Return (Zero)
    // as _PRW.
    const std::string cdc3 = "If (LEqual (Arg0, 0x03))\n{\n    Return (CDC3)\n}\n}\n";
    // Another statement follows the If, so the 00047 row leaves this method as it is.
    const std::string notLast = "If (LEqual (Arg0, 0x04))\n{\n    Return (P0P4)\n}\nStore (One, X)\n}\n";
    const std::string tbabFixed =
        "    \n"
        "        OperationRegion (TBLK, SystemMemory, TBAB, 0x4000)\n"
        "        Field (TBLK, AnyAcc, Lock, Preserve)\n"
        "        {\n"
        "                    Offset (0xAA), \n"
        "            TMPL,   10, \n"
        "                    Offset (0xAC)\n"
        "        }\n";
    // Only under the Sony header does SNF5 get "Return (0x00)". It goes between the method's brace
    // and the extra brace after it, as snf5Fixed shows.
    const std::string snf5 =
        "Method (SNF5, 1, NotSerialized)\n{\n    Store (Arg0, Local2)\n    If (Local2)\n    {\n"
        "        And (Local2, 0x01, Local2)\n        Store (Local2, ATFR)\n    }\n    Else\n    {\n    }\n}\n}\n";
    const std::string snf5Fixed =
        "Method (SNF5, 1, NotSerialized)\n{\n    Store (Arg0, Local2)\n    If (Local2)\n    {\n"
        "        And (Local2, 0x01, Local2)\n        Store (Local2, ATFR)\n    }\n    Else\n    {\n    }\n}"
        "Return (0x00)}\n";
    // The Dell block turns each such buffer return into Return (Zero). Without the header, the "no
    // header at all" case leaves both in place.
    const std::string dellBuffer = "Return (Buffer (One) {Zero})\nReturn (Buffer (One) {Zero})\n";
    const Case cases[] = {
        {"00047 block", kOem00047 + kPackageMethod + kOsflCrs + cdc3 + notLast,
         kOem00047 + p1p4Fixed + osflFixed + "If (LEqual (Arg0, 0x03)){Return (CDC3)}Return (Zero)}\n" + notLast},
        {"00047 with another table id", kOem00047OtherTable + kPackageMethod + kOsflCrs,
         kOem00047OtherTable + kPackageMethod + kOsflCrs},
        {"no header at all", kPackageMethod + kOsflCrs + kTbabRegion + dellBuffer,
         kPackageMethod + kOsflCrs + kTbabRegion + dellBuffer},
        {"Sony block: the white space after the brace stays before the region", kSonyVaio + kTbabRegion + snf5,
         kSonyVaio + tbabFixed + snf5Fixed},
        {"Sony rows do not run for another table", kDell + kTbabRegion, kDell + kTbabRegion},
        {"Dell block rewrites every such return",
         kDell + dellBuffer, kDell + "Return (Zero)\nReturn (Zero)\n"},
    };
    // The header is part of each input here, because these cases test which block it selects.
    for (const auto& c : cases) EXPECT_EQ(testing::applyTable(catalogue::openingRepairs, c.in), c.out) << c.what;
}

}  // namespace
}  // namespace corvane::repair
