#include "platform/audio/HeadlessRecorder.h"

#include <cmath>

#include "platform/Log.h"

namespace engine {

Status HeadlessRecorder::start(const std::string& path) {
    if (writer_.isOpen()) {
        logLine("recorder", "already recording");
        return fail("already recording");
    }
    Status s = writer_.open(path, sampleRate());
    if (!s) {
        logLine("recorder", s.error());
        return s;
    }
    startedAt_ = clock_();
    return okStatus();
}

Result<double> HeadlessRecorder::stop() {
    if (!writer_.isOpen()) return fail("not recording");
    const double ms = std::max(0.0, clock_() - startedAt_);
    const auto frames = static_cast<std::uint64_t>(std::llround(ms * writer_.sampleRate() / 1000.0));
    writer_.appendSilence(frames);
    const int rate = writer_.sampleRate();
    Status s = writer_.finish();
    if (!s) {
        logLine("recorder", s.error());
        return fail(s.error());
    }
    return static_cast<double>(frames) * 1000.0 / rate;
}

}  // namespace engine
