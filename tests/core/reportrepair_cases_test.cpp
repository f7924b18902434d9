// Rows of the second catalogue, each on small texts with the error the
// compiler would report: a table of cases per row, no compiler run.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/reportrepair/catalogue.h"

namespace corvane::reportrepair {
namespace {

// A case: the text, the error's number, the line the error names (the first
// line holding `at`), and the text the row leaves (the input when it must not apply).
struct Case {
    const char* what;
    std::string in;
    // Found with std::string::find, so the first occurrence anywhere in the text counts, including
    // inside a longer word. Each case picks a string that first appears on the intended line.
    const char* at;
    // Equal to in where the row must not apply, so a row that changes the text fails the case.
    std::string out;
};

// The text once `fn` has repaired the error `e`, reported on the first line
// holding `at`; `others` follow it in the report.
std::string repaired(RepairFn fn, CompileJudgement::Error e, const std::string& text, std::string_view at,
                     const std::vector<CompileJudgement::Error>& others = {}) {
    // Both views are built over the very text handed to the row; lineAt turns the byte offset of
    // the match into the line the error carries.
    const Lines lines(text);
    const Blocks blocks(text);
    CompileJudgement report;
    size_t pos = text.find(at);
    // A missing marker fails the test and hands back the input unchanged, so no row is run on some
    // other line.
    if (pos == std::string::npos) {
        ADD_FAILURE() << "no line holds " << at;
        return text;
    }
    // Only the line is set here; the number, and any object or column, come from the caller's
    // Error.
    e.line = lines.lineAt(pos);
    report.list.push_back(e);
    // The error under repair goes first and the others after it, so report.list[0] is the one
    // given to the row, and the rest are seen only through the whole report. A syntax error placed
    // there is what makes declareMissingExternal hold back in the Externals cases.
    report.list.insert(report.list.end(), others.begin(), others.end());
    std::vector<Change> changes = fn({text, lines, blocks, report.list[0], report});
    // Edits are applied from the highest offset down, so a replacement changes lengths only after
    // offsets still to be used. With edits at 10 and 40, replacing at 40 first leaves 10 pointing
    // where it did.
    std::sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) { return a.at > b.at; });
    std::string out = text;
    for (const Change& c : changes) out.replace(c.at, c.length, c.text);
    return out;
}

// The line is left for repaired to fill in; tests that need an object or column set them on the
// result.
CompileJudgement::Error errorNumbered(int number) {
    CompileJudgement::Error e;
    e.number = number;
    return e;
}

void check(RepairFn fn, int number, const Case& c) {
    EXPECT_EQ(repaired(fn, errorNumbered(number), c.in, c.at), c.out) << c.what;
}

// Wraps body in a DefinitionBlock holding one method M000 with one argument. body must bring its
// own indentation and end in a newline, since only the closing braces are appended.
std::string method(const std::string& body) {
    return "DefinitionBlock (\"dsdt.aml\", \"DSDT\", 2, \"CORVAN\", \"TEST\", 0x00000001)\n{\n"
           "    Method (M000, 1, NotSerialized)\n    {\n" + body + "    }\n}\n";
}

