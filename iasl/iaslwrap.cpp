// iasl32 / iasl64: run the system's ACPI compiler so that it keeps the promises
// the rest of the program relies on:
//  - "-d FILE" writes FILE's disassembly beside it as <base>.dsl, in legacy ASL
//    operators and in the older comment layout, with "<base>.aml" as the first
//    argument of the DefinitionBlock header;
//  - compiling FILE.dsl writes the table beside it as FILE.aml, whatever name
//    the DefinitionBlock header gives;
//  - "-d FILE -e T1 T2 ... -fe DECL" disassembles with other tables for the
//    names FILE uses but does not define, and with a file of declarations
//    `External (\PATH, MethodObj, N)` for methods found on no table;
//  - the exit status is the compiler's, and its output goes to our output;
//  - an output is accepted only when it is whole: a disassembly ends by
//    closing its DefinitionBlock, a table is as long as its header declares
//    (iasl ends with status 0 after a failed write, on a full disk);
//  - the compiler may write at most a bounded multiple of its input's size,
//    and is told so by the system (a file-size limit), so that a table that
//    claims gigabytes cannot fill the disk; a compiler ended by a signal says so.
// The compiler is `iasl` from the search path, or the program that the
// environment variable CORVANE_IASL names.
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/acpitable.h"
#include "core/layout.h"
#include "core/shownname.h"

namespace fs = std::filesystem;

namespace {

// What the compiler may write, per file: generous for any real table (a
// disassembly is at most about 25 times the table's size) and far below what
// a table that claims gigabytes would produce.
constexpr std::uintmax_t kOutputFloor = 1u << 20;
constexpr std::uintmax_t kOutputPerInputByte = 64;
// The compiler's address space: real tables need well under 100 MB (the
// largest known source, 4.6 MB, compiles within 160 MiB); a crafted source
// (one that includes /dev/zero, say) is stopped well before it can take the
// machine's memory.
constexpr std::uintmax_t kMemoryFloor = 256ull << 20;
constexpr std::uintmax_t kMemoryPerInputByte = 16;
constexpr std::uintmax_t kMemoryCeiling = 448ull << 20;

std::uintmax_t inputBytes(const std::vector<std::string>& args) {
    std::uintmax_t total = 0;
    for (const auto& a : args) {
        std::error_code ec;
        if (!a.empty() && a[0] != '-' && fs::is_regular_file(a, ec)) total += fs::file_size(a, ec);
    }
    return total;
}

void limitChild(std::uintmax_t input, pid_t parent) {
    // The compiler ends with us, whatever ends us.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    const rlim_t file = kOutputFloor + kOutputPerInputByte * input;
    const rlim_t memory = std::min(kMemoryFloor + kMemoryPerInputByte * input, kMemoryCeiling);
    struct rlimit l {file, file};
    setrlimit(RLIMIT_FSIZE, &l);
    l = {memory, memory};
    setrlimit(RLIMIT_AS, &l);
}

int runCompiler(std::vector<std::string> args) {
    const char* custom = std::getenv("CORVANE_IASL");
    std::string program = custom && *custom ? custom : "iasl";
    const std::uintmax_t input = inputBytes(args);
    args.insert(args.begin(), program);
    std::fflush(stdout);
    const pid_t self = getpid();
    pid_t pid = fork();
    if (pid < 0) {
        std::fprintf(stderr, "cannot start %s: %s\n", program.c_str(), std::strerror(errno));
        return 127;
    }
    if (pid == 0) {
        limitChild(input, self);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp(program.c_str(), argv.data());
        if (!custom) execv("/usr/bin/iasl", argv.data());
        std::fprintf(stderr, "cannot start %s: %s (install the package acpica-tools)\n", program.c_str(),
                     std::strerror(errno));
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return 127;
    }
    // A compiler run through a shell script reports its child's signal as
    // status 128 + N; the file-size limit is recognised either way.
    const bool overLimit = (WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) ||
                           (WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGXFSZ);
    if (WIFEXITED(status) && !overLimit) return WEXITSTATUS(status);
    const int sig = overLimit ? SIGXFSZ : WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    const std::string name = fs::path(program).filename().string();
    std::fflush(stdout);
    if (overLimit)
        std::printf("\n%s was stopped: it wrote more than %ju bytes to one file, far more than an input of %ju "
                    "bytes can give.\n",
                    name.c_str(), kOutputFloor + kOutputPerInputByte * input, input);
    else
        std::printf("\n%s crashed (signal %d)\n", name.c_str(), sig);
    return 128 + sig;
}

// Why a file that came out short was not written whole: the system's reason
// when the folder cannot take a small file now (a full disk, a quota, a
// read-only file system), else empty.
std::string writeProblem(const fs::path& folder) {
    const fs::path probe = folder / ".corvane-write-probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return std::strerror(errno);
    std::string why;
    const std::string block(1 << 16, '\0');
    const ssize_t n = ::write(fd, block.data(), block.size());
    if (n < 0) why = std::strerror(errno);
    else if (std::size_t(n) < block.size()) why = std::strerror(ENOSPC);
    if (::close(fd) != 0 && why.empty()) why = std::strerror(errno);
    ::unlink(probe.c_str());
    return why;
}

// Reports an output that is not whole, with the system's reason when there is one.
int incomplete(const fs::path& file, const std::string& what) {
    std::error_code ec;
    fs::remove(file, ec);  // a part of an output is never left to be taken for one
    const std::string why = writeProblem(fs::absolute(file).parent_path());
    if (!why.empty())
        std::printf("\n%s was not written whole: %s.\n", corvane::shownName(file).c_str(), why.c_str());
    else
        std::printf("\n%s is incomplete: %s.\n", corvane::shownName(file).c_str(), what.c_str());
    return 1;
}

// Writes the whole file, or says why not with the system's message.
bool writeWhole(const fs::path& p, const std::string& bytes) {
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int err = 0;
    if (fd < 0) {
        err = errno;
    } else {
        std::size_t done = 0;
        while (done < bytes.size() && err == 0) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n > 0) done += std::size_t(n);
            else if (n == 0) err = ENOSPC;
            else if (errno != EINTR) err = errno;
        }
        if (::close(fd) != 0 && err == 0) err = errno;
    }
    if (err == 0) return true;
    std::printf("\ncannot write %s: %s\n", p.c_str(), std::strerror(err));
    return false;
}

