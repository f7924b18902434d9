// The compiler in private folders, two texts at a time.
#include "core/compile/paircompiler.h"

#include <QDir>
#include <QFile>

#include <chrono>
#include <future>
#include <memory>

#include "core/acpitable.h"
#include "core/compile/compilertime.h"
#include "core/compiler.h"
#include "core/runner.h"
#include "core/workfiles.h"

namespace corvane {
namespace {
// Counts compiles made by every PairCompiler in the process. It is atomic because `compile` runs
// both on the async threads of operator() and on the caller threads of compileIn.
std::atomic<long> allRuns = 0;
}  // namespace

long PairCompiler::totalRuns() { return allRuns; }

// Makes one scratch folder under the temporary folder, with a random suffix in place of XXXXXX,
// and one subfolder per slot inside it, named "1" and "2". Two slots therefore never share
// dsdt.dsl or dsdt.aml. Any failure throws FileError with `purpose` in its message. The
// QTemporaryDir removes the whole tree when this object goes.
PairCompiler::PairCompiler(const Folders& f, const std::string& iaslbin, const std::string& purpose,
                           const std::string& scratchName)
    : compiler_(compilerPath(f, iaslbin)),
      time_(f.compilerTime),
      dir_(QDir::tempPath() + "/" + QString::fromStdString(scratchName) + "-XXXXXX") {
    if (!dir_.isValid())
        throw FileError("cannot create a scratch folder for " + purpose + ": " + dir_.errorString().toStdString());
    for (size_t i = 0; i < kSlots; ++i) {
        fs::path folder = scratchFolder() / std::to_string(i + 1);
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) throw FileError("cannot create " + folder.string() + ": " + ec.message());
        folders_.push_back(folder);
    }
}

// Remembered texts are copied straight into `out`. The rest are compiled in batches of kSlots,
// where the batch's n-th text uses the n-th slot folder. For example, five unknown texts run as
// {0,1}, then {2,3}, then {4}. Each batch is collected before the next starts, because the next
// one reuses the same folders. New reports are not added to known_; only remember does that.
std::vector<CompileJudgement> PairCompiler::operator()(const std::vector<std::string>& texts,
                                                       const std::function<void()>& waiting) {
    std::vector<CompileJudgement> out(texts.size());
    std::vector<size_t> todo;  // the texts whose report is not known yet
    for (size_t i = 0; i < texts.size(); ++i) {
        auto it = known_.find(texts[i]);
        if (it != known_.end()) out[i] = it->second;
        else todo.push_back(i);
    }
    for (size_t first = 0; first < todo.size(); first += kSlots) {
        std::vector<std::future<CompileJudgement>> running;
        for (size_t i = first; i < todo.size() && i < first + kSlots; ++i) {
            ++runs;
            running.push_back(std::async(std::launch::async, [this, &text = texts[todo[i]], folder = folders_[i - first]] {
                return compile(text, folder);
            }));
        }
        for (size_t r = 0; r < running.size(); ++r) {
            // Futures are awaited in order. A slow first slot therefore delays reading an already
            // finished second one, while `waiting` still runs every 100 ms.
            while (running[r].wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
                if (waiting) waiting();
            // An exception thrown inside compile, such as CompilerOutOfTime, is rethrown here by
            // get().
            out[todo[first + r]] = running[r].get();
        }
    }
    return out;
}

fs::path PairCompiler::scratchFolder() const { return fs::path(QFile::encodeName(dir_.path()).toStdString()); }

// Skips the cache. folders_.at throws std::out_of_range for a slot of kSlots or more.
CompileJudgement PairCompiler::compileIn(size_t slot, const std::string& text) {
    ++runs;
    return compile(text, folders_.at(slot));
}

void PairCompiler::remember(const std::string& text, CompileJudgement judgement) {
    known_.insert_or_assign(text, std::move(judgement));
}

// Writes the text with LF line ends as the slot's dsdt.dsl and deletes any older dsdt.aml, so an
// earlier table cannot pass for this run's. It then runs the compiler on the shared compiler time
// and judges the output. Two calls must not use one folder at once, since both write the same two
// files.
CompileJudgement PairCompiler::compile(const std::string& text, const fs::path& folder) const {
    ++allRuns;
    const WorkingFiles files(folder);
    const fs::path source = files.source();
    const std::string written = withLfLineEnds(text);
    writeFile(source, written);
    removeFile(files.table());
    RunResult r = runCompiler(compiler_, source, folder, time_.get());
    if (r.exitStatus == kTimedOut) {
        // Every further trial would take as long: the trials end here.
        std::string why = lastLine(r.output);
        // Drops a final period so the reason reads well inside the parentheses; "Stopped." becomes
        // "(Stopped)".
        if (!why.empty() && why.back() == '.') why.pop_back();
        throw CompilerOutOfTime("the compiler ran out of time (" + (why.empty() ? "it was stopped" : why) + ")");
    }
    CompileJudgement j = judgeReport(r.output, r.exitStatus, source.string());
    // Kept whole, so that a later compile of the same text under the same
    // name (the run's final one) can be taken from here.
    auto run = std::make_shared<CompileRun>();
    run->digest = textDigest(written);
    run->exitStatus = r.exitStatus;
    // The table is read only after exit status 0, up to kLargestTable bytes. A failed compile
    // keeps its digest, status and output with an empty table, and compileWorkingTextOnly replays
    // that as a failure.
    if (r.exitStatus == 0) {
        try {
            run->table = readFile(files.table(), kLargestTable);
        } catch (const FileError&) {
            run.reset();  // no table to take: a later compile runs the compiler
        }
    }
    if (run) {
        run->output = std::move(r.output);
        j.run = std::move(run);
    }
    return j;
}

}  // namespace corvane
