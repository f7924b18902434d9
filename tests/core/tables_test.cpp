// A machine's tables: reading them from a firmware folder, a table file and the
// SSDTs beside it, an acpidump text and a folder; disassembling with them, with
// conflicting and broken SSDTs left out; and inferring the argument counts of
// methods on no table. The tables are compiled from small sources at test time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include "common/test_tables.h"
#include "core/acpitable.h"
#include "core/runner.h"
#include "core/tables/acpidump.h"
#include "core/tables/disassembly.h"
#include "core/tables/tables.h"
#include "core/workfiles.h"
#include "test_folder.h"

namespace corvane {
namespace {

using testfolder::kResources;

// Calls a two-argument method of an SSDT, and a method on no table under
// CondRefOf twice. Compiled without declarations (-f), as old firmware was.
const char* kDsdt = R"(DefinitionBlock ("dsdt.aml", "DSDT", 2, "CORVAN", "FIXTURE", 1)
{
    Method (TEST, 2, NotSerialized)
    {
        Local0 = \_SB.SADD (Arg0, Arg1)
        If (CondRefOf (\MDBG))
        {
            Return (\MDBG (Arg0))
        }
        Return (Local0)
    }
    Method (DBG2, 1, NotSerialized)
    {
        If (CondRefOf (\MDBG))
        {
            \MDBG (Arg0)
        }
        Return (Zero)
    }
}
)";

const char* kSsdt = R"(DefinitionBlock ("ssdt.aml", "SSDT", 2, "CORVAN", "SADDTBL", 1)
{
    Scope (\_SB)
    {
        Method (SADD, 2, NotSerialized)
        {
            Return (Add (Arg0, Arg1))
        }
    }
}
)";

// Defines the same name as kSsdt: the disassembler fails with both.
const char* kSameName = R"(DefinitionBlock ("same.aml", "SSDT", 2, "CORVAN", "SAMENAME", 1)
{
    Scope (\_SB)
    {
        Method (SADD, 2, NotSerialized)
        {
            Return (Subtract (Arg0, Arg1))
        }
    }
}
)";

// Calls SADD with no arguments; beside kThreeArgs, the disassembler makes the
// call take the statements after it as its arguments.
const char* kNoArgCall = R"(DefinitionBlock ("noargs.aml", "DSDT", 2, "CORVAN", "NOARGS", 1)
{
    Method (TEST, 2, NotSerialized)
    {
        Local0 = \_SB.SADD ()
        Return (Local0)
    }
}
)";

const char* kThreeArgs = R"(DefinitionBlock ("three.aml", "SSDT", 2, "CORVAN", "THREEARG", 1)
{
    Scope (\_SB)
    {
        Method (SADD, 3, NotSerialized)
        {
            Return (Arg2)
        }
    }
}
)";

// An SSDT whose header is fine and whose content is no AML.
std::string brokenSsdt() {
    return testtables::tableBytes("SSDT", "\xff\xfe\x01\x02 this is no AML at all",
                                  {.oemId = "CORVAN", .oemTableId = "BROKEN01"});
}

// The acpidump text of the tables, in its usual layout.
std::string dumpText(const std::vector<std::pair<std::string, std::string>>& tables) {
    std::string out;
    for (const auto& [sig, bytes] : tables) {
        out += sig + " @ 0x0000000000000000\n";
        for (size_t off = 0; off < bytes.size(); off += 16) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "    %04zX:", off);
            out += buf;
            std::string chars;
            for (size_t i = off; i < off + 16 && i < bytes.size(); ++i) {
                std::snprintf(buf, sizeof buf, " %02X", unsigned(uint8_t(bytes[i])));
                out += buf;
                chars += (bytes[i] >= 0x20 && bytes[i] < 0x7f) ? bytes[i] : '.';
            }
            out += "  " + chars + "\n";
        }
        out += "\n";
    }
    return out;
}

class Tables : public testfolder::InFolder {
protected:
    Tables() : InFolder("corvane tables") {}

    static void SetUpTestSuite() {
        // One folder per process: ctest runs each test in its own, side by side.
        build = fs::temp_directory_path() / ("corvane tables fixtures " + std::to_string(::getpid()));
        fs::remove_all(build);
        fs::create_directories(build);
        dsdt = compiled("dsdt", kDsdt);
        ssdt = compiled("ssdt", kSsdt);
        sameName = compiled("same", kSameName);
        noArgCall = compiled("noargs", kNoArgCall);
        threeArgs = compiled("three", kThreeArgs);
    }
    static void TearDownTestSuite() { fs::remove_all(build); }

