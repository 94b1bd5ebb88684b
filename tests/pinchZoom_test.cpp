// Pinch zoom: the pan reach (the worked figures), one-finger pans that
// are vertical only, a tap that calls map_return, a two-finger pinch that
// takes any positive factor, and the gesture state when fingers lift.
#include <gtest/gtest.h>

#include "kelpmorBase/activities/pinchZoom.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/services/transitionBox_target.h"
#include "support/test_support.h"

namespace pz = fablorin::pinchZoom;
using Phase = engine::TouchEvent::Phase;

namespace {

TEST(PinchReach, ThePartsFigures) {
    // target and expected are offsets from the rest position 400, before and after the limit is
    // applied.
    struct Case {
        float target, height, scale, expected;
    };
    for (const Case& c : {Case{220, 800, 1.5f, 220}, Case{230, 800, 1.5f, 200}, Case{-230, 800, 1.5f, -200},
                          Case{29, 800, 1, 29}, Case{30, 800, 1, 0}, Case{-30, 800, 1, 0},
                          // Half the picture shorter than half the screen has a reach too.
                          Case{230, 800, 0.5f, 200}, Case{0, 800, 0.5f, 0}}) {
        // The reach is half the difference between the scaled height and 800: at scale 1.5 that is
        // (1200 - 800) / 2 = 200. A target less than 30 px past the reach is kept, so 220 stays;
        // from 30 px on it is pulled back to the reach, so 230 becomes 200. At scale 1 the reach
        // is 0, hence 29 stays and 30 becomes 0.
        EXPECT_FLOAT_EQ(pz::panReach(400 + c.target, 400, c.height, c.scale), 400 + c.expected)
            << c.target << " at scale " << c.scale;
    }
}

TEST(PinchDelta, TheFirstOtherFingerInTheTable) {
    std::map<int, engine::TouchEvent> touches;
    engine::TouchEvent a, b, e;
    a.id = 1, a.x = 100, a.y = 50;
    b.id = 2, b.x = 300, b.y = 80;
    touches[1] = a;
    e.id = 1;
    // The table holds just the event's own finger, so there is no pair to measure and the result
    // is empty.
    EXPECT_FALSE(pz::calculateDelta(touches, e));
    touches[2] = b;
    e.x = 120, e.y = 60;
    const auto d = pz::calculateDelta(touches, e);
    ASSERT_TRUE(d);
    // The other finger minus the event: 300 - 120 and 80 - 60. Finger 1's stored position (100,
    // 50) is out of date and would give 200 and 30.
    EXPECT_FLOAT_EQ(d->first, 180);
    EXPECT_FLOAT_EQ(d->second, 20);
}

TEST(PinchDelta, PrepareTheOperationOnTheVars) {
    testsupport::HeadlessApp app;
    fablorin::Hub hub{*app};
    fablorin::PageVars vars;
    pz::prepare(hub, vars);
    ASSERT_TRUE(vars.PZ_calculateDelta);
    std::map<int, engine::TouchEvent> touches;
    engine::TouchEvent a, b, e;
    a.id = 3, a.x = 10, a.y = 700;
    b.id = 5, b.x = 900, b.y = 100;
    touches[3] = a, touches[5] = b;
    e.id = 7, e.x = 40, e.y = 600;  // a finger not in the table: the first entry is taken
    const auto d = vars.PZ_calculateDelta(touches, e);
    ASSERT_TRUE(d);
    // The map is ordered by id, so finger 3 comes first: 10 - 40 and 700 - 600. Finger 5 would
    // give 860 and -500.
    EXPECT_FLOAT_EQ(d->first, -30);
    EXPECT_FLOAT_EQ(d->second, 100);
    touches.erase(5);
    e.id = 3;
    EXPECT_FALSE(vars.PZ_calculateDelta(touches, e));  // no other finger
}

struct Pinch : ::testing::Test {
    testsupport::HeadlessApp app;
    fablorin::Hub hub{*app};
    fablorin::PageVars vars;
    fablorin::PageFuncs funcs;
    fablorin::PageObjects objects;
    std::shared_ptr<engine::Rect> surface = engine::newRect(&app->stage(), 640, 400, 1280, 800);
    std::shared_ptr<pz::Surface> state;
    int returns = 0;

