// Group pivots: the point a group turns and scales about.
#include <gtest/gtest.h>

#include "platform/Display.h"
#include "support/test_support.h"

TEST(GroupPivot, GroupAtItsPivotLeavesChildrenInPlaceAndTurnsAboutIt) {
    testsupport::HeadlessApp app;
    auto g = engine::newGroup(&app->stage());
    auto r = engine::newRect(g.get(), 500, 300, 20, 20);
    r->addTouchListener([](const engine::TouchEvent&) { return true; });
    g->pivot = {400, 300};
    g->x = 400;
    g->y = 300;
    EXPECT_NEAR(r->contentBounds().xMin, 490, 1e-3);
    g->rotation = 180;
    EXPECT_NEAR(r->contentBounds().xMin, 290, 1e-3);
    // Touch follows the drawn place.
    EXPECT_EQ(app->input().hitList(300, 300).size(), 1u);
    EXPECT_TRUE(app->input().hitList(500, 300).empty());
    // Bounds seen from a parent include the pivot shift.
    auto outer = engine::newGroup(&app->stage());
    outer->insert(g);
    EXPECT_NEAR(outer->localBox().xMin, 290, 1e-3);
}