bool readAll(const fs::path& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = std::move(ss).str();
    return true;
}

std::string withoutFirmwareErrors(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string_view line(text.data() + pos, end - pos);
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line.substr(first, 14) != "Firmware Error") out.append(line);
        pos = end;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    bool disassemble = false;
    std::string input;
    std::vector<std::string> options;
    std::vector<std::string> externalTables;
    std::string declarations;
    bool inTables = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-e") {
            inTables = true;
            continue;
        }
        if (inTables && !a.empty() && a[0] != '-') {
            externalTables.push_back(a);
            continue;
        }
        inTables = false;
        if (a == "-d") {
            disassemble = true;
        } else if (a == "-fe" && i + 1 < args.size()) {
            declarations = args[++i];
        } else if (!a.empty() && a[0] == '-') {
            options.push_back(a);
        } else {
            input = a;
        }
    }
    if (input.empty()) return runCompiler(args);

    // iasl reads a backslash in a path as a folder separator: run it inside the
    // input's folder on the bare file name.
    fs::path in(input);
    // The other tables and the declarations are named relative to the folder
    // the compiler runs in: the input's, bare names for files beside it.
    auto besideInput = [&in](const std::string& name) {
        std::error_code ignored;
        fs::path p = fs::absolute(name, ignored);
        if (p.parent_path() == fs::absolute(in, ignored).parent_path()) return p.filename().string();
        return p.string();
    };
    for (auto& t : externalTables) t = besideInput(t);
    if (!declarations.empty()) declarations = besideInput(declarations);
    if (in.has_parent_path()) {
        std::error_code ec;
        fs::current_path(in.parent_path(), ec);
        if (ec) {
            std::fprintf(stderr, "cannot enter %s: %s\n", corvane::shownName(in.parent_path()).c_str(), ec.message().c_str());
            return 1;
        }
        input = in.filename().string();
        in = in.filename();
    }
    fs::path base = in.stem();
    // iasl can end with status 0 without writing anything (an input it does not
    // recognise, an empty source compiled as a data table): the output file is
    // removed first, and its absence afterwards is a failure.
    std::error_code ec;
    // iasl can leave its preprocessor's output behind; the folder stays as it was.
    fs::path pre = base;
    pre += ".pre";
    struct RemovePre {
        fs::path path;
        bool keep;
        ~RemovePre() {
            std::error_code ignored;
            if (!keep) fs::remove(path, ignored);
        }
    } removePre{pre, fs::exists(pre)};
    if (disassemble) {
        fs::path dsl = base;
        dsl += ".dsl";
        fs::remove(dsl, ec);
        options.insert(options.begin(), "-dl");
        if (!declarations.empty()) options.insert(options.end(), {"-fe", declarations});
        if (!externalTables.empty()) {
            options.push_back("-e");
            options.insert(options.end(), externalTables.begin(), externalTables.end());
            options.push_back("-d");
        }
        options.push_back(input);
        int rc = runCompiler(options);
        if (rc >= 128) fs::remove(dsl, ec);  // cut short by a signal: never a disassembly
        if (rc != 0) return rc;
        std::string text;
        if (!readAll(dsl, text)) {
            std::printf("\nNo disassembly was written: %s is not a table the disassembler can read.\n", input.c_str());
            return 1;
        }
        if (text.find("DefinitionBlock") == std::string::npos) {
            fs::remove(dsl, ec);
            std::printf("\nThe disassembly of %s is empty.\n", input.c_str());
            return 1;
        }
        // With other tables loaded the disassembler can write its own
        // complaints ("Firmware Error (ACPI): ...") into the text: not ASL.
        if (!externalTables.empty() || !declarations.empty()) text = withoutFirmwareErrors(text);
        if (!corvane::wholeDisassembly(text)) return incomplete(dsl, "it does not end by closing its DefinitionBlock");
        std::string legacy = corvane::toLegacyLayout(text, in.stem().string() + ".aml");
        if (!writeWhole(dsl, legacy)) return 1;
        return rc;
    }
    // Compile: fix the output prefix so the table lands beside the source.
    fs::path aml = base;
    aml += ".aml";
    fs::remove(aml, ec);
    options.insert(options.begin(), {"-p", base.string()});
    options.push_back(input);
    int rc = runCompiler(options);
    if (rc == 0 && !fs::exists(aml)) {
        std::printf("\nNo table was written: %s did not compile to %s.\n", input.c_str(), aml.c_str());
        return 1;
    }
    if (rc == 0) {
        std::string table;
        readAll(aml, table);
        const auto header = corvane::readTableHeader(table);
        if (!header || header->length != table.size())
            return incomplete(aml, "it holds " + std::to_string(table.size()) + " bytes, not the length its header declares");
    }
    return rc;
}
