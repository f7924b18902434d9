// Root-prefix removals, the two _Q15 completions with the root paths restored
// only after the second, and the single-construct rewrites.
#include <gtest/gtest.h>

#include <string>

#include "repair/catalogue/catalogue.h"
#include "repair/engine.h"

namespace corvane::repair {
namespace {

// Engine edits the string it is given, so returning text yields the run's result; the parameter is
// a copy, so the caller's string stays as it was.
std::string runTable(std::string text) {
    Engine e(text);
    e.run(catalogue::rootPrefixes);
    return text;
}

// Paths elsewhere in a table that lost their root backslash earlier in the pass.
const std::string kStrayPaths =
    "Notify (_SB.PCI0.PEGP.VGA, 0x80)\n"
    "Notify (_SB.PCI0, 0x00)\n"
    "If (_SB.PCI0.LPC.EC.HKEY.DHKC)\n"
    "{ _SB.PCI0.LPC.EC.HKEY.MHKQ (0x1011) }\n"
    "Store (Local0, BRLV)\n}\n_SB.PCI0.LPC.EC.BRNS ()\nUCMS (0x16)\n";

// Every stray path but Notify (_SB.PCI0, 0x00) regains its backslash, and each restoration also
// takes the spaces or line breaks around it, so the MHKQ braces close up and BRNS joins the lines
// on both sides.
const std::string kStrayPathsRestored =
    "Notify (\\_SB.PCI0.PEGP.VGA, 0x80)\n"
    "Notify (_SB.PCI0, 0x00)\n"
    "If (\\_SB.PCI0.LPC.EC.HKEY.DHKC)\n"
    "{\\_SB.PCI0.LPC.EC.HKEY.MHKQ (0x1011)}\n"
    "Store (Local0, BRLV)}\\_SB.PCI0.LPC.EC.BRNS ()UCMS (0x16)\n";

const std::string kQ15Brtt =
    "Method (_Q15, 0, NotSerialized)\n{\n    If (\\VCDB)\n    {\n        Store (Zero, \\VCDB)\n"
    "        If (\\VIGD)\n        {\n            BRNS ()\n            \\UCMS (0x16)\n            BRTT ()\n        }\n"
    "        Else\n        {\n            \\UCMS (0x05)\n        }\n    }\n}\n";
// Every root prefix in the BRTT handler is dropped, VCDB, VIGD and UCMS alike, and Return (Zero)
// takes the place of the line break before the method's closing brace.
const std::string kQ15BrttDone =
    "Method (_Q15, 0, NotSerialized)\n{\n    If (VCDB)\n    {\n        Store (Zero, VCDB)\n"
    "        If (VIGD)\n        {\n            BRNS ()\n            UCMS (0x16)\n            BRTT ()\n        }\n"
    "        Else\n        {\n            UCMS (0x05)\n        }\n    }Return (Zero)}\n";

const std::string kQ15LpcEc =
    "Method (_Q15, 0, NotSerialized)\n{\n    If (\\VCDB)\n    {\n        Store (0x00, \\VCDB)\n"
    "        If (\\VIGD)\n        {\n            Store (\\UCMS (0x15), \\BRLV)\n"
    "            \\_SB.PCI0.LPC.EC.BRNS ()\n            \\UCMS (0x16)\n        }\n"
    "        Else\n        {\n            \\UCMS (0x05)\n        }\n    }\n}\n";
// The prefixes go as in the BRTT handler, except the EC BRNS call, which keeps its backslash and
// loses the line breaks on both sides.
const std::string kQ15LpcEcDone =
    "Method (_Q15, 0, NotSerialized)\n{\n    If (VCDB)\n    {\n        Store (0x00, VCDB)\n"
    "        If (VIGD)\n        {\n            Store (UCMS (0x15), BRLV)\\_SB.PCI0.LPC.EC.BRNS ()UCMS (0x16)\n"
    "        }\n        Else\n        {\n            UCMS (0x05)\n        }\n    }Return (Zero)}\n";

// Only the EC-path completion turns on the restoration of the stray paths; the BRTT completion and
// a text with no handler leave them as they are.
TEST(RootPrefixes, Q15CompletionsAndTheGatedRootPaths) {
    struct Case {
        const char* what;
        std::string in, out;
    } cases[] = {
        {"handler with BRTT: prefixes dropped, completed, stray paths kept", kQ15Brtt + kStrayPaths,
         kQ15BrttDone + kStrayPaths},
        {"handler with the EC path: completed, its call and the stray paths restored", kQ15LpcEc + kStrayPaths,
         kQ15LpcEcDone + kStrayPathsRestored},
        {"no handler: the stray paths stay", kStrayPaths, kStrayPaths},
    };
    for (const auto& c : cases) {
        std::string out = runTable(c.in);
        EXPECT_EQ(out, c.out) << c.what;
        // The table run on its own output must change nothing, so neither a completion nor a
        // restoration may fire twice.
        EXPECT_EQ(runTable(out), out) << c.what << ": second run";
    }
}

// The restorations made because of the completion are counted in the completion's own log entry,
// not under rules of their own.
TEST(RootPrefixes, GatedBlockIsLoggedUnderTheCompletion) {
    std::string text = kQ15LpcEc + kStrayPaths;
    Engine e(text);
    e.run(catalogue::rootPrefixes);
    bool found = false;
    for (const auto& entry : e.log()) {
        if (std::string(entry.rule) == "q15-lpc-ec-returns-zero") {
            found = true;
            // Notify (_SB.PCI0, 0x00) is not counted, matching kStrayPathsRestored, where it keeps
            // no backslash.
            EXPECT_EQ(entry.changes, 1 + 1 + 1 + 1 + 1 + 1);  // completion, Notify, If, two BRNS calls, MHKQ
        }
    }
    // Fails if the completion row never appears in the log.
    EXPECT_TRUE(found);
}

TEST(RootPrefixes, SingleConstructRewrites) {
    struct Case {
        const char* what;
        const char* in;
        // TO02's recursive Store is replaced by a copy of the Store after the If, with the
        // method's first lines joined; the hardware id needs exactly one space after the comma; in
        // _CRS only the Return inside If becomes an empty buffer; _DOD gains its Return before the
        // last brace, and _DSM before the first of its three line-separated braces, which then
        // join.
        const char* out;
    } cases[] = {
        {"root prefixes go everywhere, strings and comments too",
         "If (\\NBCF) {} // \\BRLV\nStore (\"\\CADL\", Local0) \\CADL", "If (NBCF) {} // BRLV\nStore (\"CADL\", Local0) CADL"},
        {"TO02 no longer calls itself",
         "Method (TO02, 3, NotSerialized)\n{\n    Store (Arg0, Local0)\n    If (LGreaterEqual (Arg0, 0x0A))\n    {\n"
         "        Divide (Arg0, 0x0A, Local0, Local1)\n        Store (TO02 (Local1, Arg1, Arg2), Arg2)\n    }\n"
         "    Store (Local0, Index (Arg1, Arg2))\n}",
         "Method (TO02, 3, NotSerialized){Store (Arg0, Local0)If (LGreaterEqual (Arg0, 0x0A)){Divide (Arg0, 0x0A, Local0, "
         "Local1)Store (Local0, Index (Arg1, Arg2))}\n    Store (Local0, Index (Arg1, Arg2))\n}"},
        {"hardware id CF0000", "Name (_HID, \"CF0000\")\nName (_HID,  \"CF0000\")",
         "Name (_HID, \"CFH0000\")\nName (_HID,  \"CF0000\")"},
        {"link device _CRS returns an empty buffer",
         "Method (_DIS, 0, NotSerialized)\n{\n    Store (Zero, PR0E)\n}\n\nMethod (_CRS, 0, NotSerialized)\n{\n"
         "    If (OSFL ())\n    {\n        Return (Zero)\n    }\n    Else\n    {\n        Return (LCRO (PR0E))\n    }\n}\n",
         "Method (_DIS, 0, NotSerialized){Store (Zero, PR0E)}Method (_CRS, 0, NotSerialized){If (OSFL ()){Return "
         "(Buffer (zero) {})}Else{Return (LCRO (PR0E))}}\n"},
        {"_DOD returns a one-entry package",
         "Method (_DOD, 0, NotSerialized) { Store (0x40, DPB3) Store (0x77, DPB2) Sleep (0xFA) If (X) {"
         " Store (Or (0x00010000, DID1), Index (TMP2, Zero)) Store (Or (0x00010000, DID2), Index (TMP2, One))"
         " Return (TMP2) } }",
         "Method (_DOD, 0, NotSerialized) { Store (0x40, DPB3) Store (0x77, DPB2) Sleep (0xFA) If (X) {"
         " Store (Or (0x00010000, DID1), Index (TMP2, Zero)) Store (Or (0x00010000, DID2), Index (TMP2, One))"
         " Return (TMP2) }Return (Package (0x01){zero})}"},
        {"_DSM: six braces after the last return, then three closing ones",
         "Method (_DSM, 4, NotSerialized) { If (LEqual (Arg0, UMOR)) { Return (RST4) } Else {"
         " If (LEqual (T0_1, 0x06)) { Return (One) } } } } } } }\n}\n}\n}",
         "Method (_DSM, 4, NotSerialized) { If (LEqual (Arg0, UMOR)) { Return (RST4) } Else {"
         " If (LEqual (T0_1, 0x06)) { Return (One) } } } } } } }Return (Zero)}}}"},
    };
    for (const auto& c : cases) EXPECT_EQ(runTable(c.in), c.out) << c.what;
}

}  // namespace
}  // namespace corvane::repair
