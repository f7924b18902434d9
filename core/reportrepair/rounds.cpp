// Rounds of repairs read from the compiler's report.
//
// A round compiles nothing new at its start: the report of the text it starts
// from is known (the first round's from a compile of its own). Each error the
// report lists is offered to the rows registered for its number; the changes
// proposed are kept apart (a change that overlaps one already taken waits for
// the next round, a change already taken once is not taken twice). All of a
// round's repairs are compiled as one batch; only when the batch is no
// progress is each row's share judged on its own, two at a time, the rows
// that address the most errors first. A row's share that is no progress is
// split once in halves: a half that is progress is kept, one that is not is
// withdrawn whole, and a row whose halves both fail is withdrawn for the
// table. A repair withdrawn once is not offered again.
//
// The rounds stop when the text compiles, when a round keeps nothing, after a
// bounded number of rounds, or when the table's compile budget is spent.
#include "core/reportrepair/rounds.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>

#include "core/compile/judgement.h"
#include "core/compile/paircompiler.h"
#include "core/workfiles.h"

namespace corvane {
namespace {

using reportrepair::Blocks;
using reportrepair::Change;
using reportrepair::Lines;
using reportrepair::Place;
using reportrepair::Row;

// A row's proposal for one error.
struct Repair {
    const Row* row = nullptr;
    std::vector<Change> changes;  // sorted, not overlapping
};

// The whole lines a change touches, before and after it.
ReportRepairEntry describe(const std::string& text, const Lines& lines, const Repair& r, const Change& c, int round) {
    ReportRepairEntry e;
    e.repair = r.row->name;
    e.round = round;
    e.line = lines.lineAt(c.at);
    const size_t from = lines.start(e.line);
    const size_t to = c.length ? lines.end(lines.lineAt(c.at + c.length - 1)) : lines.end(e.line);
    const size_t stop = std::max(to, c.at + c.length);
    e.before = text.substr(from, stop - from);
    e.after = text.substr(from, c.at - from) + c.text + text.substr(c.at + c.length, stop - c.at - c.length);
    e.at = c.at;
    e.length = c.length;
    e.replacement = c.text;
    return e;
}

// `text` with the changes of the given repairs.
std::string withRepairs(const std::string& text, const std::vector<const Repair*>& repairs) {
    std::vector<const Change*> all;
    for (const Repair* r : repairs)
        for (const Change& c : r->changes) all.push_back(&c);
    // Insertions go before a change that starts at the same place.
    std::stable_sort(all.begin(), all.end(), [](const Change* a, const Change* b) {
        return a->at != b->at ? a->at < b->at : (a->length == 0 && b->length != 0);
    });
    std::string out;
    out.reserve(text.size());
    size_t last = 0;
    for (const Change* c : all) {
        out.append(text, last, c->at - last);
        out.append(c->text);
        last = c->at + c->length;
    }
    out.append(text, last, std::string::npos);
    return out;
}

class Rounds {
public:
    Rounds(const Folders& f, const std::string& iaslbin, std::span<const Row> rows, int maxRounds, int budget,
           const std::function<void(int, int)>& progress, const std::vector<LeftOutRepair>& leaveOut)
        : compiler_(f, iaslbin, "the report-guided repair"),
          rows_(rows),
          maxRounds_(maxRounds),
          budget_(budget),
          progress_(progress),
          leaveOut_(leaveOut) {}

    ReportRepairOutcome run(std::string& text, const std::optional<CompileJudgement>& known) {
        tick(0);
        for (const LeftOutRepair& l : leaveOut_) {
            ReportRepairEntry e;
            e.repair = l.repair;
            e.before = l.before;
            e.after = l.after;
            e.reason = l.reason;
            out_.withdrawn.push_back(std::move(e));
            ++out_.withdrawnChanges;
        }
        CompileJudgement now = known ? *known : compile({text}).front();
        int round = 0;
        while (round < maxRounds_ && !compilesClean(now) && !out_.budgetSpent) {
            ++round;
            const Lines lines(text);
            const Blocks blocks(text);
            std::vector<Repair> offered = collect(text, lines, blocks, now);
            if (offered.empty()) break;
            out_.rounds = round;
            std::vector<const Repair*> kept;
            resolve(text, lines, offered, now, kept, round);
            tick(round);
            if (kept.empty()) break;
            for (const Repair* r : kept)
                for (const Change& c : r->changes) out_.applied.push_back(describe(text, lines, *r, c, round));
            text = withRepairs(text, kept);
        }
        out_.last = std::move(now);
        out_.compilerRuns = compiler_.runs;
        if (progress_) progress_(maxRounds_, maxRounds_);
        return std::move(out_);
    }

private:
    static bool compilesClean(const CompileJudgement& j) {
        return j.stage == CompileJudgement::Analysed && j.errors == 0;
    }

