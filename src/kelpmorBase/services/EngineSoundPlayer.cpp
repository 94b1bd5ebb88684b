/*
 * Plays clips through the engine from a map keyed by path. play and preload both go through load,
 * which returns the kept clip or loads a new one and then has trim dispose others until `held_`
 * fits `budget_`. `clock_` is a counter, not a time: load stamps the clip with its next value, and
 * trim drops the lowest stamp first. getDuration keeps its own table, so asking for a length adds
 * no clip.
 */
#include "kelpmorBase/services/EngineSoundPlayer.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "platform/Log.h"
#include "platform/audio/AudioFile.h"

namespace fablorin::services {

namespace {
// Decoded bytes of a clip of that length: 44.1 kHz, two channels, 16 bits.
std::size_t decodedBytes(double ms) { return static_cast<std::size_t>(std::max(0.0, ms) * 44.1 * 4); }
}  // namespace

// `audio_` is a reference, so the engine's audio must outlive this object.
EngineSoundPlayer::~EngineSoundPlayer() {
    for (auto& [path, clip] : loaded_) audio_.dispose(clip.id);
}

engine::SoundId EngineSoundPlayer::load(const std::string& path) {
    if (auto it = loaded_.find(path); it != loaded_.end()) {
        it->second.used = ++clock_;
        return it->second.id;
    }
    auto loaded = audio_.loadSound(path);  // prints its own line on failure
    if (!loaded) return {};
    // One second counts as 1000 x 44.1 x 4 = 176400 bytes, whatever the file's own format; a
    // length that cannot be read counts as 0.
    Loaded clip{loaded.value(), decodedBytes(audio_.getDuration(loaded.value()).valueOr(0)), ++clock_};
    loaded_[path] = clip;
    held_ += clip.bytes;
    trim(path);
    return clip.id;
}

void EngineSoundPlayer::trim(const std::string& keep) {
    if (held_ <= budget_) return;
    std::set<std::uint64_t> playing;
    for (const auto& c : audio_.activeChannels()) playing.insert(c.sound.id);
    while (held_ > budget_) {
        auto oldest = loaded_.end();
        for (auto it = loaded_.begin(); it != loaded_.end(); ++it) {
            // The clip just loaded has not started yet, so the active channels do not protect it;
            // `keep` does.
            if (it->first == keep || playing.count(it->second.id.id)) continue;
            if (oldest == loaded_.end() || it->second.used < oldest->second.used) oldest = it;
        }
        // All that is left is playing or just loaded, so `held_` stays over the budget until a
        // later load adds a clip and trims again.
        if (oldest == loaded_.end()) return;
        held_ -= oldest->second.bytes;
        audio_.dispose(oldest->second.id);
        loaded_.erase(oldest);
    }
}

bool EngineSoundPlayer::play(int channel, const std::string& path, int loops, std::optional<float> volume,
                             int fadeInMs) {
    // Loading comes first, so a failure returns before the channel's volume is changed.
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
    // Asking for a length does not renew the clip's `used` stamp.
    if (auto it = loaded_.find(path); it != loaded_.end()) {
        auto ms = audio_.getDuration(it->second.id);
        if (ms) return ms.value();
    }
    // A clip not loaded is measured from its file, not decoded: pages ask the length of
    // clips they may never play. The length is kept while the file stays the same.
    std::error_code ec;
    const auto stamp = std::filesystem::last_write_time(path, ec);
    // A successful file_size would clear the error from last_write_time, so it is skipped after
    // one; while `ec` is set, the kept length is neither used nor stored.
    const auto size = ec ? 0 : std::filesystem::file_size(path, ec);
    auto known = durations_.find(path);
    if (!ec && known != durations_.end() && known->second.stamp == stamp && known->second.size == size)
        return known->second.ms;
    auto ms = engine::audioFileDurationMs(path);
    if (!ms) {
        engine::logLine("audio", "cannot read " + path + ": " + ms.error());
        return std::nullopt;
    }
    if (!ec) durations_[path] = Measured{stamp, size, ms.value()};
    return ms.value();
}

}  // namespace fablorin::services
