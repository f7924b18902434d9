// The working folder's lock (see worklock.h): flock on a descriptor of the
// folder, after checking that the folder can be written at all.
#include "core/worklock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/shownname.h"

namespace corvane {

// Every failure sets `why` and leaves the lock unheld. tryLock and lock then refuse, so problem()
// must be looked at first.
WorkingFolderLock::WorkingFolderLock(const fs::path& dir) : folder(dir) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        why = "The working folder " + shownName(folder) + " cannot be created: " + ec.message();
        return;
    }
    // O_DIRECTORY makes the open fail for anything but a folder. The descriptor exists only to
    // carry the flock.
    fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        why = "The working folder " + shownName(folder) + " cannot be opened: " + std::strerror(errno);
        return;
    }
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        why = "The working folder " + shownName(folder) + " cannot be written: " + std::strerror(errno);
}

WorkingFolderLock::~WorkingFolderLock() {
    unlock();
    if (fd >= 0) ::close(fd);
}

bool WorkingFolderLock::tryLock() {
    if (locked) return true;
    if (!why.empty()) return false;
    int rc;
    // Interrupted calls are retried. EWOULDBLOCK means another holder, so `why` stays empty and a
    // later try may succeed. Any other error sets `why` for good.
    while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc == 0) return locked = true;
    if (errno != EWOULDBLOCK)
        why = "The working folder " + shownName(folder) + " cannot be locked: " + std::strerror(errno);
    return false;
}

bool WorkingFolderLock::lock() {
    if (locked) return true;
    if (!why.empty()) return false;
    int rc;
    while ((rc = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (rc == 0) return locked = true;
    why = "The working folder " + shownName(folder) + " cannot be locked: " + std::strerror(errno);
    return false;
}

// The flock result is ignored and `locked` is cleared anyway. Closing the descriptor in the
// destructor releases the lock as well.
void WorkingFolderLock::unlock() {
    if (!locked) return;
    ::flock(fd, LOCK_UN);
    locked = false;
}

}  // namespace corvane
