// The keyframe scrubber and its page hooks: cuts from the handle's travel,
// direction changes, snapping on release, corner followers that bend, and
// the spring drag's limits through injected touches.
#include <gtest/gtest.h>

#include "combine/rubPaper.h"
#include "kelpmorBase/activities/rubPaper.h"
#include "kelpmorBase/animation/flashAniAutoTarget.h"
#include "kelpmorBase/page/pageHooks.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/animation/aniTouchData.h"
#include "kelpmorBase/animation/stepAnimator.h"
#include "support/page_app.h"
#include "support/test_support.h"
#include "kelpmorBase/services/transitionBox_target.h"

namespace rp = fablorin::rubPaper;
using Phase = engine::TouchEvent::Phase;

namespace {

struct Scrubber : ::testing::Test {
    // Must stay the first member: hub, the animator and both rects are built from it, and members
    // are initialised in the order they are declared.
    testsupport::HeadlessApp app;
    fablorin::Hub hub{*app};
    fablorin::flashAniAutoTarget animator{hub};
    std::shared_ptr<engine::Rect> handle = named(engine::newRect(&app->stage(), 640, 400, 100, 100), "handle");
    std::shared_ptr<engine::Rect> follower = named(engine::newRect(&app->stage(), 0, 0, 50, 50), "follower");
    rp::Scrub s;

