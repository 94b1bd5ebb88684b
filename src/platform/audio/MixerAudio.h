// Audio through SDL_mixer: a real device, real time.
//
// Implemented: sounds and streams (both decoded whole, so any number of
// streams can play at once), loops, fade-in, duration limits, a start
// position (the first pass plays the samples from there; loops too), pause,
// resume, fade-out, channel and master volume. Ends reported by the mixer's
// thread reach the app through the async queue. One instance at a time (the
// mixer is process-wide).
//
// Loading checks the file and reads its length at once (AudioFile.h: a file
// that is not WAV or MP3 audio is refused); the decode runs on the decode
// worker (DecodeQueue.h: one at a time, in order), so the loop never waits
// for it. A play asked for before the decode is done starts when it is; a
// decode that fails, runs past the time limit or waits that long without the
// worker moving on ends its plays at once, as a clip of 0 ms (so does a play
// the mixer refuses). A path that decoded before in the run and then fails
// gets a line of its own. A decode holds the audio device while it runs:
// channel and chunk calls made meanwhile are put off until it ends
// (DecodeQueue::mixerCall), so the loop never waits for one.
// Missing: decoding streams as they play (a clip is held decoded in memory).
#pragma once
#include <SDL_mixer.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/AsyncQueue.h"
#include "platform/audio/DecodeQueue.h"
#include "platform/audio/Audio.h"

namespace engine {

class MixerAudio final : public Audio {
public:
    // Opens the default output device; null (and a printed line) when it cannot.
    static std::unique_ptr<MixerAudio> open(AsyncQueue& queue, int channels = kDefaultChannels);
    ~MixerAudio() override;

protected:
    Result<double> openClip(std::uint64_t clip, const std::string& path, SoundKind kind) override;
    void closeClip(std::uint64_t clip) override;
    Status startVoice(int channel, std::uint64_t serial, std::uint64_t clip, const PlayOptions& o) override;
    void haltVoice(int channel) override;
    void pauseVoice(int channel) override;
    void resumeVoice(int channel) override;
    void fadeVoice(int channel, int ms) override;
    void applyVolume(int channel, float volume) override;
    double clockMs() const override;

public:
    // A decode is given up past the decoder's own work (its thread's CPU time, so that a busy
    // machine does not count against it), or past the stalled limit of real time without any work
    // (or waiting behind other decodes while the worker takes no step).
    static constexpr double kDecodeTimeLimitMs = 1000;
    static constexpr double kDecodeStalledLimitMs = 30000;
    // Takes finished decodes and starts the plays that waited for them.
    void update(double nowMs) override;
    enum class Decoding { Unknown, Running, Decoded, Failed };
    Decoding decoding(SoundId sound) const;
    DecodeCounts decodeCounts() const override;

private:
    struct Clip {
        Mix_Chunk* chunk = nullptr;
        std::shared_ptr<DecodeQueue::Job> decode;  // while decoding
        std::string path;
        bool failed = false;
    };
    // A play waiting for its clip's decode.
    struct Waiting {
        std::uint64_t serial = 0, clip = 0;
        PlayOptions options;
        bool paused = false;
    };
    Status startNow(int channel, std::uint64_t serial, Mix_Chunk* chunk, const PlayOptions& o);
    // The chunk's samples from startMs on, as a chunk of its own that the channel keeps; null when none are left.
    Mix_Chunk* viewFrom(int channel, Mix_Chunk* chunk, int startMs);
    void dropView(int channel);
    void endWaiting(int channel);

    MixerAudio(AsyncQueue& queue, int channels);
    static void onChannelDone(int mixerChannel);
    void channelDone(int mixerChannel);
    int mixVolume(float v) const { return static_cast<int>(v * MIX_MAX_VOLUME + 0.5f); }

    AsyncQueue& queue_;
    std::map<std::uint64_t, Clip> loaded_;
    std::map<int, Waiting> waiting_;  // by channel (1-based)
    std::map<int, Mix_Chunk*> views_;  // by channel: the part of a clip a play started into
    std::unique_ptr<std::atomic<std::uint64_t>[]> serials_;  // by mixer channel (0-based)
    std::unique_ptr<DecodeQueue> decodes_;
    int decoded_ = 0, failed_ = 0;
};

}  // namespace engine
