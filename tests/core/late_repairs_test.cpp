// Late repairs: display, _DSM, _PSV and vendor method completions, and the
// single-statement rewrites that follow them.
#include <gtest/gtest.h>

#include "repair/catalogue/catalogue.h"
#include "row_check.h"

namespace corvane::repair {
namespace {

using catalogue::lateRepairs;
using testing::applyRow;
using testing::checkCompletion;
using testing::Completion;

// Builds n closing braces, each on a new line, so braces(3) gives "\n}\n}\n}". The same helper
// closes the _DSM text and forms the closing parts of its rows.
std::string braces(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "\n}";
    return s;
}

// After the innermost "}", four blocks are still open: the method, both Ifs and the Else.
// braces(7) closes those four and adds three more. That is why the _DSM rows list braces(3) as
// their closing part and expect "Return (Zero)}}}". The test text goes in as the first operand of
// LEqual, so callers pass both operands at once, such as "T_1, 0x06".
std::string dsm(const char* one, const char* test, const char* value) {
    return std::string("Method (_DSM, 4, NotSerialized)\n{\n    If (LEqual (Arg0, UMOR))\n    {\n"
                       "        If (LEqual (Arg1, ") + one + "))\n        {\n            Store (ToInteger (Arg2), T_1)\n"
                       "            If (LEqual (T_1, Zero))\n            {\n                Return (RST4)\n            }\n"
                       "            Else\n            {\n                If (LEqual (" + test + "))\n                {\n"
                       "                    Return (" + value + ")\n                }" + braces(7);
}

// Builds an MXDS method that stores v into GP01, GP52, GP53 and the given path when Arg0 is One.
// The method closes its own brace, so the "\n}" closing part in each MXDS row is one brace past
// the method. That single brace matches the one brace in "Return (Zero)}".
std::string mxds(const char* v, const char* path) {
    return std::string("Method (MXDS, 1, NotSerialized)\n{\n    Name (T_0, Zero)\n    Store (Arg0, T_0)\n"
                       "    If (LEqual (T_0, One))\n    {\n        Store (") + v + ", GP01)\n        Store (" + v +
           ", GP52)\n        Store (" + v + ", GP53)\n        Store (" + v + ", " + path + ")\n    }\n}";
}

// Each row names a lateRepairs rule, a head, a closing part and the text expected in the closing
// part's place. The expected text carries one brace for each brace in the closing part. For
// example, bqc's closing "\n}\n    }" has two braces and its expected text is "Return (Zero)}}".
TEST(LateCompletions, EveryRowCompletesItsMethod) {
    const Completion cases[] = {
        {"bcl-osys-return-package",
         "Method (_BCL, 0, NotSerialized)\n{\n    If (LEqual (OSYS, 0x07D9))\n    {\n        Return (Package (0x12)\n"
         "        {\n            0x64, \n            0x0C, \n            0x0D, \n            0x0E, \n            0x0F, \n"
         "            0x10\n        })\n    }",
         "\n}", "Return (Package (0x01){Zero})}"},
        {"bqc-empty-return-zero", "Method (_BQC, 0, NotSerialized)\n{", "\n}\n    }", "Return (Zero)}}"},
        {"dsm-umor-hex-return-zero", dsm("0x01", "0x06, \\T03", "0x01"), braces(3), "Return (Zero)}}}"},
        {"dsm-umor-return-zero", dsm("One", "T_1, 0x06", "One"), braces(3), "Return (Zero)}}}"},
        // The closing part holds the final Return (Zero), which the package return replaces.
        {"dod-return-package",
         "Method (_DOD, 0, NotSerialized)\n{\n    If (LOr (LEqual (DISC, One), LEqual (DISC, 0x02)))\n    {\n"
         "        If (LEqual (DPMO, 0x04))\n        {\n            Return (Package (0x03)\n            {\n"
         "                0x0110, \n                0x80000100, \n                0x80007330\n            })\n"
         "        }\n    }",
         "\n    Return (Zero)\n}", "Return (package (0x01) {Zero})}"},
        {"mxds-dspm-off-return-zero", mxds("Zero", "^^^LPCB.EC0.DSPM"), "\n}", "Return (Zero)}"},
        {"mxds-dspm-on-return-zero", mxds("One", "^^LPCB.EC0.DSPM"), "\n}", "Return (Zero)}"},
        {"xsav-return-zero",
         "Method (XSAV, 0, NotSerialized)\n{\n    If (LEqual (SVON, One))\n    {\n        Return (Zero)\n    }\n"
         "    Store (One, SVON)\n    Store (XE00, XB00)\n    Store (XE04, XB04)\n    Store (XE0C, XB0C)\n"
         "    Store (XE3C, XB3C)",
         "\n}", "Return (Zero)}"},
        {"wmbc-return-zero",
         "Method (WMBC, 3, NotSerialized)\n{\n    If (LEqual (Arg1, 0x05))\n    {\n        Return (BODD)\n    }\n"
         "    If (LEqual (Arg1, 0x0E))\n    {\n        Store (Arg2, BODD)\n        Return (Zero)\n    }",
         "\n}", "Return (Zero)}"},
        {"frsp-return-zero",
         "Method (FRSP, 0, NotSerialized)\n{\n    If (ECON)\n    {\n        Store (\\_SB.PCI0.LPCB.EC.FSPH, Local0)\n"
         "        Or (ShiftLeft (Local0, 0x08), \\_SB.PCI0.LPCB.EC.FSPL, Local0)\n        Return (Local0)\n    }",
         "\n}", "Return (Zero)}"},
        {"psv-ctyp-return-zero",
         "Method (_PSV, 0, NotSerialized)\n{\n    If (CTYP)\n    {\n        If (LEqual (U67T, 0x07))\n        {\n"
         "            Return (0x0E30)\n        }\n        If (LEqual (TJMX, 0x5A))\n        {\n"
         "            Return (Add (0x0AAC, Multiply (AS90, 0x0A)))\n        }\n    }\n}",
         "\n}", "Return(Zero)}"},
        {"psv-tjmx-return-zero",
         "Method (_PSV, 0, NotSerialized)\n{\n    If (ECON)\n    {\n        Store (\\_SB.PCI0.LPCB.EC0.TJMX, Local1)\n"
         "        Store (Local1, T_0)\n        If (LEqual (T_0, 0x03))\n        {\n            Return (0x0E94)\n"
         "        }\n    }\n    }\n    }\n    }\n    Else\n    {\n        Return (0x0E80)\n    }",
         "\n}", "Return(Zero)}"},
        {"sit9-return-zero",
         "Method (SIT9, 3, NotSerialized)\n{\n    Name (T_0, Zero)\n    Store (And (Arg0, 0xFFFF), T_0)\n"
         "    If (LEqual (T_0, Zero))\n    {\n        If (Arg2)\n        {\n            SNVS (0x343D, Arg1)\n"
         "        }\n        Or (ASB0, 0x02, ASB0)\n    }\n    }\n    Else\n    {\n        Store (Zero, ASB0)\n    }",
         "\n}", "Return(Zero)}"},
    };
    // Each row is checked separately against the lateRepairs table, so a failure points at one
    // rule.
    for (const auto& c : cases) checkCompletion(lateRepairs, c);
}

TEST(LateCompletions, BqcWithAStatementIsLeftAlone) {
    // The _BQC body already holds Return (BRLV), so it is not empty. The bqc-empty-return-zero row
    // must return the text byte for byte unchanged.
    const std::string in = "Method (_BQC, 0, NotSerialized)\n{\n    Return (BRLV)\n}\n}";
    EXPECT_EQ(applyRow(lateRepairs, "bqc-empty-return-zero", in), in);
}

TEST(LateStatementRepairs, RewriteExactlyTheirConstruct) {
    // Each rule gets a matching case and, where one follows, a near miss whose output equals its
    // input, so the match must be exact on both sides.
    struct Case {
        const char* rule;
        const char* in;
        const char* out;
    } cases[] = {
        {"mxds-recursive-call", "Method (MXDS, 1, NotSerialized)\n{\n    Return (^^MXDS (Arg0))\n}\n}\nX",
         "Method (MXDS, 1, NotSerialized){Return (Arg0)}}\nX"},
        {"mxds-recursive-call", "Method (MXDS, 1, NotSerialized)\n{\n    Return (^MXDS (Arg0))\n}\n}",
         "Method (MXDS, 1, NotSerialized)\n{\n    Return (^MXDS (Arg0))\n}\n}"},
        {"wbyt-tsad-operand", "    WBYT (TSAD, 0x4F, Local0)\n    WBYT (TSAD, 0x4E, Local0)",
         "    WBYT (TSAD, 0x4F, TSAD)\n    WBYT (TSAD, 0x4E, Local0)"},
        // The release moves in front of the return; the white space around them stays outside.
        {"psmx-release-before-return",
         "    Acquire (PSMX, 0xFFFF)\n    Or (Arg0, One, Local1)\n    "
         "Return (SMBC (Local1, Arg1, Zero, Zero, 0x48))\n    Release (PSMX)\n}",
         "    Acquire (PSMX, 0xFFFF)\n    Or (Arg0, One, Local1)\n    Release (PSMX)"
         "Return (SMBC (Local1, Arg1, Zero, Zero, 0x48))\n    \n}"},
        {"local5-return-before-local0", "        Return (Local5)\n        Return (Local0)\n",
         "        Return (Local0)\n"},
        {"local5-return-before-local0", "Return (Local5)\n}\nReturn (Local0)", "Return (Local5)\n}\nReturn (Local0)"},
        // The compact numbers that the IO port descriptor scan writes.
        {"io-empty-descriptor-length", "    IO (Decode16,\n        0x0,0x0,0x1,0x0,\n        )\n",
         "    IO (Decode16,0x0000,0x0000,0x01,0x01,)\n"},
        {"io-empty-descriptor-length", "IO (Decode16,0x0000,0x0000,0x01,0x00,)",
         "IO (Decode16,0x0000,0x0000,0x01,0x00,)"},
        {"io-0x68-descriptor-alignment", "    IO (Decode16,\n        0x68,0x68,0x10,0x80,\n        )\n    })\n",
         "    IO (Decode16,0x68,0x68,0x01,0x80,)})\n"},
        {"io-0x68-descriptor-alignment", "IO (Decode16,\n 0x68,0x68,0x10,0x80,\n )\n IO (Decode16,",
         "IO (Decode16,\n 0x68,0x68,0x10,0x80,\n )\n IO (Decode16,"},
    };
    // The rule and the input are streamed into the failure message because several rows share one
    // rule name.
    for (const auto& c : cases) EXPECT_EQ(applyRow(lateRepairs, c.rule, c.in), c.out) << c.rule << ": " << c.in;
}

}  // namespace
}  // namespace corvane::repair
