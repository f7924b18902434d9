// `fix --guard`, and the comparison with the firmware's answers after `fix`.
#include <iostream>

#include "cli/commands.h"
#include "core/acquire.h"
#include "core/answers/judged.h"
#include "core/guard/guard.h"
#include "core/tables/tables.h"

// Runs the guarded repair judged against the firmware's answers and returns its repair log. The
// withdrawn-repairs report, followed by a "Note:" line when there is a note, goes back through
// report, and the comparison goes back through comparison.
std::vector<corvane::repair::LogEntry> runGuardedRepair(const corvane::Folders& f, const std::string& iaslbin,
                                                         std::string& dsdtcode, std::string& report,
                                                         const corvane::answers::FirmwareFiles& firmware,
                                                         corvane::answers::Comparison& comparison) {
    corvane::answers::JudgedGuard j = corvane::answers::judgedGuardedRepair(f, iaslbin, dsdtcode, firmware);
    report = corvane::withdrawnReport(j.outcome);
    if (!j.note.empty()) report += "Note: " + j.note + "\n";
    comparison = std::move(j.comparison);
    return j.outcome.log;
}

std::unique_ptr<corvane::answers::FirmwareFiles> firmwareFilesFor(const std::string& input) {
    using namespace corvane;
    // An empty input means the running machine's firmware tables; any other input names the tables
    // to read.
    const MachineTables tables = input.empty() ? readFirmwareTables(firmwareTablePath()) : readMachineTables(input);
    return std::make_unique<answers::FirmwareFiles>(tables);
}

void printComparison(std::ostream& out, const corvane::answers::Comparison& c, bool log) {
    out << corvane::answers::comparisonReport(c);
    // The per-item detail follows the summary only when a log is asked for.
    if (log) out << corvane::answers::comparisonDetail(c);
}
