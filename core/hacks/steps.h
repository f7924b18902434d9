// The step forms the hacks are built from, shared by the hack files.
#pragma once

#include <string>
#include <string_view>

#include "core/hacks/hackpass.h"
#include "repair/engine.h"
#include "repair/rule.h"

namespace corvane::hacks {

// One run of the pass: the engine over the working text, the main window's
// state and the view.
class HackRun {
public:
    HackRun(std::string& dsdtcode, HackState& state, HackView& view)
        : text_(dsdtcode), engine_(dsdtcode), state_(state), view_(view) {}

    repair::Engine& engine() { return engine_; }
    std::string& text() { return text_; }
    HackState& state() { return state_; }

    void message(const std::string& text) { view_.message(text); }
    void setState(Hack h, BoxState s) { view_.setState(h, s); }

    // Presence test: when `pcre` matches, shows `message`, clears the hack's
    // box and returns true (the step ends there).
    bool present(Hack h, std::string_view pcre, const char* message);

    // A guarded rule row: on a match builds the replacement from the first
    // match, replaces every match and advances the progress. Returns whether
    // it matched.
    bool rule(const repair::Rule& row, bool advances = true);

    // Whether a rule row's pattern matches the working text.
    bool matches(const repair::Rule& row);

    // First match of a raw pattern; the match's views are valid until the text changes.
    bool search(std::string_view pcre, repair::Match& m) { return engine_.search(pcre, m); }

    // Adds 5 to the running total and shows it.
    void advance();

    // The hack ran: its box becomes mixed.
    void finish(Hack h) { view_.setState(h, BoxState::Mixed); }

private:
    std::string& text_;
    repair::Engine engine_;
    HackState& state_;
    HackView& view_;
};

// The hacks, one per box (each runs only when its box is checked).
void irqReallocation(HackRun& run);
void rtcLength(HackRun& run);
void gigabyteHpet(HackRun& run);
void dtgpMethod(HackRun& run);
void usbEhci(HackRun& run);
void speedstep(HackRun& run);
void ideFix(HackRun& run);
void usbUhci(HackRun& run);

}  // namespace corvane::hacks
