// Inferring the argument counts of methods on no table (see inference.h).
#include "core/tables/inference.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string_view>

#include "core/reportrepair/asltext.h"

namespace corvane {
namespace {

using reportrepair::isNameChar;
using reportrepair::Lines;
using reportrepair::statementOf;
using reportrepair::trimmed;

// A name path of four-character segments in upper case: \_SB.PCI0.XYZ, ^^ABC, MDBG.
bool isNamePath(std::string_view s) {
    size_t i = 0;
    if (i < s.size() && s[i] == '\\') ++i;
    else
        while (i < s.size() && s[i] == '^') ++i;
    if (i >= s.size()) return false;
    size_t segment = 0;
    for (; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '.') {
            if (segment == 0) return false;
            segment = 0;
            continue;
        }
        const bool ok = std::isupper(c) || c == '_' || (segment > 0 && std::isdigit(c));
        if (!ok || ++segment > 4) return false;
    }
    return segment > 0;
}

// A line that holds nothing but one operand: what the disassembler leaves of
// the arguments of a call whose argument count it guessed too low.
bool isOperandLine(std::string_view line) {
    const std::string_view c = statementOf(line);
    if (c.empty()) return false;
    static const std::set<std::string_view> words = {"Zero", "One", "Ones", "Revision"};
    if (words.count(c) || reportrepair::isArgOrLocal(c)) return true;
    if (c.size() >= 2 && c.front() == '"' && c.back() == '"' && c.find('"', 1) == c.size() - 1) return true;
    if (std::isdigit(static_cast<unsigned char>(c[0]))) {
        size_t i = (c.size() > 2 && c[0] == '0' && (c[1] == 'x' || c[1] == 'X')) ? 2 : 0;
        for (; i < c.size(); ++i)
            if (!std::isxdigit(static_cast<unsigned char>(c[i]))) return false;
        return true;
    }
    return isNamePath(c);
}

struct NameUse {
    std::string token;
    int args = 0;  // the arguments written after it in parentheses
};

// The arguments written in the parentheses that open at `open`.
int argumentsAt(std::string_view c, size_t open) {
    int depth = 0, args = 0;
    bool any = false;
    for (size_t k = open; k < c.size(); ++k) {
        if (c[k] == '(') ++depth;
        else if (c[k] == ')') {
            if (--depth == 0) break;
        } else if (depth == 1 && c[k] == ',') {
            ++args;
        } else if (depth >= 1 && c[k] != ' ') {
            any = true;
        }
    }
    return any ? args + 1 : args;
}

// The name paths a statement uses, in order, with the arguments each is given.
std::vector<NameUse> nameUses(std::string_view line) {
    std::vector<NameUse> out;
    const std::string_view c = statementOf(line);
    size_t i = 0;
    while (i < c.size()) {
        if (c[i] == '"') {
            size_t end = c.find('"', i + 1);
            i = end == std::string_view::npos ? c.size() : end + 1;
            continue;
        }
        if (!isNameChar(c[i])) {
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < c.size() && isNameChar(c[i])) ++i;
        const std::string_view token = c.substr(start, i - start);
        if (!isNamePath(token)) continue;
        NameUse use{std::string(token), 0};
        size_t j = i;
        while (j < c.size() && c[j] == ' ') ++j;
        if (j < c.size() && c[j] == '(') use.args = argumentsAt(c, j);
        out.push_back(std::move(use));
    }
    return out;
}

// The external a use refers to: the absolute path matches exactly, a relative
// one by its last segments when only one external ends so.
const ExternalName* resolve(const std::string& token, const std::vector<ExternalName>& externals) {
    const std::vector<std::string> want = reportrepair::pathSegments(token);
    if (want.empty()) return nullptr;
    const bool absolute = token[0] == '\\';
    const ExternalName* found = nullptr;
    for (const auto& e : externals) {
        const std::vector<std::string> have = reportrepair::pathSegments(e.path);
        if (absolute ? have != want
                     : (have.size() < want.size() || !std::equal(want.rbegin(), want.rend(), have.rbegin())))
            continue;
        if (found) return nullptr;
        found = &e;
    }
    return found;
}

// An external whose argument count the disassembler did not know: a method it
// guessed for, or a name it took for a value.
bool countUnknown(const ExternalName& e) {
    return (e.type == "MethodObj" && e.guessed >= 0) || e.type == "IntObj" || e.type == "UnknownObj";
}

// The method whose call left the operand lines first..last (1-based) behind,
// and the count they show: the call is the first of these lines (`\MDBG`), or
// the statement before them (`Return (\MDBG)`).
std::optional<std::pair<std::string, int>> strandedCall(const Lines& lines, long first, long last,
                                                        const std::vector<ExternalName>& externals) {
    long stray = last - first + 1;
    if (const ExternalName* e = resolve(std::string(statementOf(lines.text(first))), externals);
        e && countUnknown(*e)) {
        if (--stray > 0 && stray <= 7) return std::make_pair(e->path, int(stray));
        return std::nullopt;
    }
    if (first <= 1) return std::nullopt;
    std::vector<NameUse> uses = nameUses(lines.text(first - 1));
    for (auto u = uses.rbegin(); u != uses.rend(); ++u)
        if (const ExternalName* e = resolve(u->token, externals); e && countUnknown(*e)) {
            if (u->args + stray <= 7) return std::make_pair(e->path, u->args + int(stray));
            return std::nullopt;
        }
    return std::nullopt;
}

// Smaller counts to try for the guessed method called nearest before each
// syntax error, at most `room` of them, none tried before.
std::vector<std::map<std::string, int>> smallerCounts(const std::string& text, const TextScore& score,
                                                      const std::map<std::string, int>& declared,
                                                      std::set<std::string>& tried, long room) {
    std::vector<std::map<std::string, int>> candidates;
    const std::vector<ExternalName> externals = externalNames(text);
    const Lines lines(text);
    for (long s : score.syntaxLines) {
        if (long(candidates.size()) >= room) break;
        for (long l = std::min<long>(s, lines.count()); l >= 1 && l >= s - 29; --l) {
            const ExternalName* hit = nullptr;
            for (const NameUse& u : nameUses(lines.text(l)))
                if (const ExternalName* e = resolve(u.token, externals); e && e->type == "MethodObj" && e->guessed > 0)
                    hit = e;
            if (!hit) continue;
            for (int c = 0; c < hit->guessed && long(candidates.size()) < room; ++c) {
                if (!tried.insert(hit->path + "=" + std::to_string(c)).second) continue;
                auto m = declared;
                m[hit->path] = c;
                candidates.push_back(m);
            }
            break;
        }
    }
    return candidates;
}

// Tries the candidates two at a time until one lowers the score; true when one did.
bool tryCandidates(TableBench& bench, const std::vector<size_t>& set,
                   const std::vector<std::map<std::string, int>>& candidates, InferredDisassembly& d,
                   const std::function<void()>& waiting) {
    bool improved = false;
    for (size_t c = 0; c < candidates.size() && !improved; c += 2) {
        TableBench::Attempt a[2];
        TextScore s[2];
        std::optional<CompileJudgement> r[2];
        auto run = [&](int slot) {
            return [&, slot] {
                const size_t k = c + size_t(slot);
                if (k >= candidates.size()) return;
                std::string decl;
                for (const auto& [path, count] : candidates[k]) decl += externalDeclaration(path, count) + "\n";
                a[slot] = bench.disassemble(slot, set, decl);
                if (a[slot].ok) s[slot] = bench.compile(slot, a[slot].text, &r[slot]);
            };
        };
        runBoth(run(0), run(1), waiting);
        for (int slot = 0; slot < 2; ++slot) {
            if (c + size_t(slot) >= candidates.size() || !a[slot].ok || !s[slot].betterThan(d.score)) continue;
            d.chosen = a[slot];
            d.score = s[slot];
            d.report = r[slot];
            d.declared = candidates[c + size_t(slot)];
            improved = true;
        }
    }
    return improved;
}

}  // namespace

