// Shared touch listeners and the hold-button service, driven by injected
// touches through the real display tree on the frame clock.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/page/commonFuncs_touch.h"
#include "kelpmorBase/animation/stepAnimator.h"
#include "support/test_support.h"
#include "kelpmorBase/animation/aniTouchData.h"

using engine::TouchEvent;
using Phase = engine::TouchEvent::Phase;

namespace {

// Touches start at the point where the button is placed, and gestures give their travel relative
// to it.
constexpr float kX = 640, kY = 400;

// The member order matters: the hub is built from the app and the button goes onto the app's
// stage, so app must come first and is destroyed last.
struct Stage {
    testsupport::HeadlessApp app;
    fablorin::Hub hub{*app};
    std::shared_ptr<engine::Rect> button = engine::newRect(&app->stage(), kX, kY, 200, 200);

    // Gives the state of type T attached to the button, which is the same object the listeners
    // work on. Tests use it both to install hooks before a touch and to read results after it.
    template <class T>
    T& data() { return button->ensureExt<T>(); }
    void touch(Phase p, float x = kX, float y = kY) { app->touch(p, x, y); }
    // Press, n moved events spread over the hold time, then the end of the touch.
    void gesture(double holdMs, int moves, float dx, float dy, bool cancelled) {
        // The hold is cut into moves + 1 equal slices, with a moved event after each slice but the
        // last. A 200 ms hold with 5 moves has slices of 33.3 ms: moves at 33.3 to 166.7 ms,
        // release at 200 ms. With no moves the loop is skipped, so nothing is divided by zero.
        touch(Phase::Began);
        const double t0 = app->now();
        const int slices = moves + 1;
        // Each target time is counted from t0, so a difference between the time asked for and the
        // time reached doesn't add up over the slices.
        auto until = [&](int i) { app->advance(t0 + holdMs * i / slices - app->now()); };
        for (int i = 1; i <= moves; ++i) {
            until(i);
            // The last moved event is already at the full travel, so the touch ends where it last
            // moved to.
            touch(Phase::Moved, kX + dx * i / moves, kY + dy * i / moves);
        }
        until(slices);
        touch(cancelled ? Phase::Cancelled : Phase::Ended, kX + dx, kY + dy);
    }
    // Focus is kept in two places, the input system's entry for touch 0 and the flag on the
    // button. Both must be cleared, or the two would disagree about who owns the next touch.
    bool focusReleased() { return app->input().focus(0) == nullptr && !data<fablorin::TouchFocus>().isFocus; }
};

// Records what the listener asks of the step animator.
struct FakeAnimator : fablorin::StepAnimator {
    std::vector<std::string> calls;
    // Besides recording the call, this leaves the object with an animator status of Away, so code
    // reading that state finds it set.
    void init(engine::Node& obj) override {
        calls.push_back("init");
        obj.ensureExt<fablorin::StepAnimatorState>().status = fablorin::AnimatorStatus::Away;
    }
    void init(engine::Node& obj, const fablorin::AnimatorInit&) override { init(obj); }
    void follow(engine::Node&) override { calls.push_back("follow"); }
    // Stores the stream name itself, so count("beganAni") and count("endedAni") tell how often
    // each animation was asked for. The overload with a duration forwards here and is counted the
    // same way.
    void readyGo(engine::Node&, const std::string& stream) override { calls.push_back(stream); }
    void readyGo(engine::Node& obj, const std::string& stream, double) override { readyGo(obj, stream); }
    int count(const std::string& c) const { return static_cast<int>(std::count(calls.begin(), calls.end(), c)); }
};

}  // namespace

// ---- aniTouch_base ----

