#include "core/guard/guard.h"
#include "cli/commands.h"

std::vector<corvane::repair::LogEntry> runGuardedRepair(const corvane::Folders& f, const std::string& iaslbin,
                                                         std::string& dsdtcode, std::string& report) {
    corvane::GuardOutcome o = corvane::guardedRepair(f, iaslbin, dsdtcode);
    report = corvane::withdrawnReport(o);
    return o.log;
}
