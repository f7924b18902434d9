// 6090 "Min/Max/Length/Gran are all zero, but no resource tag": an address
// space, IO or memory range descriptor left all zero for the firmware to fill in at run time,
// which the compiler accepts only when code can find it by a tag. A tag is a
// name the compiler knows and the table does not hold: giving one writes the
// same bytes, so the descriptor gets a tag name that no line of the text uses.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "core/reportrepair/catalogue.h"

namespace corvane::reportrepair {
namespace {

// The descriptors the error names and the argument that holds their tag.
struct Descriptor {
    std::string_view macro;
    size_t tag;  // 0-based argument index of the DescriptorName
};
constexpr Descriptor kDescriptors[] = {
    {"QWordMemory", 13}, {"DWordMemory", 13},   {"QWordIO", 12},       {"DWordIO", 12},
    {"WordIO", 12},      {"QWordSpace", 13},    {"DWordSpace", 13},    {"WordSpace", 13},
    {"WordBusNumber", 11}, {"ExtendedMemory", 12}, {"ExtendedIO", 11}, {"ExtendedSpace", 12},
    {"IO", 5},           {"Memory24", 5},       {"Memory32", 5},
};

bool usedAnywhere(std::string_view t, std::string_view name) {
    for (size_t i = t.find(name); i != std::string_view::npos; i = t.find(name, i + 1))
        if ((i == 0 || !isNameChar(t[i - 1])) && (i + name.size() >= t.size() || !isNameChar(t[i + name.size()])))
            return true;
    return false;
}

}  // namespace

std::vector<Change> tagZeroDescriptor(const Place& p) {
    if (p.error.line < 1) return {};
    const std::string_view line = p.lines.text(p.error.line);
    size_t s = 0;
    while (s < line.size() && std::isspace(static_cast<unsigned char>(line[s]))) ++s;
    size_t e = s;
    while (e < line.size() && std::isalnum(static_cast<unsigned char>(line[e]))) ++e;
    const std::string_view macro = line.substr(s, e - s);
    const Descriptor* d = nullptr;
    for (const Descriptor& k : kDescriptors)
        if (k.macro == macro) d = &k;
    if (!d) return {};
    const size_t open = skipBlank(p.text, p.lines.start(p.error.line) + e);
    if (open >= p.text.size() || p.text[open] != '(') return {};
    const size_t close = closing(p.text, open);
    if (close == std::string_view::npos) return {};
    const auto args = arguments(p.text, open, close);
    // A tag already given: not this repair's place.
    if (d->tag < args.size() && skipBlank(p.text, args[d->tag].first) < args[d->tag].second) return {};

    // Each error of the report draws from names of its own (the first error
    // TG00, TGxx+count, ...), so the repairs of one round never share a name.
    int index = 0, count = 0;
    for (const auto& e : p.report.list) {
        if (e.number != p.error.number) continue;
        if (&e == &p.error) index = count;
        ++count;
    }
    count = std::max(count, 1);
    std::string name;
    for (int n = index; n < 36 * 36 && name.empty(); n += count) {
        const char* digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        char candidate[5];
        std::snprintf(candidate, sizeof candidate, "TG%c%c", digits[n / 36], digits[n % 36]);
        if (!usedAnywhere(p.text, candidate)) name = candidate;
    }
    if (name.empty()) return {};
    if (d->tag < args.size()) {
        // The empty slot (blanks, perhaps a comment) takes the name.
        const auto [from, to] = args[d->tag];
        return {{from, to - from, " " + name}};
    }
    // Trailing optional arguments left out: empty ones up to the tag.
    std::string tail;
    for (size_t k = args.size(); k <= d->tag; ++k) tail += k == d->tag ? ", " + name : ",";
    return {{close, 0, tail}};
}

}  // namespace corvane::reportrepair
