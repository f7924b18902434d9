// Reading a machine's tables from the places they are found (see tables.h).
#include "core/tables/tables.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>

#include <QCryptographicHash>

#include "core/acpitable.h"
#include "core/acquire.h"
#include "core/shownname.h"
#include "core/tables/acpidump.h"
#include "core/workfiles.h"

namespace corvane {
namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// File names in the order a person counts them: ssdt2 before ssdt10.
bool naturalLess(const std::string& a, const std::string& b) {
    // Digits form whole numbers and are compared by value; other characters are compared without
    // regard to case. For example, "SSDT2" and "ssdt10" match up to the numbers, and "2" has fewer
    // digits than "10", so SSDT2 comes first.
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool da = std::isdigit(static_cast<unsigned char>(a[i])), db = std::isdigit(static_cast<unsigned char>(b[j]));
        if (da && db) {
            size_t ie = i, je = j;
            while (ie < a.size() && std::isdigit(static_cast<unsigned char>(a[ie]))) ++ie;
            while (je < b.size() && std::isdigit(static_cast<unsigned char>(b[je]))) ++je;
            // Leading zeros are removed, keeping at least one digit. After that, a shorter run of
            // digits is the smaller number, and runs of the same length compare character by
            // character. So "007" and "7" are equal, and the scan goes on after them.
            std::string_view na(a.data() + i, ie - i), nb(b.data() + j, je - j);
            while (na.size() > 1 && na[0] == '0') na.remove_prefix(1);
            while (nb.size() > 1 && nb[0] == '0') nb.remove_prefix(1);
            if (na.size() != nb.size()) return na.size() < nb.size();
            if (na != nb) return na < nb;
            i = ie;
            j = je;
            continue;
        }
        const char ca = static_cast<char>(std::tolower(static_cast<unsigned char>(a[i])));
        const char cb = static_cast<char>(std::tolower(static_cast<unsigned char>(b[j])));
        if (ca != cb) return ca < cb;
        ++i;
        ++j;
    }
    // When one name runs out first, the name with fewer characters left sorts first. Names that
    // differ only in leading zeros, such as "a01" and "a1", are equal in this order.
    return a.size() - i < b.size() - j;
}

// Up to `limit` bytes from the start of the file; false with `error` set when
// it cannot be read or is larger than `whole` allows.
bool readStart(const fs::path& p, std::size_t limit, std::string& out, std::string& error) {
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        error = "cannot be read";
        return false;
    }
    // The buffer is filled to `limit` and then cut to what was actually read. A file shorter than
    // `limit` is not an error: reaching its end sets only eof and fail, never bad.
    out.assign(limit, '\0');
    in.read(out.data(), static_cast<std::streamsize>(limit));
    out.resize(static_cast<size_t>(in.gcount()));
    if (in.bad()) {
        error = "cannot be read";
        return false;
    }
    return true;
}

// A whole table file, bounded. With a `signature`, the header is read and
// checked first, so a file whose header disagrees with its size (or a sparse
// file of gigabytes) costs 36 bytes, not its body.
bool readTableFile(const fs::path& p, std::string& out, std::string& error, std::string_view signature = {}) {
    std::error_code ec;
    // The size is checked against kMaxTableFileBytes before any byte is read. The shift by 20
    // turns bytes into MiB for the message.
    auto size = fs::file_size(p, ec);
    if (ec) {
        error = "cannot be read";
        return false;
    }
    if (size > kMaxTableFileBytes) {
        error = "is larger than " + std::to_string(kMaxTableFileBytes >> 20) + " MiB, more than any table";
        return false;
    }
    std::string head;
    // Without a signature the header is not checked here. The DSDT callers then check the bytes
    // with compiledTableProblem.
    if (!signature.empty()) {
        if (!readStart(p, kTableHeaderSize, head, error)) return false;
        if (std::string why = headerProblem(head, size, signature); !why.empty()) {
            error = "cannot be used: " + why;
            return false;
        }
    }
    return readStart(p, static_cast<size_t>(size), out, error);
}

