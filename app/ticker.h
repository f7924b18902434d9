// The status ticker's counter: one more character at every step, and back to
// the first character once the whole message (trailing blanks included) has
// been shown.
#pragma once

#include <cstdint>

namespace corvane {

// The counter after one step over a message of `length` characters.
inline std::int32_t nextTickerCount(std::int32_t count, long long length) {
    // count + 1 > length, written so that it cannot overflow.
    return count >= length ? 1 : count + 1;
}

}  // namespace corvane