TEST(AniTouchBase, TapLongPressAwayAndCancelOverPressTimeMovesAndTravel) {
    struct Case {
        const char* name;
        double holdMs;
        int moves;
        float dx, dy;
        bool cancelled;
        int acts, aways, longPushes;
    };
    // The rows sit on both sides of each limit. Only sideways travel counts, in either direction,
    // and 100 px is already away while 99 is not. A hold must exceed 500 ms to be a long press,
    // and a long press doesn't replace the tap that follows on release.
    const std::vector<Case> cases = {
        {"quick tap", 100, 0, 0, 0, false, 1, 0, 0},
        {"99 px sideways is still a tap", 200, 5, 99, 0, false, 1, 0, 0},
        {"100 px sideways is away", 200, 5, 100, 0, false, 0, 1, 0},
        {"100 px the other way is away", 200, 5, -100, 0, false, 0, 1, 0},
        {"vertical travel never stops a tap", 200, 5, 0, 300, false, 1, 0, 0},
        {"many moves are still a tap", 300, 40, 20, 20, false, 1, 0, 0},
        {"500 ms is not yet a long press", 500, 0, 0, 0, false, 1, 0, 0},
        {"a long press acts while down, then the tap runs", 600, 3, 0, 0, false, 1, 0, 1},
        {"a cancelled tap runs nothing", 100, 2, 0, 0, true, 0, 0, 0},
        {"a cancelled slide runs nothing", 200, 5, 150, 0, true, 0, 0, 0},
        {"a cancelled long press keeps its long-press action only", 700, 0, 0, 0, true, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new stage for each row keeps the press timer, focus and hooks of one gesture from
        // affecting the next.
        Stage s;
        s.button->addTouchListener([&](const TouchEvent& e) { return fablorin::CF::aniTouch_base(s.hub, e); });
        int acts = 0, aways = 0, longPushes = 0, began = 0, moved = 0;
        bool longPushAtAct = false;
        auto& d = s.data<fablorin::TapHooks>();
        d.touch_began = [&](engine::Node&, const TouchEvent&) { ++began; };
        d.touch_move = [&](engine::Node&, const TouchEvent&) { ++moved; };
        d.touch_act = [&](engine::Node& self, const TouchEvent&) {
            ++acts;
            // Read while the tap action runs, because the flag must still be set then: it is how
            // the action can tell a plain tap from the release of a long press.
            longPushAtAct = self.ext<fablorin::TapHooks>()->longPush;
        };
        d.touch_away = [&](engine::Node&, const TouchEvent&) { ++aways; };
        d.longPush_act = [&](engine::Node&) { ++longPushes; };
        s.gesture(c.holdMs, c.moves, c.dx, c.dy, c.cancelled);
        EXPECT_EQ(acts, c.acts);
        EXPECT_EQ(aways, c.aways);
        EXPECT_EQ(longPushes, c.longPushes);
        // A cancelled touch still reports its press and moves; only the actions at its end are
        // dropped.
        EXPECT_EQ(began, 1);
        EXPECT_EQ(moved, c.moves);
        if (acts) {
            EXPECT_EQ(longPushAtAct, c.longPushes > 0);
        }
        EXPECT_TRUE(s.focusReleased());
        s.app->advance(1000);  // the paused press timer stays quiet
        EXPECT_EQ(longPushes, c.longPushes);
    }
}

TEST(AniTouchBase, LongPressFiresAtTheFirstTickPast500Ms) {
    Stage s;
    s.button->addTouchListener([&](const TouchEvent& e) { return fablorin::CF::aniTouch_base(s.hub, e); });
    double firedAfter = -1;
    const double pressedAt = s.app->now();
    s.data<fablorin::TapHooks>().longPush_act = [&](engine::Node&) { firedAfter = s.app->now() - pressedAt; };
    s.touch(Phase::Began);
    // 500 ms is exactly 30 frames, and the test for a long press is strictly greater, so nothing
    // fires yet. The 31st frame, at 516.7 ms, is the first one past the limit.
    s.app->advance(500);
    EXPECT_LT(firedAfter, 0);
    s.app->advance(engine::Runtime::kFrameMs);
    EXPECT_NEAR(firedAfter, 31 * engine::Runtime::kFrameMs, 0.01);
    s.touch(Phase::Ended);
}

TEST(AniTouchBase, AwayWithoutTapActionRunsNeither) {
    Stage s;
    s.button->addTouchListener([&](const TouchEvent& e) { return fablorin::CF::aniTouch_base(s.hub, e); });
    int aways = 0;
    // touch_act is left unset on purpose. The 300 px slide is far enough to be away, yet
    // touch_away runs only for an object that also has a tap action. Focus must be released all
    // the same.
    s.data<fablorin::TapHooks>().touch_away = [&](engine::Node&, const TouchEvent&) { ++aways; };
    s.gesture(100, 2, 300, 0, false);
    EXPECT_EQ(aways, 0);
    EXPECT_TRUE(s.focusReleased());
}

TEST(AniTouchBase, PressStopsTheObjectsTweensWhereTheyAre) {
    Stage s;
    s.button->addTouchListener([&](const TouchEvent& e) { return fablorin::CF::aniTouch_base(s.hub, e); });
    fablorin::MoveStep grow;
    grow.t = 1000, grow.xs = 2, grow.ys = 2;
    s.data<fablorin::TweenBoxState>().moveData = fablorin::MoveList{grow};
    s.hub.TBT.move(*s.button);
    s.app->advance(500);
    // Halfway through the 1000 ms growth from scale 1 to 2. The check against 1.2 proves that the
    // tween was really running before the press.
    const float mid = s.button->xScale;
    ASSERT_GT(mid, 1.2f);
    s.touch(Phase::Began);
    // Long enough for the tween to have finished, so an unchanged scale means it was stopped and
    // neither continued nor jumped to its end.
    s.app->advance(1000);
    EXPECT_FLOAT_EQ(s.button->xScale, mid);
    s.touch(Phase::Ended);
}

TEST(AniTouchBase, FirstPressBeforeAnyTweenLeavesNoRestState) {
    Stage s;
    s.button->addTouchListener([&](const TouchEvent& e) { return fablorin::CF::aniTouch_base(s.hub, e); });
    s.touch(Phase::Began);
    s.touch(Phase::Ended);
    // The press has to set up the tween state even though no tween has run, but without recording
    // a rest position.
    ASSERT_TRUE(s.data<fablorin::TweenBoxState>().transitionStash);
    // Moved after the press, so a rest x taken at the press would now be the outdated 640. The
    // fade below changes only alpha and must leave x at 100.
    s.button->x = 100;
    fablorin::MoveStep fade;
    fade.t = 100, fade.a = 0.5f;
    s.data<fablorin::TweenBoxState>().moveData = fablorin::MoveList{fade};
    s.hub.TBT.move(*s.button);
    s.app->advance(200);
    EXPECT_FALSE(s.data<fablorin::TweenBoxState>().firstX);
    EXPECT_EQ(s.button->x, 100);
}

TEST(AniTouchBase, PressTimerIsMadeOnceAndGoesWithTheObject) {
    Stage s;
    s.button->addTouchListener([&](const TouchEvent& e) { return fablorin::CF::aniTouch_base(s.hub, e); });
    s.gesture(50, 0, 0, 0, false);
    const auto first = s.data<fablorin::TapHooks>().pressCheck_timerID;
    // Taken after the first gesture, so the press timer is already included. The second gesture
    // must reuse that timer: the same handle, an equal live count, and paused again after release.
    const std::size_t live = s.app->timers().liveCount();
    s.gesture(50, 0, 0, 0, false);
    EXPECT_EQ(s.data<fablorin::TapHooks>().pressCheck_timerID, first);
    EXPECT_EQ(s.app->timers().liveCount(), live);
    EXPECT_TRUE(s.app->timers().isPaused(first));
    // The timer is bound to the button, so removing the button cancels it and its callback can't
    // run for an object that is gone.
    s.button->removeSelf();
    EXPECT_FALSE(s.app->timers().isActive(first));
}

TEST(AniTouchBaseBlock, SwallowsEveryTouchAndReleasesFocus) {
    Stage s;
    int below = 0;
    auto under = engine::newRect(&s.app->stage(), kX, kY, 400, 400);
    // Puts the button above the larger rect, whose listener counts whatever reaches it. The press
    // is at a point both share, so below stays 0 only if the button's listener keeps the touch to
    // itself.
    s.button->toFront();
    under->addTouchListener([&](const TouchEvent&) { return ++below, true; });
    s.button->addTouchListener([&](const TouchEvent& e) { return fablorin::CF::aniTouch_base_block(s.hub, e); });
    s.touch(Phase::Began);
    EXPECT_EQ(s.app->input().focus(0), s.button.get());
    // The point is now outside the 200 px button. The touch still has to end there, because the
    // focus taken at the press ties it to the button.
    s.touch(Phase::Moved, kX + 300, kY);
    s.touch(Phase::Ended, kX + 300, kY);
    EXPECT_EQ(below, 0);
    EXPECT_TRUE(s.focusReleased());
}

// ---- aniTouch ----

namespace {
// A button with the aniTouch listener and a counter behind each hook. The lambdas capture this, so
// an Item must stay where it was built and not be copied or moved.
struct Item : Stage {
    std::shared_ptr<FakeAnimator> animator = std::make_shared<FakeAnimator>();
    fablorin::CF::AniTouchHooks hooks;
    int clicks = 0, beganHook = 0, endedHook = 0, endedActs = 0, awayActs = 0, forceEnds = 0;
    std::vector<int> endedActArgs;

    explicit Item(bool withAway = true) {
        // Presses are refused while this hub switch is off, so the fixture turns it on before any
        // touch.
        hub.reading.touchAvail = true;
        hub.ops.click_sound = [this] { ++clicks; };
        hooks.began = [this] { ++beganHook; };
        hooks.ended = [this] { ++endedHook; };
        button->name = "item";
        button->addTouchListener(
            [this](const TouchEvent& e) { return fablorin::CF::aniTouch(hub, e, animator, &hooks); });
        auto& d = data<fablorin::AniTouchState>();
        d.endedAct = [this](engine::Node&, const TouchEvent&) { ++endedActs; };
        d.forceEnd = [this](engine::Node&, const TouchEvent&) { ++forceEnds; };
        // Left unset on request, because having an awayAct changes how a long drag ends.
        if (withAway) d.awayAct = [this](engine::Node&, const TouchEvent&) { ++awayActs; };
    }
};
}  // namespace

TEST(AniTouch, MovedEventCountTellsTapFromDrag) {
    struct Case {
        const char* name;
        bool withAway;
        int moves;
        bool cancelled;
        int endedActs, awayActs, releaseAnis, forceEnds, endedHooks;
        int awayAtMove;  // moved event at which awayAct ran, 0: none
    };
    // The number of moved events decides here, not the distance, which is 30 px in every row. Up
    // to 15 the release is a tap; at 16 it is neither tap nor away. The 17th event runs awayAct if
    // there is one and ends the press at once, so the later release finds nothing to do and the
    // release animation still plays just once.
    const std::vector<Case> cases = {
        {"tap", true, 0, false, 1, 0, 1, 1, 1, 0},
        {"15 moves is a tap", true, 15, false, 1, 0, 1, 1, 1, 0},
        {"16 moves is no tap, and not away", true, 16, false, 0, 0, 1, 1, 1, 0},
        {"17 moves runs away at the 17th; the release does nothing", true, 17, false, 0, 1, 1, 0, 0, 17},
        {"17 moves without awayAct keeps the touch to its release", false, 17, false, 0, 0, 1, 1, 1, 0},
        {"a cancelled tap runs no action but ends the press", true, 2, true, 0, 0, 1, 1, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Item s(c.withAway);
        int awayAtMove = 0;
        if (c.withAway)
            s.data<fablorin::AniTouchState>().awayAct = [&](engine::Node&, const TouchEvent&) {
                ++s.awayActs;
                awayAtMove = *s.data<fablorin::AniTouchState>().buttonCheck;
            };
        s.gesture(200, c.moves, 30, 0, c.cancelled);
        EXPECT_EQ(s.clicks, 1);
        EXPECT_EQ(s.animator->count("beganAni"), 1);
        EXPECT_EQ(s.beganHook, 1);
        EXPECT_EQ(s.endedActs, c.endedActs);
        EXPECT_EQ(s.awayActs, c.awayActs);
        EXPECT_EQ(s.animator->count("endedAni"), c.releaseAnis);
        EXPECT_EQ(s.forceEnds, c.forceEnds);
        EXPECT_EQ(s.endedHook, c.endedHooks);
        if (c.awayAtMove) {
            EXPECT_EQ(awayAtMove, c.awayAtMove);
        }
        EXPECT_TRUE(s.focusReleased());
    }
}

TEST(AniTouch, FirstEventPreparesTheItemOnce) {
    Item s;
    s.gesture(50, 0, 0, 0, false);
    // More than the 1000 ms during which a new press is refused, so the second gesture is accepted
    // and would show a repeated init or follow.
    s.app->advance(1100);
    s.gesture(50, 0, 0, 0, false);
    EXPECT_EQ(s.animator->count("init"), 1);
    EXPECT_EQ(s.animator->count("follow"), 1);
    EXPECT_EQ(s.endedActs, 2);
}

TEST(AniTouch, PressesWithin1000MsOfTheLastAcceptedOneAreRefused) {
    struct Case {
        double gapMs;
        bool accepted;
    };
    // The gap must be greater than 1000 ms: exactly 1000 is still refused, and one frame more is
    // accepted.
    for (const Case c : {Case{1000, false}, Case{500, false}, Case{1000 + engine::Runtime::kFrameMs, true}}) {
        SCOPED_TRACE(c.gapMs);
        Item s;
        const double t0 = s.app->now();
        s.touch(Phase::Began);
        s.touch(Phase::Ended);
        ASSERT_EQ(s.endedActs, 1);  // the first press always passes
        // Subtracts the time already spent since t0, so the second press comes gapMs after the
        // first.
        s.app->advance(c.gapMs - (s.app->now() - t0));
        s.gesture(0, 0, 0, 0, false);
        EXPECT_EQ(s.clicks, c.accepted ? 2 : 1);
        EXPECT_EQ(s.animator->count("beganAni"), c.accepted ? 2 : 1);
        EXPECT_EQ(s.endedActs, c.accepted ? 2 : 1);
        // The flag holds the result of the latest time test, not of the first press.
        EXPECT_EQ(s.data<fablorin::AniTouchState>().rapidCanTouchAgain, c.accepted);
        EXPECT_TRUE(s.focusReleased());
    }
}

TEST(AniTouch, RefusedPressStillMovesTheTimeStampWhenItPassedTheTimeTest) {
    Item s;
    // This is the item's own switch, checked apart from the time test. The refused press passes
    // the time test first and so stores its time, which is what makes the press 500 ms later come
    // too early.
    s.data<fablorin::AniTouchState>().touchAvail = false;
    s.gesture(0, 0, 0, 0, false);
    EXPECT_EQ(s.clicks, 0);
    s.data<fablorin::AniTouchState>().touchAvail = true;
    s.app->advance(500);
    s.gesture(0, 0, 0, 0, false);  // 500 ms after the refused press's stamp
    EXPECT_EQ(s.clicks, 0);
}

TEST(AniTouch, TouchSwitchOffBetweenPressAndReleaseIgnoresTheReleaseButFreesTheFocus) {
    Item s;
    s.touch(Phase::Began);
    // Confirms that the press took the focus; otherwise the release check at the end would pass
    // without proving anything.
    ASSERT_TRUE(s.data<fablorin::TouchFocus>().isFocus);
    s.hub.reading.touchAvail = false;
    s.touch(Phase::Ended);
    EXPECT_EQ(s.endedActs, 0);
    EXPECT_EQ(s.forceEnds, 0);
    EXPECT_EQ(s.endedHook, 0);
    EXPECT_EQ(s.animator->count("endedAni"), 1);  // the press look is undone
    EXPECT_TRUE(s.focusReleased());
}

TEST(AniTouch, TouchSwitchOffRefusesThePress) {
    Item s;
    s.hub.reading.touchAvail = false;
    s.gesture(50, 2, 0, 0, false);
    EXPECT_EQ(s.clicks, 0);
    EXPECT_EQ(s.endedActs, 0);
    // Not even init is recorded: a press refused by the hub switch leaves the item unprepared.
    EXPECT_TRUE(s.animator->calls.empty());
    EXPECT_TRUE(s.focusReleased());
}

TEST(AniTouch, DragItemDropsWhateverTheMovesAndKeepsTheTravel) {
    Item s;
    s.data<fablorin::AniTouchState>().dragItem = true;
    s.data<fablorin::AniTouchState>().awayAct = nullptr;
    // 40 moves would rule out a tap on a normal item, but a drag item runs endedAct regardless of
    // the count. eventMoveGap keeps the signed sideways travel, -250, and ignores the 80 px
    // downwards.
    s.gesture(500, 40, -250, 80, false);
    EXPECT_EQ(s.endedActs, 1);
    EXPECT_FLOAT_EQ(s.data<fablorin::AniTouchState>().eventMoveGap, -250);
    EXPECT_TRUE(s.focusReleased());
}

TEST(AniTouch, SoundBlockSkipsOnlyTheCallersHooks) {
    Item s;
    // The click sound and the item's own endedAct still run; just the began and ended hooks passed
    // in by the caller are skipped.
    s.data<fablorin::AniTouchState>().soundBlock = true;
    s.gesture(50, 0, 0, 0, false);
    EXPECT_EQ(s.clicks, 1);
    EXPECT_EQ(s.beganHook, 0);
    EXPECT_EQ(s.endedHook, 0);
    EXPECT_EQ(s.endedActs, 1);
}

TEST(AniTouch, AnimationsSetToNoneOrHaveAniGetNoDefaults) {
    {
        Item s;
        // An empty function counts as a choice of no animation, unlike a member left unset, which
        // gets the default. The ended animation is untouched and still gets its default.
        s.data<fablorin::AniTouchState>().beganAni = fablorin::SelfFn{};  // none
        s.gesture(50, 0, 0, 0, false);
        EXPECT_EQ(s.animator->count("beganAni"), 0);
        EXPECT_EQ(s.animator->count("endedAni"), 1);
    }
    {
        Item s;
        // Turns off both defaults at once without setting either animation.
        s.data<fablorin::AniTouchState>().haveAni = true;
        s.gesture(50, 0, 0, 0, false);
        EXPECT_EQ(s.animator->count("beganAni") + s.animator->count("endedAni"), 0);
        EXPECT_EQ(s.endedActs, 1);
    }
}

TEST(AniTouch, HooksAndDragHooksRunInOrder) {
    Item s;
    std::vector<std::string> order;
    auto& d = s.data<fablorin::AniTouchState>();
    d.beganAct = [&](engine::Node&, const TouchEvent&) { order.push_back("beganAct"); };
    d.forceBegan = [&](engine::Node&, const TouchEvent&) { order.push_back("forceBegan"); };
    d.movedAct = [&](engine::Node&, const TouchEvent&) { order.push_back("movedAct"); };
    d.forceMove = [&](engine::Node&, const TouchEvent&) { order.push_back("forceMove"); };
    d.endedAct = [&](engine::Node&, const TouchEvent&) { order.push_back("endedAct"); };
    d.forceEnd = [&](engine::Node&, const TouchEvent&) { order.push_back("forceEnd"); };
    s.hooks.began = [&] { order.push_back("began"); };
    s.hooks.ended = [&] { order.push_back("ended"); };
    // One move is enough to pass through all three phases. In each, the item's action runs before
    // its force hook, and the caller's began and ended hooks come last.
    s.gesture(50, 1, 0, 0, false);
    EXPECT_EQ(order, (std::vector<std::string>{"beganAct", "forceBegan", "began", "movedAct", "forceMove", "endedAct",
                                               "forceEnd", "ended"}));
}

TEST(AniTouch, DefaultAnimationsOutlivingTheirAnimatorDoNothing) {
    Item s;
    s.gesture(50, 0, 0, 0, false);
    // From here the fixture passes a null animator, while the item was already prepared by the
    // first gesture. The second tap must still run its action, with no animator left to play
    // anything.
    s.animator.reset();
    s.app->advance(1100);
    s.gesture(50, 0, 0, 0, false);
    EXPECT_EQ(s.endedActs, 2);
}

// ---- hold button ----

namespace {
// holdBtn() in the constructor creates the counting timer in a paused state, so every test has to
// call arm() before anything counts.
struct Hold {
    testsupport::HeadlessApp app;
    fablorin::Hub hub{*app};
    int acts = 0;
    Hold() { hub.holdBtn(); }
    void arm() {
        // Must come before the action is set, because awake clears the previous action along with
        // the count.
        hub.holdBtn_awake();
        hub.holdBtn_act = [this] { ++acts; };
    }
    void frames(int n) { app->advance(n * engine::Runtime::kFrameMs); }
};
}  // namespace

TEST(HoldButton, FiresOnceOnThe31stFrameTickAfterArming) {
    Hold h;
    // The amount added to the count at each frame tick. Tests set it themselves, since it starts
    // at 0.
    h.hub.holdBtn_count_add = 1;
    h.frames(100);  // made paused: nothing counts
    EXPECT_EQ(h.hub.holdBtn_count, 0);
    h.arm();
    // The count must go past 30: after 30 ticks it equals 30 and nothing happens, and the next
    // tick makes it 31 and fires.
    h.frames(30);
    EXPECT_EQ(h.acts, 0);
    EXPECT_FALSE(h.hub.holdBtn_isOn);
    h.frames(1);
    EXPECT_EQ(h.acts, 1);
    EXPECT_TRUE(h.hub.holdBtn_isOn);
    h.frames(100);
    EXPECT_EQ(h.acts, 1);
    // Firing pauses the timer, so the count stays at 31 and the action can't run again until the
    // service is armed anew.
    EXPECT_EQ(h.hub.holdBtn_count, 31);
    EXPECT_TRUE(h.app->timers().isPaused(h.hub.holdBtn_addID));
}

TEST(HoldButton, SleepBeforeTheHoldLeavesItOffAndKeepsTheCount) {
    Hold h;
    h.hub.holdBtn_count_add = 1;
    h.arm();
    h.frames(20);
    // Sleeping stops the counting but resets nothing: the count stays at 20, and only the next
    // awake clears it.
    h.hub.holdBtn_sleep();
    h.frames(100);
    EXPECT_EQ(h.acts, 0);
    EXPECT_FALSE(h.hub.holdBtn_isOn);
    EXPECT_EQ(h.hub.holdBtn_count, 20);
}

TEST(HoldButton, CountStandsStillWhileNothingIsAdded) {
    Hold h;
    h.arm();
    // The timer runs for 40 frames but adds 0 each time. The hold depends on the count and not on
    // elapsed time, so it takes a full 31 ticks once the step is 1.
    h.frames(40);
    EXPECT_EQ(h.hub.holdBtn_count, 0);
    h.hub.holdBtn_count_add = 1;
    h.frames(31);
    EXPECT_EQ(h.acts, 1);
}

TEST(HoldButton, ArmingClearsThePreviousActionAndCount) {
    Hold h;
    h.hub.holdBtn_count_add = 1;
    h.arm();
    h.frames(31);
    ASSERT_EQ(h.acts, 1);
    // With no action the hold still completes: the count reaches 31, the on flag is set and the
    // timer pauses, while acts stays at 1 because the old action is gone.
    h.hub.holdBtn_awake();  // no action set after arming
    EXPECT_EQ(h.hub.holdBtn_count, 0);
    EXPECT_FALSE(h.hub.holdBtn_isOn);
    h.frames(31);
    EXPECT_EQ(h.acts, 1);
    EXPECT_TRUE(h.hub.holdBtn_isOn);
    EXPECT_TRUE(h.app->timers().isPaused(h.hub.holdBtn_addID));
}
