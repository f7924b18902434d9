// The guarded repair.
//
// The catalogue runs row after row as in the plain pass; every row that changed
// the text is one change. Changes are judged by compiling: a run of consecutive
// changes is compiled at once, and only when that run made the report worse is
// it searched for a change that did: the state before a change holds up, the
// state after it does not. That change is withdrawn when it raised the error
// count over the text before it (kept otherwise), and the rows after it run
// again on the kept text, since later rules depend on the text that earlier
// ones left.
//
// A state counts as worse than the kept text when its report ranks lower or
// shows an error the kept text's report did not have: an error count alone can
// hide a rule that breaks one place behind a rule that repairs another.
//
// Compiles are the cost, so the search is steered: two states compile at once,
// and the lines on which new errors stand point at the change that wrote them,
// whose neighbouring states are tried first.
#include "core/guard/guard.h"

#include <algorithm>
#include <optional>
#include <set>

#include "core/guard/edits.h"
#include "core/compile/judgement.h"
#include "core/compile/paircompiler.h"
#include "core/guard/foresight.h"
#include "repair/pass.h"

namespace corvane {
namespace {

using repair::Catalogue;
using repair::Engine;
using repair::LogEntry;

// A row run in a sweep that left something behind: a change, log entries.
struct Step {
    size_t table = 0, row = 0;
    const char* name = "";
    std::optional<Edit> edit;
    std::vector<LogEntry> log;
};

class GuardRun {
public:
    // `known`, when given, is the compiler's report on the text as it is
    // before the catalogue runs (an earlier stage compiled it): that text is
    // not compiled again.
    GuardRun(const Folders& f, const std::string& iaslbin, std::span<const Catalogue> tables,
             const std::function<void(int, int)>& progress, const std::string& text,
             const CompileJudgement* known, std::span<const ForeseenRow> foresight = {},
             const std::set<std::string>& excluded = {})
        : judge_(f, iaslbin), tables_(tables), progress_(progress), foresight_(foresight), excluded_(excluded) {
        if (known) {
            judge_.remember(text, *known);
            given_ = *known;
        }
        for (const Catalogue& t : tables_) {
            offsets_.push_back(total_);
            total_ += static_cast<int>(t.size());
        }
    }

    GuardOutcome run(std::string& text) {
        report(0);
        std::optional<CompileJudgement> base;
        size_t table = 0, row = 0;
        for (;;) {
            const std::string start = base ? std::string() : text;
            steps_ = sweep(text, table, row);
            changes_.clear();
            for (size_t i = 0; i < steps_.size(); ++i)
                if (steps_[i].edit) changes_.push_back(i);
            const size_t k = changes_.size();
            at_ = k;
            if (k == 0) {
                settle(steps_.size());
                if (base) out_.report = *base;
                else if (given_) out_.report = *given_;  // nothing changed: the report given still holds
                break;
            }

            // States 0..k: the text before the sweep and after each change.
            // `lo` holds up; `hi`, once known, does not: some change in between
            // turned one into the other.
            size_t lo = 0;
            std::optional<size_t> hi;
            CompileJudgement loJ, hiJ;
            std::optional<CompileJudgement> whole;  // the whole run's report, when it holds up
            if (!base) {
                // The text before the first sweep is judged beside the whole run.
                std::vector<CompileJudgement> j = judge({start, text});
                base = std::move(j[0]);
                if (!holdsUp(j[1], *base)) {
                    hi = k;
                    hiJ = std::move(j[1]);
                } else {
                    lo = k;
                    whole = std::move(j[1]);
                }
            }
            loJ = whole ? std::move(*whole) : *base;
            while (hi ? *hi - lo > 1 : lo < k) {
                std::vector<size_t> probes = hi ? choose(text, lo, *hi, hiJ, *base) : opening(lo, k);
                std::vector<std::string> texts;
                for (size_t p : probes) texts.push_back(stateText(text, p));
                std::vector<CompileJudgement> results = judge(texts);
                for (size_t i = 0; i < probes.size(); ++i) {
                    if (holdsUp(results[i], *base)) {
                        lo = probes[i];
                        loJ = std::move(results[i]);
                    } else {
                        hi = probes[i];
                        hiJ = std::move(results[i]);
                        break;
                    }
                }
            }
            if (!hi) {
                // The whole run holds up.
                moveTo(text, k);
                settle(steps_.size());
                out_.report = loJ;
                break;
            }
            Step& culprit = steps_[changes_[*hi - 1]];
            const bool withdraw = hiJ.worseThan(loJ);
            moveTo(text, withdraw ? lo : *hi);
            settle(changes_[*hi - 1]);
            if (withdraw) {
                for (const auto& e : culprit.log)
                    if (!e.note.empty()) out_.log.push_back(e);
                out_.withdrawn.push_back({culprit.name, firstNewError(hiJ, loJ)});
                base = std::move(loJ);
            } else {
                for (const auto& e : culprit.log) out_.log.push_back(e);
                base = std::move(hiJ);
            }
            table = culprit.table;
            row = culprit.row + 1;
            std::erase_if(suspects_, [&](int r) { return r <= rowIndex(culprit); });
            report(rowIndex(culprit) + 1);
        }
        out_.compilerRuns = judge_.runs;
        if (progress_) progress_(total_, total_);
        return std::move(out_);
    }

private:
    // Runs every row from (table, row) to the end on `text`, recording what changed.
    std::vector<Step> sweep(std::string& text, size_t table, size_t row) {
        std::vector<Step> steps;
        Engine engine(text);
        std::string last = text;
        for (; table < tables_.size(); ++table, row = 0) {
            const Catalogue rows = tables_[table];
            while (row < rows.size()) {
                if (excluded_.count(rows[row].name) && rows[row].form != repair::Form::Guard &&
                    rows[row].form != repair::Form::EndGuard) {
                    ++row;  // withdrawn before the search began
                    continue;
                }
                size_t logged = engine.log().size();
                size_t next = engine.step(rows, row);
                if (engine.log().size() > logged && text != last && leaveOut(rows[row].name, last, text)) {
                    engine.text() = last;
                    row = next;
                    continue;
                }
                if (engine.log().size() > logged) {
                    Step s{table, row, rows[row].name, std::nullopt,
                           {engine.log().begin() + static_cast<std::ptrdiff_t>(logged), engine.log().end()}};
                    if (text != last) {
                        s.edit = editBetween(last, text);
                        last = text;
                    }
                    steps.push_back(std::move(s));
                }
                row = next;
                report(settled_);
            }
        }
        return steps;
    }

