// Swipe boxes and the item swipe: balls sent and bumped on the box that
// reacts, a box of another name that only takes the touch, the previews, the
// reset on the 51st tick, and the item swipe's drag and release bounds, drop
// targets and tilt.
#include <gtest/gtest.h>

#include "kelpmorBase/activities/itemSwipe.h"
#include "kelpmorBase/activities/swipeBox.h"
#include "kelpmorBase/animation/flashAniAutoTarget.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/activities/activityItems.h"
#include "kelpmorBase/animation/aniTouchData.h"
#include "support/test_support.h"

namespace sb = fablorin::swipeBox;
namespace is = fablorin::itemSwipe;
using Phase = engine::TouchEvent::Phase;

namespace {

// Two boxes of nine rectangles each, centred at x 320 and 960, wired up as an activity would have
// them. Item 1 is the box, 2 to 5 are its balls and 6 to 9 its previews. The tests drive them
// through the runtime's real touch input and read the results from the nodes and their attached
// state.
struct SwipeBoxes : ::testing::Test {
    testsupport::HeadlessApp app;
    fablorin::Hub hub{*app};
    std::shared_ptr<fablorin::flashAniAutoTarget> animator = std::make_shared<fablorin::flashAniAutoTarget>(hub);
    std::shared_ptr<sb::Boxes> boxes = std::make_shared<sb::Boxes>();

    void SetUp() override {
        for (int b = 0; b < 2; ++b) {
            sb::Box box;
            const float cx = 320.0f + 640.0f * static_cast<float>(b);
            for (int k = 9; k >= 1; --k) {  // the box on top
                auto r = engine::newRect(&app->stage(), cx, 400, 100, 100);
                // Box index 0 gives "items_02_01" to "items_02_09", index 1 the same with
                // "items_03". The name of item 1 decides whether a box reacts, which is why the
                // tests assert it first.
                r->name = "items_0" + std::to_string(b + 2) + "_0" + std::to_string(k);
                box[k] = r;
            }
            sb::init(*animator, box);
            sb::move(hub, animator, box);
            boxes->boxes.push_back(box);
        }
        // Comes after both boxes are in the list, as the comparison works on all of them together.
        sb::compareAct(hub, animator, boxes);
        app->advance(400);
    }
    const std::string& ball(int b) { return boxes->boxes[b][1]->ensureExt<fablorin::SwipeBoxState>().haveBall; }
    engine::Node& item(int b, int k) { return *boxes->boxes[b][k]; }
    // Leaves the finger down, so a test can look at previews before `release`. Each event gets its
    // own frame, so the press is handled before the move. The offsets count from the box's centre.
    void press(int b, float dx, float dy) {
        const float cx = item(b, 1).x, cy = item(b, 1).y;
        app->input().touch(1, Phase::Began, cx, cy, app->now());
        app->frame();
        app->input().touch(1, Phase::Moved, cx + dx, cy + dy, app->now());
        app->frame();
    }
    void release(int b, float dx, float dy) {
        app->input().touch(1, Phase::Ended, item(b, 1).x + dx, item(b, 1).y + dy, app->now());
        app->frame();
    }
    void swipe(int b, float dx, float dy) {
        press(b, dx, dy);
        release(b, dx, dy);
    }
};

TEST_F(SwipeBoxes, TheBoxNamedToReactSendsTheBallOfTheSwipe) {
    ASSERT_EQ(item(0, 1).name, sb::kReactingBox);
    struct Case {
        float dx, dy;
        const char* side;
        int ball;
        float x, y;  // the ball's offset once out
    };
    // The recorded side is opposite to the travel: a swipe of -80 in x sends ball 2 out to -209
    // and is noted as "right".
    const Case cases[] = {{-80, 0, "right", 2, -209, 0},
                          {80, 0, "left", 4, 209, 0},
                          {0, -80, "bottom", 5, 0, -209},
                          {0, 80, "top", 3, 0, 209},
                          {40, 40, "top", 3, 0, 209}};  // equal travel counts as vertical
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        swipe(0, c.dx, c.dy);
        app->advance(700);
        EXPECT_EQ(ball(0), c.side);
        EXPECT_NEAR(item(0, c.ball).x - item(0, 1).x, c.x, 1);
        EXPECT_NEAR(item(0, c.ball).y - item(0, 1).y, c.y, 1);
        EXPECT_NEAR(item(0, c.ball).alpha, 1, 0.01);
        for (int k = 6; k <= 9; ++k) EXPECT_EQ(item(0, k).alpha, 0);
        // Only the state is put back; the ball stays where it is. The last case sends "top" again,
        // and without this it would find that ball out already and bump it.
        item(0, 1).ensureExt<fablorin::SwipeBoxState>().haveBall = "wait";
    }
}

