// Folding white space: runs of blanks, tabs and line breaks become one blank
// and the ends are trimmed, so that two texts compare equal however they were
// spaced or wrapped.
#pragma once

#include <string>
#include <string_view>

namespace corvane {

// `s` with its white-space runs folded to one blank and its ends trimmed. Any
// character of `alsoBlank` counts as white space too (the compiler's report
// passes its column caret "^").
std::string foldBlanks(std::string_view s, std::string_view alsoBlank = {});

}  // namespace corvane
