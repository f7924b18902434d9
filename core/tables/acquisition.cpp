// Machine inputs in the working folder (see acquisition.h).
#include "core/tables/acquisition.h"

#include <fstream>

#include "core/tables/acpidump.h"
#include "core/workfiles.h"

namespace corvane {

// Clears the working folder before writing, so no file of an earlier input stays beside these
// copies; a source input passes an empty SSDT list to keepSsdts.
void keepMachineTables(const Folders& f, const MachineTables& t) {
    clearWorkingFolder(f);
    if (t.kind == MachineTables::Kind::Source) {
        writeFile(f.files().untouchedSource(), t.source);
        keepSsdts(f, {});
        return;
    }
    writeFile(f.files().untouchedTable(), t.dsdt.bytes);
    keepSsdts(f, t.ssdts);
}

bool looksLikeMachineInput(const fs::path& input) {
    std::error_code ec;
    if (fs::is_directory(input, ec)) return true;
    std::ifstream in(input, std::ios::binary);
    if (!in) return false;
    // Reads at most the first 64 KiB, the same span looksLikeAcpidump examines; gcount shrinks the
    // buffer to what a shorter file holds.
    std::string head(64 * 1024, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
    // rfind with position 0 only tests whether the head begins with "DSDT".
    return head.rfind("DSDT", 0) == 0 || looksLikeAcpidump(head);
}

Acquisition acquireMachine(const Folders& f, const std::string& iaslbin, const fs::path& input, std::string& dsdtcode) {
    Acquisition a;
    MachineTables t = readMachineTables(input);
    if (!t.found()) {
        a.error = t.error;
        return a;
    }
    try {
        std::string text = t.source;
        if (t.kind != MachineTables::Kind::Source) {
            // The disassembly runs before anything is written, so a disassembler failure returns
            // with the working folder untouched.
            text = disassembleAside(f, iaslbin, t.dsdt.bytes, WorkingFiles::kTable, a);
            if (a.disassemblerStatus != 0) return a;  // the working folder keeps the last results
        }
        a.notice = workingFileNotice(f, input, t.kind == MachineTables::Kind::Source ? WorkingFiles::kUntouchedSource
                                                                                      : WorkingFiles::kUntouchedTable);
        keepMachineTables(f, t);
        // A compiled DSDT is written twice: as the untouched copy and as the working table.
        if (t.kind != MachineTables::Kind::Source) writeFile(f.files().table(), t.dsdt.bytes);
        dsdtcode = std::move(text);
        a.loaded = true;
    } catch (const FileError& e) {
        a.error = e.what();
    }
    return a;
}

Acquisition acquireInput(const Folders& f, const std::string& iaslbin, const fs::path& input, std::string& dsdtcode) {
    // A folder, a DSDT of any name or an acpidump text: its tables, or why not.
    if (looksLikeMachineInput(input)) return acquireMachine(f, iaslbin, input, dsdtcode);
    Acquisition a = acquireFile(f, iaslbin, input, dsdtcode);
    if (a.loaded) {
        try {
            // A failure here is ignored, since the input itself has already loaded.
            keepSsdts(f, {});  // the SSDT copies of an earlier run belong to another table
        } catch (const FileError&) {
        }
    }
    return a;
}

}  // namespace corvane
