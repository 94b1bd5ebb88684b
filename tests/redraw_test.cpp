// The runtime draws a frame only when something on screen changed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/pixels.h"
#include "support/test_support.h"

namespace {

struct Screen {
    testsupport::HeadlessApp app;
    std::shared_ptr<engine::Group> group;
    std::shared_ptr<engine::Container> box;
    std::shared_ptr<engine::Rect> rect;
    std::shared_ptr<engine::Image> image;
    std::shared_ptr<engine::Text> text;
    std::shared_ptr<engine::Line> line;
    std::shared_ptr<engine::Sprite> sprite;
    std::shared_ptr<engine::Group> hidden;
    std::shared_ptr<engine::Rect> underHidden;
    std::string red, blue;

    Screen() {
        red = testsupport::makePng(app.docs.file("red.png"), 4, 4, [](int, int) { return testsupport::Rgba{255, 0, 0}; });
        blue = testsupport::makePng(app.docs.file("blue.png"), 8, 4, [](int, int) { return testsupport::Rgba{0, 0, 255}; });
        engine::Group& stage = app->stage();
        group = engine::newGroup(&stage);
        box = engine::newContainer(group.get(), 200, 200);
        rect = engine::newRect(box.get(), 10, 10, 50, 50);
        image = engine::newImageRect(group.get(), red, 40, 40);
        text = engine::newText(group.get(), "hello", 300, 300, 0, "", 20);
        line = engine::newLine(group.get(), {{0, 0}, {100, 100}}, 3, {0, 0, 0, 1});
        sprite = engine::newSprite(group.get(), {blue, 4, 4, 2, 2}, {});
        hidden = engine::newGroup(&stage);
        hidden->isVisible = false;
        underHidden = engine::newRect(hidden.get(), 0, 0, 10, 10);
        app->advance(100);
    }
    long drawnAfter(double ms) {
        const long before = app->framesDrawn();
        app->advance(ms);
        return app->framesDrawn() - before;
    }
};

// Resident bytes of this process.
std::size_t residentBytes() {
    std::ifstream in("/proc/self/statm");
    std::size_t size = 0, resident = 0;
    in >> size >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace

TEST(Redraw, AStillScreenDrawsNothingAndEachKindOfChangeDrawsOneFrame) {
    Screen s;
    EXPECT_EQ(s.drawnAfter(2000), 0);
    const std::vector<std::pair<std::string, std::function<void()>>> changes = {
        {"x", [&] { s.rect->x += 1; }},
        {"scale", [&] { s.group->xScale = 2; }},
        {"rotation", [&] { s.image->rotation = 10; }},
        {"alpha", [&] { s.rect->alpha = 0.5f; }},
        {"anchor", [&] { s.text->anchorX = 0; }},
        {"fill", [&] { s.rect->setFillColor(0, 1, 0); }},
        {"stroke", [&] { s.rect->strokeWidth = 2; }},
        {"corner offset", [&] { s.image->path.x1 = 4; }},
        {"corner radius", [&] { s.rect->cornerRadius = 5; }},
        {"image file", [&] { s.image->file = s.blue; }},
        {"filter", [&] { s.image->filter = engine::FilterKind::Sepia; }},
        {"text", [&] { s.text->setText("world"); }},
        {"font size", [&] { s.text->setFontSize(30); }},
        {"line points", [&] { s.line->points.push_back({50, 0}); }},
        {"container size", [&] { s.box->width = 100; }},
        {"pivot", [&] { s.group->pivot = {5, 5}; }},
        {"mask", [&] { s.group->setMask(s.red, 4, 4); }},
        {"mask place", [&] { s.group->mask->x = 30; }},
        {"sprite frame", [&] { s.sprite->setFrame(2); }},
        {"order", [&] { s.rect->toBack(); s.image->toBack(); }},
        {"insert", [&] { engine::newCircle(s.group.get(), 5, 5, 5); }},
        {"remove", [&] { s.text->removeSelf(); }},
        {"show", [&] { s.hidden->isVisible = true; }},
        {"hide", [&] { s.group->isVisible = false; }},
        {"overlay", [&] { engine::newRect(&s.app->overlayRoot(), 0, 0, 5, 5); }},
    };
    for (const auto& [name, change] : changes) {
        change();
        EXPECT_EQ(s.drawnAfter(500), 1) << name;
    }
}

TEST(Redraw, AStillFrameAfterADrawnOneGivesTheHeapsFreedPagesBack) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps what is freed";
#endif
    Screen s;
    // Small blocks freed among ones still in use, as a page change leaves them: holes the C
    // library keeps, resident, since none is at the top of the heap.
    constexpr std::size_t kBlock = 16 << 10, kBlocks = 2048;
    std::vector<std::unique_ptr<char[]>> blocks(kBlocks);
    for (auto& b : blocks) {
        b.reset(new char[kBlock]);
        std::memset(b.get(), 1, kBlock);
    }
    for (std::size_t i = 0; i < kBlocks; ++i)
        if (i % 32 != 31) blocks[i].reset();
    const std::size_t before = residentBytes();
    s.rect->x += 1;
    EXPECT_EQ(s.drawnAfter(500), 1);
    EXPECT_LT(residentBytes() + kBlocks * kBlock / 2, before);
}

TEST(Redraw, ChangesNobodyCanSeeDrawNothing) {
    Screen s;
    s.underHidden->x = 40;                  // inside a hidden group
    s.rect->x = s.rect->x;                  // written, not changed
    s.text->setText("hello");
    s.group->name = "renamed";              // not drawn
    s.rect->isHitTestable = true;
    s.rect->addTapListener([](const engine::TapEvent&) { return true; });
    EXPECT_EQ(s.drawnAfter(500), 0);
    s.image->alpha = 0;
    EXPECT_EQ(s.drawnAfter(100), 1);
    s.image->x = 999;  // fully transparent: not seen
    s.image->file = s.blue;
    EXPECT_EQ(s.drawnAfter(100), 0);
}

TEST(Redraw, TweensTimersTouchesAndSpritesDrawWhileTheyChangeTheScreen) {
    Screen s;
    // A tween draws every frame it moves, then nothing.
    s.app->tweens().to(s.rect, {.x = 300}, {.time = 500});
    EXPECT_GE(s.drawnAfter(500), 29);
    EXPECT_EQ(s.drawnAfter(1000), 0);

    // A repeating timer that changes nothing draws nothing; one that changes a colour draws once.
    int ticks = 0;
    s.app->timers().every(10, [&] { ++ticks; }, 0);
    s.app->timers().after(200, [&] { s.rect->setFillColor(0, 0, 1); });
    EXPECT_EQ(s.drawnAfter(1000), 1);
    EXPECT_GT(ticks, 50);

    // A touch whose listener changes the screen draws; a touch that changes nothing does not.
    s.rect->x = 100;
    s.rect->y = 100;
    s.app->advance(50);
    s.rect->addTouchListener([&](const engine::TouchEvent& e) {
        if (e.phase == engine::TouchEvent::Phase::Began) s.rect->alpha = 0.3f;
        return true;
    });
    s.app->touch(engine::TouchEvent::Phase::Began, 100, 100);
    EXPECT_EQ(s.drawnAfter(100), 1);
    s.app->touch(engine::TouchEvent::Phase::Ended, 100, 100);
    EXPECT_EQ(s.drawnAfter(100), 0);

    // A playing sprite draws each time its picture changes: two frames a second.
    s.sprite->play();
    EXPECT_EQ(s.drawnAfter(1000), 2);
    s.sprite->pause();
    EXPECT_EQ(s.drawnAfter(1000), 0);
}

TEST(Redraw, WorkForAStillScreenWaitsForOneOrHalfASecondOfMovingFrames) {
    Screen s;
    int ran = 0;
    s.app->whenStill([&] { ++ran; }, s.group);
    s.rect->x += 1;  // this frame draws: the work waits
    s.app->frame();
    EXPECT_EQ(ran, 0);
    s.app->frame();  // nothing changed
    EXPECT_EQ(ran, 1);
    s.app->advance(1000);
    EXPECT_EQ(ran, 1);  // once

    // A screen that keeps moving gets the work after half a second of frames.
    s.app->whenStill([&] { ++ran; }, s.group);
    long frames = 0;
    while (ran == 1 && frames < 100) {
        s.rect->x += 1;
        s.app->frame();
        ++frames;
    }
    EXPECT_EQ(frames, engine::Runtime::kStillWaitFrames);

    // Bound to a node that goes first: never run.
    auto gone = engine::newRect(s.group.get(), 0, 0, 5, 5);
    s.app->whenStill([&] { ++ran; }, gone);
    gone->removeSelf();
    gone.reset();
    s.app->advance(1000);
    EXPECT_EQ(ran, 2);
}

TEST(Redraw, TheRecordOfWhatIsShownFollowsEveryFactAndItsLength) {
    Screen s;
    engine::ShownState shown;
    auto update = [&] { return shown.update({&s.app->stage(), &s.app->overlayRoot()}, 0); };
    EXPECT_TRUE(update());  // nothing recorded yet
    EXPECT_FALSE(update());
    s.text->setText("world");  // a text of the same length
    EXPECT_TRUE(update());
    EXPECT_FALSE(update());
    auto last = engine::newRect(&s.app->overlayRoot(), 0, 0, 5, 5);
    EXPECT_TRUE(update());
    last->removeSelf();  // the record gets shorter
    EXPECT_TRUE(update());
    EXPECT_FALSE(update());
    EXPECT_TRUE(shown.update({&s.app->stage(), &s.app->overlayRoot()}, 1));  // what else drawing depends on
}

TEST(Redraw, AStillScreenIsQuietUntilTheNextTimerAndOnlyWhenNothingElseWaits) {
    Screen s;
    // Nothing due: the longest wait, a quarter of a second (15 frames, the last one run).
    const int kLongest = static_cast<int>(std::lround(engine::Runtime::kLongestWaitMs / engine::Runtime::kFrameMs));
    EXPECT_EQ(s.app->quietFrames(), kLongest - 1);

    const std::vector<std::pair<std::string, std::function<std::function<void()>()>>> busy = {
        {"a frame that drew", [&] { s.rect->x += 1; return [] {}; }},
        {"a tween", [&] { auto h = s.app->tweens().to(s.rect, {.x = 300}, {.time = 5000}); return [&, h] { s.app->tweens().cancel(h); }; }},
        {"an enterFrame listener", [&] { auto id = s.app->addEnterFrame([](double) {}); return [&, id] { s.app->removeEnterFrame(id); }; }},
        {"a playing sprite", [&] { s.sprite->play(); return [&] { s.sprite->pause(); }; }},
        {"work for a still frame", [&] { s.app->whenStill([&] { s.app->whenStill([] {}, s.group); }, s.group); return [] {}; }},
        {"async work in flight", [&] { s.app->async().jobStarted(); return [&] { s.app->async().jobFinished(); }; }},
        {"a timer due next frame", [&] { auto h = s.app->timers().every(10, [] {}); return [&, h] { s.app->timers().cancel(h); }; }},
    };
    for (const auto& [name, start] : busy) {
        const auto stop = start();
        s.app->frame();
        EXPECT_EQ(s.app->quietFrames(), 0) << name;
        EXPECT_EQ(s.app->skipQuietFrames(10), 0) << name;
        stop();
        s.app->advance(100);
        EXPECT_EQ(s.app->quietFrames(), kLongest - 1) << name;
    }

    // A paused timer is not due; a timer bound to a node that went is not either.
    auto paused = s.app->timers().every(10, [] {});
    s.app->timers().pause(paused);
    auto gone = engine::newRect(s.group.get(), 0, 0, 5, 5);
    s.app->timers().every(10, [] {}, 0, gone);
    gone->removeSelf();
    s.app->advance(100);
    EXPECT_EQ(s.app->quietFrames(), kLongest - 1);
}

TEST(Redraw, FramesSkippedWhileQuietBringTheClockToATimerInTime) {
    Screen s;
    const double start = s.app->now();
    double firedAt = -1;
    s.app->timers().after(100, [&] { firedAt = s.app->now(); });
    s.app->frame();
    // Five frames to the tick: the four before it do nothing, and the fifth fires it.
    EXPECT_EQ(s.app->quietFrames(), 4);
    EXPECT_EQ(s.app->skipQuietFrames(1000), 4);  // never past the frame before the tick
    EXPECT_NEAR(s.app->now(), start + 100 - engine::Runtime::kFrameMs, 1e-6);
    EXPECT_EQ(s.app->timers().now(), s.app->now());  // counts read off the timers' clock see them
    EXPECT_EQ(firedAt, -1);
    s.app->frame();
    EXPECT_NEAR(firedAt, start + 100, 1e-6);

    // Woken early (input, a post): only the frames that passed are counted.
    double secondAt = -1;
    s.app->timers().after(200, [&] { secondAt = s.app->now(); });
    const double set = s.app->now();
    s.app->frame();
    EXPECT_EQ(s.app->skipQuietFrames(3), 3);
    s.app->frame();
    EXPECT_EQ(secondAt, -1);
    s.app->advance(200 - 5 * engine::Runtime::kFrameMs);
    EXPECT_NEAR(secondAt, set + 200, 1e-6);
}
