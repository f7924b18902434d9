// Fuzz target: the acpidump reader on any text. It must not crash, and what it
// returns must keep its bounds and agree with its headers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/acpitable.h"
#include "core/tables/acpidump.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    corvane::looksLikeAcpidump(text);
    corvane::DumpContents dump = corvane::readAcpidump(text);
    if (dump.tables.size() > corvane::kDumpMaxTables) std::abort();
    for (const auto& t : dump.tables) {
        if (t.bytes.size() > corvane::kDumpMaxTableBytes) std::abort();
        if (t.problem.empty()) {
            auto h = corvane::readTableHeader(t.bytes);
            if (!h || h->length != t.bytes.size() || h->signature != t.signature) std::abort();
        }
    }
    return 0;
}
