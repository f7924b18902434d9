// Where the program's files live: the resource folder `Resources` beside the
// executable's folder, and the working folder `files` inside it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/workingfiles.h"

namespace corvane {

namespace fs = std::filesystem;

struct Folders {
    fs::path resources;
    fs::path working;

    // Resolved anew from the running executable's location; `workdirOverride`
    // (set by corvane-cli --workdir) replaces the working folder.
    static Folders fromExecutable();
    static void setWorkingOverride(std::optional<fs::path> dir);

    fs::path work(const char* name) const { return working / name; }
    // The working folder's files by name.
    WorkingFiles files() const { return WorkingFiles(working); }
    fs::path resource(const std::string& name) const { return resources / name; }
};

// The folder that holds the running executable.
fs::path executableFolder();

}  // namespace corvane
