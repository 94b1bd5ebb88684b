// The keyframe drag scrub, driven by injected touches on its pad: steps by
// distance, settling on release, reversed and once-only gestures, the full
// step limit and the continue action at the end of the range.
#include <gtest/gtest.h>

#include <vector>

#include "kelpmorBase/animation/flashAniAuto.h"
#include "kelpmorBase/animation/flashAniAutoSwipe.h"
#include "kelpmorBase/shell/Hub.h"
#include "platform/Log.h"
#include "support/test_support.h"

namespace fa = fablorin::flashAniAuto;
namespace fs = fablorin::flashAniAutoSwipe;
using Phase = engine::TouchEvent::Phase;

namespace {

struct Scrub : ::testing::Test {
    testsupport::HeadlessApp app;
    fablorin::Hub hub{*app};
    std::shared_ptr<engine::Rect> pad;
    std::shared_ptr<engine::Rect> item = engine::newRect(&app->stage(), 0, 0, 50, 50);
    std::shared_ptr<engine::Rect> other = engine::newRect(&app->stage(), 0, 0, 50, 50);
    fa::MoveAll moveAll;
    std::shared_ptr<fs::Scrub> scrub;
    float fingerX = 640;
    int continued = 0;

    // Keyframe k of the first item at x = 100 (k - 1), whole numbers; the second item 500 lower.
    void make(fs::Options o = {}, int keyframes = 5) {
        std::vector<fa::CompiledKeyframe> first, second;
        for (int k = 1; k <= keyframes; ++k) {
            fa::CompiledKeyframe c;
            c.t = 100.0 * k;
            c.x = 100.0f * (k - 1), c.y = 200;
            first.push_back(c);
            c.y = 700;
            second.push_back(c);
        }
        moveAll = {{first, second}};
        if (pad) pad->removeSelf();  // a new scrub on a new pad
        pad = engine::newRect(&app->stage(), 640, 400, 1280, 800);
        fingerX = 640;
        scrub = fs::chaseCont(hub, {item, other}, moveAll, *pad, "test", std::move(o));
    }
    // A gesture: press, moves of dx px each (a frame after each), release unless held.
    void gesture(const std::vector<float>& moves, bool release = true) {
        app->touch(Phase::Began, fingerX, 400);
        for (float dx : moves) {
            fingerX += dx;
            app->touch(Phase::Moved, fingerX, 400);
            app->frame();
        }
        if (release) app->touch(Phase::Ended, fingerX, 400);
    }
    // Six moves decide the direction; the step counts from the sixth move's
    // point and goes `further` px in four moves (the items chase from the third).
    static std::vector<float> decideThen(float dir, float further) {
        std::vector<float> m = {dir, dir, dir, dir, dir, dir};
        for (int i = 0; i < 4; ++i) m.push_back(further / 4);
        return m;
    }
    void settle() { app->advance(2500); }
};

TEST_F(Scrub, ItemsStartAtKeyframe1AndAStepPastHalfSettlesOnTheNext) {
    make();
    EXPECT_EQ(item->x, 0);
    EXPECT_EQ(other->y, 700);
    gesture(decideThen(1, 60));
    EXPECT_EQ(scrub->thisWay, 2);
    settle();
    EXPECT_NEAR(item->x, 100, 0.1);
    EXPECT_NEAR(other->x, 100, 0.1);
    gesture(decideThen(1, 60));
    EXPECT_EQ(scrub->thisWay, 3);
    settle();
    EXPECT_NEAR(item->x, 200, 0.1);
}

TEST_F(Scrub, ReleasesAtOrBelowHalfAStepGoBackWhereTheStepCameFrom) {
    struct Case {
        const char* name;
        std::vector<std::vector<float>> before;  // gestures first
        std::vector<float> last;
        float expected;
    };
    const std::vector<Case> cases = {
        {"40 px forward", {}, decideThen(1, 40), 0},
        {"exactly half", {}, decideThen(1, 50), 0},
        {"52 px forward", {}, decideThen(1, 52), 100},
        {"short backward from 3", {decideThen(1, 60), decideThen(1, 60)}, decideThen(-1, -40), 200},
        {"long backward from 3", {decideThen(1, 60), decideThen(1, 60)}, decideThen(-1, -80), 100},
        {"short forward at the last", {decideThen(1, 80), decideThen(1, 80), decideThen(1, 80), decideThen(1, 80)},
         decideThen(1, 20), 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make();
        fingerX = 640;
        for (const auto& g : c.before) {
            gesture(g);
            settle();
        }
        gesture(c.last);
        settle();
        EXPECT_NEAR(item->x, c.expected, 0.1);
    }
}

TEST_F(Scrub, ReversedAxisOnceOnlyGesturesAndTheFullStepLimit) {
    fs::Options reversed;
    reversed.thisReverse = -1;
    make(reversed);
    gesture(decideThen(-1, -60));
    settle();
    EXPECT_NEAR(item->x, 100, 0.1);

    fs::Options once;
    once.directChangible = false;
    make(once);
    // Right, then a window without movement and on: the target does not move again.
    std::vector<float> moves = decideThen(1, 60);
    for (int i = 0; i < 6; ++i) moves.push_back(0);
    for (int i = 0; i < 12; ++i) moves.push_back(10);
    gesture(moves);
    EXPECT_EQ(scrub->thisWay, 2);

    make();
    gesture(decideThen(1, 20), false);
    for (int i = 0; i < 13; ++i) {  // 150 px in all
        fingerX += 10;
        app->touch(Phase::Moved, fingerX, 400);
        app->frame();
    }
    EXPECT_EQ(*scrub->t, 100);  // 150 px is one full step
    app->advance(2500);
    EXPECT_NEAR(item->x, 100, 0.1);
    app->touch(Phase::Ended, fingerX, 400);
}

TEST_F(Scrub, AWindowWithoutMovementEndsTheStepAndTheNextOneGoesOn) {
    make();
    std::vector<float> moves = decideThen(1, 60);
    for (int i = 0; i < 12; ++i) moves.push_back(0);  // a still window ends the step
    for (int i = 0; i < 12; ++i) moves.push_back(1);  // a window to the right again
    gesture(moves, false);
    EXPECT_EQ(scrub->thisWay, 3);
    app->touch(Phase::Ended, fingerX, 400);
}

TEST_F(Scrub, AtTheLastKeyframeAFullStepRunsTheContinueActionOncePerMoveEvent) {
    fs::Options o;
    o.continueAct = [this] { ++continued; };
    make(o, 2);
    gesture(decideThen(1, 80));
    settle();
    ASSERT_NEAR(item->x, 100, 0.5);
    EXPECT_EQ(continued, 0);
    // Items at the end: every move of a step past 100 px runs it once, with two items.
    gesture(decideThen(1, 104), false);
    EXPECT_EQ(continued, 1);
    fingerX += 5;
    app->touch(Phase::Moved, fingerX, 400);
    EXPECT_EQ(continued, 2);
    app->touch(Phase::Ended, fingerX, 400);
}

TEST_F(Scrub, AReleaseBeforeAnyDecisionPrintsAndChangesNothing) {
    make();
    engine::LogCapture log;
    gesture({5, 5});
    settle();
    EXPECT_TRUE(log.contains("dropped cont is not ready now"));
    EXPECT_EQ(item->x, 0);
    EXPECT_TRUE(hub.timerStash.has("chansingID"));
}

}  // namespace
