/*
 * Gives the runtime its two ways to show a stage: a real SDL window, or no window at all and a
 * software surface that exists for screenshots. The stage is laid out in 1280 by 800 logical
 * units; the window backend scales drawing up to its pixels and input back down to those units. In
 * the window, pumpEvents turns SDL events into touches and keys, present draws and spends leftover
 * time on textures, and waitForInput sleeps until input, a post or the timeout. wake may come from
 * another thread and ends that sleep. If no window or renderer can be had, the factory hands out
 * the headless backend instead.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/Files.h"
#include "platform/ImageCache.h"
#include "platform/Log.h"
#include "platform/Runtime.h"
#include "platform/render/Renderer.h"

namespace engine {
namespace {

void ensureSdl(Uint32 flags) {
    // With flags 0, as the headless backend passes, this is never true and no subsystem is started
    // here.
    if ((SDL_WasInit(flags) & flags) != flags) SDL_InitSubSystem(flags);
    if (!TTF_WasInit()) TTF_Init();
    static bool imgDone = false;
    if (!imgDone) {
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        imgDone = true;
    }
}

Status savePng(SDL_Renderer* r, int w, int h, const std::string& path) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return fail(SDL_GetError());
    // Reads whatever was last drawn to the renderer, so the caller draws first and does not
    // present in between.
    if (SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) != 0) {
        SDL_FreeSurface(s);
        return fail(std::string("cannot read pixels: ") + SDL_GetError());
    }
    // Opened with the app's file mode (IMG_SavePNG's fopen makes it 0666, which a default ACL keeps).
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kFileMode);
    FILE* out = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!out) {
        // Saved before close, which may overwrite errno.
        const int err = errno;
        // A failed fdopen does not take the descriptor over, so it is still ours to close.
        if (fd >= 0) ::close(fd);
        SDL_FreeSurface(s);
        return fail("cannot write " + path + ": " + std::strerror(err));
    }
    // SDL_TRUE hands the FILE to the RWops, and the 1 given to IMG_SavePNG_RW closes the RWops
    // whether or not saving works. Only when no RWops was made is the file closed by hand.
    SDL_RWops* rw = SDL_RWFromFP(out, SDL_TRUE);
    if (!rw) std::fclose(out);
    const int rc = rw ? IMG_SavePNG_RW(s, rw, 1) : -1;
    SDL_FreeSurface(s);
    if (rc != 0) return fail("cannot write " + path + ": " + IMG_GetError());
    return okStatus();
}

// Headless: no window; a software renderer on a surface, made on demand.
class HeadlessBackend final : public Backend {
public:
    HeadlessBackend() { ensureSdl(0); }
    ~HeadlessBackend() override {
        // Taken down in reverse order of making: the Renderer uses the SDL renderer, which draws
        // into the surface.
        renderer_.reset();
        if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
        if (surface_) SDL_FreeSurface(surface_);
    }
    void pumpEvents(Runtime&) override {}
    bool present(Runtime&) override { return true; }
    bool realTime() const override { return false; }
    float pixelScale() const override { return 1.0f; }
    Status screenshot(Runtime& rt, const std::string& path) override {
        if (!surface_) {
            surface_ = SDL_CreateRGBSurfaceWithFormat(0, 1280, 800, 32, SDL_PIXELFORMAT_ARGB8888);
            sdlRenderer_ = SDL_CreateSoftwareRenderer(surface_);
            if (!sdlRenderer_) return fail(std::string("no software renderer: ") + SDL_GetError());
            renderer_ = std::make_unique<Renderer>(sdlRenderer_, surface_);
            // A screenshot shows every picture that can be decoded, however long it takes.
            renderer_->setDecodeWait(ImageCache::kForever);
        }
        renderer_->draw(rt.stage(), &rt.overlayRoot(), 1, 1);
        return savePng(sdlRenderer_, 1280, 800, path);
    }

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
};

// OpenGL drawn by the CPU (Mesa's llvmpipe or softpipe): several times slower here than SDL's
// own software renderer for pictures and copies.
bool rasterisesOnCpu(SDL_Renderer* r) {
    SDL_RendererInfo info;
    // rfind at position 0 is a prefix test, so "opengl" and "opengles2" both pass. Other drivers
    // return false before any GL call is made.
    if (SDL_GetRendererInfo(r, &info) != 0 || !info.name || std::string_view(info.name).rfind("opengl", 0) != 0)
        return false;
    using GetString = const unsigned char* (*)(unsigned);
    // glGetString answers for the context current on this thread, which is why this is asked right
    // after the renderer is created.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned kGlRenderer = 0x1F01;
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    if (!name) return false;
    const std::string_view n(reinterpret_cast<const char*>(name));
    return n.find("llvmpipe") != std::string_view::npos || n.find("softpipe") != std::string_view::npos;
}

// A real window; mouse and fingers become touches, Escape and AC Back the back key.
class WindowBackend final : public Backend {
public:
    explicit WindowBackend(const RuntimeOptions& o) {
        ensureSdl(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        // Otherwise SDL also makes mouse events out of fingers, and one finger would arrive twice:
        // under its own id and as the mouse's touch 0.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.windowWidth,
                                   o.windowHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) {
            logLine("window", std::string("cannot open a window: ") + SDL_GetError());
            // renderer_ stays null, so ok() is false and makeWindowBackend falls back.
            return;
        }
        Uint32 flags = o.softwareRenderer ? SDL_RENDERER_SOFTWARE : (SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        sdl_ = SDL_CreateRenderer(window_, -1, flags);
        if (sdl_ && !o.softwareRenderer && rasterisesOnCpu(sdl_)) {
            SDL_DestroyRenderer(sdl_);
            sdl_ = nullptr;
        }
        // Reached both when the first renderer could not be made and when it was dropped for
        // drawing GL on the CPU.
        if (!sdl_) sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (sdl_) renderer_ = std::make_unique<Renderer>(sdl_);
        waitKind_ = waitKindOf(SDL_GetCurrentVideoDriver());
        // Gives (Uint32)-1 when no event number is free; wake() then pushes nothing.
        wakeEvent_ = SDL_RegisterEvents(1);
    }
    ~WindowBackend() override {
        renderer_.reset();
        if (sdl_) SDL_DestroyRenderer(sdl_);
        if (window_) SDL_DestroyWindow(window_);
    }
    bool ok() const { return renderer_ != nullptr; }
    bool realTime() const override { return true; }
    // One factor for both axes, taken from the longer side: an output of 2560 by 1600 gives 2.
    float pixelScale() const override {
        int w = 1280, h = 800;
        if (sdl_) SDL_GetRendererOutputSize(sdl_, &w, &h);
        return static_cast<float>(std::max(w, h)) / 1280.0f;
    }

    // Each axis is stretched on its own, so the stage fills the window whatever its shape: 1920 by
    // 800 pixels give 1.5 and 1. The renderer's output size is used because on a high-DPI screen
    // it is larger than the window size.
    void scale(float& sx, float& sy) const {
        int w = 1280, h = 800;
        if (sdl_) SDL_GetRendererOutputSize(sdl_, &w, &h);
        sx = static_cast<float>(w) / 1280.0f;
        sy = static_cast<float>(h) / 800.0f;
    }
    // Mouse events come in window units, not pixels, so this divides by the window size: in a 640
    // by 400 window a click at (320, 100) becomes (640, 200).
    Vec2 toLogical(float wx, float wy) const {
        int ww = 1280, wh = 800;
        SDL_GetWindowSize(window_, &ww, &wh);
        return {wx * 1280.0f / static_cast<float>(ww), wy * 800.0f / static_cast<float>(wh)};
    }

    void pumpEvents(Runtime& rt) override {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            switch (ev.type) {
                case SDL_QUIT: rt.system().requestClose(); break;
                case SDL_MOUSEBUTTONDOWN:
                    if (ev.button.button == SDL_BUTTON_LEFT) {
                        mouseDown_ = true;
                        const Vec2 p = toLogical(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y));
                        rt.touch(TouchEvent::Phase::Began, p.x, p.y, 0);
                        // Ctrl is read only at the press. Letting go of it during the drag changes
                        // nothing, so the second finger still gets its Ended.
                        mirrorDown_ = (SDL_GetModState() & KMOD_CTRL) != 0;
                        if (mirrorDown_) mirror(rt, TouchEvent::Phase::Began, p);
                    }
                    break;
                case SDL_MOUSEMOTION:
                    // loseTouches clears mouseDown_, so after a cancel the rest of the drag and
                    // its release are ignored until the next press.
                    if (mouseDown_) {
                        const Vec2 p = toLogical(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y));
                        rt.touch(TouchEvent::Phase::Moved, p.x, p.y, 0);
                        if (mirrorDown_) mirror(rt, TouchEvent::Phase::Moved, p);
                    }
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (ev.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                        mouseDown_ = false;
                        const Vec2 p = toLogical(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y));
                        rt.touch(TouchEvent::Phase::Ended, p.x, p.y, 0);
                        if (mirrorDown_) mirror(rt, TouchEvent::Phase::Ended, p);
                        mirrorDown_ = false;
                    }
                    break;
                case SDL_FINGERDOWN:
                case SDL_FINGERMOTION:
                case SDL_FINGERUP: {
                    const auto phase = ev.type == SDL_FINGERDOWN ? TouchEvent::Phase::Began
                                       : ev.type == SDL_FINGERUP ? TouchEvent::Phase::Ended
                                                                 : TouchEvent::Phase::Moved;
                    const int id = phase == TouchEvent::Phase::Began ? fingers_.down(ev.tfinger.fingerId)
                                                                     : fingers_.idOf(ev.tfinger.fingerId);
                    // Forgotten only after its id was looked up, since the Ended touch must carry
                    // the same id as its Began.
                    if (phase == TouchEvent::Phase::Ended) fingers_.up(ev.tfinger.fingerId);
                    // Finger positions arrive as fractions of the window, so they are multiplied
                    // up directly. Id 0 belongs to the mouse, and a finger without an id of its
                    // own is dropped.
                    if (id != 0) rt.touch(phase, ev.tfinger.x * 1280.0f, ev.tfinger.y * 800.0f, id);
                    break;
                }
                case SDL_WINDOWEVENT:
                    if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST || ev.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                        ev.window.event == SDL_WINDOWEVENT_HIDDEN)
                        loseTouches(rt);
                    // The shown picture is gone: draw again even if nothing changed.
                    if (ev.window.event == SDL_WINDOWEVENT_EXPOSED || ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                        ev.window.event == SDL_WINDOWEVENT_SHOWN || ev.window.event == SDL_WINDOWEVENT_RESTORED)
                        redraw_ = true;
                    break;
                case SDL_APP_WILLENTERBACKGROUND: loseTouches(rt); break;
                case SDL_KEYDOWN:
                case SDL_KEYUP:
                    if (ev.key.keysym.sym == SDLK_ESCAPE || ev.key.keysym.sym == SDLK_AC_BACK) {
                        // Holding the key repeats KEYDOWN; one press must give a single Down.
                        if (ev.type == SDL_KEYDOWN && ev.key.repeat) break;
                        rt.key("back", ev.type == SDL_KEYDOWN ? KeyEvent::Phase::Down : KeyEvent::Phase::Up);
                    }
                    if (!ev.key.repeat) tiltKey(rt, ev.key.keysym.sym, ev.type == SDL_KEYDOWN);
                    break;
                default: break;
            }
        }
    }
    // A frame that would show a picture still being decoded is held: the window keeps the one before.
    bool present(Runtime& rt) override {
        if (!renderer_) return true;
        float sx, sy;
        scale(sx, sy);
        const auto start = std::chrono::steady_clock::now();
        const bool drawn = renderer_->drawUnlessDecoding(rt.stage(), &rt.overlayRoot(), sx, sy);
        if (drawn) SDL_RenderPresent(sdl_);
        // Textures made ahead in what is left of a light frame, or of a held frame's share.
        const double budget = drawn ? kLightFrameMs : Renderer::kDefaultHeldShareMs;
        // The time includes SDL_RenderPresent, which can block for vsync. If drawing and
        // presenting took 5 ms, 7 of the 12 remain for prepare; at 12 or more nothing is prepared.
        const double spent = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (spent < budget) renderer_->prepare(budget - spent);
        return drawn;
    }
    void idle(Runtime&) override {
        if (renderer_) renderer_->prepare(kIdleWorkMs);
    }
    static constexpr double kLightFrameMs = 12, kIdleWorkMs = 4;
    bool takeRedrawRequest() override {
        // Reading clears redraw_, so each exposure is reported once, while waiting pictures are
        // reported again on every call until they are there. hasWorkAhead looks at the same state
        // without clearing it.
        return std::exchange(redraw_, false) || (renderer_ && renderer_->waitingForPictures());
    }
    bool hasWorkAhead() override {
        ImageCache& cache = ImageCache::instance();
        return redraw_ || (renderer_ && renderer_->waitingForPictures()) || cache.busy() || cache.prefetchedWaiting();
    }
    void waitForInput(Runtime& rt, double ms) override {
        // Fractions are cut off, so a wait under one millisecond returns at once.
        const int timeout = static_cast<int>(ms);
        if (timeout <= 0) return;
        switch (waitKind_) {
            case WaitKind::Events:
                // Set before the queue is checked, and the order matters: a post made before the
                // check is seen by hasPosts, and one made after it finds waiting_ true and pushes
                // the wake event. The other way round, a post between the two steps would leave
                // the loop asleep until the timeout.
                waiting_ = true;
                // With a null event SDL leaves what it found in its queue, for pumpEvents to
                // handle.
                if (!rt.async().hasPosts()) SDL_WaitEventTimeout(nullptr, timeout);
                waiting_ = false;
                break;
            case WaitKind::NoInput: rt.async().waitUntilPosted(timeout); break;
            case WaitKind::Polled: {
                const Uint64 end = SDL_GetTicks64() + static_cast<Uint64>(timeout);
                for (Uint64 t = SDL_GetTicks64(); t < end; t = SDL_GetTicks64()) {
                    // Sleeps in slices of at most 16 ms and looks at input between them: a 40 ms
                    // wait becomes about 16, 16 and 8. A post ends a slice at once.
                    if (rt.async().waitUntilPosted(static_cast<int>(std::min<Uint64>(end - t, kPollMs)))) return;
                    // SDL_HasEvents sees only what is already queued, so the driver has to be
                    // pumped first. The events stay queued for pumpEvents.
                    SDL_PumpEvents();
                    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
                }
                break;
            }
        }
    }
    void wake() override {
        // Only SDL's own wait needs the event; the other two kinds sleep on the queue's condition
        // variable, which a post signals itself. Pushing one for each post would just fill SDL's
        // queue.
        if (!waiting_ || wakeEvent_ == static_cast<Uint32>(-1)) return;
        SDL_Event ev{};
        ev.type = wakeEvent_;
        SDL_PushEvent(&ev);
    }
    Status screenshot(Runtime& rt, const std::string& path) override {
        if (!renderer_) return fail("no window");
        float sx, sy;
        scale(sx, sy);
        // As the headless one: every picture that can be decoded, however long it takes.
        renderer_->setDecodeWait(ImageCache::kForever);
        renderer_->draw(rt.stage(), &rt.overlayRoot(), sx, sy);
        // Put back so that ordinary frames do not block on decoding after a screenshot.
        renderer_->setDecodeWait(Renderer::kDefaultDecodeWaitMs);
        int w = 1280, h = 800;
        SDL_GetRendererOutputSize(sdl_, &w, &h);
        return savePng(sdl_, w, h, path);
    }

private:
    // How input reaches a waiting loop: SDL waits on the window system's events for some
    // video drivers (others it polls every millisecond, which costs more than frames at
    // 60 Hz: those are looked at once a frame), and some have no input at all.
    enum class WaitKind { Events, NoInput, Polled };
    static constexpr int kPollMs = 16;
    static WaitKind waitKindOf(const char* driver) {
        // A null driver name becomes an empty one and is treated as Polled.
        const std::string_view d = driver ? driver : "";
        if (d == "x11" || d == "wayland" || d == "windows" || d == "cocoa") return WaitKind::Events;
        if (d == "dummy" || d == "offscreen") return WaitKind::NoInput;
        return WaitKind::Polled;
    }

    // Touches in progress end as cancelled: no tap runs and focus goes.
    // Ctrl held at a mouse press adds a second finger mirrored about the
    // screen centre: dragging then pinches (out from the centre, or in).
    static constexpr int kMirrorFinger = -1;
    void mirror(Runtime& rt, TouchEvent::Phase phase, Vec2 p) {
        // A point reflection about the centre (640, 400): the mouse at (600, 300) puts the second
        // finger at (680, 500).
        rt.touch(phase, 1280.0f - p.x, 800.0f - p.y, kMirrorFinger);
    }
    // The arrow keys tilt the device while they are held.
    void tiltKey(Runtime& rt, SDL_Keycode key, bool down) {
        const float v = down ? 1.0f : 0.0f;
        Vec2 g = rt.input().gravity();
        if (key == SDLK_LEFT) g.x = -v;
        else if (key == SDLK_RIGHT) g.x = v;
        else if (key == SDLK_UP) g.y = -v;
        else if (key == SDLK_DOWN) g.y = v;
        else return;
        rt.input().tilt(g.x, g.y);
    }
    void loseTouches(Runtime& rt) {
        // The flags go down with the touches, so later motion or release events do not continue a
        // cancelled one.
        mouseDown_ = false;
        mirrorDown_ = false;
        fingers_.clear();
        rt.cancelTouches();
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    bool mouseDown_ = false;
    bool mirrorDown_ = false;  // the mouse press has its mirrored finger
    FingerIds fingers_;
    bool redraw_ = false;
    WaitKind waitKind_ = WaitKind::Polled;
    Uint32 wakeEvent_ = static_cast<Uint32>(-1);
    std::atomic<bool> waiting_{false};  // in SDL's wait: a post pushes wakeEvent_
};

}  // namespace

std::unique_ptr<Backend> makeHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }

std::unique_ptr<Backend> makeWindowBackend(const RuntimeOptions& options) {
    auto w = std::make_unique<WindowBackend>(options);
    if (!w->ok()) {
        logLine("window", "falling back to headless");
        return makeHeadlessBackend();
    }
    return w;
}

}  // namespace engine
