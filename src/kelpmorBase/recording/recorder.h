// `recorder`: the test recorder, one file "testfile.wav" in the documents
// folder: record, stop, play once on a free channel. No page uses it; the
// "tapes" scene offers its buttons.
#pragma once
#include <string>

#include "platform/audio/Audio.h"

namespace fablorin {
struct Hub;
}

namespace fablorin::recorder {

class TestRecorder {
public:
    explicit TestRecorder(Hub& hub) : hub_(hub) {}
    ~TestRecorder();
    void init();
    void recordBtn();
    void recordStopBtn();
    void playBtn();
    void pauseBtn() {}

    const std::string& dataFileName() const { return dataFileName_; }
    bool fSoundPlaying = false, fSoundPaused = false;

private:
    Hub& hub_;
    std::string dataFileName_;
    engine::SoundId sound_;
};

}  // namespace fablorin::recorder
