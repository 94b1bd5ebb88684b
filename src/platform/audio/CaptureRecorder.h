// A recorder on an SDL capture device; the device's thread appends to the file.
#pragma once
#include <SDL.h>

#include <condition_variable>
#include <cstddef>
#include <mutex>

#include "platform/audio/Recorder.h"
#include "platform/audio/WavWriter.h"

namespace engine {

class CaptureRecorder final : public Recorder {
public:
    // deviceName: a capture device by name; empty for the default one.
    explicit CaptureRecorder(std::string deviceName = "");
    ~CaptureRecorder() override;
    Status start(const std::string& path) override;
    Result<double> stop() override;
    bool isRecording() const override { return device_ != 0; }
    bool outOfRoom() const override;
    // Waits until the device has delivered at least samples samples in this
    // recording, at most timeoutMs of real time; returns whether it has.
    bool waitForSamples(std::size_t samples, int timeoutMs);

private:
    static void onSamples(void* self, Uint8* stream, int len);
    void closeDevice();

    std::string deviceName_;
    SDL_AudioDeviceID device_ = 0;
    bool sdlAudio_ = false;
    mutable std::mutex m_;
    std::condition_variable delivered_;
    std::size_t samples_ = 0;  // delivered in this recording
    WavWriter writer_;
    bool refusedForRoom_ = false;
};

}  // namespace engine