    // The group rests at y 400 with its targets equal to that and to scale 1, so a later
    // difference in a target comes from the gesture, and a target scale reads directly as the
    // pinch factor.
    void SetUp() override {
        vars.g_items = engine::newGroup(&app->stage());
        vars.g_items->y = 400;
        objects["pageIn"] = engine::newRect(nullptr, 0, 0, 1280, 800);
        fablorin::TweenBoxState& lTween = vars.g_items->ensureExt<fablorin::TweenBoxState>();
        fablorin::PinchLayer& lPinch = vars.g_items->ensureExt<fablorin::PinchLayer>();
        lTween.firstY = lPinch.targetY = 400;
        lPinch.targetXS = lPinch.targetYS = 1;
        funcs.map_return = [this] { ++returns; };
        state = pz::move(hub, vars, funcs, objects, *surface);
    }
    // Gives the extension of type T on the group by reference. SetUp has already made the two
    // kinds the tests ask for, so this finds them with their current values.
    template <class T>
    T& layer() { return vars.g_items->ensureExt<T>(); }
    void touch(Phase p, float x, float y, int id) { app->touch(p, x, y, id); }
};

TEST_F(Pinch, ATapCallsMapReturnOnceAtTheReleaseAndLeavesTheGestureIdle) {
    touch(Phase::Began, 600, 400, 1);
    EXPECT_TRUE(state->isFocus);
    // A press alone must not count as a tap, since it may still turn into a pan or a pinch.
    EXPECT_EQ(returns, 0);
    touch(Phase::Ended, 600, 400, 1);
    EXPECT_EQ(returns, 1);
    EXPECT_FALSE(state->isFocus);
    EXPECT_TRUE(state->previousTouches.empty());
    EXPECT_EQ(state->numPreviousTouches, 0);
}

TEST_F(Pinch, OneFingerPansVerticallyAndTheReleasePullsTheTargetBackInReach) {
    touch(Phase::Began, 600, 400, 1);
    touch(Phase::Moved, 900, 350, 1);
    // The finger went 300 px right and 50 px up; just the vertical part arrives, 400 - 50.
    EXPECT_FLOAT_EQ(*layer<fablorin::PinchLayer>().targetY, 350);
    EXPECT_FLOAT_EQ(*layer<fablorin::PinchLayer>().targetXS, 1);
    touch(Phase::Ended, 900, 350, 1);
    // The finger moved between press and release, so this is no tap.
    EXPECT_EQ(returns, 0);
    EXPECT_FLOAT_EQ(*layer<fablorin::PinchLayer>().targetY, 400);  // scale 1: no reach, 50 px is past the margin
}

TEST_F(Pinch, TwoFingersScaleTheTargetsByAnyPositiveFactorAndWriteNoPan) {
    // Each expected factor is the new spacing over the starting 200 px: 150 / 200 = 0.75. Factors
    // do not build up over the rounds: after the 2 of the first, the second still gives 0.75 and
    // not 1.5.
    for (const auto& [to, expected] : {std::pair{400.0f, 2.0f}, {150.0f, 0.75f}, {10.0f, 0.05f}, {2000.0f, 10.0f}}) {
        touch(Phase::Began, 500, 400, 1);
        touch(Phase::Began, 700, 400, 2);  // 200 px apart
        ASSERT_TRUE(state->distance);
        EXPECT_FLOAT_EQ(*state->distance, 200);
        // Finger 2 lands at 500 + to, exactly that far from finger 1 at 500. For 2000 this is x
        // 2500, well off the 1280 px surface, and the move must still count.
        touch(Phase::Moved, 700 + (to - 200), 400, 2);
        EXPECT_FLOAT_EQ(*layer<fablorin::PinchLayer>().targetXS, expected) << to;
        EXPECT_FLOAT_EQ(*layer<fablorin::PinchLayer>().targetYS, expected) << to;
        EXPECT_FLOAT_EQ(*layer<fablorin::PinchLayer>().targetY, 400);
        touch(Phase::Ended, 700 + (to - 200), 400, 2);
        EXPECT_FALSE(state->distance);  // one finger left: the pinch is over
        // Focus outlasts the pinch and is given up when the last finger lifts.
        EXPECT_TRUE(state->isFocus);
        touch(Phase::Ended, 500, 400, 1);
        EXPECT_FALSE(state->isFocus);
        EXPECT_EQ(state->numPreviousTouches, 0);
    }
}

TEST_F(Pinch, FingersThatMeetLeaveTheScaleTargets) {
    touch(Phase::Began, 500, 400, 1);
    touch(Phase::Began, 700, 400, 2);
    // The spacing becomes 0, which would be a factor of 0 and collapse the picture, so the targets
    // must keep their last value.
    touch(Phase::Moved, 500, 400, 2);
    EXPECT_FLOAT_EQ(*layer<fablorin::PinchLayer>().targetXS, 1);
}

}  // namespace
