// The step animator: streams of the default and of own tables, repeats and
// delays, exact step ends, limits, the spring, the corner bend, the reveal,
// and the life of each object's tick.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kelpmorBase/animation/flashAniAutoTarget.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/animation/stepAnimator.h"
#include "kelpmorBase/services/transitionBox_target.h"
#include "kelpmorBase/shell/resourceStores.h"
#include "platform/Log.h"
#include "support/test_support.h"

using fablorin::AniData;
using fablorin::AniStep;
using fablorin::flashAniAutoTarget;

namespace {

// Sets the easing and the length alone. A step built here has no x, y or corners, so the object's
// addXY decides what it aims at.
AniStep step(const char* e, double t) {
    AniStep s;
    s.e = e;
    s.t = t;
    return s;
}

// obj is centred at 300, 400 and is 200 by 100, so its edges are x 200 to 400 and y 350 to 450;
// the expected numbers below rest on that. Nothing ticks it until a test calls tickAt with times
// of its own, or calls follow and lets app frames run.
struct Animator : ::testing::Test {
    testsupport::HeadlessApp app;
    fablorin::Hub hub{*app};
    std::vector<int> sounds;
    flashAniAutoTarget ani{hub, [this](int s) { sounds.push_back(s); }};
    std::shared_ptr<engine::Rect> obj = named(engine::newRect(&app->stage(), 300, 400, 200, 100), "item_01");

