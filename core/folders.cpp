/*
 * Works out where the program's resources, setting file and working folder live, from the
 * executable's location and the environment. `resolveFolders` chooses between the bundle layout
 * and the installed layout. `Folders::fromExecutable` feeds it `executableFolder` and
 * `UserFolders::fromEnvironment`, then applies the working-folder override. `setWorkingOverride`
 * stores that override in a function-local static that every later `fromExecutable` call reads, so
 * the override must be set before the folders are resolved.
 */
#include "core/folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace corvane {
namespace {
// An empty optional means no override; a function-local static keeps the value between calls.
std::optional<fs::path>& workingOverride() {
    static std::optional<fs::path> dir;
    return dir;
}

fs::path homeFolder() {
    // An empty HOME counts as unset; the password database comes next, then "/".
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

fs::path xdgFolder(const char* variable, const char* underHome) {
    const char* value = std::getenv(variable);
    // An unset or relative value falls back to the folder under home.
    if (value && fs::path(value).is_absolute()) return value;
    return homeFolder() / underHome;
}
}  // namespace

fs::path executableFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // If /proc/self/exe cannot be read, the current folder is used instead.
    if (ec) return fs::current_path();
    return exe.parent_path();
}

UserFolders UserFolders::fromEnvironment() {
    return {xdgFolder("XDG_DATA_HOME", ".local/share"), xdgFolder("XDG_CONFIG_HOME", ".config")};
}

Folders resolveFolders(const fs::path& bin, const fs::path& privateDir, const UserFolders& user) {
    Folders f;
    const fs::path bundle = bin.parent_path() / "Resources";
    std::error_code ec;
    // The installed layout is chosen only when `Resources` is missing and the private folder
    // exists; a filesystem error counts as false. The bundle branch leaves `settings` empty, so
    // `setting()` falls back to the resource folder.
    if (!fs::is_directory(bundle, ec) && fs::is_directory(bin / privateDir, ec)) {
        f.resources = (bin / privateDir).lexically_normal();
        f.settings = user.config / "corvane";
        f.working = user.data / "corvane" / "files";
    } else {
        f.resources = bundle;
        f.working = bundle / "files";
    }
    return f;
}

Folders Folders::fromExecutable() {
    Folders f = resolveFolders(executableFolder(), CORVANE_PRIVATE_FROM_BIN, UserFolders::fromEnvironment());
    // The override is applied after resolution, so it replaces the working folder of either
    // layout.
    if (workingOverride()) f.working = *workingOverride();
    return f;
}

void Folders::setWorkingOverride(std::optional<fs::path> dir) { workingOverride() = std::move(dir); }

}  // namespace corvane
