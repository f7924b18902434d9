/*
 * Gets copies of the firmware's ACPI tables when only root may read them. `obtain` decides whether
 * a copy is needed at all and otherwise returns the usual DSDT path untouched.
 * `copyFirmwareTables` runs the table reader through pkexec. The reader's standard output, one
 * DSDT followed by SSDTs, goes to a file in a private temporary folder. `splitTables` then cuts
 * that stream into one file per table, using each header's length. The returned FirmwareTables
 * holds either the DSDT copy's path and a shared owner of that folder, or an error message meant
 * for the user.
 */
#include "core/firmwarecopy.h"

#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

#include "core/acquire.h"
#include "core/acpitable.h"
#include "core/workfiles.h"

namespace corvane {

namespace {

// An ACPI table header is 36 bytes: a four-byte signature, then the table's length as a
// little-endian 32-bit value.
constexpr std::size_t kHeaderSize = 36;
constexpr std::size_t kMostSsdts = 64;

// The one message for every way the right was not had: what to do instead.
std::string notGranted(const std::string& why) {
    return "The firmware´s tables are readable by root alone, and the right to read them was not granted (" + why +
           "). Nothing was changed. To read them, run: sudo corvane-cli fix --firmware";
}

std::string lastLine(const QByteArray& text) {
    const QList<QByteArray> lines = text.trimmed().split('\n');
    return lines.isEmpty() ? std::string() : lines.constLast().trimmed().toStdString();
}

}  // namespace

// For example, a 100-byte DSDT followed by a 50-byte SSDT writes DSDT from bytes 0–99 and SSDT1
// from bytes 100–149, then returns "". The length is compared with the bytes left, so a huge
// length cannot overflow `at`. Past kMostSsdts SSDTs the loop stops, and the tables already
// written stand.
std::string splitTables(const std::string& stream, const fs::path& folder) {
    std::size_t at = 0, ssdts = 0;
    while (at < stream.size()) {
        if (stream.size() - at < kHeaderSize) return "the reader´s output ends inside a table header";
        const std::string signature = stream.substr(at, 4);
        std::uint32_t length = 0;
        // Builds the value from byte 7 down to byte 4, so the bytes 24 00 00 00 give 36.
        for (int i = 3; i >= 0; --i) length = length << 8 | std::uint8_t(stream[at + 4 + std::size_t(i)]);
        if (length < kHeaderSize || length > stream.size() - at) return "the reader´s output holds a cut table";
        std::string name;
        if (at == 0) {
            if (signature != "DSDT") return "the reader´s output does not start with a DSDT";
            name = "DSDT";
        } else {
            if (signature != "SSDT") return "the reader´s output holds a table other than an SSDT";
            if (++ssdts > kMostSsdts) break;
            name = "SSDT" + std::to_string(ssdts);
        }
        try {
            writeFile(folder / name, std::string_view(stream).substr(at, length));
        } catch (const FileError& e) {
            return e.what();
        }
        at += length;
    }
    // An empty stream is the only way to reach here with `at` at 0.
    return at == 0 ? "the reader wrote no table" : "";
}

FirmwareTables copyFirmwareTables(const fs::path& launcher, const fs::path& reader, const WhileWaiting& waiting) {
    FirmwareTables t;
    std::error_code ec;
    if (!fs::exists(reader, ec)) {
        t.error = notGranted("the table reader " + reader.string() + " is missing");
        return t;
    }
    // A folder of this user's alone (0700), removed with the last reference.
    auto copies = std::make_shared<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/corvane-tables-XXXXXX"));
    if (!copies->isValid()) {
        t.error = "No private folder for the firmware´s tables could be made: " + copies->errorString().toStdString();
        return t;
    }
    const fs::path folder = copies->path().toStdString();
    QProcess p;
    // The terminal stays the program's, so that pkexec can ask for the
    // password there when no graphical agent is running.
    p.setInputChannelMode(QProcess::ForwardedInputChannel);
    // The output goes to a file rather than a pipe and is read back later with a cap of
    // (kMostSsdts + 1) × kLargestTable bytes.
    p.setStandardOutputFile(QFile::decodeName(QByteArray::fromStdString((folder / "tables").string())));
    p.start(QFile::decodeName(QByteArray::fromStdString(launcher.string())),
            {QFile::decodeName(QByteArray::fromStdString(reader.string()))});
    if (!p.waitForStarted(-1)) {
        t.error = notGranted(launcher.filename().string() + " could not be started");
        return t;
    }
    QElapsedTimer clock;
    clock.start();
    // Polls every 50 ms so `waiting` can run. After kRunLimitSeconds the process is killed and
    // reaped; the message gives whole minutes, rounded down.
    while (!p.waitForFinished(50)) {
        if (waiting) waiting();
        if (clock.elapsed() > qint64(kRunLimitSeconds) * 1000) {
            p.kill();
            p.waitForFinished(-1);
            t.error = notGranted("no answer after " + std::to_string(kRunLimitSeconds / 60) + " minutes");
            return t;
        }
    }
    // Standard error is read before the exit checks, so its last line can explain each failure.
    const QByteArray messages = p.readAllStandardError();
    if (p.exitStatus() != QProcess::NormalExit) {
        t.error = notGranted(launcher.filename().string() + " ended abnormally");
        return t;
    }
    // pkexec answers 126 when the request was dismissed or refused, 127 when
    // it could not ask (no polkit) or the user is not allowed; any other
    // failure is the reader's own.
    if (p.exitCode() == 126 || p.exitCode() == 127) {
        const std::string said = lastLine(messages);
        t.error = notGranted(said.empty() ? "the request was dismissed or refused" : said);
        return t;
    }
    if (p.exitCode() != 0) {
        t.error = "The firmware´s tables could not be read: " + lastLine(messages);
        return t;
    }
    std::string stream;
    try {
        stream = readFile(folder / "tables", (kMostSsdts + 1) * kLargestTable);
    } catch (const FileError& e) {
        t.error = e.what();
        return t;
    }
    // Removes the combined stream, so the folder keeps only the per-table files.
    removeFile(folder / "tables");
    if (std::string why = splitTables(stream, folder); !why.empty()) {
        t.error = "The firmware´s tables could not be read: " + why;
        return t;
    }
    t.dsdt = folder / "DSDT";
    t.copies = std::move(copies);
    return t;
}

FirmwareTables FirmwareTables::obtain(const Folders& f, const WhileWaiting& waiting) {
    FirmwareTables t;
    t.dsdt = firmwareTablePath();
    std::error_code ec;
    // When any of these holds, no copy is made: the path is not the firmware's own, the process
    // runs as root, the file is already readable, or the firmware folder is absent. `t` then
    // carries the usual path with no error, and the caller reads that path directly.
    if (t.dsdt != fs::path(kFirmwareDsdt) || ::geteuid() == 0 || ::access(kFirmwareDsdt, R_OK) == 0 ||
        !fs::exists(fs::path(kFirmwareDsdt).parent_path(), ec))
        return t;
    const QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
    if (pkexec.isEmpty()) {
        t.error = notGranted("polkit´s pkexec is not installed");
        return t;
    }
    // The table reader is looked up in the resource folder, and pkexec is what runs it.
    return copyFirmwareTables(pkexec.toStdString(), f.resource(kTableReader), waiting);
}

}  // namespace corvane
