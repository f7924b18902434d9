// Fuzz target: the compiler-report reader and every row of the second
// catalogue on any text. The first bytes choose the error's line and column;
// the rest is the report and the text. Nothing may crash, and every change a
// row proposes must lie inside the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/compile/compilerreport.h"
#include "core/reportrepair/catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace corvane;
    using namespace corvane::reportrepair;
    if (size < 4) return 0;
    const long line = data[0] | (data[1] << 8);
    const long column = data[2];
    const bool syntax = data[3] & 1;
    const std::string text(reinterpret_cast<const char*>(data + 4), size - 4);

    CompileJudgement report = judgeReport(text, 1, "dsdt.dsl");
    if (report.list.empty() && report.errors < 0) std::abort();

    const Lines lines(text);
    const Blocks blocks(text);
    report.list.clear();
    CompileJudgement::Error e;
    e.line = line % (lines.count() + 2);
    e.column = column;
    e.object = text.substr(0, std::min<size_t>(text.size(), data[3] >> 2));
    if (syntax) {
        CompileJudgement::Error s;
        s.number = kSyntaxError;
        report.list.push_back(s);
    }
    for (const Row& row : kRows) {
        e.number = row.error;
        for (const Change& c : row.repair({text, lines, blocks, e, report}))
            if (c.at > text.size() || c.length > text.size() - c.at) std::abort();
    }
    return 0;
}
