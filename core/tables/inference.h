// Argument counts of methods found on no table. A call of such a method
// (`If (CondRefOf (MDBG)) { Return (MDBG (Arg0)) }`) is written short by the
// disassembler, with its arguments left on lines of their own (`Return (MDBG)`
// then `Arg0`), and the compiler stops at them with syntax errors. The count
// is read from those operand lines, or, for a guess that is too high, found by
// trying smaller counts; it goes into a declaration file
// `External (\MDBG, MethodObj, 1)` for another disassembly. Rounds continue
// while the syntax errors fall, a bounded number of times.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/tables/tablebench.h"

namespace corvane {

// At most this many rounds of argument-count inference.
inline constexpr int kMaxInferenceRounds = 4;
// At most this many trial counts, over all rounds, for guesses that are too high.
inline constexpr int kMaxCountTrials = 6;

struct ExternalName {
    std::string path;   // as declared, without a leading backslash: "_SB_.PCI0.SDSM"
    std::string type;   // "MethodObj", "IntObj", "UnknownObj", ...
    int guessed = -1;   // the count the disassembler guessed for a method, else -1
};
// The `External` declarations of a disassembly.
std::vector<ExternalName> externalNames(const std::string& text);

// Argument counts read from operand-only lines after calls of undeclared or
// non-method externals, near the given syntax-error lines (1-based): each path
// with the count most sites show.
std::vector<std::pair<std::string, int>> countsFromOperandLines(const std::string& text,
                                                                const std::vector<long>& syntaxLines);

// `External (\PATH, MethodObj, COUNT)`.
std::string externalDeclaration(const std::string& path, int count);

// The disassembly the inference works on, and what it has declared so far.
struct InferredDisassembly {
    TableBench::Attempt chosen;
    TextScore score;
    std::optional<CompileJudgement> report;
    std::map<std::string, int> declared;  // path -> count
};

// Rounds of inference on `d`, disassembling with the SSDTs `set`; `d` takes
// each disassembly that lowers the syntax errors.
void inferArgumentCounts(TableBench& bench, const std::vector<size_t>& set, InferredDisassembly& d,
                         const std::function<void()>& waiting);

}  // namespace corvane
