// corvane-cli: the repair workflow from the command line.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/acquire.h"
#include "core/compiler.h"
#include "core/tables/acquisition.h"
#include "core/version.h"
#include "core/workfiles.h"
#include "cli/commands.h"
#include "repair/engine.h"
#include "repair/pass.h"

namespace {

using namespace corvane;


constexpr const char* kUsage =
    "Usage:\n"
    "  corvane-cli fix [--log] [--guard|--thorough] [--workdir DIR] INPUT\n"
    "  corvane-cli fix [--log] [--guard|--thorough] [--workdir DIR] --firmware\n"
    "  corvane-cli repair [--log] IN OUT      (- for standard input or output)\n"
    "  corvane-cli hack [--irq] [--rtc] [--gigabyte-hpet] [--dtgp] [--usb-ehci]\n"
    "                   [--speedstep] [--ide] [--usb-uhci] [--compile] [--workdir DIR] IN OUT\n"
    "  corvane-cli rules\n"
    "  corvane-cli --help | --version\n"
    "\n"
    "fix      repairs a DSDT (a compiled table when its name contains .aml, else ASL\n"
    "         source; also an acpidump text, a folder of tables or a DSDT of any name)\n"
    "         and compiles it; prints the compiler's report and the working folder.\n"
    "         Exit status 0: compiled, 1: did not compile, 2: bad usage or input.\n"
    "--thorough  disassembles with the machine's SSDTs (beside the table, in the\n"
    "         dump or folder, or the firmware's), infers argument counts of methods\n"
    "         on no table, then runs the catalogue under the guard.\n"
    "repair   runs the repair pass alone on ASL text.\n"
    "hack     runs the optional hacks on ASL text.\n"
    "rules    lists the repair catalogue in pass order.\n"
    "--log    lists every rule that changed the text and how many places it changed.\n";

int usageError(const std::string& why) {
    std::cerr << "corvane-cli: " << why << "\n" << "Try 'corvane-cli --help'.\n";
    return 2;
}

void printLog(const std::vector<repair::LogEntry>& log) {
    for (const auto& e : log) {
        if (!e.note.empty())
            std::cerr << e.rule << ": " << e.note << "\n";
        else
            std::cout << e.rule << "\t" << e.changes << "\n";
    }
}

void printNotes(const std::vector<repair::LogEntry>& log) {
    for (const auto& e : log)
        if (!e.note.empty()) std::cerr << "corvane-cli: " << e.rule << ": " << e.note << "\n";
}

int cmdRepair(std::vector<std::string> args) {
    bool log = false;
    std::vector<std::string> files;
    for (const auto& a : args) {
        if (a == "--log") log = true;
        else if (a.size() > 1 && a[0] == '-') return usageError("unknown option " + a);
        else files.push_back(a);
    }
    if (files.size() != 2) return usageError("repair needs IN and OUT");
    std::string text;
    if (!readInput(files[0], text)) return 2;
    auto entries = repair::runPass(text);
    if (!writeOutput(files[1], text)) return 2;
    if (log) {
        for (const auto& e : entries) {
            if (!e.note.empty()) std::cerr << e.rule << ": " << e.note << "\n";
            else std::cerr << e.rule << "\t" << e.changes << "\n";
        }
    } else {
        printNotes(entries);
    }
    return 0;
}

int cmdFix(std::vector<std::string> args) {
    bool log = false, firmware = false, guard = false, thorough = false;
    std::optional<std::string> workdir;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const auto& a = args[i];
        if (a == "--log") log = true;
        else if (a == "--firmware") firmware = true;
        else if (a == "--guard") guard = true;
        else if (a == "--thorough") thorough = true;
        else if (a == "--workdir") {
            if (i + 1 >= args.size()) return usageError("--workdir needs a folder");
            workdir = args[++i];
        } else if (a.size() > 1 && a[0] == '-') return usageError("unknown option " + a);
        else files.push_back(a);
    }
    if (firmware ? !files.empty() : files.size() != 1) return usageError("fix needs one FILE or --firmware");
    if (workdir) Folders::setWorkingOverride(fs::absolute(*workdir));
    Folders f = Folders::fromExecutable();
    std::error_code ec;
    if (!fs::is_directory(f.resources)) {
        std::cerr << "corvane-cli: the resource folder " << f.resources << " is missing\n";
        return 2;
    }
    fs::create_directories(f.working, ec);
    if (ec) {
        std::cerr << "corvane-cli: cannot create the working folder " << f.working << ": " << ec.message() << "\n";
        return 2;
    }
    std::string iaslbin = readCompilerSetting(f);
    if (!fs::exists(compilerPath(f, iaslbin))) {
        std::cerr << "corvane-cli: the compiler " << compilerPath(f, iaslbin) << " is missing\n";
        return 2;
    }

