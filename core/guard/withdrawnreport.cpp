// The guard's report text: the repairs it withdrew and the first error each caused.
#include "core/guard/guard.h"

namespace corvane {

std::string withdrawnReport(const GuardOutcome& outcome) {
    if (outcome.withdrawn.empty()) return {};
    std::string s = "\nWithdrawn repairs:\n";
    for (const auto& w : outcome.withdrawn) s += "  " + w.rule + ": " + w.firstError + "\n";
    return s;
}

}  // namespace corvane
