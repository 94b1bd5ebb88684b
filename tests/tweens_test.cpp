/*
 * Runs tweens on a headless app whose clock moves only through advance(), so values can be checked
 * at chosen times. The tests follow a tween from its delayed start to its completion, or to an
 * early end by cancelling or by removing the object. In those early ends the completion callback
 * must not run. The easing curves are checked apart, as plain functions from 0 to 1.
 */
#include <gtest/gtest.h>

#include "platform/Easing.h"
#include "support/test_support.h"

using engine::Runtime;

TEST(Tweens, DelayedTweenSamplesItsStartWhenTheDelayEnds) {
    testsupport::HeadlessApp app;
    auto r = engine::newRect(&app->stage(), 0, 0, 10, 10);
    app->tweens().to(r, {.x = 100}, {.time = 100, .delay = 100});
    app->advance(50);
    // Sampled after the delay, the tween runs from 50 to 100 and is near 58.3 one frame in. Had it
    // kept the 0 from the call, it would be near 16.7.
    r->x = 50;  // moved by someone else before the tween starts
    app->advance(60);  // frame 7 (116.7 ms): started at 100, 16.7 ms in
    EXPECT_NEAR(r->x, 50 + 50 * (1 * Runtime::kFrameMs + 0.0) / 100.0 * 1.0, 0.6);
    app->advance(200);
    EXPECT_FLOAT_EQ(r->x, 100);
}

TEST(Tweens, CancelStopsInPlaceByHandleAndByObject) {
    testsupport::HeadlessApp app;
    auto r = engine::newRect(&app->stage(), 0, 0, 10, 10);
    auto h = app->tweens().to(r, {.x = 600}, {.time = 600});
    app->advance(300);
    const float mid = r->x;
    EXPECT_NEAR(mid, 300, 10);
    app->tweens().cancel(h);
    // Cancelling a handle that is already cancelled does nothing.
    app->tweens().cancel(h);
    app->advance(300);
    EXPECT_FLOAT_EQ(r->x, mid);

    bool completed = false;
    app->tweens().to(r, {.y = 50, .alpha = 0}, {.time = 200, .onComplete = [&] { completed = true; }});
    app->advance(100);
    app->tweens().cancelAll(r.get());
    const float a = r->alpha;
    app->advance(300);
    EXPECT_FLOAT_EQ(r->alpha, a);
    EXPECT_FALSE(completed);
}

TEST(Tweens, RemovingTheObjectEndsItsTweensWithoutCompletion) {
    testsupport::HeadlessApp app;
    auto r = engine::newRect(&app->stage(), 0, 0, 10, 10);
    bool completed = false;
    auto h = app->tweens().to(r, {.x = 100}, {.time = 100, .onComplete = [&] { completed = true; }});
    r->removeSelf();
    // No time has passed since the removal, so the tween must end at once and not on the next
    // frame.
    EXPECT_FALSE(app->tweens().isActive(h));
    app->advance(200);
    EXPECT_FALSE(completed);
    EXPECT_FLOAT_EQ(r->x, 0);  // the handle held here stays safe to read
}

TEST(Tweens, CompletionRunsOnceAtTheEndAndMayStartAnotherTween) {
    testsupport::HeadlessApp app;
    auto r = engine::newRect(&app->stage(), 0, 0, 10, 10);
    int completions = 0;
    // The new tween is started from within the old one's completion and has no callback itself, so
    // the count stays at 1.
    app->tweens().to(r, {.x = 100}, {.time = 100, .onComplete = [&] {
        ++completions;
        app->tweens().to(r, {.x = 0}, {.time = 100});
    }});
    app->advance(120);
    EXPECT_EQ(completions, 1);
    app->advance(200);
    EXPECT_FLOAT_EQ(r->x, 0);
    EXPECT_EQ(completions, 1);
}

TEST(Tweens, CornerOffsetsAndScalesTween) {
    testsupport::HeadlessApp app;
    auto r = engine::newRect(&app->stage(), 0, 0, 10, 10);
    app->tweens().to(r, {.xScale = 2, .y1 = -40, .x3 = 20}, {.time = 100});
    app->advance(200);
    EXPECT_FLOAT_EQ(r->xScale, 2);
    EXPECT_FLOAT_EQ(r->path.y1, -40);
    EXPECT_FLOAT_EQ(r->path.x3, 20);
}

TEST(Easing, NamedCurvesHitTheirEndsAndUnknownNamesAreLinear) {
    for (const char* name : {"linear", "inQuad", "outQuad", "inOutQuad", "outCubic", "outExpo", "outBack",
                             "outBounce", "outElastic", "inOutSine", "inBack", "inOutElastic"}) {
        // Starts as the opposite of the expected answer, here and for the unknown name below, so
        // the check proves that the lookup wrote it.
        bool known = false;
        auto f = engine::easingByName(name, &known);
        EXPECT_TRUE(known) << name;
        EXPECT_NEAR(f(0), 0, 1e-9) << name;
        EXPECT_NEAR(f(1), 1, 1e-9) << name;
    }
    bool known = true;
    auto f = engine::easingByName("wobbly", &known);
    EXPECT_FALSE(known);
    EXPECT_DOUBLE_EQ(f(0.3), 0.3);
    EXPECT_GT(engine::easingByName("outBack")(0.8), 1.0);  // overshoots
    EXPECT_LT(engine::easingByName("inQuad")(0.5), 0.5);
}