std::string signatureOf(const fs::path& p) {
    std::string head, error;
    // Unreadable files and files shorter than four bytes give an empty signature, so they match
    // neither "DSDT" nor "SSDT".
    if (!readStart(p, 4, head, error) || head.size() < 4) return {};
    return head;
}

// The SSDTs taken so far: copies are recognised by a digest of their bytes
// (no second copy is kept), and the number and total size are bounded before
// a body is read.
struct SsdtSet {
    std::set<QByteArray> digests;
    size_t bytes = 0;
    size_t overCap = 0;     // beyond kMaxSsdts
    size_t overBudget = 0;  // beyond kMaxSsdtBytes in all

    // Whether an SSDT of `size` bytes may still be read.
    bool room(const MachineTables& t, size_t size) {
        // The count limit is tested before the size limit, so each refused table is counted in
        // exactly one of overCap and overBudget.
        if (t.ssdts.size() >= kMaxSsdts) {
            ++overCap;
            return false;
        }
        if (bytes + size > kMaxSsdtBytes) {
            ++overBudget;
            return false;
        }
        return true;
    }

    // Adds an SSDT unless it repeats one already taken or there is no room.
    void add(MachineTables& t, MachineTable table) {
        // add() checks room() again with the bytes actually read. A table that takeSsdts let
        // through by its file size is still refused here if the total would pass the limit.
        if (!room(t, table.bytes.size())) return;
        const QByteArray digest = QCryptographicHash::hash(
            QByteArrayView(table.bytes.data(), qsizetype(table.bytes.size())), QCryptographicHash::Sha256);
        // A repeated SHA-256 digest means identical bytes. The copy is not counted in `bytes`, so
        // it uses up none of the size budget.
        if (!digests.insert(digest).second) {
            t.notes.push_back(table.origin + " is a copy of an SSDT already used; skipped");
            return;
        }
        bytes += table.bytes.size();
        t.ssdts.push_back(std::move(table));
    }

    void note(MachineTables& t) const {
        if (overCap)
            t.notes.push_back(std::to_string(overCap) + " SSDTs beyond the first " + std::to_string(kMaxSsdts) +
                              " were not used");
        if (overBudget)
            t.notes.push_back(std::to_string(overBudget) + " SSDTs beyond " + std::to_string(kMaxSsdtBytes >> 20) +
                              " MiB of SSDTs in all were not used");
    }
};

// The files of a folder in natural order, at most kMaxFolderEntries.
std::vector<fs::path> folderFiles(const fs::path& folder, MachineTables& t) {
    std::vector<fs::path> files;
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    size_t seen = 0;
    for (; !ec && it != end; it.increment(ec)) {
        // Every directory entry counts toward the limit, folders and other non-files too. An error
        // while listing ends the listing early without a note.
        if (++seen > kMaxFolderEntries) {
            t.notes.push_back("the folder " + shownName(folder) + " holds more than " +
                              std::to_string(kMaxFolderEntries) + " entries; the rest were not looked at");
            break;
        }
        std::error_code fe;
        if (it->is_regular_file(fe)) files.push_back(it->path());
    }
    std::sort(files.begin(), files.end(),
              [](const fs::path& a, const fs::path& b) { return naturalLess(a.filename().string(), b.filename().string()); });
    return files;
}

