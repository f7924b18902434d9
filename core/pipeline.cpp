// The stages of a run and the engine that runs them (see pipeline.h).
#include "core/pipeline.h"

#include <algorithm>
#include <future>
#include <memory>

#include "core/acquire.h"
#include "core/answers/judged.h"
#include "core/compile/compilertime.h"
#include "core/compile/paircompiler.h"
#include "core/guard/guard.h"
#include "core/outputs.h"
#include "core/shownname.h"
#include "core/tables/acquisition.h"
#include "core/thorough.h"
#include "core/untouched.h"
#include "core/workfiles.h"
#include "repair/pass.h"

namespace corvane {

namespace {

// The repairs a run kept, for the report after the compiler's: shown whatever
// the verdict, beside the list of those it withdrew.
std::string appliedReport(const std::vector<repair::LogEntry>& log) {
    std::string applied;
    for (const auto& e : log)
        if (e.note.empty() && e.changes > 0)
            applied += "    " + e.rule + " (" + std::to_string(e.changes) + (e.changes == 1 ? " place)\n" : " places)\n");
    return applied.empty() ? std::string() : "Applied repairs:\n" + applied + "\n";
}

}  // namespace

std::string RunOutcome::windowReport() const {
    if (end == End::Undisassembled) return "The table could not be disassembled.\n" + shortenReport(disassemblerOutput);
    // What the user should know about the input (it was a working file, ...),
    // as the command line says it before the verdict.
    std::string inputNotes;
    for (const auto& n : notes) inputNotes += "Note: " + n + "\n";
    if (!repairFailure.empty())
        return "The repair stopped: " + repairFailure + "\n\n" + inputNotes + appliedReport(log) + tablesReport +
               repairLog;
    std::string report = compileReport;
    if (!notice.empty()) report += "\n" + notice + "\n";
    if (!inputNotes.empty()) report += "\n" + inputNotes;
    report += withdrawn;
    if (!tablesReport.empty()) report += "\n" + appliedReport(log) + tablesReport + repairLog;
    if (!answers.empty()) report += "\n" + answers;
    return report;
}

void RunState::end(RunOutcome::End how, const std::string& error, const std::string& message) {
    ended = true;
    outcome.end = how;
    outcome.error = error;
    outcome.message = message;
}

void RunState::progress(int done, int total) {
    sink.progress(done, total, int(PairCompiler::totalRuns() - compilesAtStart));
}

namespace {

using From = RunRequest::From;

bool thorough(const RunState& s) { return s.request.mode == RepairMode::Thorough; }
bool going(const RunState& s) { return !s.ended; }

// Compiler programs and input that a run needs, and outputs that replace
// nothing it reads or keeps, before anything is touched.
void check(RunState& s) {
    const RunRequest& r = s.request;
    const fs::path compiler = compilerPath(r.folders, r.iaslbin);
    std::error_code ec;
    if (!fs::exists(compiler, ec)) return s.end(RunOutcome::End::Refused, "the compiler " + shownName(compiler) + " is missing");
    if (r.from == From::File && !fs::is_regular_file(r.input, ec) && !fs::is_directory(r.input, ec))
        return s.end(RunOutcome::End::Refused, shownName(r.input) + " is not a readable file");
    std::vector<RunOutput> outputs;
    if (r.sourceOutput) outputs.push_back({"-o", *r.sourceOutput});
    if (r.archiveOutput) outputs.push_back({"--override", *r.archiveOutput});
    const std::vector<fs::path> inputs = r.from == From::File       ? inputFiles(r.input)
                                         : r.from == From::Firmware ? firmwareInputFiles(r.input)
                                                                    : std::vector<fs::path>{};
    s.outcome.inputs = inputs;
    if (r.from == From::Written)
        if (const std::string why = includeProblem(r.text); !why.empty())
            return s.end(RunOutcome::End::Refused, "the text is not compiled: " + why);
    if (std::string why = outputProblem(outputs, inputs, r.folders.working); !why.empty())
        return s.end(RunOutcome::End::Refused, why);
}

// The firmware's SSDTs, and its DSDT as a compiled table beside the
// disassembly the registry acquisition keeps, so that a later thorough repair
// of the untouched copy has the machine's tables.
void keepFirmwareTables(RunState& s) {
    MachineTables t = readFirmwareTables(s.request.input);
    if (!t.found()) return;
    writeFile(s.request.folders.files().untouchedTable(), t.dsdt.bytes);
    keepSsdts(s.request.folders, t.ssdts);
    s.tables = std::move(t);
}

// The plain and guarded runs: the DSDT alone, disassembled into the working text.
void acquire(RunState& s) {
    const RunRequest& r = s.request;
    Acquisition a;
    if (r.from == From::Untouched) {
        UntouchedSource u = loadUntouchedSource(r.folders, r.iaslbin);
        if (!u.found) return s.end(RunOutcome::End::Refused, u.error);
        s.text = std::move(u.text);
        s.tables = readWorkingTables(r.folders);
        return;
    }
    a = r.from == From::Firmware ? acquireFirmware(r.folders, r.iaslbin, s.text, r.input)
                                 : acquireInput(r.folders, r.iaslbin, r.input, s.text);
    if (!a.error.empty()) return s.end(RunOutcome::End::Refused, a.error);
    if (!a.notice.empty()) {
        s.outcome.notes.push_back(a.notice);
        s.sink.note(a.notice);
    }
    if (a.disassembled && a.disassemblerStatus != 0) {
        s.outcome.disassemblerOutput = a.disassemblerOutput;
        s.outcome.repairable = false;
        return s.end(RunOutcome::End::Undisassembled, "the table could not be disassembled");
    }
    if (r.from == From::Firmware) keepFirmwareTables(s);
    else s.tables = readWorkingTables(r.folders);
}

// The thorough run: the machine's tables, kept in the working folder.
void readTables(RunState& s) {
    const RunRequest& r = s.request;
    MachineTables t = r.from == From::Firmware ? readFirmwareTables(r.input)
                      : r.from == From::File   ? readMachineTables(r.input)
                                               : readWorkingTables(r.folders);
    if (!t.found()) {
        s.outcome.notes = t.notes;
        return s.end(RunOutcome::End::Refused, t.error);
    }
    s.tables = std::move(t);
}

// Once the disassembler has read the DSDT: the tables' untouched copies in
// the working folder, in place of the last results.
void keepTables(RunState& s) { keepMachineTables(s.request.folders, s.tables); }

void plainPass(RunState& s) {
    s.disassembly = s.text;  // what the repairs start from
    std::string work = s.text;
    s.outcome.log = repair::runPass(work);
    s.text = std::move(work);
    for (const auto& e : s.outcome.log)
        if (e.note.empty() && e.changes > 0) s.sink.repaired(e.rule, std::to_string(e.changes) + " places");
}

void guardedPass(RunState& s) {
    if (s.disassembly.empty()) s.disassembly = s.text;  // what the repairs start from
    std::set<std::string> excluded;
    for (const auto& w : s.withdrawnBefore) excluded.insert(w.rule);
    GuardOutcome o = guardedRepair(s.request.folders, s.request.iaslbin, s.text, std::nullopt, repair::passOrder(), {},
                                   [&s](int done, int total) { s.progress(done, total); }, excluded);
    for (const auto& w : o.withdrawn) s.catalogueWithdrawn.insert(w.rule);
    s.catalogueWithdrawn.insert(excluded.begin(), excluded.end());
    s.afterCatalogue = s.text;
    o.withdrawn.insert(o.withdrawn.begin(), s.withdrawnBefore.begin(), s.withdrawnBefore.end());
    s.outcome.log = o.log;
    s.outcome.withdrawn = withdrawnReport(o);
    for (const auto& e : o.log)
        if (e.note.empty() && e.changes > 0) s.sink.repaired(e.rule, std::to_string(e.changes) + " places");
}

// Waits for the new table's disassembly and takes it as the working text,
// unless a later stage has replaced the text it was made for.
void settleReload(RunState& s) {
    if (!s.reload.valid()) return;
    ReloadedText r = s.reload.get();
    if (s.text != s.reloadFor) return;
    takeReload(s.compile, s.text, std::move(r));
    s.outcome.notice = s.compile.notice;
    s.reloadFor.clear();
}

void write(RunState& s) {
    settleReload(s);  // its disassembly writes dsdt.dsl too
    try {
        writeWorkingText(s.request.folders, s.text);
    } catch (const FileError& e) {
        s.end(RunOutcome::End::Stopped, e.what(),
              std::string("The repaired table could not be written, so it was not compiled:\n") + e.what());
    }
}

// The compile the repair stages already made of the text as written, when
// it can stand for the final one: same compiler, same text, and a source with
// nothing that reads other files beside it.
const CompileRun* knownCompile(const RunState& s) {
    if (!thorough(s) || !s.request.reloadText || !s.lastReport || !s.lastReport->run) return nullptr;
    if (s.tables.kind == MachineTables::Kind::Source) return nullptr;
    if (s.lastReport->run->digest != textDigest(withLfLineEnds(s.text))) return nullptr;
    return s.lastReport->run.get();
}

void compile(RunState& s) {
    settleReload(s);
    s.outcome.source = s.text;
    s.progress(0, 0);
    s.compile = s.request.reloadText ? compileWorkingTextOnly(s.request.folders, s.request.iaslbin, knownCompile(s))
                                     : compileHacked(s.request.folders, s.request.iaslbin);
    if (s.request.reloadText && s.compile.success) {
        // The new table is disassembled again beside the stages after this
        // one (they only read it); the run takes the text before its verdict.
        s.reloadFor = s.text;
        s.reload = std::async(std::launch::async, [f = s.request.folders, iaslbin = s.request.iaslbin] {
            return reloadCompiledText(f, iaslbin);
        });
    }
    s.outcome.end = s.compile.success ? RunOutcome::End::Compiled : RunOutcome::End::NotCompiled;
    s.outcome.compileReport = s.compile.report;
    s.outcome.notice = s.compile.notice;
    if (s.compile.success) {
        try {
            s.outcome.table = readFile(s.request.folders.files().table());
        } catch (const FileError&) {
            // Nothing to save: the window's save button stays disabled.
        }
    }
}

// The repair stages once more from the disassembly, with the catalogue rows
// of `withdrawals` left out: their state, or nothing when they stopped.
std::unique_ptr<RunState> repairWithout(const RunState& s, RunSink& quiet,
                                        const std::vector<answers::AnswerWithdrawal>& withdrawals) {
    auto t = std::make_unique<RunState>(RunState{.request = s.request, .sink = quiet});
    t->tables = s.tables;
    t->text = s.disassembly;
    t->disassembly = s.disassembly;
    t->reportLines.assign(s.reportLines.begin(),
                          s.reportLines.begin() + long(std::min(s.disassemblyReportLines, s.reportLines.size())));
    t->disassemblyReportLines = t->reportLines.size();
    for (const auto& w : withdrawals) {
        LeftOutRepair l;
        if (w.key.empty()) {
            t->withdrawnBefore.push_back({w.rule, w.reason});
        } else if (answers::readGuidedRepairKey(w.key, l.repair, l.before, l.after)) {
            l.reason = w.reason;
            t->guidedLeftOut.push_back(std::move(l));
        }
    }
    if (thorough(s)) {
        t->lastReport.reset();
        guardedCatalogue(*t);
        if (!t->ended) compilerGuidedRepairs(*t);
    } else {
        guardedPass(*t);
    }
    if (t->ended) return nullptr;
    return t;
}

// Adds the compiler-guided changes to a trace that ends at the text they
// started from: each change a step of its own, under the name the repair log
// shows it by. A round's changes were made at once on its text, so they are
// added from the last place back to the first.
void addGuidedChanges(answers::RepairTrace& t, const std::vector<ReportRepairEntry>& applied) {
    // The rounds read the text with LF line ends.
    if (t.end.find('\r') != std::string::npos) t.valid = false;
    size_t i = 0;
    while (i < applied.size() && t.valid) {
        size_t j = i;
        while (j < applied.size() && applied[j].round == applied[i].round) ++j;
        std::vector<const ReportRepairEntry*> round;
        for (size_t k = i; k < j; ++k) round.push_back(&applied[k]);
        // In the order the round applied them: by place, an insertion before a
        // change that starts at the same place.
        std::stable_sort(round.begin(), round.end(), [](const ReportRepairEntry* a, const ReportRepairEntry* b) {
            return a->at != b->at ? a->at < b->at : (a->length == 0 && b->length != 0);
        });
        for (auto it = round.rbegin(); it != round.rend() && t.valid; ++it) {
            const ReportRepairEntry& e = **it;
            answers::addChange(t, e.label(), answers::guidedRepairKey(e.repair, e.before, e.after), e.at, e.length,
                               e.replacement);
        }
        i = j;
    }
}

// How the repairs of a run changed its text, row by row (made only when a
// difference is to be put down to its repairs).
std::function<answers::RepairTrace()> traceOf(const RunState& s) {
    // The repaired text as it went to the compiler (a compile leaves the new
    // table's disassembly as the working text).
    const std::string& text = s.outcome.source.empty() ? s.text : s.outcome.source;
    if (s.request.mode == RepairMode::Plain)
        return [start = s.disassembly, text] { return answers::traceCatalogue(start, text); };
    std::string label;
    if (s.guidedRepairs.size() == 1) {
        label = s.guidedRepairs[0];
    } else {
        for (const auto& r : s.guidedRepairs) label += (label.empty() ? "" : ", ") + r;
        label = "a compiler-guided repair (" + label + ")";
    }
    return [start = s.disassembly, after = s.afterCatalogue, skip = s.catalogueWithdrawn, applied = s.guidedApplied,
            label, text] {
        answers::RepairTrace t = answers::traceCatalogue(start, after, skip);
        if (t.valid && text != after) {
            const answers::RepairTrace catalogue = t;
            addGuidedChanges(t, applied);
            if (!t.valid || t.end != text) {
                // The changes do not lead to the text: all of them as one step.
                t = catalogue;
                answers::addStep(t, label, text);
            }
            t.valid = t.end == text;
        }
        return t;
    };
}

// Tells the run's sink how far a repeated repair is, and nothing else.
class ProgressOnly : public RunSink {
public:
    explicit ProgressOnly(RunState& s) : s_(s) {}
    void progress(int done, int total, int) override { s_.progress(done, total); }

private:
    RunState& s_;
};

// The compiled table's answers against the firmware's. The guarded paths
// withdraw the catalogue rows that change an answer and repair and compile
// again without them.
void compareAnswers(RunState& s) {
    // A written text (the hack window's) is compared with the untouched copy
    // and the SSDTs kept beside it; its differences are listed, not judged.
    const bool written = s.request.from == From::Written;
    answers::FirmwareFiles firmware(written ? readWorkingTables(s.request.folders) : s.tables);
    firmware.compilerTime = s.request.folders.compilerTime;
    const CompilerTime& run = *s.request.folders.compilerTime;
    const int seconds = std::min(s.request.answerSeconds, run.runLeft());
    if (seconds < 1) {
        answers::Comparison none;
        none.problem = "the run had used its " + std::to_string(run.runSeconds()) +
                       " seconds before it, which left no time to ask the interpreter";
        s.outcome.answers = answers::comparisonReport(none);
        return;
    }
    firmware.interpreterTime = std::make_shared<answers::InterpreterTime>(seconds, run.runLeft());
    const fs::path compiler = compilerPath(s.request.folders, s.request.iaslbin);
    auto waiting = [&s] { s.progress(0, 0); };
    std::string note;  // a withdrawal that had to be undone
    answers::Comparison c =
        answers::compareRun(firmware, compiler, s.request.folders.files().table(), s.disassembly, s.outcome.source,
                            written ? std::function<answers::RepairTrace()>() : traceOf(s),
                            written ? "hack" : "repair", waiting);
    if (!written && s.request.mode != RepairMode::Plain && c.done && answers::changesAnswersByRepairs(c)) {
        ProgressOnly quiet(s);
        std::vector<std::unique_ptr<RunState>> made;
        auto attempt = [&](const std::vector<answers::AnswerWithdrawal>& w) -> std::optional<answers::Attempt> {
            auto t = repairWithout(s, quiet, w);
            if (!t) return std::nullopt;
            made.push_back(std::move(t));
            return answers::Attempt{made.back()->text, traceOf(*made.back())};
        };
        answers::JudgedOutcome j = answers::repairJudgedByAnswers(
            firmware, compiler, s.disassembly, answers::Attempt{s.outcome.source, traceOf(s)}, std::move(c), attempt,
            waiting);
        c = std::move(j.comparison);
        note = j.note;
        for (auto& t : made) {
            if (t->text != j.text || j.text == s.outcome.source) continue;
            // The repair without those rows: its text, log and reports replace
            // the first ones, and it is compiled into the working folder.
            s.text = t->text;
            s.outcome.log = t->outcome.log;
            s.outcome.withdrawn = t->outcome.withdrawn;
            s.outcome.repairLog = t->outcome.repairLog;
            s.reportLines = t->reportLines;
            s.lastReport = t->lastReport;  // its rounds' compile of that text, taken as the compile
            write(s);
            if (!s.ended) compile(s);
            break;
        }
    }
    s.outcome.answers = (note.empty() ? std::string() : "Note: " + note + "\n") + answers::comparisonReport(c);
    s.outcome.answersDetail = answers::comparisonDetail(c);
}

bool compiledOnly(const RunState& s) { return going(s) && s.outcome.end == RunOutcome::End::Compiled; }

bool repairs(const RunState& s) { return going(s) && s.request.from != From::Written; }
bool plainOrGuarded(const RunState& s) { return repairs(s) && !thorough(s); }
bool plainOnly(const RunState& s) { return repairs(s) && s.request.mode == RepairMode::Plain; }
bool guardedOnly(const RunState& s) { return repairs(s) && s.request.mode == RepairMode::Guarded; }
bool thoroughOnly(const RunState& s) { return repairs(s) && thorough(s); }
bool thoroughFromInput(const RunState& s) { return thoroughOnly(s) && s.request.from != From::Untouched; }

constexpr RunStage kStages[] = {
    {"check", "makes sure the compiler program and the input are there", going, check},
    {"acquire", "keeps the untouched copy and disassembles the DSDT alone into the working text", plainOrGuarded,
     acquire},
    {"read tables", "reads the machine's DSDT and SSDTs", thoroughOnly, readTables},
    {"repair pass", "runs the repair catalogue on the working text", plainOnly, plainPass},
    {"guarded repair", "runs the repair catalogue, withdrawing every row that adds compiler errors", guardedOnly,
     guardedPass},
    {"machine disassembly", "disassembles the DSDT with the machine's SSDTs and inferred argument counts",
     thoroughOnly, machineDisassembly},
    {"keep tables", "clears the working folder and keeps the untouched copies of the machine's tables",
     thoroughFromInput, keepTables},
    {"guarded catalogue", "runs the repair catalogue, withdrawing every repair that adds compiler errors",
     thoroughOnly, guardedCatalogue},
    {"compiler-guided repairs", "repairs what the compiler's report names, keeping only what lowers its errors",
     thoroughOnly, compilerGuidedRepairs},
    {"write", "writes the repaired text as dsdt.dsl with LF line ends", repairs, write},
    {"compile", "compiles dsdt.dsl and takes the verdict from the compiler's exit status", going, compile},
    {"compare answers",
     "asks the firmware's tables and the new table the same questions in the AML interpreter and compares the "
     "answers; the guarded paths withdraw a catalogue row that changes one",
     compiledOnly, compareAnswers},
};

}  // namespace

std::span<const RunStage> runStages() { return kStages; }

RunOutcome runPipeline(const RunRequest& given, RunSink& sink, std::span<const RunStage> stages) {
    // The run's compiles share one clock, so that no text, however slow to
    // compile, keeps the run going for long.
    RunRequest request = given;
    request.folders.compilerTime = std::make_shared<CompilerTime>(given.compileSeconds);
    RunState s{.request = request, .sink = sink};
    if (request.from == From::Written) s.text = request.text;
    s.compilesAtStart = PairCompiler::totalRuns();
    const int count = int(stages.size());
    for (int i = 0; i < count; ++i) {
        const RunStage& stage = stages[size_t(i)];
        if (!s.ended && sink.stopRequested()) s.end(RunOutcome::End::Stopped, "the run was stopped", "The run was stopped.");
        if (!stage.applies(s)) continue;
        sink.stageStarted(stage.name, stage.description, i, count);
        try {
            stage.run(s);
        } catch (const std::exception& e) {
            if (!s.ended)
                s.end(RunOutcome::End::Stopped, e.what(), std::string("The ") + stage.name + " stopped: " + e.what());
        }
        if (s.ended && s.outcome.stage.empty()) s.outcome.stage = stage.name;
    }
    settleReload(s);
    for (const auto& line : s.reportLines) s.outcome.tablesReport += line + "\n";
    s.outcome.text = std::move(s.text);
    sink.finished(s.outcome);
    return std::move(s.outcome);
}

}  // namespace corvane
