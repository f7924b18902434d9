// The stages of the thorough path and the engine that runs them (see thorough.h).
#include "core/thorough.h"

#include <chrono>
#include <cstdio>

#include "core/guard/guard.h"
#include "core/reportrepair/rounds.h"
#include "core/tables/disassembly.h"
#include "repair/pass.h"
#include "core/workfiles.h"

namespace corvane {
namespace {

std::string secondsSince(std::chrono::steady_clock::time_point start) {
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f s", s);
    return buf;
}

// Appends the lines of `text` (without empty ones) to the report.
void addReportLines(ThoroughState& s, const std::string& text) {
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        if (end > pos) s.report.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
}

// A disassembly of the machine's DSDT, with the SSDTs that do not conflict and
// the argument counts inferred for methods on no table. ASL source given as
// input is taken as it is.
void machineDisassembly(ThoroughState& s) {
    s.report.push_back("Tables: " + describeTables(s.tables));
    for (const auto& n : s.tables.notes) s.report.push_back("Note: " + n);
    if (s.tables.kind == MachineTables::Kind::Source) {
        s.text = s.tables.source;
        return;
    }
    if (s.progress) s.progress(0, 1);
    const auto start = std::chrono::steady_clock::now();
    MachineDisassembly d = disassembleMachine(s.folders, s.iaslbin, s.tables, [&s] {
        if (s.progress) s.progress(0, 1);
    });
    if (!d.ok) {
        s.failure = "The DSDT could not be disassembled:\n" + d.error;
        return;
    }
    s.text = std::move(d.text);
    // The compiler judged this text as it stands (line ends as the guard would
    // write them), so the next stage need not compile it again.
    if (d.report && s.text.find('\r') == std::string::npos) s.lastReport = std::move(d.report);
    std::string used;
    for (size_t i : d.used) used += (used.empty() ? "" : ", ") + s.tables.ssdts[i].origin;
    s.report.push_back("Disassembled with: " + (used.empty() ? std::string("the DSDT alone") : "DSDT, " + used));
    for (const auto& n : d.notes) s.report.push_back("Note: " + n);
    if (d.declarations.empty()) {
        s.report.push_back("Declarations inferred: none");
    } else {
        s.report.push_back("Declarations inferred:");
        for (const auto& line : d.declarations) s.report.push_back("    " + line);
    }
    s.report.push_back("Disassembly: " + std::to_string(d.disassemblies) + " disassembler runs, " +
                       std::to_string(d.compiles) + " compiles, " + secondsSince(start));
    if (s.progress) s.progress(1, 1);
}

// The catalogue, keeping only the repairs that do not add compiler errors.
void guardedCatalogue(ThoroughState& s) {
    const auto start = std::chrono::steady_clock::now();
    auto progress = [&s](int done, int total) {
        if (s.progress) s.progress(done, total);
    };
    // The disassembly stage's report on the text spares the guard its first compile.
    // Rows whose effect changes values the compiler accepts are left out without a compile.
    GuardOutcome o = guardedRepair(s.folders, s.iaslbin, s.text, s.lastReport, repair::passOrder(),
                                   thoroughForesight(), progress);
    s.log.insert(s.log.end(), o.log.begin(), o.log.end());
    s.report.push_back("Guarded catalogue: " + std::to_string(o.compilerRuns) + " compiles, " + secondsSince(start));
    addReportLines(s, withdrawnReport(o));
    s.lastReport = o.report;
}

// Rounds of repairs named by the compiler's report, each kept only when the
// compiler judges the text better for it.
void compilerGuidedRepairs(ThoroughState& s) {
    const auto start = std::chrono::steady_clock::now();
    ReportRepairOutcome o = repairFromKnownReport(s.folders, s.iaslbin, s.text, s.lastReport,
                                                  [&s](int done, int total) {
                                                      if (s.progress) s.progress(done, total);
                                                  });
    s.repairLog = reportRepairLog(o);
    std::string line = "Compiler-guided repairs: " + std::to_string(o.applied.size()) + " kept, " +
                       std::to_string(o.withdrawnChanges) + " withdrawn, " + std::to_string(o.rounds) + " rounds, " +
                       std::to_string(o.compilerRuns) + " compiles, " + secondsSince(start);
    if (!o.withdrawnRows.empty()) line += ", " + std::to_string(o.withdrawnRows.size()) + " rows withdrawn for this table";
    if (o.budgetSpent) line += ", compile budget spent";
    s.report.push_back(line);
}

constexpr ThoroughStage kStages[] = {
    {"machine disassembly", "disassembles the DSDT with the machine's SSDTs and inferred argument counts",
     machineDisassembly},
    {"guarded catalogue", "runs the repair catalogue, withdrawing every repair that adds compiler errors",
     guardedCatalogue},
    {"compiler-guided repairs", "repairs what the compiler's report names, keeping only what lowers its errors",
     compilerGuidedRepairs},
};

}  // namespace

std::span<const ThoroughStage> thoroughStages() { return kStages; }

bool runThorough(ThoroughState& state, std::span<const ThoroughStage> stages) {
    for (const ThoroughStage& stage : stages) {
        try {
            stage.run(state);
        } catch (const std::exception& e) {
            state.failure = std::string(stage.name) + " stopped: " + e.what();
        }
        if (!state.failure.empty()) return false;
    }
    return true;
}

std::string thoroughReport(const ThoroughState& state) {
    std::string out;
    for (const auto& line : state.report) out += line + "\n";
    return out;
}

}  // namespace corvane
