// The outputs' check and the write that loses nothing (see outputs.h).
#include "core/outputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <random>

#include "core/shownname.h"
#include "core/workfiles.h"

namespace corvane {
namespace {

// The file a name leads to, links followed; nothing when there is none.
std::optional<struct stat> statOf(const fs::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return std::nullopt;
    return st;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The absolute path with every link resolved as far as it exists.
fs::path resolved(const fs::path& p) {
    std::error_code ec;
    fs::path r = fs::weakly_canonical(fs::absolute(p, ec), ec);
    return ec ? fs::absolute(p, ec).lexically_normal() : r;
}

// The absolute path as written, links not followed.
fs::path lexical(const fs::path& p) {
    std::error_code ec;
    return fs::absolute(p, ec).lexically_normal();
}

// Whether `p` is `folder` or lies somewhere below it.
bool within(const fs::path& p, const fs::path& folder) {
    auto f = folder.begin(), q = p.begin();
    for (; f != folder.end(); ++f, ++q) {
        if (f->empty()) continue;  // a trailing separator
        if (q == p.end() || *q != *f) return false;
    }
    return true;
}

// Where a symbolic link finally points (the name itself when it is none),
// whether or not that file exists yet.
fs::path linkTarget(const fs::path& name) {
    fs::path p = name;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(p, ec))) return p;
        const fs::path to = fs::read_symlink(p, ec);
        if (ec) return p;
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    return p;
}

[[noreturn]] void fail(const fs::path& target, int error) {
    throw FileError("cannot write " + shownName(target) + ": " + std::strerror(error));
}

// Writes all bytes to `fd`; the system's error number, or 0.
int writeAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : ENOSPC;
        done += std::size_t(n);
    }
    return 0;
}

// A device, FIFO or terminal: written as it is, never replaced.
void writeInPlace(const fs::path& target, std::string_view bytes) {
    const int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) fail(target, errno);
    const int error = writeAll(fd, bytes);
    if (::close(fd) != 0 && error == 0) fail(target, errno);
    if (error) fail(target, error);
}

// A regular file or a new name: a temporary file beside it, renamed over it
// once it is whole and on the disk.
void writeByRename(const fs::path& target, const std::optional<struct stat>& existing, std::string_view bytes) {
    const fs::path file = linkTarget(target);
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    std::random_device random;
    fs::path temp;
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 100; ++tries) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", unsigned(random()));
        temp = folder / ("." + file.filename().string() + ".part-" + suffix);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) fail(target, errno);
    }
    if (fd < 0) fail(target, EEXIST);
    int error = writeAll(fd, bytes);
    if (!error && existing && ::fchmod(fd, existing->st_mode & 07777) != 0) error = errno;
    if (!error && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && !error) error = errno;
    if (!error && ::rename(temp.c_str(), file.c_str()) != 0) error = errno;
    if (error) {
        ::unlink(temp.c_str());
        fail(target, error);
    }
}

}  // namespace

std::string outputProblem(const std::vector<RunOutput>& outputs, const std::vector<fs::path>& inputs,
                          const fs::path& workingFolder) {
    const fs::path work = resolved(workingFolder);
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const RunOutput& out = outputs[i];
        if (out.path == "-") continue;
        const std::string named = out.role + " " + shownName(out.path);
        const std::optional<struct stat> st = statOf(out.path);
        if (st && S_ISDIR(st->st_mode)) return named + " is a folder; name a file to write";
        // A device or FIFO is written in place, never replaced: /dev/null twice is fine.
        if (st && !S_ISREG(st->st_mode)) continue;
        if (st) {
            for (const fs::path& in : inputs) {
                const std::optional<struct stat> is = statOf(in);
                if (is && sameFile(*st, *is))
                    return named + " is " + (lexical(in) == lexical(out.path) ? std::string("a file")
                                                                                 : "the same file as " + shownName(in) + ",") +
                           " this run reads; choose another name to write to";
            }
        }
        const fs::path full = resolved(out.path);
        for (std::size_t j = 0; j < i; ++j) {
            const std::optional<struct stat> other = statOf(outputs[j].path);
            const bool same = st && other ? sameFile(*st, *other) : full == resolved(outputs[j].path);
            if (same && outputs[j].path != "-")
                return outputs[j].role + " and " + named + " are the same file; give each its own";
        }
        if (within(full, work))
            return named + " lies inside the working folder " + shownName(workingFolder) +
                   ", whose files the run replaces; choose a place outside it";
        std::error_code ec;
        const fs::path folder = full.parent_path();
        if (!fs::is_directory(folder, ec))
            return named + ": the folder " + shownName(folder) + " does not exist";
    }
    return {};
}

void saveFile(const fs::path& target, std::string_view bytes) {
    const std::optional<struct stat> st = statOf(target);
    if (!st && errno != ENOENT) fail(target, errno);
    if (st && S_ISDIR(st->st_mode)) throw FileError(shownName(target) + " is a folder, not a file");
    if (st && !S_ISREG(st->st_mode)) writeInPlace(target, bytes);
    else writeByRename(target, st, bytes);
}

}  // namespace corvane
