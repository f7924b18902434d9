// The comparison as a run uses it (see judged.h).
#include "core/answers/judged.h"

#include <QDir>

#include <algorithm>
#include <chrono>
#include <memory>

#include "core/runner.h"
#include "core/workfiles.h"
#include "repair/pass.h"

namespace corvane::answers {
namespace {

bool isCatalogueRow(const std::string& name) {
    for (const repair::Catalogue& t : repair::passOrder())
        for (const repair::Rule& r : t)
            if (name == r.name) return true;
    return false;
}

// Compiles `text` in `folder`; the table's path, or nothing when it did not compile.
std::optional<fs::path> compileIn(const fs::path& compiler, const fs::path& folder, const std::string& text) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path source = folder / "dsdt.dsl";
    try {
        writeFile(source, withLfLineEnds(text));
    } catch (const FileError&) {
        return std::nullopt;
    }
    removeFile(folder / "dsdt.aml");
    const RunResult r = runProgram(compiler, {source.string()}, folder);
    if (r.exitStatus != 0 || !fs::exists(folder / "dsdt.aml")) return std::nullopt;
    return folder / "dsdt.aml";
}

}  // namespace

FirmwareFiles::FirmwareFiles(const MachineTables& tables) : dir_(QDir::tempPath() + "/corvane-answers-XXXXXX") {
    if (tables.kind == MachineTables::Kind::Source || tables.dsdt.bytes.empty()) {
        problem = "the input is ASL source, so there is no firmware table to compare with";
        return;
    }
    if (!dir_.isValid()) {
        problem = "no scratch folder for the firmware's tables: " + dir_.errorString().toStdString();
        return;
    }
    const fs::path folder = dir_.path().toStdString();
    try {
        writeFile(folder / "dsdt.aml", tables.dsdt.bytes);
        paths_.push_back(folder / "dsdt.aml");
        for (size_t i = 0; i < tables.ssdts.size(); ++i) {
            const fs::path p = folder / ("ssdt" + std::to_string(i + 1) + ".aml");
            writeFile(p, tables.ssdts[i].bytes);
            paths_.push_back(p);
        }
    } catch (const FileError& e) {
        paths_.clear();
        problem = e.what();
    }
}

fs::path FirmwareFiles::scratch(const std::string& name) const { return fs::path(dir_.path().toStdString()) / name; }

Comparison compareRun(const FirmwareFiles& firmware, const fs::path& compiler, const fs::path& aml,
                      const std::string& start, const std::string& repaired, std::function<RepairTrace()> traceRepairs,
                      const std::string& changes, const WhileWaiting& waiting) {
    if (firmware.paths().empty()) {
        Comparison c;
        c.problem = firmware.problem;
        return c;
    }
    ComparisonInput in;
    in.firmware = firmware.paths();
    in.repaired = aml;
    in.compiler = compiler;
    in.trace.start = start;
    in.trace.end = repaired;
    in.traceRepairs = std::move(traceRepairs);
    in.changes = changes;
    in.firmwareRuns = firmware.runs;
    return compareWithFirmware(in, waiting);
}

