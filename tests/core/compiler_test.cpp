// The compile driver's verdict on compiles that end with status 0 but leave
// no DSDT or SSDT: a table of another signature is never "Compiled".
#include <gtest/gtest.h>

#include "core/compiler.h"
#include "core/runner.h"
#include "core/workfiles.h"

namespace corvane {
namespace {

TEST(CompileVerdict, OnlyADsdtOrSsdtCounts) {
    Folders f;
    f.resources = fs::path(CORVANE_BUNDLE_DIR) / "Resources";
    f.working = fs::temp_directory_path() / ("corvane verdict " + std::to_string(::getpid()));
    fs::remove_all(f.working);
    fs::create_directories(f.working);
    // iasl's own template of a fixed ACPI description table (data-table source).
    RunResult t = runProgram("/usr/bin/iasl", {"-T", "FACP"}, f.working);
    ASSERT_EQ(t.exitStatus, 0) << t.output;
    struct Case {
        const char* name;
        std::string source;
        bool compiled;
    } cases[] = {
        {"DSDT", "DefinitionBlock (\"\", \"DSDT\", 2, \"CORVNE\", \"OK\", 1)\n{\n    Name (XXXX, 1)\n}\n", true},
        {"SSDT", "DefinitionBlock (\"\", \"SSDT\", 2, \"CORVNE\", \"OK\", 1)\n{\n    Name (XXXX, 1)\n}\n", true},
        {"FACP definition block", "DefinitionBlock (\"\", \"FACP\", 1, \"CORVNE\", \"NO\", 1)\n{\n    Name (XXXX, 1)\n}\n",
         false},
        {"FACP data table", readFile(f.work("facp.asl")), false},
    };
    for (const auto& c : cases) {
        writeWorkingText(f, c.source);
        std::string text = c.source;
        CompileOutcome o = compileWorkingText(f, "iasl64", text);
        EXPECT_EQ(o.success, c.compiled) << c.name << ": " << o.report;
        if (!c.compiled) {
            EXPECT_NE(o.report.find("signature FACP"), std::string::npos) << c.name << ": " << o.report;
            EXPECT_FALSE(fs::exists(f.work("dsdt.aml"))) << c.name;
            EXPECT_EQ(text, c.source);
        }
        writeWorkingText(f, c.source);
        EXPECT_EQ(compileHacked(f, "iasl64").success, c.compiled) << c.name;
    }
    fs::remove_all(f.working);
}

}  // namespace
}  // namespace corvane
