// What a run writes besides its working folder (the repaired source, the
// override archive, a table saved from a window): the check before the run
// starts, and the write itself.
//
// An output must never be one of the files the run reads, another output of
// the same run, or a file inside the working folder (the run replaces those);
// and a write must never replace anything but a regular file: /dev/null, a
// FIFO or a terminal given as the target is written to, not renamed over.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/folders.h"

namespace corvane {

struct RunOutput {
    std::string role;  // how the user named it: "-o", "--override", "the saved table"
    fs::path path;
};

// Why the run cannot write these outputs, as one line for the user, or empty.
// `inputs` are every file the run reads (a file is the same as another when
// both lead to the same device and inode, links and hard links included).
// Refused: an output that is a folder, that is one of the inputs, that is
// another output (two roles, one file), or that lies inside the working
// folder. "-" (standard output) is left alone.
std::string outputProblem(const std::vector<RunOutput>& outputs, const std::vector<fs::path>& inputs,
                          const fs::path& workingFolder);

// Writes `bytes` to `target` so that a failure loses nothing:
//  - a regular file, or a name not yet taken, is written as a temporary file
//    beside it that is renamed over it once whole (its permissions kept); a
//    symbolic link is followed, so the link stays and its file is replaced;
//  - anything else that exists (a device such as /dev/null, a FIFO, a
//    terminal) is opened and written in place, never replaced;
//  - a folder is refused.
// Throws FileError with the system's reason; the target is unchanged then
// (a special file may have received part of the bytes).
void saveFile(const fs::path& target, std::string_view bytes);

}  // namespace corvane
