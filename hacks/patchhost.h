// What the hack window needs from the main window, handed to it as functions:
// the hack window never calls the main window's code by name, so hacks/ does
// not reach back into app/.
#pragma once

#include <functional>
#include <string>

#include "core/hacks/hackpass.h"

struct PatchHost {
    // `addhack`: runs the hack pass on the main window's working text and its
    // kept state (progress total, IRQ strings), showing it in the view.
    std::function<void(corvane::hacks::HackView&)> addhack;
    // The main window's working text.
    std::function<const std::string&()> workingText;
    // True while the main window has a run going on; the window then neither
    // hacks nor compiles.
    std::function<bool()> busy;
    // The main window's `Compilehack` (compiles dsdt.dsl and shows the verdict).
    std::function<void()> compilehack;
};
