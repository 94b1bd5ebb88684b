// The work a job on one thread has done so far, for time limits that a busy machine must not
// trip: the thread's CPU time since the job began (real time where that clock cannot be read),
// and when it was last seen to grow. Not thread-safe: its owner's lock guards it.
#pragma once
#include <pthread.h>
#include <time.h>

#include <chrono>
#include <optional>

namespace engine {

class ThreadWork {
public:
    using Clock = std::chrono::steady_clock;

    // The calling thread's CPU clock; none where it cannot be had.
    static std::optional<clockid_t> thisThreadsClock() {
        clockid_t clock{};
        if (pthread_getcpuclockid(pthread_self(), &clock) != 0) return std::nullopt;
        return clock;
    }

    // The job begins now on the thread of clock.
    void begin(std::optional<clockid_t> clock) {
        clock_ = clock;
        started_ = progressed_ = Clock::now();
        cpuStart_ = cpuSeen_ = clock_ ? cpuMs(*clock_) : 0;
    }
    // The work so far, in ms; a look that finds it grown moves progressed().
    double look(Clock::time_point now) {
        const double cpu = clock_ ? cpuMs(*clock_) : -1;
        if (cpu > cpuSeen_) {
            cpuSeen_ = cpu;
            progressed_ = now;
        }
        return cpu >= 0 ? cpu - cpuStart_ : msBetween(started_, now);
    }
    Clock::time_point progressed() const { return progressed_; }

    static double msBetween(Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration<double, std::milli>(to - from).count();
    }

private:
    // A CPU clock's time in ms; negative when it cannot be read.
    static double cpuMs(clockid_t clock) {
        timespec ts{};
        if (clock_gettime(clock, &ts) != 0) return -1;
        return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
    }

    std::optional<clockid_t> clock_;
    double cpuStart_ = 0, cpuSeen_ = 0;
    Clock::time_point started_, progressed_;
};

}  // namespace engine
