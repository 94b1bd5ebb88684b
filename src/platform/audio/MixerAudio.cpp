#include "platform/audio/MixerAudio.h"

#include <SDL.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "platform/Log.h"
#include "platform/audio/AudioFile.h"

namespace engine {
namespace {
// The mixer's completion hook takes no user data: the open instance.
std::mutex g_instanceMutex;
MixerAudio* g_instance = nullptr;
}  // namespace

// One clip's decode, shared with its thread. Dropped: the owner is gone and
// the thread frees what it makes.
struct MixerAudio::Decode {
    std::string path;
    std::chrono::steady_clock::time_point started;
    std::thread thread;
    std::mutex m;
    bool done = false, dropped = false;
    Mix_Chunk* chunk = nullptr;
    std::string error;
};

// Lets go of a decode: joined when it ends by `until`, else left to end by itself.
void MixerAudio::finishDecode(Decode& d, std::chrono::steady_clock::time_point until) {
    while (true) {
        {
            std::lock_guard<std::mutex> lock(d.m);
            if (d.done || std::chrono::steady_clock::now() >= until) {
                d.dropped = true;
                if (d.chunk) Mix_FreeChunk(d.chunk);
                d.chunk = nullptr;
                if (!d.done) {
                    d.thread.detach();
                    return;
                }
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (d.thread.joinable()) d.thread.join();
}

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
    if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0) logLine("audio", std::string("no MP3 decoder: ") + Mix_GetError());
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        logLine("audio", std::string("cannot open the audio device: ") + Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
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
    : Audio(channels), queue_(queue), serials_(new std::atomic<std::uint64_t>[static_cast<std::size_t>(channelCount())]) {
    for (int i = 0; i < channelCount(); ++i) serials_[i] = 0;
    setCallLogging(false);
}

MixerAudio::~MixerAudio() {
    {
        std::lock_guard<std::mutex> lock(g_instanceMutex);
        g_instance = nullptr;
    }
    Mix_ChannelFinished(nullptr);
    Mix_HaltChannel(-1);
    // Decodes still running a moment later keep going on their own and free what they make.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    for (auto& [id, clip] : loaded_) {
        if (clip.decode) finishDecode(*clip.decode, until);
        if (clip.chunk) Mix_FreeChunk(clip.chunk);
    }
    loaded_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudio::onChannelDone(int mixerChannel) {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (g_instance) g_instance->channelDone(mixerChannel);
}

void MixerAudio::channelDone(int mixerChannel) {
    if (mixerChannel < 0 || mixerChannel >= channelCount()) return;
    const std::uint64_t serial = serials_[mixerChannel].exchange(0);
    if (serial == 0) return;
    queue_.post([alive = aliveToken(), this, channel = mixerChannel + 1, serial] {
        if (alive.lock()) voiceEnded(channel, serial);
    });
}

Result<double> MixerAudio::openClip(std::uint64_t clip, const std::string& path, SoundKind) {
    // The check and the length, without decoding: a file that is not audio is refused here.
    auto duration = audioFileDurationMs(path);
    if (!duration) return duration;
    auto d = std::make_shared<Decode>();
    d->path = path;
    d->started = std::chrono::steady_clock::now();
    d->thread = std::thread([d] {
        Mix_Chunk* chunk = Mix_LoadWAV(d->path.c_str());
        if (!chunk) d->error = Mix_GetError();
        SDL_TLSCleanup();  // SDL keeps its error text per thread; this thread is not SDL's
        std::lock_guard<std::mutex> lock(d->m);
        if (d->dropped) {
            if (chunk) Mix_FreeChunk(chunk);
            return;
        }
        d->chunk = chunk;
        d->done = true;
    });
    Clip& c = loaded_[clip];
    c.path = path;
    c.decode = std::move(d);
    return duration;
}

void MixerAudio::closeClip(std::uint64_t clip) {
    auto it = loaded_.find(clip);
    if (it == loaded_.end()) return;
    for (auto w = waiting_.begin(); w != waiting_.end();)
        w = w->second.clip == clip ? waiting_.erase(w) : std::next(w);
    if (it->second.decode) finishDecode(*it->second.decode, std::chrono::steady_clock::now());
    if (it->second.chunk) Mix_FreeChunk(it->second.chunk);
    loaded_.erase(it);
}

Status MixerAudio::startVoice(int channel, std::uint64_t serial, std::uint64_t clip, const PlayOptions& o) {
    auto it = loaded_.find(clip);
    if (it == loaded_.end() || it->second.failed) return fail("sound not loaded");
    const int c = channel - 1;
    serials_[c] = 0;
    Mix_HaltChannel(c);
    waiting_.erase(channel);
    if (!it->second.chunk) {
        waiting_[channel] = Waiting{serial, clip, o, false};
        return okStatus();
    }
    return startNow(channel, serial, it->second.chunk, o);
}

Status MixerAudio::startNow(int channel, std::uint64_t serial, Mix_Chunk* chunk, const PlayOptions& o) {
    const int c = channel - 1;
    serials_[c] = serial;
    const int ticks = o.durationMs > 0 ? o.durationMs : -1;
    const int rc = o.fadeInMs > 0 ? Mix_FadeInChannelTimed(c, chunk, o.loops, o.fadeInMs, ticks)
                                  : Mix_PlayChannelTimed(c, chunk, o.loops, ticks);
    if (rc < 0) {
        serials_[c] = 0;
        return fail(Mix_GetError());
    }
    return okStatus();
}

// The play waiting on channel ends as a clip of 0 ms would.
void MixerAudio::endWaiting(int channel) {
    auto w = waiting_.find(channel);
    if (w == waiting_.end()) return;
    const std::uint64_t serial = w->second.serial;
    waiting_.erase(w);
    queue_.post([alive = aliveToken(), this, channel, serial] {
        if (alive.lock()) voiceEnded(channel, serial);
    });
}

void MixerAudio::update(double) {
    const auto now = std::chrono::steady_clock::now();
    const auto limit = std::chrono::duration<double, std::milli>(kDecodeTimeLimitMs);
    for (auto& [id, clip] : loaded_) {
        if (!clip.decode) continue;
        Decode& d = *clip.decode;
        bool finished = false;
        {
            std::lock_guard<std::mutex> lock(d.m);
            if (d.done) {
                clip.chunk = d.chunk;
                d.chunk = nullptr;
                finished = true;
                if (!clip.chunk) {
                    clip.failed = true;
                    logLine("audio", "cannot decode " + clip.path + ": " + d.error);
                }
            } else if (now - d.started > limit) {
                clip.failed = true;
                logLine("audio", "gave up decoding " + clip.path + " after " +
                                     std::to_string(static_cast<int>(kDecodeTimeLimitMs)) + " ms");
            }
        }
        if (!finished && !clip.failed) continue;
        finishDecode(d, now);
        clip.decode.reset();
        for (auto w = waiting_.begin(); w != waiting_.end();) {
            const int channel = w->first;
            Waiting waiting = w->second;
            ++w;
            if (waiting.clip != id) continue;
            if (clip.failed) {
                endWaiting(channel);
                continue;
            }
            waiting_.erase(channel);
            if (!startNow(channel, waiting.serial, clip.chunk, waiting.options)) {
                waiting_[channel] = waiting;
                endWaiting(channel);
            } else if (waiting.paused) {
                Mix_Pause(channel - 1);
            }
        }
    }
}

void MixerAudio::haltVoice(int channel) {
    waiting_.erase(channel);
    serials_[channel - 1] = 0;
    Mix_HaltChannel(channel - 1);
}

void MixerAudio::pauseVoice(int channel) {
    if (auto w = waiting_.find(channel); w != waiting_.end()) w->second.paused = true;
    else Mix_Pause(channel - 1);
}
void MixerAudio::resumeVoice(int channel) {
    if (auto w = waiting_.find(channel); w != waiting_.end()) w->second.paused = false;
    else Mix_Resume(channel - 1);
}
void MixerAudio::fadeVoice(int channel, int ms) {
    if (waiting_.count(channel)) endWaiting(channel);  // nothing heard yet: nothing to fade
    else Mix_FadeOutChannel(channel - 1, ms);
}

void MixerAudio::applyVolume(int channel, float volume) {
    if (channel == 0) Mix_MasterVolume(mixVolume(volume));
    else Mix_Volume(channel - 1, mixVolume(volume));
}

double MixerAudio::clockMs() const { return static_cast<double>(SDL_GetTicks64()); }

}  // namespace engine
