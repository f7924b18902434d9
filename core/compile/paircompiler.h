// The compiler in private folders, two texts at a time: each text is written as
// dsdt.dsl into a scratch folder of its own and compiled beside itself, away
// from the user's working folder, and its report is read.
#pragma once

#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/folders.h"
#include "core/compile/compilerreport.h"

namespace corvane {

class PairCompiler {
public:
    static constexpr size_t kSlots = 2;

    // Throws FileError when the scratch folders cannot be made. `purpose` names
    // the work in that message ("the guarded repair"), `scratchName` the
    // scratch folder in the temporary folder.
    PairCompiler(const Folders& f, const std::string& iaslbin, const std::string& purpose = "the guarded repair",
                 const std::string& scratchName = "corvane-guard");

    // Judges every text, at most kSlots at a time (compiles draw on the run's
    // compiler time, see Folders::compilerTime; a compile stopped for time
    // throws CompilerOutOfTime); `waiting` is called about
    // ten times a second while the compiler runs. A text whose report is
    // already known (see remember) is not compiled again.
    std::vector<CompileJudgement> operator()(const std::vector<std::string>& texts,
                                             const std::function<void()>& waiting);

    // Takes `judgement` as the report on `text` (as this compiler would write
    // it, with LF line ends), so that judging that text compiles nothing: the
    // compiler gives the same report on the same text every time.
    void remember(const std::string& text, CompileJudgement judgement);

    // One text in one slot's folder, now; two threads may each use a slot of
    // their own at once. The folder may hold other files of the same work
    // (a table to disassemble): only dsdt.dsl and dsdt.aml are replaced.
    CompileJudgement compileIn(size_t slot, const std::string& text);
    const fs::path& slotFolder(size_t slot) const { return folders_[slot]; }
    // The scratch folder that holds the slots.
    fs::path scratchFolder() const;
    const fs::path& compiler() const { return compiler_; }

    std::atomic<int> runs = 0;  // texts compiled so far
    // Texts compiled by every pair-compiler of the process so far.
    static long totalRuns();

private:
    CompileJudgement compile(const std::string& text, const fs::path& folder) const;

    fs::path compiler_;
    std::shared_ptr<CompilerTime> time_;
    QTemporaryDir dir_;
    std::vector<fs::path> folders_;
    std::unordered_map<std::string, CompileJudgement> known_;  // by text
};

}  // namespace corvane
