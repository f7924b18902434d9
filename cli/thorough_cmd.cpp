// `fix --thorough`: the machine's tables through the thorough path, then the
// compile into the working folder.
#include <iostream>

#include "cli/commands.h"
#include "core/acquire.h"
#include "core/compiler.h"
#include "core/tables/acquisition.h"
#include "core/thorough.h"
#include "core/workfiles.h"

int runThoroughFix(const corvane::Folders& f, const std::string& iaslbin, const std::string& input, bool log,
                   const TakeHome& home) {
    using namespace corvane;
    // With no input, the tables come from firmwareTablePath(), which CORVANE_FIRMWARE_DSDT can
    // redirect; otherwise they come from the named file.
    MachineTables tables = input.empty() ? readFirmwareTables(firmwareTablePath()) : readMachineTables(input);
    if (!tables.found()) {
        std::cerr << "corvane-cli: " << tables.error << "\n";
        for (const auto& n : tables.notes) std::cerr << "corvane-cli: note: " << n << "\n";
        // Status 2 means nothing usable came of the command; status 1 is a run or compile that
        // failed; status 0 is a compiled table.
        return 2;
    }
    try {
        // The tables are kept in the working folder before the run starts, and failing to keep
        // them stops the command.
        keepMachineTables(f, tables);
    } catch (const FileError& e) {
        std::cerr << "corvane-cli: " << e.what() << "\n";
        return 2;
    }
    ThoroughState state{.folders = f, .iaslbin = iaslbin, .tables = std::move(tables)};
    const bool done = runThorough(state);
    for (const auto& e : state.log) {
        // Entries with a note always go to standard error; plain entries print only with `log`.
        if (!e.note.empty()) std::cerr << "corvane-cli: " << e.rule << ": " << e.note << "\n";
        else if (log) std::cout << e.rule << "\t" << e.changes << "\n";
    }
    if (!done) {
        std::cout << thoroughReport(state) << state.failure << "\n";
        std::cout << "Did not compile: " << f.working.string() << "\n";
        // A failed run still hands back its text when it has any. The archive is refused because
        // compiled is false, and a take-home failure turns status 1 into 2.
        return writeTakeHome(home, f, state.text.empty() ? nullptr : &state.text, false) ? 1 : 2;
    }
    try {
        writeWorkingText(f, state.text);
    } catch (const FileError& e) {
        std::cerr << "corvane-cli: " << e.what() << "\n";
        return 2;
    }
    // Held apart so that -o gets exactly the text that was compiled; it stays empty when -o was
    // not asked for.
    const std::string repaired = home.source ? state.text : std::string();
    CompileOutcome o = compileWorkingText(f, iaslbin, state.text);
    printCompileReport(std::cout, o);
    std::cout << "\n" << thoroughReport(state);
    if (log) std::cout << state.repairLog;
    std::cout << (o.success ? "Compiled: " : "Did not compile: ") << f.working.string() << "\n";
    // A failed take-home outranks the compile: the status is 2 even when the table compiled.
    if (!writeTakeHome(home, f, &repaired, o.success)) return 2;
    return o.success ? 0 : 1;
}
