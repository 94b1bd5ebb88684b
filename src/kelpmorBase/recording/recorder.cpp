/*
 * Records to one file in the documents folder and plays it back, with two flags for the playing
 * state. init has to run first, because it builds the file name that recordBtn and playBtn share.
 * playBtn loads the file anew at each press instead of keeping an earlier clip.
 */
#include "kelpmorBase/recording/recorder.h"

#include "kelpmorBase/recording/recorderBox.h"
#include "kelpmorBase/shell/Hub.h"
#include "platform/Log.h"

namespace fablorin::recorder {
namespace {
void say(const std::string& line) { engine::logLine("recorder", line); }
}  // namespace

TestRecorder::~TestRecorder() { hub_.rt.audio().dispose(sound_); }

void TestRecorder::init() {
    dataFileName_ = "testfile" + recorderBox::init_record(hub_);
    say(dataFileName_);
    fSoundPlaying = fSoundPaused = false;
}

void TestRecorder::recordBtn() {
    say("recordBtn : ");
    say("recording start");
    fSoundPlaying = fSoundPaused = false;
    engine::Status s = hub_.rt.recorder().start(hub_.rt.files().path(dataFileName_, engine::Folder::Documents));
    if (!s) say("cannot record: " + s.error());
}

void TestRecorder::recordStopBtn() { (void)hub_.rt.recorder().stop(); }

void TestRecorder::playBtn() {
    if (!hub_.rt.files().exists(dataFileName_, engine::Folder::Documents)) return;
    engine::Audio& audio = hub_.rt.audio();
    // The previous clip is released before sound_ takes the new id, which would otherwise be the
    // last handle to it.
    audio.dispose(sound_);
    auto stream = audio.loadStream(hub_.rt.files().path(dataFileName_, engine::Folder::Documents));
    if (!stream) return;
    sound_ = stream.value();
    fSoundPlaying = true;
    fSoundPaused = false;
    auto played = audio.play(sound_, {.onComplete = [this](const engine::PlayEnded&) {
        fSoundPlaying = fSoundPaused = false;
        hub_.rt.audio().dispose(sound_);
        sound_ = {};
    }});
    // No completion can be expected from a play that did not start, so the flag is taken back
    // here.
    if (!played) fSoundPlaying = false;
}

}  // namespace fablorin::recorder
