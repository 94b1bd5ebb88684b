/*
 * Plays clips on SDL_mixer's channels while one worker decodes them. openClip reads a clip's
 * length and pushes its decode; startVoice plays a decoded clip at once or parks the play in
 * waiting_, and update later takes the finished chunk and starts the parked plays. Channel and
 * chunk calls go through decodes_, which keeps their order. serials_ is shared with the mixer's
 * thread: it names the play whose end a channel is to report, 0 for none, and ends travel back
 * through the async queue. Channels count from 1 here and from 0 in the mixer.
 */
#include "platform/audio/MixerAudio.h"

#include <SDL.h>

#include <chrono>
#include <mutex>
#include <set>

#include "platform/Log.h"
#include "platform/audio/AudioFile.h"

namespace engine {
namespace {
// The mixer's completion hook takes no user data: the open instance.
std::mutex g_instanceMutex;
MixerAudio* g_instance = nullptr;

// Paths decoded well in this run: a later failure of one of them means the
// decoder itself broke, which no file can explain.
std::mutex g_decodedMutex;
std::set<std::string> g_decoded;

void noteDecoded(const std::string& path, bool ok, const std::string& error) {
    std::lock_guard<std::mutex> lock(g_decodedMutex);
    if (ok) {
        g_decoded.insert(path);
    } else if (g_decoded.count(path)) {
        logLine("audio", "DECODER FAULT: " + path + " decoded earlier in this run and now fails: " + error);
    }
}
}  // namespace

std::unique_ptr<MixerAudio> MixerAudio::open(AsyncQueue& queue, int channels) {
    {
        std::lock_guard<std::mutex> lock(g_instanceMutex);
        if (g_instance) {
            logLine("audio", "the audio device is already open");
            return nullptr;
        }
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logLine("audio", std::string("no audio: ") + SDL_GetError());
        return nullptr;
    }
    {
        // The decoders are set up here, before any decode runs, and never beside one.
        std::lock_guard<std::timed_mutex> load(mixerLoadMutex());
        // Not fatal: without the MP3 decoder the device still opens and WAV clips can still play.
        if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0) logLine("audio", std::string("no MP3 decoder: ") + Mix_GetError());
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            logLine("audio", std::string("cannot open the audio device: ") + Mix_GetError());
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return nullptr;
        }
    }
    // Outside the block above, as the load mutex is not recursive and the warm-up makes a load
    // call of its own; after Mix_OpenAudio, as the conversion needs the device's format.
    if (std::string error; !warmUpDecoders(error)) logLine("audio", "the MP3 decoder does not work: " + error);
    std::unique_ptr<MixerAudio> audio(new MixerAudio(queue, channels));
    Mix_AllocateChannels(audio->channelCount());
    {
        std::lock_guard<std::mutex> lock(g_instanceMutex);
        g_instance = audio.get();
    }
    Mix_ChannelFinished(&MixerAudio::onChannelDone);
    return audio;
}

MixerAudio::MixerAudio(AsyncQueue& queue, int channels)
    : Audio(channels),
      queue_(queue),
      serials_(new std::atomic<std::uint64_t>[static_cast<std::size_t>(channelCount())]),
      decodes_(std::make_unique<DecodeQueue>([this, alive = aliveToken()] {
          // Runs on the decode worker: the loop takes the result at once.
          queue_.post([this, alive] {
              if (alive.lock()) update(0);
          });
      })) {
    for (int i = 0; i < channelCount(); ++i) serials_[i] = 0;
    setCallLogging(false);
}

