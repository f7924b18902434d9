// Judging one compiler report against another.
#include "core/compile/judgement.h"

#include <map>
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
    return now.errors < before.errors;
}

}  // namespace corvane