    if (!firmware && !fs::is_regular_file(files[0]) && !fs::is_directory(files[0])) {
        std::cerr << "corvane-cli: " << files[0] << " is not a readable file\n";
        return 2;
    }
    if (thorough) return runThoroughFix(f, iaslbin, firmware ? std::string() : files[0], log);

    std::string dsdtcode;
    Acquisition a;
    if (firmware) {
        a = acquireFirmware(f, iaslbin, dsdtcode, firmwareTablePath());
    } else {
        a = acquireInput(f, iaslbin, files[0], dsdtcode);
    }
    if (!a.error.empty()) {
        std::cerr << "corvane-cli: " << a.error << "\n";
        return 2;
    }
    if (a.disassembled && a.disassemblerStatus != 0) {
        // A table the disassembler rejects still runs through as a failed compile.
        std::cout << a.disassemblerOutput;
    }

    std::vector<repair::LogEntry> entries;
    std::string guardReport;
    if (guard) {
        entries = runGuardedRepair(f, iaslbin, dsdtcode, guardReport);
    } else {
        entries = repair::runPass(dsdtcode);
    }
    if (log) printLog(entries);
    else printNotes(entries);
    try {
        writeWorkingText(f, dsdtcode);
    } catch (const FileError& e) {
        std::cerr << "corvane-cli: " << e.what() << "\n";
        return 2;
    }
    CompileOutcome o = compileWorkingText(f, iaslbin, dsdtcode);
    std::cout << o.report;
    if (!o.report.empty() && o.report.back() != '\n') std::cout << "\n";
    if (!o.notice.empty()) std::cerr << "corvane-cli: " << o.notice << "\n";
    if (!guardReport.empty()) std::cout << guardReport;
    std::cout << (o.success ? "Compiled: " : "Did not compile: ") << f.working.string() << "\n";
    return o.success ? 0 : 1;
}

int cmdRules() {
    for (const repair::Catalogue& table : repair::passOrder()) {
        for (const repair::Rule& r : table) {
            const char* form = "";
            switch (r.form) {
                case repair::Form::Guarded: form = "guarded"; break;
                case repair::Form::Unconditional: form = "unconditional"; break;
                case repair::Form::Guard: form = "header guard"; break;
                case repair::Form::EndGuard: form = "end of block"; break;
                case repair::Form::Scan: form = "scan"; break;
                case repair::Form::Custom: form = "custom"; break;
            }
            std::string pattern = (r.form == repair::Form::Guard || r.form == repair::Form::EndGuard || !*r.pattern)
                                      ? std::string(r.pattern)
                                      : repair::pcrePattern(r);
            std::cout << r.name << "\t" << form << "\t" << pattern << "\t" << r.replacement << "\n";
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usageError("missing command");
    const std::string cmd = args[0];
    std::vector<std::string> rest(args.begin() + 1, args.end());
    try {
        if (cmd == "--help" || cmd == "-h" || cmd == "help") {
            std::cout << kUsage;
            return 0;
        }
        if (cmd == "--version") {
            std::cout << "corvane-cli " << kVersion << "\n";
            return 0;
        }
        if (cmd == "fix") return cmdFix(rest);
        if (cmd == "repair") return cmdRepair(rest);
        if (cmd == "rules") return cmdRules();
        if (cmd == "hack") return cmdHack(rest);
    } catch (const std::exception& e) {
        std::cerr << "corvane-cli: " << e.what() << "\n";
        return 2;
    }
    return usageError("unknown command " + cmd);
}
