/*
 * Keeps the books for loaded clips and numbered playback channels, while calls such as openClip,
 * startVoice and haltVoice do the sound work. Channels count from 1; in calls 0 stands for all of
 * them, the master volume or, in play, any free one. Each play gets a fresh serial, and 0 marks a
 * free channel. A play leaves its channel through stopOne, which drops its completion, or through
 * voiceEnded, which may call it. Positions and end times are worked out from clockMs and the
 * recorded pauses.
 */
#include "platform/audio/Audio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/Files.h"
#include "platform/Log.h"

namespace engine {
namespace {

// Near-whole values lose their decimals: 1 gives "1" and 0.5 gives "0.50".
std::string num(double v) {
    char buf[32];
    if (std::fabs(v - std::round(v)) < 0.005) std::snprintf(buf, sizeof buf, "%.0f", v);
    else std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

std::string channelName(int channel) { return channel == 0 ? "all" : std::to_string(channel); }

// Infinity lets std::min pick a time limit or fade over an endless loop without a special case.
constexpr double kForever = std::numeric_limits<double>::infinity();

}  // namespace

// One slot more than the channels, so channel numbers index directly. Slot 0 of volumes_ is the
// master volume, and a count below 1 still gives one channel.
Audio::Audio(int channels)
    : channels_(static_cast<std::size_t>(std::max(1, channels)) + 1),
      volumes_(static_cast<std::size_t>(std::max(1, channels)) + 1, 1.0f) {}

Audio::~Audio() = default;

// A channel number out of range is silently skipped.
template <class Fn>
void Audio::forChannels(int channel, Fn fn) {
    if (channel == 0) {
        for (int c = 1; c <= channelCount(); ++c) fn(c);
    } else if (validChannel(channel)) {
        fn(channel);
    }
}

Result<SoundId> Audio::load(const std::string& path, SoundKind kind) {
    const char* kindName = kind == SoundKind::Stream ? "stream" : "sound";
    // Only a file is opened (a FIFO would block); anything else is named.
    const std::string notAFile = Files::notAFileAt(path);
    // The clip is opened under the id it will get, but nextClip_ advances only on success, so a
    // failed load uses up no id.
    Result<double> duration = notAFile.empty() ? openClip(nextClip_, path, kind) : fail(notAFile);
    if (!duration) {
        logLine("audio", "cannot load " + path + ": " + duration.error());
        note(std::string("load ") + kindName + " " + path + " failed");
        return fail("cannot load " + path + ": " + duration.error());
    }
    const std::uint64_t id = nextClip_++;
    clips_[id] = Clip{path, kind, duration.value()};
    note(std::string("load ") + kindName + " " + path + " " + std::to_string(std::llround(duration.value())) + "ms");
    return SoundId{id};
}

void Audio::dispose(SoundId sound) {
    auto it = clips_.find(sound.id);
    if (it == clips_.end()) return;
    // Its plays are halted before the clip is closed, so no channel is left on a closed clip.
    // Their completions are not called.
    for (int c = 1; c <= channelCount(); ++c)
        if (channels_[c].serial != 0 && channels_[c].sound == sound.id) stopOne(c);
    note("dispose " + it->second.path);
    closeClip(sound.id);
    clips_.erase(it);
}

Result<double> Audio::getDuration(SoundId sound) const {
    auto it = clips_.find(sound.id);
    if (it == clips_.end()) return fail("unknown sound");
    return it->second.durationMs;
}

std::string Audio::fileOf(SoundId sound) const {
    auto it = clips_.find(sound.id);
    return it == clips_.end() ? std::string() : it->second.path;
}

Result<int> Audio::play(SoundId sound, PlayOptions o) {
    auto clip = clips_.find(sound.id);
    if (clip == clips_.end()) {
        logLine("audio", "play: unknown sound");
        return fail("unknown sound");
    }
    int channel = o.channel;
    // Only this automatic choice skips reserved channels; a caller that names one can use it.
    if (channel == 0) channel = findFreeChannel();
    if (channel == 0) {
        logLine("audio", "play " + clip->second.path + ": no free channel");
        return fail("no free channel");
    }
    if (!validChannel(channel)) {
        logLine("audio", "play: no channel " + std::to_string(channel));
        return fail("no channel " + std::to_string(channel));
    }
    // A busy channel is taken over and its old play ends without completion. This happens before
    // startVoice, so the old play is lost even if the new one fails to start.
    if (channels_[channel].serial != 0) stopOne(channel);
    o.channel = channel;
    // Loops are repeats after the first pass: 0 plays once, and anything below -1 counts as -1,
    // endless.
    o.loops = std::max(-1, o.loops);
    o.fadeInMs = std::max(0, o.fadeInMs);
    o.durationMs = std::max(0, o.durationMs);
    // A start beyond the clip is pulled back to its end.
    o.startMs = std::clamp(o.startMs, 0, static_cast<int>(clip->second.durationMs));
    // Passed to startVoice so that a later voiceEnded can name this very play.
    const std::uint64_t serial = nextSerial_++;
    Status s = startVoice(channel, serial, sound.id, o);
    if (!s) {
        logLine("audio", "cannot play " + clip->second.path + ": " + s.error());
        return fail(s.error());
    }
    // Filled in only after the voice has started, so a failed start leaves the channel free.
    Play& p = channels_[channel];
    p = Play{};
    p.serial = serial;
    p.sound = sound.id;
    p.loops = o.loops;
    p.limitMs = o.durationMs;
    p.offsetMs = o.startMs;
    p.startedAt = clockMs();
    p.onComplete = std::move(o.onComplete);
    note("play " + std::to_string(channel) + " " + clip->second.path + " loops=" + std::to_string(o.loops) +
         " fade=" + std::to_string(o.fadeInMs) + " limit=" + std::to_string(o.durationMs) +
         (o.startMs > 0 ? " from=" + std::to_string(o.startMs) : std::string()));
    return channel;
}

void Audio::stopOne(int channel) {
    if (channels_[channel].serial == 0) return;
    // Cleared before the voice is halted, so an end reported for the old serial no longer matches
    // and is ignored.
    channels_[channel] = Play{};
    haltVoice(channel);
}

void Audio::stop(int channel) {
    note("stop " + channelName(channel));
    forChannels(channel, [this](int c) { stopOne(c); });
}

void Audio::pause(int channel) {
    note("pause " + channelName(channel));
    // Read once, so all channels paused together share the same moment.
    const double now = clockMs();
    forChannels(channel, [&](int c) {
        Play& p = channels_[c];
        // pausedAt is negative while a play runs. A second pause is skipped, or it would overwrite
        // the moment of the first.
        if (p.serial == 0 || p.pausedAt >= 0) return;
        p.pausedAt = now;
        pauseVoice(c);
    });
}

void Audio::resume(int channel) {
    note("resume " + channelName(channel));
    const double now = clockMs();
    forChannels(channel, [&](int c) {
        Play& p = channels_[c];
        if (p.serial == 0 || p.pausedAt < 0) return;
        const double pausedFor = now - p.pausedAt;
        p.pausedTotal += pausedFor;
        // The fade's end moves along with the pause: an end at 5000 with a pause from 3000 to 4000
        // becomes 6000.
        if (p.fadeOutEnd >= 0) p.fadeOutEnd += pausedFor;
        p.pausedAt = -1;
        resumeVoice(c);
    });
}

void Audio::fadeOut(int channel, int ms) {
    note("fadeOut " + channelName(channel) + " " + std::to_string(ms));
    const double now = clockMs();
    forChannels(channel, [&](int c) {
        Play& p = channels_[c];
        if (p.serial == 0) return;
        // A paused play cannot be heard fading, so it stops at once, as it does for a time of 0 or
        // less.
        if (ms <= 0 || p.pausedAt >= 0) {
            stopOne(c);
            return;
        }
        // The channel stays taken during the fade, and the set end time tells voiceEnded that this
        // was a fade.
        p.fadeOutEnd = now + ms;
        fadeVoice(c, ms);
    });
}

// Volumes are kept apart from the plays, so a channel's volume stays for the next sound on it and
// can be set while the channel is free.
void Audio::setVolume(float volume, int channel) {
    volume = std::clamp(volume, 0.0f, 1.0f);
    note("volume " + (channel == 0 ? std::string("master") : std::to_string(channel)) + " " + num(volume));
    if (channel == 0) {
        volumes_[0] = volume;
        applyVolume(0, volume);
    } else if (validChannel(channel)) {
        volumes_[channel] = volume;
        applyVolume(channel, volume);
    }
}

float Audio::getVolume(int channel) const {
    if (channel == 0) return volumes_[0];
    return validChannel(channel) ? volumes_[channel] : 0.0f;
}

bool Audio::isChannelPlaying(int channel) const {
    return validChannel(channel) && channels_[channel].serial != 0 && channels_[channel].pausedAt < 0;
}

bool Audio::isChannelPaused(int channel) const {
    return validChannel(channel) && channels_[channel].serial != 0 && channels_[channel].pausedAt >= 0;
}

// Returns 0 when no channel from the given one upward is both free and unreserved.
int Audio::findFreeChannel(int from) const {
    for (int c = std::max(1, from); c <= channelCount(); ++c)
        if (!reserved_.count(c) && channels_[c].serial == 0) return c;
    return 0;
}

// While paused, time stands still at pausedAt. Started at 1000, paused at 3000 with 500 of earlier
// pauses gives 1500.
double Audio::elapsed(const Play& p) const {
    const double at = p.pausedAt >= 0 ? p.pausedAt : clockMs();
    return std::max(0.0, at - p.startedAt - p.pausedTotal);
}

std::vector<ChannelState> Audio::activeChannels() const {
    std::vector<ChannelState> out;
    for (int c = 1; c <= channelCount(); ++c) {
        const Play& p = channels_[c];
        if (p.serial == 0) continue;
        ChannelState s;
        s.channel = c;
        s.sound = SoundId{p.sound};
        s.paused = p.pausedAt >= 0;
        s.volume = volumes_[c];
        auto clip = clips_.find(p.sound);
        double t = elapsed(p);
        // The limit counts playing time, so it is applied before the start offset is added.
        if (p.limitMs > 0) t = std::min(t, p.limitMs);
        t += p.offsetMs;  // the clip's time, as if the first pass had begun at its start
        if (clip != clips_.end()) {
            s.file = clip->second.path;
            const double d = clip->second.durationMs;
            if (d > 0) {
                // A clip of 1000 with one repeat, started at 300 and played for 900, is at 1200:
                // second pass, position 200.
                if (p.loops >= 0) t = std::min(t, d * (p.loops + 1));
                const double pass = std::floor(t / d);
                // At the very end, 2000 would wrap to position 0 of a third pass, so the clip's
                // full length is given instead.
                s.positionMs = (p.loops >= 0 && pass > p.loops) ? d : t - pass * d;
            }
        }
        out.push_back(std::move(s));
    }
    return out;
}

// The clock time at which a play should end, or -1 if the channel is free, paused or endless. A
// clip of 1000 with one repeat from offset 300 lasts 1700; started at 5000 with 200 of pauses, it
// ends at 6900. A limit or a fade can only bring this forward, and gives even an endless loop an
// end.
double Audio::endTime(int channel) const {
    if (!validChannel(channel)) return -1;
    const Play& p = channels_[channel];
    if (p.serial == 0 || p.pausedAt >= 0) return -1;
    auto clip = clips_.find(p.sound);
    const double d = clip == clips_.end() ? 0 : clip->second.durationMs;
    double total = p.loops < 0 ? kForever : std::max(0.0, d * (p.loops + 1) - p.offsetMs);
    if (p.limitMs > 0) total = std::min(total, p.limitMs);
    double end = p.startedAt + p.pausedTotal + total;
    if (p.fadeOutEnd >= 0) end = std::min(end, p.fadeOutEnd);
    return std::isinf(end) ? -1 : end;
}

// Paused plays do not count, because endTime gives -1 for them.
bool Audio::hasFinitePlays() const {
    for (int c = 1; c <= channelCount(); ++c)
        if (endTime(c) >= 0) return true;
    return false;
}

std::uint64_t Audio::serialOn(int channel) const { return validChannel(channel) ? channels_[channel].serial : 0; }

void Audio::voiceEnded(int channel, std::uint64_t serial) {
    // An end that arrives late, after the channel was stopped or reused, carries an old serial and
    // is dropped.
    if (!validChannel(channel) || serial == 0 || channels_[channel].serial != serial) return;
    // The play is moved out and the channel freed before the completion runs, so the completion
    // can start a new sound on the same channel.
    Play p = std::move(channels_[channel]);
    channels_[channel] = Play{};
    const std::string file = fileOf(SoundId{p.sound});
    // A play that was fading out ends without its completion.
    if (p.fadeOutEnd >= 0) {
        note("faded " + std::to_string(channel) + " " + file);
        return;
    }
    note("end " + std::to_string(channel) + " " + file);
    if (p.onComplete) p.onComplete(PlayEnded{channel, SoundId{p.sound}});
}

}  // namespace engine
