// The time a run's compiles share. Real tables compile in about a second (the
// largest known source, 4.6 MB, in 1.3 s), but a crafted source can keep the
// compiler busy for many minutes, or block it on a file it includes; a run
// that compiled such a text again and again in its trials would never end.
// So every compile of one run draws on one clock: the time during which at
// least one compile runs counts once, however many run beside each other.
// A compile may take what is left, and once one compile has been stopped for
// time, no further compile of the run starts.
#pragma once

#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>

namespace corvane {

// The seconds the compiles of one run may take together, and any one compile
// outside a run.
inline constexpr int kCompileSeconds = 50;
// The time a run aims to end within, from the clock's making: however slow
// its first disassembly was, its compiles, the disassembly of the table it
// compiled and its comparison with the firmware take no more than is left.
inline constexpr int kRunTargetSeconds = 55;

class CompilerTime {
    using Clock = std::chrono::steady_clock;

public:
    explicit CompilerTime(int seconds = kCompileSeconds, int runSeconds = kRunTargetSeconds)
        : seconds_(seconds), runSeconds_(runSeconds), runEnds_(Clock::now() + std::chrono::seconds(runSeconds)) {}

    // A compile starts: the whole seconds it may run, or 0 when the run's
    // time is spent (the compile is then not started, and end() not called).
    int begin();
    // The whole seconds left of the run, 0 once it is over.
    int runLeft() const;
    int runSeconds() const { return runSeconds_; }
    // The compile started by begin() has ended; `stoppedForTime` when it was
    // stopped for running too long, which ends compiling for the run.
    void end(bool stoppedForTime);
    bool spent() const;
    int seconds() const { return seconds_; }
    // The line a program (by its file name) that the clock did not let start
    // ends with: the run's end came, or the shared seconds are used up.
    std::string notStarted(const std::string& program) const;

private:
    mutable std::mutex m_;
    const int seconds_;
    const int runSeconds_;
    const std::chrono::steady_clock::time_point runEnds_;
    int running_ = 0;
    Clock::time_point since_{};  // when the compiles now running began to count
    Clock::duration used_{};     // time counted before `since_`
    bool spent_ = false;
};

// A compile of a repair's trials that was stopped for time: the trials end,
// since every further compile of the run would be refused or stopped too.
class CompilerOutOfTime : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace corvane