    // Every error's first proposal that does not collide with one taken before.
    std::vector<Repair> collect(const std::string& text, const Lines& lines, const Blocks& blocks,
                                const CompileJudgement& report) {
        std::vector<Repair> out;
        std::vector<std::pair<size_t, size_t>> taken;  // spans changed so far, as [start, end]
        for (const auto& error : report.list) {
            const Place place{text, lines, blocks, error, report};
            for (const Row& row : rows_) {
                if (row.error != error.number || withdrawnRows_.count(&row)) continue;
                std::vector<Change> changes = row.repair(place);
                if (changes.empty()) continue;
                std::sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) { return a.at < b.at; });
                if (!valid(text, changes)) continue;
                const Repair r{&row, std::move(changes)};
                if (refused_.count(signature(text, r)) || leftOut(text, lines, r)) continue;
                bool same = std::any_of(out.begin(), out.end(), [&](const Repair& o) { return o.changes == r.changes; });
                if (same) break;
                bool overlaps = false;
                for (const Change& c : r.changes)
                    for (auto [s, e] : taken)
                        if (collide(c.at, c.at + c.length, s, e)) overlaps = true;
                if (overlaps) break;
                for (const Change& c : r.changes) taken.emplace_back(c.at, c.at + c.length);
                out.push_back(r);
                break;
            }
        }
        return out;
    }

    // Whether a change of the repair is one of those to leave out.
    bool leftOut(const std::string& text, const Lines& lines, const Repair& r) const {
        if (leaveOut_.empty()) return false;
        for (const Change& c : r.changes) {
            const ReportRepairEntry e = describe(text, lines, r, c, 0);
            for (const LeftOutRepair& l : leaveOut_)
                if (l.repair == e.repair && l.before == e.before && l.after == e.after) return true;
        }
        return false;
    }

    // Do two spans collide? Insertions at one place do not (they keep their order).
    static bool collide(size_t a, size_t ae, size_t b, size_t be) {
        if (a == ae && b == be) return false;
        if (a == ae) return b < a && a < be;
        if (b == be) return a < b && b < ae;
        return a < be && b < ae;
    }

    static bool valid(const std::string& text, const std::vector<Change>& changes) {
        size_t end = 0;
        for (const Change& c : changes) {
            if (c.at < end || c.at + c.length > text.size()) return false;
            end = c.at + c.length;
            if (c.length == 0 && c.text.empty()) return false;
        }
        return true;
    }

    // What identifies a repair across rounds, where line numbers shift: the
    // row, and for each change the text around it, what it replaces and with what.
    static std::string signature(const std::string& text, const Repair& r) {
        constexpr size_t kAround = 64;
        std::string s = r.row->name;
        for (const Change& c : r.changes) {
            const size_t from = c.at > kAround ? c.at - kAround : 0;
            const size_t to = std::min(text.size(), c.at + c.length + kAround);
            s += "\x1f" + text.substr(from, c.at - from) + "\x1e" + text.substr(c.at, c.length) + "\x1e" +
                 text.substr(c.at + c.length, to - c.at - c.length) + "\x1d" + c.text;
        }
        return s;
    }

    // A set of repairs judged together: a row's repairs, or half of them.
    struct Group {
        std::vector<const Repair*> repairs;
        bool half = false;  // half of a row's repairs that failed together
    };

