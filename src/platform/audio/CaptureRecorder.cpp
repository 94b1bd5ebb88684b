/*
 * Records mono 16-bit sound from an SDL capture device into a WAV file. start checks the room on
 * disk, opens the writer and then the device, whose thread hands each block to onSamples; stop
 * closes the device and completes the file. The mutex guards the writer and the sample count,
 * which that thread shares with the callers.
 */
#include "platform/audio/CaptureRecorder.h"

#include <chrono>

#include "platform/Log.h"

namespace engine {

CaptureRecorder::CaptureRecorder(std::string deviceName) : deviceName_(std::move(deviceName)) {}

CaptureRecorder::~CaptureRecorder() {
    closeDevice();
    if (sdlAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void CaptureRecorder::closeDevice() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);  // waits for the device's callback to return
    device_ = 0;
}

void CaptureRecorder::onSamples(void* self, Uint8* stream, int len) {
    auto* r = static_cast<CaptureRecorder*>(self);
    {
        std::lock_guard<std::mutex> lock(r->m_);
        // len counts bytes, and a mono 16-bit sample takes two: 2048 bytes are 1024 samples.
        r->writer_.append(reinterpret_cast<const std::int16_t*>(stream), static_cast<std::size_t>(len) / 2);
        r->samples_ += static_cast<std::size_t>(len) / 2;
    }
    r->delivered_.notify_all();
}

bool CaptureRecorder::waitForSamples(std::size_t samples, int timeoutMs) {
    std::unique_lock<std::mutex> lock(m_);
    return delivered_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return samples_ >= samples; });
}

Status CaptureRecorder::start(const std::string& path) {
    auto refuse = [](const std::string& why) -> Status {
        logLine("recorder", why);
        return fail(why);
    };
    if (device_ != 0) return refuse("already recording");
    if (!sdlAudio_) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return refuse(std::string("no audio: ") + SDL_GetError());
        sdlAudio_ = true;
    }
    const std::uint64_t room = roomFor(path);
    // Cleared first, so that outOfRoom does not report an earlier refusal after this attempt.
    refusedForRoom_ = false;
    if (Status s = checkRoom(path, room); !s) {
        refusedForRoom_ = true;
        return s;
    }
    {
        std::lock_guard<std::mutex> lock(m_);
        Status s = writer_.open(path, sampleRate());
        if (!s) return refuse(s.error());
        writer_.setLimit(room);
    }
    SDL_AudioSpec want{};
    want.freq = sampleRate();
    want.format = AUDIO_S16LSB;
    want.channels = 1;
    want.samples = 1024;
    want.callback = &CaptureRecorder::onSamples;
    want.userdata = this;
    SDL_AudioSpec have{};
    // The final 0 allows no format changes, so SDL converts to the wanted format and the samples
    // match what the writer was opened for.
    device_ = SDL_OpenAudioDevice(deviceName_.empty() ? nullptr : deviceName_.c_str(), 1, &want, &have, 0);
    if (device_ == 0) {
        const std::string why = std::string("no capture device: ") + SDL_GetError();
        std::lock_guard<std::mutex> lock(m_);
        writer_.abandon();
        return refuse(why);
    }
    {
        std::lock_guard<std::mutex> lock(m_);
        // The device opens paused, so the count is reset before the first block can arrive.
        samples_ = 0;
    }
    SDL_PauseAudioDevice(device_, 0);
    return okStatus();
}

bool CaptureRecorder::outOfRoom() const {
    if (device_ == 0) return refusedForRoom_;
    std::lock_guard<std::mutex> lock(m_);
    return writer_.full();
}

Result<double> CaptureRecorder::stop() {
    if (device_ == 0) return fail("not recording");
    // Must come before the lock: closing waits for the callback, which may itself be waiting for
    // m_, and holding it here would deadlock.
    closeDevice();
    std::lock_guard<std::mutex> lock(m_);
    return complete(writer_);
}

}  // namespace engine
