#include "kelpmorBase/services/EngineSoundPlayer.h"

namespace fablorin::services {

EngineSoundPlayer::~EngineSoundPlayer() {
    for (auto& [path, id] : loaded_) audio_.dispose(id);
}

engine::SoundId EngineSoundPlayer::load(const std::string& path) {
    if (auto it = loaded_.find(path); it != loaded_.end()) return it->second;
    auto loaded = audio_.loadSound(path);  // prints its own line on failure
    if (!loaded) return {};
    loaded_[path] = loaded.value();
    return loaded.value();
}

bool EngineSoundPlayer::play(int channel, const std::string& path, int loops, std::optional<float> volume,
                             int fadeInMs) {
    const engine::SoundId id = load(path);
    if (!id) return false;
    if (volume) audio_.setVolume(*volume, channel);
    engine::PlayOptions options;
    options.channel = channel;
    options.loops = loops;
    options.fadeInMs = fadeInMs;
    return audio_.play(id, options).ok();
}

void EngineSoundPlayer::stop(int channel) {
    if (channel > 0) audio_.stop(channel);
}

bool EngineSoundPlayer::isChannelPlaying(int channel) const { return audio_.isChannelPlaying(channel); }

std::optional<double> EngineSoundPlayer::getDuration(const std::string& path) {
    const engine::SoundId id = load(path);
    if (!id) return std::nullopt;
    auto ms = audio_.getDuration(id);
    if (!ms) return std::nullopt;
    return ms.value();
}

}  // namespace fablorin::services