// Error 6022 marks a Case whose value an earlier Case of the same Switch took, and the row removes
// that Case with its block. Constants compare as numbers (3 and 0x03, Zero and 0x00), strings as
// written, and names never. A Package loses only the values already seen, its count following from
// 0x03 to 0x02, and goes whole when none is left. An inner Switch keeps its own values, and
// outside a Switch nothing changes.
TEST(ReportRows, UnreachableCase) {
    // Clause fragments are indented twelve spaces and end in a newline so they concatenate inside
    // sw. c3 and c3b share the value 0x03 but have different bodies.
    const std::string sw = "        Switch (ToInteger (Arg0))\n        {\n";
    const std::string end = "        }\n";
    const std::string c3 = "            Case (0x03)\n            {\n                Store (One, Local0)\n            }\n";
    const std::string c4 = "            Case (0x04)\n            {\n                Store (0x04, Local0)\n            }\n";
    const std::string c3b = "            Case (0x03)\n            {\n                Store (0x02, Local0)\n            }\n";
    const std::string def = "            Default\n            {\n                Store (Zero, Local0)\n            }\n";
    // In the first case the error sits on c3b's body line, so the whole later Case (0x03) goes
    // while c4 and Default stay. In the inner-Switch case the error is on the outer Case (0x04),
    // whose value no earlier clause of that Switch used.
    const Case cases[] = {
        {"later Case with the same value goes with its block", method(sw + c3 + c4 + c3b + def + end), "Store (0x02",
         method(sw + c3 + c4 + def + end)},
        {"equal values written differently", method(sw + c3 + "            Case (3) { Store (0x05, Local0) }\n" + end),
         "Case (3)", method(sw + c3 + end)},
        {"Zero and 0x00 are the same value",
         method(sw + "            Case (Zero) { Return (One) }\n            Case (0x00) { Return (0x02) }\n" + end),
         "Case (0x00)", method(sw + "            Case (Zero) { Return (One) }\n" + end)},
        {"a package loses only its repeated values",
         method(sw + c3 + "            Case (Package (0x03)\n                {\n                    0x02, \n"
                          "                    0x03, \n                    0x05\n                }\n)\n            {\n"
                          "                Return (0x07)\n            }\n" + end),
         "0x05",
         method(sw + c3 + "            Case (Package (0x02)\n                {\n                    0x02, \n"
                          "                    0x05\n                }\n)\n            {\n"
                          "                Return (0x07)\n            }\n" + end)},
        {"a package of values all seen goes whole",
         method(sw + c3 + c4 + "            Case (Package () { 0x04, 0x03 }) { Return (0x07) }\n" + end), "Package",
         method(sw + c3 + c4 + end)},
        {"strings compare as written",
         method(sw + "            Case (\"ab\") { Return (One) }\n            Case (\"ab\") { Return (0x02) }\n"
                     "            Case (\"AB\") { Return (0x03) }\n" + end),
         "Return (0x02)",
         method(sw + "            Case (\"ab\") { Return (One) }\n            Case (\"AB\") { Return (0x03) }\n" + end)},
        {"values that are no constants are never taken as equal",
         method(sw + "            Case (FOO) { Return (One) }\n            Case (FOO) { Return (0x02) }\n" + end),
         "Return (0x02)",
         method(sw + "            Case (FOO) { Return (One) }\n            Case (FOO) { Return (0x02) }\n" + end)},
        {"an inner Switch is its own", method(sw + "            Case (0x03)\n            {\n" + "    " + sw +
                                              "    " + c3 + "    " + end + "            }\n" + c4 + end),
         "Case (0x04)",
         method(sw + "            Case (0x03)\n            {\n" + "    " + sw + "    " + c3 + "    " + end +
                "            }\n" + c4 + end)},
        {"not in a Switch", method("        If (Arg0) { Return (One) }\n"), "If (Arg0)",
         method("        If (Arg0) { Return (One) }\n")},
    };
    for (const auto& c : cases) check(removeUnreachableCases, 6022, c);
}

// A syntax error inside a While whose block holds only Case and Default clauses is repaired by
// renaming While to Switch, leaving the condition untouched; the error may be on a clause line or
// inside a clause's block. A While with any other statement, such as Decrement, is left as a loop.
TEST(ReportRows, SwitchWrittenAsWhile) {
    const std::string clauses = "        {\n            Case (Zero)\n            {\n                Return (One)\n            }\n"
                                "            Default\n            {\n                Return (Zero)\n            }\n        }\n";
    const Case cases[] = {
        {"a While holding only clauses", method("        While (ToInteger (Arg2))\n" + clauses), "Case (Zero)",
         method("        Switch (ToInteger (Arg2))\n" + clauses)},
        {"error inside a clause's block", method("        While (Arg0)\n" + clauses), "Return (One)",
         method("        Switch (Arg0)\n" + clauses)},
        {"a real loop is left",
         method("        While (Arg0)\n        {\n            Decrement (Arg0)\n            Case (Zero)\n        }\n"),
         "Case (Zero)",
         method("        While (Arg0)\n        {\n            Decrement (Arg0)\n            Case (Zero)\n        }\n")},
    };
    for (const auto& c : cases) check(whileToSwitch, kSyntaxError, c);
}

