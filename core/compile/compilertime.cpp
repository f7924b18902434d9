// The time a run's compiles share (see compilertime.h).
#include "core/compile/compilertime.h"

#include <algorithm>
#include <cmath>

namespace corvane {

int CompilerTime::begin() {
    std::lock_guard lock(m_);
    // Once the time is spent, every later begin() refuses.
    if (spent_) return 0;
    const Clock::time_point now = Clock::now();
    // The interval still open while compiles run is added, so overlapping compiles count their
    // shared time once.
    const Clock::duration used = used_ + (running_ > 0 ? now - since_ : Clock::duration{});
    // The lesser of the shared budget and the run's end: 50 seconds with 12 used and 20 to the
    // run's end gives 20.
    const double left = std::min(seconds_ - std::chrono::duration<double>(used).count(),
                                 std::chrono::duration<double>(runEnds_ - now).count());
    if (left < 1) {
        spent_ = true;
        return 0;
    }
    // Only the first of overlapping compiles opens the interval.
    if (running_++ == 0) since_ = now;
    return int(std::ceil(left));
}

void CompilerTime::end(bool stoppedForTime) {
    std::lock_guard lock(m_);
    // The interval is closed into `used_` when the last running compile ends.
    if (running_ > 0 && --running_ == 0) used_ += Clock::now() - since_;
    if (stoppedForTime) spent_ = true;
}

int CompilerTime::runLeft() const {
    const double left = std::chrono::duration<double>(runEnds_ - Clock::now()).count();
    // Rounds down, where begin() rounds up.
    return left < 1 ? 0 : int(left);
}

std::string CompilerTime::notStarted(const std::string& program) const {
    return "\n" + program + " was not started: " +
           (runLeft() == 0 ? "this run has used its " + std::to_string(runSeconds_)
                           : "this run's compiles have used their " + std::to_string(seconds_)) +
           " seconds.\n";
}

bool CompilerTime::spent() const {
    std::lock_guard lock(m_);
    return spent_;
}

}  // namespace corvane