    // Is the effect of this row one the foresight judges, without a compile,
    // to leave out? The first time, it is listed as withdrawn.
    bool leaveOut(const char* rule, const std::string& before, const std::string& after) {
        const ForeseenRow* f = foreseen(foresight_, rule);
        if (!f) return false;
        std::optional<std::string> reason = f->judge(before, after);
        if (!reason) return false;
        if (leftOut_.insert(rule).second) out_.withdrawn.push_back({rule, std::move(*reason)});
        return true;
    }

    // The states to compile first in a sweep after a withdrawal, when nothing
    // past `lo` is known yet: rows that wrote the lines of new errors in earlier
    // sweeps often do so again, so the states around the first such change go
    // first; the whole run fills a free slot.
    std::vector<size_t> opening(size_t lo, size_t k) {
        std::vector<size_t> probes;
        for (size_t c = lo + 1; c <= k; ++c) {
            if (suspects_.count(rowIndex(steps_[changes_[c - 1]]))) {
                if (c - 1 > lo) probes.push_back(c - 1);
                probes.push_back(c);
                break;
            }
        }
        if (probes.size() < PairCompiler::kSlots && (probes.empty() || probes.back() != k)) probes.push_back(k);
        return probes;
    }

    // The states to compile next, inside (lo, hi), at most one per slot. When
    // the new errors at `hi` stand on lines that one change wrote, the states
    // just before and after the earliest such change are the likely boundary;
    // otherwise the interval is split in three.
    std::vector<size_t> choose(std::string& text, size_t lo, size_t hi, const CompileJudgement& hiJ,
                               const CompileJudgement& base) {
        std::vector<size_t> probes;
        auto add = [&](size_t p) {
            if (p > lo && p < hi && std::find(probes.begin(), probes.end(), p) == probes.end()) probes.push_back(p);
        };
        std::vector<size_t> writers = linesWrittenBy(text, lo, hi, hiJ, base);
        for (size_t c : writers) suspects_.insert(rowIndex(steps_[changes_[c - 1]]));
        if (!writers.empty()) {
            size_t g = writers.front();
            add(g - 1);
            add(g);
            // A free slot bisects the side the guess leaves open.
            if (probes.size() < PairCompiler::kSlots) add(g - 1 > lo + 1 ? lo + (g - 1 - lo) / 2 : g + (hi - g) / 2);
        } else {
            add(lo + (hi - lo) / 3);
            add(lo + 2 * (hi - lo) / 3);
            add(lo + (hi - lo) / 2);
        }
        std::sort(probes.begin(), probes.end());
        if (probes.size() > PairCompiler::kSlots) probes.resize(PairCompiler::kSlots);
        return probes;
    }