JudgedOutcome repairJudgedByAnswers(
    const FirmwareFiles& firmware, const fs::path& compiler, const std::string& start,
    const std::function<std::optional<Attempt>(const std::vector<AnswerWithdrawal>&)>& attempt,
    const WhileWaiting& waiting) {
    JudgedOutcome out;
    std::set<std::string> excluded;
    std::optional<Attempt> a = attempt({});
    if (!a) return out;
    // What judging adds to the path: everything after its first attempt.
    const auto started = std::chrono::steady_clock::now();
    int runs = 0;
    auto count = [&runs](const Comparison& c) {
        runs += c.interpreterRuns;
        return c;
    };
    out.text = a->text;
    const fs::path folder = firmware.paths().empty() ? fs::path() : firmware.scratch("judged");
    std::optional<fs::path> aml = folder.empty() ? std::nullopt : compileIn(compiler, folder, a->text);
    if (!aml) {
        // Nothing to judge: the caller's compile reports the failure.
        out.comparison.problem = firmware.paths().empty() ? firmware.problem : "the repaired table did not compile";
        return out;
    }
    out.comparison = count(compareRun(firmware, compiler, *aml, start, a->text, a->traceRepairs, "repair", waiting));
    for (int round = 0; round < kWithdrawalRounds && out.comparison.done; ++round) {
        std::vector<AnswerWithdrawal> now;
        auto withdraw = [&](const std::string& r, const Difference& d) {
            if (std::any_of(now.begin(), now.end(), [&](const AnswerWithdrawal& w) { return w.rule == r; })) return;
            now.push_back({r, "changes " + d.path + ": firmware " + describeAnswer(d.firmware, d.now) + ", now " +
                                  describeAnswer(d.now, d.firmware)});
        };
        for (const Difference& d : out.comparison.differences) {
            if (d.cause != Difference::Cause::Repair) continue;
            std::vector<std::string> candidates;
            for (const auto& r : d.repairs)
                if (isCatalogueRow(r) && !excluded.count(r)) candidates.push_back(r);
            // Several rows changed the object's text: the one whose withdrawal
            // alone gives the firmware's answer back is the one behind it.
            std::optional<std::string> alone;
            for (size_t k = 0; candidates.size() > 1 && k < candidates.size() && k < kNarrowingTrials && !alone; ++k) {
                std::vector<AnswerWithdrawal> trial = out.withdrawn;
                trial.push_back({candidates[k], ""});
                std::optional<Attempt> t = attempt(trial);
                std::optional<fs::path> tAml = t ? compileIn(compiler, folder, t->text) : std::nullopt;
                if (!tAml) continue;
                const Comparison tc = count(compareRun(firmware, compiler, *tAml, start, t->text, {}, "repair", waiting));
                if (tc.done && std::none_of(tc.differences.begin(), tc.differences.end(),
                                            [&](const Difference& e) { return e.path == d.path; }))
                    alone = candidates[k];
            }
            if (alone) {
                withdraw(*alone, d);
            } else {
                for (const auto& r : candidates) withdraw(r, d);
            }
        }
        if (now.empty()) break;
        std::set<std::string> next = excluded;
        for (const auto& w : now) next.insert(w.rule);
        std::vector<AnswerWithdrawal> all = out.withdrawn;
        all.insert(all.end(), now.begin(), now.end());
        std::optional<Attempt> b = attempt(all);
        std::optional<fs::path> bAml = b ? compileIn(compiler, folder, b->text) : std::nullopt;
        if (!bAml) {
            std::string rows;
            for (const auto& w : now) rows += (rows.empty() ? "" : ", ") + w.rule;
            out.note = "without " + rows + " the table did not compile, so they stay";
            break;
        }
        excluded = std::move(next);
        out.withdrawn.insert(out.withdrawn.end(), now.begin(), now.end());
        out.text = b->text;
        out.comparison = count(compareRun(firmware, compiler, *bAml, start, b->text, b->traceRepairs, "repair", waiting));
    }
    out.comparison.interpreterRunsInAll = runs;
    out.comparison.secondsInAll = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return out;
}

namespace {

std::vector<WithdrawnRule> asWithdrawn(const std::vector<AnswerWithdrawal>& ws) {
    std::vector<WithdrawnRule> out;
    for (const auto& w : ws) out.push_back({w.rule, w.reason});
    return out;
}

fs::path compilerOf(const Folders& f, const std::string& iaslbin) { return f.resource(iaslbin); }

}  // namespace