// A box of another name takes the touch and counts its moves, and nothing else:
// no preview, no ball, no pulse.
TEST_F(SwipeBoxes, ABoxOfAnotherNameTakesTheTouchAndCountsMovesButChangesNothing) {
    ASSERT_NE(item(1, 1).name, sb::kReactingBox);
    // Takes position, alpha and scale of all nine items, 36 numbers, so any visible change shows
    // up in one comparison.
    auto rest = [&] {
        std::vector<float> v;
        for (int k = 1; k <= 9; ++k) v.insert(v.end(), {item(1, k).x, item(1, k).y, item(1, k).alpha, item(1, k).xScale});
        return v;
    };
    const auto before = rest();
    for (const auto& [dx, dy] : {std::pair{-80.f, 0.f}, {80, 0}, {0, -80}, {0, 80}}) {
        SCOPED_TRACE(std::to_string(dx) + "," + std::to_string(dy));
        press(1, dx, dy);
        // A second move at the same point: one from `press` and this one make the count of 2
        // checked below. `value_or(-1)` turns a count that was never set into a plain test
        // failure.
        app->input().touch(1, Phase::Moved, item(1, 1).x + dx, item(1, 1).y + dy, app->now());
        app->frame();
        EXPECT_TRUE(item(1, 1).ensureExt<fablorin::TouchFocus>().isFocus);
        EXPECT_EQ(item(1, 1).ensureExt<fablorin::AniTouchState>().buttonCheck.value_or(-1), 2);
        for (int k = 6; k <= 9; ++k) EXPECT_EQ(item(1, k).alpha, 0);
        release(1, dx, dy);
        EXPECT_FALSE(item(1, 1).ensureExt<fablorin::TouchFocus>().isFocus);
        app->advance(700);
        EXPECT_EQ(ball(1), "wait");
        // Compared exactly, without a tolerance, since nothing should have written to these values
        // at all.
        EXPECT_EQ(rest(), before);
    }
}

// The host sends the other box's balls: out to a side, a bump when that ball is out already.
TEST_F(SwipeBoxes, AHostSendsABallOfABoxOfAnotherName) {
    // The first "top" sends the ball, the second bumps it, and "left" sends another ball while the
    // top one goes home. The recorded side follows each call at once, long before the movement
    // ends.
    for (const char* side : {"top", "top", "left"}) {
        SCOPED_TRACE(side);
        sb::sendBall(*animator, boxes->boxes[1], side);
        app->advance(150);
        EXPECT_EQ(ball(1), side);
    }
    // Together with the 150 ms in the loop this gives the last send 700 ms, the same time the
    // swipe tests allow a ball to arrive.
    app->advance(550);
    EXPECT_NEAR(item(1, 4).x - item(1, 1).x, 209, 1);  // the left ball out
    EXPECT_NEAR(item(1, 3).y, item(1, 1).y, 0.5);      // the top ball back
    // An unknown side is ignored and leaves the state of the last send.
    sb::sendBall(*animator, boxes->boxes[1], "nowhere");
    EXPECT_EQ(ball(1), "left");
}

