/*
 * Passes closures from whichever thread posts them to the one that drains them, and counts jobs
 * still running elsewhere. One mutex guards the queue, the count and the wake-up callback. Posting
 * and finishing a job both signal the condition variable the two waits sleep on.
 */
#include "platform/AsyncQueue.h"

#include <chrono>

namespace engine {

void AsyncQueue::post(std::function<void()> fn) {
    std::function<void()> wakeUp;
    {
        std::lock_guard<std::mutex> lock(m_);
        queue_.push_back(std::move(fn));
        // Copied under the lock but called after it, so the callback may use this queue without
        // deadlocking.
        wakeUp = wakeUp_;
    }
    cv_.notify_all();
    if (wakeUp) wakeUp();
}

bool AsyncQueue::hasPosts() const {
    std::lock_guard<std::mutex> lock(m_);
    return !queue_.empty();
}

void AsyncQueue::setWakeUp(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(m_);
    wakeUp_ = std::move(fn);
}

void AsyncQueue::jobStarted() {
    std::lock_guard<std::mutex> lock(m_);
    ++jobs_;
}

void AsyncQueue::jobFinished() {
    {
        std::lock_guard<std::mutex> lock(m_);
        if (jobs_ > 0) --jobs_;
    }
    cv_.notify_all();
}

int AsyncQueue::jobsInFlight() const {
    std::lock_guard<std::mutex> lock(m_);
    return jobs_;
}

int AsyncQueue::drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(m_);
        // Closures run unlocked and may post; what they post waits for the next drain.
        batch.swap(queue_);
    }
    for (auto& fn : batch)
        if (fn) fn();
    return static_cast<int>(batch.size());
}

bool AsyncQueue::waitForPost(int ms) {
    std::unique_lock<std::mutex> lock(m_);
    // With no jobs left the wait ends early, returning false if nothing is queued.
    return cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !queue_.empty() || jobs_ == 0; }) &&
           !queue_.empty();
}

bool AsyncQueue::waitUntilPosted(int ms) {
    std::unique_lock<std::mutex> lock(m_);
    return cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !queue_.empty(); });
}

}  // namespace engine
