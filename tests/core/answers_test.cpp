// The comparison with the firmware's answers, through the real acpiexec and
// the bundle's iasl64: a repaired table that answers the same, differences in
// a package's length and in a _CRS length found and put down to the repair
// behind each, the round trip told apart, and runs that would not end stopped.
#include <gtest/gtest.h>

#include "core/answers/comparison.h"
#include "core/answers/declarations.h"
#include "core/answers/interpreter.h"
#include "core/answers/queries.h"
#include "core/compile/errornumbers.h"
#include "core/pipeline.h"
#include "core/reportrepair/catalogue.h"
#include "core/runner.h"
#include "core/workfiles.h"
#include "common/test_tables.h"
#include "repair/pass.h"
#include "test_folder.h"

namespace corvane::answers {
namespace {

// A battery whose status package is declared with a count and filled at run
// time, an embedded controller with its ports, and a loop that never ends.
const std::string kFirmware =
    "DefinitionBlock (\"\", \"DSDT\", 2, \"CORVAN\", \"ANSWERS\", 0x00000001)\n"
    "{\n"
    "    Scope (\\_SB)\n"
    "    {\n"
    "        Device (BAT0)\n"
    "        {\n"
    "            Name (_HID, EisaId (\"PNP0C0A\"))\n"
    "            Name (BST0, Package (0x04) {})\n"
    "            Method (_BST, 0, NotSerialized)\n"
    "            {\n"
    "                Store (0x0BB8, Index (BST0, 0x03))\n"
    "                Return (BST0)\n"
    "            }\n"
    "        }\n"
    "        Device (EC0)\n"
    "        {\n"
    "            Name (_HID, EisaId (\"PNP0C09\"))\n"
    "            Name (_CRS, ResourceTemplate ()\n"
    "            {\n"
    "                IO (Decode16, 0x0062, 0x0062, 0x00, 0x01, )\n"
    "                IO (Decode16, 0x0066, 0x0066, 0x00, 0x01, )\n"
    "            })\n"
    "        }\n"
    "    }\n"
    "}\n";

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

class Answers : public testfolder::InFolder {
protected:
    Answers() : InFolder("corvane answers") {}

