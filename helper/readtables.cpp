// corvane-read-tables: the one part of Corvane that runs as root. Started
// through pkexec when a user other than root asks for the running machine's
// tables, it copies the DSDT and the SSDTs, and nothing else, from the
// firmware's tables folder to its standard output, one whole table after the
// other (each table's header says its length): the DSDT first, then SSDT1,
// SSDT2, ... in their order. It takes no argument and no path: the folder is
// fixed when it is built, it opens no link, and it writes to no file, so a
// caller can make it read or write nothing else.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A table larger than this is no firmware table.
constexpr std::size_t kLargestTable = 64u << 20;
constexpr std::size_t kMostSsdts = 64;
constexpr std::size_t kHeaderSize = 36;

const char* tablesFolder() {
#ifdef CORVANE_TABLES_FROM_ENVIRONMENT
    // The test build's only difference: a fake tables folder. It is never
    // installed, and the installed program has no such branch.
    const char* folder = std::getenv("CORVANE_TEST_TABLES");
    return folder ? folder : "";
#else
    return "/sys/firmware/acpi/tables";
#endif
}

// "DSDT", or "SSDT" followed by digits (the number, 0 for a bare "SSDT").
bool tableName(const char* name, bool& ssdt, unsigned long& number) {
    if (std::strcmp(name, "DSDT") == 0) {
        ssdt = false;
        return true;
    }
    if (std::strncmp(name, "SSDT", 4) != 0) return false;
    const char* digits = name + 4;
    if (std::strlen(digits) > 6 || digits[std::strspn(digits, "0123456789")] != '\0') return false;
    ssdt = true;
    number = *digits ? std::strtoul(digits, nullptr, 10) : 0;
    return true;
}

// The table `name` in the folder `dir`, whole; empty with a note when it is
// not a regular file, not a table of its kind, or not as long as it says.
std::string readTable(int dir, const char* name) {
    const int fd = ::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        std::fprintf(stderr, "corvane-read-tables: %s: %s\n", name, std::strerror(errno));
        return {};
    }
    std::string bytes;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fprintf(stderr, "corvane-read-tables: %s is not a table file; left out\n", name);
        ::close(fd);
        return {};
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(buffer, std::size_t(n));
        if (bytes.size() > kLargestTable) break;
    }
    ::close(fd);
    std::uint32_t length = 0;
    if (bytes.size() >= kHeaderSize)
        for (int i = 3; i >= 0; --i) length = length << 8 | std::uint8_t(bytes[4 + std::size_t(i)]);
    if (bytes.size() < kHeaderSize || bytes.size() > kLargestTable || bytes.compare(0, 4, name, 4) != 0 ||
        length != bytes.size()) {
        std::fprintf(stderr, "corvane-read-tables: %s is not one whole table; left out\n", name);
        return {};
    }
    return bytes;
}

bool writeAll(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

}  // namespace

int main(int argc, char**) {
    if (argc != 1) {
        std::fprintf(stderr, "corvane-read-tables takes no arguments: it copies only the DSDT and the SSDTs of %s\n",
                     tablesFolder());
        return 2;
    }
    const int dir = ::open(tablesFolder(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    DIR* listing = dir < 0 ? nullptr : ::fdopendir(::dup(dir));
    if (!listing) {
        std::fprintf(stderr, "corvane-read-tables: %s: %s\n", tablesFolder(), std::strerror(errno));
        return 1;
    }
    bool haveDsdt = false;
    std::vector<std::pair<unsigned long, std::string>> ssdts;
    while (const dirent* e = ::readdir(listing)) {
        bool ssdt = false;
        unsigned long number = 0;
        if (!tableName(e->d_name, ssdt, number)) continue;
        if (ssdt) ssdts.emplace_back(number, e->d_name);
        else haveDsdt = true;
    }
    ::closedir(listing);
    if (!haveDsdt) {
        std::fprintf(stderr, "corvane-read-tables: %s holds no DSDT\n", tablesFolder());
        return 1;
    }
    const std::string dsdt = readTable(dir, "DSDT");
    if (dsdt.empty()) return 1;
    if (!writeAll(dsdt)) return 1;
    std::sort(ssdts.begin(), ssdts.end());
    if (ssdts.size() > kMostSsdts) ssdts.resize(kMostSsdts);
    for (const auto& [number, name] : ssdts) {
        const std::string table = readTable(dir, name.c_str());
        if (!table.empty() && !writeAll(table)) return 1;
    }
    ::close(dir);
    return 0;
}
