// Completions from worker threads (downloads, unzip, audio ends) reach the
// app only through this queue, drained by the runtime once per frame.
#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class AsyncQueue {
public:
    // Thread-safe: queue fn to run on the event loop's next drain.
    void post(std::function<void()> fn);
    // Work in flight on other threads (a headless frame waits a little for it).
    void jobStarted();
    void jobFinished();
    int jobsInFlight() const;
    // Runs everything queued so far, in order; returns how many ran.
    int drain();
    // Blocks up to ms real milliseconds until something is queued.
    bool waitForPost(int ms);
    // Waits until something is queued, at most ms; whether something is.
    bool waitUntilPosted(int ms);
    bool hasPosts() const;
    // Called on the posting thread after each post (a wait of the event loop elsewhere
    // returns); empty: none.
    void setWakeUp(std::function<void()> fn);

private:
    mutable std::mutex m_;
    std::condition_variable cv_;
    std::vector<std::function<void()>> queue_;
    int jobs_ = 0;
    std::function<void()> wakeUp_;
};

}  // namespace engine
