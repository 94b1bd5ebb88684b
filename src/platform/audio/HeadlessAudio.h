// Audio without a device: clips are decoded for their real length and plays
// run on the runtime's frame clock. A play ends on the first frame at or after
// its end; its completion runs in that frame's queued completions.
// Implemented: WAV and MP3 (MPEG 1, 2 and 2.5, layers I to III). Missing:
// other formats, which fail to load.
#pragma once
#include <functional>

#include "platform/AsyncQueue.h"
#include "platform/audio/Audio.h"

namespace engine {

class HeadlessAudio final : public Audio {
public:
    // clock: the frame clock in ms (Runtime::now).
    HeadlessAudio(AsyncQueue& queue, std::function<double()> clock, int channels = kDefaultChannels);
    void update(double nowMs) override;

protected:
    Result<double> openClip(std::uint64_t clip, const std::string& path, SoundKind kind) override;
    void closeClip(std::uint64_t) override {}
    Status startVoice(int, std::uint64_t, std::uint64_t, const PlayOptions&) override { return okStatus(); }
    void haltVoice(int) override {}
    void pauseVoice(int) override {}
    void resumeVoice(int) override {}
    void fadeVoice(int, int) override {}
    void applyVolume(int, float) override {}
    double clockMs() const override { return clock_(); }

private:
    AsyncQueue& queue_;
    std::function<double()> clock_;
    std::vector<std::uint64_t> posted_;  // per channel: the serial whose end is queued
};

}  // namespace engine
