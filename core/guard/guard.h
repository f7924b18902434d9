// The guarded repair: the catalogue in its order, keeping only the rules whose
// effect does not raise the number of compiler errors.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/folders.h"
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

// The list of withdrawn repairs as shown after a compiler report.
std::string withdrawnReport(const GuardOutcome& outcome);

// What a compiler report says about the text it compiled.
struct CompileJudgement {
    // How far the compiler got: a report that names no error count ranks below a
    // compile stopped by syntax errors, which ranks below a complete analysis.
    enum Stage { Analysed = 0, SyntaxStopped = 1, Unreadable = 2 };
    Stage stage = Unreadable;
    long errors = 0;
    // Every error of the report in order: `key` is the error without its
    // position (number, text and object), `shown` adds the source line, `line`
    // is that line's number (0 when the report names none).
    struct Error {
        std::string key;
        std::string shown;
        long line = 0;
    };
    std::vector<Error> list;

    // Worse: a later stage, or the same stage with more errors.
    bool worseThan(const CompileJudgement& o) const {
        return stage != o.stage ? stage > o.stage : errors > o.errors;
    }
};

// Reads a report of compiling `source` (the path as given to the compiler);
// `exitStatus` other than 0 with no error counted counts as one error.
CompileJudgement judgeReport(const std::string& report, int exitStatus, const std::string& source);

}  // namespace corvane