// A Switch whose block is only an If/ElseIf/Else chain testing T_2 becomes Store (Local3, T_2)
// followed by While (One) holding the chain and a Break. Name (T_2, Zero) is added before it only
// when the method does not declare T_2 already. A Switch with another statement among its clauses,
// or a chain testing no temporary, is left.
TEST(ReportRows, SwitchHoldingAnIfChain) {
    const std::string chain = "            If (LLessEqual (T_2, 0x03))\n            {\n                Return (One)\n            }\n"
                              "            ElseIf (LEqual (T_2, 0x05))\n            {\n                Return (0x02)\n            }\n"
                              "            Else\n            {\n                Return (Zero)\n            }\n";
    // Expected replacement: the Switch operand is stored in T_2 first, and Break ends the single
    // pass.
    const std::string loop = "        Store (Local3, T_2)\n        While (One)\n        {\n" + chain + "            Break\n        }\n";
    const Case cases[] = {
        {"the temporary declared where the method does not", method("        Switch (Local3)\n        {\n" + chain + "        }\n"),
         "If (", method("        Name (T_2, Zero)\n" + loop)},
        {"a declared temporary is used as it is",
         method("        Name (T_2, Zero)\n        Switch (Local3)\n        {\n" + chain + "        }\n"), "ElseIf",
         method("        Name (T_2, Zero)\n" + loop)},
        {"clauses of another kind: left",
         method("        Switch (Local3)\n        {\n            Store (One, Local0)\n" + chain + "        }\n"), "If (",
         method("        Switch (Local3)\n        {\n            Store (One, Local0)\n" + chain + "        }\n")},
        {"a chain on no temporary: left",
         method("        Switch (Local3)\n        {\n            If (Arg0) {}\n        }\n"), "If (",
         method("        Switch (Local3)\n        {\n            If (Arg0) {}\n        }\n")},
    };
    for (const auto& c : cases) check(switchOfIfChain, kSyntaxError, c);
}

// A line holding only an operand (an Arg, a Local, a number or a string, trailing comment
// included) is removed. This holds when it stands before the reported line, before a block's
// closing brace, or is itself the reported line; blank and comment lines between stay. A bare name
// like DBGX or FOO1 stays, since it may be a call, and lines inside a Package or an unclosed call
// stay as data or arguments.
TEST(ReportRows, StrayOperandLines) {
    // In the run case c.at is the method's closing-brace line, so every operand line above it but
    // DBGX goes. In the stray-line case the eight spaces in c.at match only the bare One line, not
    // Store (One.
    const Case cases[] = {
        {"an argument left after a call, error on the next line",
         method("        Return (MDBG)\n        Arg0\n        Store (One, Local0)\n"), "Store (One",
         method("        Return (MDBG)\n        Store (One, Local0)\n")},
        {"a run of them, before the closing brace",
         method("        If (Arg0)\n        {\n            DBGX\n            Arg0\n            Local1  // x\n"
                "            0x02\n            \"text\"\n        }\n"),
         "        }\n    }",
         method("        If (Arg0)\n        {\n            DBGX\n        }\n")},
        {"blank lines between it and the error",
         method("        Zero\n\n        // note\n        Return (One)\n"), "Return (One)",
         method("\n        // note\n        Return (One)\n")},
        {"the error on the stray line itself", method("        Store (One, Local0)\n        One\n"), "        One",
         method("        Store (One, Local0)\n")},
        {"a name may be a call: kept", method("        Return (MDBG)\n        FOO1\n        Return (One)\n"),
         "Return (One)", method("        Return (MDBG)\n        FOO1\n        Return (One)\n")},
        {"inside a package it is data: kept",
         "Name (PKG, Package (0x02)\n{\n    Zero\n    One,\n})\n", "One,",
         "Name (PKG, Package (0x02)\n{\n    Zero\n    One,\n})\n"},
        {"inside an open call it is an argument: kept", method("        Store (\n        Arg0\n        , Local0)\n"),
         ", Local0)", method("        Store (\n        Arg0\n        , Local0)\n")},
    };
    for (const auto& c : cases) check(removeStrayOperandLines, kSyntaxError, c);
}