// SSDTs of `folder` (not `except`): files whose first four bytes say SSDT,
// or, with `byName`, files whose name begins with SSDT. Files whose name
// promises an SSDT but that are not one are noted.
void takeSsdts(MachineTables& t, const fs::path& folder, const fs::path& except, bool byName) {
    SsdtSet taken;
    std::error_code ec;
    for (const fs::path& p : folderFiles(folder, t)) {
        // This skips the DSDT itself when it sits in the same folder. If equivalent() fails, the
        // file is not skipped.
        if (!except.empty() && fs::equivalent(p, except, ec)) continue;
        const std::string name = shownName(p.filename());
        // This is a prefix test on the lower-cased name, so "SSDT-1.aml" and "ssdt2.dat" are both
        // named.
        const bool named = lower(p.filename().string()).rfind("ssdt", 0) == 0;
        // With byName, only named files are looked at. Without it, any file beginning with the
        // bytes SSDT is taken, but only named files that are not SSDTs are noted.
        if (byName && !named) continue;
        if (signatureOf(p) != "SSDT") {
            if (named) t.notes.push_back(name + " is not an SSDT; skipped");
            continue;
        }
        // The bounds before the body is read.
        std::error_code se;
        const auto size = fs::file_size(p, se);
        // If the size cannot be read, the room check is skipped here. readTableFile then reports
        // the file, or add() checks room once the bytes are in.
        if (!se && !taken.room(t, size_t(size))) continue;
        MachineTable table{name, {}};
        std::string error;
        if (!readTableFile(p, table.bytes, error, "SSDT")) {
            t.notes.push_back(name + " " + error + "; skipped");
            continue;
        }
        taken.add(t, std::move(table));
    }
    taken.note(t);
}

MachineTables fromDump(std::string_view text) {
    MachineTables t;
    t.kind = MachineTables::Kind::Acpidump;
    DumpContents dump = readAcpidump(text);
    t.notes = dump.notes;
    SsdtSet taken;
    // The number goes up for each SSDT before its problem is checked, so skipped tables keep their
    // places. "SSDT #3" is always the third SSDT in the dump.
    size_t ssdtNumber = 0;
    bool haveDsdt = false;
    for (DumpedTable& d : dump.tables) {
        if (d.signature != "DSDT" && d.signature != "SSDT") continue;
        const std::string origin =
            d.signature == "SSDT" ? "SSDT #" + std::to_string(++ssdtNumber) + " of the dump" : "the DSDT of the dump";
        if (!d.problem.empty()) {
            t.notes.push_back(origin + " is skipped: " + d.problem);
            continue;
        }
        if (d.signature == "DSDT") {
            // Only the first sound DSDT of the dump is used. A DSDT with a problem was skipped
            // above and does not block a later one.
            if (haveDsdt) {
                t.notes.push_back("the dump holds a second DSDT; the first is used");
                continue;
            }
            haveDsdt = true;
            t.dsdt = {origin, std::move(d.bytes)};
        } else {
            // SSDTs of the dump go through the same duplicate and size limits as SSDTs read from
            // files.
            taken.add(t, {origin, std::move(d.bytes)});
        }
    }
    taken.note(t);
    if (!haveDsdt) t.error = "the acpidump text holds no whole DSDT";
    return t;
}

MachineTables fromFolder(const fs::path& folder) {
    MachineTables t;
    t.kind = MachineTables::Kind::Folder;
    fs::path dsdt;
    for (const fs::path& p : folderFiles(folder, t)) {
        if (signatureOf(p) != "DSDT") continue;
        // The folder listing is in natural order, so the first DSDT in that order is the one used.
        if (dsdt.empty()) dsdt = p;
        else t.notes.push_back(shownName(p.filename()) + " is a second DSDT; " + shownName(dsdt.filename()) + " is used");
    }
    if (dsdt.empty()) {
        t.error = "the folder " + shownName(folder) + " holds no DSDT";
        return t;
    }
    std::string error;
    t.dsdt.origin = shownName(dsdt.filename());
    if (!readTableFile(dsdt, t.dsdt.bytes, error)) {
        t.error = shownName(dsdt) + " " + error;
        return t;
    }
    t.error = compiledTableProblem(dsdt, t.dsdt.bytes, "DSDT");
    if (!t.error.empty()) return t;
    // The chosen DSDT is passed as `except`, and any file whose first bytes say SSDT is taken,
    // whatever its name.
    takeSsdts(t, folder, dsdt, false);
    return t;
}

}  // namespace

