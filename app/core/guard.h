// The guarded repair: the catalogue in its order, keeping only the rules whose
// effect does not raise the number of compiler errors.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/core/folders.h"
#include "repair/engine.h"

namespace corvane {

struct WithdrawnRule {
    std::string rule;        // the rule's name
    std::string firstError;  // the first compiler error its effect caused
};

struct GuardOutcome {
    std::vector<WithdrawnRule> withdrawn;
    std::vector<repair::LogEntry> log;  // rules kept that changed the text
};

// Repairs `text` in place. `progress(done, total)` reports the rows run so far.
GuardOutcome guardedRepair(const Folders& f, const std::string& iaslbin, std::string& text,
                           const std::function<void(int done, int total)>& progress = {});

// The list of withdrawn repairs as shown after a compiler report.
std::string withdrawnReport(const GuardOutcome& outcome);

}  // namespace corvane
