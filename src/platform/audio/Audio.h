// Audio playback on numbered channels (1 .. channelCount()).
//
// Load a clip from a path as a sound or a stream, then play it on a channel:
//
//   auto click = rt.audio().loadSound(rt.files().path("effect/ui_open.mp3", Folder::Documents));
//   if (click) rt.audio().play(click.value(), {.channel = 3, .fadeInMs = 100});
//
// A play ends by itself (the clip and its loops are over, or its duration
// limit is reached): only then its onComplete runs, once, on the event loop
// (the runtime's async queue). A play that is stopped, faded out, replaced by
// another play on its channel, or whose sound is disposed, ends silently.
//
// Channel 0 in the channel-taking calls means every channel (play: the first
// free one). findFreeChannel never returns a reserved channel; reserved
// channels (none until the app names them) are played only by asking for them.
//
// Handles are ids, never reused; stop, dispose and the like are safe on an
// unknown, stopped or disposed handle, twice too. A missing or undecodable
// file gives a failed Result and the printed line "audio : ...".
//
// Every call is made on the event loop thread. Two implementations:
// MixerAudio (SDL_mixer, real time) and HeadlessAudio (virtual clock; the
// files are decoded for their real duration).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/Result.h"

namespace engine {

struct SoundId {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const SoundId&) const = default;
};

// Streams and sounds play alike; the kind is kept for the app's bookkeeping.
enum class SoundKind { Sound, Stream };

struct PlayEnded {
    int channel = 0;
    SoundId sound;
};

struct PlayOptions {
    int channel = 0;       // 0: the first free channel
    int loops = 0;         // repeats after the first pass; -1 forever
    int fadeInMs = 0;
    int durationMs = 0;    // > 0: the play ends after this long
    int startMs = 0;       // > 0: the first pass starts this far into the clip
    std::function<void(const PlayEnded&)> onComplete;  // natural end only
};

// What a channel holds now (for tests and the driver's dump).
struct ChannelState {
    int channel = 0;
    SoundId sound;
    std::string file;
    bool paused = false;
    double positionMs = 0;  // within the current pass
    float volume = 1;       // the channel's own volume
};

class Audio {
public:
    static constexpr int kDefaultChannels = 32;

    virtual ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    Result<SoundId> loadSound(const std::string& path) { return load(path, SoundKind::Sound); }
    Result<SoundId> loadStream(const std::string& path) { return load(path, SoundKind::Stream); }
    Result<SoundId> load(const std::string& path, SoundKind kind);
    // Stops every channel playing the sound (silently) and frees it.
    void dispose(SoundId sound);
    // The clip's length in ms, known from loading; fails for an unknown handle.
    Result<double> getDuration(SoundId sound) const;

    // Starts the sound; an earlier play on that channel is stopped silently.
    // Returns the channel. Fails for an unknown sound, a channel out of range
    // or no free channel.
    Result<int> play(SoundId sound, PlayOptions options = {});
    void stop(int channel = 0);
    void pause(int channel = 0);
    void resume(int channel = 0);
    // Fades out over ms, then stops (silently).
    void fadeOut(int channel = 0, int ms = 0);

    // Channel 0: the master volume, which scales every channel. 0 .. 1.
    void setVolume(float volume, int channel = 0);
    float getVolume(int channel = 0) const;

    bool isChannelPlaying(int channel) const;  // playing and not paused
    bool isChannelPaused(int channel) const;
    bool isChannelActive(int channel) const { return isChannelPlaying(channel) || isChannelPaused(channel); }
    // The lowest channel >= from that is neither active nor reserved; 0 when none.
    int findFreeChannel(int from = 1) const;
    void setReservedChannels(std::set<int> channels) { reserved_ = std::move(channels); }
    const std::set<int>& reservedChannels() const { return reserved_; }
    int channelCount() const { return static_cast<int>(channels_.size()) - 1; }

    std::vector<ChannelState> activeChannels() const;
    // The file a sound was loaded from ("" when unknown).
    std::string fileOf(SoundId sound) const;
    // Whether any channel plays something that will end by itself.
    bool hasFinitePlays() const;

    // One line per load, play, stop, pause, resume, fade, volume, dispose and
    // natural end, e.g. "play 3 /docs/effect/ui_open.mp3 loops=0 fade=100 limit=0".
    // Kept while logging is on (headless: from the start; MixerAudio: off).
    const std::vector<std::string>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    void setCallLogging(bool on) { logCalls_ = on; }

    // Called by the runtime once per frame before queued completions run.
    virtual void update(double nowMs) { (void)nowMs; }
    // Decodes still running, and clips decoded or failed so far (a backend
    // that decodes nothing: all 0). Each decode's end is posted to the async queue.
    struct DecodeCounts {
        int running = 0, decoded = 0, failed = 0;
    };
    virtual DecodeCounts decodeCounts() const { return {}; }

protected:
    explicit Audio(int channels);

    // Backend operations. Channels are 1-based; volumes 0 .. 1.
    virtual Result<double> openClip(std::uint64_t clip, const std::string& path, SoundKind kind) = 0;
    virtual void closeClip(std::uint64_t clip) = 0;
    virtual Status startVoice(int channel, std::uint64_t serial, std::uint64_t clip, const PlayOptions& o) = 0;
    virtual void haltVoice(int channel) = 0;
    virtual void pauseVoice(int channel) = 0;
    virtual void resumeVoice(int channel) = 0;
    virtual void fadeVoice(int channel, int ms) = 0;
    virtual void applyVolume(int channel, float volume) = 0;  // 0: master
    virtual double clockMs() const = 0;

    // Backends report the end of a voice here (on the event loop); a serial
    // that no longer names the channel's play is ignored.
    void voiceEnded(int channel, std::uint64_t serial);
    // When the current play on channel ends by itself on the backend clock
    // (fade-outs included); < 0 never. For the headless backend.
    double endTime(int channel) const;
    std::uint64_t serialOn(int channel) const;
    // A token that dies with the object, for callbacks posted from threads.
    std::weak_ptr<int> aliveToken() const { return alive_; }

private:
    struct Clip {
        std::string path;
        SoundKind kind;
        double durationMs;
    };
    struct Play {
        std::uint64_t serial = 0;  // 0: idle
        std::uint64_t sound = 0;
        int loops = 0;
        double limitMs = 0;
        double offsetMs = 0;  // where the first pass started in the clip
        double startedAt = 0;
        double pausedAt = -1;
        double pausedTotal = 0;
        double fadeOutEnd = -1;
        std::function<void(const PlayEnded&)> onComplete;
    };
    bool validChannel(int channel) const { return channel >= 1 && channel <= channelCount(); }
    void stopOne(int channel);
    double elapsed(const Play& p) const;
    void note(std::string line) {
        if (logCalls_) calls_.push_back(std::move(line));
    }
    template <class Fn>
    void forChannels(int channel, Fn fn);

    std::map<std::uint64_t, Clip> clips_;
    std::vector<Play> channels_;   // index 0 unused
    std::vector<float> volumes_;   // index 0: master
    std::set<int> reserved_;
    std::vector<std::string> calls_;
    bool logCalls_ = true;
    std::uint64_t nextClip_ = 1, nextSerial_ = 1;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace engine
