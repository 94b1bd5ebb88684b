// The window backend in a real window: needs a display (scripts/test starts a
// virtual one when there is none; tests/scripts/window.sh runs this under Xvfb
// too); skipped without one.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <thread>

#include "platform/render/Renderer.h"
#include "support/held_decodes.h"
#include "support/pixels.h"

using testsupport::Picture;
using testsupport::Rgba;

namespace {

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no display";
        rt = std::make_unique<engine::Runtime>(testsupport::windowOptions(docs, temp, 640, 400));
    }
    // The newest window of this process.
    static SDL_Window* window() {
        SDL_Window* found = nullptr;
        for (Uint32 id = 1; id < 200; ++id)
            if (SDL_Window* w = SDL_GetWindowFromID(id)) found = w;
        return found;
    }
    Picture shot() { return testsupport::shoot(*rt, dir); }
    // Sets the window to the logical size and runs frames until the system has done it.
    void resizeTo1280x800(SDL_Window* w) {
        SDL_SetWindowSize(w, 1280, 800);
        rt->runUntil(
            [w] {
                int ww = 0, wh = 0;
                SDL_GetWindowSize(w, &ww, &wh);
                return ww == 1280;
            },
            120);
    }

    testsupport::TempDir docs, temp, dir;
    std::unique_ptr<engine::Runtime> rt;
};

TEST_F(WindowTest, StretchFollowsTheWindowSize) {
    ASSERT_TRUE(rt->backend().realTime()) << "no window opened";
    auto r = engine::newRect(&rt->stage(), 640, 400, 200, 100);  // logical 540..740 x 350..450
    r->setFillColor(1, 0, 0);
    rt->frame();
    Picture p = shot();
    ASSERT_EQ(p.width(), 640);
    ASSERT_EQ(p.height(), 400);
    EXPECT_TRUE(p.at(320, 200).near({255, 0, 0}, 4)) << p.at(320, 200);
    EXPECT_TRUE(p.at(275, 180).near({255, 0, 0}, 4));
    EXPECT_TRUE(p.at(265, 200).near({0, 0, 0}, 4));

    SDL_Window* w = window();
    ASSERT_NE(w, nullptr);
    SDL_SetWindowSize(w, 1000, 500);
    ASSERT_TRUE(rt->runUntil(
        [w] {
            int ww = 0, wh = 0;
            SDL_GetWindowSize(w, &ww, &wh);
            return ww == 1000 && wh == 500;
        },
        120));
    rt->frame();
    p = shot();
    ASSERT_EQ(p.width(), 1000);
    ASSERT_EQ(p.height(), 500);
    // Stretched on both axes: 421.9..578.1 x 218.8..281.2.
    EXPECT_TRUE(p.at(500, 250).near({255, 0, 0}, 4)) << p.at(500, 250);
    EXPECT_TRUE(p.at(426, 222).near({255, 0, 0}, 4));
    EXPECT_TRUE(p.at(417, 250).near({0, 0, 0}, 4));
    EXPECT_TRUE(p.at(500, 214).near({0, 0, 0}, 4));

    // A click lands in logical coordinates after the resize.
    float gotX = -1, gotY = -1;
    r->addTouchListener([&](const engine::TouchEvent& e) {
        if (e.phase == engine::TouchEvent::Phase::Began) {
            gotX = e.x;
            gotY = e.y;
        }
        return true;
    });
    SDL_Event ev{};
    ev.type = SDL_MOUSEBUTTONDOWN;
    ev.button.windowID = SDL_GetWindowID(w);
    ev.button.button = SDL_BUTTON_LEFT;
    ev.button.state = SDL_PRESSED;
    ev.button.x = 500;
    ev.button.y = 250;
    SDL_PushEvent(&ev);
    rt->frame();
    EXPECT_NEAR(gotX, 640, 1);
    EXPECT_NEAR(gotY, 400, 1);
}

