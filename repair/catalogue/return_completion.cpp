/*
 * Builds a guarded row whose group 1 is the head followed by the anchors and whose group 2 is the
 * closing part, either `closing` as given or `braces` closing braces. The built pattern and
 * replacement go into a mutex-guarded pool, so the row's pointers remain valid after this call
 * returns.
 */
#include "repair/catalogue/return_completion.h"

#include <deque>
#include <mutex>
#include <string>

namespace corvane::repair::catalogue {
namespace {

// Rows are built once, before the pass first runs; their texts live here.
const char* keep(std::string s) {
    // A deque does not move stored strings on push_back, so pointers handed out earlier stay
    // valid.
    static std::deque<std::string> pool;
    static std::mutex mu;
    std::lock_guard lock(mu);
    pool.push_back(std::move(s));
    return pool.back().c_str();
}

}  // namespace

Rule returnCompletion(const char* name, const char* head, const char* anchors, int braces, const char* tail,
                      const char* closing) {
    std::string part;
    if (closing) {
        part = closing;
    } else {
        // For example, braces 2 gives " · `}` · `}`", and braces 0 leaves group 2 empty.
        for (int i = 0; i < braces; ++i) part += " · `}`";
    }
    std::string pattern = std::string("⟨1: ") + head + " " + anchors + "⟩ ⟨2:" + part + "⟩";
    std::string replacement = std::string("group 1 + ") + tail;
    return Rule{name, Form::Guarded, keep(std::move(pattern)), keep(std::move(replacement))};
}

}  // namespace corvane::repair::catalogue