std::vector<ExternalName> externalNames(const std::string& text) {
    std::vector<ExternalName> out;
    const Lines lines(text);
    for (long l = 1; l <= lines.count(); ++l) {
        const std::string_view t = trimmed(lines.text(l));
        if (t.rfind("External (", 0) != 0) continue;
        const size_t comma = t.find(',');
        const size_t close = t.find(')');
        if (comma == std::string_view::npos || close == std::string_view::npos || close < comma) continue;
        ExternalName e;
        e.path = std::string(trimmed(t.substr(10, comma - 10)));
        if (!e.path.empty() && e.path[0] == '\\') e.path.erase(0, 1);
        std::string_view type = trimmed(t.substr(comma + 1, close - comma - 1));
        e.type = std::string(trimmed(type.substr(0, type.find(','))));
        const std::string_view rest = t.substr(close + 1);
        const std::string_view guess = "guessing ";
        if (size_t g = rest.find(guess); g != std::string_view::npos) {
            e.guessed = std::atoi(std::string(rest.substr(g + guess.size(), 2)).c_str());
        } else if (rest.find("From external reference file") != std::string_view::npos) {
            // A count this program declared: later rounds may correct it.
            size_t n = rest.find_first_of("0123456789");
            e.guessed = n == std::string_view::npos ? 0 : std::atoi(std::string(rest.substr(n, 2)).c_str());
        }
        if (isNamePath(e.path) || isNamePath("\\" + e.path)) out.push_back(std::move(e));
    }
    return out;
}

