// Recording from the microphone into a WAV file (16-bit PCM, mono).
//
//   if (rt.recorder().start(rt.files().path("12_3.wav", Folder::Documents))) ...
//   auto ms = rt.recorder().stop();   // the file is complete now
//
// One recording at a time; calls on the event loop thread. Two
// implementations: CaptureRecorder (an SDL capture device) and
// HeadlessRecorder (silence as long as the frame clock ran).
#pragma once
#include <string>

#include "platform/Result.h"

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
    // length in ms. Fails when nothing is recorded or the file cannot be written.
    virtual Result<double> stop() = 0;
    virtual bool isRecording() const = 0;

    // Takes effect at the next start.
    void setSampleRate(int hz) { sampleRate_ = hz > 0 ? hz : kDefaultSampleRate; }
    int sampleRate() const { return sampleRate_; }

private:
    int sampleRate_ = kDefaultSampleRate;
};

}  // namespace engine
