#include "cli/commands.h"
#include "repair/pass.h"

std::vector<corvane::repair::LogEntry> runGuardedRepair(const corvane::Folders&, const std::string&,
                                                         std::string& dsdtcode, std::string&) {
    return corvane::repair::runPass(dsdtcode);
}
