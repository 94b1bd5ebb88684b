// A recorder without a device: stop writes silence as long as the clock ran
// since start.
#pragma once
#include <functional>

#include "platform/audio/Recorder.h"
#include "platform/audio/WavWriter.h"

namespace engine {

class HeadlessRecorder final : public Recorder {
public:
    explicit HeadlessRecorder(std::function<double()> clock) : clock_(std::move(clock)) {}
    Status start(const std::string& path) override;
    Result<double> stop() override;
    bool isRecording() const override { return writer_.isOpen(); }

private:
    std::function<double()> clock_;
    WavWriter writer_;
    double startedAt_ = 0;
};

}  // namespace engine
