/*
 * Applies catalogue rows to one text held by reference. Rows compile once into a process-wide
 * cache keyed by row address, and raw patterns compile into a per-engine cache. Before a search,
 * the row's literal fragments are checked against a bitset of case-folded 4-byte sequences from
 * the text. That bitset is built on first need and grown at each insertion, so rows that cannot
 * match skip the regex. Edits swap in a new text and add to the row's change count, which runRow
 * logs, and step and run skip guard blocks whose header test fails.
 */
#include "repair/engine.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <unordered_set>

#include "repair/notation.h"

namespace corvane::repair {
namespace {

// Casts through unsigned char because std::tolower is undefined for negative char values.
std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The literal fragments of a pattern written in the notation.
std::vector<std::string> literalFragments(std::string_view n) {
    // Takes the text between backtick pairs; an unpaired last backtick ends the scan and an empty
    // pair adds nothing. Example: x`Store`y`If` yields "store" and "if".
    std::vector<std::string> out;
    size_t i = 0;
    while ((i = n.find('`', i)) != std::string_view::npos) {
        size_t end = n.find('`', i + 1);
        if (end == std::string_view::npos) break;
        if (end > i + 1) out.push_back(lowered(n.substr(i + 1, end - i - 1)));
        i = end + 1;
    }
    // Longest first: the rarest text usually decides fastest.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
    return out;
}

// Splits on the exact separator " | ". Example: "A | B" gives "A" and "B"; an empty pattern gives
// one empty identifier, which headerContains finds in any header.
std::vector<std::string> splitIdentifiers(std::string_view s) {
    std::vector<std::string> out;
    size_t i = 0;
    for (;;) {
        size_t bar = s.find(" | ", i);
        out.emplace_back(s.substr(i, bar == std::string_view::npos ? std::string_view::npos : bar - i));
        if (bar == std::string_view::npos) break;
        i = bar + 3;
    }
    return out;
}

// \K drops the leading blanks and braces from the reported match, so a replacement rewrites only
// the operation and keeps indentation and braces; the lookahead checks the rest of the line
// without consuming it.
std::string wrapWholeStatement(const std::string& p) {
    // Line start, then only blanks and braces; after the operation only blanks
    // and an optional comment up to the line's end.
    return "(?:^|(?<=[\\n\\r]))[ \\t{}]*\\K(?:" + p +
           ")(?=[ \\t]*(?:(?://|/\\*)[^\\n\\r]*)?(?:[\\n\\r]|\\z))";
}

// The assembled pattern goes through readReplacement, so a backslash in a text piece or in pasted
// group text escapes the next character. LineBreak is written as backslash plus newline, which
// that reading turns into a plain newline. With m null, group pieces add nothing.
std::string buildReplacement(const std::vector<ReplacementPiece>& pieces, const Match* m) {
    std::string pattern;
    for (const auto& p : pieces) {
        switch (p.kind) {
            case ReplacementPiece::Text: pattern += p.text; break;
            case ReplacementPiece::Group:
                if (m) pattern += m->group(p.group);
                break;
            case ReplacementPiece::LineBreak: pattern += "\\\n"; break;
        }
    }
    return readReplacement(pattern);
}

}  // namespace

std::string pcrePattern(const Rule& rule) {
    std::string p = compilePattern(rule.pattern);
    if (rule.flags & kWholeStatement) p = wrapWholeStatement(p);
    return p;
}

// The mutex covers the whole map, so one row's first compile blocks other callers. References stay
// valid because each entry is a unique_ptr. If compiling throws, operator[] has already left a
// null slot, so the next call for that row compiles again.
const CompiledRule& compiled(const Rule& rule) {
    static std::mutex mu;
    static std::unordered_map<const Rule*, std::unique_ptr<CompiledRule>> cache;
    std::lock_guard lock(mu);
    auto& slot = cache[&rule];
    if (!slot) {
        auto c = std::make_unique<CompiledRule>();
        // Guard patterns list identifiers, not notation, so they get no regex; a null or empty
        // pattern leaves regex null and literals empty.
        if (rule.form == Form::Guard) {
            c->identifiers = splitIdentifiers(rule.pattern);
        } else if (rule.pattern && *rule.pattern) {
            if (rule.flags & kWholeStatement)
                c->regex = std::make_unique<Regex>(pcrePattern(rule), compilePattern(rule.pattern));
            else
                c->regex = std::make_unique<Regex>(pcrePattern(rule));
            c->literals = literalFragments(rule.pattern);
        }
        if (rule.form == Form::Guarded || rule.form == Form::Unconditional) {
            c->replacement = parseReplacement(rule.replacement ? rule.replacement : "");
            // Unconditional rows build their text once with no match, so a group piece would have
            // nothing to paste and the row fails at compile time.
            if (rule.form == Form::Unconditional) {
                for (const auto& p : c->replacement)
                    if (p.kind == ReplacementPiece::Group)
                        throw NotationError(std::string("unconditional rule pastes a group: ") + rule.name);
            }
        }
        slot = std::move(c);
    }
    return *slot;
}

Engine::Engine(std::string& text, std::function<void()> yield) : text_(text), yield_(std::move(yield)) {}
Engine::~Engine() = default;

// Entries live behind unique_ptr, so the returned reference survives later insertions into the
// map.
const Regex& Engine::regex(std::string_view pcre) {
    auto it = cache_.find(std::string(pcre));
    if (it != cache_.end()) return *it->second;
    auto re = std::make_unique<Regex>(std::string(pcre));
    auto& ref = *re;
    cache_.emplace(std::string(pcre), std::move(re));
    return ref;
}

namespace {
constexpr unsigned kGramBits = 24;

// Keeps the top kGramBits bits of the product as a bit index into the 2^24-bit set; collisions
// only cause a needless search, never a skipped match.
inline uint32_t gramHash(uint32_t g) { return (g * 2654435761u) >> (32 - kGramBits); }

inline uint32_t fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32u : c; }
}  // namespace

