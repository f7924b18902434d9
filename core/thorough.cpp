// The thorough path's stages (see thorough.h).
#include "core/thorough.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <cstdio>

#include "core/guard/guard.h"
#include "core/pipeline.h"
#include "core/reportrepair/rounds.h"
#include "core/tables/disassembly.h"
#include "core/workfiles.h"
#include "repair/pass.h"

namespace corvane {
namespace {

std::string secondsSince(std::chrono::steady_clock::time_point start) {
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f s", s);
    return buf;
}

// Appends the lines of `text` (without empty ones) to the report.
void addReportLines(RunState& s, const std::string& text) {
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        if (end > pos) s.reportLines.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
}

// Ends the run before its compile: the repair could not go on.
void stop(RunState& s, const std::string& why) {
    s.outcome.repairFailure = why;
    s.outcome.source = s.text;
    s.end(RunOutcome::End::NotCompiled, why);
}

// Runs a stage's work; an error it throws ends the run as a stop of this stage.
template <class Work>
void step(RunState& s, const char* name, Work&& work) {
    try {
        work();
    } catch (const std::exception& e) {
        stop(s, std::string(name) + " stopped: " + e.what());
    }
}

void reportDisassembly(RunState& s, const MachineDisassembly& d, std::chrono::steady_clock::time_point start) {
    std::string used;
    for (size_t i : d.used) used += (used.empty() ? "" : ", ") + s.tables.ssdts[i].origin;
    s.reportLines.push_back("Disassembled with: " + (used.empty() ? std::string("the DSDT alone") : "DSDT, " + used));
    for (const auto& n : d.notes) s.reportLines.push_back("Note: " + n);
    if (d.declarations.empty()) {
        s.reportLines.push_back("Declarations inferred: none");
    } else {
        s.reportLines.push_back("Declarations inferred:");
        for (const auto& line : d.declarations) s.reportLines.push_back("    " + line);
    }
    s.reportLines.push_back("Disassembly: " + std::to_string(d.disassemblies) + " disassembler runs, " +
                            std::to_string(d.compiles) + " compiles, " + secondsSince(start));
}

}  // namespace

// A disassembly of the machine's DSDT, with the SSDTs that do not conflict and
// the argument counts inferred for methods on no table. ASL source given as
// input is taken as it is.
void machineDisassembly(RunState& s) {
    s.reportLines.push_back("Tables: " + describeTables(s.tables));
    for (const auto& n : s.tables.notes) s.reportLines.push_back("Note: " + n);
    if (s.tables.kind == MachineTables::Kind::Source) {
        s.text = s.tables.source;
        s.disassembly = s.text;
        s.disassemblyReportLines = s.reportLines.size();
        return;
    }
    step(s, "machine disassembly", [&s] {
        s.progress(0, 1);
        const auto start = std::chrono::steady_clock::now();
        MachineDisassembly d = disassembleMachine(s.request.folders, s.request.iaslbin, s.tables,
                                                  [&s] { s.progress(0, 1); });
        if (!d.ok) {
            // Bad input, as for the plain run: nothing to repair, and the
            // working folder still holds the last results.
            s.outcome.disassemblerOutput = d.error;
            s.outcome.repairable = false;
            return s.end(RunOutcome::End::Undisassembled, "the table could not be disassembled");
        }
        s.text = std::move(d.text);
        // The compiler judged this text as it stands (line ends as the guard
        // would write them), so the next stage need not compile it again.
        if (d.report && s.text.find('\r') == std::string::npos) s.lastReport = std::move(d.report);
        reportDisassembly(s, d, start);
        s.disassembly = s.text;
        s.disassemblyReportLines = s.reportLines.size();
        s.progress(1, 1);
    });
}

// The catalogue, keeping only the repairs that do not add compiler errors.
void guardedCatalogue(RunState& s) {
    step(s, "guarded catalogue", [&s] {
        const auto start = std::chrono::steady_clock::now();
        auto progress = [&s](int done, int total) { s.progress(done, total); };
        const Folders& f = s.request.folders;
        // The disassembly stage's report on the text spares the guard its first compile; rows
        // whose effect changes values the compiler accepts are left out without a compile.
        // Rows withdrawn before the search (they changed an answer) are not run.
        std::set<std::string> excluded;
        for (const auto& w : s.withdrawnBefore) excluded.insert(w.rule);
        GuardOutcome o = guardedRepair(f, s.request.iaslbin, s.text, s.lastReport, repair::passOrder(),
                                       thoroughForesight(), progress, excluded);
        s.afterCatalogue = s.text;
        for (const auto& w : o.withdrawn) s.catalogueWithdrawn.insert(w.rule);
        s.catalogueWithdrawn.insert(excluded.begin(), excluded.end());
        o.withdrawn.insert(o.withdrawn.begin(), s.withdrawnBefore.begin(), s.withdrawnBefore.end());
        s.outcome.log.insert(s.outcome.log.end(), o.log.begin(), o.log.end());
        for (const auto& e : o.log)
            if (e.note.empty() && e.changes > 0) s.sink.repaired(e.rule, std::to_string(e.changes) + " places");
        s.reportLines.push_back("Guarded catalogue: " + std::to_string(o.compilerRuns) + " compiles, " +
                                secondsSince(start));
        addReportLines(s, withdrawnReport(o));
        s.lastReport = o.report;
    });
}

// Rounds of repairs named by the compiler's report, each kept only when the
// compiler judges the text better for it.
void compilerGuidedRepairs(RunState& s) {
    step(s, "compiler-guided repairs", [&s] {
        const auto start = std::chrono::steady_clock::now();
        ReportRepairOutcome o = repairFromReports(
            s.request.folders, s.request.iaslbin, s.text, s.request.guidedRows, kReportRounds,
            [&s](int done, int total) { s.progress(done, total); }, s.lastReport, kReportCompileBudget,
            s.guidedLeftOut);
        s.guidedApplied = o.applied;
        for (const auto& e : o.applied) {
            s.sink.repaired(e.repair, "line " + std::to_string(e.line));
            if (std::find(s.guidedRepairs.begin(), s.guidedRepairs.end(), e.repair) == s.guidedRepairs.end())
                s.guidedRepairs.push_back(e.repair);
        }
        s.outcome.repairLog = reportRepairLog(o);
        s.lastReport = o.last;  // the report on the text as the rounds leave it
        std::string line = "Compiler-guided repairs: " + std::to_string(o.applied.size()) + " kept, " +
                           std::to_string(o.withdrawnChanges) + " withdrawn, " + std::to_string(o.rounds) +
                           " rounds, " + std::to_string(o.compilerRuns) + " compiles, " + secondsSince(start);
        if (!o.withdrawnRows.empty())
            line += ", " + std::to_string(o.withdrawnRows.size()) + " rows withdrawn for this table";
        if (o.budgetSpent) line += ", compile budget spent";
        s.reportLines.push_back(line);
    });
}

}  // namespace corvane