MachineTables readMachineTables(const fs::path& input) {
    std::error_code ec;
    if (fs::is_directory(input, ec)) return fromFolder(input);
    MachineTables t;
    if (!fs::is_regular_file(input, ec)) {
        t.error = shownName(input) + " is not a readable file or folder";
        return t;
    }
    auto size = fs::file_size(input, ec);
    std::string error, head;
    // Only the first 64 KiB is read to decide what kind of input this is.
    if (ec || !readStart(input, 64 * 1024, head, error)) {
        t.error = shownName(input) + " cannot be read";
        return t;
    }
    const std::string name = shownName(input.filename());
    // The tests run in this order: acpidump text, binary DSDT, binary SSDT (refused), then ASL
    // source. A text holding both an acpidump and a DefinitionBlock is read as an acpidump.
    if (looksLikeAcpidump(head)) {
        if (size > kMaxDumpFileBytes) {
            t.error = shownName(input) + " is larger than " + std::to_string(kMaxDumpFileBytes >> 20) +
                      " MiB, more than any machine's acpidump";
            return t;
        }
        std::string text;
        if (!readStart(input, static_cast<size_t>(size), text, error)) {
            t.error = shownName(input) + " " + error;
            return t;
        }
        t = fromDump(text);
        // The input's name is added only when no DSDT was found. Notes and a found DSDT pass
        // through unchanged.
        if (!t.found()) t.error = shownName(input) + ": " + t.error;
        return t;
    }
    if (head.size() >= 4 && head.compare(0, 4, "DSDT") == 0) {
        t.kind = MachineTables::Kind::TableFile;
        t.dsdt.origin = name;
        if (!readTableFile(input, t.dsdt.bytes, error)) {
            t.error = shownName(input) + " " + error;
            return t;
        }
        // A DSDT whose header disagrees with the file is refused: the rest is
        // no part of the table (it can read as another table of gigabytes).
        t.error = compiledTableProblem(input, t.dsdt.bytes, "DSDT");
        if (!t.error.empty()) return t;
        // A bare file name has an empty parent path, so the current folder is searched for the
        // SSDTs next to it.
        takeSsdts(t, input.parent_path().empty() ? fs::path(".") : input.parent_path(), input, false);
        return t;
    }
    if (head.size() >= 4 && head.compare(0, 4, "SSDT") == 0) {
        t.error = shownName(input) + " is an SSDT; give the machine's DSDT (the SSDTs beside it are used with it)";
        return t;
    }
    if (head.find("DefinitionBlock") != std::string::npos) {
        t.kind = MachineTables::Kind::Source;
        try {
            // The whole source is read again up to kLargestTable, not only the 64 KiB head.
            t.source = readFile(input, kLargestTable);
            if (const std::string why = includeProblem(t.source); !why.empty())
                t.error = shownName(input) + " cannot be repaired: " + why;
        } catch (const FileError& e) {
            t.error = e.what();
        }
        return t;
    }
    t.error = shownName(input) + " is neither a DSDT, an acpidump text nor ASL source";
    return t;
}

MachineTables readFirmwareTables(const fs::path& dsdt) {
    MachineTables t;
    t.kind = MachineTables::Kind::Firmware;
    std::string error;
    t.dsdt.origin = shownName(dsdt);
    const bool readable = readTableFile(dsdt, t.dsdt.bytes, error);
    // The read result is passed on instead of stopping here, so firmwareDsdtProblem decides the
    // message even when the file could not be read.
    t.error = firmwareDsdtProblem(dsdt, readable, t.dsdt.bytes);
    if (!t.error.empty()) return t;
    // byName is true: beside firmware, only files whose name begins with ssdt are looked at.
    takeSsdts(t, dsdt.parent_path().empty() ? fs::path(".") : dsdt.parent_path(), dsdt, true);
    return t;
}

