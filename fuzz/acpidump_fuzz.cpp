// Feeds arbitrary text to the acpidump reader: it must end within its bounds
// on any text, and a table it calls whole must be one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/acpitable.h"
#include "core/tables/acpidump.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace corvane;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    looksLikeAcpidump(text);
    const DumpContents dump = readAcpidump(text);
    if (dump.tables.size() > kDumpMaxTables) std::abort();
    for (const DumpedTable& t : dump.tables) {
        if (t.bytes.size() > kDumpMaxTableBytes) std::abort();
        if (t.problem.empty() && !tableProblem(t.bytes, t.signature).empty()) std::abort();
    }
    return 0;
}
