// One small table per kind of compile error, compiled by the bundle's iasl64:
// the compiler reports the error, the rounds of the second catalogue repair it,
// and the repaired text is exactly the one expected, so a repair that changed
// a value, a descriptor or more than its place would fail here. Where a table
// has no repair that keeps its meaning, it is left as it was.
#include <gtest/gtest.h>

#include "core/reportrepair/rounds.h"
#include "core/runner.h"
#include "core/workfiles.h"
#include "test_folder.h"

namespace corvane {
namespace {

// Every source and repaired text begins with this DefinitionBlock header and its opening brace,
// and each body ends with the block's closing "}\n", so joins such as kHead + external + scoped
// form one whole table.
const std::string kHead = "DefinitionBlock (\"\", \"DSDT\", 2, \"CORVAN\", \"FIXTURE\", 0x00000001)\n{\n";

// One case: the text that must draw `error` from the compiler, and the exact text
// repairFromReports must leave behind.
struct Fixture {
    const char* what;
    int error;  // the compiler's error number on the source
    std::string source;
    // check compares this with source to decide whether the result must compile, so an unchanged
    // case also requires that its error survives the run.
    std::string repaired;  // the source itself when nothing may be repaired
};

// Each test works in its own folder: `dir` receives the compiler's input and is its working
// folder, and `folders` locates the bundled compiler for both report and repairFromReports.
class CompiledFixtures : public testfolder::InWorkingFolder {
protected:
    CompiledFixtures() : InWorkingFolder("corvane compiled fixtures") {}

    // The numbers of the errors the compiler reports on `text`.
    std::string report(const std::string& text) {
        // The same check.dsl is rewritten on every call, so the reports before and after the
        // repair each see the text just written.
        writeFile(dir / "check.dsl", text);
        // The whole output of the run comes back, not a parsed list; callers search it for the
        // error text they expect.
        return runProgram(folders.resource("iasl64"), {(dir / "check.dsl").string()}, dir).output;
    }

