// Work on threads of its own whose events reach the event loop, in order,
// through the async queue. Shared by downloads and archive extraction.
//
// A job's listener runs on the event loop only. After cancel(id) it is never
// called again; cancel is safe twice and on a finished or unknown id. The
// destructor cancels every job and waits for its thread. While a job runs the
// queue counts it in flight, so a headless frame waits a little for its events.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include "platform/AsyncQueue.h"

namespace engine {

using JobId = std::uint64_t;

template <class Event>
class BackgroundJobs {
public:
    using Listener = std::function<void(const Event&)>;

    // What a job's thread sees of its job.
    class Context {
    public:
        bool cancelled() const { return cancel_->load(std::memory_order_relaxed); }
        const std::atomic<bool>* cancelFlag() const { return cancel_.get(); }
        // Queues ev for the listener; a job's last event passes last = true.
        void emit(Event ev, bool last = false) const {
            queue_.post([alive = alive_, owner = owner_, id = id_, ev = std::move(ev), last] {
                if (alive.lock()) owner->deliver(id, ev, last);
            });
        }
        JobId id() const { return id_; }

    private:
        friend class BackgroundJobs;
        Context(AsyncQueue& q, std::weak_ptr<int> alive, BackgroundJobs* owner, JobId id,
                std::shared_ptr<std::atomic<bool>> cancel)
            : queue_(q), alive_(std::move(alive)), owner_(owner), id_(id), cancel_(std::move(cancel)) {}
        AsyncQueue& queue_;
        std::weak_ptr<int> alive_;
        BackgroundJobs* owner_;
        JobId id_;
        std::shared_ptr<std::atomic<bool>> cancel_;
    };

    explicit BackgroundJobs(AsyncQueue& queue) : queue_(queue) {}
    ~BackgroundJobs() {
        alive_.reset();
        for (auto& [id, job] : jobs_) job->cancel->store(true);
        for (auto& [id, job] : jobs_)
            if (job->thread.joinable()) job->thread.join();
    }
    BackgroundJobs(const BackgroundJobs&) = delete;
    BackgroundJobs& operator=(const BackgroundJobs&) = delete;

    JobId start(Listener listener, std::function<void(const Context&)> work) {
        const JobId id = nextId_++;
        auto job = std::make_shared<Job>();
        job->listener = std::move(listener);
        job->cancel = std::make_shared<std::atomic<bool>>(false);
        jobs_[id] = job;
        queue_.jobStarted();
        Context ctx(queue_, alive_, this, id, job->cancel);
        job->thread = std::thread([ctx, work = std::move(work)] {
            work(ctx);
            ctx.queue_.post([alive = ctx.alive_, owner = ctx.owner_, id = ctx.id_] {
                if (alive.lock()) owner->reap(id);
            });
            ctx.queue_.jobFinished();
        });
        return id;
    }

    void cancel(JobId id) {
        auto it = jobs_.find(id);
        if (it == jobs_.end()) return;
        it->second->dropped = true;
        it->second->cancel->store(true);
    }
    // Started, not cancelled, and its last event not yet delivered.
    bool isActive(JobId id) const {
        auto it = jobs_.find(id);
        return it != jobs_.end() && !it->second->dropped && !it->second->done;
    }

private:
    struct Job {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> cancel;
        Listener listener;
        bool dropped = false;
        bool done = false;
    };

    void deliver(JobId id, const Event& ev, bool last) {
        auto it = jobs_.find(id);
        if (it == jobs_.end() || it->second->dropped || it->second->done) return;
        auto job = it->second;  // the listener may start or cancel jobs
        if (last) job->done = true;
        Listener listener = job->listener;
        if (listener) listener(ev);
    }
    void reap(JobId id) {
        auto it = jobs_.find(id);
        if (it == jobs_.end()) return;
        auto job = it->second;
        jobs_.erase(it);
        if (job->thread.joinable()) job->thread.join();
    }

    AsyncQueue& queue_;
    std::map<JobId, std::shared_ptr<Job>> jobs_;
    JobId nextId_ = 1;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace engine