// Error 6114 reports a statement whose result nothing uses. With operands that are only Locals,
// Args, constants or data Names like FLAG, the whole line goes, trailing comment included. With a
// method call or field read inside, it is kept but wrapped in Store into an unused Local, Local7
// or else Local6. An If, a statement spread over lines, and a method using all eight Locals are
// left.
TEST(ReportRows, NoEffectStatement) {
    const std::string data = "    Name (FLAG, One)\n";
    // Puts Name (FLAG, One) at the root before the Method, so FLAG is plain data rather than a
    // call or field.
    auto withData = [&](const std::string& body) {
        std::string m = method(body);
        m.insert(m.find("    Method"), data);
        return m;
    };
    const Case cases[] = {
        {"arithmetic on locals and constants goes",
         method("        Store (Arg0, Local0)\n        Add (Local0, One)\n        Return (Local0)\n"), "Add (",
         method("        Store (Arg0, Local0)\n        Return (Local0)\n")},
        {"a comparison of plain data goes", withData("        LEqual (FLAG, One)  // check\n"), "LEqual",
         withData("")},
        {"a call inside keeps the statement, its result stored where nothing reads it",
         method("        Store (Arg0, Local7)\n        LEqual (GETV (Local7), One)\n        Return (Local7)\n"),
         "LEqual",
         method("        Store (Arg0, Local7)\n        Store (LEqual (GETV (Local7), One), Local6)\n        Return (Local7)\n")},
        {"a field read keeps the statement", method("        And (ECST, 0x0F)\n"), "And (",
         method("        Store (And (ECST, 0x0F), Local7)\n")},
        {"a control statement is no operator", method("        If (LEqual (GETV (), One)) {}\n"), "If (",
         method("        If (LEqual (GETV (), One)) {}\n")},
        {"a statement spread over lines is left", method("        LEqual (GETV (\n            One), One)\n"),
         "LEqual", method("        LEqual (GETV (\n            One), One)\n")},
        {"no unused Local: left",
         method("        Store (Zero, Local0)\n        Store (Zero, Local1)\n        Store (Zero, Local2)\n"
                "        Store (Zero, Local3)\n        Store (Zero, Local4)\n        Store (Zero, Local5)\n"
                "        Store (Zero, Local6)\n        Store (Zero, Local7)\n        LNot (GETV ())\n"),
         "LNot",
         method("        Store (Zero, Local0)\n        Store (Zero, Local1)\n        Store (Zero, Local2)\n"
                "        Store (Zero, Local3)\n        Store (Zero, Local4)\n        Store (Zero, Local5)\n"
                "        Store (Zero, Local6)\n        Store (Zero, Local7)\n        LNot (GETV ())\n")},
    };
    for (const auto& c : cases) check(dropNoEffectStatement, 6114, c);
}

// The stray-operand row at object level: constants left between objects in a Scope or at the root
// are removed. A constant inside a Field list is left, since its entries are no statements.
TEST(ReportRows, StrayConstantsBetweenObjects) {
    const std::string head = "DefinitionBlock (\"dsdt.aml\", \"DSDT\", 2, \"CORVAN\", \"TEST\", 0x00000001)\n{\n";
    // In the first case c.at matches the Scope's closing brace followed by the block's, so the
    // Zero lines before it go.
    const Case cases[] = {
        {"constants in a scope, where the table held stray bytes",
         head + "    Scope (_SB)\n    {\n        Device (DEV1) {}\n        Zero\n        Zero\n    }\n}\n", "    }\n}",
         head + "    Scope (_SB)\n    {\n        Device (DEV1) {}\n    }\n}\n"},
        {"after a Name at the root", head + "    Name (SS3, One)\n    One\n    Name (SS4, One)\n}\n", "Name (SS4",
         head + "    Name (SS3, One)\n    Name (SS4, One)\n}\n"},
        {"in a Field list it is no statement", head + "    Field (GNVS, AnyAcc, Lock, Preserve)\n    {\n        Zero\n        OSYS, 16\n    }\n}\n",
         "OSYS", head + "    Field (GNVS, AnyAcc, Lock, Preserve)\n    {\n        Zero\n        OSYS, 16\n    }\n}\n"},
    };
    for (const auto& c : cases) check(removeStrayOperandLines, kSyntaxError, c);
}

