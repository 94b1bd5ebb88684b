#include "platform/audio/DecodeQueue.h"

#include <SDL.h>

#include <condition_variable>
#include <deque>
#include <optional>
#include <thread>
#include <vector>

#include "platform/ThreadWork.h"

namespace engine {

std::timed_mutex& mixerLoadMutex() {
    static std::timed_mutex m;
    return m;
}

namespace {
// lame -b 8 -m m -t of 80 ms of a quiet 300 Hz sine at 16 kHz.
const unsigned char kWarmUpClip[] = {
    0xff, 0xf3, 0x18, 0xc4, 0x00, 0x05, 0x10, 0x3e, 0xb0, 0x61, 0x46, 0x00, 0x01, 0x4e, 0xf1, 0x77,
    0x77, 0x77, 0xac, 0x61, 0x30, 0x18, 0x0c, 0x2c, 0x99, 0x31, 0xf8, 0x30, 0x00, 0x23, 0xfe, 0x39,
    0xe3, 0xd5, 0xad, 0x4d, 0xff, 0xf3, 0x18, 0xc4, 0x02, 0x05, 0x60, 0x4a, 0xb4, 0x01, 0x98, 0x10,
    0x00, 0xfa, 0xff, 0x60, 0x43, 0xc5, 0x77, 0x41, 0x28, 0x7b, 0x8a, 0x91, 0x64, 0xd4, 0xd3, 0x9d,
    0xbb, 0xe0, 0xa9, 0xde, 0xa5, 0x03, 0xfe, 0xff, 0xff, 0xf3, 0x18, 0xc4, 0x03, 0x05, 0xe8, 0x4a,
    0xb1, 0x41, 0x9a, 0x00, 0x00, 0x7f, 0xaf, 0xda, 0x06, 0x19, 0xa9, 0x49, 0x7e, 0x6d, 0x4e, 0xa8,
    0x71, 0xb6, 0x0e, 0xd3, 0xb1, 0x68, 0x37, 0xd5, 0xae, 0xc2, 0x20, 0x83, 0xff, 0xf3, 0x18, 0xc4,
    0x02, 0x05, 0x28, 0x52, 0xac, 0x01, 0x92, 0x18, 0x01, 0xec, 0xc8, 0xdb, 0x11, 0x98, 0x1a, 0xe1,
    0x0d, 0x31, 0xc7, 0x3c, 0xae, 0xa3, 0x3c, 0x5c, 0x22, 0xc7, 0xe1, 0x3d, 0x4c, 0x41, 0x4d, 0x45,
    0xff, 0xf3, 0x18, 0xc4, 0x04, 0x00, 0x00, 0x03, 0x48, 0x01, 0xc0, 0x00, 0x00, 0x33, 0x2e, 0x31,
    0x30, 0x30, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55,
    0x55, 0x55, 0x55, 0x55};
}  // namespace

bool warmUpDecoders(std::string& error) {
    std::lock_guard<std::timed_mutex> load(mixerLoadMutex());
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(kWarmUpClip, sizeof kWarmUpClip), 1);
    if (!chunk) {
        error = Mix_GetError();
        return false;
    }
    Mix_FreeChunk(chunk);
    return true;
}

struct DecodeQueue::Job {
    std::string path;
    Clock::time_point pushed;
    ThreadWork work;  // while running
    bool running = false, done = false, dropped = false;
    Mix_Chunk* chunk = nullptr;
    std::string error;
};

// Shared by the queue and its worker; the worker may outlive the queue.
struct DecodeQueue::State {
    std::mutex m;
    std::condition_variable cv;
    std::deque<std::shared_ptr<Job>> jobs;
    std::function<void()> onDone;
    Clock::time_point lastStep = Clock::now();
    bool stop = false, exited = false;
    bool givenUp = false;  // the running job was given up
    std::thread worker;
    // Mixer calls put off while a decode runs; the worker runs them when it ends, before
    // it lets go of the load lock, and with callsM held until then. An entry is a call or
    // a chunk to free.
    struct PutOff {
        std::function<void()> call;
        Mix_Chunk* chunk = nullptr;
    };
    std::mutex callsM;
    std::vector<PutOff> calls;
};

namespace {
constexpr auto kGrace = std::chrono::milliseconds(100);

void work(const std::shared_ptr<DecodeQueue::State>& s);

void run(DecodeQueue::State::PutOff& p) {
    if (p.chunk) Mix_FreeChunk(p.chunk);
    else p.call();
}

// With callsM and the load lock held.
void runCalls(DecodeQueue::State& s) {
    std::vector<DecodeQueue::State::PutOff> calls;
    calls.swap(s.calls);
    for (auto& p : calls) run(p);
}

// With callsM held: the calls go, the frees stay.
void dropCalls(DecodeQueue::State& s) {
    std::erase_if(s.calls, [](const DecodeQueue::State::PutOff& p) { return !p.chunk; });
}

void putOff(DecodeQueue::State& s, DecodeQueue::State::PutOff p) {
    std::lock_guard<std::mutex> calls(s.callsM);
    if (s.calls.empty()) {
        std::unique_lock<std::timed_mutex> load(mixerLoadMutex(), std::try_to_lock);
        if (load.owns_lock()) {
            run(p);
            return;
        }
    }
    s.calls.push_back(std::move(p));
}
}  // namespace

