// The physics world on the frame clock and the page utilities on it: walls
// that hold, the finger's drag joint, the wandering gravity and the push.
#include <gtest/gtest.h>

#include "kelpmorBase/animation/commonPhysics.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/shell/resourceStores.h"
#include "platform/Physics.h"
#include "support/test_support.h"

namespace CP = fablorin::commonPhysics;
using testsupport::HeadlessApp;

namespace {

// Members are built in declaration order, so app has to stay first: hub, page and world are each
// initialised from it or from hub. A test places balls on page, steps time with frame or advance,
// then compares the objects' positions with what world reports.
struct Physics : ::testing::Test {
    HeadlessApp app;
    fablorin::Hub hub{*app};
    std::shared_ptr<engine::Group> page = engine::newGroup(&app->stage());
    engine::PhysicsWorld& world = CP::world(hub);

    // The circle is a child of page, so removing page takes every ball with it.
    std::shared_ptr<engine::Circle> ball(float x, float y, float r = 50) {
        auto c = engine::newCircle(page.get(), x, y, r);
        c->name = "ball";
        CP::makePhysicsItem(hub, c);
        return c;
    }
};

TEST_F(Physics, TheWorldStartsWithoutGravity) {
    EXPECT_EQ(world.gravity().x, 0);
    EXPECT_EQ(world.gravity().y, 0);
    auto b = ball(640, 400);
    app->advance(1000);
    EXPECT_NEAR(b->x, 640, 1e-3);
    EXPECT_NEAR(b->y, 400, 1e-3);
}

// A body left at rest long enough to sleep still falls when the gravity changes.
TEST_F(Physics, ABodyAtRestFeelsANewGravity) {
    auto b = ball(640, 400);
    app->advance(3000);
    world.setGravity(0, 10);
    app->advance(500);
    // y grows downwards, so a positive gravity raises it. The 20 px margin only proves a fall, not
    // its speed.
    EXPECT_GT(b->y, 420);
    EXPECT_NEAR(b->x, 640, 1e-3);
}

TEST_F(Physics, ABodyPushedIntoAWallStaysInside) {
    const auto walls = CP::makeWalls(hub, *page);
    ASSERT_EQ(walls.size(), 4u);
    for (const auto& w : walls) {
        EXPECT_FALSE(w->isVisible);
        EXPECT_EQ(w->ext<fablorin::PhysicsItem>()->col, w->name);
        EXPECT_TRUE(world.hasBody(*w)) << w->name;  // no wall of zero thickness
    }
    struct Push {
        const char* towards;
        float ix, iy;
    };
    for (const Push& p : {Push{"right", 400, 0}, Push{"left", -400, 0}, Push{"top", 0, -400}, Push{"bottom", 0, 400},
                          Push{"corner", 300, 300}}) {
        auto b = ball(640, 400);
        // Scaling by mass makes the change of speed independent of the ball's size: 400 gives an
        // impulse of 40 times the mass, a change of 40. Applying it at the centre adds no spin.
        world.applyLinearImpulse(*b, {p.ix * world.mass(*b) / 10, p.iy * world.mass(*b) / 10}, {b->x, b->y});
        for (int f = 0; f < 240; ++f) {
            app->frame();
            // Checked on every frame, since a ball that slipped through and came back would pass a
            // check at the end. With radius 50 on a 1280 x 800 stage the centre may run from 50 to
            // 1230 and from 50 to 750, with 2 px of slack for contact.
            ASSERT_GE(b->x, 50 - 2) << p.towards << " frame " << f;
            ASSERT_LE(b->x, 1280 - 50 + 2) << p.towards << " frame " << f;
            ASSERT_GE(b->y, 50 - 2) << p.towards << " frame " << f;
            ASSERT_LE(b->y, 800 - 50 + 2) << p.towards << " frame " << f;
        }
        b->removeSelf();
    }
}

TEST_F(Physics, TheDragJointFollowsTheFinger) {
    auto b = ball(300, 400);
    // Any value other than 1 would do here: it makes the rise to 1 at the start of the drag
    // visible.
    b->alpha = 0.5f;
    b->addTouchListener([this](const engine::TouchEvent& e) { return CP::dragBody(hub, e); });
    using P = engine::TouchEvent::Phase;
    app->touch(P::Began, 300, 400);
    app->frame();
    EXPECT_EQ(b->alpha, 1);
    EXPECT_EQ(app->input().focus(0), b.get());
    EXPECT_TRUE(world.hasJoint(b->ext<fablorin::PhysicsItem>()->tempJoint));
    // A scripted drag to the right and down, 10 px a frame, then a rest.
    float fx = 300, fy = 400;
    for (int f = 0; f < 60; ++f) {
        fx += 10;
        fy += 3;
        app->touch(P::Moved, fx, fy);
        app->frame();
        // The first 20 frames let the body catch up. After that it may trail by under 60 px, a
        // little less than six frames of finger travel.
        if (f >= 20) {
            EXPECT_LT(std::hypot(b->x - fx, b->y - fy), 60) << "frame " << f;
        }
    }
    app->advance(1000);
    // The finger has rested at (900, 580) for a second, so the lag must be gone.
    EXPECT_NEAR(b->x, fx, 3);
    EXPECT_NEAR(b->y, fy, 3);
    app->touch(P::Ended, fx, fy);
    app->frame();
    EXPECT_EQ(b->alpha, 0.5f);
    EXPECT_EQ(app->input().focus(0), nullptr);
    EXPECT_FALSE(b->ext<fablorin::PhysicsItem>()->tempJoint);
}

TEST_F(Physics, ACentredDragAnchorsAtTheBodysCentreWithTheGivenSpring) {
    auto b = ball(300, 400);
    CP::DragOptions opts;
    opts.center = true;
    opts.maxForce = 1e6f;
    opts.frequency = 20;
    opts.dampingRatio = 1;
    b->addTouchListener([this, opts](const engine::TouchEvent& e) { return CP::dragBody(hub, e, opts); });
    using P = engine::TouchEvent::Phase;
    app->touch(P::Began, 330, 420);  // off centre: the body does not shift to the finger
    app->frame();
    EXPECT_NEAR(b->x, 300, 0.5);
    app->touch(P::Moved, 700, 420);
    app->advance(500);
    // The centre itself reaches 700. A body held by the grabbed point, 30 px right of its centre,
    // would stop near 670 if it did not turn.
    EXPECT_NEAR(b->x, 700, 2);
    app->touch(P::Cancelled, 700, 420);
    app->frame();
    // This test never sets alpha, so 0.5 is a value the end of the drag writes, not one it
    // restores. A cancelled touch ends the drag as a lifted finger does.
    EXPECT_EQ(b->alpha, 0.5f);
}

TEST_F(Physics, TheWanderingGravityIsWholeWithinTenAndStaysAtItsLastDrawWhenThePageIsLeft) {
    hub.reading.curPage = 30;
    world.setGravity(0, 3);
    CP::changeGravity(hub);
    ASSERT_TRUE(hub.timerStash.has("changeGravityInID"));
    bool changed = false;
    for (int i = 0; i < 20; ++i) {
        app->advance(1000);
        const engine::Vec2 g = world.gravity();
        EXPECT_EQ(g.x, std::round(g.x));
        EXPECT_EQ(g.y, std::round(g.y));
        EXPECT_LE(std::fabs(g.x), 10);
        EXPECT_LE(std::fabs(g.y), 10);
        // Latched over all 20 steps, because a single draw may happen to equal the starting (0,
        // 3).
        changed = changed || g.x != 0 || g.y != 3;
    }
    EXPECT_TRUE(changed);
    // Leaving the page: its timers end and its clean-up runs, as the page scene's hide does;
    // the gravity is the last one drawn, and no longer changes.
    const engine::Vec2 last = world.gravity();
    // No clean-up is filed under page 30, so nothing puts the old gravity back; ending the timers
    // is what stops the draws.
    EXPECT_TRUE(hub.removeBox[30].empty());
    fablorin::cancelAllTimers(hub);
    for (auto& [key, fn] : hub.removeBox[30]) fn();
    app->advance(3000);
    EXPECT_EQ(world.gravity().x, last.x);
    EXPECT_EQ(world.gravity().y, last.y);
}

TEST_F(Physics, ThePushLiftsOnlyTheItemsBelowTheLine) {
    auto low = ball(200, 700), high = ball(600, 100), refused = ball(1000, 700);
    refused->ensureExt<fablorin::PhysicsItem>().gotPulse = false;
    CP::pushBalloon(hub, {low, high, refused}, 300, 50);
    app->frame();
    // Numbers follow the order of the list and count high too, though it lies above the line at y
    // 300 and is not lifted. The refused ball takes no number.
    EXPECT_EQ(low->ext<fablorin::PhysicsItem>()->ballNum, 1);
    EXPECT_EQ(high->ext<fablorin::PhysicsItem>()->ballNum, 2);
    EXPECT_EQ(refused->ext<fablorin::PhysicsItem>()->ballNum, 0);
    app->advance(200);
    EXPECT_LT(world.linearVelocity(*low).y, -10);
    EXPECT_EQ(world.linearVelocity(*high).y, 0);
    EXPECT_EQ(world.linearVelocity(*refused).y, 0);
    EXPECT_EQ(refused->y, 700);
}

TEST_F(Physics, ABodyGoesWithItsObject) {
    auto b = ball(640, 400);
    CP::makePhysicsItems(hub, {engine::newCircle(page.get(), 100, 100, 50)});
    EXPECT_EQ(world.bodyCount(), 2u);
    EXPECT_FALSE(world.addBody(b, {}));  // one body per object
    page->removeSelf();
    app->frame();
    // b still holds its circle here, so the body goes because the object left the stage, not
    // because it was destroyed.
    EXPECT_EQ(world.bodyCount(), 0u);
}

}  // namespace
