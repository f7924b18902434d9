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

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <future>
#include <limits>
#include <map>
#include <optional>
#include <set>

#include "core/compiler.h"
#include "core/runner.h"
#include "core/workfiles.h"
#include "repair/pass.h"
#include "repair/regex.h"

namespace corvane {
namespace {

using repair::Catalogue;
using repair::Engine;
using repair::LogEntry;

// Collapses white-space runs to one blank and drops the caret that points at
// the column, so that an error reads the same wherever it stands.
std::string plainMessage(std::string_view s) {
    std::string out;
    bool blank = false;
    for (char c : s) {
        if (c == '^') c = ' ';
        if (std::isspace(static_cast<unsigned char>(c))) {
            blank = !out.empty();
            continue;
        }
        if (blank) out.push_back(' ');
        blank = false;
        out.push_back(c);
    }
    return out;
}

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// "Error    6126 - ..." : the word, blanks, the error number.
bool isErrorLine(std::string_view line) {
    if (!startsWith(line, "Error ")) return false;
    size_t i = 5;
    while (i < line.size() && line[i] == ' ') ++i;
    return i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]));
}

// The compiler's private folders: each text is written to one of them as
// dsdt.dsl and compiled beside itself, away from the user's working folder.
// Two texts compile at once, one per folder.
class Judge {
public:
    static constexpr size_t kSlots = 2;

    Judge(const Folders& f, const std::string& iaslbin)
        : compiler_(compilerPath(f, iaslbin)), dir_(QDir::tempPath() + "/corvane-guard-XXXXXX") {
        if (!dir_.isValid())
            throw FileError("cannot create a scratch folder for the guarded repair: " +
                            dir_.errorString().toStdString());
        for (size_t i = 0; i < kSlots; ++i) {
            fs::path folder = fs::path(dir_.path().toStdString()) / std::to_string(i + 1);
            std::error_code ec;
            fs::create_directories(folder, ec);
            if (ec) throw FileError("cannot create " + folder.string() + ": " + ec.message());
            folders_.push_back(folder);
        }
    }