    static std::shared_ptr<engine::Rect> named(std::shared_ptr<engine::Rect> r, const char* name) {
        r->name = name;
        return r;
    }
    template <class T>
    T& data() { return obj->ensureExt<T>(); }
    // One tick at exactly t ms.
    void tickAt(double t) { flashAniAutoTarget::tick(*obj, t, [this](int s) { sounds.push_back(s); }); }
};

TEST_F(Animator, InitMakesTheObjectATargetAtItsPresentPlace) {
    obj->x = 310;
    ani.init(*obj);
    const auto& d = data<fablorin::StepAnimatorState>();
    EXPECT_EQ(d.status, fablorin::AnimatorStatus::Away);
    EXPECT_TRUE(d.addXY);
    EXPECT_EQ(d.aniIn, flashAniAutoTarget::defaultTable());
    EXPECT_EQ(*data<fablorin::TweenBoxState>().firstX, 310);
    EXPECT_EQ(*data<fablorin::TweenBoxState>().firstY, 400);
    EXPECT_EQ(d.forceX, 310);
    EXPECT_EQ(d.target_forceY, 400);
    EXPECT_DOUBLE_EQ(d.speed_force, 0.05);
    EXPECT_FLOAT_EQ(d.swipeSpeed, 0.3f);
    EXPECT_EQ(d.pathWay, "");

    // Start values: offsets from the rest place, or absolute with addXY 0.
    fablorin::AnimatorInit o;
    o.set = fablorin::AnimatorSet{};
    // With addXY unset, x is an offset: 310 + 50 = 360. Alpha and scale are taken as given, and
    // the values left out, y and ys, stay at 400 and 1.
    o.set->x = 50, o.set->a = 0, o.set->xs = 0.1f;
    ani.init(*obj, o);
    EXPECT_EQ(obj->x, 360);
    EXPECT_EQ(obj->y, 400);
    EXPECT_EQ(obj->alpha, 0);
    EXPECT_FLOAT_EQ(obj->xScale, 0.1f);
    EXPECT_EQ(obj->yScale, 1);
    EXPECT_EQ(*data<fablorin::TweenBoxState>().firstX, 310);  // init again takes the present place, before the start values

    obj->x = 300;
    // Now x is absolute, so the object lands at 50, and the missing y counts as 0, not as the rest
    // y of 400.
    o.set->addXY = 0;
    ani.init(*obj, o);
    EXPECT_FALSE(data<fablorin::StepAnimatorState>().addXY);
    EXPECT_EQ(obj->x, 50);
    EXPECT_EQ(obj->y, 0);

    // center_g puts the object far away after the start values.
    obj->x = 300, obj->y = 400;
    // Offsets again, which would give x 350, but center_g then overrides both axes. firstX was
    // taken before that and stays 300.
    o.set->addXY.reset();
    o.center_g = true;
    ani.init(*obj, o);
    EXPECT_EQ(obj->x, 1000);
    EXPECT_EQ(obj->y, 1000);
    EXPECT_EQ(*data<fablorin::TweenBoxState>().firstX, 300);
}

TEST_F(Animator, ACentreMarkerBecomesThePivotAndTheRestPlace) {
    auto marker = engine::newRect(&app->stage(), 340, 420, 4, 4);
    fablorin::AnimatorInit o;
    o.center = marker.get();
    // The marker lies 140 px from the left edge and 70 px from the top edge, so the anchors become
    // 140 / 200 and 70 / 100. A new anchor alone would shift the picture; putting the object on
    // the marker at the same time cancels the shift.
    ani.init(*obj, o);
    EXPECT_FLOAT_EQ(obj->anchorX, 0.7f);
    EXPECT_FLOAT_EQ(obj->anchorY, 0.7f);
    EXPECT_EQ(obj->x, 340);
    EXPECT_EQ(*data<fablorin::TweenBoxState>().firstY, 420);
    EXPECT_FALSE(marker->isVisible);
    // Drawn where it was.
    const engine::Bounds b = obj->contentBounds();
    EXPECT_NEAR(b.xMin, 200, 1e-3);
    EXPECT_NEAR(b.yMin, 350, 1e-3);
}

TEST_F(Animator, PressShrinksAlongOutCubicAndReleaseSpringsBackPastOne) {
    ani.init(*obj);
    ani.readyGo(*obj, "beganAni");
    EXPECT_EQ(data<fablorin::StepAnimatorState>().status, fablorin::AnimatorStatus::Play);
    // The first tick only fixes the start time, so 1150 is halfway through the 300 ms. Out-cubic
    // gives 1 - 0.5^3 = 0.875 there.
    tickAt(1000);
    EXPECT_EQ(obj->xScale, 1);
    tickAt(1150);
    EXPECT_NEAR(obj->xScale, 1 - 0.1 * 0.875, 1e-6);
    tickAt(1300);
    // Exactly 300 ms puts the scale on its goal but does not end the step. That takes a tick that
    // measures more than the step's time, here 317 ms.
    EXPECT_EQ(obj->xScale, 0.9f);
    EXPECT_EQ(data<fablorin::StepAnimatorState>().status, fablorin::AnimatorStatus::Play);
    tickAt(1317);
    EXPECT_EQ(data<fablorin::StepAnimatorState>().status, fablorin::AnimatorStatus::Away);
    EXPECT_EQ(obj->xScale, 0.9f);
    EXPECT_EQ(obj->yScale, 0.9f);

    ani.readyGo(*obj, "endedAni");
    float highest = 0;
    for (double t = 2000; t <= 2300; t += 10) {
        tickAt(t);
        highest = std::max(highest, obj->xScale);
    }
    // The way back is 0.1 long and the curve runs about a tenth of it too far, which puts the peak
    // near 1.01.
    EXPECT_GT(highest, 1.005f);
    EXPECT_LT(highest, 1.011f);
    tickAt(2310);
    EXPECT_EQ(data<fablorin::StepAnimatorState>().status, fablorin::AnimatorStatus::Away);
    EXPECT_EQ(obj->xScale, 1);
    EXPECT_EQ(obj->x, 300);
    EXPECT_EQ(obj->alpha, 1);
}

// A table of two linear steps: right 100 px in 100 ms, then back in 200 ms.
struct Table : Animator {
    std::shared_ptr<AniData> table = std::make_shared<AniData>();
    std::vector<std::string> log;
    void SetUp() override {
        // back gets no x. With addXY on it heads for the rest x of 300, with addXY off for 0.
        AniStep right = step("l", 100), back = step("l", 200);
        right.x = 100;
        right.ons = [this](engine::Node&) { log.push_back("right"); };
        back.ons = [this](engine::Node&) { log.push_back("back"); };
        table->steps = {right, back};
        // A stream reads first step, last step, number of passes, delay in ms. Steps count from 1
        // and 0 passes means without end, so "twice" plays steps 1 to 2 two times and "late" plays
        // step 1 once after 500 ms.
        table->aniStream = {{"once", {1, 2, 1, 0}}, {"twice", {1, 2, 2, 0}}, {"ever", {1, 2, 0, 0}},
                            {"late", {1, 1, 1, 500}}};
        // Has to come before any readyGo: it takes the rest place that the targets are measured
        // from, and an object without it is refused.
        ani.init(*obj);
    }
};

TEST_F(Table, AStepsLastTickEasesPastItsEndAndAFiniteStreamsLastTickSetsNothing) {
    int moves = 0;
    // Set on step 2 alone, so the two moves counted below are its first tick at 134 and the one at
    // 234.
    table->steps[1].onm = [&](engine::Node&) { ++moves; };
    ani.readyGo(*obj, table, "once");
    tickAt(0);
    tickAt(50);
    EXPECT_EQ(obj->x, 350);
    tickAt(117);  // past the first step's end: the curve at 117 of 100 ms, unclamped
    EXPECT_FLOAT_EQ(obj->x, 417);
    EXPECT_EQ(data<fablorin::StepAnimatorState>().aniPlay.turn, 2);
    tickAt(134);  // the second step starts from there, back to the rest position
    EXPECT_FLOAT_EQ(obj->x, 417);
    tickAt(234);
    EXPECT_FLOAT_EQ(obj->x, 358.5f);
    EXPECT_EQ(moves, 2);
    tickAt(350);  // the finite stream ends: no value set, no onm
    EXPECT_FLOAT_EQ(obj->x, 358.5f);
    EXPECT_EQ(moves, 2);
    EXPECT_EQ(data<fablorin::StepAnimatorState>().status, fablorin::AnimatorStatus::Away);
    EXPECT_EQ(log, (std::vector<std::string>{"right", "back"}));
}

TEST_F(Table, RepeatCountsAndDelays) {
    struct Case {
        const char* stream;
        std::optional<double> delay;
        double until;
        std::vector<std::string> log;
        bool ended;
    };
    // An empty delay keeps the stream's own, a given one replaces it, so "late" with 0.0 starts at
    // once. "ever" begins its passes at 0, 340, 680, 1020, 1360 and 1700 ms, which makes six pairs
    // by 2000.
    const std::vector<Case> cases = {
        {"once", {}, 2000, {"right", "back"}, true},
        {"twice", {}, 2000, {"right", "back", "right", "back"}, true},
        // A pass takes 340 ms: each step begins on the tick after the one that ended the last.
        {"ever", {}, 2000, {"right", "back", "right", "back", "right", "back", "right", "back", "right", "back",
                            "right", "back"}, false},
        {"late", {}, 490, {}, false},
        {"late", {}, 520, {"right"}, false},
        {"late", 0.0, 20, {"right"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stream) + " until " + std::to_string(c.until));
        log.clear();
        obj->x = 300;
        // Also has to replace a stream that is still running, since the "ever" and "late" cases
        // leave theirs unfinished.
        ani.readyGo(*obj, table, c.stream, c.delay);
        for (double t = 10000; t <= 10000 + c.until; t += 10) tickAt(t);
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(data<fablorin::StepAnimatorState>().status == fablorin::AnimatorStatus::Away, c.ended);
    }
}

TEST_F(Table, AnEndlessStreamDoesNotDriftAndEveryPassStartsWhereTheLastLeft) {
    ani.readyGo(*obj, table, "ever");
    // A step's last tick lies up to one tick (17 ms) past its end; the targets stay
    // anchored to the rest position, so the passes never stray further than that.
    float lowFirst = 1e9f, highFirst = -1e9f, lowLast = 1e9f, highLast = -1e9f;
    for (double t = 0; t <= 30000; t += 17) {
        tickAt(t);
        // The first step moves about 1 px per ms, so a tick up to 17 ms late overruns by some 17
        // px. A margin of 20 lets that through, while a drift adding up over the 88 or so passes
        // would break it.
        ASSERT_GE(obj->x, 300 - 20);
        ASSERT_LE(obj->x, 400 + 20);
        if (t < 3000) lowFirst = std::min(lowFirst, obj->x), highFirst = std::max(highFirst, obj->x);
        if (t > 27000) lowLast = std::min(lowLast, obj->x), highLast = std::max(highLast, obj->x);
    }
    EXPECT_NEAR(lowLast, lowFirst, 20);
    EXPECT_NEAR(highLast, highFirst, 20);
    EXPECT_EQ(data<fablorin::StepAnimatorState>().status, fablorin::AnimatorStatus::Play);
}

TEST_F(Table, ResetPosRunsOnceAfterAFiniteStreamWithItsLine) {
    int resets = 0;
    data<fablorin::StepAnimatorState>().resetPos = [&](engine::Node&) { ++resets; };
    engine::LogCapture capture;
    ani.readyGo(*obj, table, "once");
    // The stream ends near 330 ms and the ticks go on, so a reset repeated on idle ticks would
    // show in the count.
    for (double t = 0; t <= 1000; t += 10) tickAt(t);
    EXPECT_EQ(resets, 1);
    EXPECT_TRUE(capture.contains("flashAniAutoTarget : item is resetted"));
}

TEST_F(Table, WithoutAddXYAStepWithoutXHeadsForZero) {
    data<fablorin::StepAnimatorState>().addXY = false;
    ani.readyGo(*obj, table, "once");
    for (double t = 0; t <= 100; t += 10) tickAt(t);
    EXPECT_EQ(obj->x, 100);  // step 1's end, x 100
    // Step 1's last tick (110) eases past it to 80; step 2 begins on the next tick.
    for (double t = 110; t <= 320; t += 10) tickAt(t);
    EXPECT_EQ(obj->x, 0);  // step 2 has no x: it heads for 0
    tickAt(330);
    EXPECT_EQ(obj->x, 0);
    EXPECT_EQ(data<fablorin::StepAnimatorState>().status, fablorin::AnimatorStatus::Away);
}

TEST_F(Table, LimitsPinTheAxisAt0Point1AndZeroLeavesItFree) {
    AniStep left = step("l", 100);
    left.x = -50, left.y = -50;
    table->steps.push_back(left);
    table->aniStream["left"] = {3, 3, 1, 0};
    // The spaces are distances from the rest place, so 0.1 stops x at 299.9. 0 stands for no
    // limit, which is why an axis that must not move gets a tiny space instead of 0.
    data<fablorin::StepAnimatorState>().leftSpace = 0.1f;
    ani.readyGo(*obj, table, "left");
    for (double t = 0; t <= 200; t += 10) tickAt(t);
    EXPECT_FLOAT_EQ(obj->x, 299.9f);
    EXPECT_EQ(obj->y, 350);  // topSpace 0: free

    obj->x = 300, obj->y = 400;
    data<fablorin::StepAnimatorState>().leftSpace = 0;
    data<fablorin::StepAnimatorState>().rightSpace = 20;
    data<fablorin::StepAnimatorState>().topSpace = 10;
    ani.readyGo(*obj, table, "once");
    for (double t = 1000; t <= 1100; t += 10) tickAt(t);
    EXPECT_EQ(obj->x, 320);
}

TEST_F(Table, ChangeValuePlaysOnceAtOnceAndChangesTheSharedDefaultTable) {
    auto other = named(engine::newRect(&app->stage(), 600, 400, 50, 50), "item_02");
    ani.init(*other);
    // The default lives as long as the process: put it back for the tests after this one.
    struct Restore {
        AniStep kept = flashAniAutoTarget::defaultTable()->steps[2];
        ~Restore() { flashAniAutoTarget::defaultTable()->steps[2] = kept; }
    } restore;
    fablorin::ChangeOptions change;
    change.aniName = "pop";
    // Steps count from 1 here, so 3 means steps[2]. Without aniData in the options the change goes
    // to the default table.
    change.whereData = {3};
    AniStep to;
    to.x = 80, to.t = 100, to.e = "l";
    change.toData = {to};
    ani.changeValue(*obj, change);
    EXPECT_EQ(data<fablorin::StepAnimatorState>().aniIn, flashAniAutoTarget::defaultTable());
    for (double t = 0; t <= 100; t += 10) tickAt(t);
    EXPECT_EQ(obj->x, 380);
    // The change is in the shared default: every object's pop plays it from now on.
    const AniStep& pop = flashAniAutoTarget::defaultTable()->steps[2];
    EXPECT_EQ(*pop.x, 80);
    EXPECT_EQ(*pop.t, 100);
    ani.readyGo(*other, "pop");
    EXPECT_EQ(other->ensureExt<fablorin::StepAnimatorState>().aniPlay.moveData, flashAniAutoTarget::defaultTable());
    for (double t = 1000; t <= 1100; t += 10) flashAniAutoTarget::tick(*other, t, {});
    EXPECT_EQ(other->x, 680);

    // A caller's own table is changed in place and plays once without its delay.
    change.aniData = table;
    change.aniName = "late";
    change.whereData = {1};
    to.x = 10;
    change.toData = {to};
    obj->x = 300;
    ani.changeValue(*obj, change);
    // The table's entry for "late" has a delay of 500, but changeValue starts the stream with 0.
    EXPECT_EQ(data<fablorin::StepAnimatorState>().aniPlay.repeatAni, 1);
    EXPECT_EQ(data<fablorin::StepAnimatorState>().aniPlay.delay, 0);
    EXPECT_EQ(*table->steps[0].x, 10);
    EXPECT_EQ(*table->steps[0].t, 100);
}

TEST_F(Table, StepSoundsGoToMakeSoundWhenTheStepStarts) {
    table->steps[1].s = 7;
    ani.readyGo(*obj, table, "twice");
    for (double t = 0; t <= 1000; t += 10) tickAt(t);
    // One sound for each of the two passes: it belongs to the start of step 2, not to each of its
    // ticks.
    EXPECT_EQ(sounds, (std::vector<int>{7, 7}));
}

TEST_F(Table, AFunctionThatStartsAnotherStreamHandsTheObjectOver) {
    // Runs from within tick, so readyGo swaps aniPlay while the tick is still at work on the old
    // stream. The tick must leave the new stream alone afterwards: the old step 2 never logs
    // "back", and the press plays on to 0.9.
    table->steps[0].one = [this](engine::Node& self) { ani.readyGo(self, "beganAni"); };
    ani.readyGo(*obj, table, "once");
    for (double t = 0; t <= 120; t += 10) tickAt(t);
    EXPECT_EQ(data<fablorin::StepAnimatorState>().aniPlay.moveData, flashAniAutoTarget::defaultTable());
    for (double t = 130; t <= 600; t += 10) tickAt(t);
    EXPECT_EQ(obj->xScale, 0.9f);
    EXPECT_EQ(log, (std::vector<std::string>{"right"}));
}

TEST_F(Table, BrokenStreamsPrintAndPlayNothing) {
    engine::LogCapture capture;
    ani.readyGo(*obj, table, "nothing");
    // Asks for steps 2 to 5 of a table with two. The stream is refused as a whole, not cut down to
    // the steps that exist.
    table->aniStream["wrong"] = {2, 5, 1, 0};
    ani.readyGo(*obj, table, "wrong");
    EXPECT_EQ(data<fablorin::StepAnimatorState>().status, fablorin::AnimatorStatus::Away);
    auto bare = named(engine::newRect(&app->stage(), 0, 0, 5, 5), "bare");
    ani.readyGo(*bare, "pop");
    EXPECT_TRUE(capture.contains("no stream nothing"));
    EXPECT_TRUE(capture.contains("stream wrong is outside its table"));
    EXPECT_TRUE(capture.contains("not prepared : bare"));
}

// ---- spring ----

TEST_F(Animator, TheSpringCoversItsShareOfTheDistancePerTickAndBlockedPropertiesStay) {
    ani.init(*obj);
    ani.follow(*obj);
    auto& d = data<fablorin::StepAnimatorState>();
    d.blockY = true;
    // The status chooses what a tick does: Play runs the steps of a stream, Force runs the spring.
    d.status = fablorin::AnimatorStatus::Force;
    engine::TouchEvent at;
    at.x = 500, at.y = 100;
    fablorin::ForceOptions o;
    o.delay = 0;
    ani.forceCont(*obj, at, o);
    EXPECT_EQ(d.forceX, 500);
    EXPECT_EQ(d.forceY, 400);  // blocked: forceCont leaves it
    app->frame();              // the first tick samples at once
    // Each tick covers 0.05 of what is left: 200 px gives 10, then the remaining 190 gives 9.5, so
    // the object slows down as it nears the goal.
    EXPECT_NEAR(obj->x, 300 + 0.05 * 200, 1e-4);
    app->frame();
    EXPECT_NEAR(obj->x, 310 + 0.05 * 190, 1e-4);
    EXPECT_EQ(obj->y, 400);
}

TEST_F(Animator, SpringGoalsAreSampledAfterTheirDelay) {
    ani.init(*obj);
    ani.follow(*obj);
    auto& d = data<fablorin::StepAnimatorState>();
    d.status = fablorin::AnimatorStatus::Force;
    d.blockR = d.blockA = d.blockXS = d.blockYS = true;
    fablorin::ForceOptions o;  // delay 30 by default
    engine::TouchEvent at;
    at.x = 400, at.y = 400;
    ani.forceCont(*obj, at, o);
    app->frame();
    // A goal passes through two places. forceCont writes forceX at once, and a tick copies it to
    // target_forceX when more than the delay has passed since the last copy.
    EXPECT_EQ(d.target_forceX, 400);
    at.x = 800;
    ani.forceCont(*obj, at, o);
    app->frame();  // 16 ms after sampling: the old goal holds
    EXPECT_EQ(d.target_forceX, 400);
    app->frame();  // 33 ms: more than 30, the next tick samples
    EXPECT_EQ(d.target_forceX, 400);
    app->frame();
    EXPECT_EQ(d.target_forceX, 800);
}

TEST_F(Animator, TheSpringChasesADisplayObjectsWholePose) {
    ani.init(*obj);
    auto goal = engine::newRect(&app->stage(), 100, 100, 10, 10);
    goal->rotation = 90, goal->alpha = 0.5f, goal->xScale = 2;
    fablorin::ForceOptions o;
    // A speed of 1 covers the whole distance in one tick, so the pose can be compared exactly.
    o.speed = 1;
    ani.forceCont(*obj, *goal, o);
    data<fablorin::StepAnimatorState>().status = fablorin::AnimatorStatus::Force;
    tickAt(0);
    EXPECT_EQ(obj->x, 100);
    EXPECT_EQ(obj->rotation, 90);
    EXPECT_EQ(obj->alpha, 0.5f);
    EXPECT_EQ(obj->xScale, 2);
}

TEST_F(Animator, CornerBendsTowardTheTableTimesAClampedSpring) {
    ani.init(*obj);  // 200 x 100
    auto& d = data<fablorin::StepAnimatorState>();
    d.status = fablorin::AnimatorStatus::Force;
    d.moreXY = true;
    d.swipeSpeed = 1;
    d.targetsFromLeft = {1, 0, 0, 0, 0, 0, 0, 3};
    d.targetsFromRight = {0, 0, 0, 0, -1, 0, 0, 0};
    d.targetsFromTop = {0, 2, 0, 0, 0, 0, 0, 0};
    d.targetsFromBottom = {0, 0, 0, -2, 0, 0, 0, 0};
    struct Case {
        const char* way;
        float springX, springY, pathSpring;
        fablorin::Corners corners;
    };
    // pathSpring is the spring of the axis named by pathWay, held to 2 on x and to 1 on y. Its
    // sign picks the table: positive takes Left or Top, negative Right or Bottom. Table entry
    // times pathSpring is the corner's goal: 3 * 2 = 6 for y4 in the first case, -2 * -0.5 = 1 for
    // y2 in the last.
    const Case cases[] = {
        {"wayX", 5, 0, 2, {2, 0, 0, 0, 0, 0, 0, 6}},
        {"wayX", 1.5f, 0, 1.5f, {1.5f, 0, 0, 0, 0, 0, 0, 4.5f}},
        {"wayX", -5, 0, -2, {0, 0, 0, 0, 2, 0, 0, 0}},
        {"wayY", 0, 5, 1, {0, 2, 0, 0, 0, 0, 0, 0}},
        {"wayY", 0, -0.5f, -0.5f, {0, 0, 0, 1, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.way) + " " + std::to_string(c.springX) + " " + std::to_string(c.springY));
        obj->path = {};
        d.pathWay = c.way;
        d.pathSpringX = c.springX, d.pathSpringY = c.springY;
        tickAt(0);
        EXPECT_FLOAT_EQ(d.pathSpring, c.pathSpring);
        const engine::CornerOffsets& p = obj->path;
        EXPECT_EQ((fablorin::Corners{p.x1, p.y1, p.x2, p.y2, p.x3, p.y3, p.x4, p.y4}), c.corners);
    }
    // A share per tick, and no bend without a way.
    obj->path = {};
    d.swipeSpeed = 0.3f;
    d.pathWay = "wayX";
    d.pathSpringX = 5;
    tickAt(10);
    // 0.3 of the way from 0 to the goal, 1 * 2.
    EXPECT_FLOAT_EQ(obj->path.x1, 0.6f);
    d.pathWay = "";
    tickAt(20);
    EXPECT_FLOAT_EQ(obj->path.x1, 0.6f);
}

TEST_F(Animator, StepsMoveTheCornersOfObjectsWithMoreXY) {
    ani.init(*obj);
    data<fablorin::StepAnimatorState>().moreXY = true;
    auto table = std::make_shared<AniData>();
    AniStep s = step("l", 100);
    // Corner entries run x1, y1, x2, y2 and so on, so index 0 is x1 and index 7 is y4.
    s.corners[0] = 10;
    s.corners[7] = -4;
    table->steps = {s};
    table->aniStream["bend"] = {1, 1, 1, 0};
    ani.readyGo(*obj, table, "bend");
    tickAt(0);
    tickAt(50);
    EXPECT_FLOAT_EQ(obj->path.x1, 5);
    tickAt(100);
    EXPECT_FLOAT_EQ(obj->path.x1, 10);
    EXPECT_FLOAT_EQ(obj->path.y4, -4);
    tickAt(150);  // the stream's end keeps the corners where they are
    EXPECT_FLOAT_EQ(obj->path.x1, 10);
    EXPECT_EQ(obj->x, 300);
}

// ---- the tick's life ----

TEST_F(Animator, TheTickRunsOncePerFrameUnderTheObjectsName) {
    ani.init(*obj);
    ani.follow(*obj);
    ASSERT_TRUE(hub.timerStash.has("item_01"));
    ani.readyGo(*obj, "disappear");
    app->advance(100);
    EXPECT_GT(obj->alpha, 0);
    EXPECT_LT(obj->alpha, 0.9f);
    app->advance(150);
    EXPECT_LT(obj->alpha, 0);  // out-back runs past its goal
    app->advance(450);
    EXPECT_EQ(obj->alpha, 0);
    EXPECT_EQ(data<fablorin::StepAnimatorState>().status, fablorin::AnimatorStatus::Away);
}

TEST_F(Animator, ANameTakenByANewObjectCancelsTheOldTick) {
    ani.init(*obj);
    ani.follow(*obj);
    // Keeps the handle before the twin takes over, because the stash has one entry per name and
    // follow puts the new tick in its place.
    const engine::TimerHandle first = hub.timerStash.get("item_01");
    auto twin = named(engine::newRect(&app->stage(), 600, 400, 50, 50), "item_01");
    ani.init(*twin);
    ani.follow(*twin);
    EXPECT_FALSE(app->timers().isActive(first));
    ani.readyGo(*obj, "disappear");
    app->advance(1000);
    EXPECT_EQ(obj->alpha, 1);  // nothing ticks it any more
    // Following the same object again leaves one tick.
    ani.follow(*twin);
    ani.readyGo(*twin, "disappear");
    // Counted after the second follow. The same count after the stream's end shows that a tick
    // stays registered when it has nothing to play.
    const std::size_t live = app->timers().liveCount();
    app->advance(1000);
    EXPECT_EQ(twin->alpha, 0);
    EXPECT_EQ(app->timers().liveCount(), live);
}

TEST_F(Animator, RemovingTheObjectOrLeavingThePageEndsItsTick) {
    ani.init(*obj);
    ani.follow(*obj);
    const engine::TimerHandle tick = hub.timerStash.get("item_01");
    obj->removeSelf();
    app->frame();
    EXPECT_FALSE(app->timers().isActive(tick));

    auto other = named(engine::newRect(&app->stage(), 600, 400, 50, 50), "item_02");
    int calls = 0;
    auto table = std::make_shared<AniData>();
    AniStep s = step("l", 1000);
    s.onm = [&](engine::Node&) { ++calls; };
    table->steps = {s};
    // 0 passes make the stream endless, so when the calls stop, cancelAllTimers has stopped them
    // and not the stream's own end.
    table->aniStream["long"] = {1, 1, 0, 0};
    ani.init(*other);
    ani.follow(*other);
    ani.readyGo(*other, table, "long");
    app->advance(100);
    ASSERT_GT(calls, 0);
    fablorin::cancelAllTimers(hub);
    const int before = calls;
    app->advance(1000);
    EXPECT_EQ(calls, before);
}

// ---- scroll-linked reveal ----

TEST_F(Animator, TheRevealFollowsTheScrollersTravelThroughItsWindow) {
    auto scroller = named(engine::newRect(&app->stage(), 640, 1000, 100, 100), "scroller");
    // Travel is measured from this rest y, so the loop below places the scroller at 1000 minus the
    // wanted travel.
    scroller->ensureExt<fablorin::TweenBoxState>().firstY = 1000;
    obj->y = 1200;  // height 100: window from 1200 - 800 - 50 = 350 to 450
    fablorin::FollowData data;
    data.x = 40, data.y = 60, data.a = 0, data.r = 30, data.xs = 0.5f, data.ys = 0.5f;
    ani.followInit(*obj, data);
    EXPECT_EQ(obj->x, 340);
    EXPECT_EQ(obj->alpha, 0);
    EXPECT_TRUE(hub.timerStash.has("item_01"));
    struct Case {
        float travel, p, q;
    };
    // p is the share of the way to the rest pose, q the same for alpha. Travel 400 is 50 px into
    // the 100 px window, so both are 0.5. Past 750 alpha drops back to 0 while place, turn and
    // scale stay at rest.
    const Case cases[] = {{0, 0, 0}, {349, 0, 0}, {350, 0, 0}, {400, 0.5f, 0.5f}, {450, 1, 1}, {750, 1, 1}, {751, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.travel);
        scroller->y = 1000 - c.travel;
        flashAniAutoTarget::followGetData(*scroller, *obj);
        // this-> is needed because the local FollowData named data hides the fixture's method.
        const fablorin::AniReveal& r = this->data<fablorin::StepAnimatorState>().aniReveal;
        EXPECT_FLOAT_EQ(r.follow.x, 300 + 40 * (1 - c.p));
        EXPECT_FLOAT_EQ(r.follow.y, 1200 + 60 * (1 - c.p));
        EXPECT_FLOAT_EQ(r.follow.alpha, 1 - (1 - c.q));
        EXPECT_FLOAT_EQ(r.follow.rotation, 30 * (1 - c.p));
        EXPECT_FLOAT_EQ(r.follow.xScale, 1 - 0.5f * (1 - c.p));
    }
    scroller->y = 600;
    flashAniAutoTarget::followGetData(*scroller, *obj);
    // followGetData works out the goals, here for travel 400: x 320 and alpha 0.5. followCont
    // hands them to the spring at 0.1 per tick, and the timer from followInit moves the object.
    ani.followCont(*obj);
    EXPECT_EQ(this->data<fablorin::StepAnimatorState>().status, fablorin::AnimatorStatus::Force);
    EXPECT_DOUBLE_EQ(this->data<fablorin::StepAnimatorState>().speed_force, 0.1);
    app->advance(3000);
    EXPECT_NEAR(obj->x, 320, 0.1);
    EXPECT_NEAR(obj->alpha, 0.5, 0.01);
}

}  // namespace