    static std::shared_ptr<engine::Rect> named(std::shared_ptr<engine::Rect> r, const char* name) {
        r->name = name;
        return r;
    }
    // Plain form, axis "X", 100 px a cut; cut k puts the follower at x = 100 k, alpha 1 / k.
    void SetUp() override {
        s.drag_way = "X";
        s.follow_group = {follower};
        // One follower with three rows, one for each cut. The first number is x and the last is
        // alpha, which are the two values the tests below read back as forceX and forceA.
        s.follow_data = {{{100, 50, 0, 1, 1, 1}, {200, 50, 10, 1, 1, 0.5f}, {300, 50, 20, 2, 2, 0.25f}}};
        s.handle = handle;
        animator.init(*handle);
        // Runs after handle, follow_group and follow_data are filled in. follow_data_read then
        // builds the plainCuts table that the moves and releases look up, and drag_began leaves
        // the scrubber in a state where a test can call travel() at once.
        rp::ani_init(animator, s);
        rp::follow_data_read(s, 0);
        rp::drag_began(s);
    }
    template <class T>
    T& f() { return follower->ensureExt<T>(); }
    // Puts the handle at this travel (left of rest) and runs a move.
    bool travel(float d) {
        // Rest is cut 1, so cut k lies at travel 100 (k - 1): x = 540 is cut 2 and x = 440 is cut
        // 3. The result is passed on from drag_move, which gives true for a turn that it only
        // records.
        handle->x = 640 - d;
        return rp::drag_move(s);
    }
};

TEST_F(Scrubber, FollowersStartAtCut1AndChaseTheirTargets) {
    EXPECT_EQ(follower->x, 100);
    EXPECT_EQ(f<fablorin::StepAnimatorState>().status, fablorin::AnimatorStatus::Force);
    EXPECT_FALSE(f<fablorin::StepAnimatorState>().addXY);
    EXPECT_DOUBLE_EQ(f<fablorin::StepAnimatorState>().speed_force, 0.1);
    // Three cuts give five rows, because the first and last are repeated at the ends. Index k is
    // therefore cut k itself, and a handle just outside the range can still blend between cuts 0
    // and 1 or 3 and 4 without leaving the table.
    ASSERT_EQ(s.plainCuts[0].size(), 5u);
    EXPECT_EQ(s.plainCuts[0][0], s.plainCuts[0][1]);
    EXPECT_EQ(s.plainCuts[0][4], s.plainCuts[0][3]);
}

TEST_F(Scrubber, TravelPicksTheCutsEitherSideAndTheShareBetween) {
    // Travel 150 is one and a half cuts from rest, so it lies between cut 2 (x 200) and cut 3 (x
    // 300) with ratio 0.5, giving 250. Travel 200 is exactly cut 3, so the pair is 3 and 4 with
    // ratio 0. Travel -50 blends cut 0 with cut 1, both x 100, so the follower stays put.
    struct Case {
        float travel;
        int nowCut, willCut;
        float ratio, targetX;
    };
    // Moving up (left), in rising travel.
    const Case up[] = {{20, 1, 2, 0.2f, 120}, {150, 2, 3, 0.5f, 250}, {200, 3, 4, 0, 300}, {-50, 0, 1, 0.5f, 100}};
    for (const auto& c : up) {
        SCOPED_TRACE(c.travel);
        // Both ways are set alike so that the move is not taken for a turn, which would return
        // true and update nothing.
        s.scrollWay_now = s.scrollWay_before = "up";
        s.scrollStart = 640 - c.travel + 1;  // the last move came from the right
        s.moveGap = 1e6f;                    // far: the followers update
        EXPECT_FALSE(travel(c.travel));
        EXPECT_EQ(s.nowCut, c.nowCut);
        EXPECT_EQ(s.willCut, c.willCut);
        EXPECT_FLOAT_EQ(s.ratio, c.ratio);
        EXPECT_FLOAT_EQ(f<fablorin::StepAnimatorState>().forceX, c.targetX);
    }
    // Moving down at 150: from cut 3 toward cut 2, the same values.
    s.scrollWay_now = s.scrollWay_before = "down";
    // One px left of where the handle will be, so the move reads as going right, which is down.
    s.scrollStart = 640 - 150 - 1;
    s.moveGap = 1e6f;
    travel(150);
    EXPECT_EQ(s.nowCut, 3);
    EXPECT_EQ(s.willCut, 2);
    EXPECT_FLOAT_EQ(s.ratio, 0.5f);
    EXPECT_FLOAT_EQ(f<fablorin::StepAnimatorState>().forceX, 250);
    // Halfway from cut 3 (alpha 0.25) to cut 2 (alpha 0.5): 0.25 + 0.5 * 0.25 = 0.375. The ratio
    // is counted from nowCut, so it runs the other way when the direction changes.
    EXPECT_FLOAT_EQ(f<fablorin::StepAnimatorState>().forceA, 0.375f);
}

TEST_F(Scrubber, ATurnIsRecordedFirstAndOnlyTenPxOfTravelUpdates) {
    EXPECT_FALSE(travel(30));  // up, as the state starts
    EXPECT_FLOAT_EQ(f<fablorin::StepAnimatorState>().forceX, 130);
    EXPECT_FALSE(travel(35));  // 5 px: no update
    EXPECT_FLOAT_EQ(f<fablorin::StepAnimatorState>().forceX, 130);
    EXPECT_TRUE(travel(20));   // back down: recorded, nothing updated
    EXPECT_FLOAT_EQ(f<fablorin::StepAnimatorState>().forceX, 130);
    // 10 px on from the turn at 20, which is just enough to update: x = 100 + 10 = 110.
    EXPECT_FALSE(travel(10));
    EXPECT_FLOAT_EQ(f<fablorin::StepAnimatorState>().forceX, 110);
}

TEST_F(Scrubber, ReleasesSnapToOneWholeCutWithinTheTable) {
    struct Case {
        int nowCut, willCut;
        float ratio;
        int cut;
    };
    // A release goes to willCut only when the ratio is above 0.1; at exactly 0.1 it stays with
    // nowCut. The outcome is then held to cuts 1 to 3: {3, 4, 0.5} picks 4 and ends at 3, while
    // {-2, -1, 0.05} picks -2 and ends at 1.
    const Case cases[] = {{1, 2, 0.1f, 1}, {1, 2, 0.11f, 2}, {3, 4, 0.5f, 3}, {0, 1, 0, 1}, {-2, -1, 0.05f, 1}};
    for (const auto& c : cases) {
        s.nowCut = c.nowCut, s.willCut = c.willCut, s.ratio = c.ratio;
        rp::drag_end(s);
        EXPECT_FLOAT_EQ(f<fablorin::StepAnimatorState>().forceX, 100.0f * c.cut) << c.nowCut << " " << c.ratio;
        // The handle is sent to the rest position of the same cut, so it and the followers agree
        // afterwards: cut 3 puts it at 640 - 200 = 440.
        EXPECT_FLOAT_EQ(handle->ensureExt<fablorin::StepAnimatorState>().forceX, 640 - 100.0f * (c.cut - 1));
    }
}

TEST_F(Scrubber, CornerFollowersBendTowardTheirCuts) {
    // Centred at (640, 400) and 200 by 100, so its corners lie at x 540 and 740, y 350 and 450.
    // These are the cut 1 values in follow_data, listed left top, left bottom, right bottom, right
    // top.
    auto sheet = named(engine::newRect(&app->stage(), 640, 400, 200, 100), "sheet");
    rp::Scrub c;
    c.drag_way = "X";
    c.corners = true;
    c.follow_group = {sheet};
    c.handle = handle;
    // Corner 4 (right top) rises 40 px at cut 2; the rest stay.
    c.follow_data = {{{540, 350}, {540, 350}}, {{540, 450}, {540, 450}}, {{740, 450}, {740, 450}},
                     {{740, 350}, {740, 310}}};
    rp::ani_init(animator, c);
    rp::follow_data_read(c, 0);
    // Corner cuts are kept as offsets from the resting corners, eight numbers a cut. Index 7 is
    // the y of corner 4, and 310 - 350 = -40.
    EXPECT_EQ(c.cornerCuts[0][2][7], -40);
    rp::drag_end_follow(c, 2);
    app->advance(2000);
    EXPECT_NEAR(sheet->path.y4, -40, 0.1);
    EXPECT_NEAR(sheet->path.x3, 0, 1e-4);
    // Only the path offsets change; the sheet's own position is left alone.
    EXPECT_EQ(sheet->x, 640);
}

// ---- the page hooks ----

struct Hooks : ::testing::Test {
    testsupport::HeadlessApp app;
    fablorin::Hub hub{*app};
    fablorin::PageState state;
    std::shared_ptr<engine::Group> view = engine::newGroup(&app->stage());
    std::shared_ptr<engine::Rect> handle = engine::newRect(view.get(), 640, 400, 100, 100);
    std::shared_ptr<engine::Rect> sheet = engine::newRect(view.get(), 640, 400, 200, 100);
    std::shared_ptr<rp::Scrub> scrub = std::make_shared<rp::Scrub>();
    std::shared_ptr<fablorin::flashAniAutoTarget> animator;

