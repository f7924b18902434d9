// The guarded repair.
//
// The catalogue runs row after row as in the plain pass; every row that changed
// the text is one change. Changes are judged by compiling: a run of consecutive
// changes is compiled at once, and only when that run made the report worse is
// it bisected to the first change that did. That change is withdrawn when it
// raised the error count over the text before it (kept otherwise), and the rows
// after it run again on the kept text, since later rules depend on the text that
// earlier ones left.
//
// A run counts as worse than the kept text when its report ranks lower or shows
// an error the kept text's report did not have: an error count alone can hide a
// rule that breaks one place behind a rule that repairs another.
#include "app/core/guard.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <map>
#include <optional>

#include "app/core/compiler.h"
#include "app/core/runner.h"
#include "app/core/workfiles.h"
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

// The compiler's private folder: each text is written there as dsdt.dsl and
// compiled beside itself, away from the user's working folder.
class Judge {
public:
    Judge(const Folders& f, const std::string& iaslbin)
        : compiler_(compilerPath(f, iaslbin)), dir_(QDir::tempPath() + "/corvane-guard-XXXXXX") {
        if (!dir_.isValid())
            throw FileError("cannot create a scratch folder for the guarded repair: " +
                            dir_.errorString().toStdString());
        folder_ = fs::path(dir_.path().toStdString());
        source_ = folder_ / "dsdt.dsl";
    }

    CompileJudgement operator()(const std::string& text) {
        ++runs;
        writeFile(source_, withLfLineEnds(text));
        removeFile(folder_ / "dsdt.aml");
        RunResult r = runProgram(compiler_, {source_.string()}, folder_);
        return judgeReport(r.output, r.exitStatus, source_.string());
    }

    int runs = 0;

private:
    fs::path compiler_;
    QTemporaryDir dir_;
    fs::path folder_;
    fs::path source_;
};

// Does `now` keep everything `before` achieved: no lower rank, and no error that
// `before` did not have as often?
bool holdsUp(const CompileJudgement& now, const CompileJudgement& before) {
    if (now.worseThan(before)) return false;
    if (now.stage == CompileJudgement::Unreadable) return true;
    std::map<std::string_view, long> seen;
    for (const auto& e : before.list) ++seen[e.key];
    for (const auto& e : now.list)
        if (--seen[e.key] < 0) return false;
    return true;
}

// The first error of `now` that `before` did not have (as often).
std::string firstNewError(const CompileJudgement& now, const CompileJudgement& before) {
    std::map<std::string_view, long> seen;
    for (const auto& e : before.list) ++seen[e.key];
    for (const auto& e : now.list)
        if (--seen[e.key] < 0) return e.shown;
    if (!now.list.empty()) return now.list.front().shown;
    if (now.stage == CompileJudgement::Unreadable) return "the compiler's report gives no error count";
    return "the compile failed";
}

// One row that changed the text, stored as the edit it made: the span at `pos`
// that read `before` reads `after`.
struct Edit {
    size_t pos = 0;
    std::string before, after;
};

Edit editBetween(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    size_t head = 0;
    while (head < n && a[head] == b[head]) ++head;
    size_t tail = 0;
    while (tail < n - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
    return {head, a.substr(head, a.size() - head - tail), b.substr(head, b.size() - head - tail)};
}

// A row run in a sweep that left something behind: a change, log entries.
struct Step {
    size_t table = 0, row = 0;
    const char* name = "";
    std::optional<Edit> edit;
    std::vector<LogEntry> log;
};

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
        CompileJudgement base = judge_(text);
        size_t table = 0, row = 0;
        for (;;) {
            std::vector<Step> steps = sweep(text, table, row);
            std::vector<size_t> changes;  // indexes of the steps that changed the text
            for (size_t i = 0; i < steps.size(); ++i)
                if (steps[i].edit) changes.push_back(i);
            if (changes.empty()) {
                settle(steps, steps.size());
                break;
            }
            report(reached_);
            CompileJudgement whole = judge_(text);
            if (holdsUp(whole, base)) {
                settle(steps, steps.size());
                break;
            }

            // States 0..k: the text before the sweep and after each change.
            // Some change turned "holds up" into "does not": find the first one.
            size_t lo = 0, hi = changes.size(), at = hi;
            CompileJudgement loJ = base, hiJ = std::move(whole);
            while (hi - lo > 1) {
                size_t mid = lo + (hi - lo) / 2;
                moveTo(text, steps, changes, at, mid);
                report(reached_);
                CompileJudgement j = judge_(text);
                if (holdsUp(j, base)) {
                    lo = mid;
                    loJ = std::move(j);
                } else {
                    hi = mid;
                    hiJ = std::move(j);
                }
            }
            Step& culprit = steps[changes[hi - 1]];
            const bool withdraw = hiJ.worseThan(loJ);
            moveTo(text, steps, changes, at, withdraw ? lo : hi);
            settle(steps, changes[hi - 1]);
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
                report(offsets_[table] + static_cast<int>(row));
            }
        }
        return steps;
    }

    // Brings `text` from the state after change `at` to the state after change `to`.
    static void moveTo(std::string& text, const std::vector<Step>& steps, const std::vector<size_t>& changes,
                       size_t& at, size_t to) {
        for (; at > to; --at) {
            const Edit& e = *steps[changes[at - 1]].edit;
            text.replace(e.pos, e.after.size(), e.before);
        }
        for (; at < to; ++at) {
            const Edit& e = *steps[changes[at]].edit;
            text.replace(e.pos, e.before.size(), e.after);
        }
    }

    // The steps before `end` are kept: their log entries join the outcome's log.
    void settle(const std::vector<Step>& steps, size_t end) {
        for (size_t i = 0; i < end; ++i)
            for (const auto& e : steps[i].log) out_.log.push_back(e);
    }

    void report(int reached) {
        reached_ = std::max(reached_, std::min(reached, total_ - 1));
        if (progress_) progress_(std::max(reached_, 0), total_);
    }

    Judge judge_;
    std::span<const Catalogue> tables_;
    const std::function<void(int, int)>& progress_;
    std::vector<int> offsets_;
    int total_ = 0;
    int reached_ = 0;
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
