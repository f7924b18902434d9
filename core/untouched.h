// The untouched copy of the input that an acquisition leaves in the working
// folder (dsdt.orig.dsl, or dsdt.orig.aml for a compiled table), read back as
// ASL source without disturbing the working folder.
#pragma once

#include <string>

#include "core/folders.h"

namespace corvane {

struct UntouchedSource {
    bool found = false;
    std::string text;   // the source, as the acquisition loaded it
    std::string error;  // why there is none
};

// A compiled copy is disassembled again in a scratch folder, with the same
// command line as its acquisition, so the working folder keeps its files.
UntouchedSource loadUntouchedSource(const Folders& f, const std::string& iaslbin);

}  // namespace corvane
