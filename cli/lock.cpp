// The working folder's lock for the commands that run the compiler: a second
// run on the same folder waits for the first and says so. While a run holds
// the folder, what it prints goes out at once: its verdict is out before the
// next run on the folder starts, even when standard output is a file.
#include <iostream>

#include "cli/commands.h"

bool holdWorkingFolder(corvane::WorkingFolderLock& lock) {
    bool held = lock.tryLock();
    if (!held && lock.problem().empty()) {
        std::cerr << "corvane-cli: another run is using the working folder; waiting for it to finish...\n";
        held = lock.lock();
    }
    if (held) {
        std::cout << std::unitbuf;
        return true;
    }
    std::cerr << "corvane-cli: " << lock.problem() << "\n";
    return false;
}
