#include "platform/audio/MixerAudio.h"

#include <SDL.h>

#include <mutex>

#include "platform/Log.h"

namespace engine {
namespace {
// The mixer's completion hook takes no user data: the open instance.
std::mutex g_instanceMutex;
MixerAudio* g_instance = nullptr;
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
    if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0) logLine("audio", std::string("no MP3 decoder: ") + Mix_GetError());
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        logLine("audio", std::string("cannot open the audio device: ") + Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<MixerAudio> audio(new MixerAudio(queue, channels));
    Mix_AllocateChannels(audio->channelCount());
    int freq = 0, outChannels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &outChannels);
    audio->bytesPerSecond_ = static_cast<double>(freq) * outChannels * (SDL_AUDIO_BITSIZE(format) / 8);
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
    for (auto& [id, chunk] : chunks_) Mix_FreeChunk(chunk);
    chunks_.clear();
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
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) return fail(Mix_GetError());
    chunks_[clip] = chunk;
    return bytesPerSecond_ > 0 ? chunk->alen * 1000.0 / bytesPerSecond_ : 0.0;
}

void MixerAudio::closeClip(std::uint64_t clip) {
    auto it = chunks_.find(clip);
    if (it == chunks_.end()) return;
    Mix_FreeChunk(it->second);
    chunks_.erase(it);
}

Status MixerAudio::startVoice(int channel, std::uint64_t serial, std::uint64_t clip, const PlayOptions& o) {
    auto it = chunks_.find(clip);
    if (it == chunks_.end()) return fail("sound not loaded");
    const int c = channel - 1;
    serials_[c] = 0;
    Mix_HaltChannel(c);
    serials_[c] = serial;
    const int ticks = o.durationMs > 0 ? o.durationMs : -1;
    const int rc = o.fadeInMs > 0 ? Mix_FadeInChannelTimed(c, it->second, o.loops, o.fadeInMs, ticks)
                                  : Mix_PlayChannelTimed(c, it->second, o.loops, ticks);
    if (rc < 0) {
        serials_[c] = 0;
        return fail(Mix_GetError());
    }
    return okStatus();
}

void MixerAudio::haltVoice(int channel) {
    serials_[channel - 1] = 0;
    Mix_HaltChannel(channel - 1);
}

void MixerAudio::pauseVoice(int channel) { Mix_Pause(channel - 1); }
void MixerAudio::resumeVoice(int channel) { Mix_Resume(channel - 1); }
void MixerAudio::fadeVoice(int channel, int ms) { Mix_FadeOutChannel(channel - 1, ms); }

void MixerAudio::applyVolume(int channel, float volume) {
    if (channel == 0) Mix_MasterVolume(mixVolume(volume));
    else Mix_Volume(channel - 1, mixVolume(volume));
}

double MixerAudio::clockMs() const { return static_cast<double>(SDL_GetTicks64()); }

}  // namespace engine
