// Judging one compiler report against another.
#include "core/compile/judgement.h"

#include <map>
#include <string>
#include <string_view>

namespace corvane {

std::vector<const CompileJudgement::Error*> newErrors(const CompileJudgement& now, const CompileJudgement& before) {
    std::map<std::string_view, long> seen;
    for (const auto& e : before.list) ++seen[e.key];
    std::vector<const CompileJudgement::Error*> out;
    for (const auto& e : now.list)
        if (--seen[e.key] < 0) out.push_back(&e);
    return out;
}

bool holdsUp(const CompileJudgement& now, const CompileJudgement& before) {
    if (now.worseThan(before)) return false;
    return now.stage == CompileJudgement::Unreadable || newErrors(now, before).empty();
}

std::string firstNewError(const CompileJudgement& now, const CompileJudgement& before) {
    auto fresh = newErrors(now, before);
    if (!fresh.empty()) return fresh.front()->shown;
    if (!now.list.empty()) return now.list.front().shown;
    if (now.stage == CompileJudgement::Unreadable) return "the compiler's report gives no error count";
    return "the compile failed";
}

bool isProgress(const CompileJudgement& now, const CompileJudgement& before) {
    if (now.stage == CompileJudgement::Unreadable) return false;
    if (before.stage == CompileJudgement::Unreadable) return true;
    const long s = now.syntaxErrors(), sb = before.syntaxErrors();
    if (s != sb) return s < sb;
    if (!before.capped && !newErrors(now, before).empty()) return false;
    if (now.errors < before.errors) return true;
    if (!before.capped || !now.capped) return false;
    // Both stopped at the cap: progress when errors it listed are gone, told
    // apart by their source lines, and the errors that took their places are
    // only more of the kinds it listed, which the cap had hidden.
    std::map<std::string, long> listed;
    std::map<std::string_view, long> kinds;
    for (const auto& e : before.list) {
        ++listed[e.key + '\x1f' + e.source];
        ++kinds[e.key];
    }
    long gone = static_cast<long>(before.list.size());
    for (const auto& e : now.list) {
        auto it = listed.find(e.key + '\x1f' + e.source);
        if (it != listed.end() && it->second > 0) {
            --it->second;
            --gone;
        } else if (!kinds.count(e.key)) {
            return false;
        }
    }
    return gone > 0;
}

}  // namespace corvane
