// The process's scratch folders under one folder of its own, so that nothing
// of a run is left in the temporary folder: not when the process ends, and
// not when it is interrupted. Every scratch folder the program makes (the
// disassembly's, the guard's, the compile's) is made in the temporary folder
// that TMPDIR names, and so are the outside programs' temporary files.
#pragma once

namespace corvane {

// Makes <temporary folder>/<name>-<process id>-XXXXXX, points TMPDIR at it for
// this process and the programs it starts, and removes it when the process
// exits. On SIGINT, SIGTERM or SIGHUP the programs still running are stopped,
// the folder is removed, and the process then ends by that signal. Call once,
// before any thread is started. When no such folder can be made nothing
// changes.
void keepScratchInOneFolder(const char* name);

}  // namespace corvane