    // Finds the repairs to keep. The whole batch first; when it is no
    // progress, each row's repairs together, the rows that address the most
    // errors first, two at a time; a row that is no progress is split once in
    // halves. A half that is no progress is withdrawn as a whole; when both
    // halves are, the row is withdrawn for this table. Places are never tried
    // one by one, save where a row proposed only one.
    void resolve(const std::string& text, const Lines& lines, const std::vector<Repair>& offered,
                 CompileJudgement& now, std::vector<const Repair*>& kept, int round) {
        std::vector<const Repair*> all;
        for (const Repair& r : offered) all.push_back(&r);
        std::deque<Group> pending;
        std::map<const Row*, std::vector<const Repair*>> byRow;
        for (const Repair* r : all) byRow[r->row].push_back(r);
        if (byRow.size() == 1) {
            // The batch is one row's repairs: the row's own batch.
            pending.push_back({all, false});
        } else {
            if (!affordable(1)) return;
            CompileJudgement whole = compile({withRepairs(text, all)}).front();
            if (isProgress(whole, now)) {
                kept = all;
                now = std::move(whole);
                return;
            }
            std::vector<Group> rows;
            for (auto& [row, repairs] : byRow) rows.push_back({repairs, false});
            // Where the errors are: syntax errors hide the rest, then the rows
            // that address the most errors.
            std::stable_sort(rows.begin(), rows.end(), [](const Group& a, const Group& b) {
                const bool sa = a.repairs.front()->row->error == kSyntaxError;
                const bool sb = b.repairs.front()->row->error == kSyntaxError;
                if (sa != sb) return sa;
                return a.repairs.size() > b.repairs.size();
            });
            pending.assign(rows.begin(), rows.end());
        }
        std::map<const Row*, int> failedHalves;
        while (!pending.empty()) {
            std::vector<Group> groups;
            while (!pending.empty() && groups.size() < PairCompiler::kSlots) {
                groups.push_back(std::move(pending.front()));
                pending.pop_front();
            }
            const size_t room = affordable(groups.size());
            if (room == 0) return;
            for (size_t i = room; i < groups.size(); ++i) pending.push_front(std::move(groups[i]));
            groups.resize(room);
            std::vector<std::string> texts;
            for (const auto& g : groups) {
                std::vector<const Repair*> with = kept;
                with.insert(with.end(), g.repairs.begin(), g.repairs.end());
                texts.push_back(withRepairs(text, with));
            }
            std::vector<CompileJudgement> results = compile(texts);
            // Every group of the pair was compiled on the same kept repairs.
            const CompileJudgement base = now;
            bool keptOne = false;
            std::vector<Group> again;
            for (size_t i = 0; i < groups.size(); ++i) {
                Group& g = groups[i];
                const Row* row = g.repairs.front()->row;
                if (isProgress(results[i], base)) {
                    if (!keptOne) {
                        kept.insert(kept.end(), g.repairs.begin(), g.repairs.end());
                        now = std::move(results[i]);
                        keptOne = true;
                    } else {
                        // Progress on its own, but judged beside the other group: once more on top of it.
                        again.push_back(std::move(g));
                    }
                } else if (g.half || g.repairs.size() == 1) {
                    withdraw(text, lines, g.repairs, results[i], base, round);
                    if (g.half && ++failedHalves[row] == 2) {
                        withdrawnRows_.insert(row);
                        out_.withdrawnRows.push_back(row->name);
                    }
                } else {
                    const size_t half = g.repairs.size() / 2;
                    again.push_back({{g.repairs.begin(), g.repairs.begin() + static_cast<std::ptrdiff_t>(half)}, true});
                    again.push_back({{g.repairs.begin() + static_cast<std::ptrdiff_t>(half), g.repairs.end()}, true});
                }
            }
            for (auto it = again.rbegin(); it != again.rend(); ++it) pending.push_front(std::move(*it));
        }
    }

    // Withdraws repairs that were no progress together: they are not offered
    // again. The log shows the first few places of a group and counts the rest.
    void withdraw(const std::string& text, const Lines& lines, const std::vector<const Repair*>& group,
                  const CompileJudgement& result, const CompileJudgement& base, int round) {
        std::string reason = firstNewError(result, base);
        if (newErrors(result, base).empty() && result.stage != CompileJudgement::Unreadable)
            reason = "no fewer errors (" + std::to_string(result.errors) + ")";
        size_t shown = 0;
        for (const Repair* r : group) {
            refused_.insert(signature(text, *r));
            for (const Change& c : r->changes) {
                ++out_.withdrawnChanges;
                if (shown++ >= kShownPerGroup) continue;
                ReportRepairEntry e = describe(text, lines, *r, c, round);
                e.reason = reason;
                out_.withdrawn.push_back(std::move(e));
            }
        }
        if (shown > kShownPerGroup) {
            ReportRepairEntry e;
            e.repair = group.front()->row->name;
            e.round = round;
            e.reason = "and " + std::to_string(shown - kShownPerGroup) + " more changes withdrawn with these";
            out_.withdrawn.push_back(std::move(e));
        }
    }

    // How many of `wanted` compiles the budget still allows; when none, the
    // rounds stop.
    size_t affordable(size_t wanted) {
        const int left = budget_ - compiler_.runs;
        if (left <= 0) {
            out_.budgetSpent = true;
            return 0;
        }
        return std::min(wanted, static_cast<size_t>(left));
    }