MixerAudio::~MixerAudio() {
    {
        std::lock_guard<std::mutex> lock(g_instanceMutex);
        g_instance = nullptr;
    }
    // The calls put off behind a decode run before the channels and chunks go.
    const auto limit = std::chrono::milliseconds(static_cast<int>(kDecodeTimeLimitMs));
    bool flushed = decodes_->flushMixerCalls(limit);
    Mix_ChannelFinished(nullptr);
    Mix_HaltChannel(-1);
    // After the halt, as a playing channel still reads its view; before the clips, whose samples
    // the views point into.
    for (auto& [channel, view] : views_) Mix_FreeChunk(view);
    views_.clear();
    for (auto& [id, clip] : loaded_) {
        if (clip.decode) decodes_->drop(*clip.decode);
        if (clip.chunk) Mix_FreeChunk(clip.chunk);
    }
    loaded_.clear();
    flushed = decodes_->flushMixerCalls(limit) && flushed;  // chunks of the decodes just dropped
    // A decode still running a moment later keeps going on its own and frees what it makes.
    decodes_.reset();
    // Once taken, held until the destructor returns, which keeps a new load out while the mixer
    // closes. This wait and the two flushes take at most 1000 ms each.
    std::unique_lock<std::timed_mutex> load(mixerLoadMutex(), std::defer_lock);
    if (!load.try_lock_for(limit) || !flushed) logLine("audio", "closing the mixer while a decode still runs");
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudio::onChannelDone(int mixerChannel) {
    // Held through the whole hook, so the destructor cannot get past clearing g_instance while a
    // hook still uses the object.
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (g_instance) g_instance->channelDone(mixerChannel);
}

void MixerAudio::channelDone(int mixerChannel) {
    if (mixerChannel < 0 || mixerChannel >= channelCount()) return;
    // Read and cleared in one step, so a serial is reported once even when the hook and a direct
    // call meet on a channel.
    const std::uint64_t serial = serials_[mixerChannel].exchange(0);
    if (serial == 0) return;
    // Posted because the hook may run on the mixer's thread, or inside a call that halts the
    // channel, while voiceEnded belongs to the loop.
    queue_.post([alive = aliveToken(), this, channel = mixerChannel + 1, serial] {
        if (alive.lock()) voiceEnded(channel, serial);
    });
}

Result<double> MixerAudio::openClip(std::uint64_t clip, const std::string& path, SoundKind) {
    // The check and the length, without decoding: a file that is not audio is refused here.
    auto duration = audioFileDurationMs(path);
    if (!duration) return duration;
    Clip& c = loaded_[clip];
    c.path = path;
    c.decode = decodes_->push(path);
    return duration;
}

void MixerAudio::closeClip(std::uint64_t clip) {
    auto it = loaded_.find(clip);
    if (it == loaded_.end()) return;
    // The plays parked on this clip go without an end report; left behind, they would name a clip
    // that update no longer visits.
    for (auto w = waiting_.begin(); w != waiting_.end();)
        w = w->second.clip == clip ? waiting_.erase(w) : std::next(w);
    if (it->second.decode) decodes_->drop(*it->second.decode);
    decodes_->freeChunk(it->second.chunk);
    loaded_.erase(it);
}

Status MixerAudio::startVoice(int channel, std::uint64_t serial, std::uint64_t clip, const PlayOptions& o) {
    auto it = loaded_.find(clip);
    if (it == loaded_.end() || it->second.failed) return fail("sound not loaded");
    const int c = channel - 1;
    // Cleared before the halt: the hook that the halt sets off for a sound already playing then
    // has nothing to report.
    serials_[c] = 0;
    decodes_->mixerCall([c] { Mix_HaltChannel(c); });
    waiting_.erase(channel);
    // No chunk and not failed means still decoding: the play is accepted now and started by
    // update.
    if (!it->second.chunk) {
        waiting_[channel] = Waiting{serial, clip, o, false};
        return okStatus();
    }
    return startNow(channel, serial, it->second.chunk, o);
}

Mix_Chunk* MixerAudio::viewFrom(int channel, Mix_Chunk* chunk, int startMs) {
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels) == 0) return nullptr;
    const Uint64 frame = static_cast<Uint64>(SDL_AUDIO_BITSIZE(format) / 8) * static_cast<Uint64>(channels);
    // Whole frames first, then bytes, so the cut does not split a frame: 250 ms at 44100 Hz is
    // 11025 frames, and at 4 bytes each 44100 bytes.
    const Uint64 skip = static_cast<Uint64>(startMs) * static_cast<Uint64>(frequency) / 1000 * frame;
    if (frame == 0 || skip >= chunk->alen) return nullptr;
    // This makes a chunk that points into the clip's samples without copying them; freeing it
    // leaves them alone, but the clip's chunk must outlive it.
    Mix_Chunk* view = Mix_QuickLoad_RAW(chunk->abuf + skip, static_cast<Uint32>(chunk->alen - skip));
    if (view) views_[channel] = view;
    return view;
}

void MixerAudio::dropView(int channel) {
    auto it = views_.find(channel);
    if (it == views_.end()) return;
    decodes_->freeChunk(it->second);  // the samples stay with their clip
    views_.erase(it);
}

Status MixerAudio::startNow(int channel, std::uint64_t serial, Mix_Chunk* chunk, const PlayOptions& o) {
    const int c = channel - 1;
    dropView(channel);
    if (o.startMs > 0) {
        chunk = viewFrom(channel, chunk, o.startMs);
        if (!chunk) {  // nothing left after the start: the play is over at once
            serials_[c] = serial;
            channelDone(c);
            return okStatus();
        }
    }
    const int ticks = o.durationMs > 0 ? o.durationMs : -1;
    decodes_->mixerCall([this, c, serial, chunk, loops = o.loops, fadeInMs = o.fadeInMs, ticks] {
        // Set inside the call, right before the play. Set earlier, while a halt of the previous
        // sound is still put off, it would make that halt report the new play as ended.
        serials_[c] = serial;
        const int rc = fadeInMs > 0 ? Mix_FadeInChannelTimed(c, chunk, loops, fadeInMs, ticks)
                                    : Mix_PlayChannelTimed(c, chunk, loops, ticks);
        if (rc < 0) {  // ends as a clip of 0 ms would
            logLine("audio", std::string("cannot play: ") + Mix_GetError());
            channelDone(c);
        }
    });
    return okStatus();
}

// The play waiting on channel ends as a clip of 0 ms would.
void MixerAudio::endWaiting(int channel) {
    auto w = waiting_.find(channel);
    if (w == waiting_.end()) return;
    const std::uint64_t serial = w->second.serial;
    waiting_.erase(w);
    // Posted, not called, since update is in the middle of walking loaded_ and waiting_ when it
    // ends plays here.
    queue_.post([alive = aliveToken(), this, channel, serial] {
        if (alive.lock()) voiceEnded(channel, serial);
    });
}

