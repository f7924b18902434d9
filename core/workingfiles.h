// Every file of a run by name: the working folder's files, and the same
// layout in the scratch folders where the compiler runs away from it. No
// other file of the program spells these names.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>

namespace corvane {

class WorkingFiles {
public:
    static constexpr const char* kSource = "dsdt.dsl";            // the text the compiler reads
    static constexpr const char* kTable = "dsdt.aml";             // the table it writes, or the one to disassemble
    static constexpr const char* kUntouchedTable = "dsdt.orig.aml";   // the input as it came, a compiled table
    static constexpr const char* kUntouchedSource = "dsdt.orig.dsl";  // the input as it came, ASL source
    static constexpr const char* kFirmwareCopy = "dsdt.dat";      // the firmware's table on its way to the disassembler
    static constexpr const char* kExternals = "externals.txt";    // declarations for a disassembly

    // What the working-folder clear deletes, in this order.
    static constexpr std::array<const char*, 4> kCleared = {kSource, kTable, kUntouchedTable, kUntouchedSource};

    // The machine's SSDTs kept beside the untouched DSDT: ssdt1.orig.aml, ...
    static std::string untouchedSsdtName(std::size_t number) {
        return "ssdt" + std::to_string(number) + ".orig.aml";
    }
    // An SSDT handed to the disassembler in a scratch folder: ssdt1.aml, ...
    static std::string ssdtName(std::size_t number) { return "ssdt" + std::to_string(number) + ".aml"; }

    explicit WorkingFiles(std::filesystem::path folder) : folder_(std::move(folder)) {}

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path source() const { return folder_ / kSource; }
    std::filesystem::path table() const { return folder_ / kTable; }
    std::filesystem::path untouchedTable() const { return folder_ / kUntouchedTable; }
    std::filesystem::path untouchedSource() const { return folder_ / kUntouchedSource; }
    std::filesystem::path firmwareCopy() const { return folder_ / kFirmwareCopy; }
    std::filesystem::path externals() const { return folder_ / kExternals; }
    std::filesystem::path untouchedSsdt(std::size_t number) const { return folder_ / untouchedSsdtName(number); }
    std::filesystem::path ssdt(std::size_t number) const { return folder_ / ssdtName(number); }

private:
    std::filesystem::path folder_;
};

}  // namespace corvane
