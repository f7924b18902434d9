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
//  - the exit status is the compiler's, and its output goes to our output.
// The compiler is `iasl` from the search path, or the program that the
// environment variable CORVANE_IASL names.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/layout.h"

namespace fs = std::filesystem;

namespace {

int runCompiler(std::vector<std::string> args) {
    const char* custom = std::getenv("CORVANE_IASL");
    std::string program = custom && *custom ? custom : "iasl";
    args.insert(args.begin(), program);
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid < 0) {
        std::fprintf(stderr, "cannot start %s: %s\n", program.c_str(), std::strerror(errno));
        return 127;
    }
    if (pid == 0) {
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
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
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
            std::fprintf(stderr, "cannot enter %s: %s\n", in.parent_path().c_str(), ec.message().c_str());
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
        std::string legacy = corvane::toLegacyLayout(text, in.stem().string() + ".aml");
        std::ofstream out(dsl, std::ios::binary | std::ios::trunc);
        out.write(legacy.data(), static_cast<std::streamsize>(legacy.size()));
        if (!out) {
            std::fprintf(stderr, "cannot rewrite %s\n", dsl.c_str());
            return 1;
        }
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
    return rc;
}