TEST_F(WindowTest, WindowScreenshotMatchesTheHeadlessOne) {
    ASSERT_TRUE(rt->backend().realTime()) << "no window opened";
    SDL_Window* w = window();
    ASSERT_NE(w, nullptr);
    resizeTo1280x800(w);
    const std::string file = testsupport::makePng(dir.file("q.png"), 40, 40, [](int x, int y) {
        return Rgba{x >= 20 ? 255 : 0, y >= 20 ? 255 : 0, 128};
    });
    auto build = [&](engine::Group& stage) {
        auto img = engine::newImageRect(&stage, file, 300, 300);
        img->x = 400;
        img->y = 400;
        img->rotation = 20;
        auto c = engine::newCircle(&stage, 900, 400, 120);
        c->fill = engine::Fill::gradient({1, 1, 0, 1}, {0, 0.5f, 1, 1}, engine::Fill::Direction::Right);
        auto t = engine::newText(&stage, "여우 小狐狸 cáo", 900, 650, 0, "", 40);
        t->fill = engine::Fill::solid({1, 1, 1, 1});
    };
    build(rt->stage());
    rt->frame();
    const Picture windowShot = shot();

    testsupport::HeadlessApp headless;
    build(headless->stage());
    const Picture headlessShot = testsupport::shoot(*headless, dir, "headless.png");
    ASSERT_EQ(windowShot.width(), headlessShot.width());
    // The two renderers may differ at edges; inside shapes they agree.
    // Quarter centres of the turned image, inside the circle, and the empty corner.
    const std::pair<int, int> spots[] = {{355, 304}, {445, 496}, {496, 355}, {304, 445},
                                         {800, 400}, {1000, 400}, {900, 300}, {100, 100}};
    for (auto [x, y] : spots)
        EXPECT_TRUE(windowShot.at(x, y).near(headlessShot.at(x, y), 12))
            << x << "," << y << ": " << windowShot.at(x, y) << " vs " << headlessShot.at(x, y);
    // Screen: 1 - (1 - 200/255) x (1 - 128/255) = 227 on a renderer with custom blending
    // (the window's), added (255) on the software one.
    auto base = engine::newRect(&rt->stage(), 100, 700, 100, 100);
    base->fill = engine::Fill::solid({200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1});
    auto top = engine::newRect(&rt->stage(), 100, 700, 50, 50);
    top->fill = engine::Fill::solid({0.5f, 1, 1, 1});
    top->blend = engine::BlendMode::Screen;
    rt->frame();
    const Picture screened = shot();
    const Rgba got = screened.at(100, 700);
    SDL_RendererInfo info{};
    ASSERT_EQ(SDL_GetRendererInfo(SDL_GetRenderer(w), &info), 0);
    const bool software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    EXPECT_TRUE(got.near(software ? Rgba{255, 255, 255} : Rgba{227, 255, 255}, 2)) << info.name << " " << got;
    // Text is drawn in the window too.
    EXPECT_GT(windowShot.inkCount(700, 610, 1100, 690, {0, 0, 0}), 300);
}

// Curly quotes about Latin words are set in the Latin face: “a” is drawn as wide as "a"
// (the CJK face's are full width, about twice as wide).
TEST_F(WindowTest, CurlyQuotesAreDrawnAsWideAsStraightOnes) {
    ASSERT_TRUE(rt->backend().realTime()) << "no window opened";
    SDL_Window* w = window();
    ASSERT_NE(w, nullptr);
    resizeTo1280x800(w);
    struct Pair {
        const char* curly;
        const char* straight;
    };
    const Pair pairs[] = {{"“a”", "\"a\""}, {"“Ồ!”", "\"Ồ!\""}};
    for (const float size : {23.0f, 30.0f})  // the sizes books set text in
        for (const auto& p : pairs) {
            SCOPED_TRACE(std::string(p.curly) + " " + std::to_string(size));
            auto curly = engine::newText(&rt->stage(), p.curly, 100, 200, 0, "", size);
            auto straight = engine::newText(&rt->stage(), p.straight, 100, 500, 0, "", size);
            for (auto* t : {curly.get(), straight.get()}) {
                t->anchorX = t->anchorY = 0;
                t->fill = engine::Fill::solid({1, 1, 1, 1});
            }
            EXPECT_NEAR(curly->measuredWidth(), straight->measuredWidth(), 2.0f);
            rt->frame();
            const Picture p2 = shot();
            ASSERT_EQ(p2.width(), 1280);
            // The ink's extent: from the first column with ink to the last.
            auto extent = [&](int y0, int h) {
                int first = -1, last = -1;
                for (int x = 90; x < 600; ++x)
                    if (p2.inkCount(x, y0, x + 1, y0 + h, {0, 0, 0}, 60) > 0) {
                        if (first < 0) first = x;
                        last = x;
                    }
                return last - first;
            };
            const int h = static_cast<int>(curly->measuredHeight());
            EXPECT_NEAR(extent(200, h), extent(500, h), 2);
            curly->removeSelf();
            straight->removeSelf();
        }
}

}  // namespace

