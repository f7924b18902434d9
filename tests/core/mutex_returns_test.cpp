// MUT0 Acquire time-outs, the _ROM and T256 return repairs and the return
// completions of the embedded-controller and hot-key methods.
#include <gtest/gtest.h>

#include <string>

#include "repair/catalogue/catalogue.h"
#include "repair/engine.h"
#include "row_check.h"

namespace corvane::repair {
namespace {

using testing::Case;
using testing::header;



// A _ROM method with an early and a final Return (Zero). The row turns both into one-byte buffers
// and drops the white space before the last one. The following case shows both are kept when the
// final return is anything else.
const std::string kRom =
    "Method (_ROM, 2, NotSerialized)\n"
    "{\n"
    "    If (LGreater (Arg1, 0x1000))\n"
    "    {\n"
    "        Return (Zero)\n"
    "    }\n"
    "    If (LLess (Arg0, RVBS))\n"
    "    {\n"
    "        While (LLess (Local0, Arg1))\n"
    "        {\n"
    "            Increment (Local0)\n"
    "        }\n"
    "        Return (RETB)\n"
    "    }\n"
    "    Return (Zero)\n"
    "}\n";

// KPTS has no return after its outer If. The expected text glues "Return (zero)}" onto the If's
// closing brace, which takes the place of the method's last line. It also strips the backslash
// from each root path inside the method.
const std::string kKpts =
    "Method (KPTS, 1, NotSerialized)\n"
    "{\n"
    "    If (LNot (\\_SB.ATKP))\n"
    "    {\n"
    "        Store (\\_SB.LDBM, Local0)\n"
    "        If (LNotEqual (0x00, And (Local0, 0x81)))\n"
    "        {\n"
    "            Return (Zero)\n"
    "        }\n"
    "        Store (0x1802, Local0)\n"
    "        Add (Local0, 0x06, Local0)\n"
    "        WRAM (Local0, 0x00)\n"
    "    }\n"
    "}\n";

// Builds a hot-key method that calls NTFY with the given code and ends with no return. The cases
// below accept _Q0C only with 0xC5 and _Q0D only with 0xC4.
std::string q0x(const char* method, const char* code) {
    return std::string("Method (") + method + ", 0, NotSerialized)\n{\n    If (\\_SB.ATKP)\n    {\n"
           "        \\_SB.ATKD.NTFY (" + code + ")\n    }\n    Store (B1ST, Local0)\n"
           "    Store (Local0, \\_SB.B1CS)\n    Store (0x01, \\_SB.B1OF)\n}\n";
}

TEST(MutexAndReturns, RowsRewriteTheirConstructsExactly) {
    // The expected _Q0C text is derived from the input. Every backslash is erased, so "\_SB.ATKP"
    // becomes "_SB.ATKP". Then the method's last "\n}" becomes "Return (zero)}".
    std::string q0cFixed = q0x("_Q0C", "0xC5");
    // find starts from the front on each pass, and the loop ends only once no backslash is left.
    for (size_t at; (at = q0cFixed.find('\\')) != std::string::npos;) q0cFixed.erase(at, 1);
    q0cFixed.replace(q0cFixed.rfind("\n}"), 2, "Return (zero)}");
    // Unlike the single-row tests, these cases run the whole mutexAndReturns table, so no other
    // row may touch the same text. In the MUT0 case only the 0x0200 time-out on the PCI0 path
    // becomes 0xFFFF; 0x0300 stays.
    const Case cases[] = {
        {"the TNOT declaration after ECST goes, the ECST comment keeps its spacing",
         "    External (ECST, MethodObj)    // 1 Arguments\n    External (\\TNOT)\n    External (TEMP)\n",
         "    External (ECST, MethodObj)    // 1 Arguments\n    External (TEMP)\n"},
        {"listed MUT0 time-outs become unlimited, others stay",
         "Acquire (^^PCI0.LPCB.EC0.MUT0, 0x0200)\nAcquire (^^PCI0.LPCB.EC0.MUT0, 0x0300)\n"
         "Acquire (^^^^LPCB.EC0.MUT0, 0x1000)\nAcquire (^^^LPCB.EC0.MUT0, 0x1000)\n",
         "Acquire (^^PCI0.LPCB.EC0.MUT0, 0xFFFF)\nAcquire (^^PCI0.LPCB.EC0.MUT0, 0x0300)\n"
         "Acquire (^^^^LPCB.EC0.MUT0, 0xFFFF)\nAcquire (^^^LPCB.EC0.MUT0, 0xFFFF)\n"},
        {"the root path form is written without its backslash",
         "Acquire (\\_SB.PCI0.LPCB.EC0.MUT0, 0x1000)\nAcquire (\\_SB.PCI0.LPCB.EC0.MUT0, 0x0100)\n",
         "Acquire (_SB.PCI0.LPCB.EC0.MUT0, 0xFFFF)\nAcquire (_SB.PCI0.LPCB.EC0.MUT0, 0xFFFF)\n"},
        {"_ROM returns buffers; the white space before the last return goes", kRom,
         "Method (_ROM, 2, NotSerialized)\n"
         "{\n"
         "    If (LGreater (Arg1, 0x1000))\n"
         "    {\n"
         "        Return (Buffer (0x01){Zero})\n"
         "    }\n"
         "    If (LLess (Arg0, RVBS))\n"
         "    {\n"
         "        While (LLess (Local0, Arg1))\n"
         "        {\n"
         "            Increment (Local0)\n"
         "        }\n"
         "        Return (RETB)\n"
         "    }Return (Buffer (0x01){Zero})\n"
         "}\n"},
        {"_ROM ending otherwise keeps even its early return",
         std::string(kRom).replace(kRom.rfind("Return (Zero)"), 13, "Return (RETC)"),
         std::string(kRom).replace(kRom.rfind("Return (Zero)"), 13, "Return (RETC)")},
        {"the Return (T256) between the store and the If goes, both white-space runs stay",
         "    Store (E256, T256)\n    Return (T256)\n    If (LEqual (Arg0, One))\n",
         "    Store (E256, T256)\n    \n    If (LEqual (Arg0, One))\n"},
        {"Return (Zero) after the T256 branch becomes Return (T256)",
         "If (LEqual (Arg0, 0x02))\n{\n    Return (T256)\n}\nReturn (Zero)\n}\n",
         "If (LEqual (Arg0, 0x02))\n{\n    Return (T256)\n}Return (T256)\n}\n"},
        {"KPTS is completed and its pasted root paths lose the backslash", kKpts,
         "Method (KPTS, 1, NotSerialized)\n"
         "{\n"
         "    If (LNot (_SB.ATKP))\n"
         "    {\n"
         "        Store (_SB.LDBM, Local0)\n"
         "        If (LNotEqual (0x00, And (Local0, 0x81)))\n"
         "        {\n"
         "            Return (Zero)\n"
         "        }\n"
         "        Store (0x1802, Local0)\n"
         "        Add (Local0, 0x06, Local0)\n"
         "        WRAM (Local0, 0x00)\n"
         "    }Return (zero)}\n"},
        {"_Q0C with NTFY (0xC5)", q0x("_Q0C", "0xC5"), q0cFixed},
        {"_Q0C with another NTFY argument", q0x("_Q0C", "0xC4"), q0x("_Q0C", "0xC4")},
        {"_Q0D takes NTFY (0xC4) only", q0x("_Q0D", "0xC5") + q0x("_Q0D", "0xC4"),
         q0x("_Q0D", "0xC5") + "Method (_Q0D, 0, NotSerialized)\n{\n    If (_SB.ATKP)\n    {\n"
                                "        _SB.ATKD.NTFY (0xC4)\n    }\n    Store (B1ST, Local0)\n"
                                "    Store (Local0, _SB.B1CS)\n    Store (0x01, _SB.B1OF)Return (zero)}\n"},
        {"_BCM",
         "Method (_BCM, 1, NotSerialized)\n{\n    Store (Match (VTBL, MEQ, Arg0, MTR, Zero, 0x02), Local0)\n"
         "    Store (ISTP (0x07, Zero), Local0)\n    AINT (One, Local0)\n}\n",
         "Method (_BCM, 1, NotSerialized)\n{\n    Store (Match (VTBL, MEQ, Arg0, MTR, Zero, 0x02), Local0)\n"
         "    Store (ISTP (0x07, Zero), Local0)\n    AINT (One, Local0)Return (zero)}\n"},
    };
    // The case description is printed on failure to tell apart rows whose inputs look alike.
    for (const auto& c : cases) EXPECT_EQ(testing::applyTable(catalogue::mutexAndReturns, c.in), c.out) << c.what;
}

}  // namespace
}  // namespace corvane::repair
