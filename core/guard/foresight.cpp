// Rows judged without a compile (see foresight.h).
#include "core/guard/foresight.h"

#include <algorithm>

#include "core/guard/edits.h"

namespace corvane {
namespace {

// The first line the row changed, as "line N: before -> after" (blanks folded).
std::string firstChange(const std::string& before, const std::string& after) {
    // Only the first hunk is described. Equal texts give an empty string, so the caller's bracket
    // reads "[]".
    const Edit edit = editBetween(before, after);
    if (edit.empty()) return {};
    const Hunk& h = edit.front();
    const size_t from = before.rfind('\n', h.a == 0 ? 0 : h.a - 1);
    const size_t lineStart = from == std::string::npos || h.a == 0 ? 0 : from + 1;
    const long line = 1 + static_cast<long>(std::count(before.begin(), before.begin() + static_cast<long>(lineStart), '\n'));
    // Each run of blanks becomes one space, and leading and trailing blanks are dropped. Copying
    // stops at `stopAt` or once 120 characters are out.
    auto folded = [](const std::string& text, size_t start, size_t stopAt) {
        std::string out;
        bool blank = false;
        for (size_t i = start; i < text.size() && i < stopAt && out.size() < 120; ++i) {
            const char c = text[i];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                // A space is owed only after some output, and it is written only before a
                // following character.
                blank = !out.empty();
                continue;
            }
            if (blank) out += ' ';
            blank = false;
            out += c;
        }
        return out;
    };
    // From the start of the first changed line to the end of the line the change ends on.
    auto lineEnd = [](const std::string& text, size_t at) {
        const size_t nl = text.find('\n', at);
        return nl == std::string::npos ? text.size() : nl;
    };
    const std::string was = folded(before, lineStart, lineEnd(before, h.a + h.before.size()));
    // All the text before the first hunk is equal in both texts, so stepping back by the hunk's
    // offset into its line lands on the same line start in `after`.
    const std::string now = folded(after, h.b - (h.a - lineStart), lineEnd(after, h.b + h.after.size()));
    return "line " + std::to_string(line) + ": " + was + " -> " + now;
}

// Each judge here ignores the texts except to quote the first change, and always returns a reason.
// Any change such a row makes is therefore left out.
std::optional<std::string> lengthFromRange(const std::string& before, const std::string& after) {
    return "left out without a compile: it changes the Length the OS reads in a descriptor the compiler "
           "accepts as it is [" + firstChange(before, after) + "]";
}

std::optional<std::string> hidCut(const std::string& before, const std::string& after) {
    return "left out without a compile: it cuts an id the OS matches drivers by, which the compiler "
           "accepts as it is or whose value a repair read from the report keeps [" + firstChange(before, after) + "]";
}

std::optional<std::string> emptyPackageReturn(const std::string& before, const std::string& after) {
    return "left out without a compile: the compiler accepts an empty package, and one element changes the "
           "value returned [" + firstChange(before, after) + "]";
}

// A descriptor's flags as the OS reads them: the fixed-window flags of a producer.
std::optional<std::string> fixedFlags(const std::string& before, const std::string& after) {
    return "left out without a compile: it changes the flags the OS reads in a descriptor the compiler "
           "accepts as it is [" + firstChange(before, after) + "]";
}

std::optional<std::string> objectRenamed(const std::string& before, const std::string& after) {
    return "left out without a compile: it renames an object a vendor driver looks up by its path, whose name the "
           "compiler only warns of [" + firstChange(before, after) + "]";
}

// `foreseen` matches these names with the first hit winning; several rows share one judge.
constexpr ForeseenRow kRows[] = {
    {"qword-length-from-range", "gives a descriptor a Length from its range: changes the bytes the OS reads",
     lengthFromRange},
    {"dword-length-from-range", "gives a descriptor a Length from its range: changes the bytes the OS reads",
     lengthFromRange},
    {"producer-minimum-fixed", "marks a producer's minimum fixed: changes the bytes the OS reads", fixedFlags},
    {"producer-maximum-fixed", "marks a producer's maximum fixed: changes the bytes the OS reads", fixedFlags},
    {"dword-length-from-fixed-range", "gives a descriptor a Length from its range: changes the bytes the OS reads",
     lengthFromRange},
    {"word-length-from-range", "gives a descriptor a Length from its range: changes the bytes the OS reads",
     lengthFromRange},
    {"memory32-length-from-range", "gives a descriptor a Length from its range: changes the bytes the OS reads",
     lengthFromRange},
    {"empty-package-return-gets-zero", "returns one element in place of an empty package: changes the value",
     emptyPackageReturn},
    {"hid-cut-to-seven", "cuts a hardware id to seven characters: changes the id", hidCut},
    {"lenovo-vpc-rename", "renames _VPC: the vendor's driver no longer finds it", objectRenamed},
    {"lenovo-cfg-rename", "renames _CFG: the vendor's driver no longer finds it", objectRenamed},
};

}  // namespace

// The span views a static array, so it stays valid for the whole run.
std::span<const ForeseenRow> thoroughForesight() { return kRows; }

// A linear scan comparing each row's name with `rule`; a rule not listed yields null.
const ForeseenRow* foreseen(std::span<const ForeseenRow> foresight, std::string_view rule) {
    for (const ForeseenRow& r : foresight)
        if (rule == r.rule) return &r;
    return nullptr;
}

}  // namespace corvane
