// IO port descriptors in the compiler's commented layout whose Length disagrees
// with the width of their range: the four numbers are rewritten on one line in
// compact hexadecimal, with a Range Maximum below the Range Minimum raised to it.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "repair/catalogue/catalogue.h"
#include "repair/notation.h"
#include "repair/regex.h"

namespace corvane::repair::catalogue {
namespace {

// A number of the descriptor, read as hexadecimal; nullopt when the text holds
// anything but hexadecimal digits (the pattern admits letters and spaces).
std::optional<int32_t> readHex(std::string_view digits) {
    int32_t value = 0;
    for (char c : digits) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else return std::nullopt;
        value = value * 16 + d;  // at most four digits: no overflow
    }
    return value;
}

// Upper-case hexadecimal without leading zeros, "0" for zero.
std::string hex(int32_t value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%X", static_cast<uint32_t>(value));
    return buf;
}

std::optional<ScanEdit> compactMismatchedLength(const Match& m) {
    auto min = readHex(m.group(1));
    auto max = readHex(m.group(2));
    auto aln = readHex(m.group(3));
    auto len = readHex(m.group(4));
    if (!min || !max || !aln || !len) return std::nullopt;
    if (*max <= *min) max = min;
    if (*len == *max - *min + 1) return std::nullopt;

    const std::string run(kWhiteRun);
    ScanEdit edit;
    edit.exact = "0x" + quoteLiteral(m.group(1)) + "," + run + "\\/\\/ Range Minimum" + run + "0x" +
                 quoteLiteral(m.group(2)) + "," + run + "\\/\\/ Range Maximum" + run + "0x" +
                 quoteLiteral(m.group(3)) + "," + run + "\\/\\/ Alignment" + run + "0x" + quoteLiteral(m.group(4)) +
                 "," + run + "\\/\\/ Length";
    edit.replacement = "0x" + hex(*min) + ",0x" + hex(*max) + ",0x" + hex(*aln) + ",0x" + hex(*len) + ",";
    return edit;
}

const Rule kRows[] = {
    {"io-port-range-compacted", Form::Scan,
     R"~(`0x` ⟨1: «[0-9 A-Z]{4}»⟩ `,` · `// Range Minimum` · `0x` ⟨2: «[0-9 A-Z]{4}»⟩ `,` · `// Range Maximum` · )~"
     R"~(`0x` ⟨3: «[0-9 A-Z]{2}»⟩ `,` · `// Alignment` · `0x` ⟨4: «[0-9 A-Z]{2}»⟩ `,` · `// Length`)~",
     "", compactMismatchedLength},
};

}  // namespace

const Catalogue ioPortScan{kRows};

}  // namespace corvane::repair::catalogue
