// corvane-cli hack: the optional hacks on ASL text, optionally compiled.
#include <iostream>
#include <iterator>
#include <memory>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/compile/compilertime.h"
#include "core/acquire.h"
#include "core/compiler.h"
#include "core/workfiles.h"
#include "cli/arguments.h"
#include "cli/commands.h"
#include "core/hacks/hackpass.h"
#include "core/shownname.h"

namespace {

using namespace corvane;
using hacks::BoxState;
using hacks::Hack;

// Status 2 marks bad usage, the same status that bad input and missing resources get below.
int usageError(const std::string& why) {
    std::cerr << "corvane-cli: " << why << "\n" << "Try 'corvane-cli --help'.\n";
    return 2;
}

// The hack options, by name.
constexpr std::pair<const char*, Hack> kHackOptions[] = {
    {"irq", Hack::Irq},   {"rtc", Hack::Cmos},          {"gigabyte-hpet", Hack::Gigabyte}, {"dtgp", Hack::Dtgp},
    {"usb-ehci", Hack::UsbEhci}, {"speedstep", Hack::Speed}, {"ide", Hack::IdeKp},         {"usb-uhci", Hack::UsbUhci},
};

// Messages go to `out` as the pass shows them; the boxes are plain states.
class CliView : public hacks::HackView {
public:
    // Stands in for the hack boxes. The pass reads and sets each hack's state, and a hack never
    // set reads as Unchecked because the map holds only hacks that were set.
    explicit CliView(std::ostream& out) : out_(out) {}
    void message(const std::string& text) override { out_ << "message: " << text << "\n"; }
    BoxState state(Hack h) const override {
        auto it = boxes_.find(h);
        return it == boxes_.end() ? BoxState::Unchecked : it->second;
    }
    void setState(Hack h, BoxState s) override { boxes_[h] = s; }
    // Only the latest progress value is kept. The command prints state.pbvalue, not this value.
    void progress(std::int32_t value) override { last_ = value; }
    std::int32_t lastProgress() const { return last_; }

private:
    std::ostream& out_;
    std::map<Hack, BoxState> boxes_;
    std::int32_t last_ = 0;
};

}  // namespace

int cmdHack(std::vector<std::string> args) {
    // Every hack option is a plain switch, and only `--workdir` takes a value. The hack names must
    // match kHackOptions, or the loop below would never see a hack as set.
    Arguments a({{{"irq"}}, {{"rtc"}}, {{"gigabyte-hpet"}}, {{"dtgp"}}, {{"usb-ehci"}}, {{"speedstep"}}, {{"ide"}},
                 {{"usb-uhci"}}, {{"compile"}}, {{"workdir"}, "a folder"}});
    if (std::string why = a.parse(args); !why.empty()) return usageError(why);
    std::vector<Hack> wanted;
    for (const auto& [name, hack] : kHackOptions)
        if (a.isSet(name)) wanted.push_back(hack);
    const bool compile = a.isSet("compile");
    const std::optional<std::string> workdir = a.value("workdir");
    const std::vector<std::string> files = a.positional();
    // Exactly two positionals, IN and OUT. Either may be "-".
    if (files.size() != 2) return usageError("hack needs IN and OUT");
    if (workdir && !compile) return usageError("--workdir only goes with --compile");

    // With the text on standard output, everything else goes to standard error.
    std::ostream& info = files[1] == "-" ? std::cerr : std::cout;

    Folders f;
    std::string iaslbin;
    if (compile) {
        // The working override is set before the folders are built from the executable, in the
        // same order fix uses.
        if (workdir) Folders::setWorkingOverride(fs::absolute(*workdir));
        f = Folders::fromExecutable();
        if (!fs::is_directory(f.resources)) {
            std::cerr << "corvane-cli: the resource folder " << shownName(f.resources) << " is missing\n";
            return 2;
        }
        iaslbin = readCompilerSetting(f);
        // The compile and the disassembly of its table share one run's time.
        f.compilerTime = std::make_shared<CompilerTime>();
        // The compiler is checked before the input is read, so a missing compiler ends with status
        // 2 before OUT is touched.
        if (!fs::exists(compilerPath(f, iaslbin))) {
            std::cerr << "corvane-cli: the compiler " << shownName(compilerPath(f, iaslbin)) << " is missing\n";
            return 2;
        }
    }

    std::string dsdtcode;
    if (!readInput(files[0], dsdtcode)) return 2;
    // Only a run that will compile checks the text with includeProblem. A non-empty reason rejects
    // it with status 2 before the hacks run and before OUT is written.
    if (compile)
        if (const std::string why = includeProblem(dsdtcode); !why.empty()) {
            std::cerr << "corvane-cli: " << shownName(files[0]) << " is not compiled: " << why << "\n";
            return 2;
        }

    CliView view(info);
    // Boxes for the requested hacks start Checked. After addhack, every box in kPassOrder is
    // printed with the state the pass left on it.
    for (Hack h : wanted) view.setState(h, BoxState::Checked);
    hacks::HackState state;
    hacks::addhack(dsdtcode, state, view);
    for (Hack h : hacks::kPassOrder)
        info << hacks::boxName(h) << ": " << hacks::stateName(view.state(h)) << "\n";
    info << "progress: " << state.pbvalue << "\n";
    // Flushed so the hack report is out before OUT is written and the compile begins.
    info.flush();

    // OUT is written before the compile, so it holds the hacked text even when the compile fails.
    if (!writeOutput(files[1], dsdtcode)) return 2;
    if (!compile) return 0;
    // The lock is taken only after OUT is written, and it covers the working-folder write and the
    // compile. releaseWorkingFolder flushes what was printed and then unlocks.
    WorkingFolderLock lock(f.working);  // held until the verdict
    if (!holdWorkingFolder(lock)) return 2;

    try {
        writeWorkingText(f, dsdtcode);
    } catch (const FileError& e) {
        std::cerr << "corvane-cli: " << e.what() << "\n";
        return 2;
    }
    CompileOutcome o = compileHacked(f, iaslbin);
    printCompileReport(info, o);
    info << (o.success ? "Compiled: " : "Did not compile: ") << shownName(f.working) << "\n";
    // Status 0 when the hacked text compiled, 1 when it did not.
    return releaseWorkingFolder(lock, o.success ? 0 : 1);
}
