// Compiles patterns with PCRE2 (8-bit, caseless) and runs searches under backtracking limits held
// in two process-wide atomics, which each thread's own match context copies in lazily. Without a
// line filter, find and findSpan call pcre2_match once from `from`. With a line filter, both first
// search for the filter and step back to the start of its line. They then try the pattern anchored
// there, moving on line by line while it fails. find copies the group offsets into a Match that
// views the subject; findSpan keeps only group 0.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "repair/regex.h"

#include <pcre2.h>

#include <atomic>

namespace corvane::repair {
namespace {

// Shared by all threads; a thread picks up a change only at its next search, through
// ThreadContext::get.
std::atomic<uint32_t> gMatchLimit{50'000'000};
std::atomic<uint32_t> gDepthLimit{1'000'000};

// One JIT stack and match context per thread, reused by every search.
struct ThreadContext {
    pcre2_match_context* mctx = nullptr;
    pcre2_jit_stack* stack = nullptr;
    // The limits last written into mctx, compared on each get() so the context is rewritten only
    // after setLimits changed the globals.
    uint32_t matchLimit = 0, depthLimit = 0;
    ThreadContext() {
        mctx = pcre2_match_context_create(nullptr);
        // The JIT stack starts at 64 KiB and may grow to 64 MiB.
        stack = pcre2_jit_stack_create(64 * 1024, 64 * 1024 * 1024, nullptr);
        pcre2_jit_stack_assign(mctx, nullptr, stack);
    }
    ~ThreadContext() {
        pcre2_jit_stack_free(stack);
        pcre2_match_context_free(mctx);
    }
    pcre2_match_context* get() {
        uint32_t m = gMatchLimit.load(), d = gDepthLimit.load();
        if (m != matchLimit || d != depthLimit) {
            pcre2_set_match_limit(mctx, m);
            pcre2_set_depth_limit(mctx, d);
            matchLimit = m;
            depthLimit = d;
        }
        return mctx;
    }
};

ThreadContext& threadContext() {
    // Built on a thread's first search and freed when the thread ends, so parallel searches never
    // share a context or JIT stack.
    thread_local ThreadContext ctx;
    return ctx;
}

struct MatchData {
    pcre2_match_data* md;
    // Sized from the pattern: one offset pair for group 0 and one per capture group.
    explicit MatchData(const pcre2_code* code) : md(pcre2_match_data_create_from_pattern(code, nullptr)) {}
    ~MatchData() { pcre2_match_data_free(md); }
};

}  // namespace

struct Regex::Impl {
    pcre2_code* code = nullptr;
    ~Impl() { pcre2_code_free(code); }

    int run(std::string_view subject, size_t from, pcre2_match_data* md, uint32_t options = 0) const {
        return pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), from, options, md,
                           threadContext().get());
    }
};

bool Match::has(int n) const {
    // Group n's offsets sit at 2n and 2n+1; a group that did not take part has its start set to
    // PCRE2_UNSET.
    return n >= 0 && n < count() && ov_[2 * n] != PCRE2_UNSET;
}

std::string_view Match::group(int n) const {
    if (!has(n)) return {};
    return subject_.substr(ov_[2 * n], ov_[2 * n + 1] - ov_[2 * n]);
}

Regex::Regex(std::string pattern) : pattern_(std::move(pattern)), impl_(std::make_unique<Impl>()) {
    int err = 0;
    PCRE2_SIZE offset = 0;
    impl_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern_.data()), pattern_.size(), PCRE2_CASELESS, &err,
                                &offset, nullptr);
    if (!impl_->code) {
        PCRE2_UCHAR buf[256];
        pcre2_get_error_message(err, buf, sizeof buf);
        throw RegexError("bad pattern at offset " + std::to_string(offset) + ": " +
                         reinterpret_cast<char*>(buf) + ": " + pattern_);
    }
    // The result is ignored: pcre2_match uses the JIT code when it exists and the interpreter
    // otherwise.
    pcre2_jit_compile(impl_->code, PCRE2_JIT_COMPLETE);  // falls back to the interpreter on failure
    uint32_t groups = 0;
    pcre2_pattern_info(impl_->code, PCRE2_INFO_CAPTURECOUNT, &groups);
    groups_ = static_cast<int>(groups);
}

