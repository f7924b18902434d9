#include "core/acquire.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "core/compiler.h"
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

Acquisition acquireFile(const Folders& f, const std::string& iaslbin, const fs::path& input, std::string& dsdtcode) {
    Acquisition a;
    clearWorkingFolder(f);
    std::string bytes;
    try {
        bytes = readFile(input);
    } catch (const FileError& e) {
        a.error = e.what();
        return a;
    }
    try {
        if (isCompiledTableName(input.filename().string())) {
            writeFile(f.work("dsdt.aml"), bytes);
            writeFile(f.work("dsdt.orig.aml"), bytes);
            RunResult r = runProgram(compilerPath(f, iaslbin), {"-d", "./dsdt.aml"}, f.working);
            a.disassembled = true;
            a.disassemblerStatus = r.exitStatus;
            a.disassemblerOutput = r.output;
            if (r.exitStatus == 0) {
                dsdtcode = loadWorkingText(f);
                a.loaded = true;
            }
        } else {
            writeFile(f.work("dsdt.dsl"), bytes);
            writeFile(f.work("dsdt.orig.dsl"), bytes);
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
    clearWorkingFolder(f);
    std::string bytes;
    try {
        bytes = readFile(table);
    } catch (const FileError&) {
        a.error = "The firmware´s DSDT could not be read from " + table.string() +
                  ". Reading it needs administrator rights (run as root) and a machine with ACPI.";
        return a;
    }
    if (bytes.empty()) {
        a.error = "The firmware´s DSDT at " + table.string() + " is empty.";
        return a;
    }
    try {
        writeFile(f.work("dsdt.dat"), bytes);
        RunResult r = runProgram(compilerPath(f, iaslbin), {"-d", "./dsdt.dat"}, f.working);
        removeFile(f.work("dsdt.dat"));
        a.disassembled = true;
        a.disassemblerStatus = r.exitStatus;
        a.disassemblerOutput = r.output;
        if (!fs::exists(f.work("dsdt.dsl"))) {
            a.error = "The firmware´s DSDT could not be disassembled:\n" + r.output;
            return a;
        }
        fs::copy_file(f.work("dsdt.dsl"), f.work("dsdt.orig.dsl"), fs::copy_options::overwrite_existing);
        dsdtcode = loadWorkingText(f);
        removeFile(f.work("dsdt.aml"));
        a.loaded = true;
    } catch (const std::exception& e) {
        a.error = e.what();
    }
    return a;
}

}  // namespace corvane
