#include "platform/Runtime.h"

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>
#include <utility>

#include "platform/ImageCache.h"
#include "platform/Log.h"
#include "platform/Particles.h"
#include "platform/PixelMemory.h"
#include "platform/ProcessIdentity.h"
#include "platform/QuitSignals.h"
#include "platform/RunFolder.h"
#include "platform/audio/CaptureRecorder.h"
#include "platform/audio/HeadlessAudio.h"
#include "platform/audio/HeadlessRecorder.h"
#include "platform/audio/MixerAudio.h"
#include "platform/render/Fonts.h"

namespace engine {

namespace {
// The sprites and particle emitters of the subtree, which step with every frame.
void collectStepping(const NodePtr& n, std::vector<NodePtr>& out) {
    if (n->kind() == NodeKind::Sprite || n->kind() == NodeKind::Particles) out.push_back(n);
    if (n->isGroup())
        for (const NodePtr& c : static_cast<const Group&>(*n).children()) collectStepping(c, out);
}

// Runtimes alive in this process; the last one closes the fonts.
int g_liveRuntimes = 0;

// The process's own temporary folder, named and marked as its run's (RunFolder.h); those of
// runs gone are removed first. (The app has checked that a temporary folder can be used
// before it makes a runtime.)
std::string makeTemporaryDir(const std::string& appName) {
    const Result<std::string> found = Files::temporaryRoot();
    const std::string root = found ? found.value() : "/tmp";
    for (const runFolder::Removal& r : runFolder::removeLeft(root, appName))
        logLine("runtime", r.error.empty() ? "removed " + r.path + ", left by a run that was cut short"
                                           : "cannot remove " + r.path + ", left by a run that was cut short: " + r.error);
    const std::string made = runFolder::make(root, appName);
    return made.empty() ? root + "/" + appName + "-" + processIdentity::own() : made;
}
}  // namespace

Runtime::Runtime(RuntimeOptions options) : options_(std::move(options)) {
    pixelMemory::install();
    stage_ = newGroup();
    stage_->name = "stage";
    sceneLayer_ = newGroup(stage_.get());
    sceneLayer_->name = "scenes";
    overlay_ = newGroup();
    overlay_->name = "overlay";

    if (options_.temporaryDir.empty()) {
        options_.temporaryDir = makeTemporaryDir(options_.appName);
        ownsTemporary_ = true;
    }
    if (options_.documentsDir.empty()) {
        // The app names its documents folder; a runtime without one keeps them with its temporaries.
        const Result<std::string> d = Files::defaultDocumentsDir(options_.appName);
        options_.documentsDir = d ? d.value() : options_.temporaryDir + "/documents";
    }
    files_ = std::make_unique<Files>(options_.resourceDir, options_.documentsDir, options_.temporaryDir);
    scenes_ = std::make_unique<SceneController>(*sceneLayer_, tweens_, kWidth, kHeight);
    input_ = std::make_unique<Input>(*stage_);
    input_->overlayRoot = overlay_.get();
    system_ = std::make_unique<System>(*overlay_, kWidth, kHeight);
    system_->info.language = System::localeLanguageFromEnvironment();
    backend_ = options_.headless ? makeHeadlessBackend() : makeWindowBackend(options_);
    writer_ = std::make_unique<FileWriter>(backend_->realTime());
    async_.setWakeUp([backend = backend_.get()] { backend->wake(); });
    openIoServices();
    ++g_liveRuntimes;
}

Runtime::~Runtime() {
    // Scenes first: their hide and destroy may still use timers and files.
    scenes_->removeAll();
    closeIoServices();
    writer_.reset();  // every write asked for is done
    async_.setWakeUp(nullptr);
    backend_.reset();
    if (--g_liveRuntimes == 0) closeFonts();
    if (ownsTemporary_) {
        std::error_code ec;
        std::filesystem::remove_all(options_.temporaryDir, ec);
    }
}

namespace {

// A page change frees thousands of small blocks (the tree left, text textures, layouts) among
// ones still in use: the holes stay resident (some 5 MB after a walk of every page of the
// sample library). Only a trim gives their pages back: about 0.4 ms, on a still frame with
// nothing ahead to fill them again, once until the next frame drawn.
void giveBackHeap() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace

void Runtime::frame() {
    if (const int sig = quitSignals::pending(); sig != 0 && !system_->exitRequested()) {
        logLine("runtime", "signal " + std::to_string(sig) + ": quitting");
        system_->exitNow(128 + sig);
        return;
    }
    ++frames_;
    now_ = static_cast<double>(frames_) * kFrameMs;
    backend_->pumpEvents(*this);
    timers_.update(now_);
    tweens_.update(now_);
    audio_->update(now_);  // I/O services: audio ends go through the queue below
    if (!backend_->realTime() && async_.jobsInFlight() > 0) async_.waitForPost(5);
    async_.drain();
    writer_->report();
    auto listeners = enterFrame_;
    for (auto& [id, fn] : listeners) fn(now_);
    // Collected first, as a step may change the tree; a walk that copies nothing, as it runs every frame.
    thread_local std::vector<NodePtr> stepping;
    stepping.clear();
    if (Node::steppingAlive() > 0) collectStepping(stage_, stepping);
    stepping_ = false;
    for (const NodePtr& n : stepping) {
        if (n->kind() == NodeKind::Sprite) {
            auto& sprite = static_cast<Sprite&>(*n);
            sprite.update(kFrameMs);
            stepping_ = stepping_ || sprite.isPlaying();
        } else {
            auto& emitter = static_cast<ParticleEmitter&>(*n);
            emitter.update(kFrameMs);
            stepping_ = stepping_ || emitter.emitting() || emitter.liveCount() > 0;
        }
    }
    stepping.clear();
    // Image files replaced on disk show through the cache's generation.
    const bool changed = shown_.update({stage_.get(), overlay_.get()}, ImageCache::instance().generation());
    const bool lost = backend_->takeRedrawRequest();
    const bool draw = changed || lost || framesDrawn_ == 0;
    const bool presented = draw && backend_->present(*this);
    if (presented) ++framesDrawn_;
    else if (draw) ++framesHeld_;
    still_ = !draw;
    runStillWork(!draw);
    if (!draw) backend_->idle(*this);
    if (draw) {
        heapTrimmed_ = false;
        ++framesUntrimmed_;
    }
    // On a still frame; or, when none comes (pages changed one after another, a page that keeps
    // moving), every few seconds of frames drawn, else the holes of every page left stay
    // resident. Never while a page is entered (a frame held for its pictures, or the first drawn
    // after them): its textures would fault in again the pages just given back.
    const bool held = draw && !presented;
    const bool stillTrim = !draw && !heapTrimmed_ && !backend_->hasWorkAhead() && async_.jobsInFlight() == 0;
    if (stillTrim || (framesUntrimmed_ >= kTrimEveryFrames && !held && !heldBefore_)) {
        giveBackHeap();
        heapTrimmed_ = !draw;
        framesUntrimmed_ = 0;
    }
    heldBefore_ = held;
}

int Runtime::quietFrames() const {
    if (!still_ || stepping_ || !enterFrame_.empty() || !whenStill_.empty() || tweens_.liveCount() > 0) return 0;
    // The frames before the first whose clock reaches the next tick (timers allow 1e-6 ms).
    const double quiet = std::min(timers_.nextDue() - now_, kLongestWaitMs);
    const int frames = std::max(0, static_cast<int>(std::ceil((quiet - 1e-6) / kFrameMs)) - 1);
    if (frames == 0 || async_.jobsInFlight() > 0 || !writer_->idle() || audio_->hasFinitePlays() ||
        audio_->decodeCounts().running > 0 || backend_->hasWorkAhead())
        return 0;
    return frames;
}

int Runtime::skipQuietFrames(int n) {
    n = std::clamp(n, 0, quietFrames());
    frames_ += n;
    now_ = static_cast<double>(frames_) * kFrameMs;
    // The timers' clock follows; none is due in these frames.
    if (n > 0) timers_.update(now_);
    return n;
}

void Runtime::whenStill(std::function<void()> fn, const std::shared_ptr<Node>& boundTo) {
    whenStill_.push_back({boundTo, std::move(fn), frames_ - framesHeld_ + kStillWaitFrames});
}

void Runtime::runStillWork(bool still) {
    std::vector<StillWork> due;
    std::erase_if(whenStill_, [&](StillWork& w) {
        if (!still && frames_ - framesHeld_ < w.lastFrame) return false;
        due.push_back(std::move(w));
        return true;
    });
    for (auto& w : due)
        if (auto n = w.bound.lock(); n && n->alive()) w.fn();
}

void Runtime::advance(double ms) {
    const double target = now_ + ms - 1e-6;
    while (now_ < target && !system_->exitRequested()) frame();
}

bool Runtime::runUntil(const std::function<bool()>& pred, long maxFrames) {
    for (long i = 0; i < maxFrames && !pred(); ++i) {
        if (system_->exitRequested()) break;
        frame();
    }
    return pred();
}

int Runtime::run() {
    using clock = std::chrono::steady_clock;
    const auto frameDur = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double, std::milli>(kFrameMs));
    auto next = clock::now();
    while (!finished()) {
        frame();
        if (!backend_->realTime()) continue;
        next += frameDur;
        if (const int quiet = quietFrames(); quiet > 0) {
            // Nothing due before frame next + quiet: wait for it, or for input or a completion.
            const auto due = next + frameDur * quiet;
            backend_->waitForInput(*this, std::chrono::duration<double, std::milli>(due - clock::now()).count());
            const auto nowT = clock::now();
            if (nowT > next) next += frameDur * skipQuietFrames(static_cast<int>((nowT - next) / frameDur));
        }
        const auto nowT = clock::now();
        if (next > nowT) std::this_thread::sleep_until(next);
        else if (nowT - next > frameDur * 10) next = nowT;  // fell far behind: do not race
    }
    return system_->exitCode();
}

ListenerId Runtime::addEnterFrame(std::function<void(double)> fn) {
    enterFrame_.emplace_back(nextListener_, std::move(fn));
    return nextListener_++;
}

void Runtime::removeEnterFrame(ListenerId id) {
    std::erase_if(enterFrame_, [id](const auto& e) { return e.first == id; });
}

// --- I/O services
void Runtime::openIoServices() {
    auto clock = [this] { return now_; };
    if (!options_.headless) audio_ = MixerAudio::open(async_);
    if (!audio_) audio_ = std::make_unique<HeadlessAudio>(async_, clock);
    if (options_.headless) recorder_ = std::make_unique<HeadlessRecorder>(clock);
    else recorder_ = std::make_unique<CaptureRecorder>();
    http_ = std::make_unique<Http>(async_);
    zip_ = std::make_unique<Zip>(async_);
}

void Runtime::closeIoServices() {
    // Workers first: they may write into the temporary folder removed below.
    zip_.reset();
    http_.reset();
    recorder_.reset();
    audio_.reset();
}
// --- end of I/O services

Status Runtime::screenshot(const std::string& path) { return backend_->screenshot(*this, path); }

}  // namespace engine