namespace {
// Why a decode not done is given up now; empty while it is not.
std::string overLimit(const DecodeQueue::Progress& p, DecodeQueue::Clock::time_point now) {
    auto ms = [](double v) { return std::to_string(static_cast<long>(v)) + " ms"; };
    // The decoder's own work counts here: a decode with 400 ms of work done goes on even after
    // 5000 ms of real time, as long as it has not stalled.
    if (p.running && p.workMs > MixerAudio::kDecodeTimeLimitMs) return ms(MixerAudio::kDecodeTimeLimitMs) + " of decoding";
    if (!p.running && p.behindGivenUp) return "the decode before it was given up";
    if (std::chrono::duration<double, std::milli>(now - p.since).count() > MixerAudio::kDecodeStalledLimitMs)
        return ms(MixerAudio::kDecodeStalledLimitMs) + " without progress";
    return {};
}
}  // namespace

// The worker's posted callback calls this with 0, so it reads the clock itself and ignores its
// argument. A clip leaves the decoding state once, as decoded or failed, and its parked plays are
// settled in the same pass.
void MixerAudio::update(double) {
    const auto now = std::chrono::steady_clock::now();
    for (auto& [id, clip] : loaded_) {
        if (!clip.decode) continue;
        const DecodeQueue::Progress p = decodes_->poll(*clip.decode);
        if (p.done) {
            // poll hands the chunk over this once, so it must be stored before the job is let go.
            clip.chunk = p.chunk;
            clip.failed = !clip.chunk;
            if (clip.failed) logLine("audio", "cannot decode " + clip.path + ": " + p.error);
            noteDecoded(clip.path, !clip.failed, p.error);
            ++(clip.failed ? failed_ : decoded_);
        } else if (const std::string why = overLimit(p, now); !why.empty()) {
            clip.failed = true;
            logLine("audio", "gave up decoding " + clip.path + " after " + why);
            decodes_->giveUp(*clip.decode);
            ++failed_;
        } else {
            continue;
        }
        clip.decode.reset();
        for (auto w = waiting_.begin(); w != waiting_.end();) {
            const int channel = w->first;
            // Copied, and the iterator moved on, because both endWaiting and the erase below
            // remove this entry.
            Waiting waiting = w->second;
            ++w;
            if (waiting.clip != id) continue;
            if (clip.failed) {
                endWaiting(channel);
                continue;
            }
            waiting_.erase(channel);
            if (!startNow(channel, waiting.serial, clip.chunk, waiting.options)) {
                // Put back because endWaiting looks up the serial there.
                waiting_[channel] = waiting;
                endWaiting(channel);
            } else if (waiting.paused) {
                decodes_->mixerCall([c = channel - 1] { Mix_Pause(c); });
            }
        }
    }
}

MixerAudio::Decoding MixerAudio::decoding(SoundId sound) const {
    auto it = loaded_.find(sound.id);
    if (it == loaded_.end()) return Decoding::Unknown;
    if (it->second.failed) return Decoding::Failed;
    return it->second.chunk ? Decoding::Decoded : Decoding::Running;
}

Audio::DecodeCounts MixerAudio::decodeCounts() const {
    DecodeCounts counts{0, decoded_, failed_};
    for (const auto& [id, clip] : loaded_) counts.running += clip.decode ? 1 : 0;
    return counts;
}

void MixerAudio::haltVoice(int channel) {
    waiting_.erase(channel);
    serials_[channel - 1] = 0;
    decodes_->mixerCall([c = channel - 1] { Mix_HaltChannel(c); });
    // Ordered after the halt, so the view is freed once the channel no longer reads it.
    dropView(channel);
}

void MixerAudio::pauseVoice(int channel) {
    if (auto w = waiting_.find(channel); w != waiting_.end()) w->second.paused = true;
    else decodes_->mixerCall([c = channel - 1] { Mix_Pause(c); });
}
void MixerAudio::resumeVoice(int channel) {
    if (auto w = waiting_.find(channel); w != waiting_.end()) w->second.paused = false;
    else decodes_->mixerCall([c = channel - 1] { Mix_Resume(c); });
}
void MixerAudio::fadeVoice(int channel, int ms) {
    if (waiting_.count(channel)) endWaiting(channel);  // nothing heard yet: nothing to fade
    else decodes_->mixerCall([c = channel - 1, ms] { Mix_FadeOutChannel(c, ms); });
}

void MixerAudio::applyVolume(int channel, float volume) {
    // A volume of 0.5 gives 64 of the mixer's 128; channel 0 stands for the master volume.
    const int v = mixVolume(volume);
    if (channel == 0) decodes_->mixerCall([v] { Mix_MasterVolume(v); });
    else decodes_->mixerCall([c = channel - 1, v] { Mix_Volume(c, v); });
}

double MixerAudio::clockMs() const { return static_cast<double>(SDL_GetTicks64()); }

}  // namespace engine
