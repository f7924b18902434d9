// Rounds of repairs read from the compiler's report: compile the text, read its
// errors, apply the repair the second catalogue registers for each error at its
// place, compile again; keep what is progress, withdraw the rest.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/folders.h"
#include "core/compile/compilerreport.h"
#include "core/reportrepair/catalogue.h"

namespace corvane {

// One change a repair made (or would have made): the row's name, the line it
// changed in the text of its round, and the lines before and after.
struct ReportRepairEntry {
    std::string repair;
    int round = 0;
    long line = 0;
    std::string before, after;
    std::string reason;  // withdrawn: the first new error, or why it was no progress
    // The change itself, in the text of its round: `length` characters at
    // `at` replaced by `replacement`.
    size_t at = 0, length = 0;
    std::string replacement;
    // How the entry is shown: "reserved-type-as-method, line 47 (round 2)".
    std::string label() const;
};

// A repair to leave out of the rounds: never offered again wherever the row
// would make the same change of the same lines. It is listed with the
// withdrawn repairs, with `reason`.
struct LeftOutRepair {
    std::string repair;
    std::string before, after;
    std::string reason;
};

struct ReportRepairOutcome {
    std::vector<ReportRepairEntry> applied;
    std::vector<ReportRepairEntry> withdrawn;
    int rounds = 0;        // rounds that compiled candidates
    int compilerRuns = 0;
    // Rows withdrawn for this table: their repairs were no progress as a
    // batch and again as halves, so none of them is offered again.
    std::vector<std::string> withdrawnRows;
    bool budgetSpent = false;  // the rounds stopped on the compile budget
    int withdrawnChanges = 0;  // changes withdrawn (the log shows a few of each group)
    CompileJudgement last; // the report of the text as it is left
    bool compiles() const { return last.stage == CompileJudgement::Analysed && last.errors == 0; }
};

// At most this many rounds.
inline constexpr int kReportRounds = 8;
// At most this many compiles for one table's rounds (the first compile of
// the text included, when its report is not known).
inline constexpr int kReportCompileBudget = 20;

// Repairs `text` in place with the second catalogue. `progress(done, total)`
// counts rounds; it is called on the calling thread, also while the compiler
// runs. Line ends become LF. Throws FileError when the scratch folder cannot be
// made; `text` is then left as it was.
ReportRepairOutcome repairFromReports(const Folders& f, const std::string& iaslbin, std::string& text,
                                      const std::function<void(int done, int total)>& progress = {});

// The same, starting from the compiler's report on `text` when it is known
// (GuardOutcome::report): the first compile is saved.
ReportRepairOutcome repairFromKnownReport(const Folders& f, const std::string& iaslbin, std::string& text,
                                          const std::optional<CompileJudgement>& known,
                                          const std::function<void(int done, int total)>& progress = {});

// The same with the rows given and bounds on the rounds and the compiles;
// the repairs in `leaveOut` are not made.
ReportRepairOutcome repairFromReports(const Folders& f, const std::string& iaslbin, std::string& text,
                                      std::span<const reportrepair::Row> rows, int maxRounds,
                                      const std::function<void(int done, int total)>& progress = {},
                                      const std::optional<CompileJudgement>& known = std::nullopt,
                                      int budget = kReportCompileBudget,
                                      const std::vector<LeftOutRepair>& leaveOut = {});

// The repair log as text: each repair with its line and the lines before and
// after, then the withdrawn ones with the reason. Empty when nothing was tried.
std::string reportRepairLog(const ReportRepairOutcome& outcome);

}  // namespace corvane
