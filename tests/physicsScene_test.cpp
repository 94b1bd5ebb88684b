// The physics scene entered by its name: walls, round items that float under
// the wandering gravity and the push, a drag by touch, and the gravity it
// leaves behind.
#include <gtest/gtest.h>

#include <cmath>

#include "kelpmorBase/activities/physicsScene.h"
#include "kelpmorBase/animation/commonPhysics.h"
#include "kelpmorBase/shell/Hub.h"
#include "platform/Physics.h"
#include "support/test_support.h"

using Phase = engine::TouchEvent::Phase;
namespace PS = fablorin::physicsScene;

namespace {

// Every test starts inside the physics scene with one frame already run. The hub is built from the
// app, so app must stay declared before it; members are destroyed in reverse order.
struct PhysicsScene : ::testing::Test {
    testsupport::HeadlessApp app;
    fablorin::Hub hub{*app};
    void SetUp() override {
        PS::registerScene(hub);
        // An empty scene, there only as somewhere to go when a test leaves the physics scene.
        app->scenes().registerScene("other", [](const std::string&) { return std::make_unique<engine::Scene>(); });
        app->scenes().gotoScene(PS::kSceneName);
        app->frame();
    }
    // Runs before the fixture's members are destroyed, so the scenes are taken down while the hub
    // still exists.
    void TearDown() override { app->scenes().removeAll(); }
    engine::Group& view() { return *app->scenes().getScene(PS::kSceneName)->view(); }
    engine::NodePtr item(int i) { return view().findByName("commonPhysics_item_" + std::to_string(i), true); }
    engine::PhysicsWorld& world() { return fablorin::commonPhysics::world(hub); }
};

TEST_F(PhysicsScene, ItemsFloatBetweenTheWallsUnderTheWanderingGravity) {
    for (const char* wall : {"blockTop", "blockBot", "blockLeft", "blockRight"})
        EXPECT_TRUE(view().findByName(wall, true)) << wall;
    // Four walls plus five items, each with one body.
    EXPECT_EQ(world().bodyCount(), 4u + 5u);
    EXPECT_TRUE(hub.timerStash.has("changeGravityInID"));
    EXPECT_TRUE(hub.timerStash.has("pushBalloonID"));
    std::vector<engine::Vec2> start;
    // Items are numbered from 1 but the vector from 0, hence start[i - 1] below.
    for (int i = 1; i <= 5; ++i) start.push_back({item(i)->x, item(i)->y});
    bool moved = false;
    for (int s = 0; s < 10; ++s) {
        app->advance(1000);
        for (int i = 1; i <= 5; ++i) {
            const engine::NodePtr n = item(i);
            // The bounds allow one unit of slack around an area of 1280 by 800.
            EXPECT_GE(n->x, -1);
            EXPECT_LE(n->x, 1281);
            EXPECT_GE(n->y, -1);
            EXPECT_LE(n->y, 801);
            // Stays true once set: one item found more than 20 from its start at one of the ten
            // checks is enough.
            moved = moved || std::hypot(n->x - start[i - 1].x, n->y - start[i - 1].y) > 20;
        }
    }
    EXPECT_TRUE(moved);
    // Every item below the line took the push; none was refused it.
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(item(i)->ext<fablorin::PhysicsItem>()->ballNum, i);
}

TEST_F(PhysicsScene, AnItemIsDraggedByTheFinger) {
    const engine::NodePtr n = item(3);
    // Copied before the drag, because the node's own position changes as it follows the finger.
    const float x = n->x, y = n->y;
    app->touch(Phase::Began, x, y);
    EXPECT_FLOAT_EQ(n->alpha, 1);
    // Thirty steps of 5 carry the finger 150 to the right, with a frame after each so the physics
    // can pull the item along.
    for (int i = 1; i <= 30; ++i) {
        app->touch(Phase::Moved, x + 5 * i, y);
        app->frame();
    }
    // The item trails the finger, so it gets 300 ms to catch up and may still be 30 off.
    app->advance(300);
    EXPECT_NEAR(n->x, x + 150, 30);
    app->touch(Phase::Ended, x + 150, y);
    EXPECT_FLOAT_EQ(n->alpha, 0.5f);
}

TEST_F(PhysicsScene, LeavingTheSceneEndsItsTimersAndKeepsTheLastGravity) {
    app->advance(2500);
    // A copy, to compare with after the scene has gone.
    const engine::Vec2 last = world().gravity();
    app->scenes().gotoScene("other");
    // Gives a timer that outlived the scene time to fire. The exact comparisons below would then
    // show a changed gravity.
    app->advance(3000);
    EXPECT_FALSE(hub.timerStash.has("changeGravityInID"));
    EXPECT_FALSE(hub.timerStash.has("pushBalloonID"));
    EXPECT_EQ(world().gravity().x, last.x);
    EXPECT_EQ(world().gravity().y, last.y);
    EXPECT_EQ(world().bodyCount(), 0u);  // the walls and items went with the scene
}

}  // namespace
