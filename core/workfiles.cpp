/*
 * Whole-file reading and writing over POSIX descriptors, with every failure turned into a
 * FileError that carries the system's reason. On top of these sit the working-folder helpers:
 * clearing the run's files, taking dsdt.dsl back and deleting it, and writing text with LF line
 * ends. The compiler setting is read and written through the same procedures.
 */
#include "core/workfiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/shownname.h"

namespace corvane {

std::string readFile(const fs::path& p, std::size_t limit) {
    // O_CLOEXEC keeps the descriptor out of any program the run starts.
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw FileError("cannot read " + shownName(p) + ": " + std::strerror(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    // Opening a folder read-only can succeed, so it is rejected here. When fstat itself fails, the
    // check is skipped.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) throw FileError(shownName(p) + " is a folder, not a file");
    std::string bytes;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileError("cannot read " + shownName(p) + ": " + std::strerror(errno));
        }
        if (n == 0) break;
        // The check comes before the append, so at most `limit` bytes are ever held. With a 16 MiB
        // limit, the chunk that would make the total one byte over throws. The default npos sets
        // no bound.
        if (bytes.size() + std::size_t(n) > limit)
            throw FileError(shownName(p) + " is too large: more than " + std::to_string(limit) + " bytes");
        bytes.append(buffer, std::size_t(n));
    }
    return bytes;
}

void writeFile(const fs::path& p, std::string_view bytes) {
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw FileError("cannot write " + shownName(p) + ": " + std::strerror(errno));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write that returns 0 is reported as ENOSPC, so the loop cannot spin forever. Whatever
        // was written before the failure stays in the file.
        if (n <= 0) {
            const int e = n < 0 ? errno : ENOSPC;
            ::close(fd);
            throw FileError("cannot write " + shownName(p) + ": " + std::strerror(e));
        }
        done += std::size_t(n);
    }
    // A failing close is reported as a write failure too.
    if (::close(fd) != 0) throw FileError("cannot write " + shownName(p) + ": " + std::strerror(errno));
}

void removeFile(const fs::path& p) {
    std::error_code ec;
    fs::remove(p, ec);
}

void clearWorkingFolder(const Folders& f) {
    std::error_code ec;
    fs::create_directories(f.working, ec);
    for (const char* name : WorkingFiles::kCleared) removeFile(f.work(name));
}

std::string noUntouchedCopy() {
    return std::string("There is no untouched copy of the table (") + WorkingFiles::kUntouchedTable + " or " +
           WorkingFiles::kUntouchedSource + ") in the working folder.";
}

std::string loadWorkingText(const Folders& f) {
    std::string text = readFile(f.files().source());
    // The file is deleted only after a read that succeeded; if the read throws, dsdt.dsl stays.
    removeFile(f.files().source());
    return text;
}

std::string withLfLineEnds(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r') {
            out += '\n';
            // A CR followed by LF consumes both bytes: "a\r\r\nb" becomes "a\n\nb".
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += c;
        }
    }
    return out;
}

void writeWorkingText(const Folders& f, std::string_view text, const char* name) {
    std::error_code ec;
    fs::create_directories(f.working, ec);
    writeFile(f.work(name), withLfLineEnds(text));
}

std::string readCompilerSetting(const Folders& f) {
    try {
        std::string name = readFile(f.setting());
        // An empty file, or any FileError, falls back to "iasl64". Nothing is trimmed, so a
        // trailing newline stays part of the name.
        if (!name.empty()) return name;
    } catch (const FileError&) {
    }
    return "iasl64";
}

void writeCompilerSetting(const Folders& f, std::string_view name) {
    std::error_code ec;
    fs::create_directories(f.setting().parent_path(), ec);  // the user's folder, installed
    writeFile(f.setting(), name);
}

}  // namespace corvane
