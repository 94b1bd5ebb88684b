// One-shot and repeating timers on the frame clock.
//
// Each frame the runtime calls update(now). A timer fires at most once per
// frame, so a repeating 10 ms timer ticks once per 1000/60 ms frame. Timers
// added while timers run are first due on a later frame. Handles are
// increasing ids, never reused: cancel, pause and resume are safe on a fired,
// cancelled or unknown handle.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class Node;

struct TimerHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const TimerHandle&) const = default;
};

class Timers {
public:
    using Fn = std::function<void()>;

    // Runs fn once, delay ms from now. A bound node that dies cancels the timer.
    TimerHandle after(double delayMs, Fn fn, const std::shared_ptr<Node>& boundTo = nullptr);
    // Runs fn every interval ms, count times (0: forever).
    TimerHandle every(double intervalMs, Fn fn, int count = 0, const std::shared_ptr<Node>& boundTo = nullptr);

    void cancel(TimerHandle h);
    void pause(TimerHandle h);
    void resume(TimerHandle h);
    // Resumes a paused timer as due at once: it ticks at the next update that reaches
    // it, this one when called from a timer before it.
    void resumeNow(TimerHandle h);
    bool isActive(TimerHandle h) const;  // scheduled or paused, and its node alive
    bool isPaused(TimerHandle h) const;
    int firedCount(TimerHandle h) const;  // ticks so far; 0 when unknown
    // Ms left before the next tick (paused: frozen), or -1 when unknown.
    double remaining(TimerHandle h) const;
    void cancelAll();
    std::size_t liveCount() const;
    // Clock time of the next tick of a timer that runs (not paused); infinity when there is none.
    double nextDue() const;

    void update(double nowMs);
    double now() const { return now_; }

private:
    struct Entry {
        std::uint64_t id;
        double interval;
        double dueAt;
        int count;  // 0 forever
        int fired = 0;
        bool paused = false;
        double remainingWhenPaused = 0;
        bool cancelled = false;
        bool bound = false;
        std::weak_ptr<Node> node;
        std::shared_ptr<Fn> fn;
    };
    Entry* find(std::uint64_t id);
    const Entry* find(std::uint64_t id) const;
    bool nodeGone(const Entry& e) const;

    std::vector<Entry> entries_;
    std::uint64_t nextId_ = 1;
    double now_ = 0;
};

}  // namespace engine
