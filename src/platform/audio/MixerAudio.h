// Audio through SDL_mixer: a real device, real time.
//
// Implemented: sounds and streams (both decoded whole on load, so any number
// of streams can play at once), loops, fade-in, duration limits, pause,
// resume, fade-out, channel and master volume. Ends reported by the mixer's
// thread reach the app through the async queue. One instance at a time (the
// mixer is process-wide).
// Missing: decoding streams as they play (a clip is held decoded in memory).
#pragma once
#include <SDL_mixer.h>

#include <atomic>
#include <map>
#include <memory>
#include <vector>

#include "platform/AsyncQueue.h"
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

private:
    MixerAudio(AsyncQueue& queue, int channels);
    static void onChannelDone(int mixerChannel);
    void channelDone(int mixerChannel);
    int mixVolume(float v) const { return static_cast<int>(v * MIX_MAX_VOLUME + 0.5f); }

    AsyncQueue& queue_;
    std::map<std::uint64_t, Mix_Chunk*> chunks_;
    std::unique_ptr<std::atomic<std::uint64_t>[]> serials_;  // by mixer channel (0-based)
    double bytesPerSecond_ = 0;
};

}  // namespace engine
