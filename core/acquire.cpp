// Acquisition: from a file or from the running machine's firmware, always
// reading the input before the working folder is cleared.
#include "core/acquire.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "core/acpitable.h"
#include "core/compiler.h"
#include "core/shownname.h"
#include "core/workfiles.h"

namespace corvane {

bool isCompiledTableName(const std::string& fileName) {
    std::string lower = fileName;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find(".aml") != std::string::npos;
}

fs::path firmwareTablePath() {
    const char* env = std::getenv("CORVANE_FIRMWARE_DSDT");
    return env && *env ? fs::path(env) : fs::path(kFirmwareDsdt);
}

std::string compiledTableProblem(const fs::path& input, const std::string& bytes, std::string_view signature) {
    std::string problem = tableProblem(bytes, signature);
    return problem.empty() ? problem : shownName(input) + " cannot be repaired: " + problem + ".";
}

std::string firmwareDsdtProblem(const fs::path& table, bool readable, const std::string& bytes) {
    if (!readable)
        return "The firmware´s DSDT could not be read from " + shownName(table) +
               ". Reading it needs administrator rights (run as root) and a machine with ACPI.";
    if (bytes.empty()) return "The firmware´s DSDT at " + shownName(table) + " is empty.";
    return compiledTableProblem(table, bytes, "DSDT");
}

namespace {

// Why `bytes` from `input` cannot be a run's input, or empty.
std::string inputProblem(const fs::path& input, const std::string& bytes, bool compiled) {
    if (compiled) return compiledTableProblem(input, bytes);
    return bytes.empty() ? shownName(input) + " cannot be repaired: the file is empty." : "";
}

// When the input is one of the working folder's own files the run replaces
// it; its bytes live on in the untouched copy.
std::string workingFileNotice(const Folders& f, const fs::path& input, const char* untouched) {
    std::error_code ec;
    for (const char* name : WorkingFiles::kCleared)
        if (fs::equivalent(input, f.work(name), ec))
            return shownName(input) + " is one of the working folder's own files; its bytes are kept as " +
                   untouched + ".";
    return {};
}

}  // namespace

void disassembleWorkingTable(const Folders& f, const std::string& iaslbin, Acquisition& a, std::string& dsdtcode) {
    RunResult r = runProgram(compilerPath(f, iaslbin), {"-d", std::string("./") + WorkingFiles::kTable}, f.working);
    a.disassembled = true;
    a.disassemblerStatus = r.exitStatus;
    a.disassemblerOutput = r.output;
    if (r.exitStatus == 0) {
        dsdtcode = loadWorkingText(f);
        a.loaded = true;
    }
}

Acquisition acquireFile(const Folders& f, const std::string& iaslbin, const fs::path& input, std::string& dsdtcode) {
    Acquisition a;
    std::string bytes;
    const bool compiled = isCompiledTableName(input.filename().string());
    try {
        bytes = readFile(input, kLargestTable);
    } catch (const FileError& e) {
        a.error = e.what();
        return a;
    }
    a.error = inputProblem(input, bytes, compiled);
    if (!a.error.empty()) return a;
    a.notice = workingFileNotice(f, input, compiled ? WorkingFiles::kUntouchedTable : WorkingFiles::kUntouchedSource);
    clearWorkingFolder(f);
    try {
        if (compiled) {
            writeFile(f.files().table(), bytes);
            writeFile(f.files().untouchedTable(), bytes);
            disassembleWorkingTable(f, iaslbin, a, dsdtcode);
        } else {
            writeFile(f.files().source(), bytes);
            writeFile(f.files().untouchedSource(), bytes);
            dsdtcode = loadWorkingText(f);
            a.loaded = true;
        }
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
        readable = false;
    }
    a.error = firmwareDsdtProblem(table, readable, bytes);
    if (!a.error.empty()) return a;
    clearWorkingFolder(f);
    try {
        writeFile(f.files().firmwareCopy(), bytes);
        RunResult r = runProgram(compilerPath(f, iaslbin), {"-d", std::string("./") + WorkingFiles::kFirmwareCopy}, f.working);
        removeFile(f.files().firmwareCopy());
        a.disassembled = true;
        a.disassemblerStatus = r.exitStatus;
        a.disassemblerOutput = r.output;
        if (!fs::exists(f.files().source())) {
            a.error = "The firmware´s DSDT could not be disassembled:\n" + r.output;
            return a;
        }
        fs::copy_file(f.files().source(), f.files().untouchedSource(), fs::copy_options::overwrite_existing);
        dsdtcode = loadWorkingText(f);
        removeFile(f.files().table());
        a.loaded = true;
    } catch (const std::exception& e) {
        a.error = e.what();
    }
    return a;
}

}  // namespace corvane
