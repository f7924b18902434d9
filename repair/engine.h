// The rule engine: applies rule rows to one working text.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "repair/regex.h"
#include "repair/rule.h"

namespace corvane::repair {

struct LogEntry {
    std::string rule;
    int changes = 0;     // places the rule changed
    std::string note;    // set when the rule was skipped, e.g. a match limit
};

// A row compiled once: its PCRE2 pattern, replacement pieces and the literal
// fragments that must all occur in a text for the pattern to match there.
struct CompiledRule {
    std::unique_ptr<Regex> regex;
    std::vector<struct ReplacementPiece> replacement;
    std::vector<std::string> literals;  // lower-cased
    std::vector<std::string> identifiers;  // header guards
};

// The compiled form of a row. Compiled rows are cached by the row's address for
// the life of the program, so rows must have static storage (the catalogue's
// constant arrays); a row built on the stack would leave a stale entry behind.
const CompiledRule& compiled(const Rule& rule);
// The PCRE2 pattern a row runs with (for listings).
std::string pcrePattern(const Rule& rule);

class Engine {
public:
    explicit Engine(std::string& text, std::function<void()> yield = {});
    ~Engine();

    // Direct access to the text; whoever changes it through this reference
    // makes the engine forget what it knows about the text.
    std::string& text() {
        gramsValid_ = false;
        return text_;
    }

    // Runs rows in order; header guards skip their blocks when they do not hold.
    void run(Catalogue rows);
    // Runs row `i` of `rows` and returns the index of the next row to run: a
    // header guard that does not hold skips its block. `run` is this, in a loop.
    size_t step(Catalogue rows, size_t i);
    // Runs one row that is not a guard.
    void runRow(const Rule& row);

    // Primitives, also for Custom rows and the hacks.
    // A regex from a raw PCRE2 pattern, compiled once per engine.
    const Regex& regex(std::string_view pcre);
    bool search(const Regex& re, Match& out);
    bool search(std::string_view pcre, Match& out) { return search(regex(pcre), out); }
    // Replaces every match by the replacement pattern (read with the backslash
    // reading). Returns the number of places replaced.
    int replaceAll(const Regex& re, std::string_view replacementPattern);
    int replaceAll(std::string_view pcre, std::string_view replacementPattern) {
        return replaceAll(regex(pcre), replacementPattern);
    }
    // Guarded application: search, build the replacement from the first match
    // with `build`, replace every match. Returns places replaced.
    int applyGuarded(const Regex& re, const std::function<std::string(const Match&)>& build);
    // The same two operations with a replacement that is written as it stands.
    int replaceWritten(const Regex& re, std::string_view written);
    int applyGuardedWritten(const Regex& re, const std::function<std::string(const Match&)>& build);
    bool headerContains(std::string_view identifier);
    // A scan over `re`: visits every match of a snapshot and runs `rewrite`.
    int scan(const Regex& re, const std::function<std::optional<ScanEdit>(const Match&)>& rewrite);

    // Notes rows append while running (limits hit).
    const std::vector<LogEntry>& log() const { return log_; }
    void note(std::string rule, std::string text) { log_.push_back({std::move(rule), 0, std::move(text)}); }

private:
    bool literalsPresent(const CompiledRule& c);
    void textChanged(const std::vector<std::pair<size_t, size_t>>& insertions);
    int scanSlow(const std::vector<std::pair<Match, std::optional<ScanEdit>>>& visits);

    std::string& text_;
    std::function<void()> yield_;
    std::vector<LogEntry> log_;
    std::unordered_map<std::string, std::unique_ptr<Regex>> cache_;
    int changes_ = 0;       // places changed by the row being run
    bool limitHit_ = false; // a search of the row being run hit a limit
    // Which 4-character sequences (letter case folded) may occur in the text: a
    // superset, grown as replacements write new text, so a rule whose literal
    // text has a sequence that is absent cannot match and is skipped unsearched.
    void addGrams(std::string_view s);
    void noteInsertions(const std::vector<std::pair<size_t, size_t>>& spans);
    bool gramsPresent(std::string_view lowerLiteral) const;
    std::vector<uint64_t> grams_;
    bool gramsValid_ = false;
};

}  // namespace corvane::repair
