// The five-argument _OSC rename, WMBD completions, the ECBR call removal and the
// package returns of _WAK.
#include <gtest/gtest.h>

#include "repair/catalogue/catalogue.h"
#include "row_check.h"

namespace corvane::repair {
namespace {

using catalogue::oscAndWak;
using testing::applyRow;
using testing::applyTable;
using testing::checkCompletion;
using testing::Completion;

// Only _OSC declared with five arguments, NotSerialized and single spaces is renamed, and the
// lowercase _osc is renamed too. A CondRefOf reference, four arguments, Serialized or a double
// space all leave the text as it is.
TEST(OscRename, OnlyFiveArgumentDeclarationsChange) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Method (_OSC, 5, NotSerialized)\n{\n}\nMethod (_osc, 5, NotSerialized) {}\nIf (CondRefOf (_OSC)) {}",
         "Method (OSC, 5, NotSerialized)\n{\n}\nMethod (OSC, 5, NotSerialized) {}\nIf (CondRefOf (_OSC)) {}"},
        {"Method (_OSC, 4, NotSerialized)\n{\n}", "Method (_OSC, 4, NotSerialized)\n{\n}"},
        {"Method (_OSC, 5, Serialized)", "Method (_OSC, 5, Serialized)"},
        {"Method (_OSC,  5, NotSerialized)", "Method (_OSC,  5, NotSerialized)"},
    };
    // applyRow runs the one named row of oscAndWak, not the whole table.
    for (const auto& c : cases) EXPECT_EQ(applyRow(oscAndWak, "osc-five-arguments-rename", c.in), c.out) << c.in;
}

TEST(EcbrCallRemoval, DropsTheCallBeforeEcbwAndKeepsTheRestAsPastedText) {
    const char* rule = "ecbr-call-removal";
    // The call line becomes an empty indented line. In the output the backslash before _SB in the
    // following Return is also gone.
    EXPECT_EQ(applyRow(oscAndWak, rule,
                       "Method (ECRB, 2, NotSerialized)\n{\n    ECBR (Arg0, Arg1)\n    Return (\\_SB.PCI0.EC0.BUFF)\n}\n"
                       "Method (ECBW, 3, NotSerialized)\n{\n}\n"),
              "Method (ECRB, 2, NotSerialized)\n{\n    \n    Return (_SB.PCI0.EC0.BUFF)\n}\n"
              "Method (ECBW, 3, NotSerialized)\n{\n}\n");
    // No ECBW declaration after the call: nothing changes.
    const std::string later = "Method (ECBW, 3, NotSerialized)\n{\n}\nMethod (X, 2, NotSerialized)\n{\n"
                              "    ECBR (Arg0, Arg1)\n}\n";
    // Here ECBW is declared before the ECBR call instead of after it, so the row finds no match.
    EXPECT_EQ(applyRow(oscAndWak, rule, later), later);
}

// A _WAK method up to its last anchored statement.
std::string wak(const std::string& body) { return "Method (_WAK, 1, NotSerialized)\n{\n" + body; }

// The text each _WAK completion puts in place of the closing part: a newline, a return of a
// two-zero package and the method's closing brace.
constexpr const char* kPackage = "\nReturn(Package(0x02)\n{0x00, 0x00})\n}";

