// Return completions of the WMI block, embedded-controller/video/WMI and WMI
// event/reader/power-source tables: exact heads, anchors, closing parts, tails
// and line breaks.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "repair/catalogue/catalogue.h"
#include "repair/engine.h"
#include "row_check.h"

namespace corvane::repair {
namespace {

using testing::Case;


// The smallest method text a row's pattern describes: literal fragments as they
// stand, a white-space run as a line break and indentation, a gap as one filler
// statement; groups as their contents.
size_t renderInto(std::string_view n, size_t i, std::string& out, bool inner) {
    // The notation markers are multi-byte UTF-8 sequences, matched by comparing a substring of
    // their byte length, so each match advances i by size() bytes rather than one.
    static const std::string dot = "\xC2\xB7", gap = "\xE2\x80\xA6", open = "\xE2\x9F\xA8", close = "\xE2\x9F\xA9",
                             times = "\xC3\x97";
    // Returns the index just past what was read: the end of n at top level, or just past the ')'
    // that closes a group when inner is true.
    while (i < n.size()) {
        // Spaces only separate notation tokens and render nothing.
        if (n[i] == ' ') {
            ++i;
        } else if (n[i] == '`') {
            // The text between two backticks is copied without them, and reading resumes after the
            // closing one.
            size_t end = n.find('`', i + 1);
            out.append(n.substr(i + 1, end - i - 1));
            i = end + 1;
        } else if (n.substr(i, dot.size()) == dot) {
            // A white-space run renders as one line break and four spaces of indentation.
            out += "\n    ";
            i += dot.size();
        } else if (n.substr(i, gap.size()) == gap) {
            // A gap followed by '?' is optional and renders nothing, the smallest instance; any
            // other gap renders one filler Store, which holds no "Return", so the counts of
            // returns are not affected.
            i += gap.size();
            if (i < n.size() && n[i] == '?') ++i;
            else out += "\n    Store (Zero, Local7)\n    ";
        } else if (n.substr(i, open.size()) == open) {
            // The open marker starts a label; everything up to and including the first ':' is
            // skipped so only the group's contents render.
            i = n.find(':', i) + 1;
        } else if (n.substr(i, close.size()) == close) {
            // The close marker renders nothing.
            i += close.size();
        } else if (n[i] == '(') {
            // A parenthesised group renders once into part by a nested call and is then repeated k
            // times: with 3 after the marker its contents appear three times, and with no digits k
            // stays 0 and the group renders nothing.
            std::string part;
            i = renderInto(n, i + 1, part, true);
            // i stands after ')': read " ×k".
            while (n[i] == ' ') ++i;
            // Steps over the repetition marker by its byte size.
            i += times.size();
            int k = 0;
            while (i < n.size() && std::isdigit(static_cast<unsigned char>(n[i]))) k = k * 10 + (n[i++] - '0');
            for (int r = 0; r < k; ++r) out += part;
        } else if (n[i] == ')' && inner) {
            return i + 1;
        } else {
            // Unknown notation fails the test and returns n.size(), which ends the top-level loop.
            ADD_FAILURE() << "cannot render notation at " << n.substr(i);
            return n.size();
        }
    }
    return i;
}

// Renders a row's whole pattern from its start at top level, giving a method text the row should
// match.
std::string instanceOf(const Rule& row) {
    std::string text;
    renderInto(row.pattern, 0, text, false);
    return text;
}

// Counts every occurrence of the exact text "Return", also inside a longer word; the search
// resumes one character after each hit, and lowercase "return" is not counted.
size_t returns(const std::string& text) {
    size_t n = 0;
    for (size_t at = text.find("Return"); at != std::string::npos; at = text.find("Return", at + 1)) ++n;
    return n;
}

const Catalogue kTables[] = {catalogue::wmiBlockReturns, catalogue::ecVideoReturns, catalogue::wmiEventReturns};

TEST(MethodReturnCompletions, EveryRowCompletesItsMethodOnceAndOnlyOnce) {
    for (Catalogue table : kTables) {
        for (const Rule& row : table) {
            // Every row must be of the Guarded form; ASSERT stops the whole test at the first that
            // isn't.
            ASSERT_EQ(row.form, Form::Guarded) << row.name;
            // A line follows the rendered method, so the row runs on text that continues past the
            // method.
            const std::string text = instanceOf(row) + "\n// next\n";
            std::string out = text;
            // The engine works on out, which is read after runRow to see the row's edit.
            Engine e(out);
            e.runRow(row);
            // The row finds the method its pattern describes and adds one return to it.
            EXPECT_EQ(returns(out), returns(text) + 1) << row.name << "\n" << out;
            // Running the row again on its own result must leave it unchanged, so a method that
            // now returns is not completed twice.
            std::string again = out;
            Engine e2(again);
            e2.runRow(row);
            EXPECT_EQ(again, out) << row.name << " matches its own result";
        }
    }
}

// Names must not repeat across the three tables; insert's second member is false for a repeat.
TEST(MethodReturnCompletions, RowNamesAreUniqueAcrossTheTables) {
    std::set<std::string> names;
    for (Catalogue table : kTables)
        for (const Rule& row : table) EXPECT_TRUE(names.insert(row.name).second) << row.name;
    // The row counts are fixed at 20, 44 and 29, so adding or removing a row means updating these
    // numbers.
    EXPECT_EQ(catalogue::wmiBlockReturns.size(), 20u);
    EXPECT_EQ(catalogue::ecVideoReturns.size(), 44u);
    EXPECT_EQ(catalogue::wmiEventReturns.size(), 29u);
}


// Each case runs through the whole table: the result must equal the expected text exactly, and a
// second pass must change nothing, so no row matches a method already completed.
void expectCases(Catalogue table, std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        std::string out = testing::applyTable(table, c.in);
        EXPECT_EQ(out, c.out) << c.what;
        EXPECT_EQ(testing::applyTable(table, out), out) << c.what << ": a completed method is matched again";
    }
}

// The return goes right after the last If block's brace with no white space, so "    }\n}\n"
// becomes "    }Return (Zero)}\n"; a method that already returns, the short RNKP and empty input
// stay unchanged.
TEST(WmiBlockReturns, CompleteTheQueryAndSetMethods) {
    expectCases(catalogue::wmiBlockReturns, {
        {"query method with a gap to its last If block",
         "Method (WQAA, 1, NotSerialized)\n{\n    If (LEqual (Arg0, Zero))\n    {\n        Return (TDAA)\n    }\n\n"
         "    If (LEqual (Arg0, 0x21))\n    {\n        Store (TDBB, Local0)\n        Return (Local0)\n    }\n}\n",
         "Method (WQAA, 1, NotSerialized)\n{\n    If (LEqual (Arg0, Zero))\n    {\n        Return (TDAA)\n    }\n\n"
         "    If (LEqual (Arg0, 0x21))\n    {\n        Store (TDBB, Local0)\n        Return (Local0)\n    }Return (Zero)}\n"},
        {"anchors match without regard to letter case",
         "method (wsac, 2, notserialized) { if (lequal (arg0, zero)) { store (arg1, td30) return (td30) } }",
         "method (wsac, 2, notserialized) { if (lequal (arg0, zero)) { store (arg1, td30) return (td30) }Return (Zero)}"},
        {"the method already returns after its If block",
         "Method (WQAC, 1, NotSerialized)\n{\n    If (LEqual (Arg0, Zero))\n    {\n        Store (TD30, Local2)\n"
         "        Return (Local2)\n    }\n    Return (Zero)\n}\n",
         "Method (WQAC, 1, NotSerialized)\n{\n    If (LEqual (Arg0, Zero))\n    {\n        Store (TD30, Local2)\n"
         "        Return (Local2)\n    }\n    Return (Zero)\n}\n"},
        {"WMNV with its debug prints",
         "Method (WMNV, 3, NotSerialized)\n{\n    Store (\"WMNV: \", Debug)\n    Store (FUNC, Debug)\n"
         "    Store (ARGS, Debug)\n    Return (^^IXVE.IGPU.NVIF (FUNC, SUBF, ARGS))\n}\n}\n",
         "Method (WMNV, 3, NotSerialized)\n{\n    Store (\"WMNV: \", Debug)\n    Store (FUNC, Debug)\n"
         "    Store (ARGS, Debug)\n    Return (^^IXVE.IGPU.NVIF (FUNC, SUBF, ARGS))\n}Return (Zero)}\n"},
        {"RNKP: ten braces after the last return, then the closing one",
         "Method (RNKP, 2, NotSerialized) { Name (T_0, Zero) Store (Arg0, T_0) While (One) {"
         " If (LEqual (T_2, 0x06)) { Return (RB18) } Else { If (LEqual (T_2, 0x07)) { Return (RB20) }"
         " } } } } } } } } }\n}",
         "Method (RNKP, 2, NotSerialized) { Name (T_0, Zero) Store (Arg0, T_0) While (One) {"
         " If (LEqual (T_2, 0x06)) { Return (RB18) } Else { If (LEqual (T_2, 0x07)) { Return (RB20) }"
         " } } } } } } } } }Return (Zero)}"},
        {"RNKP with only ten braces is left alone",
         "Method (RNKP, 2, NotSerialized) { Name (T_0, Zero) Store (Arg0, T_0) If (LEqual (T_2, 0x06)) { Return (RB18) }"
         " Else { If (LEqual (T_2, 0x07)) { Return (RB20) } } } } } } } } } } Name (X, 1)",
         "Method (RNKP, 2, NotSerialized) { Name (T_0, Zero) Store (Arg0, T_0) If (LEqual (T_2, 0x06)) { Return (RB18) }"
         " Else { If (LEqual (T_2, 0x07)) { Return (RB20) } } } } } } } } } } Name (X, 1)"},
        {"no such method", "", ""},
    });
}

// Each row writes its own tail, "Return(Zero)" or "Return (Zero)", with or without a line break,
// and the braces it needs: in WMAB, "      }\n    }\n  }\n}\n" becomes "      }Return(Zero)}}}\n".
// HKDS without the space after PHSR stays.
TEST(EcVideoReturns, CompleteWithTheirOwnTailsAndLineBreaks) {
    expectCases(catalogue::ecVideoReturns, {
        {"WMAB: three closing braces after the NVIF return",
         "Method (WMAB, 3, NotSerialized)\n{\n  If (X)\n  {\n    If (Y)\n    {\n      If (Z)\n      {\n"
         "        Return (^^PCI0.AGP.VID.NVIF (FUNC, Local3, Local2))\n      }\n    }\n  }\n}\n",
         "Method (WMAB, 3, NotSerialized)\n{\n  If (X)\n  {\n    If (Y)\n    {\n      If (Z)\n      {\n"
         "        Return (^^PCI0.AGP.VID.NVIF (FUNC, Local3, Local2))\n      }Return(Zero)}}}\n"},
        {"ECRB returning SB04",
         "Method (ECRB, 2, NotSerialized)\n{\n  If (ECOK)\n  {\n    Acquire (MUEC, 0xFFFF)\n    Release (MUEC)\n"
         "    Return (SB04)\n  }\n}\n}",
         "Method (ECRB, 2, NotSerialized)\n{\n  If (ECOK)\n  {\n    Acquire (MUEC, 0xFFFF)\n    Release (MUEC)\n"
         "    Return (SB04)\n  }\n}Return(Zero)}"},
        {"ECRB returning One",
         "Method (ECRB, 2, NotSerialized) { If (ECOK) { Release (MUEC) Return (One) } } }",
         "Method (ECRB, 2, NotSerialized) { If (ECOK) { Release (MUEC) Return (One) } }Return(Zero)}"},
        {"WMC9 with Zero and One: on a line of its own, and only once",
         "Method (WMC9, 3, NotSerialized)\n{\n  Store (I15H (0x03, 0x9610, 0x16, Zero, Zero), Local0)\n"
         "  If (And (Local0, 0xFF))\n  {\n    Store (Zero, BUF0)\n  }\n  Else\n  {\n    Store (One, BUF0)\n  }\n"
         "  Return (CBE0)\n}\n}",
         "Method (WMC9, 3, NotSerialized)\n{\n  Store (I15H (0x03, 0x9610, 0x16, Zero, Zero), Local0)\n"
         "  If (And (Local0, 0xFF))\n  {\n    Store (Zero, BUF0)\n  }\n  Else\n  {\n    Store (One, BUF0)\n  }\n"
         "  Return (CBE0)\n}\nReturn (Zero)}"},
        {"WMC9 with 0x00 and 0x01: no line break",
         "Method (WMC9, 3, NotSerialized) { Store (I15H (0x03, 0x9610, 0x16, 0x00, 0x00), Local0)"
         " If (And (Local0, 0xFF)) { Store (0x00, BUF0) } Else { Store (0x01, BUF0) } Return (CBE0) } }",
         "Method (WMC9, 3, NotSerialized) { Store (I15H (0x03, 0x9610, 0x16, 0x00, 0x00), Local0)"
         " If (And (Local0, 0xFF)) { Store (0x00, BUF0) } Else { Store (0x01, BUF0) } Return (CBE0) }Return (Zero)}"},
        {"WB15: line break and two braces",
         "Method (WB15, 6, NotSerialized) { If (A) { Store (Arg5, CMX7) Store (Zero, OFLG) Return (Zero) }\n  }\n}",
         "Method (WB15, 6, NotSerialized) { If (A) { Store (Arg5, CMX7) Store (Zero, OFLG) Return (Zero) }\n"
         "Return (Zero)}}"},
        {"HKDS: one space after PHSR, then a white-space run; return and brace on lines of their own",
         "Method (HKDS, 1, NotSerialized) { If (A) { PHSR (0x26, 0x00) } Else { PHSR \t (0x28, Arg0) } } }",
         "Method (HKDS, 1, NotSerialized) { If (A) { PHSR (0x26, 0x00) } Else { PHSR \t (0x28, Arg0) } }\n"
         "Return (Zero)\n}"},
        {"HKDS without the space after PHSR is left alone",
         "Method (HKDS, 1, NotSerialized) { If (A) { PHSR (0x26, 0x00) } Else { PHSR(0x28, Arg0) } } }",
         "Method (HKDS, 1, NotSerialized) { If (A) { PHSR (0x26, 0x00) } Else { PHSR(0x28, Arg0) } } }"},
        {"SPIC ends on the close of a statement that the gap opens",
         "Method (SPIC, 1, NotSerialized)\n{\n  Store (And (Arg0, 0x03), PUFS)\n  Store (Add (PUFS, 0x03))\n}\n",
         "Method (SPIC, 1, NotSerialized)\n{\n  Store (And (Arg0, 0x03), PUFS)\n  Store (Add (PUFS, 0x03))\n"
         "Return (Zero)\n}\n"},
        {"PWRD keeps its closing brace outside the groups",
         "Method (PWRD, 1, NotSerialized) { If (A) { If (LEqual (LSTS, 0x10)) { Return (0x00) } Else { Return (0x01) } } }",
         "Method (PWRD, 1, NotSerialized) { If (A) { If (LEqual (LSTS, 0x10)) { Return (0x00) } Else { Return (0x01) } }"
         "Return(Zero)}"},
    });
}

// Most rows put "Return(Zero)" right after the last brace; OEMN takes the spaced form, the
// three-block TGET stays, and _PSR's return replaces the line break between Release (MUTX) and the
// closing brace.
TEST(WmiEventReturns, CompleteEventReaderAndPowerSourceMethods) {
    expectCases(catalogue::wmiEventReturns, {
        {"_WED whose last If block returns B4ED",
         "Method (_WED, 1, NotSerialized)\n{\n  If (LEqual (Arg0, 0xB0))\n  {\n    Return (B0ED)\n  }\n"
         "  If (LEqual (Arg0, 0xB4))\n  {\n    Return (B4ED)\n  }\n}\n",
         "Method (_WED, 1, NotSerialized)\n{\n  If (LEqual (Arg0, 0xB0))\n  {\n    Return (B0ED)\n  }\n"
         "  If (LEqual (Arg0, 0xB4))\n  {\n    Return (B4ED)\n  }Return(Zero)}\n"},
        {"_WED whose last If block tests 0xB0",
         "Method (_WED, 1, NotSerialized) { If (LEqual (Arg0, 0xB0)) { Return (B0ED) } }",
         "Method (_WED, 1, NotSerialized) { If (LEqual (Arg0, 0xB0)) { Return (B0ED) }Return(Zero)}"},
        {"OEMN ending on an empty If block gets the spaced form",
         "Method (OEMN, 0, NotSerialized) { Store (X, Y) If (LEqual (BFEF, One)) {} }",
         "Method (OEMN, 0, NotSerialized) { Store (X, Y) If (LEqual (BFEF, One)) {}Return (Zero)}"},
        {"TGET returning HWT2",
         "Method (TGET, 1, NotSerialized) { If (LEqual (Arg0, Zero)) { Return (^^SIOR.HWT1 ()) }"
         " If (LEqual (Arg0, One)) { Return (^^SIOR.HWT2 ()) } }",
         "Method (TGET, 1, NotSerialized) { If (LEqual (Arg0, Zero)) { Return (^^SIOR.HWT1 ()) }"
         " If (LEqual (Arg0, One)) { Return (^^SIOR.HWT2 ()) }Return(Zero)}"},
        {"TGET returning HWT0",
         "Method (TGET, 1, NotSerialized) { If (LEqual (Arg0, Zero)) { Return (^^SIOR.HWT1 ()) }"
         " If (LEqual (Arg0, One)) { Return (^^SIOR.HWT0 ()) } }",
         "Method (TGET, 1, NotSerialized) { If (LEqual (Arg0, Zero)) { Return (^^SIOR.HWT1 ()) }"
         " If (LEqual (Arg0, One)) { Return (^^SIOR.HWT0 ()) }Return(Zero)}"},
        {"TGET with a third If block is not the two-block form",
         "Method (TGET, 1, NotSerialized) { If (LEqual (Arg0, Zero)) { Return (^^SIOR.HWT1 ()) }"
         " If (LEqual (Arg0, One)) { Return (^^SIOR.HWT2 ()) } If (LEqual (Arg0, 0x02)) { Return (^^SIOR.HWT3 ()) } }",
         "Method (TGET, 1, NotSerialized) { If (LEqual (Arg0, Zero)) { Return (^^SIOR.HWT1 ()) }"
         " If (LEqual (Arg0, One)) { Return (^^SIOR.HWT2 ()) } If (LEqual (Arg0, 0x02)) { Return (^^SIOR.HWT3 ()) } }"},
        {"_PSR returning after its mutex is released",
         "Method (_PSR, 0, NotSerialized) { Acquire (MUTX, 0xFFFF) If (X) { Return (Local0) }\n Release (MUTX)\n}",
         "Method (_PSR, 0, NotSerialized) { Acquire (MUTX, 0xFFFF) If (X) { Return (Local0) }\n Release (MUTX)"
         "Return(Zero)}"},
    });
}

}  // namespace
}  // namespace corvane::repair