std::vector<std::pair<std::string, int>> countsFromOperandLines(const std::string& text,
                                                                const std::vector<long>& syntaxLines) {
    const std::vector<ExternalName> externals = externalNames(text);
    const Lines lines(text);
    std::map<std::string, std::map<int, int>> votes;  // path -> count -> sites
    for (long i = 1; i <= lines.count();) {
        if (!isOperandLine(lines.text(i))) {
            ++i;
            continue;
        }
        long j = i;
        while (j <= lines.count() && isOperandLine(lines.text(j))) ++j;
        // Lines i..j-1 hold operands; the compiler reports the first of them or
        // the line after.
        const bool near = std::any_of(syntaxLines.begin(), syntaxLines.end(), [i, j](long s) { return s >= i && s <= j; });
        if (near)
            if (auto call = strandedCall(lines, i, j - 1, externals)) ++votes[call->first][call->second];
        i = j;
    }
    std::vector<std::pair<std::string, int>> out;
    for (const auto& [path, counts] : votes) {
        auto best = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
            return a.second != b.second ? a.second < b.second : a.first < b.first;
        });
        out.emplace_back(path, best->first);
    }
    return out;
}

std::string externalDeclaration(const std::string& path, int count) {
    std::string p = path;
    if (p.empty() || p[0] != '\\') p = "\\" + p;
    return "External (" + p + ", MethodObj, " + std::to_string(count) + ")";
}

void inferArgumentCounts(TableBench& bench, const std::vector<size_t>& set, InferredDisassembly& d,
                         const std::function<void()>& waiting) {
    int trials = 0;
    std::set<std::string> tried;
    for (int round = 0; round < kMaxInferenceRounds && d.score.syntaxErrors > 0; ++round) {
        std::map<std::string, int> next = d.declared;
        for (const auto& [path, count] : countsFromOperandLines(d.chosen.text, d.score.syntaxLines)) next[path] = count;
        std::vector<std::map<std::string, int>> candidates;
        if (next != d.declared) candidates.push_back(next);
        // A guess that is too high leaves no operand lines: try smaller counts.
        if (candidates.empty()) {
            candidates = smallerCounts(d.chosen.text, d.score, d.declared, tried, kMaxCountTrials - trials);
            trials += int(candidates.size());
        }
        if (candidates.empty() || !tryCandidates(bench, set, candidates, d, waiting)) break;
    }
}

}  // namespace corvane
