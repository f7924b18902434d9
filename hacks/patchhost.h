// What the hack window needs from the main window.
#pragma once

#include <string>

#include "core/hacks/hackpass.h"

class PatchHost {
public:
    virtual ~PatchHost() = default;
    // `addhack`: runs the hack pass on the main window's working text and its
    // kept state (progress total, IRQ strings), showing it in `view`.
    virtual void addhack(corvane::hacks::HackView& view) = 0;
    // The main window's working text.
    virtual const std::string& workingText() const = 0;
    // True while the main window is in the middle of a run (a repair pass lets
    // the event loop run); the window then neither hacks nor compiles.
    virtual bool busy() const { return false; }
    // The main window's `Compilehack` (compiles dsdt.dsl and shows the verdict).
    virtual void compilehack() = 0;
};
