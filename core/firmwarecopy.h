// The running machine's tables for a run by a user other than root. The
// firmware's tables folder is readable by root alone; rather than running the
// program as root, a run asks through polkit (pkexec) for the right to start
// the small reader `corvane-read-tables`, which copies the DSDT and the SSDTs
// to its standard output. They are split into a private folder of this
// process that lives as long as the FirmwareTables object, so the run reads
// them there as it would read the firmware's folder.
#pragma once

#include <memory>
#include <string>

#include "core/folders.h"
#include "core/runner.h"

class QTemporaryDir;

namespace corvane {

inline constexpr const char* kTableReader = "corvane-read-tables";

struct FirmwareTables {
    fs::path dsdt;       // the DSDT a run reads; its SSDTs are the SSDT* files beside it
    std::string error;   // set when the tables could not be had: nothing was touched
    std::shared_ptr<QTemporaryDir> copies;  // the private folder of copies, when one was made

    // CORVANE_FIRMWARE_DSDT when set; the firmware's own DSDT when this user
    // may read it (root) or when the machine has no tables folder (the run
    // then says so); else the reader's copies, through pkexec.
    static FirmwareTables obtain(const Folders& f, const WhileWaiting& waiting = {});
};

// Runs `launcher` with the reader program as its one argument (pkexec and
// the reader; a test gives others) and splits what the reader writes into
// DSDT, SSDT1, SSDT2, ... in a new private folder.
FirmwareTables copyFirmwareTables(const fs::path& launcher, const fs::path& reader, const WhileWaiting& waiting = {});

// Splits the reader's output, whole tables one after the other, the DSDT
// first, into `folder`. Empty on success, else why not.
std::string splitTables(const std::string& stream, const fs::path& folder);

}  // namespace corvane
