// Reading acpidump text. The reader goes line by line and never trusts the
// text: offsets must follow one another, a byte is two hex digits, and every
// table and the number of tables are bounded.
#include "core/tables/acpidump.h"

#include <cctype>

#include "core/acpitable.h"

namespace corvane {
namespace {

bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
int hexValue(char c) {
    return c <= '9' ? c - '0' : (std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// "SIG @ 0x0123": the signature, or empty when the line is no table line.
std::string tableLine(std::string_view line) {
    line = trimmed(line);
    if (line.size() < 9 || line.substr(4, 5) != " @ 0x") return {};
    for (size_t i = 0; i < 4; ++i)
        if (line[i] < 0x21 || line[i] > 0x7e) return {};
    std::string_view address = line.substr(9);
    if (address.empty() || address.size() > 16) return {};
    for (char c : address)
        if (!isHex(c)) return {};
    return std::string(line.substr(0, 4));
}

// "  0010: 54 50 2D ...  TP-": the offset and the bytes, false when the line
// is no hex line. The characters column after two blanks is ignored.
bool hexLine(std::string_view line, size_t& offset, std::string& bytes) {
    line = trimmed(line);
    size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon > 8) return false;
    offset = 0;
    for (size_t i = 0; i < colon; ++i) {
        if (!isHex(line[i])) return false;
        offset = offset * 16 + static_cast<size_t>(hexValue(line[i]));
    }
    bytes.clear();
    size_t i = colon + 1;
    while (bytes.size() < 16 && i + 3 <= line.size() && line[i] == ' ' && isHex(line[i + 1]) && isHex(line[i + 2]) &&
           (i + 3 == line.size() || line[i + 3] == ' ')) {
        bytes.push_back(static_cast<char>(hexValue(line[i + 1]) * 16 + hexValue(line[i + 2])));
        i += 3;
    }
    return !bytes.empty();
}

}  // namespace

bool looksLikeAcpidump(std::string_view text) {
    text = text.substr(0, 64 * 1024);
    bool table = false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        pos = end == std::string_view::npos ? text.size() : end + 1;
        if (!tableLine(line).empty()) {
            table = true;
            continue;
        }
        size_t offset = 0;
        std::string bytes;
        if (table && hexLine(line, offset, bytes)) return offset == 0;
        if (!trimmed(line).empty()) table = false;
    }
    return false;
}

DumpContents readAcpidump(std::string_view text) {
    DumpContents out;
    DumpedTable* current = nullptr;
    bool skipping = false;  // the current table is dropped or broken off: ignore its lines
    size_t dropped = 0;
    std::string bytes;
    auto finish = [](DumpedTable* t) {
        if (!t || !t->problem.empty()) return;
        auto h = readTableHeader(t->bytes);
        if (!h) {
            t->problem = t->bytes.size() < kTableHeaderSize
                             ? "the dump holds only " + std::to_string(t->bytes.size()) + " bytes of it (truncated)"
                             : "it has no table header";
        } else if (h->length >= kTableHeaderSize && h->length > t->bytes.size()) {
            t->problem = "the dump holds " + std::to_string(t->bytes.size()) + " of its " +
                         std::to_string(h->length) + " bytes (truncated)";
        } else {
            // Bytes beyond the declared length are no part of the table: such
            // a block is refused, as a table file would be.
            t->problem = lengthProblem(h->length, t->bytes.size(), "the dump");
        }
        if (t->problem.empty() && h && h->signature != t->signature)
            t->problem = "its header names it " + h->signature;
    };
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        pos = end == std::string_view::npos ? text.size() : end + 1;
        std::string signature = tableLine(line);
        if (!signature.empty()) {
            finish(current);
            current = nullptr;
            skipping = false;
            if (out.tables.size() >= kDumpMaxTables) {
                ++dropped;
                skipping = true;
                continue;
            }
            out.tables.push_back({signature, {}, {}});
            current = &out.tables.back();
            continue;
        }
        if (!current || skipping) continue;
        size_t offset = 0;
        if (!hexLine(line, offset, bytes)) continue;
        if (offset != current->bytes.size()) {
            current->problem = offset > current->bytes.size()
                                   ? "lines are missing after byte " + std::to_string(current->bytes.size())
                                   : "a line repeats byte " + std::to_string(offset);
            skipping = true;
            continue;
        }
        if (current->bytes.size() + bytes.size() > kDumpMaxTableBytes) {
            current->problem = "it is larger than " + std::to_string(kDumpMaxTableBytes >> 20) + " MiB";
            current->bytes.clear();
            current->bytes.shrink_to_fit();
            skipping = true;
            continue;
        }
        current->bytes += bytes;
    }
    finish(current);
    if (dropped)
        out.notes.push_back("the dump holds more than " + std::to_string(kDumpMaxTables) + " tables; " +
                            std::to_string(dropped) + " were skipped");
    return out;
}

}  // namespace corvane