    // The changes in (lo, hi] that first wrote a line on which a new error of
    // `hiJ` stands, in order. The earliest writer is the better guess: the last
    // rows of the catalogue touch many lines to restore what earlier rows left.
    std::vector<size_t> linesWrittenBy(std::string& text, size_t lo, size_t hi, const CompileJudgement& hiJ,
                                       const CompileJudgement& base) {
        std::vector<long> lines;
        for (const auto* e : newErrors(hiJ, base))
            if (e->line > 0) lines.push_back(e->line);
        std::set<size_t> writers;
        if (lines.empty()) return {};
        moveTo(text, hi);
        for (const auto& [line, span] : lineSpans(text, lines)) {
            // Follow the line back through the changes, latest first; where a
            // change wrote into it, it continues as the span that change replaced.
            size_t a = span.first, b = span.second, first = 0;
            for (size_t c = hi; c > lo; --c) {
                const Edit& edit = *steps_[changes_[c - 1]].edit;
                for (const Hunk& h : edit)
                    if (a <= h.b + h.after.size() && b >= h.b) first = c;
                a = toOlder(edit, a, false);
                b = toOlder(edit, b, true);
            }
            if (first) writers.insert(first);
        }
        return {writers.begin(), writers.end()};
    }

    int rowIndex(const Step& s) const { return offsets_[s.table] + static_cast<int>(s.row); }

    std::vector<CompileJudgement> judge(const std::vector<std::string>& texts) {
        return judge_(texts, [this] { report(settled_); });
    }

    std::string stateText(std::string& text, size_t state) {
        moveTo(text, state);
        return text;
    }

    // Brings `text` from the state after change `at_` to the state after change `to`.
    void moveTo(std::string& text, size_t to) {
        for (; at_ > to; --at_) applyEdit(text, *steps_[changes_[at_ - 1]].edit, false);
        for (; at_ < to; ++at_) applyEdit(text, *steps_[changes_[at_]].edit, true);
    }

    // The steps before `end` are kept: their log entries join the outcome's log.
    void settle(size_t end) {
        for (size_t i = 0; i < end; ++i)
            for (const auto& e : steps_[i].log) out_.log.push_back(e);
    }

    // Rows before `done` are decided for good.
    void report(int done) {
        settled_ = std::max(settled_, std::min(done, total_ - 1));
        if (progress_) progress_(std::max(settled_, 0), total_);
    }

    PairCompiler judge_;
    std::span<const Catalogue> tables_;
    const std::function<void(int, int)>& progress_;
    std::vector<int> offsets_;
    int total_ = 0;
    int settled_ = 0;
    std::vector<Step> steps_;      // the current sweep
    std::vector<size_t> changes_;  // indexes of its steps that changed the text
    size_t at_ = 0;                // the state the text is in
    std::set<int> suspects_;       // rows that wrote the lines of new errors
    GuardOutcome out_;
    std::optional<CompileJudgement> given_;  // the report on the text before the first sweep
    std::span<const ForeseenRow> foresight_;
    std::set<std::string> leftOut_;          // rows the foresight left out so far
    std::set<std::string> excluded_;         // rows not run at all
};

}  // namespace

GuardOutcome guardedRepair(const Folders& f, const std::string& iaslbin, std::string& text,
                           std::span<const Catalogue> tables, const std::function<void(int, int)>& progress) {
    // Work on a copy: a failure half-way leaves the caller's text as it was.
    std::string work = text;
    GuardOutcome o = GuardRun(f, iaslbin, tables, progress, work, nullptr).run(work);
    text = std::move(work);
    return o;
}

GuardOutcome guardedRepair(const Folders& f, const std::string& iaslbin, std::string& text,
                           const CompileJudgement& known, std::span<const Catalogue> tables,
                           const std::function<void(int, int)>& progress) {
    std::string work = text;
    GuardOutcome o = GuardRun(f, iaslbin, tables, progress, work, &known).run(work);
    text = std::move(work);
    return o;
}

GuardOutcome guardedRepair(const Folders& f, const std::string& iaslbin, std::string& text,
                           const CompileJudgement& known, const std::function<void(int, int)>& progress) {
    return guardedRepair(f, iaslbin, text, known, repair::passOrder(), progress);
}

GuardOutcome guardedRepair(const Folders& f, const std::string& iaslbin, std::string& text,
                           const std::function<void(int, int)>& progress) {
    return guardedRepair(f, iaslbin, text, repair::passOrder(), progress);
}

GuardOutcome guardedRepair(const Folders& f, const std::string& iaslbin, std::string& text,
                           const std::optional<CompileJudgement>& known, std::span<const Catalogue> tables,
                           std::span<const ForeseenRow> foresight, const std::function<void(int, int)>& progress,
                           const std::set<std::string>& excluded) {
    std::string work = text;
    GuardOutcome o = GuardRun(f, iaslbin, tables, progress, work, known ? &*known : nullptr, foresight, excluded).run(work);
    text = std::move(work);
    return o;
}

}  // namespace corvane