// Rolls a 4-byte window through a 32-bit value, and the shift pushes the oldest byte out. n bytes
// set n-3 bits and fewer than four set none. Example: "Name" sets one bit, the one for n,a,m,e.
void Engine::addGrams(std::string_view s) {
    if (s.size() < 4) return;
    uint32_t g = (fold(s[0]) << 16) | (fold(s[1]) << 8) | fold(s[2]);
    for (size_t i = 3; i < s.size(); ++i) {
        g = (g << 8) | fold(s[i]);
        uint32_t h = gramHash(g);
        grams_[h >> 6] |= uint64_t{1} << (h & 63);
    }
}

// No folding here, because literalFragments already lower-cased the literals. Literals under four
// bytes cannot be tested and count as present.
bool Engine::gramsPresent(std::string_view lit) const {
    if (lit.size() < 4) return true;
    uint32_t g = (uint32_t(uint8_t(lit[0])) << 16) | (uint32_t(uint8_t(lit[1])) << 8) | uint8_t(lit[2]);
    for (size_t i = 3; i < lit.size(); ++i) {
        g = (g << 8) | uint8_t(lit[i]);
        uint32_t h = gramHash(g);
        if (!(grams_[h >> 6] & (uint64_t{1} << (h & 63)))) return false;
    }
    return true;
}

// Offsets are in the new text. Each span widens by three bytes per side to catch windows crossing
// into unchanged neighbours: at 10 with length 5 it covers bytes 7 to 17. Bits are never cleared,
// so the set stays a superset after text is removed.
void Engine::textChanged(const std::vector<std::pair<size_t, size_t>>& insertions) {
    if (!gramsValid_) return;
    // New sequences can only appear in written text and where it meets its neighbours.
    for (auto [at, len] : insertions) {
        size_t from = at >= 3 ? at - 3 : 0;
        size_t to = std::min(text_.size(), at + len + 3);
        addGrams(std::string_view(text_).substr(from, to - from));
    }
}

// The bitset is built from the whole text only when a row with literals first needs it, or after
// text() invalidated it.
bool Engine::literalsPresent(const CompiledRule& c) {
    if (c.literals.empty()) return true;
    if (!gramsValid_) {
        grams_.assign((size_t{1} << kGramBits) / 64, 0);
        addGrams(text_);
        gramsValid_ = true;
    }
    for (const auto& lit : c.literals)
        if (!gramsPresent(lit)) return false;
    return true;
}