    // Judges every text, at most kSlots at a time; `waiting` is called about
    // ten times a second while the compiler runs.
    std::vector<CompileJudgement> operator()(const std::vector<std::string>& texts,
                                             const std::function<void()>& waiting) {
        std::vector<CompileJudgement> out;
        for (size_t first = 0; first < texts.size(); first += kSlots) {
            std::vector<std::future<CompileJudgement>> running;
            for (size_t i = first; i < texts.size() && i < first + kSlots; ++i) {
                ++runs;
                running.push_back(std::async(std::launch::async, [this, &text = texts[i], folder = folders_[i - first]] {
                    return compile(text, folder);
                }));
            }
            for (auto& r : running) {
                while (r.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
                    if (waiting) waiting();
                out.push_back(r.get());
            }
        }
        return out;
    }

    int runs = 0;

private:
    CompileJudgement compile(const std::string& text, const fs::path& folder) const {
        const fs::path source = folder / "dsdt.dsl";
        writeFile(source, withLfLineEnds(text));
        removeFile(folder / "dsdt.aml");
        RunResult r = runProgram(compiler_, {source.string()}, folder);
        return judgeReport(r.output, r.exitStatus, source.string());
    }

    fs::path compiler_;
    QTemporaryDir dir_;
    std::vector<fs::path> folders_;
};

// The errors of `now` that `before` did not have (as often), in report order.
std::vector<const CompileJudgement::Error*> newErrors(const CompileJudgement& now, const CompileJudgement& before) {
    std::map<std::string_view, long> seen;
    for (const auto& e : before.list) ++seen[e.key];
    std::vector<const CompileJudgement::Error*> out;
    for (const auto& e : now.list)
        if (--seen[e.key] < 0) out.push_back(&e);
    return out;
}

// Does `now` keep everything `before` achieved: no lower rank, and no error that
// `before` did not have as often?
bool holdsUp(const CompileJudgement& now, const CompileJudgement& before) {
    if (now.worseThan(before)) return false;
    return now.stage == CompileJudgement::Unreadable || newErrors(now, before).empty();
}

// The first error of `now` that `before` did not have.
std::string firstNewError(const CompileJudgement& now, const CompileJudgement& before) {
    auto fresh = newErrors(now, before);
    if (!fresh.empty()) return fresh.front()->shown;
    if (!now.list.empty()) return now.list.front().shown;
    if (now.stage == CompileJudgement::Unreadable) return "the compiler's report gives no error count";
    return "the compile failed";
}

// One row's change to the text, as the spans it replaced. A hunk at `a` in the
// older text that read `before` reads `after` at `b` in the newer text.
struct Hunk {
    size_t a = 0, b = 0;
    std::string before, after;
};
using Edit = std::vector<Hunk>;

// The spans that differ between `older` and `newer`: outside the common head
// and tail, lines are walked in step and resynchronised on the nearest pair of
// equal lines (or, failing that, paired one to one), so a rule that rewrote many
// places yields one hunk per place.
Edit editBetween(const std::string& older, const std::string& newer) {
    const size_t n = std::min(older.size(), newer.size());
    size_t head = 0;
    while (head < n && older[head] == newer[head]) ++head;
    size_t tail = 0;
    while (tail < n - head && older[older.size() - 1 - tail] == newer[newer.size() - 1 - tail]) ++tail;
    const std::string_view ra(older.data() + head, older.size() - head - tail);
    const std::string_view rb(newer.data() + head, newer.size() - head - tail);

    Edit edit;
    auto hunk = [&](size_t a0, size_t a1, size_t b0, size_t b1) {
        edit.push_back({head + a0, head + b0, std::string(ra.substr(a0, a1 - a0)), std::string(rb.substr(b0, b1 - b0))});
    };
    constexpr size_t kSmall = 4096;
    if (ra.size() < kSmall && rb.size() < kSmall) {
        hunk(0, ra.size(), 0, rb.size());
        return edit;
    }
    struct Lines {
        std::vector<size_t> start;  // one more than lines: the end
        std::vector<size_t> hash;
        std::string_view text;
        explicit Lines(std::string_view t) : text(t) {
            size_t i = 0;
            while (i < t.size()) {
                size_t nl = t.find('\n', i);
                size_t e = nl == std::string_view::npos ? t.size() : nl + 1;
                start.push_back(i);
                hash.push_back(std::hash<std::string_view>{}(t.substr(i, e - i)));
                i = e;
            }
            start.push_back(t.size());
        }
        size_t count() const { return hash.size(); }
        std::string_view line(size_t k) const { return text.substr(start[k], start[k + 1] - start[k]); }
    };
    const Lines la(ra), lb(rb);
    auto same = [&](size_t i, size_t j) { return la.hash[i] == lb.hash[j] && la.line(i) == lb.line(j); };
    // A pair of lines that agree, followed by another (or the end), anchors a resync.
    auto anchor = [&](size_t i, size_t j) {
        if (!same(i, j)) return false;
        return i + 1 == la.count() || j + 1 == lb.count() || same(i + 1, j + 1);
    };
    constexpr size_t kReach = 64;
    size_t i = 0, j = 0;
    while (i < la.count() && j < lb.count()) {
        if (same(i, j)) {
            ++i, ++j;
            continue;
        }
        bool found = false;
        for (size_t s = 1; s <= kReach && !found; ++s) {
            for (size_t x = 0; x <= s; ++x) {
                size_t y = s - x;
                if (i + x < la.count() && j + y < lb.count() && anchor(i + x, j + y)) {
                    hunk(la.start[i], la.start[i + x], lb.start[j], lb.start[j + y]);
                    i += x, j += y;
                    found = true;
                    break;
                }
            }
        }
        if (!found) {
            // A long run of rewritten lines: take this pair as one rewritten line.
            hunk(la.start[i], la.start[i + 1], lb.start[j], lb.start[j + 1]);
            ++i, ++j;
        }
    }
    if (i < la.count() || j < lb.count()) hunk(la.start[i], ra.size(), lb.start[j], rb.size());
    return edit;
}

// The newer text from the older one (`forward`), or the older from the newer.
void apply(std::string& text, const Edit& edit, bool forward) {
    if (edit.size() == 1) {
        const Hunk& h = edit.front();
        if (forward) text.replace(h.a, h.before.size(), h.after);
        else text.replace(h.b, h.after.size(), h.before);
        return;
    }
    std::string out;
    out.reserve(text.size() + 64);
    size_t last = 0;
    for (const Hunk& h : edit) {
        size_t at = forward ? h.a : h.b;
        const std::string& was = forward ? h.before : h.after;
        out.append(text, last, at - last);
        out.append(forward ? h.after : h.before);
        last = at + was.size();
    }
    out.append(text, last, std::string::npos);
    text.swap(out);
}

// A row run in a sweep that left something behind: a change, log entries.
struct Step {
    size_t table = 0, row = 0;
    const char* name = "";
    std::optional<Edit> edit;
    std::vector<LogEntry> log;
};

// Where the given lines (numbered from 1, line ends counted as the written file
// counts them) start and end in `text`.
std::map<long, std::pair<size_t, size_t>> lineSpans(const std::string& text, std::vector<long> lines) {
    std::map<long, std::pair<size_t, size_t>> out;
    std::sort(lines.begin(), lines.end());
    long line = 1;
    size_t start = 0, i = 0;
    auto want = lines.begin();
    while (want != lines.end() && i <= text.size()) {
        bool end = i == text.size() || text[i] == '\n' || text[i] == '\r';
        if (!end) {
            ++i;
            continue;
        }
        while (want != lines.end() && *want < line) ++want;
        if (want != lines.end() && *want == line) out[line] = {start, i};
        if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
        start = ++i;
        ++line;
    }
    return out;
}

// Where a position of the newer text of `edit` stands in the older text: past a
// hunk it moves by what the hunk grew; inside one it goes to the start (or the
// end) of the span the hunk replaced.
size_t toOlder(const Edit& edit, size_t p, bool end) {
    long shift = 0;
    for (const Hunk& h : edit) {
        if (p >= h.b + h.after.size()) {
            shift += static_cast<long>(h.after.size()) - static_cast<long>(h.before.size());
            continue;
        }
        if (p >= h.b) return end ? h.a + h.before.size() : h.a;
        break;
    }
    return static_cast<size_t>(static_cast<long>(p) - shift);
}

class GuardRun {
public:
    GuardRun(const Folders& f, const std::string& iaslbin, std::span<const Catalogue> tables,
             const std::function<void(int, int)>& progress)
        : judge_(f, iaslbin), tables_(tables), progress_(progress) {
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
                break;
            }

