// One scratch folder for the process, removed on exit and on interruption
// (see scratch.h).
#include "core/scratch.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>

#include "core/folders.h"
#include "core/runner.h"

namespace corvane {
namespace {

std::string root;     // the process's folder; empty when none was made
std::string before;   // the temporary folder the process was given
int wakeUp[2] = {-1, -1};  // the signal handler writes the signal's number here
volatile sig_atomic_t interrupted = 0;  // a signal came: the watcher ends the process

void removeRoot() {
    if (root.empty()) return;
    // A program stopped a moment ago may still have been writing into it.
    for (int i = 0; i < 3; ++i) {
        std::error_code ec;
        fs::remove_all(root, ec);
        if (!ec) return;
    }
}

void onSignal(int sig) {
    interrupted = 1;
    const unsigned char n = static_cast<unsigned char>(sig);
    const int saved = errno;
    [[maybe_unused]] ssize_t w = ::write(wakeUp[1], &n, 1);
    errno = saved;
}

// Waits for a signal, then tidies up and ends the process by that signal.
void watch() {
    unsigned char n = 0;
    while (::read(wakeUp[0], &n, 1) < 0 && errno == EINTR) {
    }
    stopRunningPrograms();
    removeRoot();
    ::signal(n, SIG_DFL);
    ::raise(n);
    ::_exit(128 + n);
}

// At exit. Once a signal has come, the exit is the watcher's: the programs it
// stops end the waits of the main thread, which may then reach its own exit
// before the folder is removed and the signal raised; it waits here instead,
// so that the process always ends by the signal.
void atExit() {
    if (interrupted)
        for (;;) ::pause();
    removeRoot();
}

}  // namespace

void keepScratchInOneFolder(const char* name) {
    if (!root.empty()) return;
    std::error_code ec;
    const fs::path temp = fs::temp_directory_path(ec);
    if (ec) return;
    std::string pattern = (temp / (std::string(name) + "-" + std::to_string(::getpid()) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) return;
    if (::pipe2(wakeUp, O_CLOEXEC) != 0) {
        ::rmdir(pattern.c_str());
        return;
    }
    root = pattern;
    before = temp.string();
    ::setenv("TMPDIR", root.c_str(), 1);
    std::atexit(atExit);
    std::thread(watch).detach();
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(sig, &sa, nullptr);
}

std::string usersTemporaryFolder() {
    if (!before.empty()) return before;
    std::error_code ec;
    const fs::path temp = fs::temp_directory_path(ec);
    return ec ? std::string("/tmp") : temp.string();
}

void withUsersTemporaryFolder(const std::function<void()>& start) {
    if (root.empty()) return start();
    // TMPDIR is replaced, never removed, so that a thread reading it meanwhile
    // always finds a value.
    ::setenv("TMPDIR", before.c_str(), 1);
    start();
    ::setenv("TMPDIR", root.c_str(), 1);
}

}  // namespace corvane
