#include "core/folders.h"

#include <system_error>

namespace corvane {
namespace {
std::optional<fs::path>& workingOverride() {
    static std::optional<fs::path> dir;
    return dir;
}
std::optional<fs::path>& resourceOverride() {
    static std::optional<fs::path> dir;
    return dir;
}
}  // namespace

fs::path executableFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path();
    return exe.parent_path();
}

Folders Folders::fromExecutable() {
    Folders f;
    f.resources = resourceOverride() ? *resourceOverride() : executableFolder().parent_path() / "Resources";
    f.working = workingOverride() ? *workingOverride() : f.resources / "files";
    return f;
}

void Folders::setWorkingOverride(std::optional<fs::path> dir) { workingOverride() = std::move(dir); }
void Folders::setResourceOverride(std::optional<fs::path> dir) { resourceOverride() = std::move(dir); }

}  // namespace corvane