            // States 0..k: the text before the sweep and after each change.
            // `lo` holds up; `hi`, once known, does not: some change in between
            // turned one into the other.
            size_t lo = 0;
            std::optional<size_t> hi;
            CompileJudgement loJ, hiJ;
            if (!base) {
                // The text before the first sweep is judged beside the whole run.
                std::vector<CompileJudgement> j = judge({start, text});
                base = std::move(j[0]);
                if (!holdsUp(j[1], *base)) {
                    hi = k;
                    hiJ = std::move(j[1]);
                } else {
                    lo = k;
                }
            }
            loJ = *base;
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
                size_t logged = engine.log().size();
                size_t next = engine.step(rows, row);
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
        if (probes.size() < Judge::kSlots && (probes.empty() || probes.back() != k)) probes.push_back(k);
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
            if (probes.size() < Judge::kSlots) add(g - 1 > lo + 1 ? lo + (g - 1 - lo) / 2 : g + (hi - g) / 2);
        } else {
            add(lo + (hi - lo) / 3);
            add(lo + 2 * (hi - lo) / 3);
            add(lo + (hi - lo) / 2);
        }
        std::sort(probes.begin(), probes.end());
        if (probes.size() > Judge::kSlots) probes.resize(Judge::kSlots);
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
        for (; at_ > to; --at_) apply(text, *steps_[changes_[at_ - 1]].edit, false);
        for (; at_ < to; ++at_) apply(text, *steps_[changes_[at_]].edit, true);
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

