// Acquisition: from a file or from the running machine's firmware, always
// reading the input before the working folder is cleared.
#include "core/acquire.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/acpitable.h"
#include "core/compiler.h"
#include "core/reportrepair/asltext.h"
#include "core/shownname.h"
#include "core/workfiles.h"

namespace corvane {

// ".aml" anywhere in the name counts, so "DSDT.AML.bak" is taken as compiled too.
bool isCompiledTableName(const std::string& fileName) {
    std::string lower = fileName;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find(".aml") != std::string::npos;
}

fs::path firmwareTablePath() {
    const char* env = std::getenv("CORVANE_FIRMWARE_DSDT");
    // An empty variable counts as unset, and the system's table is read.
    return env && *env ? fs::path(env) : fs::path(kFirmwareDsdt);
}

std::string compiledTableProblem(const fs::path& input, const std::string& bytes, std::string_view signature) {
    std::string problem = tableProblem(bytes, signature);
    // An empty problem is returned as it is; any other gets the shown name in front and a full
    // stop at the end.
    return problem.empty() ? problem : shownName(input) + " cannot be repaired: " + problem + ".";
}

std::string firmwareDsdtProblem(const fs::path& table, bool readable, const std::string& bytes) {
    if (!readable)
        return "The firmware´s DSDT could not be read from " + shownName(table) +
               ". Reading it needs administrator rights (run as root) and a machine with ACPI.";
    // An empty read gets its own firmware message here rather than the generic "the file is empty"
    // under the repair prefix.
    if (bytes.empty()) return "The firmware´s DSDT at " + shownName(table) + " is empty.";
    return compiledTableProblem(table, bytes, "DSDT");
}

std::string workingFileNotice(const Folders& f, const fs::path& input, const char* untouched) {
    std::error_code ec;
    for (const char* name : WorkingFiles::kCleared)
        if (fs::equivalent(input, f.work(name), ec))
            return shownName(input) + " is one of the working folder's own files; its bytes are kept as " +
                   untouched + ".";
    return {};
}

namespace {

// Why `bytes` from `input` cannot be a run's input, or empty.
std::string inputProblem(const fs::path& input, const std::string& bytes, bool compiled) {
    // Emptiness is checked first and applies to source and compiled inputs alike.
    if (bytes.empty()) return shownName(input) + " cannot be repaired: the file is empty.";
    // A compiled guess reaches the header checks only when the name says ".aml" or the bytes begin
    // with a table header. Any other input without a DefinitionBlock is refused here as neither.
    if (compiled && !isCompiledTableName(input.filename().string()) && !hasTableHeader(bytes))
        return shownName(input) + " cannot be repaired: it is neither an ACPI table nor ASL source (it holds no "
                                  "DefinitionBlock).";
    // ASL source gets no problem here; acquireFile checks its includes separately.
    return compiled ? compiledTableProblem(input, bytes) : std::string();
}

}  // namespace

bool looksLikeAslSource(std::string_view text) {
    static constexpr std::string_view word = "definitionblock";
    // The text's characters are lowered and compared with the already lowercase word, so
    // "DefinitionBlock" and "DEFINITIONBLOCK" both match.
    const auto it = std::search(text.begin(), text.end(), word.begin(), word.end(), [](char c, char w) {
        return std::tolower(static_cast<unsigned char>(c)) == w;
    });
    return it != text.end();
}

std::string includeProblem(std::string_view text) {
    size_t at = std::string_view::npos;
    // Each name path is lowered and tested. The callback returns false once an include is found,
    // which ends the walk at the first one.
    reportrepair::forEachNamePath(text, [&](size_t start, size_t end) {
        std::string word(text.substr(start, end - start));
        std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        // A '#' right before the word makes it a directive, and the position reported is that of
        // the '#'.
        const bool directive = start > 0 && text[start - 1] == '#' && (word == "include" || word == "includebuffer");
        size_t next = end;
        while (next < text.size() && (text[next] == ' ' || text[next] == '\t')) ++next;
        // Include counts as the operator only when an opening parenthesis follows, after any
        // spaces or tabs.
        const bool op = word == "include" && next < text.size() && text[next] == '(';
        if (directive || op) at = directive ? start - 1 : start;
        return at == std::string_view::npos;
    });
    if (at == std::string_view::npos) return {};
    const long line = 1 + std::count(text.begin(), text.begin() + long(at), '\n');
    return "it includes another file on line " + std::to_string(line) +
           ", and only a source that holds the whole table is compiled";
}

std::string disassembleAside(const Folders& f, const std::string& iaslbin, const std::string& bytes,
                             const char* name, Acquisition& a) {
    // QTemporaryDir removes the folder when `scratch` goes out of scope, so neither the copy nor
    // its disassembly outlives this call.
    QTemporaryDir scratch(QDir::tempPath() + "/corvane-acquire-XXXXXX");
    if (!scratch.isValid())
        throw FileError("cannot create a scratch folder for the disassembly: " + scratch.errorString().toStdString());
    const WorkingFiles aside(fs::path(QFile::encodeName(scratch.path()).toStdString()));
    writeFile(aside.folder() / name, bytes);
    // The compiler is run with -d on a relative name inside the scratch folder, under a time limit
    // derived from the table's size.
    RunResult r = runProgram(compilerPath(f, iaslbin), {"-d", std::string("./") + name}, aside.folder(),
                             disassemblerSeconds(bytes.size()));
    a.disassembled = true;
    a.disassemblerStatus = r.exitStatus;
    a.disassemblerOutput = r.output;
    std::error_code ec;
    // Success needs both a zero status and the disassembly file on disk.
    if (r.exitStatus == 0 && fs::is_regular_file(aside.source(), ec)) {
        // A table of a few MiB of buffer bytes has a disassembly this large.
        const std::uintmax_t size = fs::file_size(aside.source(), ec);
        // The size is checked before reading, so an oversized disassembly gets its own message. If
        // the size cannot be read, readFile's limit still applies.
        if (!ec && size > kLargestTable)
            throw FileError("the table's disassembly is larger than " + std::to_string(kLargestTable >> 20) +
                            " MiB, more than any real table's");
        return readFile(aside.source(), kLargestTable);
    }
    // A zero exit that left no source becomes status 1, so callers testing the status see the
    // failure.
    if (a.disassemblerStatus == 0) a.disassemblerStatus = 1;  // no disassembly: a failure all the same
    return {};
}

Acquisition acquireFile(const Folders& f, const std::string& iaslbin, const fs::path& input, std::string& dsdtcode) {
    Acquisition a;
    std::string bytes;
    try {
        bytes = readFile(input, kLargestTable);
    } catch (const FileError& e) {
        a.error = e.what();
        return a;
    }
    // The name says compiled; else the content: ASL source holds a
    // DefinitionBlock, anything else must be a whole table.
    const bool compiled = isCompiledTableName(input.filename().string()) || !looksLikeAslSource(bytes);
    a.error = inputProblem(input, bytes, compiled);
    // Only source is checked for includes; a disassembly holds none.
    if (a.error.empty() && !compiled)
        if (const std::string why = includeProblem(bytes); !why.empty())
            a.error = shownName(input) + " cannot be repaired: " + why + ".";
    if (!a.error.empty()) return a;
    try {
        std::string text = bytes;
        if (compiled) {
            // The bytes are already in memory and are disassembled before the folder is cleared,
            // because the input may be one of the files clearWorkingFolder removes.
            text = disassembleAside(f, iaslbin, bytes, WorkingFiles::kTable, a);
            if (a.disassemblerStatus != 0) return a;
        }
        // Worked out before the clear, while the input path can still be compared with the working
        // files.
        a.notice = workingFileNotice(f, input, compiled ? WorkingFiles::kUntouchedTable : WorkingFiles::kUntouchedSource);
        clearWorkingFolder(f);
        if (compiled) {
            // A compiled input is written twice: once as the table the run works on and once as
            // the untouched copy.
            writeFile(f.files().table(), bytes);
            writeFile(f.files().untouchedTable(), bytes);
        } else {
            writeFile(f.files().untouchedSource(), bytes);
        }
        dsdtcode = std::move(text);
        a.loaded = true;
    } catch (const FileError& e) {
        a.error = e.what();
    }
    return a;
}

Acquisition acquireFirmware(const Folders& f, const std::string& iaslbin, std::string& dsdtcode,
                            const fs::path& table) {
    Acquisition a;
    std::string bytes;
    bool readable = true;
    try {
        bytes = readFile(table, kLargestTable);
    } catch (const FileError&) {
        // Any read error becomes readable = false, so the user sees the rights-and-ACPI message
        // instead of the file error's text.
        readable = false;
    }
    a.error = firmwareDsdtProblem(table, readable, bytes);
    if (!a.error.empty()) return a;
    try {
        // The firmware bytes are disassembled under the firmware copy's name in the scratch
        // folder.
        std::string text = disassembleAside(f, iaslbin, bytes, WorkingFiles::kFirmwareCopy, a);
        if (a.disassemblerStatus != 0) {
            // The disassembler's own output follows, so the user sees its reason.
            a.error = "The firmware´s DSDT could not be disassembled:\n" + a.disassemblerOutput;
            return a;
        }
        clearWorkingFolder(f);
        writeFile(f.files().untouchedSource(), text);
        dsdtcode = std::move(text);
        a.loaded = true;
    } catch (const std::exception& e) {
        a.error = e.what();
    }
    return a;
}

}  // namespace corvane
