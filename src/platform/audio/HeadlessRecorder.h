// A recorder without a device: stop writes as many samples as the clock ran
// since start, taken from its input (silence unless one is set).
#pragma once
#include <cstdint>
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
    bool outOfRoom() const override;
    // The microphone's signal: the sample at a frame of the recording (from 0).
    using Input = std::function<std::int16_t(std::uint64_t frame)>;
    void setInput(Input input) { input_ = std::move(input); }
    // False: the device opens but gives no sample (a muted or denied microphone).
    void setDelivering(bool delivering) { delivering_ = delivering; }

private:
    std::uint64_t framesSoFar() const;
    std::function<double()> clock_;
    Input input_;
    WavWriter writer_;
    double startedAt_ = 0;
    std::uint64_t room_ = 0;  // bytes of samples the running recording may take
    bool refusedForRoom_ = false;
    bool delivering_ = true;
};

}  // namespace engine