    static std::string compiled(const std::string& name, const char* source) {
        std::string report;
        std::string aml = testtables::compiledTable(build, name, source, true, &report);
        EXPECT_EQ(tableProblem(aml), "") << name << report;
        return aml;
    }

    MachineDisassembly disassemble(std::vector<std::string> ssdts, const std::string& table = dsdt,
                                   int budgetSeconds = kDisassemblyBudgetSeconds) {
        MachineTables t;
        t.kind = MachineTables::Kind::TableFile;
        t.dsdt = {"dsdt", table};
        for (size_t i = 0; i < ssdts.size(); ++i) t.ssdts.push_back({"ssdt" + std::to_string(i + 1), ssdts[i]});
        Folders f{kResources, dir / "work"};
        return disassembleMachine(f, "iasl64", t, {}, budgetSeconds);
    }

    static inline fs::path build;
    static inline std::string dsdt, ssdt, sameName, noArgCall, threeArgs;
};

bool has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

TEST_F(Tables, SsdtMethodsAndInferredCountsMakeTheCallsWhole) {
    // Alone, the disassembler writes `Return (\MDBG)` and a stray `Arg0`.
    MachineDisassembly alone = disassemble({});
    ASSERT_TRUE(alone.ok) << alone.error;
    EXPECT_EQ(alone.score.syntaxErrors, 0) << alone.text;
    EXPECT_TRUE(has(alone.text, "MDBG (Arg0)")) << alone.text;
    // Without the SSDT the count of SADD is inferred as well.
    EXPECT_TRUE(has(alone.text, "SADD (Arg0, Arg1)")) << alone.text;
    ASSERT_EQ(alone.declarations.size(), 2u);
    EXPECT_EQ(alone.declarations[0], "External (\\MDBG, MethodObj, 1)");
    EXPECT_EQ(alone.declarations[1], "External (\\_SB_.SADD, MethodObj, 2)");

    // With the SSDT, SADD is known and only MDBG is inferred.
    MachineDisassembly with = disassemble({ssdt});
    ASSERT_TRUE(with.ok) << with.error;
    EXPECT_EQ(with.used, std::vector<size_t>{0});
    EXPECT_TRUE(has(with.text, "External (_SB_.SADD, MethodObj)    // 2 Arguments")) << with.text;
    ASSERT_EQ(with.declarations.size(), 1u);
    EXPECT_EQ(with.declarations[0], "External (\\MDBG, MethodObj, 1)");
    EXPECT_EQ(with.score.syntaxErrors, 0);
}

TEST_F(Tables, SsdtsTheDisassemblerFailsWithAreLeftOut) {
    struct Case {
        const char* what;
        std::vector<std::string> ssdts;
        std::vector<size_t> used, leftOut;
    } cases[] = {
        {"two SSDTs define the same name", {ssdt, sameName}, {0}, {1}},
        {"an SSDT is no AML", {brokenSsdt(), ssdt}, {1}, {0}},
    };
    for (const auto& c : cases) {
        MachineDisassembly d = disassemble(c.ssdts);
        ASSERT_TRUE(d.ok) << c.what << d.error;
        EXPECT_EQ(d.used, c.used) << c.what;
        EXPECT_EQ(d.leftOut, c.leftOut) << c.what;
        EXPECT_TRUE(has(d.text, "SADD (Arg0, Arg1)")) << c.what;
        EXPECT_EQ(d.score.syntaxErrors, 0) << c.what;
    }
}

// The DSDT alone is taken, and the report says why, when it compiles better
// than with its SSDTs or when the disassembler fails with every set of them.
TEST_F(Tables, TheDsdtAloneIsTakenWhenTheSsdtsDoNotHelp) {
    struct Case {
        const char* what;
        std::string table;
        std::vector<std::string> ssdts;
        const char* note;
    } cases[] = {
        {"an SSDT's method takes more arguments than the call gives", noArgCall, {threeArgs},
         "the DSDT compiles better alone than with its SSDTs; they are not used"},
        {"no SSDT is AML", dsdt, {brokenSsdt()},
         "the disassembler failed with every set of SSDTs tried; the DSDT is disassembled alone"},
    };
    for (const auto& c : cases) {
        MachineDisassembly d = disassemble(c.ssdts, c.table);
        ASSERT_TRUE(d.ok) << c.what << d.error;
        EXPECT_TRUE(d.used.empty()) << c.what;
        EXPECT_NE(std::find(d.notes.begin(), d.notes.end(), c.note), d.notes.end()) << c.what;
        EXPECT_EQ(d.score.syntaxErrors, 0) << c.what << d.text;
    }
}

