// A recorder on an SDL capture device; the device's thread appends to the file.
#pragma once
#include <SDL.h>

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

private:
    static void onSamples(void* self, Uint8* stream, int len);
    void closeDevice();

    std::string deviceName_;
    SDL_AudioDeviceID device_ = 0;
    bool sdlAudio_ = false;
    std::mutex m_;
    WavWriter writer_;
};

}  // namespace engine