// Error 6163 is an External naming a path inside a method, here DLPN, which the Method
// \_SB.PCI0.CMFC creates. redeclareMethodLocalExternal rewrites it by its last segment unless the
// root already declares that segment. removeMethodLocalExternal drops the line.
TEST(ReportRows, Externals) {
    const std::string head = "DefinitionBlock (\"dsdt.aml\", \"DSDT\", 2, \"CORVAN\", \"TEST\", 0x00000001)\n{\n";
    const std::string local = "    External (\\_SB.PCI0.CMFC.DLPN, UnknownObj)\n";
    const std::string cmfc = "    Method (\\_SB.PCI0.CMFC, 0, Serialized)\n    {\n        Name (DLPN, One)\n        Return (DLPN)\n    }\n}\n";
    const Case atRoot[] = {
        {"by its last segment at the root", head + local + cmfc, "External",
         head + "    External (DLPN, UnknownObj)\n" + cmfc},
        {"not when the root declares it already", head + local + "    External (DLPN, IntObj)\n" + cmfc, "CMFC.DLPN",
         head + local + "    External (DLPN, IntObj)\n" + cmfc},
    };
    for (const auto& c : atRoot) check(redeclareMethodLocalExternal, 6163, c);
    check(removeMethodLocalExternal, 6163, {"removed", head + local + cmfc, "External", head + cmfc});

    // Builds error 6084 for object with a column equal to object's offset in the reported line
    // plus 3, so PPTS indented eight spaces gives 11. With syntaxToo, a syntax error follows it in
    // the report.
    auto errorFor = [&](const std::string& text, const char* at, const char* object, bool syntaxToo) {
        const Lines lines(text);
        CompileJudgement::Error e = errorNumbered(6084);
        e.object = object;
        e.column = static_cast<long>(lines.text(lines.lineAt(text.find(at))).find(object)) + 3;
        std::vector<CompileJudgement::Error> others;
        if (syntaxToo) others.push_back(errorNumbered(kSyntaxError));
        return repaired(declareMissingExternal, e, text, at, others);
    };
    const std::string body = "    Method (M000, 1, NotSerialized)\n    {\n";
    // declared is the External the row must add right after the DefinitionBlock's opening brace.
    // object is spelled as the report spells it, with padded segments like \_SB_ and SS4_, while
    // the declaration uses the short form.
    struct Missing {
        const char* what;
        std::string use;
        const char* object;
        const char* declared;  // "" when nothing must be declared
    } missing[] = {
        {"a call", "        PPTS (Arg0, One)\n", "PPTS", "    External (PPTS, MethodObj)\n"},
        {"a value by its root path", "        Store (\\_SB.FLAG, Local0)\n", "\\_SB_.FLAG", "    External (\\_SB.FLAG, UnknownObj)\n"},
        {"a padded segment", "        Store (SS4, Local0)\n", "SS4_", "    External (SS4, UnknownObj)\n"},
        {"a name the text defines is a follow-on error", "        Store (DEFD, Local0)\n", "DEFD", ""},
        {"a relative path depends on the scope", "        Store (PCI0.FLAG, Local0)\n", "PCI0.FLAG", ""},
    };
    // Every text declares DEFD by a Name, so its use is a follow-on error the row leaves alone.
    for (const auto& m : missing) {
        const std::string text = head + "    Name (DEFD, One)\n" + body + m.use + "    }\n}\n";
        const std::string want = head + m.declared + "    Name (DEFD, One)\n" + body + m.use + "    }\n}\n";
        // The marker skips the use line's eight-space indent, so it matches the statement itself.
        EXPECT_EQ(errorFor(text, m.use.c_str() + 8, m.object, false), want) << m.what;
        // Beside a syntax error the row adds nothing, even where it would otherwise declare.
        EXPECT_EQ(errorFor(text, m.use.c_str() + 8, m.object, true), text) << m.what << ", beside a syntax error";
    }
}

