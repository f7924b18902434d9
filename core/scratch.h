// The process's scratch folders under one folder of its own, so that nothing
// of a run is left in the temporary folder: not when the process ends, and
// not when it is interrupted. Every scratch folder the program makes (the
// disassembly's, the guard's, the compile's) is made in the temporary folder
// that TMPDIR names, and so are the outside programs' temporary files.
#pragma once

#include <functional>
#include <string>

namespace corvane {

// Makes <temporary folder>/<name>-<process id>-XXXXXX, points TMPDIR at it for
// this process and the programs it starts, and removes it when the process
// exits. On SIGINT, SIGTERM or SIGHUP the programs still running are stopped,
// the folder is removed, and the process then ends by that signal. Call once,
// before any thread is started. When no such folder can be made nothing
// changes.
void keepScratchInOneFolder(const char* name);

// The temporary folder the user gave the process (TMPDIR as it found it, else
// the system's): where what must outlive the process belongs, such as the
// desktop program's single-instance socket.
std::string usersTemporaryFolder();

// Runs `start` with TMPDIR as the user gave it: a program it starts that may
// outlive this one (a file manager, a web browser) must not be handed a
// folder that is removed when this process ends.
void withUsersTemporaryFolder(const std::function<void()>& start);

}  // namespace corvane