bool Engine::search(const Regex& re, Match& out) {
    switch (re.find(text_, 0, out)) {
        case Regex::Result::Found: return true;
        case Regex::Result::None: return false;
        case Regex::Result::LimitHit: limitHit_ = true; return false;
    }
    return false;
}

int Engine::replaceAll(const Regex& re, std::string_view replacementPattern) {
    return replaceWritten(re, readReplacement(replacementPattern));
}

// Builds the result in a separate string and swaps only after the last match, so a limit hit
// leaves text_ untouched. Searches resume on the original text, so written text is never searched
// again.
int Engine::replaceWritten(const Regex& re, std::string_view written) {
    std::string out;
    std::vector<std::pair<size_t, size_t>> inserted;
    size_t last = 0, pos = 0;
    int count = 0;
    std::string_view subject = text_;
    while (pos <= subject.size()) {
        size_t s = 0, e = 0;
        auto r = re.findSpan(subject, pos, s, e);
        if (r == Regex::Result::LimitHit) {
            // A search that cannot finish leaves the text as it was.
            limitHit_ = true;
            return 0;
        }
        if (r == Regex::Result::None) break;
        if (count == 0) out.reserve(subject.size() + written.size() * 4);
        out.append(subject.substr(last, s - last));
        inserted.emplace_back(out.size(), written.size());
        out.append(written);
        ++count;
        last = e;
        // An empty match would be found again at the same place. So the next byte is copied and
        // the search moves on: an empty match at 5 writes the text, copies byte 5 and resumes at
        // 6.
        if (e == s) {
            if (e < subject.size()) out.push_back(subject[e]);
            last = e + 1;
            pos = e + 1;
        } else {
            pos = e;
        }
    }
    if (count == 0) return 0;
    if (last < subject.size()) out.append(subject.substr(last));
    text_.swap(out);
    textChanged(inserted);
    changes_ += count;
    return count;
}

int Engine::applyGuarded(const Regex& re, const std::function<std::string(const Match&)>& build) {
    Match m;
    if (!search(re, m)) return 0;
    // The replacement is built once, from the first match, before the text changes.
    std::string replacement = build(m);
    return replaceAll(re, replacement);
}

int Engine::applyGuardedWritten(const Regex& re, const std::function<std::string(const Match&)>& build) {
    Match m;
    if (!search(re, m)) return 0;
    std::string written = build(m);
    return replaceWritten(re, written);
}

// Case-insensitive substring test on the first DefinitionBlock header only, so an identifier
// inside a longer word also holds.
bool Engine::headerContains(std::string_view identifier) {
    static const Regex header("DefinitionBlock \\([0-9 A-Z \\S]+?\\)");
    Match m;
    if (header.find(text_, 0, m) != Regex::Result::Found) return false;  // no header: no guard holds
    std::string h = lowered(m.group(0));
    std::string id = lowered(identifier);
    return h.find(id) != std::string::npos;
}