// Error 6136 on a reserved id Name in a Device turns it into a Method returning the same value.
// The Name stays when its device writes it, when it is reached by path from outside, when a method
// creates it, or when the name is not reserved. A _HID in an inner device is another object and
// does not hold back the outer one.
TEST(ReportRows, ReservedNamesAsMethods) {
    const std::string head = "DefinitionBlock (\"dsdt.aml\", \"DSDT\", 2, \"CORVAN\", \"TEST\", 0x00000001)\n{\n";
    // after goes between the device's closing brace and the DefinitionBlock's.
    auto device = [&](const std::string& inside, const std::string& after = "") {
        return head + "    Device (DEV1)\n    {\n" + inside + "    }\n" + after + "}\n";
    };
    const Case ids[] = {
        {"an id keeps its value", device("        Name (_HID, \"VMGENCTR\")\n"), "_HID",
         device("        Method (_HID, 0, NotSerialized)\n        {\n            Return (\"VMGENCTR\")\n        }\n")},
        {"a name used in its device stays", device("        Name (_HID, \"acpi0001\")\n        Method (X000) { Store (One, _HID) }\n"),
         "Name", device("        Name (_HID, \"acpi0001\")\n        Method (X000) { Store (One, _HID) }\n")},
        {"a name used by path stays", device("        Name (_HID, \"acpi0001\")\n", "    Method (X000) { Return (DEV1._HID) }\n"),
         "Name", device("        Name (_HID, \"acpi0001\")\n", "    Method (X000) { Return (DEV1._HID) }\n")},
        {"the same name in a device inside is another object",
         device("        Name (_HID, \"acpi0001\")\n        Device (SUB1) { Name (_HID, \"PNP0C14\") }\n"), "acpi0001",
         device("        Method (_HID, 0, NotSerialized)\n        {\n            Return (\"acpi0001\")\n        }\n"
                "        Device (SUB1) { Name (_HID, \"PNP0C14\") }\n")},
        {"a name a method creates stays",
         head + "    Method (M000)\n    {\n        Name (_HID, \"acpi0001\")\n    }\n}\n", "Name",
         head + "    Method (M000)\n    {\n        Name (_HID, \"acpi0001\")\n    }\n}\n"},
        {"a name that is not reserved stays", device("        Name (XHID, \"acpi0001\")\n"), "Name",
         device("        Name (XHID, \"acpi0001\")\n")},
    };
    for (const auto& c : ids) check(idAsMethod, 6136, c);
    // Error 6105 inside a value spanning lines makes valueAsMethod store the value in Local0 and
    // return Local0, copying the value's lines as written with their own indentation.
    const Case values[] = {
        {"a value spanning lines, error inside it, goes through a Local",
         device("        Name (_PLD, Buffer (0x02)\n        {\n             0x01, 0x02\n        })\n"), "0x01, 0x02",
         device("        Method (_PLD, 0, NotSerialized)\n        {\n            Store (Buffer (0x02)\n        {\n"
                "             0x01, 0x02\n        }, Local0)\n            Return (Local0)\n        }\n")},
    };
    for (const auto& c : values) check(valueAsMethod, 6105, c);

    auto crs = [&](const std::string& body) {
        return head + "    Device (DEV1)\n    {\n        Method (_CRS, 0, NotSerialized)\n        {\n" + body + "        }\n    }\n}\n";
    };
    // object carries the report's message, and the method named at its start decides whether the
    // row applies. The _PRS message therefore leaves the _CRS return alone.
    auto withObject = [](const std::string& text, const char* at, const char* object) {
        CompileJudgement::Error e = errorNumbered(6105);
        e.object = object;
        return repaired(returnThroughLocal, e, text, at);
    };
    // Uses Local7, so the row must pick Local6.
    const std::string uses0 = "            Store (Zero, Local7)\n";
    struct Ret {
        const char* what;
        std::string in, out;
        const char* object;
    } returns[] = {
        {"a constant returned by a reserved method", crs("            Return (Zero)  // none\n"),
         crs("            Store (Zero, Local7)\n            Return (Local7)  // none\n"), "_CRS: found Integer, Buffer required"},
        {"the next unused Local", crs(uses0 + "            Return (Zero)\n"),
         crs(uses0 + "            Store (Zero, Local6)\n            Return (Local6)\n"), "_CRS: found Integer, Buffer required"},
        {"another method's return is left", crs("            Return (Zero)\n"), crs("            Return (Zero)\n"),
         "_PRS: found Integer, Buffer required"},
    };
    // The Return line is picked, and its trailing comment stays after Return (Local7).
    for (const auto& r : returns) EXPECT_EQ(withObject(r.in, "Return", r.object), r.out) << r.what;
}

