// Folding white space (see blanks.h).
#include "core/blanks.h"

#include <cctype>

namespace corvane {

std::string foldBlanks(std::string_view s, std::string_view alsoBlank) {
    std::string out;
    bool blank = false;
    for (char c : s) {
        if (std::isspace(static_cast<unsigned char>(c)) || alsoBlank.find(c) != std::string_view::npos) {
            // Leading blanks are dropped because `blank` is set only once output exists; trailing
            // ones because a pending blank is written only before the next kept character.
            blank = !out.empty();
            continue;
        }
        if (blank) out.push_back(' ');
        blank = false;
        out.push_back(c);
    }
    return out;
}

}  // namespace corvane
