// The runtime: one event loop at 60 frames a second, on a frame clock.
//
// frame() runs, in order: input events, timers, tweens, queued async
// completions, enterFrame listeners, sprite and particle playback, render.
// The render step draws only when what is on screen changed since the frame
// last drawn (ShownState), or the backend lost its picture (a window
// exposed or resized): a still screen costs no drawing. The clock is
// the number of frames times 1000/60 ms, in the window and headless alike;
// headless, advance(ms) runs whole frames without waiting. In the window,
// after a still frame with nothing due for a while (quietFrames()), the loop
// waits for input, a posted completion or the next timer, and counts the
// frames it slept through without running them.
//
// Stage, back to front: root (backdrop and app layers, with the scene layer
// first), then the overlay root for system alerts.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/AsyncQueue.h"
#include "platform/Display.h"
#include "platform/FileWriter.h"
#include "platform/Files.h"
#include "platform/Input.h"
#include "platform/Result.h"
#include "platform/Scenes.h"
#include "platform/System.h"
#include "platform/Timers.h"
#include "platform/Tweens.h"
#include "platform/audio/Audio.h"
#include "platform/audio/Recorder.h"
#include "platform/net/Http.h"
#include "platform/zip/Zip.h"

namespace engine {

class Backend;

struct RuntimeOptions {
    bool headless = true;
    std::string resourceDir = ".";
    std::string documentsDir;  // empty: the XDG data folder
    // Empty: a fresh folder under TMPDIR (or /tmp, see Files::temporaryRoot) named with the
    // process's mark (ProcessIdentity.h); those of runs gone are removed first.
    std::string temporaryDir;
    std::string appName = "fablorin";
    std::string title = "Fablorin";
    int windowWidth = 1280, windowHeight = 800;
    bool softwareRenderer = false;
};

class Runtime {
public:
    static constexpr float kWidth = 1280, kHeight = 800;
    static constexpr double kFrameMs = 1000.0 / 60.0;
    // The C heap is given back on a still frame, and at least every this many frames drawn or held
    // (five seconds).
    static constexpr int kTrimEveryFrames = 300;

    explicit Runtime(RuntimeOptions options);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    const RuntimeOptions& options() const { return options_; }
    bool headless() const { return options_.headless; }

    Group& stage() { return *stage_; }
    Group& sceneLayer() { return *sceneLayer_; }
    Group& overlayRoot() { return *overlay_; }
    Timers& timers() { return timers_; }
    Tweens& tweens() { return tweens_; }
    SceneController& scenes() { return *scenes_; }
    Input& input() { return *input_; }
    Files& files() { return *files_; }
    // Files replaced off the event loop with a window; at once, in order, headless.
    FileWriter& writer() { return *writer_; }
    System& system() { return *system_; }
    AsyncQueue& async() { return async_; }
    Backend& backend() { return *backend_; }

    // Milliseconds since start on the frame clock.
    double now() const { return now_; }
    long frameCount() const { return frames_; }
    // Frames that drew (the rest found the screen unchanged, or were held for pictures being decoded).
    long framesDrawn() const { return framesDrawn_; }

    void frame();
    // Runs whole frames until the clock has moved by at least ms.
    void advance(double ms);
    // Runs frames until pred holds or maxFrames ran; returns pred().
    bool runUntil(const std::function<bool()>& pred, long maxFrames);
    // Window loop: frames paced to real time until close or exit; returns the exit code.
    int run();
    bool finished() const { return system_->closeRequested() || system_->exitRequested(); }

    ListenerId addEnterFrame(std::function<void(double now)> fn);
    void removeEnterFrame(ListenerId id);
    // Runs fn once, on the next frame with nothing to draw (work that must not
    // slow the frames of a change), or half a second of frames from now when the
    // screen keeps moving (frames held for decodes not counted); a bound node that dies first cancels it.
    void whenStill(std::function<void()> fn, const std::shared_ptr<Node>& boundTo);
    static constexpr long kStillWaitFrames = 30;

