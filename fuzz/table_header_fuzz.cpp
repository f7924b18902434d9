// Feeds arbitrary bytes to the table-header reader: reading the header,
// judging the bytes as a table, and the checksum edit must hold together on
// any input (a table judged whole keeps its length and gets a valid checksum).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/acpitable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace corvane;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    auto header = readTableHeader(bytes);
    const bool noHeader = size > 0 && tableProblem(bytes, "\x01").find("no table header") != std::string::npos;
    if (!header && size > 0 && !noHeader) std::abort();
    for (std::string_view sig : {"", "DSDT", "SSDT", "FACP"}) {
        const std::string problem = tableProblem(bytes, sig);
        if (!problem.empty()) continue;
        if (!header || header->length != size) std::abort();
        std::string copy = bytes;
        setOemRevision(copy, header->oemRevision + 1);
        if (copy.size() != size || !checksumValid(copy) || readTableHeader(copy)->oemRevision != header->oemRevision + 1)
            std::abort();
    }
    return 0;
}
