// The comparison with the firmware's answers as a run uses it: the machine's
// tables written where the interpreter reads them, the repaired table compared
// after its compile, and, for the guarded paths, the repairs that change an
// answer withdrawn until none does.
#pragma once

#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/answers/comparison.h"
#include "core/tables/tables.h"

namespace corvane::answers {

// The firmware's tables as files in a scratch folder of their own, removed
// with the object: the DSDT first, then the SSDTs.
class FirmwareFiles {
public:
    // Nothing is written for ASL source: there is no firmware table then.
    explicit FirmwareFiles(const MachineTables& tables);
    const std::vector<fs::path>& paths() const { return paths_; }
    // A file for the run's own use in the same folder.
    fs::path scratch(const std::string& name) const;
    std::string problem;  // why there are no files
    // The interpreter's answers for these tables, once asked (shared by the
    // comparisons of one run).
    std::shared_ptr<std::map<std::string, InterpreterRun>> runs = std::make_shared<std::map<std::string, InterpreterRun>>();
    // The round trip of the run's disassembly, compiled and asked once.
    std::shared_ptr<RoundTrip> roundTrip = std::make_shared<RoundTrip>();
    // The time the run's compiles share (none: each compile has its own limit).
    std::shared_ptr<CompilerTime> compilerTime;
    // The time the run's interpreter runs share (none: each run has its own limit).
    std::shared_ptr<InterpreterTime> interpreterTime;

private:
    QTemporaryDir dir_;
    std::vector<fs::path> paths_;
};

// Compares the compiled table `aml`, made from `repaired`, with the firmware.
// `start` is the text the repairs started from (the disassembly), `changes`
// what made the table ("repair" or "hack").
Comparison compareRun(const FirmwareFiles& firmware, const fs::path& compiler, const fs::path& aml,
                      const std::string& start, const std::string& repaired,
                      std::function<RepairTrace()> traceRepairs, const std::string& changes = "repair",
                      const WhileWaiting& waiting = {});

// A repair withdrawn because it changed an answer, with that answer: a
// catalogue row, or a compiler-guided change (its key set, see TraceStep::key).
struct AnswerWithdrawal {
    std::string rule;
    std::string reason;  // "changes \_SB.BAT0._BST: firmware AE_OK [Package] ..., now AE_AML_PACKAGE_LIMIT"
    std::string key;
};

// What a guarded path makes with some catalogue rows left out: the repaired
// text and how the repairs changed it, or nothing when it failed.
struct Attempt {
    std::string text;
    std::function<RepairTrace()> traceRepairs;
};

struct JudgedOutcome {
    std::string text;                       // the repaired text to compile
    Comparison comparison;                  // of that text's table with the firmware
    std::vector<AnswerWithdrawal> withdrawn;
    std::string note;                       // a withdrawal that had to be undone, and why
};

// At most this many rounds of withdrawals, and of single rows tried to find
// which of several rows behind one difference it is.
inline constexpr int kWithdrawalRounds = 4;
inline constexpr size_t kNarrowingTrials = 6;

// Runs `attempt` with no row left out, compiles its text and compares; while
// catalogue rows or compiler-guided changes change answers the firmware gave,
// runs it again without them.
// A round whose text no longer compiles is undone, and the rows stay listed as
// differences. `start` is the disassembly the attempts start from.
// `first` is the path's own result and `firstComparison` its comparison;
// `attempt` is given the rows withdrawn so far, with their reasons.
JudgedOutcome repairJudgedByAnswers(
    const FirmwareFiles& firmware, const fs::path& compiler, const std::string& start, const Attempt& first,
    Comparison firstComparison,
    const std::function<std::optional<Attempt>(const std::vector<AnswerWithdrawal>&)>& attempt,
    const WhileWaiting& waiting = {});

// Whether catalogue rows or compiler-guided changes are behind differences
// (those the guarded paths withdraw).
bool changesAnswersByRepairs(const Comparison& c);

}  // namespace corvane::answers
