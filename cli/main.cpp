// corvane-cli: the repair workflow from the command line.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "core/acquire.h"
#include "core/firmwarecopy.h"
#include "core/pipeline.h"
#include "core/scratch.h"
#include "core/shownname.h"
#include "core/version.h"
#include "core/workfiles.h"
#include "repair/engine.h"
#include "repair/pass.h"

namespace {

using namespace corvane;

// Printed for `--help`, `-h` or `help` given as the command itself.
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

// Looked up by exact command name. A command missing from this table gets no per-command help and
// goes on to its usual handling.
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
    // Linear search; the first entry whose command matches gives the text.
    for (const CommandHelp& h : kCommandHelp)
        if (command == h.command) return h.text;
    return nullptr;
}

// A `--help` or `-h` anywhere among the command's arguments counts, even where an option's value
// stands. Example: `fix -o --help` shows fix's help, because this check runs before parsing.
bool asksForHelp(const std::vector<std::string>& args) {
    for (const auto& a : args)
        if (a == "--help" || a == "-h") return true;
    return false;
}

// Status 2 marks bad usage, as the help texts state.
int usageError(const std::string& why) {
    std::cerr << "corvane-cli: " << why << "\n" << "Try 'corvane-cli --help'.\n";
    return 2;
}

// Entries with a note go to standard error as "rule: note". The others go to standard output as
// "rule TAB changes", so the counts can be read apart from the notes.
void printLog(const std::vector<repair::LogEntry>& log) {
    for (const auto& e : log) {
        if (!e.note.empty())
            std::cerr << e.rule << ": " << e.note << "\n";
        else
            std::cout << e.rule << "\t" << e.changes << "\n";
    }
}

// Without `--log`, only the notes are shown, each prefixed with the program name.
void printNotes(const std::vector<repair::LogEntry>& log) {
    for (const auto& e : log)
        if (!e.note.empty()) std::cerr << "corvane-cli: " << e.rule << ": " << e.note << "\n";
}

// Reads IN, runs the pass on the text in place and writes OUT. The log always goes to standard
// error, since standard output may carry the repaired text when OUT is "-".
int cmdRepair(std::vector<std::string> args) {
    Arguments a({{{"log"}}});
    if (std::string why = a.parse(args); !why.empty()) return usageError(why);
    const std::vector<std::string> files = a.positional();
    if (files.size() != 2) return usageError("repair needs IN and OUT");
    std::string text;
    if (!readInput(files[0], text)) return 2;
    auto entries = repair::runPass(text);
    // OUT is written before any log line. A write failure ends with 2 and prints no log.
    if (!writeOutput(files[1], text)) return 2;
    if (a.isSet("log")) {
        for (const auto& e : entries) {
            if (!e.note.empty()) std::cerr << e.rule << ": " << e.note << "\n";
            else std::cerr << e.rule << "\t" << e.changes << "\n";
        }
    } else {
        printNotes(entries);
    }
    return 0;
}

// What a terminal is told while a run goes on: only what cannot wait for the
// verdict.
class TerminalSink : public RunSink {
public:
    // Only notes reach the terminal during a run; everything else waits for printOutcome.
    void note(const std::string& text) override { std::cerr << "corvane-cli: " << text << "\n"; }
};

// What fix prints once the run has ended, and its exit status.
int printOutcome(const RunRequest& r, const RunOutcome& o, bool log, const TakeHome& home) {
    using End = RunOutcome::End;
    const bool thorough = r.mode == RepairMode::Thorough;
    // A refused or stopped run prints its error and notes on standard error and ends with 2,
    // without writing any take-home file.
    if (o.end == End::Refused || o.end == End::Stopped) {
        std::cerr << "corvane-cli: " << o.error << "\n";
        for (const auto& n : o.notes) std::cerr << "corvane-cli: note: " << n << "\n";
        return 2;
    }
    // When disassembly failed, its output goes to standard output and the reason to standard
    // error, with status 2.
    if (o.end == End::Undisassembled) {
        // No source to repair: a compile report of an empty text would say nothing.
        std::cout << o.disassemblerOutput;
        std::cerr << "corvane-cli: " << o.error << "\n";
        return 2;
    }
    // In thorough mode, notes always go to standard error and change counts go to standard output
    // only with `--log`. Plain and guarded runs use printLog or printNotes.
    if (thorough) {
        for (const auto& e : o.log) {
            if (!e.note.empty()) std::cerr << "corvane-cli: " << e.rule << ": " << e.note << "\n";
            else if (log) std::cout << e.rule << "\t" << e.changes << "\n";
        }
    } else if (log) {
        printLog(o.log);
    } else {
        printNotes(o.log);
    }
    const std::string where = shownName(r.folders.working);
    // A failed repair skips the compile report. The take-home gets the source only when one was
    // made. Status is 1 if the take-home could be written, else 2.
    if (!o.repairFailure.empty()) {
        std::cout << o.tablesReport << o.repairFailure << "\n";
        std::cout << "Did not compile: " << where << "\n";
        return writeTakeHome(home, r.folders, o.source.empty() ? nullptr : &o.source, false) ? 1 : 2;
    }
    std::cout << o.compileReport;
    // Adds a missing final line break so the verdict line starts on a line of its own.
    if (!o.compileReport.empty() && o.compileReport.back() != '\n') std::cout << "\n";
    if (!o.notice.empty()) std::cerr << "corvane-cli: " << o.notice << "\n";
    std::cout << o.withdrawn;
    // Thorough runs add the tables report, and with `--log` also the compiler-guided repair log.
    if (thorough) {
        std::cout << "\n" << o.tablesReport;
        if (log) std::cout << o.repairLog;
    }
    if (!o.answers.empty()) {
        std::cout << "\n" << o.answers;
        if (log) std::cout << o.answersDetail;
    }
    std::cout << (o.compiled() ? "Compiled: " : "Did not compile: ") << where << "\n";
    // The take-home files are written after the verdict line. A write failure gives 2 even when
    // the table compiled.
    if (!writeTakeHome(home, r.folders, &o.source, o.compiled())) return 2;
    return o.exitStatus();
}

