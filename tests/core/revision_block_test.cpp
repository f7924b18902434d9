// The block for tables of OEM revision 0x20101006 and the closing rules that put
// the root backslash back in front of `_SB` paths.
#include <gtest/gtest.h>

#include "repair/catalogue/catalogue.h"
#include "row_check.h"

namespace corvane::repair {
namespace {

using catalogue::lateRepairs;
using catalogue::revisionBlock;
using testing::applyRow;
using testing::applyTable;

// Builds the first line of a table with the given OEM revision as the last DefinitionBlock
// argument; the block looks for the revision only there, so the same number in a comment line does
// not start it.
std::string header(const char* revision) {
    return std::string("DefinitionBlock (\"dsdt.aml\", \"DSDT\", 1, \"ACRSYS\", \"ACRPRDCT\", ") + revision + ")\n";
}

// One instance of each construct the block rewrites: two sized packages, a field list followed by
// a TBAB-guarded one, and a method with an empty Else.
constexpr const char* kBody =
    "{\n"
    "    Name (PKG1, Package (0x04) {One, One, One, One})\n"
    "    Name (PKG2, Package (0x04)\n    {\n        Zero, Zero, Zero, Zero\n    })\n"
    "    Field (PMIO, ByteAcc, NoLock, Preserve)\n    {\n        PMS0,   8\n    }\n"
    "    If (LNotEqual (TBAB, Zero))\n    {\n        Field (PMIO, ByteAcc, NoLock, Preserve)\n        {\n"
    "            PMCP,   16\n        }\n    }\n"
    "    Method (SNF5, 1, NotSerialized)\n    {\n        Store (DerefOf (Index (SNBF, 0x01)), Local0)\n"
    "        If (Local0)\n        {\n            Store (Local2, ATFR)\n        }\n        Else\n        {\n"
    "        }\n    }\n"
    "}\n";

TEST(RevisionBlock, RunsOnlyForTheRevisionInTheHeader) {
    // With the matching revision, package sizes vanish, the PMS0 closing brace and the TBAB If
    // head go, the guard's two closing braces shrink to one brace right after PMCP, and
    // Return(Zero) takes the place of the line break before the last closing brace.
    EXPECT_EQ(applyTable(revisionBlock, header("0x20101006") + kBody),
              header("0x20101006") +
                  "{\n"
                  "    Name (PKG1, Package () {One, One, One, One})\n"
                  "    Name (PKG2, Package ()\n    {\n        Zero, Zero, Zero, Zero\n    })\n"
                  "    Field (PMIO, ByteAcc, NoLock, Preserve)\n    {\n        PMS0,   8\n    "
                  "\n        Field (PMIO, ByteAcc, NoLock, Preserve)\n        {\n"
                  "            PMCP,   16}\n"
                  "    Method (SNF5, 1, NotSerialized)\n    {\n        Store (DerefOf (Index (SNBF, 0x01)), Local0)\n"
                  "        If (Local0)\n        {\n            Store (Local2, ATFR)\n        }\n        Else\n        {\n"
                  "        }\n    }Return(Zero)}\n");
    // Another revision, or the number outside the header: the block is skipped.
    for (std::string text : {header("0x20101007") + kBody, header("0x00001000") + "// 0x20101006\n" + kBody})
        EXPECT_EQ(applyTable(revisionBlock, text), text);
}

TEST(RevisionBlock, TbabConditionHeadWithoutABraceBeforeItGoesToo) {
    // applyRow runs one named row of the block; the If head and its brace go although no closing
    // brace stands before them, and the indentation in front of If stays as a line of spaces.
    EXPECT_EQ(applyRow(revisionBlock, "tbab-condition-removal", "A\n    If (LNotEqual (TBAB, Zero))\n    {\n    B"),
              "A\n    \n    B");
    // PMCP with two spaces before its width, unlike kBody's three, is not matched and comes back
    // unchanged.
    EXPECT_EQ(applyRow(revisionBlock, "pmcp-field-extra-brace", "PMCP,  16\n}\n}"), "PMCP,  16\n}\n}");
}

// No header is given, yet the prefix comes back, so these closing rules run whatever the revision.
// A space before _SB is replaced by the backslash rather than kept, lower-case _sb becomes _SB
// while the rest keeps its case, strings and comments are not spared, and a tab, line start, bare
// comma, caret or dot before _SB stops it.
TEST(RootPrefix, RestoredAfterAParenthesisOrASpaceAndNowhereElse) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Scope (_SB)", "Scope (\\_SB)"},
        {"Scope (\\_SB)", "Scope (\\_SB)"},
        {"Notify (_SB.PCI0.PEGP.VGA, 0x80)", "Notify (\\_SB.PCI0.PEGP.VGA, 0x80)"},
        {"Or (ShiftLeft (Local0, 0x08), _SB.PCI0.LPCB.EC.FSPL, Local0)",
         "Or (ShiftLeft (Local0, 0x08),\\_SB.PCI0.LPCB.EC.FSPL, Local0)"},
        {"        _SB.PCI0.LPCB.EC0.ECOK ()", "       \\_SB.PCI0.LPCB.EC0.ECOK ()"},
        {"// _SB", "//\\_SB"},
        {"Store (\"( _SB\", Debug)", "Store (\"(\\_SB\", Debug)"},
        {"Notify (_sb.pci0, 0x02)", "Notify (\\_SB.pci0, 0x02)"},
        {"\t_SB.X\n_SB.Y\nStore (Local0,_SB.Z)\n^_SB\nX._SB\n\\_SB", "\t_SB.X\n_SB.Y\nStore (Local0,_SB.Z)\n^_SB\nX._SB\n\\_SB"},
    };
    for (const auto& c : cases) EXPECT_EQ(applyTable(revisionBlock, c.in), c.out) << c.in;
}

TEST(RootPrefix, RestoresPathsThatACompletionPasted) {
    const std::string frsp =
        "Method (FRSP, 0, NotSerialized)\n{\n    If (ECON)\n    {\n        Store (\\_SB.PCI0.LPCB.EC.FSPH, Local0)\n"
        "        Or (ShiftLeft (Local0, 0x08), \\_SB.PCI0.LPCB.EC.FSPL, Local0)\n        Return (Local0)\n    }\n}\n";
    // lateRepairs runs first; apart from Return (Zero), only the space before the second path is
    // lost, as the space-consuming restoration above produces.
    EXPECT_EQ(applyTable(revisionBlock, applyTable(lateRepairs, frsp)),
              "Method (FRSP, 0, NotSerialized)\n{\n    If (ECON)\n    {\n        Store (\\_SB.PCI0.LPCB.EC.FSPH, Local0)\n"
              "        Or (ShiftLeft (Local0, 0x08),\\_SB.PCI0.LPCB.EC.FSPL, Local0)\n        Return (Local0)\n    }"
              "Return (Zero)}\n");
}

}  // namespace
}  // namespace corvane::repair