DecodeQueue::DecodeQueue(std::function<void()> onDone) : state_(std::make_shared<State>()) {
    state_->onDone = std::move(onDone);
    state_->worker = std::thread([s = state_] { work(s); });
}

DecodeQueue::~DecodeQueue() {
    std::unique_lock<std::mutex> lock(state_->m);
    state_->stop = true;
    state_->onDone = nullptr;
    for (auto& job : state_->jobs) job->dropped = true;
    state_->jobs.clear();
    state_->cv.notify_all();
    const bool exited = state_->cv.wait_for(lock, kGrace, [&] { return state_->exited; });
    lock.unlock();
    if (exited) state_->worker.join();
    else state_->worker.detach();
}

std::shared_ptr<DecodeQueue::Job> DecodeQueue::push(const std::string& path) {
    auto job = std::make_shared<Job>();
    job->path = path;
    job->pushed = Clock::now();
    std::lock_guard<std::mutex> lock(state_->m);
    state_->jobs.push_back(job);
    state_->cv.notify_all();
    return job;
}

DecodeQueue::Progress DecodeQueue::poll(Job& job) {
    std::lock_guard<std::mutex> lock(state_->m);
    Progress p;
    p.done = job.done;
    if (job.done) {
        p.chunk = job.chunk;
        p.error = job.error;
        job.chunk = nullptr;
    } else if (job.running) {
        p.running = true;
        p.workMs = job.work.look(Clock::now());
        p.since = job.work.progressed();
    } else {
        p.since = std::max(job.pushed, state_->lastStep);
        p.behindGivenUp = state_->givenUp;
    }
    return p;
}

void DecodeQueue::drop(Job& job) {
    Mix_Chunk* chunk = nullptr;
    {
        std::lock_guard<std::mutex> lock(state_->m);
        job.dropped = true;
        std::swap(chunk, job.chunk);
    }
    freeChunk(chunk);
}

void DecodeQueue::giveUp(Job& job) {
    {
        std::lock_guard<std::mutex> lock(state_->m);
        if (job.running) state_->givenUp = true;
    }
    drop(job);
}

void DecodeQueue::mixerCall(std::function<void()> call) { putOff(*state_, {std::move(call), nullptr}); }

void DecodeQueue::freeChunk(Mix_Chunk* chunk) {
    if (chunk) putOff(*state_, {{}, chunk});
}

bool DecodeQueue::flushMixerCalls(std::chrono::milliseconds limit) {
    // The load lock first, as the worker takes them: it needs callsM before it lets go of it.
    std::unique_lock<std::timed_mutex> load(mixerLoadMutex(), std::defer_lock);
    const bool loaded = load.try_lock_for(limit);
    std::lock_guard<std::mutex> calls(state_->callsM);
    if (!loaded) {
        dropCalls(*state_);
        return false;
    }
    runCalls(*state_);
    return true;
}

namespace {

void work(const std::shared_ptr<DecodeQueue::State>& s) {
    std::unique_lock<std::mutex> lock(s->m);
    const std::optional<clockid_t> cpuClock = ThreadWork::thisThreadsClock();
    while (true) {
        s->cv.wait(lock, [&] { return s->stop || !s->jobs.empty(); });
        if (s->stop) break;
        auto job = s->jobs.front();
        s->jobs.pop_front();
        if (job->dropped) continue;
        job->running = true;
        job->work.begin(cpuClock);
        s->lastStep = job->work.progressed();
        lock.unlock();
        Mix_Chunk* chunk = nullptr;
        std::string error;
        {
            std::unique_lock<std::timed_mutex> load(mixerLoadMutex());
            chunk = Mix_LoadWAV(job->path.c_str());
            if (!chunk) error = Mix_GetError();
            std::lock_guard<std::mutex> calls(s->callsM);
            runCalls(*s);
            load.unlock();  // callsM still held: a call made meanwhile waits for this, and runs at once
        }
        lock.lock();
        s->lastStep = DecodeQueue::Clock::now();
        s->givenUp = false;
        job->running = false;
        if (job->dropped || s->stop) {
            if (chunk) Mix_FreeChunk(chunk);
        } else {
            job->chunk = chunk;
            job->error = std::move(error);
            job->done = true;
        }
        if (s->onDone) s->onDone();
    }
    lock.unlock();
    {
        // The queue is gone. Of what it put off and no decode ran, the calls may reach
        // their gone owner and are dropped; the chunks are freed.
        std::lock_guard<std::timed_mutex> load(mixerLoadMutex());
        std::lock_guard<std::mutex> calls(s->callsM);
        dropCalls(*s);
        runCalls(*s);
    }
    lock.lock();
    s->exited = true;
    s->cv.notify_all();
    lock.unlock();
    SDL_TLSCleanup();  // SDL keeps its error text per thread; this thread is not SDL's
}

}  // namespace

}  // namespace engine
