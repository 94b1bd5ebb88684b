// The activities on their host pages of the started app: each page gets the
// hook block and its activity, and a reader's touches play it there.
#include <gtest/gtest.h>

#include "kelpmorBase/activities/door.h"
#include "kelpmorBase/activities/hanoi.h"
#include "kelpmorBase/activities/pinchZoom.h"
#include "support/overlay_app.h"

using Phase = engine::TouchEvent::Phase;

namespace {

struct HostPage : ::testing::Test {
    testsupport::OverlayApp a;
    void SetUp() override { a.start(); }
    fablorin::PageState& enter(int book, int k) {
        a.install(book);
        // k picks the page within the book: book 33 with k 9 lands on page 681.
        a.enterBook(book, k);
        a.wait(2000);
        // The page number is read only after the wait, so the state belongs to the page the app
        // has settled on.
        return a.hub.handOver[a.page()];
    }
};

TEST_F(HostPage, EachHostPageHasTheHookBlockAndItsActivity) {
    struct Case {
        int book, k, page;
    };
    for (const Case& c : {Case{32, 9, 655}, Case{33, 9, 681}, Case{34, 9, 711}, Case{35, 10, 742}}) {
        fablorin::PageState& s = enter(c.book, c.k);
        EXPECT_EQ(a.page(), c.page);
        EXPECT_TRUE(s.funcs.aniTouch) << c.page;
        EXPECT_TRUE(s.vars.activity) << c.page;
    }
    // A story page without an activity has neither.
    fablorin::PageState& plain = enter(33, 8);
    // This page is entered after four activity pages in the same app, so an activity or touch hook
    // carried over from them would show here.
    EXPECT_FALSE(plain.vars.activity);
    EXPECT_FALSE(plain.funcs.aniTouch);
}

TEST_F(HostPage, TowersTapsMoveThePieces) {
    fablorin::PageState& s = enter(33, 9);
    auto game = std::static_pointer_cast<fablorin::hanoi::Game>(s.vars.activity);
    a.tap(300, 500);
    // The first tap chooses the piece and the second its new tower; the wait lets the move end
    // before the towers are read.
    a.tap(800, 500);
    a.wait(600);
    EXPECT_EQ(game->towers.at(fablorin::hanoi::Tower::Right), std::vector<double>{1});
    EXPECT_EQ(a.page(), 681);
}

TEST_F(HostPage, TheDoorCoversThePageUntilATapOpensIt) {
    fablorin::PageState& s = enter(34, 9);
    auto door = std::static_pointer_cast<fablorin::door::Door>(s.vars.activity);
    EXPECT_FLOAT_EQ(door->door_back->alpha, 1);
    a.tap(640, 600);
    // Checked before the door has had time to open: the tap must go to the door and not turn the
    // page.
    EXPECT_EQ(a.page(), 711);
    a.wait(1700);
    EXPECT_FLOAT_EQ(door->door_back->alpha, 0);
    EXPECT_TRUE(a.hub.reading.touchAvail);
    a.tap(1170, 230);  // close
    // Touch is shut off as soon as the close tap lands, while the door needs up to 1100 ms more to
    // be opaque again.
    EXPECT_FALSE(a.hub.reading.touchAvail);
    a.wait(1100);
    EXPECT_FLOAT_EQ(door->door_back->alpha, 1);
}

TEST_F(HostPage, TwoFingersOnTheMapScaleTheItemsLayer) {
    fablorin::PageState& s = enter(35, 10);
    auto& rt = a.rt();
    rt.touch(Phase::Began, 540, 480, 1);
    rt.touch(Phase::Began, 740, 480, 2);
    a.wait(20);
    // Only the second finger moves: the gap grows from 740 - 540 = 200 to 840 - 540 = 300, which
    // gives the scale 300 / 200 = 1.5 expected below.
    rt.touch(Phase::Moved, 840, 480, 2);
    a.wait(20);
    rt.touch(Phase::Ended, 840, 480, 2);
    rt.touch(Phase::Ended, 540, 480, 1);
    // The scale is read a second after both fingers are up, so it must hold without them.
    a.wait(1000);
    EXPECT_NEAR(s.vars.g_items->xScale, 1.5, 0.01);
    EXPECT_EQ(a.page(), 742);
    a.tap(640, 480);  // a tap puts it back
    a.wait(1000);
    EXPECT_NEAR(s.vars.g_items->xScale, 1, 0.01);
}

}  // namespace
