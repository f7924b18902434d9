// Where the program's files live. Run from the build tree, the program keeps
// its bundle: the resource folder `Resources` beside the executable's folder
// holds the compiler programs and the setting file `setiasl`, and the working
// folder `files` is inside it. Installed, the compiler programs are in a
// private folder found relative to the executable, and the setting file and
// the working folder are the user's (XDG config and data folders).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/workingfiles.h"

namespace corvane {

namespace fs = std::filesystem;

class CompilerTime;

struct Folders {
    fs::path resources;
    fs::path working;
    // The folder of `setiasl`; empty means the resource folder.
    fs::path settings = {};
    // The time the compiles of the run these folders serve share; none: each
    // compile may take kCompileSeconds.
    std::shared_ptr<CompilerTime> compilerTime = {};

    // Resolved anew from the running executable's location; `workdirOverride`
    // (set by corvane-cli --workdir) replaces the working folder, and a
    // resource override (a test's private copy) the resource folder.
    static Folders fromExecutable();
    static void setWorkingOverride(std::optional<fs::path> dir);
    static void setResourceOverride(std::optional<fs::path> dir);

    fs::path work(const char* name) const { return working / name; }
    // The working folder's files by name.
    WorkingFiles files() const { return WorkingFiles(working); }
    fs::path resource(const std::string& name) const { return resources / name; }
    fs::path setting() const { return (settings.empty() ? resources : settings) / "setiasl"; }
};

// The user's folders a run of an installed program writes to.
struct UserFolders {
    fs::path data;    // $XDG_DATA_HOME, else ~/.local/share
    fs::path config;  // $XDG_CONFIG_HOME, else ~/.config

    // From the environment; a relative XDG folder is ignored, as the XDG
    // base directory rules say.
    static UserFolders fromEnvironment();
};

// The folders for an executable in `bin`: the bundle when `Resources` is
// beside `bin`, the installed layout when the private folder `privateDir`
// (relative to `bin`) is there, else the bundle (whose missing resource
// folder is then reported).
Folders resolveFolders(const fs::path& bin, const fs::path& privateDir, const UserFolders& user);

// The folder that holds the running executable.
fs::path executableFolder();

}  // namespace corvane
