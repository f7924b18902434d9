// The compiler's private folders for a machine's tables: the SSDTs, and two
// slots where a disassembly and its compile run, two at a time, away from the
// user's working folder.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/compile/paircompiler.h"
#include "core/folders.h"
#include "core/tables/scoring.h"
#include "core/tables/tables.h"

namespace corvane {

class TableBench {
public:
    // Throws FileError when the scratch folders cannot be made. The
    // disassemblies share `budgetSeconds` from now: one may not run past it,
    // and none starts once it is spent (a crafted SSDT or a DSDT of filler
    // bytes would otherwise keep the disassembler busy for minutes, run after
    // run).
    TableBench(const Folders& f, const std::string& iaslbin, const MachineTables& t, int budgetSeconds);

    struct Attempt {
        bool ok = false;
        // Stopped after disassemblerSeconds() or at the end of the budget (or
        // not started, the budget spent): no conflict, the tables are too much for it.
        bool timedOut = false;
        std::string text;    // the disassembly
        std::string output;  // the disassembler's report
    };

    // Whether an attempt is held to the budget, or only to its own limit.
    enum class Limit { Budget, OwnOnly };

    // The DSDT disassembled in `slot` with the SSDTs `set` (indices into the
    // tables given) and the `External` lines of `declarations`.
    Attempt disassemble(int slot, const std::vector<size_t>& set, const std::string& declarations,
                        Limit limit = Limit::Budget);

    // The score of `text` compiled in `slot`; `report`, when given, receives
    // the whole report.
    TextScore compile(int slot, const std::string& text, std::optional<CompileJudgement>* report = nullptr);

    int disassemblies() const { return disassemblies_; }
    int compiles() const { return compiler_.runs; }

private:
    PairCompiler compiler_;
    std::vector<fs::path> ssdts_;
    std::vector<size_t> ssdtBytes_;
    size_t dsdtBytes_ = 0;
    std::chrono::steady_clock::time_point budgetEnds_;
    std::atomic<int> disassemblies_ = 0;  // two slots count at once
};

// Runs `a` and `b` at once on threads of their own, calling `waiting` about ten
// times a second until both have ended.
void runBoth(const std::function<void()>& a, const std::function<void()>& b, const std::function<void()>& waiting);
// Runs `a` on a thread of its own, calling `waiting` meanwhile.
void runWaiting(const std::function<void()>& a, const std::function<void()>& waiting);

}  // namespace corvane