    std::vector<CompileJudgement> compile(const std::vector<std::string>& texts) {
        return compiler_(texts, [this] { tick(round_); });
    }

    void tick(int round) {
        round_ = round;
        if (progress_) progress_(std::min(round, maxRounds_), maxRounds_);
    }

    // At most this many withdrawn changes of one group are shown in the log.
    static constexpr size_t kShownPerGroup = 8;

    PairCompiler compiler_;
    std::span<const Row> rows_;
    int maxRounds_;
    int budget_;
    std::set<const Row*> withdrawnRows_;  // rows withdrawn for this table
    const std::function<void(int, int)>& progress_;
    int round_ = 0;
    std::set<std::string> refused_;
    const std::vector<LeftOutRepair>& leaveOut_;
    ReportRepairOutcome out_;
};

// At most this many lines of a changed span are shown; the rest are counted.
constexpr int kShownLines = 8;

void appendLines(std::string& s, const std::string& lines, const char* mark) {
    if (lines.empty()) {
        s += std::string("      ") + mark + " (nothing)\n";
        return;
    }
    int shown = 0, total = 0;
    for (size_t i = 0; i < lines.size();) {
        size_t nl = lines.find('\n', i);
        size_t end = nl == std::string::npos ? lines.size() : nl;
        ++total;
        if (shown < kShownLines) {
            s += std::string("      ") + mark + " " + lines.substr(i, end - i) + "\n";
            ++shown;
        }
        i = end + 1;
    }
    if (total > shown) s += "      " + std::string(mark) + " … " + std::to_string(total - shown) + " more lines\n";
}

}  // namespace

ReportRepairOutcome repairFromReports(const Folders& f, const std::string& iaslbin, std::string& text,
                                      std::span<const Row> rows, int maxRounds,
                                      const std::function<void(int, int)>& progress,
                                      const std::optional<CompileJudgement>& known, int budget,
                                      const std::vector<LeftOutRepair>& leaveOut) {
    // Work on a copy: a failure half-way leaves the caller's text as it was.
    std::string work = withLfLineEnds(text);
    // A known report was made from the text as the compiler reads it, with LF line ends: from `work`.
    ReportRepairOutcome o = Rounds(f, iaslbin, rows, maxRounds, budget, progress, leaveOut).run(work, known);
    text = std::move(work);
    return o;
}

ReportRepairOutcome repairFromReports(const Folders& f, const std::string& iaslbin, std::string& text,
                                      const std::function<void(int, int)>& progress) {
    return repairFromReports(f, iaslbin, text, reportrepair::kRows, kReportRounds, progress);
}

ReportRepairOutcome repairFromKnownReport(const Folders& f, const std::string& iaslbin, std::string& text,
                                          const std::optional<CompileJudgement>& known,
                                          const std::function<void(int, int)>& progress) {
    return repairFromReports(f, iaslbin, text, reportrepair::kRows, kReportRounds, progress, known);
}

std::string ReportRepairEntry::label() const {
    return repair + ", line " + std::to_string(line) + " (round " + std::to_string(round) + ")";
}

std::string reportRepairLog(const ReportRepairOutcome& o) {
    if (o.applied.empty() && o.withdrawn.empty()) return {};
    std::string s = "\nRepairs read from the compiler's report (lines as numbered in each round's text):\n";
    for (const auto& e : o.applied) {
        s += "  " + e.repair + ", line " + std::to_string(e.line) + " (round " + std::to_string(e.round) + ")\n";
        appendLines(s, e.before, "-");
        appendLines(s, e.after, "+");
    }
    if (!o.withdrawn.empty()) {
        s += "Withdrawn repairs read from the report:\n";
        for (const auto& e : o.withdrawn) {
            if (e.line == 0) {
                // A group's count, or a repair left out from the start.
                s += "  " + e.repair + ": " + e.reason + "\n";
                if (!e.before.empty() || !e.after.empty()) {
                    appendLines(s, e.before, "-");
                    appendLines(s, e.after, "+");
                }
                continue;
            }
            s += "  " + e.repair + ", line " + std::to_string(e.line) + ": " + e.reason + "\n";
            appendLines(s, e.before, "-");
            appendLines(s, e.after, "+");
        }
    }
    for (const auto& r : o.withdrawnRows)
        s += "Withdrawn for this table: " + r + " (no progress as a batch, nor as halves)\n";
    if (o.budgetSpent) s += "The rounds stopped: this table's compile budget is spent.\n";
    return s;
}

}  // namespace corvane
