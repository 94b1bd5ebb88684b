// Decodes clips through SDL_mixer one at a time, on one worker thread.
//
// The mixer's decoders are not safe to set up or run from two threads at
// once: every mixer load call in the process (this worker's, and opening or
// closing the mixer) holds mixerLoadMutex(). Jobs run in the order pushed.
//
// A job that is dropped before it runs is skipped; one dropped while it runs
// is freed by the worker when it ends. The queue's destructor drops every
// job, the running one too, and waits a moment for it; a decode still running
// then ends by itself on the worker, which frees what it makes.
//
// A decode holds the audio device's lock as long as it runs (the mixer's MP3
// load does), so any channel or chunk call beside it would wait for the whole
// decode: the loop's calls go through mixerCall() and freeChunk(), which put
// them off until the running decode ends. A chunk put off is always freed:
// calls put off may be dropped, never a free (one still waiting when the
// worker ends is freed then).
#pragma once
#include <SDL_mixer.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace engine {

std::timed_mutex& mixerLoadMutex();

// Decodes a clip of 80 ms (MP3, 16 kHz mono) on the calling thread, so the
// decoders and the conversion to the device's format are set up once, there,
// before any worker runs: set up on a worker beside the loop's start, they
// fail now and then for the whole run. False (and the mixer's error) when it
// does not decode.
bool warmUpDecoders(std::string& error);

class DecodeQueue {
public:
    using Clock = std::chrono::steady_clock;
    struct Job;
    struct State;

    // onDone runs on the worker after each job ends (not after the queue is gone).
    explicit DecodeQueue(std::function<void()> onDone = {});
    ~DecodeQueue();
    DecodeQueue(const DecodeQueue&) = delete;
    DecodeQueue& operator=(const DecodeQueue&) = delete;

    std::shared_ptr<Job> push(const std::string& path);

    struct Progress {
        bool done = false;
        // Not done, for the caller's time limits. Running: the decoder's own work so far (its
        // thread's CPU time; real time where that cannot be read), and since when it did none.
        // Waiting: since the later of its push and the worker's last step, and whether the
        // decode running ahead of it was given up (the worker may never come back).
        bool running = false;
        double workMs = 0;
        Clock::time_point since;
        bool behindGivenUp = false;
        Mix_Chunk* chunk = nullptr;  // done: the caller's now; null when it failed
        std::string error;
    };
    // Once done, the chunk is handed over on this call only.
    Progress poll(Job& job);
    // Lets go of the job; whatever it makes is freed (as freeChunk does).
    void drop(Job& job);
    // The same for a job over its time limits: when it runs, the jobs waiting behind it learn so.
    void giveUp(Job& job);

    // Runs call (a call into the mixer's channels or chunks) now when no decode
    // runs, else on the worker as soon as the running decode ends. Calls keep
    // the order they were made in.
    void mixerCall(std::function<void()> call);
    // Frees the chunk as a mixer call in that order; this one is never dropped.
    void freeChunk(Mix_Chunk* chunk);
    // Runs the calls put off, waiting up to limit for the running decode; past
    // it the calls are dropped (and false returned) and the frees stay put off.
    bool flushMixerCalls(std::chrono::milliseconds limit);

private:
    std::shared_ptr<State> state_;
};

}  // namespace engine