Regex::Regex(std::string pattern, std::string lineFilter) : Regex(std::move(pattern)) {
    lineFilter_ = std::make_unique<Regex>(std::move(lineFilter));
}

Regex::~Regex() = default;

Regex::Result Regex::nextCandidateLine(std::string_view subject, size_t& from) const {
    for (;;) {
        size_t s = 0, e = 0;
        Result r = lineFilter_->findSpan(subject, from, s, e);
        if (r != Result::Found) return r;
        // The search begins at s-1 so that a break exactly at s is not taken for the line's own
        // start; s==0 skips it to avoid underflow. Example: "ab\ncd FOO" with the filter at s=6
        // finds the break at 2, giving lineStart 3.
        size_t lineStart = subject.find_last_of("\n\r", s == 0 ? std::string_view::npos : s - 1);
        lineStart = lineStart == std::string_view::npos || s == 0 ? 0 : lineStart + 1;
        if (s == 0) lineStart = 0;
        // With from=4 in that example, lineStart 3 lies before the search, so the scan moves past
        // the next line break.
        if (lineStart >= from) {
            from = lineStart;
            return Result::Found;
        }
        // That line began before the search did: go on with the next line.
        size_t eol = subject.find_first_of("\n\r", s);
        if (eol == std::string_view::npos) return Result::None;
        from = eol + 1;
    }
}

void Regex::setLimits(uint32_t matchLimit, uint32_t depthLimit) {
    gMatchLimit = matchLimit;
    gDepthLimit = depthLimit;
}

Regex::Result Regex::find(std::string_view subject, size_t from, Match& out) const {
    if (from > subject.size()) return Result::None;
    MatchData data(impl_->code);
    int rc = 0;
    if (lineFilter_) {
        for (;;) {
            Result r = nextCandidateLine(subject, from);
            if (r != Result::Found) return r;
            // Anchored, so the pattern is tried only at the line's start; any result other than
            // no-match, including a limit error, ends the loop.
            rc = impl_->run(subject, from, data.md, PCRE2_ANCHORED);
            if (rc != PCRE2_ERROR_NOMATCH) break;
            size_t eol = subject.find_first_of("\n\r", from);
            if (eol == std::string_view::npos) return Result::None;
            from = eol + 1;
        }
    } else {
        rc = impl_->run(subject, from, data.md);
    }
    if (rc == PCRE2_ERROR_NOMATCH) return Result::None;
    // Any other negative code, such as a hit match or depth limit, is reported as LimitHit.
    if (rc < 0) return Result::LimitHit;
    uint32_t pairs = pcre2_get_ovector_count(data.md);
    PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data.md);
    size_t n = std::min<size_t>(pairs, static_cast<size_t>(groups_) + 1);
    std::vector<size_t> v(ov, ov + 2 * n);
    // rc is one more than the highest group set; the pairs above it may hold stale offsets, so
    // they are marked unset.
    for (int i = rc; i < static_cast<int>(n); ++i) v[2 * i] = v[2 * i + 1] = PCRE2_UNSET;
    // The Match only views `subject`, which must outlive `out`.
    out = Match(subject, std::move(v));
    return Result::Found;
}

Regex::Result Regex::findSpan(std::string_view subject, size_t from, size_t& start, size_t& end) const {
    if (from > subject.size()) return Result::None;
    // A single offset pair is enough for group 0; thread_local reuses it across calls on the same
    // thread.
    thread_local std::unique_ptr<pcre2_match_data, void (*)(pcre2_match_data*)> md(
        pcre2_match_data_create(1, nullptr), pcre2_match_data_free);
    int rc = 0;
    if (lineFilter_) {
        for (;;) {
            Result r = nextCandidateLine(subject, from);
            if (r != Result::Found) return r;
            rc = impl_->run(subject, from, md.get(), PCRE2_ANCHORED);
            if (rc != PCRE2_ERROR_NOMATCH) break;
            size_t eol = subject.find_first_of("\n\r", from);
            if (eol == std::string_view::npos) return Result::None;
            from = eol + 1;
        }
    } else {
        rc = impl_->run(subject, from, md.get());
    }
    if (rc == PCRE2_ERROR_NOMATCH) return Result::None;
    // rc == 0 means the vector was too small for the groups; group 0 is still set.
    if (rc < 0) return Result::LimitHit;
    PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md.get());
    start = ov[0];
    end = ov[1];
    return Result::Found;
}

}  // namespace corvane::repair