namespace {

// Ctrl held at a mouse press adds a second finger mirrored about the screen
// centre; the arrow keys tilt the device while they are held.
TEST_F(WindowTest, CtrlAddsAMirroredFingerAndArrowsTilt) {
    ASSERT_TRUE(rt->backend().realTime()) << "no window opened";
    auto surface = engine::newRect(&rt->stage(), 640, 400, 1280, 800);
    std::map<int, engine::Vec2> began;
    surface->addTouchListener([&](const engine::TouchEvent& e) {
        if (e.phase == engine::TouchEvent::Phase::Began) began[e.id] = {e.x, e.y};
        return true;
    });
    SDL_Window* w = window();
    ASSERT_NE(w, nullptr);
    SDL_SetModState(KMOD_LCTRL);
    SDL_Event ev{};
    ev.type = SDL_MOUSEBUTTONDOWN;
    ev.button.windowID = SDL_GetWindowID(w);
    ev.button.button = SDL_BUTTON_LEFT;
    ev.button.state = SDL_PRESSED;
    ev.button.x = 160;  // logical (320, 200) in the 640 x 400 window
    ev.button.y = 100;
    SDL_PushEvent(&ev);
    rt->frame();
    SDL_SetModState(KMOD_NONE);
    ASSERT_EQ(began.size(), 2u);
    EXPECT_NEAR(began[0].x, 320, 1);
    const engine::Vec2 mirrored = began.rbegin()->first == 0 ? began.begin()->second : began.rbegin()->second;
    EXPECT_NEAR(mirrored.x, 960, 1);
    EXPECT_NEAR(mirrored.y, 600, 1);
    ev.type = SDL_MOUSEBUTTONUP;
    ev.button.state = SDL_RELEASED;
    SDL_PushEvent(&ev);
    rt->frame();
    EXPECT_EQ(rt->input().activeTouches(), 0u);

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = SDL_GetWindowID(w);
    key.key.keysym.sym = SDLK_LEFT;
    SDL_PushEvent(&key);
    rt->frame();
    EXPECT_FLOAT_EQ(rt->input().gravity().x, -1);
    key.type = SDL_KEYUP;
    SDL_PushEvent(&key);
    rt->frame();
    EXPECT_FLOAT_EQ(rt->input().gravity().x, 0);
}

TEST_F(WindowTest, AStillWindowWaitsForTheNextTimerAndAPostOnTheFrameClock) {
    ASSERT_TRUE(rt->backend().realTime()) << "no window opened";
    engine::newRect(&rt->stage(), 640, 400, 100, 100);
    std::thread worker;
    double firedAt = -1, postedAt = -1;
    const double set = rt->now();
    rt->timers().after(300, [&] {
        firedAt = rt->now();
        // With nothing due, the loop waits until the post arrives.
        worker = std::thread([this, &postedAt] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            rt->async().post([this, &postedAt] {
                postedAt = rt->now();
                rt->system().exitNow(3);
            });
        });
    });
    EXPECT_EQ(rt->run(), 3);
    if (worker.joinable()) worker.join();
    EXPECT_NEAR(firedAt, set + 300, 1e-6);  // the frames waited through are counted, none past the tick
    EXPECT_GT(postedAt, firedAt);
}

// A screenshot shows every picture that can be decoded, also one decoded long after a frame's
// wait for it would have ended.
TEST_F(WindowTest, AScreenshotWaitsForAPictureDecodedSlowerThanAFrameWaits) {
    ASSERT_TRUE(rt->backend().realTime()) << "no window opened";
    testsupport::HeldDecodes held;
    const Rgba blue{0, 0, 255, 255};
    auto img = engine::newImageRect(&rt->stage(), testsupport::makePng(dir.file("late.png"), 32, 32, [blue](int, int) {
                                        return blue;
                                    }),
                                    400, 400);
    img->x = 640;
    img->y = 400;
    std::thread later([&held] {
        std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(4 * engine::Renderer::kDefaultDecodeWaitMs)));
        held.release();
    });
    const Picture p = shot();
    later.join();
    ASSERT_TRUE(p.ok());
    EXPECT_TRUE(p.at(320, 200).near(blue, 4)) << p.at(320, 200);
}

}  // namespace

// Frames held for a picture being decoded belong to the change: work for a still screen does not
// count them among its half second of moving frames.
TEST_F(WindowTest, FramesHeldForADecodeDoNotHurryWorkForAStillScreen) {
    ASSERT_TRUE(rt->backend().realTime()) << "no window opened";
    auto held = std::make_unique<testsupport::HeldDecodes>();
    rt->frame();
    auto img = engine::newImageRect(&rt->stage(), testsupport::makePng(dir.file("slow.png"), 32, 32, [](int, int) {
                                        return Rgba{0, 0, 255, 255};
                                    }),
                                    100, 100);
    int ran = 0;
    rt->whenStill([&ran] { ++ran; }, img);
    const long drawn = rt->framesDrawn();
    for (long i = 0; i < engine::Runtime::kStillWaitFrames + 5; ++i) rt->frame();
    const bool kept = rt->framesDrawn() == drawn;  // else the hold ran out first (a slow machine)
    held.reset();
    if (kept) {
        EXPECT_EQ(ran, 0);
    }
    ASSERT_TRUE(rt->runUntil([&] { return ran == 1; }, 10));
    EXPECT_GT(rt->framesDrawn(), drawn);
}