// Collects each match of a snapshot with the edit that rewrite asks for, and calls yield once per
// visit. A limit hit stops collecting, but edits already collected are still applied. Replacements
// are read here once, so later steps write them unchanged.
int Engine::scan(const Regex& re, const std::function<std::optional<ScanEdit>(const Match&)>& rewrite) {
    // Visit the matches of a snapshot, in order.
    const std::string snapshot = text_;
    std::vector<std::pair<Match, std::optional<ScanEdit>>> visits;
    size_t pos = 0;
    while (pos <= snapshot.size()) {
        Match m;
        auto r = re.find(snapshot, pos, m);
        if (r == Regex::Result::LimitHit) {
            limitHit_ = true;
            break;
        }
        if (r == Regex::Result::None) break;
        auto edit = rewrite(m);
        if (edit) edit->replacement = readReplacement(edit->replacement);
        size_t next = m.end() > m.start() ? m.end() : m.end() + 1;
        visits.emplace_back(std::move(m), std::move(edit));
        if (yield_) yield_();
        pos = next;
    }

    // Every visit's exact pattern is the scan pattern with its groups fixed, so
    // it matches where its visit matched, and a visit whose exact pattern was
    // already replaced everywhere finds nothing. Applying all edits in one sweep
    // of the snapshot therefore gives the same text as finding again and
    // replacing over the whole text visit by visit, unless a replacement text
    // holds a construct that some visit's exact pattern would find again: then
    // the visit-by-visit procedure runs as it stands.
    std::unordered_set<std::string> exacts;
    for (const auto& [m, edit] : visits)
        if (edit) exacts.insert(edit->exact);
    std::unordered_set<std::string> checked;
    // Each distinct replacement is searched with the scan pattern and its matches are passed to
    // rewrite. If any of them yields an exact pattern that some visit uses, the single sweep could
    // differ from the visit-by-visit result, so scanSlow takes over.
    for (const auto& [m, edit] : visits) {
        if (!edit || !checked.insert(edit->replacement).second) continue;
        std::string_view r = edit->replacement;
        size_t at = 0;
        Match inner;
        while (at <= r.size() && re.find(r, at, inner) == Regex::Result::Found) {
            auto again = rewrite(inner);
            if (again && exacts.count(again->exact)) return scanSlow(visits);
            at = inner.end() > inner.start() ? inner.end() : inner.end() + 1;
        }
    }

    std::string out;
    std::vector<std::pair<size_t, size_t>> inserted;
    size_t last = 0;
    int count = 0;
    // Visits are in text order and never overlap, since each search began at the previous match's
    // end, so copying from last to each match start rebuilds the text.
    for (const auto& [m, edit] : visits) {
        if (!edit) continue;
        if (count == 0) out.reserve(snapshot.size());
        out.append(snapshot, last, m.start() - last);
        inserted.emplace_back(out.size(), edit->replacement.size());
        out.append(edit->replacement);
        last = m.end();
        ++count;
    }
    if (count == 0) return 0;
    out.append(snapshot, last, std::string::npos);
    text_.swap(out);
    textChanged(inserted);
    changes_ += count;
    return count;
}

// Each visit's exact pattern is compiled through the per-engine cache and replaced everywhere in
// the current text; a visit whose pattern no longer matches is passed over. Returns the places
// changed in this call.
int Engine::scanSlow(const std::vector<std::pair<Match, std::optional<ScanEdit>>>& visits) {
    // Visit by visit: find again in the current text, replace every match.
    int before = changes_;
    for (const auto& [m, edit] : visits) {
        if (!edit) continue;
        const Regex& exact = regex(edit->exact);
        Match found;
        if (!search(exact, found)) continue;
        replaceWritten(exact, edit->replacement);
    }
    return changes_ - before;
}

// Resets the per-row counters so the log reflects this row only; Custom rows are counted through
// the same primitives.
void Engine::runRow(const Rule& row) {
    changes_ = 0;
    limitHit_ = false;
    const CompiledRule& c = compiled(row);
    switch (row.form) {
        case Form::Guard:
        case Form::EndGuard: return;
        case Form::Guarded:
            if (!literalsPresent(c)) break;
            applyGuardedWritten(*c.regex, [&](const Match& m) { return buildReplacement(c.replacement, &m); });
            break;
        case Form::Unconditional: {
            if (!literalsPresent(c)) break;
            replaceWritten(*c.regex, buildReplacement(c.replacement, nullptr));
            break;
        }
        case Form::Scan:
            if (!literalsPresent(c)) break;
            scan(*c.regex, [&](const Match& m) { return row.scan(m); });
            break;
        case Form::Custom: row.custom(*this); break;
    }
    // A scan that hit the limit but still applied earlier edits gets both a note and a change
    // entry.
    if (limitHit_) note(row.name, "match limit reached; the rule was skipped here");
    if (changes_ > 0) log_.push_back({row.name, changes_, {}});
}

// If the header holds any of the guard's identifiers, the next row runs. Otherwise the returned
// index is the next EndGuard, which runs as a no-op. Example: a guard at 3 with its EndGuard at 7
// returns 7, then row 8 runs. Without an EndGuard the run ends.
size_t Engine::step(Catalogue rows, size_t i) {
    const Rule& row = rows[i];
    if (row.form != Form::Guard) {
        runRow(row);
        return i + 1;
    }
    for (const auto& id : compiled(row).identifiers)
        if (headerContains(id)) return i + 1;
    while (i + 1 < rows.size() && rows[i + 1].form != Form::EndGuard) ++i;
    return i + 1;
}

void Engine::run(Catalogue rows) {
    for (size_t i = 0; i < rows.size();) i = step(rows, i);
}

}  // namespace corvane::repair
