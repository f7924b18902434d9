// The working folder's lock for the commands that run the compiler: a second
// run on the same folder waits for the first and says so.
#include <iostream>

#include "cli/commands.h"

bool holdWorkingFolder(corvane::WorkingFolderLock& lock) {
    if (lock.tryLock()) return true;
    if (lock.problem().empty()) {
        std::cerr << "corvane-cli: another run is using the working folder; waiting for it to finish...\n";
        if (lock.lock()) return true;
    }
    std::cerr << "corvane-cli: " << lock.problem() << "\n";
    return false;
}
