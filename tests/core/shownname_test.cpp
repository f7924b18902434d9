// Names in messages: a name with a line break or an escape sequence must not
// print lines of its own or reach the terminal as a command.
#include <gtest/gtest.h>

#include "core/runner.h"
#include "core/shownname.h"
#include "core/workfiles.h"
#include "test_folder.h"

namespace corvane {
namespace {

const fs::path kFixtures = CORVANE_FIXTURES;

// Names of only printable characters, spaces and UTF-8 letters included, print bare; any control
// byte, or the two-byte C1 code in UTF-8, escapes the name and wraps it in single quotes, where a
// quote and a backslash are escaped too.
TEST(ShownName, ControlCharactersAreEscapedInQuotes) {
    struct Case {
        std::string name;
        const char* shown;
    } cases[] = {
        {"dsdt.aml", "dsdt.aml"},
        {"my tables/DSDT (copy).aml", "my tables/DSDT (copy).aml"},
        {"caf\xc3\xa9.aml", "caf\xc3\xa9.aml"},  // UTF-8 letters stay
        {"x\nCompiled: /tmp", "'x\\nCompiled: /tmp'"},
        {"red\x1b[31m.aml", "'red\\x1b[31m.aml'"},
        {"tab\there\r", "'tab\\there\\r'"},
        {"c1\xc2\x9b" "31m", "'c1\\xc2\\x9b31m'"},  // CSI written in UTF-8
        {"it's\x7f\\", "'it\\'s\\x7f\\\\'"},
    };
    for (const auto& c : cases) EXPECT_EQ(shownName(c.name), c.shown) << c.name;
}

class ShownNames : public testfolder::InFolder {
protected:
    ShownNames() : InFolder("corvane names") {}
};

TEST_F(ShownNames, TheCommandLinePrintsNoLineOfAName) {
    // A line break that would start a line looking like a report line, then a terminal title
    // sequence ending in BEL.
    const std::string fake = "t\nCompiled: done \x1b]0;owned\x07";
    writeFile(dir / (fake + ".aml"), "");
    fs::create_directories(dir / "tables");
    fs::copy_file(kFixtures / "warnings.dsl", dir / "good.dsl");
    // The name appears in turn in the input file, the working folder and the -o path.
    const std::vector<std::vector<std::string>> runs = {
        {"fix", "--workdir", "w", fake + ".aml"},
        {"fix", "--workdir", "w" + fake, "good.dsl"},
        {"fix", "--workdir", "w", "-o", "tables/" + fake, "good.dsl"},
    };
    for (const auto& args : runs) {
        RunResult r = cli(args);
        // Each run must print no such line and no ESC or BEL byte.
        EXPECT_EQ(r.output.find("\nCompiled: done"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find('\x1b'), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find('\x07'), std::string::npos) << r.output;
        // The escaped form must still be printed, so the name is shown rather than dropped.
        EXPECT_NE(r.output.find("t\\nCompiled: done \\x1b]0;owned\\x07"), std::string::npos) << r.output;
    }
}

}  // namespace
}  // namespace corvane