// With the time for disassemblies spent, the DSDT alone is still read (its own
// limit decides whether it can be), but nothing more is started: no SSDTs, no
// rounds of inference.
TEST_F(Tables, NoDisassemblyStartsOnceTheTimeIsSpent) {
    MachineDisassembly d = disassemble({ssdt}, dsdt, 0);
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_TRUE(d.used.empty());
    EXPECT_TRUE(d.declarations.empty());
    EXPECT_EQ(d.disassemblies, 1);
    EXPECT_NE(std::find(d.notes.begin(), d.notes.end(),
                        "the disassembler ran out of time with the SSDTs; the DSDT is disassembled alone"),
              d.notes.end());
}

TEST_F(Tables, InputsOfEveryKind) {
    // A table file of any name, with SSDTs beside it recognised by content.
    fs::create_directories(dir / "file");
    writeFile(dir / "file" / "machine.bin", dsdt);
    writeFile(dir / "file" / "ssdt1.dat", ssdt);
    writeFile(dir / "file" / "SSDT-2.aml", sameName);
    writeFile(dir / "file" / "ssdt3.aml", "not a table");
    writeFile(dir / "file" / "notes.txt", "unrelated");
    MachineTables t = readMachineTables(dir / "file" / "machine.bin");
    ASSERT_TRUE(t.found()) << t.error;
    EXPECT_EQ(t.kind, MachineTables::Kind::TableFile);
    ASSERT_EQ(t.ssdts.size(), 2u);
    EXPECT_EQ(t.ssdts[0].origin, "SSDT-2.aml");
    EXPECT_EQ(t.ssdts[1].origin, "ssdt1.dat");
    ASSERT_EQ(t.notes.size(), 1u);
    EXPECT_TRUE(has(t.notes[0], "ssdt3.aml is not an SSDT")) << t.notes[0];

    // The same as a folder.
    t = readMachineTables(dir / "file");
    EXPECT_EQ(t.kind, MachineTables::Kind::Folder);
    EXPECT_EQ(t.dsdt.origin, "machine.bin");
    EXPECT_EQ(t.ssdts.size(), 2u);

    // The firmware's folder: SSDTs by name.
    fs::create_directories(dir / "fw");
    writeFile(dir / "fw" / "DSDT", dsdt);
    writeFile(dir / "fw" / "SSDT1", ssdt);
    writeFile(dir / "fw" / "FACP", ssdt);
    t = readFirmwareTables(dir / "fw" / "DSDT");
    ASSERT_TRUE(t.found()) << t.error;
    ASSERT_EQ(t.ssdts.size(), 1u);
    EXPECT_EQ(t.ssdts[0].origin, "SSDT1");

    // An acpidump text, whatever its name.
    writeFile(dir / "acpi.log", dumpText({{"SSDT", ssdt}, {"FACP", std::string(60, 'x')}, {"DSDT", dsdt}}));
    t = readMachineTables(dir / "acpi.log");
    ASSERT_TRUE(t.found()) << t.error;
    EXPECT_EQ(t.kind, MachineTables::Kind::Acpidump);
    EXPECT_EQ(t.dsdt.bytes, dsdt);
    ASSERT_EQ(t.ssdts.size(), 1u);
    EXPECT_EQ(t.ssdts[0].bytes, ssdt);
}

