// Acquire and Wait time-outs, single statements, compiler texts, hardware-id
// strings, the header's file name, fixed-range flags and _HID lengths.
#include <gtest/gtest.h>

#include <string>

#include "repair/catalogue/catalogue.h"
#include "repair/engine.h"
#include "row_check.h"

namespace corvane::repair {
namespace {

using testing::Case;



// Numeric Acquire time-outs become 0xFFFF, and a time-out given as a name is left alone. Mutex
// names are matched literally even when they hold pattern characters. A root path loses its
// backslash in the output. With two Acquires on one line, only the second time-out is replaced,
// because the operand runs to the last time-out: "Acquire (MUTA, 0x0010)) { Acquire (MUTB,
// 0x0020)" is read as one statement.
TEST(LateFixes, AcquireWaitsForever) {
    const Case cases[] = {
        {"plain name", "Acquire (MUT0, 0x1000)\n", "Acquire (MUT0, 0xFFFF)\n"},
        {"already unlimited, any case", "Acquire (MUT0, 0xffff)\n", "Acquire (MUT0, 0xffff)\n"},
        {"time-out written as a name", "Acquire (MUT0, Local0)\n", "Acquire (MUT0, Local0)\n"},
        {"inside an expression, parent prefixes",
         "Store (Acquire (^^PC00.LPCB.EC0.ECMT, 0xA000), Local0)\n",
         "Store (Acquire (^^PC00.LPCB.EC0.ECMT, 0xFFFF), Local0)\n"},
        {"root path comes out without its backslash", "Acquire (\\_SB.PCI0.MUT1, 0x03E8)",
         "Acquire (_SB.PCI0.MUT1, 0xFFFF)"},
        {"same statement twice, a different one between",
         "Acquire (MUTA, 0x0100)\nAcquire (MUTB, 0x0200)\nAcquire (MUTA, 0x0100)\n",
         "Acquire (MUTA, 0xFFFF)\nAcquire (MUTB, 0xFFFF)\nAcquire (MUTA, 0xFFFF)\n"},
        {"mutex names with pattern characters", "Acquire (^M.X+, 0x0010)\nAcquire (^(MX, 0x0020)\n",
         "Acquire (^M.X+, 0xFFFF)\nAcquire (^(MX, 0xFFFF)\n"},
        {"two on one line: the operand runs to the last time-out",
         "If (Acquire (MUTA, 0x0010)) { Acquire (MUTB, 0x0020) }",
         "If (Acquire (MUTA, 0x0010)) { Acquire (MUTB, 0xFFFF) }"},
    };
    // The whole lateFixes table runs over each input, so every expected output is the result of
    // all its rows together, not of the one row the case is named after.
    for (const auto& c : cases) EXPECT_EQ(testing::applyTable(catalogue::lateFixes, c.in), c.out) << c.what;
}

TEST(LateFixes, SingleStatements) {
    // Several of these rows also fold line breaks and indentation. In the VBRG case the lines join
    // with single spaces and Return (Zero) becomes Return (Local0). The all-zero IO descriptor
    // loses its comments and gets length 0x01. Compiler texts are cut from "ACPI Error" or "ACPI
    // Warning" through the next ']', even on a later line. So "a ACPI Error ... [XYZ]\nb ACPI
    // Warning x\n]c" keeps only "a \nb c", and text with no closing bracket is kept whole.
    const Case cases[] = {
        {"wait on C1AB", "Wait (C1AB, 0x10)", "Wait (C1AB, 0xFFFF)"},
        {"wait on EJTD", "Wait (EJTD, 0xA000)", "Wait (EJTD, 0xFFFF)"},
        {"wait on root C1AB keeps its backslash", "Wait (\\_SB.C1AB, 0x10)", "Wait (\\_SB.C1AB, 0xFFFF)"},
        {"wait on root BEVT keeps its backslash", "Wait (\\_SB.BEVT, 0x10)", "Wait (\\_SB.BEVT, 0xFFFF)"},
        {"VBRG field method returns Local0",
         "Multiply (Arg0, 0x08, Local0)\n                Multiply (Arg1, 0x08, Local1)\n"
         "                CreateField (VBRG, Local0, Local1, TBF)\n                Return (TBF)\n            }\n\n"
         "            Return (Zero)\n        }\n",
         "Multiply (Arg0, 0x08, Local0) Multiply (Arg1, 0x08, Local1) CreateField (VBRG, Local0, Local1, TBF) "
         "Return (TBF) } Return (Local0) }\n"},
        {"zero IO descriptor",
         "IO (Decode16,\n    0x0000,             // Range Minimum\n    0x0000,             // Range Maximum\n"
         "    0x00,               // Alignment\n    0x00,               // Length\n    )\n",
         "IO (Decode16,0x0000, 0x0000,0x00,0x01,)\n"},
        {"LDP4 package return",
         "Store (0x01, \\_SB.PCI0.RP04.LDP4)\n}\nReturn (Package (0x02)\n{\n    0x00, \n    0x00\n})",
         "Store (0x01, \\_SB.PCI0.RP04.LDP4)}Return ( 0x00)"},
        {"compiler texts up to the next bracket, across lines",
         "a ACPI Error (psargs-0330): Could not find [XYZ]\nb ACPI Warning x\n]c",
         "a \nb c"},
        {"compiler text without a bracket stays", "ACPI Error nothing closes", "ACPI Error nothing closes"},
        {"Local0 stored into itself", "Store (Local0, Local0)", "Store (\"Local0\", Local0)"},
        {"processor paths", "Return (^^CPU0)\nNotify (^^CPU1, 0x80)\nAlias (_PR.CPU2, C002)",
         "Return (\\_PR.CPU0)\nNotify (^\\_PR.CPU1, 0x80)\nAlias (^CPU2, C002)"},
        {"IDE methods",
         "Method (_GTM, 0, NotSerialized)\n{\n}\nMethod (_STM, 3, NotSerialized)\n{\n}\n"
         "Method (_GTF, 0, NotSerialized)\n{\n    Return (Local0)\n}\n}\n}\n"
         "Name (_ADR, 0x00)\nMethod (_GTF, 0, NotSerialized)\n{\n    Return (Local0)\n}\n}\n"
         "Name (_ADR, 0x01)\nMethod (_GTM, 0, NotSerialized)\n{\n}\n",
         "Method (_GTM, 0, NotSerialized){}Method (_STM, 3, NotSerialized){}"
         "Method (_GTF, 0, NotSerialized){Return (buffer (0x00){zero})}}}\n"
         "Name (_ADR, 0x00)Method (_GTF, 0, NotSerialized){Return (buffer (0x00){zero})}}\n"
         "Name (_ADR, 0x01)Method (_GTM, 0, NotSerialized){Return (buffer (0x00){zero})}\n"},
        {"DFSR region",
         "OperationRegion (DFSR, SystemMemory, 0x000F7CB2, 0x01)\nField (DFSR, DWordAcc, NoLock, Preserve)\n{\n"
         "    DFSN,   8\n}",
         "OperationRegion (DFSR, SystemMemory, 0x000F7CB2, 0x08)Field (DFSR, DWordAcc, NoLock, Preserve){DFSN,   8}"},
        {"local in condition",
         "If (LNot (LEqual (ShiftRight (And (Local1, 0x10), 0x03), And (Local2, 0x02))))",
         "If (LNot (LEqual (ShiftRight (And (Local2, 0x10), 0x03), And (Local2, 0x02))))"},
        {"producer ranges fixed",
         "DWordMemory (ResourceProducer, PosDecode, MinNotFixed, MaxNotFixed, Cacheable, ReadWrite,\n"
         "WordIO (ResourceProducer, MinFixed, MaxFixed, PosDecode, EntireRange,",
         "DWordMemory (ResourceProducer, PosDecode, MinFixed, MaxFixed, Cacheable, ReadWrite,\n"
         "WordIO (ResourceProducer, MinFixed, MaxFixed, PosDecode, EntireRange,"},
    };
    // Each case runs on its own fresh input, so rows that rewrite the same names, such as the two
    // IDE _GTF methods, are checked only as they act together within one case.
    for (const auto& c : cases) EXPECT_EQ(testing::applyTable(catalogue::lateFixes, c.in), c.out) << c.what;
}

TEST(LateFixes, IdentifierStringsAndHeader) {
    // A leading asterisk or underscore is dropped from PNP, ACPI and _HID identifier strings. Only
    // the four-letter PNP prefix is raised to upper case, so "pnp0c14" becomes "PNP0c14";
    // "acpi0003" comes out fully upper case because its rest is digits. The header's file name
    // becomes "./DSDT.aml", and a header that already has that name is left unchanged, so a second
    // run does nothing.
    const Case cases[] = {
        {"asterisk before PNP", "EisaId (\"*PNP0C0A\")", "EisaId (\"PNP0C0A\")"},
        {"asterisk and lower case in a _HID string", "Name (_HID, \"*pnp0c14\")", "Name (_HID, \"PNP0c14\")"},
        {"lower case after a parenthesis or quote", "(pnp0c0a) \"pnp0c09\" (acpi0003)",
         "(PNP0c0a) \"PNP0c09\" (ACPI0003)"},
        {"underscore before PNP or ACPI", "(\"_PNP0A03\") (\"_ACPI0003\") (\"*ACPI0007\")",
         "(\"PNP0A03\") (\"ACPI0003\") (\"ACPI0007\")"},
        {"EisaId _HID", "Name (_HID, EisaId (\"_ABC1234\")) Name (_HID, EisaId (\"*ABC1235\"))",
         "Name (_HID, EisaId (\"ABC1234\")) Name (_HID, EisaId (\"ABC1235\"))"},
        {"parenthesised _HID string", "Name (_HID, (\"_XYZ0001\")) Name (_HID, (\"*XYZ0002\"))",
         "Name (_HID, (\"XYZ0001\")) Name (_HID, (\"XYZ0002\"))"},
        {"header file name",
         "DefinitionBlock (\"04D719F81681.aml\", \"DSDT\", 2, \"ALASKA\", \"A M I \", 0x01072009)\n{",
         "DefinitionBlock (\"./DSDT.aml\", \"DSDT\", 2, \"ALASKA\", \"A M I \", 0x01072009)\n{"},
        {"header already named", "DefinitionBlock (\"./DSDT.aml\", \"DSDT\", 1, \"A\", \"B\", 0x1)",
         "DefinitionBlock (\"./DSDT.aml\", \"DSDT\", 1, \"A\", \"B\", 0x1)"},
    };
    for (const auto& c : cases) EXPECT_EQ(testing::applyTable(catalogue::lateFixes, c.in), c.out) << c.what;
}

TEST(LateFixes, HidCutToSevenCharacters) {
    // hidLength is a table of its own and cuts a letters-and-digits _HID string to its first seven
    // characters, for example "MCHP19300" to "MCHP193", at every copy. A string with a hyphen, an
    // empty string and any _CID string are left as they are.
    const Case cases[] = {
        {"seven kept", "Name (_HID, \"INT3472\")", "Name (_HID, \"INT3472\")"},
        {"eight cut", "Name (_HID, \"ACPI0003\")", "Name (_HID, \"ACPI000\")"},
        {"longer cut, every copy",
         "Name (_HID, \"MCHP19300\") Name (_HID, \"ACPI0003\") Name (_HID, \"MCHP19300\")",
         "Name (_HID, \"MCHP193\") Name (_HID, \"ACPI000\") Name (_HID, \"MCHP193\")"},
        {"hyphen not visited", "Name (_HID, \"ABC-DEF-GH\")", "Name (_HID, \"ABC-DEF-GH\")"},
        {"empty kept", "Name (_HID, \"\")", "Name (_HID, \"\")"},
        {"compatible ids untouched", "Name (_CID, \"ACPI0003-X\")", "Name (_CID, \"ACPI0003-X\")"},
    };
    // Only hidLength runs here, so nothing from lateFixes, such as dropping a leading asterisk,
    // changes these inputs.
    for (const auto& c : cases) EXPECT_EQ(testing::applyTable(catalogue::hidLength, c.in), c.out) << c.what;
}

}  // namespace
}  // namespace corvane::repair
