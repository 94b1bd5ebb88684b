// Tween box: step lists played on real display objects on the frame clock.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/services/transitionBox_target.h"
#include "platform/Log.h"
#include "support/test_support.h"

using fablorin::MoveList;
using fablorin::MoveStep;

namespace {

// The hub is built on the app and the rectangle on its stage, so the app is declared first and
// destroyed last. The rectangle's start at (100, 100), unscaled, is the rest state that most
// expected values return to.
struct Box {
    testsupport::HeadlessApp app;
    fablorin::Hub hub{*app};
    std::shared_ptr<engine::Rect> rect = engine::newRect(&app->stage(), 100, 100, 80, 40);

    // Takes a time on the app's clock, not a span: at(200) after at(50) advances 150 ms. Times
    // must therefore be asked for in rising order.
    void at(double ms) { app->advance(ms - app->now()); }
    template <class T>
    T& data() { return rect->ensureExt<T>(); }
    // move() takes no list as an argument; it reads the one stored in the object's own state,
    // which has to be there before the call.
    void play(MoveList steps) {
        data<fablorin::TweenBoxState>().moveData = std::move(steps);
        hub.TBT.move(*rect);
    }
};

// Lets a case name only the fields it wants, so the rest stay left out, which is not the same as
// zero.
MoveStep step(std::function<void(MoveStep&)> fill) {
    MoveStep s;
    fill(s);
    return s;
}

// Expected property values at a time; unset ones are not checked.
struct Sample {
    double ms;
    // Filled by position: {50, {}, {}, 1.075f} checks only xScale at 50 ms. An empty pair of
    // braces skips a value, and those left off at the end are skipped too.
    std::optional<float> x, y, xs, ys, r, a, x1, y1, x3, y4;
};

// usePath is set for lists whose steps move the corners instead of the object itself.
struct Case {
    const char* name;
    std::function<void(Box&)> setup;  // runs before the list is played at 0 ms
    bool usePath;
    MoveList steps;
    std::vector<Sample> samples;
};

void check(const char* name, engine::Rect& r, const Sample& s) {
    SCOPED_TRACE(std::string(name) + " at " + std::to_string(s.ms) + " ms");
    auto near = [](std::optional<float> want, float got, const char* what) {
        if (want) {
            EXPECT_NEAR(got, *want, 1e-3) << what;
        }
    };
    near(s.x, r.x, "x");
    near(s.y, r.y, "y");
    near(s.xs, r.xScale, "xScale");
    near(s.ys, r.yScale, "yScale");
    near(s.r, r.rotation, "rotation");
    near(s.a, r.alpha, "alpha");
    near(s.x1, r.path.x1, "x1");
    near(s.y1, r.path.y1, "y1");
    near(s.x3, r.path.x3, "x3");
    near(s.y4, r.path.y4, "y4");
}

// Rest state recorded at (100, 100), then the object is moved away from it.
void displaced(Box& b) {
    // The rest state must be recorded before the changes below, or the displaced values would
    // become the place to return to.
    b.hub.TBT.ready(*b.rect);
    b.rect->x = 300;
    b.rect->y = 250;
    b.rect->alpha = 0;
    b.rect->xScale = b.rect->yScale = 0.5f;
    b.rect->rotation = 30;
}

}  // namespace

