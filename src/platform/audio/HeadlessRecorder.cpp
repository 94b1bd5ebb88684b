#include "platform/audio/HeadlessRecorder.h"

#include <algorithm>
#include <cmath>
#include <vector>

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
    if (!input_) {
        writer_.appendSilence(frames);
    } else {
        std::vector<std::int16_t> chunk;
        for (std::uint64_t at = 0; at < frames; at += chunk.size()) {
            chunk.resize(static_cast<std::size_t>(std::min<std::uint64_t>(4096, frames - at)));
            for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = input_(at + i);
            writer_.append(chunk.data(), chunk.size());
        }
    }
    const int rate = writer_.sampleRate();
    Status s = writer_.finish();
    if (!s) {
        logLine("recorder", s.error());
        return fail(s.error());
    }
    return static_cast<double>(frames) * 1000.0 / rate;
}

}  // namespace engine
