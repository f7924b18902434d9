// The working folder's lock for the commands that run the compiler: a second
// run on the same folder waits for the first and says so, and starts only
// once the first's verdict is out.
#include <iostream>

#include "cli/commands.h"

bool holdWorkingFolder(corvane::WorkingFolderLock& lock) {
    bool held = lock.tryLock();
    if (!held && lock.problem().empty()) {
        std::cerr << "corvane-cli: another run is using the working folder; waiting for it to finish...\n";
        held = lock.lock();
    }
    if (held) return true;
    std::cerr << "corvane-cli: " << lock.problem() << "\n";
    return false;
}

int releaseWorkingFolder(corvane::WorkingFolderLock& lock, int status) {
    std::cout.flush();
    std::cerr.flush();
    lock.unlock();
    return status;
}
