// Recording from the microphone into a WAV file (16-bit PCM, mono).
//
//   if (rt.recorder().start(rt.files().path("12_3.wav", Folder::Documents))) ...
//   auto ms = rt.recorder().stop();   // the file is complete now
//
// One recording at a time; calls on the event loop thread. Two
// implementations: CaptureRecorder (an SDL capture device) and
// HeadlessRecorder (silence as long as the frame clock ran).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/FreeSpace.h"
#include "platform/Result.h"
#include "platform/audio/WavWriter.h"

namespace engine {

class Recorder {
public:
    static constexpr int kDefaultSampleRate = 22050;
    virtual ~Recorder() = default;

    // Starts recording into path; the file there is replaced when the
    // recording stops. Fails, with a printed line "recorder : ...", when a
    // recording runs, when the device refuses (none, no permission) or when
    // the file cannot be made.
    virtual Status start(const std::string& path) = 0;
    // Ends the recording and completes the file before returning; gives its
    // length in ms. Fails when nothing is recording, when the device gave no
    // sample (no file is left then) or when the file cannot be written.
    virtual Result<double> stop() = 0;
    virtual bool isRecording() const = 0;
    // True once the running recording has filled the room its disk had (it
    // grows no more; stop keeps what fit), and after a start refused for want
    // of room, until the next start.
    virtual bool outOfRoom() const = 0;
    // The temp of the last stopped recording when it held samples but could not
    // take its file's name (it stays, for a later start to complete); else empty.
    const std::string& keptTemp() const { return kept_; }

    // The free bytes of a folder's disk; freeBytesAt's count unless set.
    void setFreeBytes(FreeBytesProbe f) { freeBytes_ = std::move(f); }
    // Left free on the disk, for the settings and the listing that follow.
    static constexpr std::uint64_t kReserveBytes = 512 * 1024;
    // A recording starts only with room for at least this long.
    static constexpr double kMinimumMs = 1000;

    // Takes effect at the next start.
    void setSampleRate(int hz) { sampleRate_ = hz > 0 ? hz : kDefaultSampleRate; }
    int sampleRate() const { return sampleRate_; }

protected:
    // The bytes of samples a recording into path may take: the free space
    // less the reserve and the header.
    std::uint64_t roomFor(const std::string& path) const;
    // Fails, with a printed line, unless path has room for kMinimumMs.
    Status checkRoom(const std::string& path, std::uint64_t room) const;
    // Completes the file of a recording that ended and gives its length in ms;
    // a recording without a sample leaves no file and fails, with a printed line.
    Result<double> complete(WavWriter& writer);

private:
    FreeBytesProbe freeBytes_;
    int sampleRate_ = kDefaultSampleRate;
    std::string kept_;
};

}  // namespace engine
