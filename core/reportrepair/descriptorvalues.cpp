// Values the compiler refuses where the firmware's bytes hold them as they are.
//
// A resource template is a buffer: the compiler checks the values of its
// address descriptors (a minimum above the maximum, a granularity with a
// fixed window, a length that does not fit the window or the fixed flags, an
// alignment) where the OS reads only the bytes. A template holding such a
// descriptor is written as a Buffer of exactly the bytes the compiler writes
// for it; the references of its descriptor names (`CreateDWordField (BUF,
// \_SB.PCI0._Y00._MIN, MIN0)`) become the offsets those names stand for.
//
// An operation region's length is checked only when it is a constant the
// compiler reads as one: a zero length written `0x00` becomes `Zero`, and the
// length of a region narrower than its fields' access width is written as a
// sum with `Zero`, which the compiler folds back to the same constant after
// its checks. The table's bytes stay the same in both.
#include <cctype>
#include <cstdio>
#include <map>
#include <span>

#include "core/reportrepair/catalogue.h"

namespace corvane::reportrepair {
namespace {

std::string_view word(std::string_view t, size_t from, size_t to) {
    from = skipBlank(t, from);
    if (from >= to) return {};
    while (to > from && std::isspace(static_cast<unsigned char>(t[to - 1]))) --to;
    return t.substr(from, to - from);
}

// A descriptor name's field: where it starts in the descriptor and how wide it is, in bits.
struct Field {
    std::string_view name;
    unsigned bit;
    unsigned bits;
};

// One descriptor of a template: its bytes, the name it is given (may be
// empty) and its fields.
struct Encoded {
    std::vector<uint8_t> bytes;
    std::string tag;
    std::vector<Field> fields;
};

void little(std::vector<uint8_t>& out, uint64_t v, int width) {
    for (int i = 0; i < width; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

struct Keyword {
    std::string_view name;
    unsigned value;
};

// The value of a keyword argument; an empty argument takes `fallback` when
// one is given.
std::optional<unsigned> keyword(std::string_view arg, std::span<const Keyword> words,
                                std::optional<unsigned> fallback = std::nullopt) {
    if (arg.empty()) return fallback;
    for (const Keyword& k : words)
        if (arg == k.name) return k.value;
    return std::nullopt;
}

constexpr Keyword kUsage[] = {{"ResourceConsumer", 1}, {"ResourceProducer", 0}};
constexpr Keyword kDecode[] = {{"PosDecode", 0}, {"SubDecode", 1}};
constexpr Keyword kMinFixed[] = {{"MinNotFixed", 0}, {"MinFixed", 1}};
constexpr Keyword kMaxFixed[] = {{"MaxNotFixed", 0}, {"MaxFixed", 1}};
constexpr Keyword kRanges[] = {{"NonISAOnlyRanges", 1}, {"ISAOnlyRanges", 2}, {"EntireRange", 3}};
constexpr Keyword kCache[] = {
    {"NonCacheable", 0}, {"Cacheable", 1}, {"WriteCombining", 2}, {"Prefetchable", 3}};
constexpr Keyword kReadWrite[] = {{"ReadOnly", 0}, {"ReadWrite", 1}};
constexpr Keyword kMemoryType[] = {
    {"AddressRangeMemory", 0}, {"AddressRangeReserved", 1}, {"AddressRangeACPI", 2}, {"AddressRangeNVS", 3}};
constexpr Keyword kTranslation[] = {{"TypeStatic", 0}, {"TypeTranslation", 1}};
constexpr Keyword kDensity[] = {{"DenseTranslation", 0}, {"SparseTranslation", 1}};
constexpr Keyword kIoDecode[] = {{"Decode10", 0}, {"Decode16", 1}};

enum class Family { Io, Memory, Bus, Space };
struct AddressMacro {
    std::string_view name;
    int width;  // bytes per value
    Family family;
};
constexpr AddressMacro kAddressMacros[] = {
    {"WordIO", 2, Family::Io},        {"WordBusNumber", 2, Family::Bus}, {"WordSpace", 2, Family::Space},
    {"DWordIO", 4, Family::Io},       {"DWordMemory", 4, Family::Memory}, {"DWordSpace", 4, Family::Space},
    {"QWordIO", 8, Family::Io},       {"QWordMemory", 8, Family::Memory}, {"QWordSpace", 8, Family::Space},
};

using Args = std::vector<std::string_view>;

std::optional<uint64_t> number(std::string_view arg, int width) {
    std::optional<uint64_t> v = integerValue(arg);
    if (!v || (width < 8 && *v >> (8 * width))) return std::nullopt;
    return v;
}

// An address space descriptor (Word, DWord, QWord; IO, memory, bus number, space).
std::optional<Encoded> addressDescriptor(const AddressMacro& m, const Args& a) {
    // Where the flags, the five values and the name stand in each family's argument list.
    size_t first = 0;  // the granularity
    std::optional<unsigned> usage, decode, minFixed, maxFixed, type, typeFlags;
    auto at = [&](size_t i) { return i < a.size() ? a[i] : std::string_view(); };
    switch (m.family) {
        case Family::Io: {
            usage = keyword(at(0), kUsage), minFixed = keyword(at(1), kMinFixed), maxFixed = keyword(at(2), kMaxFixed);
            decode = keyword(at(3), kDecode);
            auto ranges = keyword(at(4), kRanges), translation = keyword(at(13), kTranslation, 0),
                 density = keyword(at(14), kDensity, 0);
            if (!ranges || !translation || !density) return std::nullopt;
            typeFlags = *ranges | *density << 4 | *translation << 5;
            type = 1;
            first = 5;
            break;
        }
        case Family::Memory: {
            usage = keyword(at(0), kUsage), decode = keyword(at(1), kDecode), minFixed = keyword(at(2), kMinFixed);
            maxFixed = keyword(at(3), kMaxFixed);
            auto cache = keyword(at(4), kCache), rw = keyword(at(5), kReadWrite),
                 memoryType = keyword(at(14), kMemoryType, 0), translation = keyword(at(15), kTranslation, 0);
            if (!cache || !rw || !memoryType || !translation) return std::nullopt;
            typeFlags = *rw | *cache << 1 | *memoryType << 3 | *translation << 5;
            type = 0;
            first = 6;
            break;
        }
        case Family::Bus:
            usage = keyword(at(0), kUsage), minFixed = keyword(at(1), kMinFixed), maxFixed = keyword(at(2), kMaxFixed);
            decode = keyword(at(3), kDecode);
            typeFlags = 0;
            type = 2;
            first = 4;
            break;
        case Family::Space: {
            auto resourceType = number(at(0), 1), flags = number(at(5), 1);
            if (!resourceType || !flags) return std::nullopt;
            usage = keyword(at(1), kUsage), decode = keyword(at(2), kDecode), minFixed = keyword(at(3), kMinFixed);
            maxFixed = keyword(at(4), kMaxFixed);
            type = static_cast<unsigned>(*resourceType);
            typeFlags = static_cast<unsigned>(*flags);
            first = 6;
            break;
        }
    }
    if (!usage || !decode || !minFixed || !maxFixed) return std::nullopt;
    // A resource source (index or name) is written after the values: not handled here.
    if (!at(first + 5).empty() || !at(first + 6).empty()) return std::nullopt;
    const size_t tagArg = first + 7;
    // Arguments past the last one a family knows.
    const size_t known = m.family == Family::Io ? 15 : m.family == Family::Memory ? 16 : tagArg + 1;
    if (a.size() > known) return std::nullopt;

    Encoded e;
    e.bytes.push_back(m.width == 2 ? 0x88 : m.width == 4 ? 0x87 : 0x8A);
    little(e.bytes, 3 + 5 * static_cast<unsigned>(m.width), 2);
    e.bytes.push_back(static_cast<uint8_t>(*type));
    e.bytes.push_back(static_cast<uint8_t>(*usage | *decode << 1 | *minFixed << 2 | *maxFixed << 3));
    e.bytes.push_back(static_cast<uint8_t>(*typeFlags));
    for (size_t i = 0; i < 5; ++i) {
        std::optional<uint64_t> v = number(at(first + i), m.width);
        if (!v) return std::nullopt;
        little(e.bytes, *v, m.width);
    }
    e.tag = std::string(at(tagArg));
    const unsigned w = 8 * static_cast<unsigned>(m.width);
    e.fields = {{"_DEC", 33, 1}, {"_MIF", 34, 1},   {"_MAF", 35, 1},       {"_GRA", 48, w},
                {"_MIN", 48 + w, w}, {"_MAX", 48 + 2 * w, w}, {"_TRA", 48 + 3 * w, w}, {"_LEN", 48 + 4 * w, w}};
    if (m.family == Family::Memory)
        e.fields.insert(e.fields.end(), {{"_RW", 40, 1}, {"_MEM", 41, 2}, {"_MTP", 43, 2}, {"_TTP", 45, 1}});
    if (m.family == Family::Io)
        e.fields.insert(e.fields.end(), {{"_RNG", 40, 2}, {"_TRS", 44, 1}, {"_TTP", 45, 1}});
    return e;
}

// The small and fixed descriptors that share a template with address descriptors.
std::optional<Encoded> otherDescriptor(std::string_view macro, const Args& a) {
    auto at = [&](size_t i) { return i < a.size() ? a[i] : std::string_view(); };
    Encoded e;
    if (macro == "IO" && a.size() <= 6) {
        auto decode = keyword(at(0), kIoDecode);
        auto min = number(at(1), 2), max = number(at(2), 2), align = number(at(3), 1), length = number(at(4), 1);
        if (!decode || !min || !max || !align || !length) return std::nullopt;
        e.bytes = {0x47, static_cast<uint8_t>(*decode)};
        little(e.bytes, *min, 2);
        little(e.bytes, *max, 2);
        e.bytes.push_back(static_cast<uint8_t>(*align));
        e.bytes.push_back(static_cast<uint8_t>(*length));
        e.tag = std::string(at(5));
        e.fields = {{"_DEC", 8, 1}, {"_MIN", 16, 16}, {"_MAX", 32, 16}, {"_ALN", 48, 8}, {"_LEN", 56, 8}};
        return e;
    }
    if (macro == "FixedIO" && a.size() <= 3) {
        auto base = number(at(0), 2), length = number(at(1), 1);
        if (!base || !length) return std::nullopt;
        e.bytes = {0x4B};
        little(e.bytes, *base, 2);
        e.bytes.push_back(static_cast<uint8_t>(*length));
        e.tag = std::string(at(2));
        e.fields = {{"_BAS", 8, 16}, {"_LEN", 24, 8}};
        return e;
    }
    if (macro == "Memory32Fixed" && a.size() <= 4) {
        auto rw = keyword(at(0), kReadWrite);
        auto base = number(at(1), 4), length = number(at(2), 4);
        if (!rw || !base || !length) return std::nullopt;
        e.bytes = {0x86, 0x09, 0x00, static_cast<uint8_t>(*rw)};
        little(e.bytes, *base, 4);
        little(e.bytes, *length, 4);
        e.tag = std::string(at(3));
        e.fields = {{"_RW", 24, 1}, {"_BAS", 32, 32}, {"_LEN", 64, 32}};
        return e;
    }
    if (macro == "Memory32" && a.size() <= 6) {
        auto rw = keyword(at(0), kReadWrite);
        auto min = number(at(1), 4), max = number(at(2), 4), align = number(at(3), 4), length = number(at(4), 4);
        if (!rw || !min || !max || !align || !length) return std::nullopt;
        e.bytes = {0x85, 0x11, 0x00, static_cast<uint8_t>(*rw)};
        for (uint64_t v : {*min, *max, *align, *length}) little(e.bytes, v, 4);
        e.tag = std::string(at(5));
        e.fields = {{"_RW", 24, 1}, {"_MIN", 32, 32}, {"_MAX", 64, 32}, {"_ALN", 96, 32}, {"_LEN", 128, 32}};
        return e;
    }
    return std::nullopt;
}

// A descriptor name at the place it is referenced: `\_SB.PCI0._Y00._MIN`
// spans [start, end), `tag` is `_Y00`, `field` `_MIN`.
struct Reference {
    size_t start, end;
    std::string_view field;
};

bool isSegmentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Every reference of `tag` in the text, or nothing when one stands where it
// cannot be written as an offset (not the index of a Create…Field).
std::optional<std::vector<std::pair<Reference, bool>>> references(std::string_view t, std::string_view tag,
                                                                    size_t skipFrom, size_t skipTo) {
    std::vector<std::pair<Reference, bool>> out;  // with: the index is in bits
    for (size_t i = t.find(tag); i != std::string_view::npos; i = t.find(tag, i + 1)) {
        if (i >= skipFrom && i < skipTo) continue;  // the name's own declaration
        if (i > 0 && isSegmentChar(t[i - 1])) continue;
        const size_t after = i + tag.size();
        if (after < t.size() && isSegmentChar(t[after])) continue;
        if (after >= t.size() || t[after] != '.') return std::nullopt;
        size_t fe = after + 1;
        while (fe < t.size() && fe < after + 5 && isSegmentChar(t[fe])) ++fe;
        Reference r{i, fe, t.substr(after + 1, fe - after - 1)};
        while (r.start > 0 && isNameChar(t[r.start - 1])) --r.start;
        // The call it stands in: `CreateDWordField (BUF, <here>, NAME)`.
        size_t k = r.start;
        while (k > 0 && std::isspace(static_cast<unsigned char>(t[k - 1]))) --k;
        if (k == 0 || t[k - 1] != ',') return std::nullopt;
        size_t open = t.rfind('(', k - 1);
        if (open == std::string_view::npos) return std::nullopt;
        size_t w = open;
        while (w > 0 && std::isspace(static_cast<unsigned char>(t[w - 1]))) --w;
        size_t ws = w;
        while (ws > 0 && isSegmentChar(t[ws - 1])) --ws;
        const std::string_view call = t.substr(ws, w - ws);
        const bool bits = call == "CreateBitField" || call == "CreateField";
        const bool bytes = call == "CreateByteField" || call == "CreateWordField" || call == "CreateDWordField" ||
                           call == "CreateQWordField";
        if (!bits && !bytes) return std::nullopt;
        // Only the first argument may stand between the call's parenthesis and the reference.
        const auto args = arguments(t, open, closing(t, open) == std::string_view::npos ? t.size() : closing(t, open));
        if (args.size() < 2 || skipBlank(t, args[1].first) != r.start) return std::nullopt;
        out.emplace_back(r, bits);
    }
    return out;
}

std::string hexByte(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", v);
    return buf;
}

// The template as a Buffer, as the disassembler writes one: eight bytes a line.
std::string bufferText(const std::vector<uint8_t>& bytes, std::string_view indent) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "Buffer (0x%02zX)\n", bytes.size());
    std::string s = buf;
    s += std::string(indent) + "{\n";
    for (size_t i = 0; i < bytes.size(); i += 8) {
        std::snprintf(buf, sizeof buf, "    /* %04zX */  ", i);
        s += std::string(indent) + buf;
        for (size_t k = i; k < bytes.size() && k < i + 8; ++k) {
            s += hexByte(bytes[k]);
            if (k + 1 < bytes.size()) s += k + 1 < i + 8 ? ", " : ",";
        }
        s += "\n";
    }
    return s + std::string(indent) + "}";
}

}  // namespace

std::vector<Change> refusedDescriptorAsBuffer(const Place& p) {
    if (p.error.line < 1) return {};
    const int b = p.blocks.enclosing(p.lines.start(p.error.line) + p.lines.text(p.error.line).size() / 2);
    if (b < 0 || p.blocks.keyword(b) != "ResourceTemplate") return {};
    const Block& block = p.blocks.all()[static_cast<size_t>(b)];
    const std::string_view t = p.text;
    if (block.close >= t.size()) return {};  // the text ends inside the template

    // Every descriptor of the template, encoded; any other item leaves the template alone.
    std::vector<uint8_t> bytes;
    std::map<std::string, std::pair<size_t, std::vector<Field>>> tags;  // name -> descriptor offset, fields
    std::vector<std::pair<size_t, size_t>> declarations;               // where names are declared
    for (size_t i = skipBlank(t, block.open + 1); i < block.close; i = skipBlank(t, i)) {
        size_t e = i;
        while (e < block.close && std::isalnum(static_cast<unsigned char>(t[e]))) ++e;
        const std::string_view macro = t.substr(i, e - i);
        const size_t open = skipBlank(t, e);
        if (macro.empty() || open >= block.close || t[open] != '(') return {};
        const size_t close = closing(t, open);
        if (close == std::string_view::npos || close > block.close) return {};
        Args args;
        for (auto [from, to] : arguments(t, open, close)) args.push_back(word(t, from, to));
        std::optional<Encoded> d;
        for (const AddressMacro& m : kAddressMacros)
            if (m.name == macro) d = addressDescriptor(m, args);
        if (!d) d = otherDescriptor(macro, args);
        if (!d) return {};
        if (!d->tag.empty()) {
            if (tags.count(d->tag)) return {};
            tags[d->tag] = {bytes.size(), d->fields};
            declarations.emplace_back(open, close);
        }
        bytes.insert(bytes.end(), d->bytes.begin(), d->bytes.end());
        i = close + 1;
    }
    if (bytes.empty()) return {};
    // The end tag; a zero checksum stands for a template not summed.
    bytes.push_back(0x79);
    bytes.push_back(0x00);

    std::vector<Change> changes;
    for (const auto& [tag, where] : tags) {
        auto refs = references(t, tag, block.open, block.close);
        if (!refs) return {};
        for (const auto& [r, inBits] : *refs) {
            const Field* f = nullptr;
            for (const Field& k : where.second)
                if (k.name == r.field) f = &k;
            if (!f) return {};
            const unsigned bit = static_cast<unsigned>(where.first) * 8 + f->bit;
            if (!inBits && (bit % 8 || f->bits % 8)) return {};
            char buf[24];
            std::snprintf(buf, sizeof buf, "0x%02X", inBits ? bit : bit / 8);
            changes.push_back({r.start, r.end - r.start, buf});
        }
    }
    // From `ResourceTemplate` to the template's closing brace.
    const size_t start = block.head;
    const size_t lineStart = t.rfind('\n', block.open) == std::string_view::npos ? 0 : t.rfind('\n', block.open) + 1;
    size_t indentEnd = lineStart;
    while (indentEnd < block.open && (t[indentEnd] == ' ' || t[indentEnd] == '\t')) ++indentEnd;
    changes.push_back({start, block.close + 1 - start, bufferText(bytes, t.substr(lineStart, indentEnd - lineStart))});
    return changes;
}

std::vector<Change> zeroRegionLength(const Place& p) {
    if (p.error.line < 1) return {};
    const size_t ls = p.lines.start(p.error.line);
    const std::string_view line = p.lines.text(p.error.line);
    const size_t k = line.find("OperationRegion");
    if (k == std::string_view::npos) return {};
    const size_t open = skipBlank(p.text, ls + k + 15);
    if (open >= p.text.size() || p.text[open] != '(') return {};
    const size_t close = closing(p.text, open);
    if (close == std::string_view::npos) return {};
    const auto args = arguments(p.text, open, close);
    if (args.size() != 4) return {};
    const size_t from = skipBlank(p.text, args[3].first);
    const std::string_view length = word(p.text, args[3].first, args[3].second);
    // `Zero` is the same value, and the compiler reads it as an operator, not a constant it checks.
    if (length == "Zero" || integerValue(length) != 0u) return {};
    return {{from, length.size(), "Zero"}};
}

std::vector<Change> regionLengthBeyondCheck(const Place& p) {
    if (p.error.line < 1) return {};
    // The field list names its region: `Field (DFSR, DWordAcc, NoLock, Preserve)`.
    // The error stands on that line, or on a field unit's line inside its list.
    const size_t ls = p.lines.start(p.error.line);
    const std::string_view line = p.lines.text(p.error.line);
    size_t head = std::string_view::npos;
    if (const size_t k = line.find("Field"); k != std::string_view::npos && (k == 0 || !isSegmentChar(line[k - 1])))
        head = ls + k;
    else if (const int b = p.blocks.enclosing(ls); b >= 0 && p.blocks.keyword(b) == "Field")
        head = p.blocks.all()[static_cast<size_t>(b)].head;
    if (head == std::string_view::npos || p.text.compare(head, 5, "Field") != 0) return {};
    const size_t open = skipBlank(p.text, head + 5);
    if (open >= p.text.size() || p.text[open] != '(') return {};
    const size_t close = closing(p.text, open);
    if (close == std::string_view::npos) return {};
    std::string_view region = word(p.text, arguments(p.text, open, close)[0].first, arguments(p.text, open, close)[0].second);
    if (const size_t dot = region.rfind('.'); dot != std::string_view::npos) region = region.substr(dot + 1);
    while (!region.empty() && (region.front() == '\\' || region.front() == '^')) region.remove_prefix(1);
    if (region.size() != 4) return {};
    // Its declaration: the nearest one before the field list (else after it).
    const std::string key = "OperationRegion (" + std::string(region) + ",";
    size_t at = p.text.rfind(key, ls);
    if (at == std::string_view::npos) at = p.text.find(key, ls);
    if (at == std::string_view::npos) return {};
    const size_t ropen = at + 16;
    const size_t rclose = closing(p.text, ropen);
    if (rclose == std::string_view::npos) return {};
    const auto args = arguments(p.text, ropen, rclose);
    if (args.size() != 4) return {};
    const std::string_view length = word(p.text, args[3].first, args[3].second);
    if (!integerValue(length)) return {};
    // The sum folds to the same constant after the compiler's checks.
    const size_t from = skipBlank(p.text, args[3].first);
    return {{from, length.size(), "Add (" + std::string(length) + ", Zero)"}};
}

}  // namespace corvane::reportrepair
