/*
 * Runs the hack pass: addhack shows the stored progress, wraps the text, state and view in one
 * HackRun, runs each step whose box is Checked in a fixed order, then sets the bar to 100. The
 * HackRun helpers give the steps their shared moves: finding a hack already present, running one
 * row, and advancing the progress total that outlives every run.
 */
#include "core/hacks/hackpass.h"

#include "core/hacks/steps.h"

namespace corvane::hacks {

std::string_view boxName(Hack h) {
    switch (h) {
        case Hack::Irq: return "irqbox";
        case Hack::Cmos: return "cmosbox";
        case Hack::Gigabyte: return "gigabytebox";
        case Hack::Dtgp: return "dtgpbox";
        case Hack::UsbEhci: return "usbehcibox";
        case Hack::Speed: return "speedbox";
        case Hack::IdeKp: return "idekpbox";
        case Hack::UsbUhci: return "usbuhcibox";
    }
    // Reached only for a value outside the enumerators.
    return "";
}

std::string_view stateName(BoxState s) {
    switch (s) {
        case BoxState::Unchecked: return "unchecked";
        case BoxState::Checked: return "checked";
        case BoxState::Mixed: return "mixed";
    }
    return "";
}

// On a match, the message is shown before the box becomes Unchecked, and the step should stop.
bool HackRun::present(Hack h, std::string_view pcre, const char* message) {
    repair::Match m;
    if (!engine_.search(pcre, m)) return false;
    view_.message(message);
    view_.setState(h, BoxState::Unchecked);
    return true;
}

// Only entries this row added are checked: with 3 entries before and new entries changing 0 and 2,
// the row counts as applied.
bool HackRun::rule(const repair::Rule& row, bool advances) {
    size_t before = engine_.log().size();
    engine_.runRow(row);
    const auto& log = engine_.log();
    bool applied = false;
    for (size_t i = before; i < log.size(); ++i)
        if (log[i].changes > 0) applied = true;
    if (applied && advances) advance();
    return applied;
}

bool HackRun::matches(const repair::Rule& row) {
    repair::Match m;
    return engine_.search(*repair::compiled(row).regex, m);
}

void HackRun::advance() {
    // The total is never reset; wrap instead of overflowing after very many runs.
    state_.pbvalue = static_cast<std::int32_t>(static_cast<std::uint32_t>(state_.pbvalue) + 5u);
    view_.progress(state_.pbvalue);
}

void addhack(std::string& dsdtcode, HackState& state, HackView& view) {
    view.progress(state.pbvalue);
    HackRun run(dsdtcode, state, view);
    using Step = void (*)(HackRun&);
    // Same order as kPassOrder.
    static constexpr std::pair<Hack, Step> steps[] = {
        {Hack::Irq, irqReallocation}, {Hack::Cmos, rtcLength},   {Hack::Gigabyte, gigabyteHpet},
        {Hack::Dtgp, dtgpMethod},     {Hack::UsbEhci, usbEhci},  {Hack::Speed, speedstep},
        {Hack::IdeKp, ideFix},        {Hack::UsbUhci, usbUhci},
    };
    for (const auto& [hack, step] : steps)
        if (view.state(hack) == BoxState::Checked) step(run);
    // Set to 100 whatever the total reached.
    view.progress(100);
}

}  // namespace corvane::hacks