// Delays count from the start of the list, not from the step before: a step with delay 300 and
// time 100 waits after an earlier one that ended at 100, is halfway at 350 and ends at 400. A step
// without a named easing is linear, while "touched" is already three quarters of the way at half
// time: 1 + 0.1 * 0.75 = 1.075.
TEST(TweenBox, StepListsDriveEveryPropertyToStepOrRestValues) {
    const Box presets;
    const std::vector<Case> cases = {
        {"left-out fields rest, after the step's delay",
         displaced,
         false,
         {step([](MoveStep& s) { s.t = 500, s.e = "outQuad", s.d = 500; })},
         {{483.3, 300, 250, 0.5f, 0.5f, 30, 0},
          {500, 300, 250, 0.5f, 0.5f, 30, 0},
          {1000, 100, 100, 1, 1, 0, 1}}},
        {"touched bounces and brings alpha to 1",
         [](Box& b) { b.rect->alpha = 0.5f; },
         false,
         presets.hub.moveData.at("touched"),
         {{50, {}, {}, 1.075f, 1.075f, {}, 0.875f}, {100, 100, 100, 1.1f, 1.1f, 0, 1}, {200, 100, 100, 1, 1, 0, 1}}},
        {"a later step starts from where the earlier one left",
         [](Box& b) { b.rect->x = 0; },
         false,
         {step([](MoveStep& s) { s.t = 100, s.x = 200; }), step([](MoveStep& s) { s.t = 100, s.d = 300, s.x = 400; })},
         {{100, 200}, {300, 200}, {350, 300}, {400, 400}}},
        {"zero is a value, not a left-out field",
         [](Box&) {},
         false,
         {step([](MoveStep& s) { s.t = 100, s.x = 0, s.a = 0, s.xs = 0; })},
         {{100, 0, 100, 0, 1, 0, 0}}},
        {"corner steps move only the corners",
         [](Box& b) {
             // Both values are moved off the rest state, so a corner step that also pulled the
             // object back to rest would show up in the samples.
             b.rect->x = 123;
             b.rect->alpha = 0.4f;
         },
         true,
         presets.hub.moveData.at("flipToRight"),
         {{300, 123, 100, 1, 1, 0, 0.4f, 2.5f, -2.5f, -2.5f, 2.5f}, {600, 123, 100, 1, 1, 0, 0.4f, 0, 0, 0, 0}}},
        {"no recorded rest position leaves x and y alone",
         [](Box& b) {
             // The cancel gives the object a state without a recorded place, so the step below,
             // which names only alpha, has nowhere to send x and y.
             b.hub.TBT.cancelAllTransitions(*b.rect);  // as a touch listener does at a first press
             b.rect->x = 50;
             b.rect->y = 60;
         },
         false,
         {step([](MoveStep& s) { s.t = 100, s.a = 0.5f; })},
         {{100, 50, 60, 1, 1, 0, 0.5f}}},
    };
    for (const auto& c : cases) {
        // A new app for each case, so every list is played at 0 ms and the sample times need no
        // offset.
        Box b;
        c.setup(b);
        b.data<fablorin::TweenBoxState>().usePath = c.usePath;
        b.play(c.steps);
        // move() uses the list up; playing again needs a list stored again.
        EXPECT_FALSE(b.data<fablorin::TweenBoxState>().moveData) << c.name;
        for (const auto& s : c.samples) {
            b.at(s.ms);
            check(c.name, *b.rect, s);
        }
    }
}

// The ended hook is due at the last step's delay plus its time plus 100 ms. For the pair of 1000
// and 100 ms steps that is 0 + 100 + 100 = 200, while the first step is still running.
TEST(TweenBox, HooksRunAtOnceAndOneHundredMsAfterTheLastStep) {
    struct HookCase {
        const char* name;
        // No list and an empty list both end at 100 ms, but only the missing one logs a message.
        std::optional<MoveList> steps;  // none: no list at all
        double endedAt;
    };
    const Box presets;
    const std::vector<HookCase> cases = {
        {"touched", presets.hub.moveData.at("touched"), 300},
        {"flipToRight", presets.hub.moveData.at("flipToRight"), 700},
        {"the last step counts, not the longest",
         MoveList{step([](MoveStep& s) { s.t = 1000; }), step([](MoveStep& s) { s.t = 100; })},
         200},
        {"empty list", MoveList{}, 100},
        {"no list on an object that never played one", std::nullopt, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Box b;
        std::vector<double> began, ended;
        b.data<fablorin::TweenBoxState>().funcData.func_began = [&](engine::Node&) { began.push_back(b.app->now()); };
        b.data<fablorin::TweenBoxState>().funcData.func_ended = [&](engine::Node&) { ended.push_back(b.app->now()); };
        engine::LogCapture log;
        if (c.steps) b.data<fablorin::TweenBoxState>().moveData = *c.steps;
        b.hub.TBT.move(*b.rect);
        // The clock has not advanced yet, so the began hook must have run inside move() itself.
        EXPECT_EQ(began, std::vector<double>{0});
        EXPECT_EQ(log.contains("there are not data for move"), !c.steps);
        // Together with the check at endedAt this pins the hook to one frame: for 300 ms it must
        // still be silent at 283.3.
        b.at(c.endedAt - engine::Runtime::kFrameMs);  // the frame before
        EXPECT_TRUE(ended.empty());
        b.at(c.endedAt);
        ASSERT_EQ(ended.size(), 1u);
        EXPECT_NEAR(ended[0], c.endedAt, 0.01);
        b.at(c.endedAt + 1000);
        EXPECT_EQ(ended.size(), 1u);
        if (c.steps && c.steps->empty()) {
            EXPECT_EQ(b.data<fablorin::TweenBoxState>().delay_all, 0);
        }
    }
}

// The 100 ms before the ended hook of an empty list are thus not a tween on the object.
TEST(TweenBox, EmptyListStartsNoTween) {
    Box b;
    b.play({});
    EXPECT_EQ(b.app->tweens().liveCountFor(b.rect.get()), 0u);
}

TEST(TweenBox, SecondMoveStopsTheFirstWhereItIsAndDropsItsEndedHook) {
    Box b;
    int firstEnded = 0, secondEnded = 0;
    b.data<fablorin::TweenBoxState>().funcData.func_ended = [&](engine::Node&) { ++firstEnded; };
    b.play(b.hub.moveData.at("touched"));
    b.at(50);
    ASSERT_NEAR(b.rect->xScale, 1.075f, 1e-3);

    b.data<fablorin::TweenBoxState>().funcData.func_ended = [&](engine::Node&) { ++secondEnded; };
    b.play({step([](MoveStep& s) { s.t = 100, s.xs = 2, s.ys = 2; })});
    EXPECT_NEAR(b.rect->xScale, 1.075f, 1e-3);  // stopped in place
    b.at(100);
    // The second list starts at 50 ms from 1.075, so at 100 ms it is halfway to 2, at 1.5375.
    EXPECT_NEAR(b.rect->xScale, 1.075f + (2 - 1.075f) * 0.5f, 1e-3);
    b.at(150);
    EXPECT_NEAR(b.rect->xScale, 2, 1e-3);
    b.at(200);  // the first list's second step would have run here
    EXPECT_NEAR(b.rect->xScale, 2, 1e-3);
    b.at(1000);
    // The first list's hook was due at 300 ms and the second's at 250. If the old timer had
    // survived, it would raise firstEnded, or make secondEnded 2 by calling the new hook.
    EXPECT_EQ(firstEnded, 0);
    EXPECT_EQ(secondEnded, 1);
}

// Each object is given a copy of the preset, and move() empties that copy, so the shared list has
// to come out unchanged for the next user.
TEST(TweenBox, OnePresetAnimatesTwoObjectsAndStaysWhole) {
    Box b;
    auto other = engine::newRect(&b.app->stage(), 500, 500, 10, 10);
    const MoveList before = b.hub.moveData.at("touched");
    for (auto* n : {static_cast<engine::Node*>(b.rect.get()), static_cast<engine::Node*>(other.get())}) {
        n->ensureExt<fablorin::TweenBoxState>().moveData = b.hub.moveData.at("touched");
        b.hub.TBT.move(*n);
        EXPECT_FALSE(n->ensureExt<fablorin::TweenBoxState>().moveData);
    }
    b.at(100);
    EXPECT_NEAR(b.rect->xScale, 1.1f, 1e-3);
    EXPECT_NEAR(other->xScale, 1.1f, 1e-3);
    // "touched" leaves x out, and a left-out field goes to the rest place of the object it is
    // played on.
    EXPECT_EQ(other->x, 500);  // its own rest place
    const MoveList& after = b.hub.moveData.at("touched");
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].t, before[i].t);
        EXPECT_EQ(after[i].d, before[i].d);
        EXPECT_EQ(after[i].xs, before[i].xs);
    }
}