    // The names and touchAvail are set before the hooks are made, and the animator is taken from
    // state.vars only after pageHooks::make. The scrub must be filled before move() receives it,
    // and planet_drag and ani_init are called last, once move() has run.
    void bind(bool corners, int step = 1) {
        hub.reading.touchAvail = true;
        handle->name = "dragBack";
        sheet->name = "sheet";
        fablorin::pageHooks::make(hub, state, *view);
        animator = std::dynamic_pointer_cast<fablorin::flashAniAutoTarget>(state.vars.animator);
        scrub->drag_way = "X";
        scrub->drag_ladder = 300;
        scrub->howManyStep = 10;
        scrub->corners = corners;
        scrub->step = step;
        scrub->follow_group = {sheet};
        if (corners)
            scrub->follow_data = {{{540, 350}, {540, 350}}, {{540, 450}, {540, 450}}, {{740, 450}, {740, 450}},
                                  {{740, 350}, {740, 250}}};
        else
            scrub->follow_data = {{{640, 400, 0, 1, 1, 1}, {100, 400, 0, 1, 1, 1}}};
        fablorin::combine::rubPaper::move(hub, state.vars, state.funcs, animator, handle, scrub);
        state.funcs.planet_drag();
        state.funcs.ani_init(*handle);
    }
    // Leaves the finger down, so a test can look at the held handle before it sends Ended itself.
    // The 30 small moves each get a frame, and the last 500 ms let the spring catch up with the
    // finger.
    void drag(float toX, float toY) {
        app->touch(Phase::Began, handle->x, handle->y);
        const float x0 = handle->x, y0 = handle->y;
        for (int i = 1; i <= 30; ++i) {
            app->touch(Phase::Moved, x0 + (toX - x0) * i / 30, y0 + (toY - y0) * i / 30);
            app->frame();
        }
        app->advance(500);
    }
};

TEST_F(Hooks, TheSpringDragStaysWithinTheRangeAndOnItsAxis) {
    bind(false);
    drag(-4000, 300);
    // The range to the left is drag_ladder * howManyStep = 300 * 10 = 3000 px. To the right the
    // handle may go only 10 px past rest, and across the axis 0.1 px either way.
    EXPECT_NEAR(handle->x, 640 - 3000, 0.01);
    EXPECT_NEAR(handle->y, 399.9, 0.01);
    app->touch(Phase::Ended, -4000, 300);
    app->advance(1100);
    drag(900, 600);
    EXPECT_NEAR(handle->x, 650, 0.01);
    EXPECT_NEAR(handle->y, 400.1, 0.01);
    app->touch(Phase::Ended, 900, 600);
}

TEST_F(Hooks, AReleasePastATenthMovesOnAndAShortOneSpringsBack) {
    bind(false);
    // 60 of 300 px is a ratio of 0.2, above the 0.1 needed to move on, so the handle ends one
    // ladder step from rest at 640 - 300 = 340.
    drag(640 - 60, 400);  // a fifth of a cut
    app->touch(Phase::Ended, 640 - 60, 400);
    app->advance(2000);
    EXPECT_NEAR(handle->x, 340, 0.5);  // on to cut 2
    EXPECT_NEAR(sheet->x, 100, 0.5);
    app->advance(1100);
    // 20 of 300 px is about 0.07, so the release returns to the cut it came from.
    drag(340 + 20, 400);  // back less than a tenth
    app->touch(Phase::Ended, 360, 400);
    app->advance(2000);
    EXPECT_NEAR(handle->x, 340, 0.5);
}

TEST_F(Hooks, CornerFormStartsAtItsStepWithTheHandleJustShortOfIt) {
    bind(true, 2);
    const fablorin::TweenBoxState& h = handle->ensureExt<fablorin::TweenBoxState>();
    // Step 2 is one ladder step of 300 px from firstX, less 0.1 px. The sheet is already bent to
    // cut 2: corner 4 goes from y 350 to 250, hence -100.
    EXPECT_FLOAT_EQ(handle->x, *h.firstX - 299.9f);
    EXPECT_FLOAT_EQ(sheet->path.y4, -100);
    EXPECT_TRUE(handle->ensureExt<fablorin::AniTouchState>().haveAni);
}

}  // namespace