    Judge judge_;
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
};

}  // namespace

CompileJudgement judgeReport(const std::string& report, int exitStatus, const std::string& source) {
    CompileJudgement j;
    static const repair::Regex summary("Compilation (?:complete|successful|failed)\\.\\s+(\\d+)\\s+Errors?");
    repair::Match m;
    if (summary.find(report, 0, m) == repair::Regex::Result::Found) {
        j.stage = report.find("parser-detected syntax error") != std::string::npos ? CompileJudgement::SyntaxStopped
                                                                                    : CompileJudgement::Analysed;
        std::string_view digits = m.group(1);
        if (std::from_chars(digits.data(), digits.data() + digits.size(), j.errors).ec != std::errc{})
            j.errors = std::numeric_limits<long>::max();
    } else if (exitStatus == 0) {
        // A compile that succeeded needs no count to be read.
        j.stage = CompileJudgement::Analysed;
    }
    if (exitStatus != 0 && j.stage != CompileJudgement::Unreadable && j.errors == 0) j.errors = 1;

    const std::string name = fs::path(source).filename().string();
    std::string_view rest = report, previous;
    while (!rest.empty()) {
        size_t nl = rest.find('\n');
        std::string_view line = rest.substr(0, nl);
        rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (isErrorLine(line)) {
            CompileJudgement::Error e;
            e.key = plainMessage(line);
            e.shown = e.key;
            // The line before names the source line: "FILE   LINE:   text", the
            // file as the compiler was given it, or its bare name.
            std::string_view file = !source.empty() && startsWith(previous, source) ? std::string_view(source)
                                    : !name.empty() && startsWith(previous, name)    ? std::string_view(name)
                                                                                     : std::string_view{};
            if (!file.empty()) {
                std::string_view at = previous.substr(file.size());
                size_t colon = at.find(':');
                if (colon != std::string_view::npos) {
                    std::string number = plainMessage(at.substr(0, colon));
                    std::string code = plainMessage(at.substr(colon + 1));
                    bool numbered = !number.empty() && std::all_of(number.begin(), number.end(), [](char c) {
                        return std::isdigit(static_cast<unsigned char>(c));
                    });
                    if (numbered) std::from_chars(number.data(), number.data() + number.size(), e.line);
                    if (numbered && !code.empty()) e.shown += " [line " + number + ": " + code + "]";
                }
            }
            j.list.push_back(std::move(e));
        }
        previous = line;
    }
    return j;
}

GuardOutcome guardedRepair(const Folders& f, const std::string& iaslbin, std::string& text,
                           std::span<const Catalogue> tables, const std::function<void(int, int)>& progress) {
    // Work on a copy: a failure half-way leaves the caller's text as it was.
    std::string work = text;
    GuardOutcome o = GuardRun(f, iaslbin, tables, progress).run(work);
    text = std::move(work);
    return o;
}

GuardOutcome guardedRepair(const Folders& f, const std::string& iaslbin, std::string& text,
                           const std::function<void(int, int)>& progress) {
    return guardedRepair(f, iaslbin, text, repair::passOrder(), progress);
}

std::string withdrawnReport(const GuardOutcome& outcome) {
    if (outcome.withdrawn.empty()) return {};
    std::string s = "\nWithdrawn repairs:\n";
    for (const auto& w : outcome.withdrawn) s += "  " + w.rule + ": " + w.firstError + "\n";
    return s;
}

}  // namespace corvane
