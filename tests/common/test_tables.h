// ACPI tables for tests: bytes with a header made to measure, and tables
// compiled from ASL source by the bundle's compiler. Used by the core and the
// window tests alike (no test framework here: callers check the results).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/acpitable.h"
#include "core/folders.h"
#include "core/runner.h"
#include "core/workfiles.h"

namespace corvane::testtables {

// What a made-up header says besides its signature.
struct Header {
    std::string_view oemId = "CORVNE";
    std::string_view oemTableId = "TESTTABL";
    std::uint32_t oemRevision = 1;
    // The length the header declares; the whole table's size when unset.
    std::optional<std::uint32_t> length = std::nullopt;
};

inline void putLe32(std::string& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xff);
}

// A table: the 36-byte header (revision 2, compiler "INTL" 1) and `body`, with
// a valid checksum.
inline std::string tableBytes(std::string_view signature, std::string_view body = {}, const Header& h = {}) {
    std::string b(kTableHeaderSize, '\0');
    b += body;
    b.replace(0, 4, std::string(signature.substr(0, 4)));
    putLe32(b, 4, h.length ? *h.length : std::uint32_t(b.size()));
    b[8] = 2;
    b.replace(10, 6, (std::string(h.oemId) + std::string(6, ' ')).substr(0, 6));
    b.replace(16, 8, (std::string(h.oemTableId) + std::string(8, ' ')).substr(0, 8));
    putLe32(b, 24, h.oemRevision);
    b.replace(28, 4, "INTL");
    putLe32(b, 32, 1);
    b[9] = char(tableChecksum(b));
    return b;
}

// `source` compiled by the bundle's compiler in `dir` as `name`.dsl; the
// table's bytes, or empty (with the compiler's report in `report`) when it made
// none. `force` keeps a table with errors, as old firmware was built.
inline std::string compiledTable(const fs::path& dir, const std::string& name, const std::string& source,
                                 bool force = false, std::string* report = nullptr) {
    const fs::path dsl = dir / (name + ".dsl"), aml = dir / (name + ".aml");
    writeFile(dsl, source);
    std::vector<std::string> args;
    if (force) args.push_back("-f");
    args.push_back(dsl.string());
    RunResult r = runProgram(fs::path(CORVANE_BUNDLE_DIR) / "Resources" / "iasl64", args, dir);
    if (report) *report = r.output;
    std::string table;
    if (fs::exists(aml)) table = readFile(aml);
    removeFile(dsl);
    removeFile(aml);
    return table;
}

}  // namespace corvane::testtables