TEST_F(Tables, BadInputsSayWhyAndKeepWhatWorks) {
    const std::string dump = dumpText({{"DSDT", dsdt}, {"SSDT", ssdt}, {"SSDT", sameName}});
    // Truncated in the last table: the tables before it are used.
    writeFile(dir / "cut.txt", dump.substr(0, dump.size() - 200));
    MachineTables t = readMachineTables(dir / "cut.txt");
    ASSERT_TRUE(t.found()) << t.error;
    EXPECT_EQ(t.ssdts.size(), 1u);
    ASSERT_EQ(t.notes.size(), 1u);
    EXPECT_TRUE(has(t.notes[0], "SSDT #2 of the dump is skipped")) << t.notes[0];
    EXPECT_TRUE(has(t.notes[0], "truncated")) << t.notes[0];

    struct Case {
        const char* name;
        std::string content;
        const char* error;
    } cases[] = {
        {"nodsdt.txt", dumpText({{"SSDT", ssdt}}), "holds no whole DSDT"},
        {"cutdsdt.txt", dump.substr(0, 300), "holds no whole DSDT"},
        {"alone.aml", ssdt, "is an SSDT"},
        {"junk.bin", std::string("\x7f" "ELF\x02\x01", 6), "neither a DSDT"},
    };
    for (const auto& c : cases) {
        writeFile(dir / c.name, c.content);
        t = readMachineTables(dir / c.name);
        EXPECT_TRUE(has(t.error, c.error)) << c.name << ": " << t.error;
    }
    EXPECT_TRUE(has(readMachineTables(dir / "none").error, "not a readable file or folder"));

    // 100 SSDTs: the first ones up to the cap are used, copies once; those
    // beyond the cap are not read at all.
    fs::create_directories(dir / "many");
    writeFile(dir / "many" / "dsdt.aml", dsdt);
    for (int i = 1; i <= 100; ++i) {
        std::string s = ssdt;
        setOemRevision(s, uint32_t(i));
        writeFile(dir / "many" / ("ssdt" + std::to_string(i) + ".aml"), s);
    }
    writeFile(dir / "many" / "ssdt2a.aml", readFile(dir / "many" / "ssdt2.aml"));
    writeFile(dir / "many" / "ssdt101.aml", ssdt);
    writeFile(dir / "many" / "ssdt102.aml", ssdt);
    t = readMachineTables(dir / "many" / "dsdt.aml");
    ASSERT_TRUE(t.found());
    ASSERT_EQ(t.ssdts.size(), 64u);
    EXPECT_EQ(t.ssdts[1].origin, "ssdt2.aml");
    EXPECT_EQ(t.ssdts[2].origin, "ssdt3.aml");
    EXPECT_EQ(t.notes.back(), "38 SSDTs beyond the first 64 were not used");
    EXPECT_EQ(t.notes.front(), "ssdt2a.aml is a copy of an SSDT already used; skipped");
}

// A folder crafted to exhaust the memory: sparse files of 16 MiB that begin
// with an SSDT header. Only headers are read of those whose header disagrees
// with the file, and no more than the bound of SSDT bytes in all.
TEST_F(Tables, CraftedFoldersCostHeadersNotBodies) {
    fs::create_directories(dir / "crafted");
    writeFile(dir / "crafted" / "dsdt.aml", dsdt);
    auto sparse = [&](const std::string& name, uint32_t declared) {
        std::string head = ssdt.substr(0, kTableHeaderSize);
        for (int i = 0; i < 4; ++i) head[4 + i] = char((declared >> (8 * i)) & 0xff);
        writeFile(dir / "crafted" / name, head);
        fs::resize_file(dir / "crafted" / name, kMaxTableFileBytes);
    };
    sparse("ssdt1.aml", 36);
    for (int i = 2; i <= 140; ++i) sparse("ssdt" + std::to_string(i) + ".aml", uint32_t(kMaxTableFileBytes));
    MachineTables t = readMachineTables(dir / "crafted");
    ASSERT_TRUE(t.found()) << t.error;
    ASSERT_EQ(t.ssdts.size(), 1u);
    EXPECT_EQ(t.ssdts[0].origin, "ssdt2.aml");
    EXPECT_EQ(t.ssdts[0].bytes.size(), 16777216u);
    ASSERT_EQ(t.notes.size(), 2u);
    EXPECT_EQ(t.notes[0], "ssdt1.aml cannot be used: the table's header declares 36 bytes, but the file holds "
                          "16777216; skipped");
    EXPECT_EQ(t.notes[1], "138 SSDTs beyond 16 MiB of SSDTs in all were not used");
}

