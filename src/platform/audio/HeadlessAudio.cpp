/*
 * Reads each clip's length from its file and ends plays by the frame clock alone, posting every
 * end to the async queue instead of reporting it inside update.
 */
#include "platform/audio/HeadlessAudio.h"

#include "platform/audio/AudioFile.h"

namespace engine {

HeadlessAudio::HeadlessAudio(AsyncQueue& queue, std::function<double()> clock, int channels)
    : Audio(channels), queue_(queue), clock_(std::move(clock)), posted_(static_cast<std::size_t>(channelCount()) + 1, 0) {}

Result<double> HeadlessAudio::openClip(std::uint64_t, const std::string& path, SoundKind) {
    return audioFileDurationMs(path);
}

void HeadlessAudio::update(double nowMs) {
    for (int c = 1; c <= channelCount(); ++c) {
        const double end = endTime(c);
        const std::uint64_t serial = serialOn(c);
        // The slack lets a frame that rounding put just under the end count; posted_ stops later
        // frames from queueing the same serial again.
        if (end < 0 || nowMs < end - 1e-6 || posted_[c] == serial) continue;
        posted_[c] = serial;
        queue_.post([alive = aliveToken(), this, c, serial] {
            if (alive.lock()) voiceEnded(c, serial);
        });
    }
}

}  // namespace engine