JudgedGuard judgedGuardedRepair(const Folders& f, const std::string& iaslbin, std::string& text,
                                const FirmwareFiles& firmware, const WhileWaiting& waiting) {
    const std::string start = text;
    std::vector<std::pair<std::string, GuardOutcome>> made;
    auto attempt = [&](const std::vector<AnswerWithdrawal>& withdrawals) -> std::optional<Attempt> {
        std::set<std::string> excluded;
        for (const auto& w : withdrawals) excluded.insert(w.rule);
        std::string t = start;
        GuardOutcome o = guardedRepairWithout(f, iaslbin, t, std::nullopt, excluded,
                                              [&waiting](int, int) {
                                                  if (waiting) waiting();
                                              });
        std::set<std::string> skip = excluded;
        for (const auto& w : o.withdrawn) skip.insert(w.rule);
        const auto before = asWithdrawn(withdrawals);
        o.withdrawn.insert(o.withdrawn.begin(), before.begin(), before.end());
        made.emplace_back(t, std::move(o));
        return Attempt{t, [start, t, skip] { return traceCatalogue(start, t, skip); }};
    };
    JudgedGuard out;
    if (firmware.paths().empty()) {
        // Nothing to compare with: the guard alone.
        attempt({});
        out.outcome = std::move(made.back().second);
        text = made.back().first;
        out.comparison.problem = firmware.problem;
        return out;
    }
    JudgedOutcome j = repairJudgedByAnswers(firmware, compilerOf(f, iaslbin), start, attempt, waiting);
    for (auto& [t, o] : made)
        if (t == j.text) out.outcome = o;
    text = j.text;
    out.comparison = std::move(j.comparison);
    out.note = j.note;
    return out;
}

namespace {

std::function<RepairTrace()> thoroughTrace(const ThoroughState& s) {
    std::string label;
    if (s.guidedRepairs.size() == 1) {
        label = s.guidedRepairs[0];
    } else {
        for (const auto& r : s.guidedRepairs) label += (label.empty() ? "" : ", ") + r;
        label = "a compiler-guided repair (" + label + ")";
    }
    return [dis = s.disassembly, after = s.afterCatalogue, skip = s.catalogueWithdrawn, label, text = s.text] {
        RepairTrace t = traceCatalogue(dis, after, skip);
        if (t.valid) {
            addStep(t, label, text);
            t.valid = t.end == text;
        }
        return t;
    };
}

}  // namespace

Comparison judgeThorough(ThoroughState& state, const FirmwareFiles& firmware, const WhileWaiting& waiting) {
    if (firmware.paths().empty()) {
        Comparison c;
        c.problem = firmware.problem;
        return c;
    }
    const auto stages = thoroughStages();
    // The report lines of the disassembly stage, kept for every later attempt.
    const std::vector<std::string> firstLines(state.report.begin(),
                                              state.report.begin() + long(std::min(state.disassemblyReportLines,
                                                                                   state.report.size())));
    std::vector<std::unique_ptr<ThoroughState>> made;
    auto attempt = [&](const std::vector<AnswerWithdrawal>& withdrawals) -> std::optional<Attempt> {
        if (withdrawals.empty()) return Attempt{state.text, thoroughTrace(state)};
        auto s = std::make_unique<ThoroughState>(state.folders, state.iaslbin, state.tables);
        s->text = state.disassembly;
        s->report = firstLines;
        s->progress = state.progress;
        s->disassembly = state.disassembly;
        s->disassemblyReportLines = firstLines.size();
        s->withdrawnBefore = asWithdrawn(withdrawals);
        if (!runThorough(*s, stages.subspan(1))) return std::nullopt;
        made.push_back(std::move(s));
        return Attempt{made.back()->text, thoroughTrace(*made.back())};
    };
    JudgedOutcome j = repairJudgedByAnswers(firmware, compilerOf(state.folders, state.iaslbin), state.disassembly,
                                            attempt, waiting);
    for (auto& s : made) {
        if (s->text != j.text) continue;
        state.text = s->text;
        state.report = s->report;
        state.log = s->log;
        state.repairLog = s->repairLog;
        state.lastReport = s->lastReport;
        state.afterCatalogue = s->afterCatalogue;
        state.catalogueWithdrawn = s->catalogueWithdrawn;
        state.guidedRepairs = s->guidedRepairs;
        state.withdrawnBefore = s->withdrawnBefore;
        break;
    }
    if (!j.note.empty()) state.report.push_back("Note: " + j.note);
    return std::move(j.comparison);
}

}  // namespace corvane::answers
