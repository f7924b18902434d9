// The IDE fix: the parallel-ATA controller at 0x001F0001 gets its two timing
// registers set at initialisation and again on wake, and is named PATA.
#include <string>

#include "core/hacks/hacktexts.h"
#include "core/hacks/steps.h"

namespace corvane::hacks {
namespace {

using repair::Form;
using repair::Rule;

constexpr const char* kIdeAddress = R"~(Name \(\_ADR, 0x001F0001\))~";

constexpr Rule kIdeInit{"IDE timing at initialisation", Form::Guarded, "`Name (_ADR, 0x001F0001)`",
                        "`" CORVANE_IDE_INIT_TEXT "`"};
// The white space after the brace stays behind the inserted call.
constexpr Rule kWakeCall{"IDE timing on wake", Form::Guarded, "`Method (_WAK, 1, NotSerialized)` · `{`",
                         "`" CORVANE_WAKE_CALL_PATTERN "`"};

// The device whose first object declares the controller's address; group 1 is its name.
constexpr const char* kIdeDevice = R"~(Device \(([A-Z 0-9]{4})\)[\s]*?\{[\s]*?Name \(_ADR, 0x001F0001\))~";

}  // namespace

void ideFix(HackRun& run) {
    if (run.present(Hack::IdeKp, R"~(Store \(0xE307, M1\))~", "IDE KP fix already added.")) return;
    repair::Match m;
    if (run.search(kIdeAddress, m)) {
        run.rule(kIdeInit);
        run.rule(kWakeCall);
        // The controller's name becomes PATA wherever those four characters
        // occur, in any case and inside longer words too. No progress for this one.
        if (run.search(kIdeDevice, m)) {
            std::string name(m.group(1));
            run.engine().replaceAll(name, "PATA");
        }
    }
    run.finish(Hack::IdeKp);
}

}  // namespace corvane::hacks