int cmdFix(std::vector<std::string> args) {
    // Only workdir, output (also `-o`) and override take values. Qt looks values up by any of an
    // option's names, so `value("output")` also sees `-o`.
    Arguments a({{{"log"}},
                 {{"firmware"}},
                 {{"guard"}},
                 {{"thorough"}},
                 {{"workdir"}, "a folder"},
                 {{"o", "output"}, "a file"},
                 {{"override"}, "a file"}});
    if (std::string why = a.parse(args); !why.empty()) return usageError(why);
    const bool firmware = a.isSet("firmware");
    const std::vector<std::string> files = a.positional();
    const std::optional<std::string> output = a.value("output"), overrideArchivePath = a.value("override");
    // Exactly one FILE without `--firmware`, and none with it.
    if (firmware ? !files.empty() : files.size() != 1) return usageError("fix needs one FILE or --firmware");
    if (auto workdir = a.value("workdir")) Folders::setWorkingOverride(fs::absolute(*workdir));
    RunRequest r;
    r.folders = Folders::fromExecutable();
    if (!fs::is_directory(r.folders.resources)) {
        std::cerr << "corvane-cli: the resource folder " << shownName(r.folders.resources) << " is missing\n";
        return 2;
    }
    // Run by a user other than root, the firmware's tables are copied by the
    // reader that polkit lets run as root; the copies live until the verdict.
    FirmwareTables tables;
    // The firmware tables are obtained before the working folder is locked, so a failure here ends
    // with 2 without waiting for another run.
    if (firmware) {
        tables = FirmwareTables::obtain(r.folders);
        if (!tables.error.empty()) {
            std::cerr << "corvane-cli: " << tables.error << "\n";
            return 2;
        }
    }
    // Held through the pipeline, printOutcome and the take-home writes.
    WorkingFolderLock lock(r.folders.working);  // held until the verdict
    if (!holdWorkingFolder(lock)) return 2;
    r.iaslbin = readCompilerSetting(r.folders);
    r.from = firmware ? RunRequest::From::Firmware : RunRequest::From::File;
    r.input = firmware ? tables.dsdt : fs::path(files[0]);
    // `--thorough` wins over `--guard` when both are given, and neither gives Plain.
    r.mode = a.isSet("thorough") ? RepairMode::Thorough : a.isSet("guard") ? RepairMode::Guarded : RepairMode::Plain;
    if (output) r.sourceOutput = *output;
    if (overrideArchivePath) r.archiveOutput = *overrideArchivePath;
    TerminalSink sink;
    const RunOutcome o = runPipeline(r, sink);
    // printOutcome runs before releaseWorkingFolder, so a waiting run starts only after the
    // verdict is printed and the take-home files are written.
    return releaseWorkingFolder(lock, printOutcome(r, o, a.isSet("log"), TakeHome{output, overrideArchivePath}));
}

int cmdRules() {
    for (const repair::Catalogue& table : repair::passOrder()) {
        for (const repair::Rule& r : table) {
            // Stays empty if a rule has a form that the switch below does not name.
            const char* form = "";
            switch (r.form) {
                case repair::Form::Guarded: form = "guarded"; break;
                case repair::Form::Unconditional: form = "unconditional"; break;
                case repair::Form::Guard: form = "header guard"; break;
                case repair::Form::EndGuard: form = "end of block"; break;
                case repair::Form::Scan: form = "scan"; break;
                case repair::Form::Custom: form = "custom"; break;
            }
            // Header guards, end-of-block rules and rules with an empty pattern print the pattern
            // as written. Every other rule prints the PCRE pattern that pcrePattern gives for it.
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
    // Ctrl-C or a stop leaves no copy of the machine's tables behind.
    corvane::keepScratchInOneFolder("corvane-cli");
    std::vector<std::string> args(argv + 1, argv + argc);
    // No command at all is bad usage, with status 2.
    if (args.empty()) return usageError("missing command");
    const std::string cmd = args[0];
    std::vector<std::string> rest(args.begin() + 1, args.end());
    try {
        // Program-wide help and version are answered before any command's arguments are looked at.
        if (cmd == "--help" || cmd == "-h" || cmd == "help") {
            std::cout << kUsage;
            return 0;
        }
        if (cmd == "--version") {
            std::cout << "corvane-cli " << kVersion << "\n";
            return 0;
        }
        // Per-command help is shown only for a command listed in kCommandHelp. `bogus --help` goes
        // on to the unknown-command error.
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
    // Reached only when the command matched none of the names above.
    return usageError("unknown command " + shownName(cmd));
}
