// The comparison as a run uses it (see judged.h).
#include "core/answers/judged.h"

#include <QDir>

#include <algorithm>
#include <chrono>
#include <memory>

#include "core/compiler.h"
#include "core/runner.h"
#include "core/workfiles.h"
#include "core/workingfiles.h"
#include "repair/pass.h"

namespace corvane::answers {
namespace {

// A name counts as a catalogue row when any rule of any catalogue in repair::passOrder() has
// exactly that name; each call scans every rule of every catalogue.
bool isCatalogueRow(const std::string& name) {
    for (const repair::Catalogue& t : repair::passOrder())
        for (const repair::Rule& r : t)
            if (name == r.name) return true;
    return false;
}

// Compiles `text` in `folder`; the table's path, or nothing when it did not compile.
std::optional<fs::path> compileIn(const fs::path& compiler, CompilerTime* time, const fs::path& folder,
                                  const std::string& text) {
    // The error is dropped on purpose: if the folder cannot be made, writing the source below
    // throws FileError and the compile counts as failed.
    std::error_code ec;
    fs::create_directories(folder, ec);
    const WorkingFiles files(folder);
    const fs::path source = files.source();
    try {
        // A failed write gives no table rather than an exception, so callers treat it like a
        // compile that failed.
        writeFile(source, withLfLineEnds(text));
    } catch (const FileError&) {
        return std::nullopt;
    }
    // The same folder serves every trial and round, so a table left by an earlier compile is
    // removed first; otherwise a compiler that exits 0 without writing would hand back the old
    // table as this text's.
    removeFile(files.table());
    const RunResult r = runCompiler(compiler, source, folder, time);
    // Both a zero exit status and a table on disk are needed for a result.
    if (r.exitStatus != 0 || !fs::exists(files.table())) return std::nullopt;
    return files.table();
}

}  // namespace

FirmwareFiles::FirmwareFiles(const MachineTables& tables) : dir_(QDir::tempPath() + "/corvane-answers-XXXXXX") {
    // ASL source, or a DSDT with no bytes, leaves paths_ empty, and compareRun then returns only
    // this problem.
    if (tables.kind == MachineTables::Kind::Source || tables.dsdt.bytes.empty()) {
        problem = "the input is ASL source, so there is no firmware table to compare with";
        return;
    }
    if (!dir_.isValid()) {
        problem = "no scratch folder for the firmware's tables: " + dir_.errorString().toStdString();
        return;
    }
    // The DSDT is written first as the working table and the SSDTs follow as ssdt(1), ssdt(2) and
    // so on, so paths_ keeps the order the interpreter loads them in.
    const fs::path folder = dir_.path().toStdString();
    try {
        const WorkingFiles files(folder);
        writeFile(files.table(), tables.dsdt.bytes);
        paths_.push_back(files.table());
        for (size_t i = 0; i < tables.ssdts.size(); ++i) {
            const fs::path p = files.ssdt(i + 1);
            writeFile(p, tables.ssdts[i].bytes);
            paths_.push_back(p);
        }
    } catch (const FileError& e) {
        // A write that fails part way clears every path, so a partial set of tables is never
        // compared; the error's message becomes the problem.
        paths_.clear();
        problem = e.what();
    }
}

// This only builds a path inside the scratch folder; no file is created.
fs::path FirmwareFiles::scratch(const std::string& name) const { return fs::path(dir_.path().toStdString()) / name; }

Comparison compareRun(const FirmwareFiles& firmware, const fs::path& compiler, const fs::path& aml,
                      const std::string& start, const std::string& repaired, std::function<RepairTrace()> traceRepairs,
                      const std::string& changes, const WhileWaiting& waiting) {
    // With no firmware files there is nothing to compare, and the comparison carries only the
    // problem.
    if (firmware.paths().empty()) {
        Comparison c;
        c.problem = firmware.problem;
        return c;
    }
    ComparisonInput in;
    in.firmware = firmware.paths();
    in.repaired = aml;
    in.compiler = compiler;
    // The shared pointers of `firmware` are handed on, so every comparison of one run draws on the
    // same compile and interpreter time, the same cached interpreter runs and the same round trip.
    in.compilerTime = firmware.compilerTime.get();
    in.interpreterTime = firmware.interpreterTime.get();
    in.trace.start = start;
    in.trace.end = repaired;
    in.traceRepairs = std::move(traceRepairs);
    in.changes = changes;
    in.firmwareRuns = firmware.runs;
    in.roundTrip = firmware.roundTrip;
    return compareWithFirmware(in, waiting);
}

namespace {

// A repair behind `d` that a guarded path can leave out: a catalogue row or a
// compiler-guided change. Its identity across attempts: the row's name or the
// change's key.
bool withdrawable(const Difference& d, const std::string& r) { return d.repairKeys.count(r) || isCatalogueRow(r); }
// A compiler-guided change is known by its key and a catalogue row by its own name: with
// repairKeys {"X": "k1"}, "X" maps to "k1" and "Y" stays "Y".
std::string identity(const Difference& d, const std::string& r) {
    const auto k = d.repairKeys.find(r);
    return k == d.repairKeys.end() ? r : k->second;
}

}  // namespace

// Returns true at the first difference caused by a repair that has a withdrawable repair behind
// it.
bool changesAnswersByRepairs(const Comparison& c) {
    for (const Difference& d : c.differences)
        if (d.cause == Difference::Cause::Repair)
            for (const auto& r : d.repairs)
                if (withdrawable(d, r)) return true;
    return false;
}

JudgedOutcome repairJudgedByAnswers(
    const FirmwareFiles& firmware, const fs::path& compiler, const std::string& start, const Attempt& first,
    Comparison firstComparison,
    const std::function<std::optional<Attempt>(const std::vector<AnswerWithdrawal>&)>& attempt,
    const WhileWaiting& waiting) {
    // The outcome starts as the first attempt's own result, so when no round runs, that text and
    // comparison are returned unchanged.
    JudgedOutcome out;
    std::set<std::string> excluded;
    out.text = first.text;
    out.comparison = std::move(firstComparison);
    const fs::path folder = firmware.scratch("judged");
    // What judging adds to the path: the first comparison and all that follows.
    const auto started = std::chrono::steady_clock::now();
    const double firstSeconds = out.comparison.seconds;
    // Runs start from the first comparison's count; `count` adds each later comparison's runs and
    // passes the comparison through unchanged.
    int runs = out.comparison.interpreterRuns;
    auto count = [&runs](const Comparison& c) {
        runs += c.interpreterRuns;
        return c;
    };
    // Every round and trial is judged by compiling and asking the interpreter
    // again: none starts once the interpreter's time or the run's is spent.
    auto outOfTime = [&firmware] {
        // A missing shared time means each compile or run has its own limit, so that side never
        // counts as out of time.
        return (firmware.interpreterTime && firmware.interpreterTime->spent()) ||
               (firmware.compilerTime && firmware.compilerTime->runLeft() == 0);
    };
    // Rounds continue only while the latest comparison finished, and stop after kWithdrawalRounds
    // rounds.
    for (int round = 0; round < kWithdrawalRounds && out.comparison.done; ++round) {
        std::vector<AnswerWithdrawal> now;
        auto withdraw = [&](const std::string& r, const Difference& d) {
            const std::string id = identity(d, r);
            // Withdrawals of one round are kept unique by identity, key if set, else rule; a row
            // behind two differences is withdrawn once, with the first difference's reason.
            if (std::any_of(now.begin(), now.end(), [&](const AnswerWithdrawal& w) { return (w.key.empty() ? w.rule : w.key) == id; }))
                return;
            now.push_back({r,
                           "changes " + d.path + ": firmware " + describeAnswer(d.firmware, d.now) + ", now " +
                               describeAnswer(d.now, d.firmware),
                           d.repairKeys.count(r) ? id : std::string()});
        };
        for (const Difference& d : out.comparison.differences) {
            if (d.cause != Difference::Cause::Repair) continue;
            std::vector<std::string> candidates;
            for (const auto& r : d.repairs)
                if (withdrawable(d, r) && !excluded.count(identity(d, r))) candidates.push_back(r);
            // Several rows changed the object's text: the one whose withdrawal
            // alone gives the firmware's answer back is the one behind it.
            std::optional<std::string> alone;
            // Narrowing is tried only with two or more candidates: candidates are tried in order,
            // at most kNarrowingTrials of them, until one clears the difference. With three
            // candidates, if the second clears it, the third is never tried.
            for (size_t k = 0; candidates.size() > 1 && k < candidates.size() && k < kNarrowingTrials && !alone &&
                               !outOfTime();
                 ++k) {
                // Each trial adds one candidate to the withdrawals of earlier rounds only, not to
                // those chosen earlier in this round.
                std::vector<AnswerWithdrawal> trial = out.withdrawn;
                trial.push_back({candidates[k], "", d.repairKeys.count(candidates[k]) ? identity(d, candidates[k]) : ""});
                std::optional<Attempt> t = attempt(trial);
                std::optional<fs::path> tAml = t ? compileIn(compiler, firmware.compilerTime.get(), folder, t->text) : std::nullopt;
                // An attempt that fails, or whose text does not compile, just moves on to the next
                // candidate.
                if (!tAml) continue;
                const Comparison tc = count(compareRun(firmware, compiler, *tAml, start, t->text, {}, "repair", waiting));
                // A trial counts only if it finished and no difference remains at this object's
                // path; other paths may still differ.
                if (tc.done && std::none_of(tc.differences.begin(), tc.differences.end(),
                                            [&](const Difference& e) { return e.path == d.path; }))
                    alone = candidates[k];
            }
            if (alone) {
                withdraw(*alone, d);
            } else {
                // When no single candidate clears the difference, every candidate behind it is
                // withdrawn together.
                for (const auto& r : candidates) withdraw(r, d);
            }
        }
        if (now.empty()) break;
        // This round's withdrawals are dropped, not applied: the trials that chose them may have
        // been cut short.
        if (outOfTime()) {
            // The trials that would have named the row behind an answer were cut short.
            out.note = "the comparison's time ran out, so the repairs behind the answers that differ stay";
            break;
        }
        // The new exclusions are committed only after the text without them compiles, so a round
        // that is undone leaves them as they were.
        std::set<std::string> next = excluded;
        for (const auto& w : now) next.insert(w.key.empty() ? w.rule : w.key);
        std::vector<AnswerWithdrawal> all = out.withdrawn;
        all.insert(all.end(), now.begin(), now.end());
        std::optional<Attempt> b = attempt(all);
        std::optional<fs::path> bAml = b ? compileIn(compiler, firmware.compilerTime.get(), folder, b->text) : std::nullopt;
        // The round is undone: the outcome keeps the previous round's text and comparison. With
        // rows A and B the note reads "without A, B the table did not compile, so they stay".
        if (!bAml) {
            std::string rows;
            for (const auto& w : now) rows += (rows.empty() ? "" : ", ") + w.rule;
            out.note = "without " + rows + " the table did not compile, so they stay";
            break;
        }
        excluded = std::move(next);
        out.withdrawn.insert(out.withdrawn.end(), now.begin(), now.end());
        out.text = b->text;
        // The new comparison carries this attempt's trace, and its `done` decides whether another
        // round runs.
        out.comparison = count(compareRun(firmware, compiler, *bAml, start, b->text, b->traceRepairs, "repair", waiting));
    }
    out.comparison.interpreterRunsInAll = runs;
    // The total seconds are the first comparison's plus the wall time of all judging since
    // `started`.
    out.comparison.secondsInAll =
        firstSeconds + std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return out;
}

}  // namespace corvane::answers