TEST(Acpidump, ReaderKeepsItsBounds) {
    EXPECT_FALSE(looksLikeAcpidump("DefinitionBlock (\"\", \"DSDT\", 2, \"\", \"\", 1) {}"));
    EXPECT_FALSE(looksLikeAcpidump("DSDT @ 0x0\nnothing here\n"));
    EXPECT_TRUE(looksLikeAcpidump("\r\nDSDT @ 0x00000000BFF5E000\r\n  0000: 44 53 44 54  DSDT\r\n"));
    // A line that skips offsets breaks the table off; a repeated table line
    // starts the next; the characters column is never read as bytes.
    DumpContents d = readAcpidump("SSDT @ 0x0\n 0000: 53 53 44 54  AB CD\n 0020: 00\nDSDT @ 0x1\n 0000: 44\n");
    ASSERT_EQ(d.tables.size(), 2u);
    EXPECT_EQ(d.tables[0].bytes, "SSDT");
    EXPECT_TRUE(has(d.tables[0].problem, "lines are missing")) << d.tables[0].problem;
    EXPECT_TRUE(has(d.tables[1].problem, "truncated")) << d.tables[1].problem;
    // A block longer than its header's length is refused, as a table file
    // would be; a length shorter than a header is said in words.
    const std::string head = std::string("SSDT\x24\0\0\0", 8) + std::string(28, 'A');
    auto hex = [](const std::string& bytes) {
        std::string out;
        for (size_t off = 0; off < bytes.size(); off += 16) {
            char buf[16];
            std::snprintf(buf, sizeof buf, " %04zX:", off);
            out += buf;
            for (size_t i = off; i < off + 16 && i < bytes.size(); ++i) {
                std::snprintf(buf, sizeof buf, " %02X", unsigned(uint8_t(bytes[i])));
                out += buf;
            }
            out += "\n";
        }
        return out;
    };
    std::string tiny = head;
    tiny[4] = '\x0a';
    d = readAcpidump("SSDT @ 0x0\n" + hex(head + "TRAILING BYTES") + "SSDT @ 0x1\n" + hex(tiny + "0123456789"));
    ASSERT_EQ(d.tables.size(), 2u);
    EXPECT_EQ(d.tables[0].problem, "the table's header declares 36 bytes, but the dump holds 50");
    EXPECT_EQ(d.tables[1].problem,
              "the table's header declares a length of 10 bytes, less than the 36 bytes of the header itself");
    std::string many;
    for (size_t i = 0; i < kDumpMaxTables + 5; ++i) many += "SSDT @ 0x0\n 0000: 00\n";
    d = readAcpidump(many);
    EXPECT_EQ(d.tables.size(), 256u);
    ASSERT_EQ(d.notes.size(), 1u);
}

TEST_F(Tables, FixThoroughUsesTheDumpsTables) {
    const fs::path work = dir / "work";
    writeFile(dir / "acpi.txt", dumpText({{"DSDT", dsdt}, {"SSDT", ssdt}, {"SSDT", sameName}}));
    RunResult r = cli({"fix", "--thorough", "--workdir", work.string(), "acpi.txt"});
    EXPECT_EQ(r.exitStatus, 0) << r.output;
    EXPECT_TRUE(has(r.output, "Disassembled with: DSDT, SSDT #1 of the dump")) << r.output;
    EXPECT_TRUE(has(r.output, "External (\\MDBG, MethodObj, 1)")) << r.output;
    EXPECT_TRUE(has(r.output, "left out because the disassembler fails with them: SSDT #2 of the dump")) << r.output;
    EXPECT_EQ(readFile(work / "dsdt.orig.aml"), dsdt);
    EXPECT_EQ(readFile(work / "ssdt1.orig.aml"), ssdt);
    EXPECT_TRUE(fs::exists(work / "dsdt.aml"));

    // The plain fix takes the dump's DSDT alone.
    r = cli({"fix", "--workdir", work.string(), "acpi.txt"});
    EXPECT_NE(r.exitStatus, 2) << r.output;
    EXPECT_EQ(readFile(work / "dsdt.orig.aml"), dsdt);

    // The firmware's folder: the SSDT files beside the DSDT.
    fs::create_directories(dir / "fw");
    writeFile(dir / "fw" / "DSDT", dsdt);
    writeFile(dir / "fw" / "SSDT1", ssdt);
    ::setenv("CORVANE_FIRMWARE_DSDT", (dir / "fw" / "DSDT").c_str(), 1);
    r = cli({"fix", "--thorough", "--workdir", work.string(), "--firmware"});
    ::unsetenv("CORVANE_FIRMWARE_DSDT");
    EXPECT_EQ(r.exitStatus, 0) << r.output;
    EXPECT_TRUE(has(r.output, "Disassembled with: DSDT, SSDT1")) << r.output;

    writeFile(dir / "empty.txt", dumpText({{"SSDT", ssdt}}));
    r = cli({"fix", "--thorough", "--workdir", work.string(), "empty.txt"});
    EXPECT_EQ(r.exitStatus, 2) << r.output;
    EXPECT_TRUE(has(r.output, "holds no whole DSDT")) << r.output;
}

}  // namespace
}  // namespace corvane
