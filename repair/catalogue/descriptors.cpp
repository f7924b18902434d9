// Address-range descriptors whose Length disagrees with their range: the Length
// becomes Range Maximum - Range Minimum + 1 and the numbers are written on one
// line, without comments and leading zeros.
//
// Address-space descriptors (QWord, DWord, Word) carry Granularity, Range
// Minimum, Range Maximum, Translation Offset and Length; Memory32 carries Range
// Minimum, Range Maximum, Alignment and Length. The arithmetic is unsigned and
// wraps at 64 bits for QWord and at 32 bits for the others (Word too: its span
// over the whole 16-bit range is 0x10000).
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "repair/catalogue/catalogue.h"
#include "repair/notation.h"
#include "repair/regex.h"

namespace corvane::repair::catalogue {
namespace {

constexpr std::array<const char*, 5> kAddressSpaceFields = {
    "// Granularity", "// Range Minimum", "// Range Maximum", "// Translation Offset", "// Length"};
constexpr std::array<const char*, 4> kMemory32Fields = {"// Range Minimum", "// Range Maximum", "// Alignment",
                                                         "// Length"};

struct Layout {
    std::span<const char* const> fields;  // comment of each field line, in order
    size_t minimum;                       // index of Range Minimum (Range Maximum follows it)
    unsigned bits;                        // width of the arithmetic
    bool raiseInvertedMinimum;            // a Maximum below the Minimum pulls the Minimum down to Maximum - 1
};

std::string hex(uint64_t v) {
    char buf[17];
    auto res = std::to_chars(buf, buf + sizeof buf, v, 16);
    std::string out = "0x";
    for (char* p = buf; p != res.ptr; ++p) out += static_cast<char>(*p >= 'a' && *p <= 'f' ? *p - 'a' + 'A' : *p);
    return out;
}

std::optional<uint64_t> readHex(std::string_view digits) {
    uint64_t v = 0;
    auto res = std::from_chars(digits.data(), digits.data() + digits.size(), v, 16);
    if (res.ec != std::errc() || res.ptr != digits.data() + digits.size()) return std::nullopt;
    return v;
}

std::optional<ScanEdit> lengthFromRange(const Match& m, const Layout& d) {
    const uint64_t mask = d.bits >= 64 ? ~uint64_t{0} : (uint64_t{1} << d.bits) - 1;
    const size_t n = d.fields.size();
    std::array<uint64_t, 5> v{};
    for (size_t i = 0; i < n; ++i) {
        // Name characters that are not hexadecimal digits: not a number, leave it.
        auto value = readHex(m.group(static_cast<int>(i) + 1));
        if (!value) return std::nullopt;
        v[i] = *value & mask;
    }
    uint64_t& minimum = v[d.minimum];
    const uint64_t maximum = v[d.minimum + 1];
    uint64_t& length = v[n - 1];
    if (d.raiseInvertedMinimum && maximum < minimum) minimum = (maximum - 1) & mask;
    const uint64_t span = (maximum - minimum + 1) & mask;
    if (length == span) return std::nullopt;
    length = span;

    ScanEdit edit;
    for (size_t i = 0; i < n; ++i) {
        edit.exact += "0x" + quoteLiteral(m.group(static_cast<int>(i) + 1)) + "," + std::string(kWhiteRun) +
                      quoteLiteral(d.fields[i]);
        if (i + 1 < n) edit.exact += kWhiteRun;
        edit.replacement += (i ? "," : "") + hex(v[i]);
    }
    edit.replacement += ",";
    return edit;
}

std::optional<ScanEdit> qwordLength(const Match& m) { return lengthFromRange(m, {kAddressSpaceFields, 1, 64, false}); }
std::optional<ScanEdit> dwordLengthInverted(const Match& m) {
    return lengthFromRange(m, {kAddressSpaceFields, 1, 32, true});
}
std::optional<ScanEdit> dwordLength(const Match& m) { return lengthFromRange(m, {kAddressSpaceFields, 1, 32, false}); }
std::optional<ScanEdit> wordLength(const Match& m) { return lengthFromRange(m, {kAddressSpaceFields, 1, 32, false}); }
std::optional<ScanEdit> memory32Length(const Match& m) { return lengthFromRange(m, {kMemory32Fields, 0, 32, false}); }

const Rule kScanRowsAB[] = {
    {"qword-length-from-range", Form::Scan,
     R"~(`0x`⟨1: «[0-9 A-Z]{16}»⟩`,` · `// Granularity` ·
         `0x`⟨2: «[0-9 A-Z]{16}»⟩`,` · `// Range Minimum` ·
         `0x`⟨3: «[0-9 A-Z]{16}»⟩`,` · `// Range Maximum` ·
         `0x`⟨4: «[0-9 A-Z]{16}»⟩`,` · `// Translation Offset` ·
         `0x`⟨5: «[0-9 A-Z]{16}»⟩`,` · `// Length`)~",
     "", qwordLength},
    {"dword-length-from-range", Form::Scan,
     R"~(`0x`⟨1: «[0-9 A-Z]{8}»⟩`,` · `// Granularity` ·
         `0x`⟨2: «[0-9 A-Z]{8}»⟩`,` · `// Range Minimum` ·
         `0x`⟨3: «[0-9 A-Z]{8}»⟩`,` · `// Range Maximum` ·
         `0x`⟨4: «[0-9 A-Z]{8}»⟩`,` · `// Translation Offset` ·
         `0x`⟨5: «[0-9 A-Z]{8}»⟩`,` · `// Length`)~",
     "", dwordLengthInverted},
};

const Rule kScanRowsCDE[] = {
    {"dword-length-from-fixed-range", Form::Scan,
     R"~(`0x`⟨1: «[0-9 A-Z]{8}»⟩`,` · `// Granularity` ·
         `0x`⟨2: «[0-9 A-Z]{8}»⟩`,` · `// Range Minimum` ·
         `0x`⟨3: «[0-9 A-Z]{8}»⟩`,` · `// Range Maximum` ·
         `0x`⟨4: «[0-9 A-Z]{8}»⟩`,` · `// Translation Offset` ·
         `0x`⟨5: «[0-9 A-Z]{8}»⟩`,` · `// Length`)~",
     "", dwordLength},
    {"word-length-from-range", Form::Scan,
     R"~(`0x`⟨1: «[0-9 A-Z]{4}»⟩`,` · `// Granularity` ·
         `0x`⟨2: «[0-9 A-Z]{4}»⟩`,` · `// Range Minimum` ·
         `0x`⟨3: «[0-9 A-Z]{4}»⟩`,` · `// Range Maximum` ·
         `0x`⟨4: «[0-9 A-Z]{4}»⟩`,` · `// Translation Offset` ·
         `0x`⟨5: «[0-9 A-Z]{4}»⟩`,` · `// Length`)~",
     "", wordLength},
    {"memory32-length-from-range", Form::Scan,
     R"~(`0x`⟨1: «[0-9 A-Z]{8}»⟩`,` · `// Range Minimum` ·
         `0x`⟨2: «[0-9 A-Z]{8}»⟩`,` · `// Range Maximum` ·
         `0x`⟨3: «[0-9 A-Z]{8}»⟩`,` · `// Alignment` ·
         `0x`⟨4: «[0-9 A-Z]{8}»⟩`,` · `// Length`)~",
     "", memory32Length},
};

}  // namespace

const Catalogue descriptorScansAB{kScanRowsAB};
const Catalogue descriptorScansCDE{kScanRowsCDE};

}  // namespace corvane::repair::catalogue
