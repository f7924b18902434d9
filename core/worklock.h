// One run at a time in a working folder. Two runs that shared the folder would
// overwrite each other's dsdt.dsl and dsdt.aml and report each other's table;
// a run therefore holds an exclusive lock on the folder from the acquisition
// to the verdict. The lock is the system's (flock on the folder itself), so it
// ends with the process that held it, however that process ended.
#pragma once

#include <string>

#include "core/folders.h"

namespace corvane {

class WorkingFolderLock {
public:
    // Creates the folder when missing and opens it for locking; nothing is
    // locked yet. `problem()` says why the folder cannot serve a run.
    explicit WorkingFolderLock(const fs::path& folder);
    ~WorkingFolderLock();
    WorkingFolderLock(const WorkingFolderLock&) = delete;
    WorkingFolderLock& operator=(const WorkingFolderLock&) = delete;

    // Empty when the folder exists and can be written; otherwise a sentence
    // naming the folder and the system's reason.
    const std::string& problem() const { return why; }

    // Takes the lock when nobody holds it; false when another run does (or
    // when the folder has a problem).
    bool tryLock();
    // Waits until the lock is free, then takes it; false only on a problem.
    bool lock();
    void unlock();
    bool held() const { return locked; }

private:
    fs::path folder;
    std::string why;
    int fd = -1;
    bool locked = false;
};

}  // namespace corvane