// Each row names a rule, the text up to its anchor, the closing part after the anchor, and what
// replaces that closing part. For example, the WMBD rows turn "\n}" into "Return (Zero)}".
TEST(WakCompletions, EveryRowReturnsThePackage) {
    const std::string p = kPackage;
    const Completion cases[] = {
        {"wmbd-bcds-return-zero",
         "Method (WMBD, 3, NotSerialized)\n{\n    If (LEqual (Arg1, One))\n    {\n        Return (BCDS)\n    }\n"
         "    Store (DerefOf (Index (BCDS, Add (Arg1, 0x02))), BUFF)\n    Return (BUFF)\n    }",
         "\n}", "Return (Zero)}"},
        {"wmbd-dsy6-return-zero",
         "Method (WMBD, 3, NotSerialized)\n{\n    If (LEqual (Arg1, 0x09))\n    {\n        PCID (Arg2)\n"
         "        Return (DSY6)\n    }",
         "\n}", "Return (Zero)}"},
        {"wak-smpm-hex-returns-package",
         wak("    If (LEqual (Arg0, 0x03))\n    {\n        Store (0x00, \\_SB.PCI0.SMB0.SMPM)\n    }"), "\n}", p},
        {"wak-smpm-ostp-returns-package",
         wak("    If (LEqual (Arg0, 0x03))\n    {\n        Store (Zero, \\_SB.PCI0.SMB0.SMPM)\n    }\n    OSTP ()"),
         "\n}", p},
        // White space after these anchors stays with them; the closing part is the brace alone.
        {"wak-p8xh-returns-package", wak("    P8XH (0x01, 0xAB)\n    P8XH (0x00, 0xCD)\n"), "}", p},
        {"wak-usb5-notify-returns-package", wak("    Notify (\\_SB.PCI0.USB5, 0x00)\n  "), "}", p},
        {"wak-psmx-release-returns-package",
         wak("    If (LEqual (Arg0, 0x03))\n    {\n        Release (\\_SB.PCI0.PSMX)\n    "), "}\n}",
         "}" + p},
        {"wak-usb3-notify-returns-package", wak("    Notify (\\_SB.PCI0.USB3, 0x00)\n"), "}", p},
        {"wak-usb6-notify-returns-package", wak("    Notify (\\_SB.PCI0.USB6, 0x00)\n"), "}", p},
        {"wak-usb4-notify-returns-package", wak("    Notify (\\_SB.PCI0.USB4, 0x00)\n"), "}", p},
        {"wak-usb4-notify-zero-returns-package", wak("    Notify (\\_SB.PCI0.USB4, Zero)\n"), "}", p},
        {"wak-rtcw-returns-package",
         wak("    If (LEqual (RTCW, 0x01))\n    {\n    }\n    Else\n    {\n        If (LEqual (RTCW, 0x00))\n"
             "        {\n            Notify (\\_SB.PWRB, 0x02)\n            Notify (\\_SB.SLPB, 0x02)\n        }\n"
             "    }"),
         "\n}", p},
        {"wak-s4-power-button-returns-package",
         wak("    If (LEqual (Arg0, 0x03))\n    {\n        If (WAKS)\n        {\n            Store (Zero, WAKS)\n"
             "        }\n    }\n    If (LEqual (Arg0, 0x04))\n    {\n        Notify (\\_SB.PWRB, 0x02)\n    }"),
         "\n}", p},
        {"wak-hpqd-returns-package",
         "Method (_WAK, 1, NotSerialized)\n{\n    Store (0xFF, DBG1)\n    If (LEqual (Arg0, 0x03))\n    {\n"
         "        Store (UA1D, Local0)\n        And (Local0, 0xFFFFFFFE, Local0)\n        Store (Local0, UA1D)\n"
         "        Notify (\\_SB.HPQD, 0xBF)\n    }\n}",
         "\n}", p},
        {"wak-jfl-usb5-returns-package",
         "Method (_WAK, 1, NotSerialized)\n{\n    Store (0xFF, DBG1)\n    If (LEqual (JFL, One))\n    {\n"
         "        Store (One, JFL)\n    }\n    Notify (\\_SB.PCI0.USB5, Zero)\n",
         "}", p},
    };
    // checkCompletion runs each row against oscAndWak.
    for (const auto& c : cases) checkCompletion(oscAndWak, c);
}

// Both the P8XH row and the USB3 row fire. The P8XH row takes the If block's own closing brace, so
// that block now ends with a return. The method then gets a second return after the Notify, which
// also loses the backslash before _SB.
TEST(WakCompletions, LaterRowAddsASecondReturnInsideAnInnerBlock) {
    const std::string in = wak("    If (LEqual (Arg0, 0x03))\n    {\n        P8XH (0x00, 0xCD)\n    }\n"
                               "    Notify (\\_SB.PCI0.USB3, 0x00)\n}\n");
    EXPECT_EQ(applyTable(oscAndWak, in),
              wak("    If (LEqual (Arg0, 0x03))\n    {\n        P8XH (0x00, 0xCD)\n    \n"
                  "Return(Package(0x02)\n{0x00, 0x00})\n}\n"
                  "    Notify (_SB.PCI0.USB3, 0x00)\n\nReturn(Package(0x02)\n{0x00, 0x00})\n}\n"));
}

// The anchor is followed by a Return and not by a closing brace, so no completion row matches.
TEST(WakCompletions, AnchorNotFollowedByABraceIsLeftAlone) {
    const std::string in = wak("    P8XH (0x00, 0xCD)\n    Return (Zero)\n}\n");
    EXPECT_EQ(applyTable(oscAndWak, in), in);
}

}  // namespace
}  // namespace corvane::repair