// ---- the scrubber's host page (book 27, page 6) ----

namespace {

class ScrubberPage : public ::testing::Test, public testsupport::PageApp {
protected:
    // Removes the scenes while the fixture and its hub still exist, before any destructor runs.
    void TearDown() override { rt().scenes().removeAll(); }
};

TEST_F(ScrubberPage, TheKnobDraggedTwoCutsLeftTakesThePictureToItsThirdCutAndItStaysThere) {
    enter(503);
    hub.reading.touchAvail = true;
    auto knob = objects(503)["scrub_knob"];
    auto boat = objects(503)["scrub_boat"];
    ASSERT_TRUE(knob && boat);
    const float x0 = boat->x, y0 = boat->y;
    rt().touch(Phase::Began, 1120, 700);
    // Forty moves of 10 px take the knob 400 px left, two cuts of 200 px, with a frame before each
    // so that the drag advances along the way.
    for (int i = 1; i <= 40; ++i) {
        rt().frame();
        rt().touch(Phase::Moved, 1120 - 10.f * static_cast<float>(i), 700);
    }
    rt().touch(Phase::Ended, 720, 700);
    rt().advance(3000);
    EXPECT_NEAR(knob->x, 1120 - 400, 0.5);
    EXPECT_NEAR(boat->x, x0 + 500, 1);
    EXPECT_NEAR(boat->y, y0 - 90, 1);
    EXPECT_NEAR(boat->rotation, 4, 0.1);
    // The long leftward drag was not taken for a page turn.
    EXPECT_EQ(current(), "page_503");
}

}  // namespace