TEST_F(SwipeBoxes, PreviewsShowTheComingDirectionUnlessItsBallIsOut) {
    press(0, -60, 0);  // leftward: preview 8
    EXPECT_EQ(item(0, 8).alpha, 1);
    EXPECT_EQ(item(0, 6).alpha, 0);
    release(0, -60, 0);
    EXPECT_EQ(item(0, 8).alpha, 0);
    app->advance(700);
    press(0, -60, 0);  // the ball already lies right: no preview, and a bump
    EXPECT_EQ(item(0, 8).alpha, 0);
    release(0, -60, 0);
    EXPECT_EQ(ball(0), "right");
    app->advance(100);
    // Looked at 100 ms into the bump, while the ball is on its way; at rest it would lie at -209
    // again.
    EXPECT_GT(item(0, 2).x - item(0, 1).x, -209);  // bumped back toward the box
    // Back to "wait" so the next check can tell: with "right" still recorded, a swipe without
    // travel that sent nothing would look the same as one that did.
    item(0, 1).ensureExt<fablorin::SwipeBoxState>().haveBall = "wait";
    // A release without travel sends nothing.
    swipe(0, 0, 0);
    EXPECT_EQ(ball(0), "wait");
}

TEST_F(SwipeBoxes, BothBallsOutResetEveryBoxOnThe51stTick) {
    swipe(0, -80, 0);
    app->advance(2000);
    EXPECT_EQ(ball(0), "right");  // one box alone never resets
    EXPECT_FALSE(boxes->ready);
    // The second box does not react to swipes, so its ball has to be sent by call to get both out.
    sb::sendBall(*animator, boxes->boxes[1], "left");  // as its host does
    app->frame();  // the first tick with both out
    EXPECT_TRUE(boxes->ready);
    // One frame is one tick. The frame above was tick 1 and this loop runs 49 more, which ends on
    // tick 50.
    for (int t = 2; t <= 50; ++t) app->frame();
    EXPECT_EQ(ball(0), "right");  // the 50th tick: still out
    app->frame();                 // the 51st
    EXPECT_EQ(ball(0), "wait");
    EXPECT_EQ(ball(1), "wait");
    EXPECT_FALSE(boxes->ready);
    EXPECT_EQ(boxes->count, 0);
    // The reset changes the state at once, but the balls still need time to travel back and fade.
    app->advance(400);
    EXPECT_NEAR(item(0, 2).x, item(0, 1).x, 0.5);
    EXPECT_NEAR(item(0, 2).alpha, 0, 0.01);
}

// One 50 x 50 item at (500, 400), moved by calling the swipe functions directly with made-up
// events instead of going through touch input.
struct ItemSwipe : ::testing::Test {
    testsupport::HeadlessApp app;
    fablorin::Hub hub{*app};
    std::shared_ptr<engine::Rect> item = engine::newRect(&app->stage(), 500, 400, 50, 50);
    ItemSwipe() { item->name = "drag"; }
    fablorin::activities::SwipeItem& s() { return item->ensureExt<fablorin::SwipeItemState>().swipe; }
    // The event always counts from (500, 400), so the item must be there when this is called. The
    // item follows its target over time, and the 3000 ms let it arrive. The release is left to the
    // test.
    void drag(float dx, float dy) {
        is::start(hub, *item);
        engine::TouchEvent e;
        e.xStart = 500, e.yStart = 400, e.x = 500 + dx, e.y = 400 + dy;
        is::swiping(e, *item);
        app->advance(3000);
    }
};

