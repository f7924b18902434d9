// Escaping control characters in names (see shownname.h).
#include "core/shownname.h"

namespace corvane {
namespace {

// The length of the control character at `i` (1, or 2 for a C1 control in
// UTF-8), or 0 when there is none.
std::size_t controlAt(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7f) return 1;
    if (c == 0xc2 && i + 1 < s.size()) {
        const auto next = static_cast<unsigned char>(s[i + 1]);
        if (next >= 0x80 && next <= 0x9f) return 2;
    }
    return 0;
}

}  // namespace

std::string shownName(std::string_view name) {
    bool plain = true;
    for (std::size_t i = 0; i < name.size() && plain; ++i) plain = controlAt(name, i) == 0;
    if (plain) return std::string(name);
    static const char hex[] = "0123456789abcdef";
    std::string out = "'";
    for (std::size_t i = 0; i < name.size();) {
        const std::size_t n = controlAt(name, i);
        const char c = name[i];
        if (n == 0) {
            if (c == '\'' || c == '\\') out += '\\';
            out += c;
            ++i;
            continue;
        }
        for (std::size_t k = 0; k < n; ++k) {
            const auto b = static_cast<unsigned char>(name[i + k]);
            if (b == '\n') out += "\\n";
            else if (b == '\r') out += "\\r";
            else if (b == '\t') out += "\\t";
            else out += {'\\', 'x', hex[b >> 4], hex[b & 15]};
        }
        i += n;
    }
    return out + "'";
}

std::string shownName(const fs::path& path) { return shownName(std::string_view(path.native())); }

}  // namespace corvane