// Error 6090 on a descriptor with an empty tag slot names it TG with two digits, taking the first
// such name no line holds: TG00 is a Name in the first case, so TG01. Left-out optional arguments
// up to the tag become empty commas, and the compact IO form's empty slot is filled in place. A
// tag already present, or another kind of descriptor, is left.
TEST(ReportRows, ZeroDescriptorTag) {
    auto rt = [](const std::string& inside) {
        return "    Name (PR04, ResourceTemplate ()\n    {\n" + inside + "    })\n";
    };
    const std::string zeros = "            0x0000000000000000, // Granularity\n            0x0000000000000000, // Range Minimum\n"
                              "            0x0000000000000000, // Range Maximum\n            0x0000000000000000, // Translation Offset\n"
                              "            0x0000000000000000, // Length\n";
    const std::string qword = "        QWordMemory (ResourceProducer, PosDecode, MinFixed, MaxFixed, NonCacheable, ReadWrite,\n";
    const Case cases[] = {
        {"the empty tag slot gets a name no line uses", rt(qword + zeros + "            ,, , AddressRangeMemory, TypeStatic)\n") +
                                                           "    Name (TG00, One)\n",
         "QWordMemory", rt(qword + zeros + "            ,, TG01, AddressRangeMemory, TypeStatic)\n") + "    Name (TG00, One)\n"},
        {"optional arguments left out up to the tag",
         rt("        DWordIO (ResourceProducer, MinFixed, MaxFixed, PosDecode, EntireRange,\n"
            "            0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000)\n"),
         "DWordIO",
         rt("        DWordIO (ResourceProducer, MinFixed, MaxFixed, PosDecode, EntireRange,\n"
            "            0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000,,, TG00)\n")},
        {"a tag already there", rt(qword + zeros + "            ,, _Y00, AddressRangeMemory, TypeStatic)\n"), "QWordMemory",
         rt(qword + zeros + "            ,, _Y00, AddressRangeMemory, TypeStatic)\n")},
        {"an IO range in the compact form, its tag slot empty",
         rt("        IO (Decode16,\n            0x0,0x0,0x0,0x0,\n            )\n"), "IO (",
         rt("        IO (Decode16,\n            0x0,0x0,0x0,0x0, TG00)\n")},
        {"an IO range without the slot", rt("        IO (Decode16, 0x0000, 0x0000, 0x00, 0x00)\n"), "IO (",
         rt("        IO (Decode16, 0x0000, 0x0000, 0x00, 0x00, TG00)\n")},
        {"another descriptor", rt("        FixedIO (0x0000, 0x00)\n"), "FixedIO (",
         rt("        FixedIO (0x0000, 0x00)\n")},
    };
    for (const auto& c : cases) check(tagZeroDescriptor, 6090, c);
}

// In each case the row must hand back the text unchanged. hoistConstantObjects gets error 6152 on
// the recursive call, and scopeToPaths gets error 6148 on the Scope line with an empty object.
TEST(ReportRows, ObjectsLeftWhereTheyAre) {
    const std::string head = "DefinitionBlock (\"dsdt.aml\", \"DSDT\", 2, \"CORVAN\", \"TEST\", 0x00000001)\n{\n";
    auto withObject = [](RepairFn fn, int number, const std::string& text, const char* at, const char* object) {
        CompileJudgement::Error e = errorNumbered(number);
        e.object = object;
        return repaired(fn, e, text, at);
    };
    // A recursive method that also creates a Name: its value would outlive a call.
    const std::string named = head + "    Method (RECU, 1, NotSerialized)\n    {\n"
                                     "        OperationRegion (SPRT, SystemIO, 0xB2, 0x02)\n"
                                     "        Field (SPRT, ByteAcc, Lock, Preserve)\n        {\n            SSMP,   8\n        }\n"
                                     "        Name (CNT0, Zero)\n        RECU (Arg0)\n    }\n}\n";
    EXPECT_EQ(withObject(hoistConstantObjects, 6152, named, "RECU (Arg0)", "RECU"), named);
    // A field list that names a connection refers to another object.
    const std::string connected = head + "    Method (RECU, 1, NotSerialized)\n    {\n"
                                         "        OperationRegion (SPRT, SystemIO, 0xB2, 0x02)\n"
                                         "        Field (SPRT, ByteAcc, Lock, Preserve)\n        {\n"
                                         "            Connection (GPI0),\n            SSMP,   8\n        }\n"
                                         "        RECU (Arg0)\n    }\n}\n";
    EXPECT_EQ(withObject(hoistConstantObjects, 6152, connected, "RECU (Arg0)", "RECU"), connected);
    // A package naming an object resolves it from the scope it is in.
    const std::string reference = head + "    Scope (\\_SB.EXT0)\n    {\n        Name (LIST, Package () { DEV1 })\n    }\n}\n";
    EXPECT_EQ(withObject(scopeToPaths, 6148, reference, "Scope", ""), reference);
    // A statement that runs when the table loads is no declaration.
    const std::string running = head + "    Scope (\\_SB.EXT0)\n    {\n        Store (One, FLAG)\n    }\n}\n";
    EXPECT_EQ(withObject(scopeToPaths, 6148, running, "Scope", ""), running);
}

