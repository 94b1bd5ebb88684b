/*
 * Turns elapsed clock time into a WAV file. start checks the disk's room and opens the writer; no
 * sample is written while the recording runs. stop works out the frames from the clock and writes
 * them in one go, from input_ or as silence, before complete ends the file.
 */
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
    room_ = roomFor(path);
    refusedForRoom_ = false;
    if (Status room = checkRoom(path, room_); !room) {
        refusedForRoom_ = true;
        return room;
    }
    Status s = writer_.open(path, sampleRate());
    if (!s) {
        logLine("recorder", s.error());
        return s;
    }
    // Has to follow open, which resets the writer's limit.
    writer_.setLimit(room_);
    startedAt_ = clock_();
    return okStatus();
}

std::uint64_t HeadlessRecorder::framesSoFar() const {
    const double ms = std::max(0.0, clock_() - startedAt_);
    // At 22050 Hz, 1500 ms gives 33075 frames.
    return static_cast<std::uint64_t>(std::llround(ms * writer_.sampleRate() / 1000.0));
}

bool HeadlessRecorder::outOfRoom() const {
    if (!writer_.isOpen()) return refusedForRoom_;
    // Two bytes a frame, as the recording is mono; room_ counts bytes.
    return delivering_ && framesSoFar() * 2 >= room_;
}

Result<double> HeadlessRecorder::stop() {
    if (!writer_.isOpen()) return fail("not recording");
    const std::uint64_t frames = delivering_ ? framesSoFar() : 0;
    if (!input_) {
        writer_.appendSilence(frames);
    } else {
        std::vector<std::int16_t> chunk;
        for (std::uint64_t at = 0; at < frames; at += chunk.size()) {
            chunk.resize(static_cast<std::size_t>(std::min<std::uint64_t>(4096, frames - at)));
            for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = input_(at + i);
            // append returns false once the limit is reached; what fit is still completed.
            if (!writer_.append(chunk.data(), chunk.size())) break;
        }
    }
    return complete(writer_);
}

}  // namespace engine