    fs::path compile(const std::string& name, const std::string& text) {
        const fs::path folder = dir / name;
        fs::create_directories(folder);
        writeFile(folder / "dsdt.dsl", text);
        const RunResult r = runProgram(compiler(), {(folder / "dsdt.dsl").string()}, folder);
        EXPECT_EQ(r.exitStatus, 0) << r.output;
        return folder / "dsdt.aml";
    }
    fs::path compiler() const { return testfolder::kResources / "iasl64"; }
};

TEST_F(Answers, RepairedBatteryPackageAnswersTheSame) {
    // The catalogue's package rows keep the declared length of a package that
    // the firmware fills at run time.
    std::string repaired = kFirmware;
    repair::runPass(repaired);
    ASSERT_NE(repaired.find("Name (BST0, Package (0x04) {0x00})"), std::string::npos) << repaired;

    ComparisonInput in;
    in.firmware = {compile("firmware", kFirmware)};
    in.repaired = compile("repaired", repaired);
    in.compiler = compiler();
    in.trace = traceCatalogue(kFirmware, repaired);
    EXPECT_TRUE(in.trace.valid);
    const Comparison c = compareWithFirmware(in);
    ASSERT_TRUE(c.done) << c.problem;
    EXPECT_TRUE(c.differences.empty()) << comparisonReport(c);
    // Two _HID, _BST, _CRS, and the seven objects of the namespace.
    EXPECT_EQ(c.queries, 11);
    EXPECT_EQ(c.objects, 7);
    EXPECT_EQ(comparisonReport(c).substr(0, 72),
              "Compared with the firmware: answers the same to 11 of 11 queries.\nKnown ");
}

TEST_F(Answers, DifferencesFoundAndPutDownToTheirRepairs) {
    // Two repairs, each changing one answer: the package loses its length,
    // an IO port descriptor gets a length of zero.
    RepairTrace trace;
    trace.start = trace.end = kFirmware;
    addStep(trace, "package-count-dropped",
            replaced(trace.end, "Name (BST0, Package (0x04) {})", "Name (BST0, Package () {0x00})"));
    addStep(trace, "io-length-changed",
            replaced(trace.end, "IO (Decode16, 0x0066, 0x0066, 0x00, 0x01, )", "IO (Decode16, 0x0066, 0x0066, 0x00, 0x00, )"));
    trace.valid = true;

    ComparisonInput in;
    in.firmware = {compile("firmware", kFirmware)};
    in.repaired = compile("repaired", trace.end);
    in.compiler = compiler();
    in.trace = trace;
    in.firmwareRuns = std::make_shared<std::map<std::string, InterpreterRun>>();
    in.roundTrip = std::make_shared<RoundTrip>();
    const Comparison c = compareWithFirmware(in);
    ASSERT_TRUE(c.done) << c.problem;
    EXPECT_EQ(c.queries, 11);
    EXPECT_EQ(c.same, 9);
    ASSERT_EQ(c.differences.size(), 2u) << comparisonReport(c);
    // The firmware, the new table and the round trip (asked because no known
    // rewrite of the round trip explains these answers).
    EXPECT_EQ(c.interpreterRuns, 3);

    // A later comparison of the same run asks only about its new table: the
    // firmware's answers and the round trip's are kept, and the differences
    // are put down to the same repairs.
    const Comparison again = compareWithFirmware(in);
    EXPECT_EQ(again.interpreterRuns, 1);
    ASSERT_EQ(again.differences.size(), 2u) << comparisonReport(again);
    EXPECT_EQ(again.differences[0].repairs, std::vector<std::string>{"package-count-dropped"});
    EXPECT_EQ(again.differences[1].repairs, std::vector<std::string>{"io-length-changed"});

    const Difference& bst = c.differences[0];
    EXPECT_EQ(bst.path, "\\_SB.BAT0._BST");
    EXPECT_EQ(bst.firmware,
              "AE_OK\n  [Package] Contains 4 Elements:\n    [Integer] = 0000000000000000\n"
              "    [Integer] = 0000000000000000\n    [Integer] = 0000000000000000\n    [Integer] = 0000000000000BB8");
    EXPECT_EQ(bst.now, "AE_AML_PACKAGE_LIMIT");
    EXPECT_EQ(bst.cause, Difference::Cause::Repair);
    EXPECT_EQ(bst.repairs, std::vector<std::string>{"package-count-dropped"});

    const Difference& crs = c.differences[1];
    EXPECT_EQ(crs.path, "\\_SB.EC0._CRS");
    EXPECT_EQ(crs.firmware, "AE_OK\n  [Buffer] Length 12 = 47 01 62 00 62 00 00 01 47 01 66 00 66 00 00 01 79 00");
    EXPECT_EQ(crs.now, "AE_OK\n  [Buffer] Length 12 = 47 01 62 00 62 00 00 01 47 01 66 00 66 00 00 00 79 00");
    EXPECT_EQ(crs.repairs, std::vector<std::string>{"io-length-changed"});
    EXPECT_EQ(c.repairsChangingAnswers(), (std::vector<std::string>{"package-count-dropped", "io-length-changed"}));

    const std::string report = comparisonReport(c);
    EXPECT_NE(report.find("Compared with the firmware: answers the same to 9 of 11 queries; 2 answers differ:\n"
                          "  \\_SB.BAT0._BST (battery status)\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("      now:      AE_AML_PACKAGE_LIMIT\n      behind it: package-count-dropped\n"),
              std::string::npos)
        << report;
}

TEST_F(Answers, AnObjectTheRepairsRenamedIsMissedAndAMethodWithTheSameValueIsNot) {
    // A vendor driver looks its methods up by path: the renamed _VPC is a
    // difference put down to the repair; _UID as a Method returning the same
    // value answers the same, and the object is still there.
    const std::string vendor =
        "DefinitionBlock (\"\", \"DSDT\", 2, \"CORVAN\", \"ANSWERS\", 0x00000001)\n{\n"
        "    Device (\\_SB.ATKD)\n    {\n"
        "        Name (_HID, \"ATK0100\")\n"
        "        Name (_UID, 0x05)\n"
        "        Method (_VPC, 0, NotSerialized)\n        {\n            Return (0x0F)\n        }\n"
        "    }\n}\n";
    RepairTrace trace;
    trace.start = trace.end = vendor;
    addStep(trace, "uid-as-method",
            replaced(trace.end, "Name (_UID, 0x05)", "Method (_UID, 0, NotSerialized)\n        {\n            Return (0x05)\n        }"));
    addStep(trace, "vpc-renamed", replaced(trace.end, "Method (_VPC, 0", "Method (XVPC, 0"));
    trace.valid = true;

    ComparisonInput in;
    in.firmware = {compile("firmware", vendor)};
    in.repaired = compile("repaired", trace.end);
    in.compiler = compiler();
    in.trace = trace;
    const Comparison c = compareWithFirmware(in);
    ASSERT_TRUE(c.done) << c.problem;
    EXPECT_EQ(c.queries, 6);  // _HID, _UID, and the objects ATKD, _HID, _UID, _VPC
    EXPECT_EQ(c.objects, 4);
    ASSERT_EQ(c.differences.size(), 1u) << comparisonReport(c);
    const Difference& d = c.differences[0];
    EXPECT_EQ(d.path, "object \\_SB.ATKD._VPC");
    EXPECT_EQ(d.firmware, "Method");
    EXPECT_EQ(d.now, "no such object");
    EXPECT_EQ(d.cause, Difference::Cause::Repair);
    EXPECT_EQ(d.repairs, std::vector<std::string>{"vpc-renamed"});
    EXPECT_NE(comparisonReport(c).find("answers the same to 5 of 6 queries; 1 answer differs:\n"
                                       "  object \\_SB.ATKD._VPC (an object of the firmware's namespace)\n"
                                       "      firmware: Method\n      now:      no such object\n"
                                       "      behind it: vpc-renamed\n"),
              std::string::npos)
        << comparisonReport(c);
}

TEST_F(Answers, EndlessLoopsAreCutShort) {
    // A While that never ends gives up after the interpreter's loop limit, the
    // same on both sides.
    const std::string looping = replaced(kFirmware, "Name (_HID, EisaId (\"PNP0C09\"))",
                                         "Name (_HID, EisaId (\"PNP0C09\"))\n"
                                         "            Method (_STA, 0, NotSerialized)\n"
                                         "            {\n"
                                         "                Local0 = One\n"
                                         "                While (Local0) { Local0 = One }\n"
                                         "                Return (0x0F)\n"
                                         "            }");
    ComparisonInput in;
    in.firmware = {compile("firmware", looping)};
    in.repaired = compile("repaired", looping);
    const Comparison c = compareWithFirmware(in);
    ASSERT_TRUE(c.done) << c.problem;
    EXPECT_TRUE(c.differences.empty()) << comparisonReport(c);
    // The loop gave up on its own: the run was not stopped at its limit, and
    // the method ended with the interpreter's loop status.
    const InterpreterRun asked = askInterpreter(in.firmware, interpreterScript({}));
    EXPECT_FALSE(asked.stopped) << asked.problem;
    std::string looped;
    for (const auto& [path, answer] : asked.answers)
        if (answer.value.find("LOOP") != std::string::npos) looped += path + ": " + answer.value + "\n";
    EXPECT_EQ(looped, "\\_SB.EC0._STA: AE_AML_LOOP_TIMEOUT\nload \\_SB.EC0._STA: AE_AML_LOOP_TIMEOUT\n");

    // An interpreter that never ends at all is stopped at the run's limit.
    const fs::path stuck = dir / "stuck";
    writeFile(stuck, "#!/bin/sh\necho 'ACPI table initialization:'\nwhile :; do sleep 1; done\n");
    fs::permissions(stuck, fs::perms::owner_all);
    ::setenv("CORVANE_ACPIEXEC", stuck.c_str(), 1);
    const InterpreterRun run = askInterpreter({in.firmware}, "All _STA\nquit\n", 2);
    ::unsetenv("CORVANE_ACPIEXEC");
    EXPECT_TRUE(run.stopped);
    EXPECT_EQ(run.problem, "the interpreter did not finish within 2 seconds and was stopped");
    EXPECT_TRUE(run.finished.empty());
}

TEST_F(Answers, TheInterpreterCannotTakeTheMachinesMemory) {
    // Asked for its status, the battery keeps a 256 MiB buffer: past the
    // interpreter's data limit the allocation fails, and that is its answer.
    const std::string hungry = replaced(kFirmware, "Store (0x0BB8, Index (BST0, 0x03))",
                                        "CopyObject (Concatenate (Buffer (0x08000000) {}, Buffer (0x08000000) {}), KEEP)\n"
                                        "                Store (0x0BB8, Index (BST0, 0x03))");
    const fs::path aml = compile("hungry", replaced(hungry, "Name (BST0, Package (0x04) {})",
                                                    "Name (BST0, Package (0x04) {})\n            Name (KEEP, Zero)"));
    const InterpreterRun run = askInterpreter({aml}, "All _BST\nquit\n");
    ASSERT_TRUE(run.problem.empty()) << run.problem;
    ASSERT_TRUE(run.answers.count("\\_SB.BAT0._BST"));
    EXPECT_EQ(run.answers.at("\\_SB.BAT0._BST").value, "AE_NO_MEMORY");
}

TEST_F(Answers, TheInterpreterRunsOfARunShareOneClock) {
    // An interpreter that loads and then never answers: the two runs of a
    // comparison run beside each other on a clock of 2 s and are both stopped
    // at its end; after that no run of the same clock starts at all.
    const fs::path stuck = dir / "stuck";
    writeFile(stuck, "#!/bin/sh\necho run >> \"" + (dir / "runs").string() +
                         "\"\necho 'ACPI table initialization:'\nwhile :; do sleep 1; done\n");
    fs::permissions(stuck, fs::perms::owner_all);
    ComparisonInput in;
    in.firmware = {compile("firmware", kFirmware)};
    in.repaired = compile("repaired", kFirmware);
    InterpreterTime clock(2);
    in.interpreterTime = &clock;
    ::setenv("CORVANE_ACPIEXEC", stuck.c_str(), 1);
    const Comparison first = compareWithFirmware(in);
    const Comparison second = compareWithFirmware(in);
    ::unsetenv("CORVANE_ACPIEXEC");
    EXPECT_EQ(first.problem, "the firmware's tables: the interpreter did not finish within 2 seconds and was stopped");
    EXPECT_FALSE(second.done);
    EXPECT_EQ(comparisonReport(second),
              "Compared with the firmware: not done, the firmware's tables: the interpreter was not started: this "
              "run's comparisons have used their 2 seconds.\n");
    EXPECT_EQ(readFile(dir / "runs"), "run\nrun\n");
}

TEST_F(Answers, AGuardedRunWhoseInterpreterTimeRanOutKeepsItsRepairsAndSaysSo) {
    // The first comparison finds the cut _HID behind a row; the round trip's
    // run then never answers and uses up the run's clock, so no withdrawal
    // round (a repair, a compile and more runs) starts, and the row stays.
    const std::string tpm =
        "DefinitionBlock (\"\", \"DSDT\", 2, \"CORVAN\", \"ANSWERS\", 0x00000001)\n"
        "{\n    Device (\\_SB.TPM)\n    {\n        Name (_HID, \"INTC0102\")\n        Name (_STA, 0x0F)\n    }\n}\n";
    const fs::path aml = compile("firmware", tpm);
    const fs::path third = dir / "third";
    writeFile(third, "#!/bin/sh\necho run >> \"" + (dir / "runs").string() + "\"\n"
                     "if [ $(wc -l < \"" + (dir / "runs").string() + "\") -le 2 ]; then exec " +
                     interpreterPath().string() + " \"$@\"; fi\n"
                     "echo 'ACPI table initialization:'\nwhile :; do sleep 1; done\n");
    fs::permissions(third, fs::perms::owner_all);
    RunRequest r;
    r.input = aml;
    r.mode = RepairMode::Guarded;
    r.folders = Folders{testfolder::kResources, dir / "work"};
    r.iaslbin = "iasl64";
    r.answerSeconds = 6;
    RunSink sink;
    ::setenv("CORVANE_ACPIEXEC", third.c_str(), 1);
    const RunOutcome o = runPipeline(r, sink);
    ::unsetenv("CORVANE_ACPIEXEC");
    ASSERT_EQ(o.end, RunOutcome::End::Compiled) << o.windowReport();
    EXPECT_EQ(readFile(dir / "runs"), "run\nrun\nrun\n");
    EXPECT_NE(o.source.find("Name (_HID, \"INTC010\")"), std::string::npos) << o.source;
    EXPECT_NE(o.answers.find("Note: the comparison's time ran out, so the repairs behind the answers that differ "
                             "stay\nCompared with the firmware: answers the same to 4 of 5 queries; 1 answer differs:\n"),
              std::string::npos)
        << o.answers;
    EXPECT_NE(o.answers.find("      behind it: hid-cut-to-seven\n"
                             "Note: the round trip was asked too, but the interpreter did not finish within "),
              std::string::npos)
        << o.answers;
}

TEST_F(Answers, EveryPathReportsAndTheGuardedPathsWithdrawTheRowThatChangesAnAnswer) {
    // The cut of a TPM's _HID to seven characters compiles, but its driver no
    // longer matches: the plain path lists it with the row behind it; the
    // guard withdraws the row with the changed answer as the reason, and the
    // thorough path does not keep it either.
    const std::string tpm =
        "DefinitionBlock (\"\", \"DSDT\", 2, \"CORVAN\", \"ANSWERS\", 0x00000001)\n"
        "{\n    Device (\\_SB.TPM)\n    {\n        Name (_HID, \"INTC0102\")\n        Name (_STA, 0x0F)\n    }\n}\n";
    const fs::path aml = compile("firmware", tpm);
    const std::string limits =
        "Known limits: hardware registers read as zero; methods that need arguments are not called (only _OSC, with "
        "fixed capability buffers); the answers say nothing of the code the queries do not reach.\n";
    const std::string reason =
        "  hid-cut-to-seven: changes \\_SB.TPM._HID: firmware AE_OK [String] Length 08 = \"INTC0102\", now AE_OK "
        "[String] Length 07 = \"INTC010\"\n";

    RunResult plain = cli({"fix", "--workdir", "plain", aml.string()});
    EXPECT_EQ(plain.exitStatus, 0) << plain.output;
    EXPECT_NE(plain.output.find("\nCompared with the firmware: answers the same to 4 of 5 queries; 1 answer differs:\n"
                                "  \\_SB.TPM._HID (hardware id the driver is matched by)\n"
                                "      firmware: AE_OK [String] Length 08 = \"INTC0102\"\n"
                                "      now:      AE_OK [String] Length 07 = \"INTC010\"\n"
                                "      behind it: hid-cut-to-seven\n" +
                                limits + "Compiled: "),
              std::string::npos)
        << plain.output;

    for (const char* path : {"--guard", "--thorough"}) {
        RunResult r = cli({"fix", path, "--log", "--workdir", "judged", aml.string()});
        EXPECT_EQ(r.exitStatus, 0) << r.output;
        // The thorough path leaves this row out before it compiles anything.
        EXPECT_NE(r.output.find(std::string(path) == "--guard" ? "Withdrawn repairs:\n" + reason
                                                               : std::string("Withdrawn repairs:\n  hid-cut-to-seven: ")),
                  std::string::npos)
            << path << r.output;
        EXPECT_NE(r.output.find("Compared with the firmware: answers the same to 5 of 5 queries.\n" + limits),
                  std::string::npos)
            << path << r.output;
        EXPECT_NE(r.output.find("Comparison with the firmware: "), std::string::npos) << path << r.output;
    }

    // ASL source has no firmware table to compare with, and says so.
    writeFile(dir / "tpm.dsl", tpm);
    RunResult source = cli({"fix", "--workdir", "source", (dir / "tpm.dsl").string()});
    EXPECT_EQ(source.exitStatus, 0) << source.output;
    EXPECT_NE(source.output.find("Compared with the firmware: not done, the input is ASL source, so there is no "
                                 "firmware table to compare with.\n"),
              std::string::npos)
        << source.output;
}

// A compiler-guided repair that changes the value of the reserved name the
// compiler names, offered before the row that turns the Name into a Method
// returning the same value.
std::vector<reportrepair::Change> statusAsNumber(const reportrepair::Place& p) {
    const std::string_view line = p.lines.text(p.error.line);
    const size_t at = line.find("\"abc\"");
    if (at == std::string_view::npos) return {};
    return {{p.lines.start(p.error.line) + at, 5, "0x0F"}};
}

const reportrepair::Row kGuidedRows[] = {
    {iaslerror::kReservedType, "status-as-number", "Writes the status string as a number", statusAsNumber},
    {iaslerror::kReservedType, "reserved-type-as-method", "Returns the value from a method",
     reportrepair::valueAsMethod},
};

TEST_F(Answers, TheThoroughPathWithdrawsACompilerGuidedRepairThatChangesAnAnswer) {
    // The firmware's status is a string, which the compiler refuses (the
    // interpreter reads it as 0); the number changes the answer and is
    // withdrawn with it as the reason, the Method returning the same string
    // answers the same and stays.
    std::string report;
    const std::string table = testtables::compiledTable(
        dir, "firmware",
        "DefinitionBlock (\"\", \"DSDT\", 2, \"CORVAN\", \"GUIDED\", 0x00000001)\n{\n"
        "    Device (\\_SB.DEV0)\n    {\n        Name (_ADR, Zero)\n        Name (_STA, \"abc\")\n    }\n}\n",
        true, &report);
    ASSERT_FALSE(table.empty()) << report;
    writeFile(dir / "machine.aml", table);

    RunRequest r;
    r.input = dir / "machine.aml";
    r.mode = RepairMode::Thorough;
    r.folders = Folders{testfolder::kResources, dir / "work"};
    r.iaslbin = "iasl64";
    r.guidedRows = kGuidedRows;
    RunSink sink;
    const RunOutcome o = runPipeline(r, sink);
    ASSERT_EQ(o.end, RunOutcome::End::Compiled) << o.windowReport();
    EXPECT_NE(o.source.find("        Method (_STA, 0, NotSerialized)\n        {\n            Store (\"abc\", Local0)\n"
                            "            Return (Local0)\n        }\n"),
              std::string::npos)
        << o.source;
    EXPECT_NE(o.repairLog.find("Withdrawn repairs read from the report:\n"
                               "  status-as-number: changes \\_SB.DEV0._STA: firmware AE_OK [Integer] = 0000000000000000, "
                               "now AE_OK [Integer] = 000000000000000F\n"
                               "      -         Name (_STA, \"abc\")\n"
                               "      +         Name (_STA, 0x0F)\n"),
              std::string::npos)
        << o.repairLog;
    EXPECT_NE(o.answers.find("Compared with the firmware: answers the same to "), std::string::npos) << o.answers;
    EXPECT_EQ(o.answers.find("differ"), std::string::npos) << o.answers;
}

TEST(InterpreterOutput, AnswersWithoutAddressesOffsetsOrThreadMessages) {
    const std::string out =
        "ACPI table initialization:\n"
        "ACPI Error: Method execution failed \\_SB.PCI0._INI due to previous error (AE_AML_PACKAGE_LIMIT) (20200925/uteval-68)\n"
        "- All _PRW\n"
        "Executing all objects with NameSeg: _PRW\n"
        "\\_SB_.PCI0.XHC_._PRW             returned AE_OK\n"
        "Evaluation of \\_SB_.PCI0.XHC_._PRW returned object 0x7f8594001e00, external buffer length A0\n"
        "  [Package] Contains 2 Elements:\n"
        "    [Object Reference] = 0x55b4b7b33a50 <Node>            Name PCI0 Device\n"
        "ACPI Exec: Global:    Received a Device Notify on [IETM] 0x562b66fcd330 Value 0x88 (Device-Specific)\n"
        "    [Buffer] Length 14 = \n"
        "    0000: 81 00 00 00 00 00 00 00 69 0C 00 00 03 00 00 00  // ........i.......\n"
        "    0010: 00 00 00 00                                      // ....\n"
        "\n"
        "\\_SB_.PCI0.EHC1._PRW             returned AE_AML_PACKAGE_LIMIT\n"
        "Evaluated 2 names in the namespace\n"
        "- Evaluate \\_SB.PCI0._OSC (5B 4D DB 33 F7 1F 1C 40 96 57 74 41 C0 3D D7 66) 1 3 (01 00 00 00)\n"
        "Evaluating \\_SB.PCI0._OSC\n"
        "Evaluation of \\_SB.PCI0._OSC failed with status AE_AML_BUFFER_LIMIT\n"
        "- \nAll _STA\n"  // the echo parted from its prompt by another thread's output
        "\\_SB_.PCI0._STA             returned AE_OK\n";  // stopped before the end
    const std::string script =
        "All _PRW\nEvaluate \\_SB.PCI0._OSC (5B 4D DB 33 F7 1F 1C 40 96 57 74 41 C0 3D D7 66) 1 3 (01 00 00 00)\n"
        "All _STA\nAll _PSR\nquit\n";
    const InterpreterRun run = readInterpreterOutput(out, script);
    EXPECT_TRUE(run.loaded);
    ASSERT_EQ(run.answers.size(), 5u);
    EXPECT_EQ(run.answers.at("load \\_SB.PCI0._INI").value, "AE_AML_PACKAGE_LIMIT");
    EXPECT_EQ(run.answers.at("\\_SB.PCI0.XHC._PRW").value,
              "AE_OK\n  [Package] Contains 2 Elements:\n    [Object Reference] = <Node>            Name PCI0 Device\n"
              "    [Buffer] Length 14 = 81 00 00 00 00 00 00 00 69 0C 00 00 03 00 00 00 00 00 00 00");
    EXPECT_EQ(run.answers.at("\\_SB.PCI0.EHC1._PRW").value, "AE_AML_PACKAGE_LIMIT");
    EXPECT_EQ(run.answers.at("\\_SB.PCI0._OSC (PCI)").value, "AE_AML_BUFFER_LIMIT");
    // The _STA query was cut short.
    EXPECT_EQ(run.finished,
              (std::vector<std::string>{
                  "All _PRW",
                  "Evaluate \\_SB.PCI0._OSC (5B 4D DB 33 F7 1F 1C 40 96 57 74 41 C0 3D D7 66) 1 3 (01 00 00 00)"}));
}

TEST(RoundTripPatterns, KnownRewritesOfTheRoundTripAndNothingElse) {
    const struct {
        const char* what;
        const char* query;
        const char* firmware;
        const char* now;
        bool roundTrip;
    } cases[] = {
        {"_PLD of 16 bytes grows to 20", "_PLD",
         "AE_OK\n  [Package] Contains 1 Elements:\n    [Buffer] Length 10 = 81 00 00 00 00 00 00 00 69 0C 00 00 03 00 00 00",
         "AE_OK\n  [Package] Contains 1 Elements:\n    [Buffer] Length 14 = 81 00 00 00 00 00 00 00 69 0C 00 00 03 00 00 00 00 00 00 00",
         true},
        {"_PLD whose vertical position has no name (3) becomes 0", "_PLD",
         "AE_OK\n  [Package] Contains 1 Elements:\n    [Buffer] Length 10 = 81 00 00 00 00 00 00 00 E1 1C 00 00 00 00 00 00",
         "AE_OK\n  [Package] Contains 1 Elements:\n    [Buffer] Length 14 = 81 00 00 00 00 00 00 00 21 1C 00 00 00 00 00 00 00 00 00 00",
         true},
        {"_PLD whose named vertical position (1) changes", "_PLD",
         "AE_OK\n  [Package] Contains 1 Elements:\n    [Buffer] Length 10 = 81 00 00 00 00 00 00 00 61 1C 00 00 00 00 00 00",
         "AE_OK\n  [Package] Contains 1 Elements:\n    [Buffer] Length 14 = 81 00 00 00 00 00 00 00 21 1C 00 00 00 00 00 00 00 00 00 00",
         false},
        {"_PLD of revision 1 and 20 bytes loses bytes 16 to 19", "_PLD",
         "AE_OK\n    [Buffer] Length 14 = 81 00 00 00 00 00 00 00 24 01 80 07 00 00 00 00 C8 00 89 00",
         "AE_OK\n    [Buffer] Length 14 = 81 00 00 00 00 00 00 00 24 01 80 07 00 00 00 00 00 00 00 00", true},
        {"_PLD of revision 2 keeps bytes 16 to 19", "_PLD",
         "AE_OK\n    [Buffer] Length 14 = 82 00 00 00 00 00 00 00 24 01 80 07 00 00 00 00 C8 00 89 00",
         "AE_OK\n    [Buffer] Length 14 = 82 00 00 00 00 00 00 00 24 01 80 07 00 00 00 00 00 00 00 00", false},
        {"_PLD that changes its bytes", "_PLD",
         "AE_OK\n    [Buffer] Length 10 = 81 00 00 00 00 00 00 00 69 0C 00 00 03 00 00 00",
         "AE_OK\n    [Buffer] Length 14 = 81 00 00 00 00 00 00 00 69 0C 00 00 04 00 00 00 00 00 00 00", false},
        {"SerialBus revision 1 becomes 2", "_CRS",
         "AE_OK\n  [Buffer] Length 0C = 47 01 62 00 62 00 00 01 8E 01 00 01 79 00",
         "AE_OK\n  [Buffer] Length 0C = 47 01 62 00 62 00 00 01 8E 01 00 02 79 00", true},
        {"an IO length beside it is no round trip", "_CRS",
         "AE_OK\n  [Buffer] Length 0C = 47 01 62 00 62 00 00 01 8E 01 00 01 79 00",
         "AE_OK\n  [Buffer] Length 0C = 47 01 62 00 62 00 00 00 8E 01 00 02 79 00", false},
        {"DMA flag bits 3, 4 and 7 become 0", "_CRS", "AE_OK\n  [Buffer] Length 08 = 2A 10 12 2A 01 FA 79 00",
         "AE_OK\n  [Buffer] Length 08 = 2A 10 02 2A 01 62 79 00", true},
        {"a DMA channel speed that changes", "_CRS", "AE_OK\n  [Buffer] Length 05 = 2A 10 12 79 00",
         "AE_OK\n  [Buffer] Length 05 = 2A 10 22 79 00", false},
        {"a status", "_STA", "AE_OK\n  [Integer] = 000000000000000F", "AE_NOT_FOUND", false},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(roundTripPattern(c.query, c.firmware, c.now, why), c.roundTrip) << c.what;
    }
}

TEST(Declarations, PathsOfScopesAndNames) {
    const std::string asl =
        "DefinitionBlock (\"\", \"DSDT\", 2, \"A\", \"B\", 1)\n{\n"
        "    Scope (\\_SB.PCI0) { Device (EC0_) { Name (_HID, \"X\") /* Device (NOT1) */ } }\n"
        "    Scope (_SB) { Method (_OSC, 4, NotSerialized) { Name (T_0, Package () { \"}\" }) } }\n"
        "    Device (\\_SB.PCI0.LPCB) { Scope (^^_TZ) { Name (TZ0, One) } }\n}\n";
    std::vector<std::string> paths;
    for (const auto& d : declarationsOf(asl)) paths.push_back(d.kind + " " + d.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"Scope \\_SB.PCI0", "Device \\_SB.PCI0.EC0", "Name \\_SB.PCI0.EC0._HID",
                                               "Scope \\_SB", "Method \\_SB._OSC", "Name \\_SB._OSC.T_0",
                                               "Device \\_SB.PCI0.LPCB", "Scope \\_SB._TZ", "Name \\_SB._TZ.TZ0"}));
}

}  // namespace
}  // namespace corvane::answers
