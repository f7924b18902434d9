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
#include "core/outputs.h"
#include "core/shownname.h"
#include "core/tables/tables.h"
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
    "  corvane-cli fix [--log] [--guard|--thorough] [--workdir DIR] [-o OUT.dsl] [--override OUT.cpio] INPUT\n"
    "  corvane-cli fix [--log] [--guard|--thorough] [--workdir DIR] [-o OUT.dsl] [--override OUT.cpio] --firmware\n"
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
    "         on no table, runs the catalogue under the guard, then repairs what\n"
    "         the compiler's report names, in rounds, until it compiles.\n"
    "repair   runs the repair pass alone on ASL text.\n"
    "hack     runs the optional hacks on ASL text.\n"
    "rules    lists the repair catalogue in pass order.\n"
    "--log    lists every rule that changed the text and how many places it changed.\n"
    "'corvane-cli COMMAND --help' describes one command.\n";

// What `corvane-cli COMMAND --help` prints.
struct CommandHelp {
    const char* command;
    const char* text;
};

constexpr CommandHelp kCommandHelp[] = {
    {"fix",
     "Usage: corvane-cli fix [OPTIONS] INPUT\n"
     "       corvane-cli fix [OPTIONS] --firmware\n"
     "\n"
     "Repairs a DSDT and compiles it; prints the compiler's report and the working\n"
     "folder. INPUT is ASL source, a compiled DSDT, an acpidump text or a folder of\n"
     "tables. The input is only read; its untouched copy is kept in the working folder.\n"
     "\n"
     "  --firmware         read the running machine's table instead of INPUT\n"
     "  --guard            keep only the repairs that do not add compiler errors\n"
     "  --thorough         disassemble with the machine's SSDTs, infer argument counts\n"
     "                     of methods on no table, repair under the guard, then\n"
     "                     repair what the compiler's report names until it compiles\n"
     "  --log              list every rule that changed the text (with --thorough,\n"
     "                     also each compiler-guided repair, its line before and after)\n"
     "  --workdir DIR      use DIR as the working folder\n"
     "  -o, --output OUT   write the repaired source to OUT, whether it compiled or not\n"
     "  --override OUT     after a successful compile, write the Linux table override\n"
     "                     archive (an uncompressed cpio for an early initrd) to OUT\n"
     "\n"
     "Exit status 0: compiled, 1: did not compile, 2: bad usage, bad input or a file\n"
     "that could not be written.\n"},
    {"repair",
     "Usage: corvane-cli repair [--log] IN OUT\n"
     "\n"
     "Runs the repair pass alone on ASL text; - for standard input or output.\n"
     "  --log   list every rule that changed the text on standard error\n"},
    {"hack",
     "Usage: corvane-cli hack [HACKS] [--compile] [--workdir DIR] IN OUT\n"
     "\n"
     "Runs the optional hacks on ASL text; - for standard input or output.\n"
     "HACKS: --irq --rtc --gigabyte-hpet --dtgp --usb-ehci --speedstep --ide --usb-uhci\n"
     "  --compile       compile the result in the working folder\n"
     "  --workdir DIR   use DIR as the working folder (with --compile)\n"},
    {"rules",
     "Usage: corvane-cli rules\n"
     "\n"
     "Lists the repair catalogue in pass order: name, form, pattern, replacement.\n"},
};

// The help of `command`, or nothing for a command that has none.
const char* commandHelp(const std::string& command) {
    for (const CommandHelp& h : kCommandHelp)
        if (command == h.command) return h.text;
    return nullptr;
}

bool asksForHelp(const std::vector<std::string>& args) {
    for (const auto& a : args)
        if (a == "--help" || a == "-h") return true;
    return false;
}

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
        else if (a.size() > 1 && a[0] == '-') return usageError("unknown option " + shownName(a));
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
    std::optional<std::string> workdir, output, overrideArchivePath;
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
        } else if (a == "-o" || a == "--output") {
            if (i + 1 >= args.size()) return usageError(a + " needs a file");
            output = args[++i];
        } else if (a == "--override") {
            if (i + 1 >= args.size()) return usageError("--override needs a file");
            overrideArchivePath = args[++i];
        } else if (a.size() > 1 && a[0] == '-') return usageError("unknown option " + shownName(a));
        else files.push_back(a);
    }
    if (firmware ? !files.empty() : files.size() != 1) return usageError("fix needs one FILE or --firmware");
    if (workdir) Folders::setWorkingOverride(fs::absolute(*workdir));
    Folders f = Folders::fromExecutable();
    // What fix writes never replaces a file it reads, another of its outputs
    // or the working folder's files: refused before anything runs.
    std::vector<RunOutput> outputs;
    if (output) outputs.push_back({"-o", *output});
    if (overrideArchivePath) outputs.push_back({"--override", *overrideArchivePath});
    const std::string outputRefusal = outputProblem(
        outputs, firmware ? firmwareInputFiles(firmwareTablePath()) : inputFiles(files[0]), f.working);
    if (!outputRefusal.empty()) {
        std::cerr << "corvane-cli: " << outputRefusal << "\n";
        return 2;
    }
    std::error_code ec;
    if (!fs::is_directory(f.resources)) {
        std::cerr << "corvane-cli: the resource folder " << shownName(f.resources) << " is missing\n";
        return 2;
    }
    WorkingFolderLock lock(f.working);  // held until the verdict
    if (!holdWorkingFolder(lock)) return 2;
    std::string iaslbin = readCompilerSetting(f);
    if (!fs::exists(compilerPath(f, iaslbin))) {
        std::cerr << "corvane-cli: the compiler " << shownName(compilerPath(f, iaslbin)) << " is missing\n";
        return 2;
    }

    if (!firmware && !fs::is_regular_file(files[0]) && !fs::is_directory(files[0])) {
        std::cerr << "corvane-cli: " << shownName(files[0]) << " is not a readable file\n";
        return 2;
    }
    const TakeHome home{output, overrideArchivePath};
    if (thorough) return runThoroughFix(f, iaslbin, firmware ? std::string() : files[0], log, home);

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
    if (!a.notice.empty()) std::cerr << "corvane-cli: " << a.notice << "\n";
    if (a.disassembled && a.disassemblerStatus != 0) {
        // No source to repair: a compile report of an empty text would say nothing.
        std::cout << a.disassemblerOutput;
        std::cerr << "corvane-cli: the table could not be disassembled\n";
        return 2;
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
    // The text that goes to the compiler; a success reloads the working text.
    const std::string repaired = output ? dsdtcode : std::string();
    CompileOutcome o = compileWorkingText(f, iaslbin, dsdtcode);
    printCompileReport(std::cout, o);
    if (!guardReport.empty()) std::cout << guardReport;
    std::cout << (o.success ? "Compiled: " : "Did not compile: ") << shownName(f.working) << "\n";
    if (!writeTakeHome(home, f, &repaired, o.success)) return 2;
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
        if (asksForHelp(rest) && commandHelp(cmd)) {
            std::cout << commandHelp(cmd);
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
    return usageError("unknown command " + shownName(cmd));
}
