// The app's sound channels on the engine's audio: each file is loaded once
// and kept, so a replayed control sound does not decode again.
#pragma once
#include <map>
#include <string>

#include "kelpmorBase/services/Services.h"
#include "platform/audio/Audio.h"

namespace fablorin::services {

class EngineSoundPlayer final : public SoundPlayer {
public:
    explicit EngineSoundPlayer(engine::Audio& audio) : audio_(audio) {}
    ~EngineSoundPlayer() override;
    bool play(int channel, const std::string& path, int loops, std::optional<float> volume, int fadeInMs) override;
    void stop(int channel) override;
    bool isChannelPlaying(int channel) const override;
    std::optional<double> getDuration(const std::string& path) override;

private:
    engine::SoundId load(const std::string& path);
    engine::Audio& audio_;
    std::map<std::string, engine::SoundId> loaded_;
};

}  // namespace fablorin::services
