/*
 * Drives the timer service of a headless app by stepping its frame clock and checks when callbacks
 * run. Callbacks run only inside advance(), so a tick lands on a frame time, not on the exact due
 * time. Each test builds its own app, so no timers or frame counts carry over. Handles returned by
 * every() and after() are later used to pause, resume, cancel or query the same timer.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "platform/Display.h"
#include "support/test_support.h"

using engine::Runtime;

TEST(Timers, RepeatingTenMsTimerFiresOncePerFrame) {
    testsupport::HeadlessApp app;
    int ticks = 0;
    app->timers().every(10, [&] { ++ticks; });
    app->advance(1000);  // 60 frames
    // The 10 ms interval is shorter than a frame, and missed intervals are not caught up: 1000 ms
    // holds 100 of them but gives 60 ticks.
    EXPECT_EQ(ticks, 60);
}

TEST(Timers, OneShotFiresOnTheFirstFrameAtOrAfterItsDelay) {
    testsupport::HeadlessApp app;
    double firedAt = -1;
    app->timers().after(110, [&] { firedAt = app->now(); });
    // Six frames end at 100 ms, short of the 110 ms delay, so firedAt keeps its -1 marker.
    app->advance(100);
    EXPECT_LT(firedAt, 0);
    app->advance(20);
    EXPECT_NEAR(firedAt, 7 * Runtime::kFrameMs, 0.01);  // 116.7 ms: the first frame past 110
}

TEST(Timers, CountLimitsRepeats) {
    testsupport::HeadlessApp app;
    int ticks = 0;
    auto h = app->timers().every(50, [&] { ++ticks; }, 3);
    app->advance(1000);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(app->timers().isActive(h));
}

TEST(Timers, PauseFreezesAndResumeShiftsTheDueTime) {
    testsupport::HeadlessApp app;
    int ticks = 0;
    auto h = app->timers().after(200, [&] { ++ticks; });
    app->advance(100);
    app->timers().pause(h);
    // The pause leaves 100 ms of the delay. Resuming at 600 ms makes the timer due at 700, so it
    // is silent at 680 and has run by 720.
    app->advance(500);
    EXPECT_EQ(ticks, 0);
    EXPECT_TRUE(app->timers().isPaused(h));
    app->timers().resume(h);
    app->advance(80);
    EXPECT_EQ(ticks, 0);
    app->advance(40);
    EXPECT_EQ(ticks, 1);
}

TEST(Timers, CancelIsSafeTwiceFromItsOwnCallbackAndOnUnknownHandles) {
    testsupport::HeadlessApp app;
    int ticks = 0;
    engine::TimerHandle h;
    // The callback captures h by reference and first runs inside advance(), after h has been
    // assigned.
    h = app->timers().every(10, [&] {
        ++ticks;
        app->timers().cancel(h);
        app->timers().cancel(h);
    });
    app->advance(200);
    EXPECT_EQ(ticks, 1);
    app->timers().cancel(h);
    app->timers().cancel(engine::TimerHandle{987654});
    app->timers().pause(engine::TimerHandle{987654});
    app->timers().resume(engine::TimerHandle{987654});
    EXPECT_EQ(app->timers().liveCount(), 0u);
}

TEST(Timers, TimerAddedByATimerWaitsForTheNextFrame) {
    testsupport::HeadlessApp app;
    std::vector<long> frames;
    app->timers().after(0, [&] {
        frames.push_back(app->frameCount());
        app->timers().after(0, [&] { frames.push_back(app->frameCount()); });
    });
    app->advance(100);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1], frames[0] + 1);
}

TEST(Timers, RemovingTheBoundObjectCancelsItsTimers) {
    testsupport::HeadlessApp app;
    auto g = engine::newGroup(&app->stage());
    int ticks = 0;
    auto h = app->timers().every(10, [&] { ++ticks; }, 0, g);
    app->advance(50);
    const int before = ticks;
    g->removeSelf();
    EXPECT_FALSE(app->timers().isActive(h));
    app->advance(100);
    EXPECT_EQ(ticks, before);
}

// A paused timer resumed "now" ticks in the frame that reaches it next: the same
// frame when a timer before it resumes it, the next one when a timer after it does.
TEST(Timers, ResumeNowTicksOnTheNextUpdateThatReachesIt) {
    struct Case {
        const char* name;
        int resumeFrom;  // 0: between frames, -1: a timer before it, 1: a timer after it
        long lateBy;     // frames from the resuming frame to the tick
    };
    for (const Case c : {Case{"between frames", 0, 1}, Case{"timer before", -1, 0}, Case{"timer after", 1, 1}}) {
        testsupport::HeadlessApp app;
        engine::Timers& timers = app->timers();
        std::vector<long> ticks;
        long resumedAt = -1;
        bool resume = false;
        auto doResume = [&](engine::TimerHandle h) {
            if (!resume) return;
            resume = false;
            resumedAt = app->frameCount();
            timers.resumeNow(h);
        };
        engine::TimerHandle h;
        // Creation order sets the order within a frame, so this timer must be made before h. It
        // captures h by reference because h gets its value on the next line.
        if (c.resumeFrom < 0) timers.every(10, [&] { doResume(h); });
        h = timers.every(1000, [&] { ticks.push_back(app->frameCount()); });
        if (c.resumeFrom > 0) timers.every(10, [&] { doResume(h); });
        timers.pause(h);
        app->advance(2000);
        EXPECT_TRUE(ticks.empty()) << c.name;
        // A paused timer doesn't count towards nextDue(). Alone it leaves infinity; otherwise the
        // 10 ms timer, which ticked on the latest frame, is due 10 ms from now.
        EXPECT_EQ(timers.nextDue(), c.resumeFrom == 0 ? std::numeric_limits<double>::infinity() : app->now() + 10)
            << c.name;
        resume = true;
        if (c.resumeFrom == 0) doResume(h);
        app->advance(100);
        ASSERT_EQ(ticks.size(), 1u) << c.name;
        EXPECT_EQ(ticks[0], resumedAt + c.lateBy) << c.name;
        // Then on its own interval again.
        app->advance(1000);
        ASSERT_EQ(ticks.size(), 2u) << c.name;
        // The interval restarts from the resumed tick: 60 frames make 1000 ms.
        EXPECT_EQ(ticks[1], ticks[0] + 60) << c.name;
        // The third tick is still most of a second away, so one appearing within 100 ms would mean
        // the call had moved the due time.
        timers.resumeNow(h);  // running: nothing changes
        app->advance(100);
        EXPECT_EQ(ticks.size(), 2u) << c.name;
    }
}
