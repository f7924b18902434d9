// Ranking disassemblies by their compile (see scoring.h).
#include "core/tables/scoring.h"

namespace corvane {

// Scores compare field by field, so an earlier field decides the order. For example, 2 syntax
// errors rank above 3 syntax errors whatever the other error counts are. Two equal scores are not
// better than each other in either direction.
bool TextScore::betterThan(const TextScore& o) const {
    if (readable != o.readable) return readable;
    if (syntaxErrors != o.syntaxErrors) return syntaxErrors < o.syntaxErrors;
    if (syntaxStopped != o.syntaxStopped) return !syntaxStopped;
    return errors < o.errors;
}

// Only reports of number kSyntax count as syntax errors or give a line. Every other error counts
// only through `j.errors`.
TextScore scoreOf(const CompileJudgement& j) {
    TextScore s;
    s.readable = j.stage != CompileJudgement::Unreadable;
    s.syntaxStopped = j.stage == CompileJudgement::SyntaxStopped;
    s.errors = j.errors;
    for (const auto& e : j.list) {
        if (e.number == iaslerror::kSyntax) {
            ++s.syntaxErrors;
            s.syntaxLines.push_back(e.line);
        }
    }
    return s;
}

}  // namespace corvane