// A call to a Device without arguments becomes its path with ^^^ kept; DD1F (One) passes an
// argument and stays.
TEST(ReportRows, CallsWrittenAsTheBytesAllow) {
    auto withObject = [](RepairFn fn, int number, const std::string& text, const char* at, const char* object) {
        CompileJudgement::Error e = errorNumbered(number);
        e.object = object;
        return repaired(fn, e, text, at);
    };
    // A device called without arguments is its name alone (the report shows
    // parent prefixes as blanks).
    EXPECT_EQ(withObject(nameForEmptyCall, 6086, method("        Notify (^^^GFX0.DD1F (), 0x87)\n"), "Notify",
                         "   GFX0.DD1F is a Device"),
              method("        Notify (^^^GFX0.DD1F, 0x87)\n"));
    EXPECT_EQ(withObject(nameForEmptyCall, 6086, method("        Notify (DD1F (One), 0x87)\n"), "Notify", "DD1F is a Device"),
              method("        Notify (DD1F (One), 0x87)\n"));

    // No implicit return where the last result is not a Local's, or a Return is there.
    for (const char* body : {"        Add (Arg0, One, FLAG)\n", "        If (Arg0) { Return (One) }\n        Store (Arg0, Local0)\n"}) {
        // USER is appended after the DefinitionBlock and stores M000's result; error 6080 names
        // \M000, and both bodies must come back unchanged.
        const std::string text = method(body) + "Method (USER) { Store (M000 (One), Local1) }\n";
        EXPECT_EQ(withObject(implicitReturn, 6080, text, "USER", "\\M000"), text) << body;
    }
    // Operands beyond the count are dropped only when they have no effect.
    const std::string ext = "DefinitionBlock (\"\", \"DSDT\", 2, \"CORVAN\", \"TEST\", 0x00000001)\n{\n"
                            "    External (\\_SB_.NVST, MethodObj)\n";
    const std::string called = ext + "    Method (M000, 1, NotSerialized)\n    {\n        \\_SB.NVST (GETV ())\n"
                                     "        If (Arg0)\n        {\n            \\_SB.NVST ()\n        }\n    }\n}\n";
    // GETV () is a call, so the argument it gives NVST has an effect and the longer call stays.
    EXPECT_EQ(withObject(dropArgumentsBeyondLastCall, 6005, called, "NVST ()", "according to previous use, \\_SB_.NVST requires 1"),
              called);
    // A call with fewer arguments that does not end its block shows nothing.
    const std::string mid = ext + "    Method (M000, 1, NotSerialized)\n    {\n        \\_SB.NVST (0x3C)\n"
                                  "        \\_SB.NVST ()\n        Return (One)\n    }\n}\n";
    EXPECT_EQ(withObject(dropArgumentsBeyondLastCall, 6005, mid, "NVST ()", "according to previous use, \\_SB_.NVST requires 1"),
              mid);
}

// Each row in kRows needs a name no other row has, a positive error number, a non-empty
// description and a repair function. A repeated name fails on its second insert.
TEST(ReportRows, TableIsWellFormed) {
    std::set<std::string> names;
    for (const Row& r : kRows) {
        EXPECT_TRUE(names.insert(r.name).second) << r.name;
        EXPECT_GT(r.error, 0) << r.name;
        EXPECT_NE(std::string(r.description), "") << r.name;
        EXPECT_NE(r.repair, nullptr) << r.name;
    }
}

}  // namespace
}  // namespace corvane::reportrepair
