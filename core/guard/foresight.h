// Rows of the catalogue whose effect the thorough path judges without a
// compile. Each row here rewrites a value the OS reads (a descriptor's length
// or flags, a hardware id, a returned package, the name of an object a driver
// looks up) where today's compiler accepts
// the value as it stands, or refuses it only in a way a repair read from its
// report mends without changing the value: the rewrite repairs nothing the
// thorough path cannot repair better, and where it adds no error it still
// changes what the table answers. The thorough path leaves such a row's
// effect out (the plain `fix` and `--guard` keep the rows as they are).
#pragma once

#include <optional>
#include <span>
#include <string>

namespace corvane {

struct ForeseenRow {
    const char* rule;         // the catalogue row's name
    const char* description;  // one line: why its effect is left out
    // Given the text before and after the row, the reason to leave the
    // effect out (shown like a withdrawn repair's first error), or nothing to
    // let the compiler judge it.
    std::optional<std::string> (*judge)(const std::string& before, const std::string& after);
};

// The rows the thorough path judges without a compile.
std::span<const ForeseenRow> thoroughForesight();

// The row of `foresight` named `rule`, or null.
const ForeseenRow* foreseen(std::span<const ForeseenRow> foresight, std::string_view rule);

}  // namespace corvane
