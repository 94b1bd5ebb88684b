// The app's sound channels on the engine's audio. Loaded clips are kept, so
// a replayed control sound does not decode again, within a budget of decoded
// bytes: the least recently used clip that is not playing goes first.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "kelpmorBase/services/Services.h"
#include "platform/audio/Audio.h"

namespace fablorin::services {

class EngineSoundPlayer final : public SoundPlayer {
public:
    // About a minute and a half of decoded 44.1 kHz stereo sound.
    static constexpr std::size_t kDefaultBudget = 16u << 20;

    explicit EngineSoundPlayer(engine::Audio& audio, std::size_t budget = kDefaultBudget)
        : audio_(audio), budget_(budget) {}
    ~EngineSoundPlayer() override;
    bool play(int channel, const std::string& path, int loops, std::optional<float> volume, int fadeInMs) override;
    void stop(int channel) override;
    bool isChannelPlaying(int channel) const override;
    std::optional<double> getDuration(const std::string& path) override;
    bool preload(const std::string& path) override { return static_cast<bool>(load(path)); }

    std::size_t heldBytes() const { return held_; }
    std::size_t heldClips() const { return loaded_.size(); }

private:
    struct Loaded {
        engine::SoundId id;
        std::size_t bytes = 0;
        std::uint64_t used = 0;
    };
    engine::SoundId load(const std::string& path);
    void trim(const std::string& keep);

    engine::Audio& audio_;
    std::size_t budget_, held_ = 0;
    std::uint64_t clock_ = 0;
    std::map<std::string, Loaded> loaded_;
    struct Measured {
        std::filesystem::file_time_type stamp;
        std::uintmax_t size = 0;
        double ms = 0;
    };
    std::map<std::string, Measured> durations_;  // files measured, not loaded
};

}  // namespace fablorin::services
