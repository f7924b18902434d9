// Text edits as hunks: the spans that differ between two texts, applied forward
// or backward, and the positions and lines that follow a text through them.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace corvane {

// One change to a text, as a replaced span. A hunk at `a` in the older text that
// read `before` reads `after` at `b` in the newer text.
struct Hunk {
    size_t a = 0, b = 0;
    std::string before, after;
};
// Hunks in text order, not overlapping.
using Edit = std::vector<Hunk>;

// The spans that differ between `older` and `newer`: outside the common head
// and tail, lines are walked in step and resynchronised on the nearest pair of
// equal lines (or, failing that, paired one to one), so a change of many
// places yields one hunk per place.
Edit editBetween(const std::string& older, const std::string& newer);

// Makes the newer text from the older one (`forward`), or the older from the newer.
void applyEdit(std::string& text, const Edit& edit, bool forward);

// Where the given lines (numbered from 1, line ends counted as the written file
// counts them) start and end in `text`.
std::map<long, std::pair<size_t, size_t>> lineSpans(const std::string& text, std::vector<long> lines);

// Where a position of the newer text of `edit` stands in the older text: past a
// hunk it moves by what the hunk grew; inside one it goes to the start (or the
// end) of the span the hunk replaced.
size_t toOlder(const Edit& edit, size_t p, bool end);

}  // namespace corvane
