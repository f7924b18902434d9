// A compiled PCRE2 pattern: case-insensitive, on bytes, JIT-compiled when the
// library allows it. Searches are bounded by a match limit, so a pattern that
// would backtrack without end on some input reports LimitHit instead.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::repair {

struct RegexError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Match {
public:
    Match() = default;
    Match(std::string_view subject, std::vector<size_t> ovector)
        : subject_(subject), ov_(std::move(ovector)) {}

    // Number of groups including group 0.
    int count() const { return static_cast<int>(ov_.size() / 2); }
    bool has(int n) const;
    std::string_view group(int n) const;  // empty when the group did not take part
    size_t start(int n = 0) const { return ov_[2 * n]; }
    size_t end(int n = 0) const { return ov_[2 * n + 1]; }
    std::string_view subject() const { return subject_; }

private:
    std::string_view subject_;
    std::vector<size_t> ov_;
};

class Regex {
public:
    enum class Result { Found, None, LimitHit };

    explicit Regex(std::string pattern);
    // A pattern that can only match at the start of a line and whose matches
    // always contain a match of `lineFilter`: the search looks for the filter
    // (fast, it starts with literal text) and tries the pattern only at the
    // start of the lines where the filter matched. Same matches as `pattern` alone.
    Regex(std::string pattern, std::string lineFilter);
    ~Regex();
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

    // Finds the first match starting at or after `from`.
    Result find(std::string_view subject, size_t from, Match& out) const;
    // Same, without building a Match: only the span of group 0.
    Result findSpan(std::string_view subject, size_t from, size_t& start, size_t& end) const;

    const std::string& pattern() const { return pattern_; }
    int groupCount() const { return groups_; }

    // Caps on backtracking for every search (tests lower them).
    static void setLimits(uint32_t matchLimit, uint32_t depthLimit);

private:
    struct Impl;
    // Finds the start of the next line where the pattern may match, or npos.
    Result nextCandidateLine(std::string_view subject, size_t& from) const;

    std::string pattern_;
    int groups_ = 0;
    std::unique_ptr<Impl> impl_;
    std::unique_ptr<Regex> lineFilter_;
};

}  // namespace corvane::repair
