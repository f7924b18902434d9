#include "app/core/guard.h"

#include "repair/pass.h"

namespace corvane {

GuardOutcome guardedRepair(const Folders&, const std::string&, std::string& text,
                           const std::function<void(int, int)>&) {
    GuardOutcome o;
    o.log = repair::runPass(text);
    return o;
}

std::string withdrawnReport(const GuardOutcome& outcome) {
    if (outcome.withdrawn.empty()) return {};
    std::string s = "\nWithdrawn repairs:\n";
    for (const auto& w : outcome.withdrawn) s += "  " + w.rule + ": " + w.firstError + "\n";
    return s;
}

}  // namespace corvane
