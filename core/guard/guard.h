// The guarded repair: the catalogue in its order, keeping only the rules whose
// effect does not raise the number of compiler errors.
//
// The guard's pieces live beside this file, each named for its job:
// compilerreport.h reads a compiler report, judgement.h compares two reports,
// edits.h records and replays text changes, paircompiler.h compiles two texts
// at a time; guard.cpp is the search, withdrawnreport.cpp the report text.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/folders.h"
#include "core/compile/compilerreport.h"
#include "core/guard/foresight.h"
#include "repair/engine.h"

namespace corvane {

struct WithdrawnRule {
    std::string rule;        // the rule's name
    std::string firstError;  // the first compiler error its effect caused
};

struct GuardOutcome {
    std::vector<WithdrawnRule> withdrawn;
    std::vector<repair::LogEntry> log;  // rules kept that changed the text, and notes
    int compilerRuns = 0;               // how often the compiler judged a text
    // The compiler's report on the text as it is left, when the search compiled
    // that text (a later stage can start from it without compiling again).
    std::optional<CompileJudgement> report;
};

// Repairs `text` in place with the whole catalogue. `progress(done, total)`
// reports how many rows are decided for good (`done` reaches `total` at the
// end); it is called after every row run and about ten times a second while the
// compiler runs, always on the calling thread, so a window may process pending
// events in it. Compiles run in a scratch folder of
// their own, two at a time. Throws FileError when that folder cannot be made or
// written; `text` is then left as it was.
GuardOutcome guardedRepair(const Folders& f, const std::string& iaslbin, std::string& text,
                           const std::function<void(int done, int total)>& progress = {});

// The same with the tables given, run in the order given.
GuardOutcome guardedRepair(const Folders& f, const std::string& iaslbin, std::string& text,
                           std::span<const repair::Catalogue> tables,
                           const std::function<void(int done, int total)>& progress = {});

// The same, given the compiler's report on `text` as it stands (with LF line
// ends), which an earlier stage has already made: that compile is not repeated,
// and the outcome's report is `known` when the catalogue changes nothing.
GuardOutcome guardedRepair(const Folders& f, const std::string& iaslbin, std::string& text,
                           const CompileJudgement& known,
                           const std::function<void(int done, int total)>& progress = {});
GuardOutcome guardedRepair(const Folders& f, const std::string& iaslbin, std::string& text,
                           const CompileJudgement& known, std::span<const repair::Catalogue> tables,
                           const std::function<void(int done, int total)>& progress = {});

// The same, with the report on `text` when it is known, leaving out without a
// compile the effect of every row that `foresight` judges (listed as withdrawn
// with its reason).
// Rows named in `excluded` are not run at all (repairs withdrawn for another
// reason, such as changing what the table answers).
GuardOutcome guardedRepair(const Folders& f, const std::string& iaslbin, std::string& text,
                           const std::optional<CompileJudgement>& known, std::span<const repair::Catalogue> tables,
                           std::span<const ForeseenRow> foresight,
                           const std::function<void(int done, int total)>& progress = {},
                           const std::set<std::string>& excluded = {});

// The list of withdrawn repairs as shown after a compiler report.
std::string withdrawnReport(const GuardOutcome& outcome);

}  // namespace corvane
