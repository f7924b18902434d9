// Repair traces (see trace.h).
#include "core/answers/trace.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <utility>

#include "core/answers/declarations.h"
#include "repair/pass.h"

namespace corvane::answers {
namespace {

// Letters, digits and the underscore; the cast keeps bytes above 127 from reaching isalnum as
// negative values.
bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string lastSegment(const std::string& path) {
    // The part after the last dot or backslash: "\_SB.BAT0._BST" gives "_BST", "\_SB" gives "_SB",
    // and a name with neither comes back whole.
    const size_t dot = path.find_last_of(".\\");
    return dot == std::string::npos ? path : path.substr(dot + 1);
}

// Name segments used in `text` (words of one to four name characters that do
// not start with a digit).
std::set<std::string> namesUsed(std::string_view text) {
    std::set<std::string> out;
    size_t p = 0;
    while (p < text.size()) {
        if (!isNameChar(text[p])) {
            ++p;
            continue;
        }
        size_t e = p;
        while (e < text.size() && isNameChar(text[e])) ++e;
        // Longer words and words led by a digit are passed over, so in "Store (0x10, BAT0)" only
        // "STORE" is too long, "0x10" is skipped and "BAT0" is kept.
        if (e - p <= 4 && !std::isdigit(static_cast<unsigned char>(text[p]))) {
            std::string w(text.substr(p, e - p));
            // Upper-cased, then trailing underscores trimmed while more than one character is
            // left: "ec0_" becomes "EC0", "__" becomes "_".
            for (char& c : w) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            while (w.size() > 1 && w.back() == '_') w.pop_back();
            out.insert(w);
        }
        p = e;
    }
    return out;
}

// Whether `word` stands in `text` as a whole name.
bool mentions(std::string_view text, const std::string& word) {
    // An empty word would be found at every position, so it matches nothing.
    if (word.empty()) return false;
    size_t p = 0;
    while ((p = text.find(word, p)) != std::string_view::npos) {
        const bool before = p == 0 || !isNameChar(text[p - 1]);
        size_t e = p + word.size();
        while (e < text.size() && text[e] == '_') ++e;  // EC0 written EC0_
        const bool after = e >= text.size() || !isNameChar(text[e]);
        if (before && after) return true;
        // Moving on by one character lets a later occurrence that overlaps this one still be
        // tried.
        ++p;
    }
    return false;
}

}  // namespace

RepairTrace traceCatalogue(const std::string& start, const std::string& repaired, const std::set<std::string>& skip) {
    RepairTrace t;
    t.start = start;
    // `before` holds the text as of the last recorded step; each row's edit is taken from it to
    // `text` as the engine leaves it.
    std::string text = start, before = start;
    repair::Engine engine(text);
    for (const repair::Catalogue& table : repair::passOrder()) {
        size_t i = 0;
        while (i < table.size()) {
            const repair::Rule& row = table[i];
            const bool isGuard = row.form == repair::Form::Guard || row.form == repair::Form::EndGuard;
            // Guard rows run even when `skip` names them; only the other rows are left out.
            if (!isGuard && skip.count(row.name)) {
                ++i;
                continue;
            }
            const size_t logged = engine.log().size();
            // The engine returns the next row to take, which need not be i + 1.
            i = engine.step(table, i);
            bool changed = false;
            // Only the log entries this step added count, and among them only those without a note
            // mark a change.
            for (size_t k = logged; k < engine.log().size(); ++k)
                if (engine.log()[k].note.empty()) changed = true;
            // A row that logs a change but leaves the text as it was records no step.
            if (changed && text != before) {
                t.steps.push_back({row.name, editBetween(before, text), {}});
                before = text;
            }
        }
    }
    // Text changed by rows whose log entries all carried a note is recorded here as one step.
    if (text != before) t.steps.push_back({"the repair catalogue", editBetween(before, text), {}});
    t.end = std::move(text);
    t.valid = t.end == repaired;
    return t;
}

void addStep(RepairTrace& trace, const std::string& repair, const std::string& text) {
    if (text == trace.end) return;
    trace.steps.push_back({repair, editBetween(trace.end, text), {}});
    trace.end = text;
}

void addChange(RepairTrace& trace, const std::string& repair, const std::string& key, size_t at, size_t length,
               const std::string& replacement) {
    // Written as `length > size - at` after checking `at`, so the sum cannot overflow; a range
    // past the end marks the trace invalid and leaves `end` as it was.
    if (at > trace.end.size() || length > trace.end.size() - at) {
        trace.valid = false;
        return;
    }
    // One change has the same position in the text before and after it.
    Hunk h{at, at, trace.end.substr(at, length), replacement};
    trace.end.replace(at, length, replacement);
    trace.steps.push_back({repair, Edit{std::move(h)}, key});
}

std::string guidedRepairKey(const std::string& repair, const std::string& before, const std::string& after) {
    return repair + '\x1f' + before + '\x1f' + after;
}

bool readGuidedRepairKey(const std::string& key, std::string& repair, std::string& before, std::string& after) {
    const size_t a = key.find('\x1f');
    // Without a first separator `b` stays npos and the key is refused; `after` takes everything
    // past the second separator.
    const size_t b = a == std::string::npos ? a : key.find('\x1f', a + 1);
    if (b == std::string::npos) return false;
    repair = key.substr(0, a);
    before = key.substr(a + 1, b - a - 1);
    after = key.substr(b + 1);
    return true;
}

std::vector<std::string> repairsBehind(const RepairTrace& trace, const std::string& path) {
    std::vector<std::string> out;
    for (const TraceStep* s : stepsBehind(trace, path)) out.push_back(s->repair);
    return out;
}

std::vector<const TraceStep*> stepsBehind(const RepairTrace& trace, const std::string& path) {
    // Spans of the final text that declare the object and what it uses.
    const auto decls = declarationsOf(trace.end);
    std::vector<std::pair<size_t, size_t>> spans;
    std::set<std::string> used;
    for (const auto& d : decls) {
        if (d.path == path) {
            spans.emplace_back(d.start, d.end);
            const auto names = namesUsed(std::string_view(trace.end).substr(d.start, d.end - d.start));
            used.insert(names.begin(), names.end());
        }
    }
    // The object's own name is taken out, so declarations of its segment elsewhere are not added.
    used.erase(lastSegment(path));
    int extra = 0;
    for (const auto& d : decls) {
        if (extra >= 64) break;
        // Matched by the last segment alone, so a Name of that segment in any scope qualifies, up
        // to 64 of them.
        if (d.kind == "Name" && used.count(lastSegment(d.path))) {
            spans.emplace_back(d.start, d.end);
            ++extra;
        }
    }
    // Back through the steps: a step whose changed text lies in a span is behind it.
    std::vector<const TraceStep*> out;
    auto add = [&out](const TraceStep& st) {
        // The walk runs from the last step back, so the step kept for each repair is its latest
        // one that touches a span.
        if (std::none_of(out.begin(), out.end(), [&](const TraceStep* o) { return o->repair == st.repair; }))
            out.push_back(&st);
    };
    for (size_t k = trace.steps.size(); k-- > 0;) {
        const Edit& e = trace.steps[k].edit;
        bool hit = false;
        for (const Hunk& h : e) {
            for (const auto& [s, t] : spans) {
                const size_t hs = h.b, he = h.b + h.after.size();
                // A hunk that adds text hits when its range overlaps the span; an empty one (a
                // pure deletion) hits when its point lies in the span, ends included: a deletion
                // at 10 hits 5..10 but not 11..20.
                if (he > hs ? (hs < t && he > s) : (hs >= s && hs <= t)) hit = true;
            }
            if (hit) break;
        }
        if (hit) add(trace.steps[k]);
        // The spans are carried back into the text before this step, so they line up with the
        // edits of the step before it.
        for (auto& [s, t] : spans) {
            s = toOlder(e, s, false);
            t = toOlder(e, t, true);
        }
    }
    // An object that the repairs took away or renamed has no declaration left:
    // the steps whose changes touch a line that mentions it are behind it.
    if (out.empty()) {
        const std::string seg = lastSegment(path);
        auto linesAround = [](const std::string& text, size_t from, size_t length) {
            // Searching from `from - 1` makes a hunk that starts just after a line break begin at
            // that line: in "ab\ncd" a hunk at 3 gives "cd".
            const size_t a = text.rfind('\n', from == 0 ? 0 : from - 1);
            const size_t s = a == std::string::npos || from == 0 ? 0 : a + 1;
            const size_t e = text.find('\n', std::min(text.size(), from + length));
            return std::string_view(text).substr(s, (e == std::string::npos ? text.size() : e) - s);
        };
        std::string text = trace.start;
        // The steps are replayed from the start, and both the lines a hunk removed and the lines
        // it wrote are searched for the name.
        for (const TraceStep& st : trace.steps) {
            std::string newer = text;
            applyEdit(newer, st.edit, true);
            for (const Hunk& h : st.edit) {
                if (mentions(linesAround(text, h.a, h.before.size()), seg) ||
                    mentions(linesAround(newer, h.b, h.after.size()), seg)) {
                    add(st);
                    break;
                }
            }
            text = std::move(newer);
        }
        // This branch already follows the order the steps ran.
        return out;
    }
    // The backward walk gathered the steps latest first.
    std::reverse(out.begin(), out.end());
    return out;
}

}  // namespace corvane::answers
