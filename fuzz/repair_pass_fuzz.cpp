// Feeds arbitrary text to the repair pass: whatever a table's source holds,
// the pass must end, without touching memory it does not own.
#include <cstddef>
#include <cstdint>
#include <string>

#include "repair/pass.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    corvane::repair::runPass(text);
    return 0;
}