std::vector<fs::path> inputFiles(const fs::path& input) {
    std::error_code ec;
    std::vector<fs::path> files;
    MachineTables scratch;  // notes of the folder listing, not needed here
    const bool folder = fs::is_directory(input, ec);
    // Given a file, the list starts with that file. Its siblings are added only when it is a DSDT,
    // so other inputs list just themselves.
    if (!folder) {
        files.push_back(input);
        if (signatureOf(input) != "DSDT") return files;
    }
    const fs::path where = folder ? input : (input.parent_path().empty() ? fs::path(".") : input.parent_path());
    for (const fs::path& p : folderFiles(where, scratch)) {
        const std::string signature = signatureOf(p);
        // The input file is skipped among its siblings, so it appears only once.
        if ((signature == "DSDT" || signature == "SSDT") && !(!folder && fs::equivalent(p, input, ec)))
            files.push_back(p);
    }
    return files;
}

std::vector<fs::path> firmwareInputFiles(const fs::path& dsdt) {
    std::vector<fs::path> files{dsdt};
    MachineTables scratch;
    // Here files are chosen by name alone, without reading their signature, as readFirmwareTables
    // does.
    for (const fs::path& p : folderFiles(dsdt.parent_path().empty() ? fs::path(".") : dsdt.parent_path(), scratch))
        if (lower(p.filename().string()).rfind("ssdt", 0) == 0) files.push_back(p);
    return files;
}

std::string describeTables(const MachineTables& t) {
    std::string out;
    if (t.kind == MachineTables::Kind::Source) return "the ASL source as given (no tables)";
    // This gives, for example, "DSDT (dsdt.aml), 2 SSDTs (ssdt1.aml, ssdt2.aml)".
    out = "DSDT (" + t.dsdt.origin + ")";
    if (t.ssdts.empty()) return out + ", no SSDT";
    out += ", " + std::to_string(t.ssdts.size()) + (t.ssdts.size() == 1 ? " SSDT" : " SSDTs") + " (";
    for (size_t i = 0; i < t.ssdts.size(); ++i) out += (i ? ", " : "") + t.ssdts[i].origin;
    return out + ")";
}

fs::path keptSsdtPath(const Folders& f, size_t number) {
    return f.files().untouchedSsdt(number);
}

void keepSsdts(const Folders& f, const std::vector<MachineTable>& ssdts) {
    std::error_code ec;
    // Kept SSDTs beyond the new count are removed first, up to the first gap, because
    // readWorkingTables reads numbers 1, 2, … until one is missing. For example, going from 5 kept
    // to 3 removes 4 and 5, then writes 1–3.
    for (size_t i = ssdts.size() + 1; i <= kMaxSsdts && fs::exists(keptSsdtPath(f, i), ec); ++i)
        removeFile(keptSsdtPath(f, i));
    for (size_t i = 0; i < ssdts.size(); ++i) writeFile(keptSsdtPath(f, i + 1), ssdts[i].bytes);
}

MachineTables readWorkingTables(const Folders& f) {
    std::error_code ec;
    std::string error;
    MachineTables t;
    // An untouched binary table is used in preference to an untouched source when both exist.
    if (fs::is_regular_file(f.files().untouchedTable(), ec)) {
        t.kind = MachineTables::Kind::TableFile;
        t.dsdt.origin = WorkingFiles::kUntouchedTable;
        if (!readTableFile(f.files().untouchedTable(), t.dsdt.bytes, error)) {
            t.error = std::string(WorkingFiles::kUntouchedTable) + " " + error;
            return t;
        }
        SsdtSet taken;
        // Kept SSDTs are read in number order until the first missing number. One that fails to
        // read is dropped without a note, and the duplicate and size limits still apply.
        for (size_t i = 1; i <= kMaxSsdts && fs::is_regular_file(keptSsdtPath(f, i), ec); ++i) {
            MachineTable table{keptSsdtPath(f, i).filename().string(), {}};
            if (readTableFile(keptSsdtPath(f, i), table.bytes, error, "SSDT")) taken.add(t, std::move(table));
        }
        return t;
    }
    if (fs::is_regular_file(f.files().untouchedSource(), ec)) {
        t.kind = MachineTables::Kind::Source;
        try {
            t.source = readFile(f.files().untouchedSource());
        } catch (const FileError& e) {
            t.error = e.what();
        }
        return t;
    }
    t.error = noUntouchedCopy();
    return t;
}

}  // namespace corvane
