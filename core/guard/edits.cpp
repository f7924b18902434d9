// Text edits as hunks.
#include "core/guard/edits.h"

#include <algorithm>
#include <functional>
#include <string_view>

namespace corvane {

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
void applyEdit(std::string& text, const Edit& edit, bool forward) {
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

}  // namespace corvane
