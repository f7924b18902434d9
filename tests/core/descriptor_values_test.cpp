// Values the compiler refuses where the firmware's bytes hold them: one small
// table per kind of refusal, repaired by the rounds with the whole second
// catalogue. The repaired table must compile to exactly the bytes the
// compiler writes for the original when told to ignore its errors: a repair
// that changed a descriptor's byte or a region's length would differ.
#include <gtest/gtest.h>

#include "core/reportrepair/catalogue.h"
#include "core/reportrepair/rounds.h"
#include "core/runner.h"
#include "core/workfiles.h"
#include "repair/pass.h"
#include "test_folder.h"

namespace corvane {
namespace {

const fs::path kValues = fs::path(CORVANE_FIXTURES) / "values";

class DescriptorValues : public testfolder::InWorkingFolder {
protected:
    DescriptorValues() : InWorkingFolder("corvane values") {}

    // The table `text` compiles to (empty when none), and the compiler's report.
    std::pair<std::string, std::string> compile(const std::string& text, bool ignoreErrors) {
        const fs::path source = dir / "t.dsl";
        writeFile(source, text);
        removeFile(dir / "t.aml");
        std::vector<std::string> args{"-p", (dir / "t").string()};
        if (ignoreErrors) args.push_back("-f");
        args.push_back(source.string());
        RunResult r = runProgram("/usr/bin/iasl", args, dir);
        return {fs::exists(dir / "t.aml") ? readFile(dir / "t.aml") : std::string(), r.output};
    }
};

TEST_F(DescriptorValues, RefusedValuesAreWrittenSoTheTableKeepsItsBytes) {
    struct Case {
        const char* file;
        const char* error;   // the refusal, as the compiler reports it
        const char* repair;  // the row that repairs it
        const char* shown;   // a piece of the repaired text
    } cases[] = {
        {"min_above_max.dsl", "Error    6051", "min-above-max-template-as-buffer",
         "Name (P1RS, Buffer (0x2A)\n    {\n        /* 0000 */  0x88, 0x0D, 0x00, 0x02, 0x0C, 0x00, 0x00, 0x00,\n"},
        {"granularity.dsl", "Error    6047", "granularity-template-as-buffer",
         "CreateDWordField (REST, 0x1A, MGN0)  // _MIN: Minimum Base Address\n"
         "        CreateDWordField (REST, 0x26, MGL0)  // _LEN: Length\n"
         "        CreateBitField (REST, 0xA3, MAF0)\n"
         "        CreateDWordField (REST, 0x2E, HPB0)\n"
         "        CreateWordField (REST, 0x08, IOMN)\n"
         "        CreateField (REST, 0x28, 0x02, IORN)"},
        {"length_flags.dsl", "Error    6043", "length-flags-template-as-buffer", "Name (CRS2, Buffer (0x30)"},
        {"length_beyond_window.dsl", "Error    6049", "length-beyond-window-template-as-buffer",
         "CreateDWordField (BUF0, 0x16, TOMM)  // _LEN: Length\n"
         "        CreateQWordField (BUF0, 0x28, M1MN)"},
        {"length_not_window.dsl", "Error    6050", "length-not-window-template-as-buffer", "Name (CRS1, Buffer (0x20)"},
        {"alignment.dsl", "Error    6001", "alignment-template-as-buffer", "Name (CRS3, Buffer (0x30)"},
        {"zero_region.dsl", "Error    6162", "zero-region-length",
         "OperationRegion (ZREG, SystemMemory, 0xFED40000, Zero)"},
        {"region_width.dsl", "Error    6029", "region-width-length-as-sum",
         "OperationRegion (DFSR, SystemMemory, 0x000F7A82, Add (0x01, Zero))"},
        {"field_past_region.dsl", "Error    6030", "field-width-region-length-as-sum",
         "OperationRegion (GNVS, SystemMemory, 0x7FF00000, Add (0x03, Zero))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string input = readFile(kValues / c.file);
        const auto [none, refused] = compile(input, false);
        EXPECT_TRUE(none.empty());
        EXPECT_NE(refused.find(c.error), std::string::npos) << refused;
        const std::string firmware = compile(input, true).first;
        ASSERT_FALSE(firmware.empty());

        std::string text = input;
        ReportRepairOutcome o = repairFromReports(folders, "iasl64", text);
        EXPECT_TRUE(o.compiles()) << text;
        ASSERT_FALSE(o.applied.empty());
        EXPECT_EQ(o.applied[0].repair, c.repair);
        EXPECT_NE(text.find(c.shown), std::string::npos) << text;
        const auto [repaired, report] = compile(text, false);
        EXPECT_TRUE(repaired == firmware) << report;
    }
}

TEST(DescriptorValuesText, ATemplateWithoutItsClosingBraceIsLeftAlone) {
    // The text ends inside the template: there is no brace to end the Buffer
    // at, and a change reaching past the text's end would be no change at all.
    using namespace reportrepair;
    const std::string text = "Name (_CRS, ResourceTemplate ()\n{\n    IO (Decode16, 0x0040, 0x0040, 0x01, 0x04)\n";
    const Lines lines(text);
    const Blocks blocks(text);
    CompileJudgement report;
    CompileJudgement::Error e;
    e.line = 3;
    EXPECT_TRUE(refusedDescriptorAsBuffer({text, lines, blocks, e, report}).empty());
    // Closed, the same template is written as a Buffer of its bytes.
    const std::string closed = text + "})\n";
    const Lines closedLines(closed);
    const Blocks closedBlocks(closed);
    const auto changes = refusedDescriptorAsBuffer({closed, closedLines, closedBlocks, e, report});
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].at + changes[0].length, closed.size() - 2);
}

TEST_F(DescriptorValues, ALengthMadeToFitTheWindowChangesTheBytes) {
    // What the first catalogue does to such a descriptor compiles, but the
    // window's length differs from the firmware's: the comparison above sees it.
    const std::string input = readFile(kValues / "length_not_window.dsl");
    const std::string firmware = compile(input, true).first;
    std::string text = input;
    repair::runPass(text);
    const auto [fitted, report] = compile(text, false);
    ASSERT_FALSE(fitted.empty()) << report;
    EXPECT_FALSE(fitted == firmware);
}

}  // namespace
}  // namespace corvane
