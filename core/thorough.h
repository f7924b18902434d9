// The thorough path: from a machine's tables to a text that compiles, as far as
// the program knows how. It is a table of stages, each with a name, a line
// that says what it does and a function, run in order by a small engine:
//   1. disassembly with the machine's SSDTs and inferred argument counts;
//   2. the catalogue under the guard (a repair that adds errors is withdrawn);
//   3. rounds of repairs read from the compiler's report.
// The caller compiles the result into the working folder afterwards.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/folders.h"
#include "core/compile/compilerreport.h"
#include "core/tables/tables.h"
#include "repair/engine.h"

namespace corvane {

struct ThoroughState {
    const Folders& folders;
    std::string iaslbin;
    MachineTables tables;
    std::string text{};                  // the working text, once the first stage has made one
    std::vector<std::string> report{};   // lines for the report, in the order written
    std::vector<repair::LogEntry> log{}; // repairs kept, and notes
    // The compiler-guided repairs, each with its line and the text before and
    // after, and those withdrawn (empty when none was tried).
    std::string repairLog{};
    std::string failure{};               // set by a stage that cannot go on: the path stops
    // The compiler's report on `text` when a stage compiled it as it stands.
    std::optional<CompileJudgement> lastReport{};
    // `progress(done, total)` of the running stage; may process window events.
    std::function<void(int, int)> progress{};
};

struct ThoroughStage {
    const char* name;
    const char* description;
    void (*run)(ThoroughState&);
};

// The stages in the order they run.
std::span<const ThoroughStage> thoroughStages();

// Runs the stages over `state` until one fails. Returns false with
// `state.failure` set when one did.
bool runThorough(ThoroughState& state, std::span<const ThoroughStage> stages = thoroughStages());

// The report lines as one text, ending in a line break (empty when none).
std::string thoroughReport(const ThoroughState& state);

}  // namespace corvane