TEST_F(ItemSwipe, DragAndReleaseBounds) {
    struct Case {
        std::optional<std::array<float, 4>> spaces;
        float dx, dragX, releaseX;
    };
    // Limits of -100 and 100 around x 500 allow 400 to 600. Spaces widen the drag only: with -20
    // on the left it reaches 500 - 100 - 20 = 380, then the release brings it back to 400. With
    // all four spaces 0 the drag goes the full 300, to 800, and returns to 600.
    const Case cases[] = {{std::nullopt, 300, 601, 600},
                          {std::nullopt, -300, 401, 401},
                          {std::array<float, 4>{0, 0, 0, 0}, 300, 800, 600},  // no spaces: unbounded drag
                          {std::array<float, 4>{-20, 30, 0, 0}, -300, 380, 400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dx);
        // Every case starts from the same place again, as the one before left the item at a limit.
        item->x = 500, item->y = 400;
        is::Options o;
        o.limitX = {-100, 100};
        o.limitY = {0, 0};
        o.spaces = c.spaces;
        is::init(*item, o);
        drag(c.dx, 50);
        EXPECT_NEAR(item->x, c.dragX, 0.5);
        EXPECT_EQ(item->y, 400);  // holdY: both y limits 0
        is::swipeEnd(*item, false);
        app->advance(3000);
        EXPECT_NEAR(item->x, c.releaseX, 0.5);
    }
}

TEST_F(ItemSwipe, AStoppedReleaseFreezesOutsideTheLimits) {
    is::Options o;
    o.limitX = {-100, 100};
    o.spaces = std::array<float, 4>{0, 0, 0, 0};
    is::init(*item, o);
    // With zero spaces the drag is unbounded, so the item ends near 800, well past the limit of
    // 600.
    drag(300, 0);
    is::swipeEnd(*item, true);
    const float x = item->x;
    app->advance(1000);
    // Exact equality over a full second shows that no movement is still running. An ordinary
    // release from here would have gone back to 600.
    EXPECT_EQ(item->x, x);
    EXPECT_GT(x, 700);
}

// Tries gravity of both signs and expects the same range for each: x from 500 to 502 and y from
// 399 to 401, so x never goes left of its start. The 0.01 only allows for float rounding.
TEST_F(ItemSwipe, TiltTargetsStayWithinTheirBounds) {
    is::followReady(hub, {item}, true, false);
    for (float g : {-1.0f, 0.5f}) {
        hub.app.xGravity = hub.app.yGravity = g;
        app->advance(3000);
        EXPECT_GE(item->x, 500 - 0.01);
        EXPECT_LE(item->x, 502 + 0.01);
        EXPECT_GE(item->y, 399 - 0.01);
        EXPECT_LE(item->y, 401 + 0.01);
    }
}

TEST_F(ItemSwipe, ADropTargetStaysChosenUntilTheMoveCountPasses5) {
    // The target spans x 495 to 545 and the item 475 to 525, so they overlap before any movement.
    auto target = engine::newRect(&app->stage(), 520, 400, 50, 50);
    auto light = engine::newRect(&app->stage(), 0, 0, 5, 5);
    is::Options o;
    o.limitX = {-500, 500};
    o.anotherItems = {target};
    o.showItems = {light};
    is::init(*item, o);
    is::start(hub, *item);
    engine::TouchEvent e;
    is::swiping(e, *item);
    // Targets are numbered from 1; 0 means none is chosen.
    EXPECT_EQ(s().preGotItemNum, 1);
    EXPECT_EQ(light->alpha, 1);
    // Far from the target now, with nothing overlapping. At a move count of 3 the choice still
    // holds and only the light dims to 0.5; at 6, past the bound of 5, the choice is dropped.
    item->x = 900;
    // The count is set by hand because these calls bypass the touch handling that would raise it.
    item->ensureExt<fablorin::AniTouchState>().buttonCheck = 3;
    is::swiping(e, *item);
    EXPECT_EQ(s().preGotItemNum, 1);
    EXPECT_EQ(light->alpha, 0.5f);
    item->ensureExt<fablorin::AniTouchState>().buttonCheck = 6;
    is::swiping(e, *item);
    EXPECT_EQ(s().preGotItemNum, 0);
}

}  // namespace
