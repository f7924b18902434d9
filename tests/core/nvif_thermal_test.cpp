// NVIF completion and the return completions of thermal and IDE timing methods.
#include <gtest/gtest.h>

#include "repair/catalogue/catalogue.h"
#include "row_check.h"

namespace corvane::repair {
namespace {

using catalogue::nvifAndThermal;
using testing::applyRow;
using testing::checkCompletion;
using testing::Completion;

// Puts indent before each brace. The default is a newline and four spaces, so braces(2) gives "\n
// }\n    }".
std::string braces(int n, const std::string& indent = "\n    ") {
    std::string s;
    for (int i = 0; i < n; ++i) s += indent + "}";
    return s;
}

// An NVIF method whose last statement sits seven braces deep.
std::string nvif(const std::string& body, int closing) {
    // The method brace is the only one opened. After "Store (One, NVDF)" comes one brace on its
    // own line, then closing - 1 more. With closing set to 7, that makes the seven braces the
    // comment above counts, six of them past the method's end.
    return "Method (NVIF, 3, NotSerialized)\n{\n    " + body + "\n                Store (One, NVDF)\n            " +
           "}" + braces(closing - 1);
}

// The expected text collapses the seven braces into "}}}}Return (Zero)}}}", with the white space
// between them gone. The backslash in the Scope line outside the method stays.
TEST(NvifCompletion, ReturnGoesAfterTheFourthOfSevenBraces) {
    std::string in = "Scope (\\_SB.PCI0)\n{\n" + nvif("If (LEqual (Arg0, One))", 7) + "\n}\n";
    std::string out = applyRow(nvifAndThermal, "nvif-return-zero", in);
    EXPECT_EQ(out,
              "Scope (\\_SB.PCI0)\n{\nMethod (NVIF, 3, NotSerialized)\n{\n    If (LEqual (Arg0, One))\n"
              "                Store (One, NVDF)\n            }}}}Return (Zero)}}}\n}\n");
    // A second run must leave the output alone, because the return now splits the seven-brace run
    // the row looks for.
    EXPECT_EQ(applyRow(nvifAndThermal, "nvif-return-zero", out), out);
}

// Only six braces follow the store, one short of the seven the row needs.
TEST(NvifCompletion, SixBracesAloneAreLeftAlone) {
    std::string in = nvif("Store (Zero, NVDF)", 6) + "\n";
    EXPECT_EQ(applyRow(nvifAndThermal, "nvif-return-zero", in), in);
}

// The first method has only six braces, so the return lands in the loose statement after it, whose
// run of seven braces the gap reaches. The six braces in the method stay as written.
TEST(NvifCompletion, GapRunsOnToALaterStatementWithSevenBraces) {
    std::string first = nvif("Store (Arg0, Local0)", 6);
    std::string in = first + "\nStore (One, NVDF)  }}}}}}}\n";
    EXPECT_EQ(applyRow(nvifAndThermal, "nvif-return-zero", in), first + "\nStore (One, NVDF)  }}}}Return (Zero)}}}\n");
}

// Both copies come out identical to the first method's rewritten text. b's BBBB body is replaced,
// and the pasted path loses its backslash.
TEST(NvifCompletion, EveryCopyReceivesTheFirstMethodsBodyAndPastedTextLosesBackslashes) {
    std::string a = nvif("Store (\\_SB.PCI0.AAAA, Local0)", 7);
    std::string b = nvif("Store (BBBB, Local0)", 7);
    std::string expected = "Method (NVIF, 3, NotSerialized)\n{\n    Store (_SB.PCI0.AAAA, Local0)\n"
                           "                Store (One, NVDF)\n            }}}}Return (Zero)}}}";
    std::string text = a + "\n" + b + "\n";
    // The result is read back from text itself after runRow, not from a return value.
    Engine e(text);
    e.runRow(testing::rowNamed(nvifAndThermal, "nvif-return-zero"));
    EXPECT_EQ(text, expected + "\n" + expected + "\n");
    // One log entry for the row, counting two changes, one per method.
    ASSERT_EQ(e.log().size(), 1u);
    EXPECT_EQ(e.log()[0].changes, 2);
}

TEST(NvifCompletion, SecondVisitSearchesTheRewrittenTextAfresh) {
    // Two methods are visited. The first visit rewrites both; the second finds
    // the gap from the first head now running on to the loose statement at the end.
    std::string a = nvif("Store (Arg0, Local0)", 7);
    std::string done = "Method (NVIF, 3, NotSerialized)\n{\n    Store (Arg0, Local0)\n"
                       "                Store (One, NVDF)\n            }}}}Return (Zero)}}}";
    // Two seven-brace methods, then a loose "Store (One, NVDF)" whose seven braces are separated
    // only by spaces.
    std::string in = a + "\n" + nvif("Store (Arg1, Local0)", 7) + "\nStore (One, NVDF) }}}}}}}\n";
    EXPECT_EQ(applyRow(nvifAndThermal, "nvif-return-zero", in),
              done + "\n" + done + "\nStore (One, NVDF) }}}}Return (Zero)}}}\n");
    // With one method visited, the loose statement stays as it is.
    std::string one = a + "\nStore (One, NVDF) }}}}}}}\n";
    EXPECT_EQ(applyRow(nvifAndThermal, "nvif-return-zero", one), done + "\nStore (One, NVDF) }}}}}}}\n");
}

// Builds a _GTF whose If names buf, with nested Ifs and an Else, and ends with Return (buf) and
// the method's own brace. n picks the digit in DMD/PMD, so every brace in a row's closing part
// lies past the method.
std::string gtf(const char* test, const char* buf, char n) {
    std::string d = std::string("DMD") + n, p = std::string("PMD") + n;
    return std::string("Method (_GTF, 0, NotSerialized)\n{\n    If (") + test + ")\n    {\n        Name (" + buf +
           ", Buffer (0x0E)\n        {\n            0x03, 0x00, 0x00, 0x00, 0x00, 0xA0, 0xEF\n        })\n"
           "        If (And (" + p + ", 0x08))\n        {\n            If (And (ICR3, 0x04))\n            {\n"
           "                Store (0x45, " + d + ")\n            }\n        }\n    }\n    Else\n    {\n"
           "        Or (Subtract (And (" + p + ", 0x07), 0x02), 0x20, " + d + ")\n    }\n    Return (" + buf +
           ")\n}";
}

// These two SCFG tests separate the scfg-zero rows from the scfg-not-4 rows that share a builder.
constexpr const char* kZero = "LEqual (SCFG, Zero)";
constexpr const char* kNot4 = "LNotEqual (SCFG, 0x04)";

// The If closes before the end, but the method brace stays open. The braces(1) closing part of
// each _GTM PBUF row therefore closes the method, and the expected text carries one brace.
std::string gtmPbuf(const char* test, const char* one) {
    return std::string("Method (_GTM, 0, NotSerialized)\n{\n    If (") + test +
           ")\n    {\n        Name (PBUF, Buffer (0x14)\n        {\n            /* 0000 */    0x00, 0x00\n"
           "        })\n        CreateDWordField (PBUF, Zero, PIO0)\n        Store (GETF (And (SYNC, " + one +
           "), And (SYNC, 0x02), \n            PRIT), FLAG)\n        Return (PBUF)\n    }";
}

// The If holding Return (buf) is closed and the method is left open. zero is spelled either Zero
// or 0x00 to reach the aibt-zero and aibt-hex rows.
std::string gtfAibt(const char* zero, const char* buf) {
    return std::string("Method (_GTF, 0, NotSerialized)\n{\n    If (LAnd (LEqual (SCFG, 0x04), LEqual (AIBT, ") + zero +
           ")))\n    {\n        Return (" + buf + ")\n    }";
}

// The zero-length buffer return written in front of the braces by every _GTM and _GTF row below.
constexpr const char* kBuf = "Return (Buffer (0x00){Zero})";

// The expected text is kBuf or Return(Zero) followed by one brace per closing brace. For example,
// gtf(kZero, "SIB1", '1') gets braces(3) and b + "}}}" under one rule, and braces(4) and b +
// "}}}}" under the nested rule.
TEST(ThermalAndIdeCompletions, EveryRowCompletesItsMethod) {
    const std::string b = kBuf;
    const Completion cases[] = {
        {"crt-return-zero",
         "Method (_CRT, 0, NotSerialized)\n{\n    If (LEqual (OSYS, 0x07D6))\n    {\n        If (TPOS)\n        {\n"
         "            If (LGreater (TCRT, 0x0E))\n            {\n                Return (0x0E8A)\n            }\n"
         "            Else\n            {\n                Return (0x0EC6)\n            }",
         braces(3), "Return(Zero)}}}"},
        {"tmp-return-zero",
         "Method (_TMP, 0, Serialized)\n{\n    If (ECON)\n    {\n        Store (\\_SB.PCI0.EC0.CTMP, Local0)\n"
         "        Return (Add (0x0AAC, Multiply (Local0, 0x0A)))\n    }\n    Else\n    {\n        Return (0x0C1C)\n"
         "    }\n}",
         braces(1), "Return(Zero)}"},
        {"stm-gspt-else-return-zero",
         "Method (STM, 0, Serialized)\n{\n    If (REGF) {}\n    Else\n    {\n        Return (Zero)\n    }\n"
         "    If (LEqual (PIO0, 0x78))\n    {\n"
         "        Store (DerefOf (Index (DerefOf (Index (TIM0, 0x01)), Local0)), \n            Local1)\n"
         "        Store (Local1, GSPT)",
         braces(2), "Return(Zero)}}"},
        {"stm-gsue-return-zero",
         "Method (STM, 0, Serialized)\n{\n    If (REGF) {}\n    Store (Local0, Local1)\n"
         "    If (LLess (Local0, 0x03))\n    {\n        Or (GSUE, 0x50, GSUE)\n    }\n}",
         braces(1), "Return(Zero)}"},
        {"stm-sstm-return-zero",
         "Method (STM, 0, Serialized)\n{\n    If (REFL) {}\n    Store (PIOT, PIOS)\n    If (LEqual (PIOS, 0xB4))\n"
         "    {\n        Store (0x0B, SSTM)\n    }\n    If (LEqual (PIOS, 0x78))\n    {\n        Store (0x0C, SSTM)\n"
         "    }\n}",
         braces(1), "Return(Zero)}"},
        {"stm-gspt-return-zero",
         "Method (STM, 0, Serialized)\n{\n    If (REGF) {}\n"
         "    Store (DerefOf (Index (DerefOf (Index (TIM0, 0x01)), Local0)),\n        Local1)\n"
         "    Store (Local1, GSPT)",
         braces(1), "Return(Zero)}"},
        {"gcqv-return-zero-hex-constants",
         "Method (GCQV, 1, NotSerialized)\n{\n    If (LEqual (Arg0, 0x00))\n    {\n        Store (K8VL, Local0)\n"
         "    }\n    Else\n    {\n        If (LEqual (Arg0, 0x01))\n        {\n            Store (K8VH, Local0)\n"
         "        }\n        Else\n        {\n            Store (0x00, Local0)\n        }\n        Return (Local0)\n"
         "    }\n}\n}",
         braces(1), "Return (Zero)}"},
        {"gcqv-return-zero",
         "Method (GCQV, 1, NotSerialized)\n{\n    If (LEqual (Arg0, Zero))\n    {\n        Store (K8VL, Local0)\n"
         "    }\n    Else\n    {\n        Store (Zero, Local0)\n    }\n    Return (Local0)\n}\n}\n}",
         braces(1), "Return (Zero)}"},
        {"gtm-pbuf-sync-hex-return-buffer", gtmPbuf(kNot4, "0x01"), braces(1), b + "}"},
        {"gtm-pbuf-scfg-not-4-return-buffer", gtmPbuf(kNot4, "One"), braces(1), b + "}"},
        {"gtm-pbuf-scfg-zero-return-buffer", gtmPbuf(kZero, "One"), braces(1), b + "}"},
        {"gtf-pib0-scfg-not-4-return-buffer", gtf(kNot4, "PIB0", '0'), braces(2), b + "}}"},
        {"gtf-sib1-scfg-zero-return-buffer", gtf(kZero, "SIB1", '1'), braces(3), b + "}}}"},
        {"gtf-pib0-scfg-zero-return-buffer", gtf(kZero, "PIB0", '0'), braces(2), b + "}}"},
        {"gtf-pib0-scfg-zero-return-buffer-again", gtf(kZero, "PIB0", '0'), braces(2), b + "}}"},
        {"gtf-pib1-scfg-zero-return-buffer", gtf(kZero, "PIB1", '1'), braces(3), b + "}}}"},
        {"gtf-pib1-scfg-not-4-return-buffer", gtf(kNot4, "PIB1", '1'), braces(3), b + "}}}"},
        {"gtm-sbuf-sleep-return-buffer",
         "Method (_GTM, 0, NotSerialized)\n{\n    Sleep (0x01F4)\n    If (LNotEqual (SCFG, 0x04))\n    {\n"
         "        Name (SBUF, Buffer (0x14) {})\n        If (LEqual (SMDE, One))\n        {\n"
         "            Store (0x78, PIO0)\n            Store (0x14, DMA0)\n            Store (0x03, FLAG)\n        }\n"
         "        Return (SBUF)\n    }",
         braces(1), b + "}"},
        {"gtm-sbuf-scfg-zero-return-buffer",
         "Method (_GTM, 0, NotSerialized)\n{\n    If (LEqual (SCFG, Zero))\n    {\n"
         "        Name (SBUF, Buffer (0x14) {})\n        If (LEqual (DMA1, Ones))\n        {\n"
         "            Store (PIO1, DMA1)\n        }\n        Store (GETF (And (SYNC, 0x04), And (SYNC, 0x08),\n"
         "            SECT), FLAG)\n        Return (SBUF)\n    }",
         braces(1), b + "}"},
        {"gtf-sib0-scfg-zero-return-buffer", gtf(kZero, "SIB0", '0'), braces(2), b + "}}"},
        {"gtf-sib0-scfg-not-4-return-buffer", gtf(kNot4, "SIB0", '0'), braces(2), b + "}}"},
        {"gtf-sib1-scfg-zero-nested-return-buffer", gtf(kZero, "SIB1", '1'), braces(4), b + "}}}}"},
        {"gtf-sib1-scfg-not-4-return-buffer", gtf(kNot4, "SIB1", '1'), braces(3), b + "}}}"},
        {"gtf-gtf0-aibt-zero-return-buffer", gtfAibt("Zero", "GTF0"), braces(2), b + "}}"},
        {"gtf-gtf2-aibt-zero-return-buffer", gtfAibt("Zero", "GTF2"), braces(3), b + "}}}"},
        {"gtf-gtf2-aibt-hex-return-buffer", gtfAibt("0x00", "GTF2"), braces(3), b + "}}}"},
        {"gtf-gtf0-aibt-hex-return-buffer", gtfAibt("0x00", "GTF0"), braces(2), b + "}}"},
    };
    for (const auto& c : cases) checkCompletion(nvifAndThermal, c);
}

// Each case must come back unchanged from its own rule; the comments above the cases name the
// detail that breaks the match.
TEST(ThermalAndIdeCompletions, NearMissesAreLeftAlone) {
    struct Case {
        const char* rule;
        std::string text;
    } cases[] = {
        // Too few closing braces after the last anchor.
        {"gtf-sib1-scfg-zero-nested-return-buffer", gtf(kZero, "SIB1", '1') + braces(3)},
        {"crt-return-zero", "Method (_CRT, 0, NotSerialized)\n{\n If (A)\n {\n Return (0x0E8A)\n }\n Else\n {\n"
                            " Return (0x0EC6)\n }\n}\n}"},
        // The head names the method as serialized.
        {"tmp-return-zero", "Method (_TMP, 0, NotSerialized)\n{\n If (ECON)\n {\n"
                            " Return (Add (0x0AAC, Multiply (Local0, 0x0A)))\n }\n Else\n {\n Return (0x0C1C)\n"
                            " }\n}\n}"},
        // Something other than white space between the last anchor and the brace.
        {"gtf-gtf0-aibt-zero-return-buffer", gtfAibt("Zero", "GTF0") + "\n    Return (GTF1)" + braces(2)},
    };
    for (const auto& c : cases) EXPECT_EQ(applyRow(nvifAndThermal, c.rule, c.text), c.text) << c.rule;
}

TEST(ThermalAndIdeCompletions, RepeatedRowDoesNotCompleteAMethodTwice) {
    // gtf-pib0-scfg-zero-return-buffer and its -again row both fit this text. Running the whole
    // table must still add a single return.
    std::string in = gtf(kZero, "PIB0", '0') + braces(2) + "\n";
    std::string once = gtf(kZero, "PIB0", '0') + kBuf + "}}\n";
    EXPECT_EQ(testing::applyTable(nvifAndThermal, in), once);
    // The return sits directly after the method's own brace, so the two extra braces follow it.
    EXPECT_NE(once.find("Return (PIB0)\n}Return (Buffer (0x00){Zero})}}"), std::string::npos);
}

}  // namespace
}  // namespace corvane::repair
