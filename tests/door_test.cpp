// The door cover: its pictures and places, the opening's timing (the page's
// touch back at the end of the back's fade, 1500 ms, not when the front
// piece has gone at 1400 ms), an opening that leaves the touch alone, and
// the closing from rest and after an opening.
#include <gtest/gtest.h>

#include "kelpmorBase/activities/door.h"
#include "kelpmorBase/animation/flashAniAutoTarget.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/page/pageImage.h"
#include "support/test_support.h"

namespace {

struct DoorCover : ::testing::Test {
    testsupport::HeadlessApp app;
    fablorin::Hub hub{*app};
    fablorin::flashAniAutoTarget animator{hub};
    std::shared_ptr<fablorin::door::Door> door = std::make_shared<fablorin::door::Door>();
    std::shared_ptr<engine::Group> group;

    void SetUp() override {
        group = fablorin::door::doorMake(hub, *door);
        app->stage().insert(group);
        fablorin::door::init(door, hub, animator);
    }
    void wait(double ms) { app->advance(ms); }
};

TEST_F(DoorCover, MakeCentresTheBackAndTheFrontPieceAboveIt) {
    ASSERT_EQ(group->numChildren(), 2u);
    EXPECT_EQ(group->children()[0], door->door_back);
    EXPECT_EQ(group->children()[1], door->door_nip);
    EXPECT_EQ(door->door_back->file.substr(door->door_back->file.size() - 20), "imgAdd/door_back.png");
    EXPECT_FLOAT_EQ(door->door_back->width, 1280);
    EXPECT_FLOAT_EQ(door->door_back->height, 753);
    EXPECT_FLOAT_EQ(door->door_nip->width, 539);
    for (const auto& img : {door->door_back, door->door_nip}) {
        EXPECT_FLOAT_EQ(img->x, 640);
        EXPECT_FLOAT_EQ(img->y, 400);
        EXPECT_EQ(img->ensureExt<fablorin::LayoutRest>().oldAlpha, 1);
    }
    EXPECT_FALSE(hub.reading.touchAvail);  // made and prepared: the switch is left alone
}

TEST_F(DoorCover, TouchComesBackAtTheEndOfTheBacksFadeNotWhenTheFrontPieceIsGone) {
    door->touchAvail_auto = true;
    fablorin::door::open(*door, animator);
    wait(1000);
    EXPECT_FLOAT_EQ(door->door_back->alpha, 1);  // the back waits 1000 ms
    EXPECT_NEAR(door->door_nip->x, 640 - 200, 5);
    EXPECT_NEAR(door->door_nip->y, 400 + 500, 5);
    EXPECT_NEAR(door->door_nip->rotation, 23, 1);
    wait(400);  // 1400 ms: the front piece's own steps are due to end here
    EXPECT_FALSE(hub.reading.touchAvail);
    EXPECT_GT(door->door_back->alpha, 0);
    // The touch comes on at the frame the back's fade ends, 1500 ms after the call.
    const double opened = app->now() - 1400;
    while (!hub.reading.touchAvail && app->now() - opened < 2000) app->frame();
    EXPECT_TRUE(hub.reading.touchAvail);
    EXPECT_FLOAT_EQ(door->door_back->alpha, 0);
    EXPECT_GE(app->now() - opened, 1500);
    EXPECT_LE(app->now() - opened, 1570);
    EXPECT_FLOAT_EQ(door->door_nip->alpha, 0);
    EXPECT_NEAR(door->door_nip->y, 400 - 500, 1);
}

TEST_F(DoorCover, WithoutTheAutoSwitchAnOpeningLeavesTheTouchOff) {
    fablorin::door::close(*door, hub, animator);
    wait(1100);
    fablorin::door::open(*door, animator);
    wait(1600);
    EXPECT_FALSE(hub.reading.touchAvail);
    EXPECT_FLOAT_EQ(door->door_back->alpha, 0);
}

TEST_F(DoorCover, ClosingTurnsTouchOffAtOnceAndSwingsTheFrontPieceBackFromAbove) {
    door->touchAvail_auto = true;
    fablorin::door::open(*door, animator);
    wait(1600);
    ASSERT_TRUE(hub.reading.touchAvail);
    fablorin::door::close(*door, hub, animator);
    EXPECT_FALSE(hub.reading.touchAvail);
    wait(500);
    EXPECT_NEAR(door->door_nip->x, 840, 1);
    EXPECT_NEAR(door->door_nip->y, 150, 1);
    EXPECT_NEAR(door->door_nip->alpha, 1, 0.01);
    EXPECT_NEAR(door->door_back->alpha, 1, 0.01);
    wait(550);
    EXPECT_NEAR(door->door_nip->x, 640, 0.5);
    EXPECT_NEAR(door->door_nip->y, 400, 0.5);
    EXPECT_NEAR(door->door_nip->rotation, 0, 0.1);
    EXPECT_NEAR(door->door_nip->xScale, 1, 0.01);
    EXPECT_FALSE(hub.reading.touchAvail);
}

}  // namespace
