// How good a disassembly is, as the compiler judges it: the measure by which
// one disassembly of a machine's tables is preferred to another.
#pragma once

#include <vector>

#include "core/compile/compilerreport.h"

namespace corvane {

// What a compile of a disassembly said, ranked: syntax errors first (the
// compiler skips its other checks after one), then whether the analysis ran
// to its end, then all errors.
struct TextScore {
    bool readable = false;  // the report gave an error count
    long syntaxErrors = 0;
    bool syntaxStopped = false;
    long errors = 0;
    std::vector<long> syntaxLines;  // the lines of the syntax errors

    bool betterThan(const TextScore& o) const;
};

TextScore scoreOf(const CompileJudgement& report);

}  // namespace corvane