// The first call wins: a second ready() after the object has moved must not turn 999 and 0.1 into
// its rest values.
TEST(TweenBox, ReadyRecordsRestStateOnlyOnce) {
    Box b;
    b.rect->alpha = 0.7f;
    b.hub.TBT.ready(*b.rect);
    b.rect->x = 999;
    b.rect->alpha = 0.1f;
    b.hub.TBT.ready(*b.rect);
    EXPECT_EQ(b.data<fablorin::TweenBoxState>().firstX, 100);
    EXPECT_NEAR(*b.data<fablorin::TweenBoxState>().firstA, 0.7f, 1e-6);
}

TEST(TweenBox, RemovingTheObjectDropsItsEndedHook) {
    Box b;
    int ended = 0;
    b.data<fablorin::TweenBoxState>().funcData.func_ended = [&](engine::Node&) { ++ended; };
    b.play(b.hub.moveData.at("touched"));
    b.at(100);
    // The test still holds the rectangle, so it is the removal from the stage, not the object's
    // destruction, that has to drop the hook due at 300 ms.
    b.rect->removeSelf();
    b.at(1000);
    EXPECT_EQ(ended, 0);
}

// The cancels must work on an object that was never played, leaving stores that exist but are
// empty.
TEST(TweenBox, StashCancelsLeaveEmptyStoresOnAnyObject) {
    Box b;
    auto bare = engine::newRect(&b.app->stage(), 0, 0, 10, 10);
    b.hub.TBT.cancelAllTransitions(*bare);
    b.hub.TBT.cancelAllTransitionTimers_t(*bare);
    b.hub.TBT.cancelAllFuncs_t(*bare);
    const fablorin::TweenBoxState& d = bare->ensureExt<fablorin::TweenBoxState>();
    EXPECT_TRUE(d.transitionStash && d.transitionStash->empty());
    EXPECT_TRUE(d.transitionTimerStash && d.transitionTimerStash->empty());
    EXPECT_FALSE(d.firstX);  // cancelling records no rest state

    int ended = 0;
    b.data<fablorin::TweenBoxState>().funcData.func_ended = [&](engine::Node&) { ++ended; };
    b.play(b.hub.moveData.at("touched"));
    // This form of the cancel finds its object through the event's target. Stopping the timers is
    // enough to keep the ended hook from running.
    engine::TouchEvent e;
    e.target = b.rect.get();
    b.hub.TBT.cancelAllTransitionTimers(e);
    b.at(1000);
    EXPECT_EQ(ended, 0);
}
