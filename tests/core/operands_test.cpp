// Missing targets, return repairs, package counts, private underscore names and
// malformed fragments.
#include <gtest/gtest.h>

#include <string>

#include "repair/catalogue/catalogue.h"
#include "repair/engine.h"
#include "row_check.h"

namespace corvane::repair {
namespace {

using testing::Case;


// Every rewrite that adds a target changes the operation only where it is a
// statement of its own, never inside a longer name or an expression.
TEST(OperandRepairs, MissingTargetOnlyForWholeStatements) {
    // Each row holds a catalogue, a two-operand statement, the three-operand form expected from
    // it, and the same text with a letter in front so that it ends a longer operator name. When
    // the first operand is a constant, as in "Or (0x03, PARM)", the name is moved to the front and
    // repeated as the target. The last row checks that the lateFixes table makes the same kind of
    // rewrite.
    struct Case {
        Catalogue table;
        const char* statement;
        const char* fixed;
        const char* longerName;  // the same text ending a longer operator name
    } cases[] = {
        {catalogue::operandRepairs, "And (Local0, 0x0F)", "And (Local0, 0x0F, Local0)", "LAnd (Local0, 0x0F)"},
        {catalogue::operandRepairs, "Or (0x03, PARM)", "Or (PARM, 0x03, PARM)", "LOr (0x03, PARM)"},
        {catalogue::operandRepairs, "Or (TMRD, TMPV)", "Or (TMRD, TMPV, TMRD)", "LOr (TMRD, TMPV)"},
        {catalogue::operandRepairs, "Or (TMOR, TMPV)", "Or (TMOR, TMPV, TMOR)", "NOr (TMOR, TMPV)"},
        {catalogue::operandRepairs, "And (CAPB, 0xFFFFFFFC)", "And (CAPB, 0xFFFFFFFC, CAPB)",
         "NAnd (CAPB, 0xFFFFFFFC)"},
        {catalogue::operandRepairs, "And (Local0, 0x7F)", "And (Local0, 0x7F, Local0)", "LAnd (Local0, 0x7F)"},
        {catalogue::operandRepairs, "Add (Local1, 0x80)", "Add (Local1, 0x80, Local1)", "XAdd (Local1, 0x80)"},
        {catalogue::operandRepairs, "Add (Local0, 0x02)", "Add (Local0, 0x02, Local0)", "XAdd (Local0, 0x02)"},
        {catalogue::operandRepairs, "ShiftRight (BUF2, 0x04)", "ShiftRight (BUF2, 0x04, BUF2)",
         "XShiftRight (BUF2, 0x04)"},
        {catalogue::operandRepairs, "And (CTRL, 0x1E)", "And (CTRL, 0x1E, CTRL)", "LAnd (CTRL, 0x1E)"},
        {catalogue::lateFixes, "Or (WMI1, Arg0)", "Or (WMI1, Arg0, WMI1)", "LOr (WMI1, Arg0)"},
    };
    // Each statement is tried where it stands alone and then in four settings where it must stay
    // as written.
    for (const auto& c : cases) {
        const std::string s = c.statement, f = c.fixed;
        // With an indent and a newline after it, the statement gets the target, and the indent and
        // newline are kept.
        EXPECT_EQ(testing::applyTable(c.table, "        " + s + "\n"), "        " + f + "\n") << s;
        // After an opening brace and before a line comment ending in CRLF, and again at the very
        // end of the input with nothing after it, both copies are rewritten while the comment, the
        // CRLF and the brace stay in place.
        EXPECT_EQ(testing::applyTable(c.table, "{ " + s + " // keep\r\n}" + s), "{ " + f + " // keep\r\n}" + f) << s;
        // These are left alone: a leading L that makes a longer name, the statement used as an
        // argument of LEqual, the longer operator name, a statement followed by another operand
        // after a comma, and the fixed form itself. The last case shows that running the table a
        // second time changes nothing.
        for (const std::string& untouched :
             {"If (L" + s + ")\n", "If (LEqual (" + s + ", 0x20))\n", "If (" + std::string(c.longerName) + ")\n",
              "    " + s + ", Local1\n", "    " + f + "\n"})
            EXPECT_EQ(testing::applyTable(c.table, untouched), untouched) << untouched;
    }
}


// The rows use the shared Case fields what, in and out. Several rewrites also remove the newlines
// and indents between the statements they join.
TEST(OperandRepairs, FixedRewrites) {
    // The _FDE rename happens only inside a device whose _HID is PNP0700. A _PLD buffer becomes a
    // package only at size 0x10. Package (0x03) loses its count only when it holds exactly two
    // four-digit hex words, and each such package is handled on its own.
    const Case cases[] = {
        {"second return joined into a package", "Store (SETD, NXTD)\n    Return (SETD)\n    Return (NXTD)\n}",
         "Store (SETD, NXTD)Return (Package (0x02){SETD,NXTD})\n}"},
        {"root-prefixed form up to the method's end",
         "ISMI (0xA0)\n    Store (\\SETD, NXTD)\n    Return (\\SETD)\n    Return (NXTD)\n}\n",
         "ISMI (0xA0)Store (\\SETD, NXTD)Return (package (0x02) {\\SETD,NXTD})}\n"},
        {"floppy table renamed",
         "Device (FDC)\n{\n    Name (_HID, EisaId (\"PNP0700\"))\n    Name (_FDE, Package (0x05)\n    {",
         "Device (FDC){Name (_HID, EisaId (\"PNP0700\"))Name (FDE, Package (0x05)\n    {"},
        {"minus before a comment", "0x01 -/* x */", "0x01 /* x */"},
        {"root _WAK declaration", "Method (\\_WAK, 1, NotSerialized)", "Method (_WAK, 1, NotSerialized)"},
        {"external through parent prefixes", "External (^^PCI0.LPCB, DeviceObj)", "External (_SB.PCI0.LPCB, DeviceObj)"},
        {"_PLD buffer", "Name (_PLD, Buffer (0x10)\n{", "Name (_PLD, Package ()\n{"},
        {"_PLD of another size", "Name (_PLD, Buffer (0x14)\n{", "Name (_PLD, Buffer (0x14)\n{"},
        {"empty package returned", "Return (Package (0x00) {})", "Return (Package (0x01) {Zero})"},
        {"three-count package with two words, each keeps its own",
         "Package (0x03)\n{\n    0x0001, \n    0x0002\n}, Package (0x03) {0x00AB, 0x00CD}",
         "Package ()\n{\n    0x0001, \n    0x0002\n}, Package () {0x00AB, 0x00CD}"},
        {"three initializers kept", "Package (0x03) {0x0001, 0x0002, 0x0003}", "Package (0x03) {0x0001, 0x0002, 0x0003}"},
        {"other digit counts kept", "Package (0x03) {0x01, 0x0002} Package (0x03) {One, 0x0002}",
         "Package (0x03) {0x01, 0x0002} Package (0x03) {One, 0x0002}"},
    };
    // Each row runs through the whole operandRepairs table, and the row's what names it if the
    // check fails.
    for (const auto& c : cases) EXPECT_EQ(testing::applyTable(catalogue::operandRepairs, c.in), c.out) << c.what;
}

// Each method here returns only from inside an If block or a call. The table adds a default return
// after that block and removes the white space before the inserted text.
TEST(OperandRepairs, MissingReturns) {
    // Nine closing braces, each on its own line, stand for nine nested scopes that close after the
    // AM08 call.
    const std::string braces9 = "\n}\n}\n}\n}\n}\n}\n}\n}\n}";
    const Case cases[] = {
        {"_CRS on GCTP",
         "Method (_CRS, 0, NotSerialized)\n{\n    If (GCTP ())\n    {\n        Return (ResourceTemplate ()\n        {\n"
         "            IO (Decode16,\n                0x0060,             // Range Minimum\n"
         "                0x10,               // Length\n                )\n        })\n    }\n    Else\n"
         "    {\n        Return (Zero)\n    }\n}\n",
         "Method (_CRS, 0, NotSerialized)\n{\n    If (GCTP ())\n    {\n        Return (ResourceTemplate ()\n        {\n"
         "            IO (Decode16,\n                0x0060,             // Range Minimum\n"
         "                0x10,               // Length\n                )\n        })\n    }\n    Else\n"
         "    {Return (Buffer (0x01){zero})}}\n"},
        {"_OSC on SUPP",
         "Method (_OSC, 4, NotSerialized)\n{\n    If (X)\n    {\n        Return (Or (SUPP, 0x04))\n    }\n}\n}\nZ",
         "Method (_OSC, 4, NotSerialized)\n{\n    If (X)\n    {\n        Return (Or (SUPP, 0x04))\n    }"
         "Return (Buffer (0x02){Zero,Zero})\n}\n}\nZ"},
        {"WMAA on BGER",
         "Method (WMAA, 3, NotSerialized)\n{\n    If (A)\n    {\n        Store (0xE1, BGER)\n        Return (BGET)\n"
         "    }\n}\n",
         "Method (WMAA, 3, NotSerialized)\n{\n    If (A)\n    {\n        Store (0xE1, BGER)\n        Return (BGET)\n"
         "    }Return (Zero)}\n"},
        {"WMBB",
         "Method (WMBB, 3, NotSerialized)\n{\n    If (LEqual (Arg1, One))\n    {\n"
         "        And (^^PCI0.LPCB.EC0.FTST, Zero, Local1)\n        Store (0xDE, PT66)\n        Return (Arg2)\n    }\n}",
         "Method (WMBB, 3, NotSerialized)\n{\n    If (LEqual (Arg1, One))\n    {\n"
         "        And (^^PCI0.LPCB.EC0.FTST, Zero, Local1)\n        Store (0xDE, PT66)\n        Return (Arg2)\n"
         "    }Return (Zero)}"},
    };
    for (const auto& c : cases) EXPECT_EQ(testing::applyTable(catalogue::operandRepairs, c.in), c.out) << c.what;

    // WMAA on AM08: nine braces stay with the body, the next three get the return.
    const std::string head = "Method (WMAA, 3, NotSerialized)\n{\n    X\n    AM08 (WIID)";
    // With twelve braces after the call, nine stay with the body and Return (Zero) goes on its own
    // line before the remaining three.
    EXPECT_EQ(testing::applyTable(catalogue::operandRepairs, head + braces9 + "\n}\n}\n}\nZ"),
              head + braces9 + "\nReturn (Zero)\n}\n}\n}\nZ");
    // With only eleven braces the pattern needs one more to match, so the text comes back
    // unchanged.
    const std::string eleven = head + braces9 + "\n}\n}";
    EXPECT_EQ(testing::applyTable(catalogue::operandRepairs, eleven), eleven);
}

// Leading underscores are removed from _T_x, _T0x, _BCQ and _S5D names, even inside a string
// literal and in the middle of X_T_5. A lowercase _t_b becomes T_B in upper case. _FDE outside a
// floppy device and _T04 keep their underscore.
TEST(OperandRepairs, PrivateNamesLoseUnderscore) {
    EXPECT_EQ(testing::applyTable(catalogue::operandRepairs,
                  "Name (_T_0, Zero) Store (\"_T_0\", _T_1) _T03 _T02 _T01 _T00 _BCQ _T_2 _T_9 _T_O _T_A _t_b "
                  "Method (_S5D) X_T_5 _FDE _T04"),
              "Name (T_0, Zero) Store (\"T_0\", T_1) T03 T02 T01 T00 BCQ T_2 T_9 T_O T_A T_B "
              "Method (S5D) XT_5 _FDE _T04");
}

}  // namespace
}  // namespace corvane::repair