    // After a still frame: how many coming frames would do nothing, up to the one before
    // the next timer is due (at most kLongestWaitMs of them). None while anything moves or
    // waits: tweens, enterFrame listeners, playing sprites or emitters, async work in
    // flight, work for a still frame, file writes, sounds that end by themselves, audio
    // decodes, or the backend's own work (pictures being decoded or made textures).
    // Posts are not counted: one wakes the wait, and the next frame runs it.
    int quietFrames() const;
    static constexpr double kLongestWaitMs = 250;
    // Counts up to n of those frames without running them (the window loop slept through
    // them); returns how many were counted.
    int skipQuietFrames(int n);

    // Draws the current frame and writes it as a PNG.
    Status screenshot(const std::string& path);

    // Injection helpers (tests and the driver): touch id 0 unless given.
    void touch(TouchEvent::Phase phase, float x, float y, int id = 0) { input_->touch(id, phase, x, y, now_); }
    void key(const std::string& name, KeyEvent::Phase phase) { input_->key(name, phase); }
    // Every touch in progress ends as cancelled (the window lost focus).
    void cancelTouches() { input_->cancelAll(now_); }

private:
    void runStillWork(bool still);

    RuntimeOptions options_;
    std::shared_ptr<Group> stage_, sceneLayer_, overlay_;
    Timers timers_;
    Tweens tweens_;
    AsyncQueue async_;
    std::unique_ptr<SceneController> scenes_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<Files> files_;
    std::unique_ptr<FileWriter> writer_;
    std::unique_ptr<System> system_;
    std::unique_ptr<Backend> backend_;
    std::vector<std::pair<ListenerId, std::function<void(double)>>> enterFrame_;
    struct StillWork {
        std::weak_ptr<Node> bound;
        std::function<void()> fn;
        long lastFrame = 0;
    };
    std::vector<StillWork> whenStill_;
    ListenerId nextListener_ = 1;
    double now_ = 0;
    long frames_ = 0;
    long framesDrawn_ = 0;
    long framesHeld_ = 0;           // frames held for pictures being decoded
    ShownState shown_;              // what the screen shows
    bool still_ = false;            // the last frame drew nothing
    bool heapTrimmed_ = false;      // the C heap given back since the last drawn frame
    int framesUntrimmed_ = 0;       // frames drawn or held since the C heap was last given back
    bool heldBefore_ = false;       // the last frame was held for pictures still being decoded
    bool stepping_ = false;         // a sprite plays or an emitter has particles
    bool ownsTemporary_ = false;

    // --- I/O services: audio, recording, downloads, archives. Headless: audio
    // and recording on the frame clock. Made after the backend, closed before it.
public:
    Audio& audio() { return *audio_; }
    Recorder& recorder() { return *recorder_; }
    Http& http() { return *http_; }
    Zip& zip() { return *zip_; }

private:
    void openIoServices();
    void closeIoServices();
    std::unique_ptr<Audio> audio_;
    std::unique_ptr<Recorder> recorder_;
    std::unique_ptr<Http> http_;
    std::unique_ptr<Zip> zip_;
    // --- end of I/O services
};

// The drawing and event side of the runtime: a window, or nothing (headless).
class Backend {
public:
    virtual ~Backend() = default;
    virtual void pumpEvents(Runtime& rt) = 0;
    // Draws and shows the frame; false when it was held (the screen keeps the frame before).
    virtual bool present(Runtime& rt) = 0;
    // A frame with nothing to draw: time for work done ahead.
    virtual void idle(Runtime&) {}
    // True once after the shown picture was lost (exposed, resized), and while
    // the frame drawn lacks pictures still being decoded.
    virtual bool takeRedrawRequest() { return false; }
    // Pictures still being decoded or made textures, or a redraw asked for.
    virtual bool hasWorkAhead() { return false; }
    // Waits up to ms real milliseconds; returns sooner when input arrives or
    // something is posted to the async queue (wake()).
    virtual void waitForInput(Runtime&, double ms) { (void)ms; }
    // Any thread: a waitForInput in progress returns.
    virtual void wake() {}
    virtual Status screenshot(Runtime& rt, const std::string& path) = 0;
    virtual bool realTime() const = 0;
    // Device pixels per logical pixel, for image variants.
    virtual float pixelScale() const = 0;
};

std::unique_ptr<Backend> makeHeadlessBackend();
std::unique_ptr<Backend> makeWindowBackend(const RuntimeOptions& options);

}  // namespace engine