    // The order matters: the source is first shown to raise its error, then a copy is repaired,
    // compared with the expected text and finally judged on whether it compiles.
    void check(const Fixture& f) {
        const std::string before = report(f.source);
        // The searched text has four spaces between "Error" and the number, matching the report's
        // layout; EXPECT rather than ASSERT lets the repair still be checked, and the message
        // carries the whole report.
        EXPECT_NE(before.find("Error    " + std::to_string(f.error)), std::string::npos) << f.what << "\n" << before;
        std::string text = f.source;
        // text is edited in place; the returned outcome only supplies whether the final text
        // compiles.
        const ReportRepairOutcome o = repairFromReports(folders, "iasl64", text);
        // An exact comparison, so a repair that also touched a value, a descriptor or text beyond
        // its place shows up as a difference.
        EXPECT_EQ(text, f.repaired) << f.what;
        // Compiling is required exactly when a repair is expected. For the region at an argument's
        // address, repaired equals source, so o.compiles() must be false; the report on the final
        // text is printed when this fails.
        EXPECT_EQ(o.compiles(), f.repaired != f.source) << f.what << "\n" << report(text);
    }
};

TEST_F(CompiledFixtures, ObjectsMovedOutOfAMethodOrAScope) {
    // A GPE handler that creates a region at a constant port and calls itself;
    // its sibling creates objects of the same names.
    const std::string handler =
        "    Scope (_GPE)\n    {\n"
        "        Method (_E42, 1, NotSerialized)\n        {\n"
        "            OperationRegion (SPRT, SystemIO, 0xB2, 0x02)\n"
        "            Field (SPRT, ByteAcc, Lock, Preserve)\n            {\n                SSMP,   8\n            }\n\n"
        "            Store (Arg0, SSMP)\n"
        "            If (LEqual (Arg0, One))\n            {\n                _E42 (0x02)\n            }\n        }\n\n"
        "        Method (_E43, 0, NotSerialized)\n        {\n"
        "            OperationRegion (SPRT, SystemIO, 0xB2, 0x02)\n"
        "            Field (SPRT, ByteAcc, Lock, Preserve)\n            {\n                SSMP,   8\n            }\n\n"
        "            Store (0x43, SSMP)\n        }\n    }\n}\n";
    // The constant region and its field leave _E42 for the enclosing _GPE scope under the new
    // names SPR0 and SSM0, so they cannot clash with the SPRT and SSMP that _E43 still creates;
    // the removed lines leave one blank line in _E42, its Store now names SSM0, and _E43 is
    // untouched.
    const std::string lifted =
        "    Scope (_GPE)\n    {\n"
        "        OperationRegion (SPR0, SystemIO, 0xB2, 0x02)\n"
        "        Field (SPR0, ByteAcc, Lock, Preserve)\n        {\n            SSM0,   8\n        }\n\n"
        "        Method (_E42, 1, NotSerialized)\n        {\n\n"
        "            Store (Arg0, SSM0)\n"
        "            If (LEqual (Arg0, One))\n            {\n                _E42 (0x02)\n            }\n        }\n\n"
        "        Method (_E43, 0, NotSerialized)\n        {\n"
        "            OperationRegion (SPRT, SystemIO, 0xB2, 0x02)\n"
        "            Field (SPRT, ByteAcc, Lock, Preserve)\n            {\n                SSMP,   8\n            }\n\n"
        "            Store (0x43, SSMP)\n        }\n    }\n}\n";
    // A region at an address read at run time means something else elsewhere.
    const std::string atArgument =
        "    Method (RDMB, 1, NotSerialized)\n    {\n"
        "        OperationRegion (MBOX, SystemMemory, Arg0, 0x04)\n"
        "        Field (MBOX, DWordAcc, NoLock, Preserve)\n        {\n            MBXV,   32\n        }\n\n"
        "        If (LEqual (MBXV, Zero))\n        {\n            Return (RDMB (Add (Arg0, 0x04)))\n        }\n\n"
        "        Return (MBXV)\n    }\n}\n";

    // A scope opened on a device another table defines.
    const std::string external = "    External (\\_SB_.PCI0.GPPV, DeviceObj)\n    Name (CNSB, One)\n"
                                 "    Scope (\\_SB)\n    {\n        Device (PCI0)\n        {\n"
                                 "            Name (_HID, EisaId (\"PNP0A08\"))\n        }\n    }\n\n"
                                 "    If (LEqual (CNSB, One))\n    {\n";
    // This Scope sits inside the If that `external` opens, so the two braces after it close that
    // If and the block.
    const std::string scoped = "        Scope (\\_SB.PCI0.GPPV)\n        {\n"
                               "            Name (NBAR, Package (0x02) { Zero, \"on\" })\n"
                               "            Method (GPCR, 1, Serialized)\n            {\n"
                               "                Return (DerefOf (Index (NBAR, Arg0)))\n            }\n\n"
                               "            Device (NVME)\n            {\n                Name (_ADR, Zero)\n"
                               "            }\n        }\n    }\n}\n";
    // The expected form drops the Scope and its braces and names each object by its full path; the
    // relative NBAR inside GPCR stays as it was, and only the If's and the block's closing braces
    // remain.
    const std::string byPath = "            Name (\\_SB.PCI0.GPPV.NBAR, Package (0x02) { Zero, \"on\" })\n"
                               "            Method (\\_SB.PCI0.GPPV.GPCR, 1, Serialized)\n            {\n"
                               "                Return (DerefOf (Index (NBAR, Arg0)))\n            }\n\n"
                               "            Device (\\_SB.PCI0.GPPV.NVME)\n            {\n                Name (_ADR, Zero)\n"
                               "            }\n    }\n}\n";
    // Field units can only be created inside their scope.
    const std::string withField = "        Scope (\\_SB.PCI0.GPPV)\n        {\n"
                                  "            OperationRegion (RPXX, PCI_Config, Zero, 0x50)\n"
                                  "            Field (RPXX, WordAcc, NoLock, Preserve)\n            {\n"
                                  "                VDID,   32\n            }\n        }\n    }\n}\n";
    // The same scope under a test of its own object: the DSDT loads before any
    // table that could define it, so the block never runs.
    const std::string conditional = "    If (CondRefOf (\\_SB.PCI0.GPPV))\n    {\n";
    // Reads VDID by its full path after the If, so in the fifth case the field is still referred
    // to once the If block has been replaced by External declarations.
    const std::string reader = "\n    Method (RVID, 0, NotSerialized)\n    {\n        Return (\\_SB.PCI0.GPPV.VDID)\n    }\n}\n";
    // Three cases are repaired and two stay. The fifth is built from pieces: external.substr up to
    // its last "    If" drops the CNSB test, conditional opens the CondRefOf If instead, and
    // withField minus its last two characters loses the block's "}\n" so reader lands inside the
    // block; in the expected text the whole If becomes two External lines, for RPXX and VDID.
    const Fixture fixtures[] = {
        {"constant region of a recursive method, beside a sibling of the same names", 6152, kHead + handler,
         kHead + lifted},
        {"region at an argument's address stays in its method", 6152, kHead + atArgument, kHead + atArgument},
        {"scope on an External object, declared by paths", 6148, kHead + external + scoped, kHead + external + byPath},
        {"scope holding fields stays", 6148, kHead + external + withField, kHead + external + withField},
        {"scope holding fields under a test of its own object: its objects declared External", 6148,
         kHead + external.substr(0, external.rfind("    If")) + conditional + withField.substr(0, withField.size() - 2) + reader,
         kHead + external.substr(0, external.rfind("    If")) +
             "    External (\\_SB.PCI0.GPPV.RPXX, OpRegionObj)\n    External (\\_SB.PCI0.GPPV.VDID, FieldUnitObj)\n" + reader},
    };
    // check uses only EXPECT, so every fixture is checked even after an earlier one fails.
    for (const Fixture& f : fixtures) check(f);
}

TEST_F(CompiledFixtures, CallsWrittenAsTheBytesAllow) {
    const std::string device = "    Device (DEV1)\n    {\n        Name (_ADR, Zero)\n    }\n\n";
    // DEV1 () writes a device as a call; the expected text keeps just the name, with the notify
    // value unchanged.
    const std::string notify = "    Method (NTFY, 0, NotSerialized)\n    {\n        Notify (DEV1 (), 0x80)\n    }\n}\n";
    // MBAR computes its sum into Local0 but has no Return; the expected text adds Return (Local0)
    // as its last line, before `user` closes the method.
    const std::string base = "    OperationRegion (BASE, SystemMemory, 0x000F8000, 0x04)\n"
                             "    Field (BASE, DWordAcc, NoLock, Preserve)\n    {\n        BADR,   32\n    }\n\n"
                             "    Method (MBAR, 0, NotSerialized)\n    {\n        Add (BADR, 0x0100, Local0)\n";
    // Closes MBAR and uses MBAR () as the address of MMIO, so the method's result is used.
    const std::string user = "    }\n\n    OperationRegion (MMIO, SystemMemory, MBAR (), 0x10)\n}\n";
    // In the expected text the External keeps its "1 Arguments" comment; the call with 0x3C loses
    // that operand and the call without operands stays, so both calls end with empty parentheses.
    const std::string calls = "    External (\\_SB_.PCI0.NVST, MethodObj)    // 1 Arguments\n"
                              "    Method (PWRS, 1, NotSerialized)\n    {\n"
                              "        \\_SB.PCI0.NVST (0x3C)\n        If (Arg0)\n        {\n"
                              "            \\_SB.PCI0.NVST ()\n        }\n    }\n}\n";
    // The expected text removes the whole External line with the name that cannot be compiled and
    // keeps the Name after it.
    const std::string unprintable = "    External (**R*, UnknownObj)\n    Name (FLAG, One)\n}\n";
    // Every case here has a repair, so each result must also compile.
    const Fixture fixtures[] = {
        {"a device called without arguments is its name", 6086, kHead + device + notify,
         kHead + device + "    Method (NTFY, 0, NotSerialized)\n    {\n        Notify (DEV1, 0x80)\n    }\n}\n"},
        {"a method without Return returns its last result", 6080, kHead + base + user,
         kHead + base + "        Return (Local0)\n" + user},
        {"operands a call of a method on no table took beyond its count", 6005, kHead + calls,
         kHead + "    External (\\_SB_.PCI0.NVST, MethodObj)    // 1 Arguments\n"
                 "    Method (PWRS, 1, NotSerialized)\n    {\n"
                 "        \\_SB.PCI0.NVST ()\n        If (Arg0)\n        {\n"
                 "            \\_SB.PCI0.NVST ()\n        }\n    }\n}\n"},
        {"a declaration of a name the disassembler could not print", 6126, kHead + unprintable,
         kHead + "    Name (FLAG, One)\n}\n"},
    };
    for (const Fixture& f : fixtures) check(f);
}

TEST_F(CompiledFixtures, ReservedNamesTheCompilerChecksMoreStrictly) {
    // The Processor's opening is shared by the source and the expected text; only the body after
    // it differs.
    const std::string cpu = "    Scope (_PR)\n    {\n        Processor (CP00, 0x00, 0x00000410, 0x06)\n        {\n";
    // The string Name (_UID, ...) becomes a method that stores the same string in Local0 and
    // returns Local0; the string itself is unchanged.
    const Fixture fixtures[] = {
        {"a processor's string _UID returned through a Local", 6167,
         kHead + cpu + "            Name (_UID, \"SCK0-CP00\")\n        }\n    }\n}\n",
         kHead + cpu +
             "            Method (_UID, 0, NotSerialized)\n            {\n                Store (\"SCK0-CP00\", Local0)\n"
             "                Return (Local0)\n            }\n        }\n    }\n}\n"},
    };
    for (const Fixture& f : fixtures) check(f);
}

TEST_F(CompiledFixtures, StoresTheInterpreterReadsAsTheBytesSay) {
    // The method stops at the Store under the interpreter, either way.
    const std::string device = "    Device (WIDR)\n    {\n        Name (AVBL, One)\n"
                               "        Method (PSOC, 0, NotSerialized)\n        {\n"
                               "            If (LEqual (AVBL, One))\n            {\n";
    // Shared end of PSOC: Local1 is returned inside the If, Zero otherwise; the cases differ only
    // in the Store that fills Local1.
    const std::string tail = "                Return (Local1)\n            }\n\n            Return (Zero)\n        }\n    }\n}\n";
    // A Store into the result of a method on no table.
    const std::string cap = "    Method (SPPC, 1, NotSerialized)\n    {\n        CreateByteField (Arg0, Zero, PCAP)\n";
    // Shared end of SPPC, closing the method and the block after returning PCAP.
    const std::string capTail = "        Notify (\\_PR.CPU0, 0x80)\n        Return (PCAP)\n    }\n}\n";
    // CPU0 is declared External, so _PPC belongs to no table shown here.
    const std::string cpu = "    External (\\_PR_.CPU0, DeviceObj)\n";
    // Three cases of error 6058: a device as a Store's source is wrapped in DerefOf (RefOf (...));
    // a zero-argument External method becomes UnknownObj, loses its comment, and both Stores use
    // the bare name; the same method declared with one argument stays, so it must still fail to
    // compile.
    const Fixture fixtures[] = {
        {"a device as a Store's source, read through a reference", 6058,
         kHead + device + "                Store (WIDR, Local1)\n" + tail,
         kHead + device + "                Store (DerefOf (RefOf (WIDR)), Local1)\n" + tail},
        {"a method on no table, declared of unknown type and its calls written as its name", 6058,
         kHead + cpu + "    External (\\_PR_.CPU0._PPC, MethodObj)    // 0 Arguments\n" + cap +
             "        Store (PCAP, \\_PR.CPU0._PPC ())\n        Store (\\_PR.CPU0._PPC (), Local0)\n" + capTail,
         kHead + cpu + "    External (\\_PR_.CPU0._PPC, UnknownObj)\n" + cap +
             "        Store (PCAP, \\_PR.CPU0._PPC)\n        Store (\\_PR.CPU0._PPC, Local0)\n" + capTail},
        {"a method on no table that takes arguments stays", 6058,
         kHead + cpu + "    External (\\_PR_.CPU0._PPC, MethodObj)    // 1 Arguments\n" + cap +
             "        Store (PCAP, \\_PR.CPU0._PPC ())\n" + capTail,
         kHead + cpu + "    External (\\_PR_.CPU0._PPC, MethodObj)    // 1 Arguments\n" + cap +
             "        Store (PCAP, \\_PR.CPU0._PPC ())\n" + capTail},
    };
    for (const Fixture& f : fixtures) check(f);
}

TEST_F(CompiledFixtures, AFieldUnitCreatedAgainWhileTheTableLoads) {
    // The name holds the second unit when WIST () held at load, else the first.
    const std::string head = "    Device (PXSX)\n    {\n        Name (_ADR, Zero)\n"
                             "        OperationRegion (RPXX, SystemMemory, 0x00100000, 0x30)\n"
                             "        Field (RPXX, AnyAcc, NoLock, Preserve)\n        {\n"
                             "            Offset (0x2C), \n            SVID,   16\n        }\n\n"
                             "        Method (WIST, 0, NotSerialized)\n        {\n";
    // When WIST () holds, a second region and field are created in PXSX's scope, giving SVID
    // again, as a 32-bit unit over the first one's 16; `again` leaves the Field open for the
    // unit's line.
    const std::string again = "        If (WIST ())\n        {\n"
                              "            OperationRegion (RPXY, PCI_Config, 0x2C, 0x10)\n"
                              "            Field (RPXY, AnyAcc, NoLock, Preserve)\n            {\n";
    const std::string wait = "        Method (DOSV, 1, NotSerialized)\n        {\n";
    // Closes DOSV, PXSX and the block.
    const std::string end = "        }\n    }\n}\n";
    // SVR0 returns SVI0 when the renamed second unit exists and SVID otherwise, so every read
    // still reaches whichever unit the If left.
    const std::string reader = "        Method (SVR0, 0, NotSerialized)\n        {\n"
                               "            If (CondRefOf (SVI0))\n            {\n                Return (SVI0)\n            }\n\n"
                               "            Return (SVID)\n        }\n\n";
    // SVID is read in WIST and in DOSV's loop and written by WRST inside the If.
    const std::string source = kHead + head + "            Return (LEqual (SVID, 0x8086))\n        }\n\n" + again +
                               "                SVID,   32\n            }\n\n"
                               "            Method (WRST, 0, NotSerialized)\n            {\n"
                               "                Store (Zero, SVID)\n            }\n        }\n\n" + wait +
                               "            While (LNotEqual (SVID, Arg0))\n            {\n                Sleep (One)\n"
                               "            }\n" + end;
    // Expected: the second unit is named SVI0 and WRST's write inside the If targets it directly;
    // both reads go through SVR0 (), which is placed between WIST and the If.
    const std::string repaired = kHead + head + "            Return (LEqual (SVR0 (), 0x8086))\n        }\n\n" + reader +
                                 again + "                SVI0,   32\n            }\n\n"
                                 "            Method (WRST, 0, NotSerialized)\n            {\n"
                                 "                Store (Zero, SVI0)\n            }\n        }\n\n" + wait +
                                 "            While (LNotEqual (SVR0 (), Arg0))\n            {\n                Sleep (One)\n"
                                 "            }\n" + end;
    // A write outside the If would reach one unit or the other: left.
    const std::string written = kHead + head + "            Return (One)\n        }\n\n" + again +
                                "                SVID,   32\n            }\n        }\n\n" + wait +
                                "            Store (Arg0, SVID)\n" + end;
    // The second case is unchanged, so check also requires that it still fails to compile.
    const Fixture fixtures[] = {
        {"reads through a method that picks the unit the If left", 6074, source, repaired},
        {"a write outside the If stays", 6074, written, written},
    };
    for (const Fixture& f : fixtures) check(f);
}

}  // namespace
}  // namespace corvane
