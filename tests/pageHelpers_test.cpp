// Layer groups, containers and the small list and text helpers.
#include <gtest/gtest.h>

#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/page/commonFuncs_pageHelpers.h"
#include "platform/Log.h"
#include "support/test_support.h"
#include "kelpmorBase/animation/findAnchorXY.h"

namespace CF = fablorin::CF;
using engine::Bounds;

namespace {

// The four edges are checked apart, each within 0.01, because bounds worked out through a group's
// position, scale and turn need not come back exact. EXPECT lets one call report all the edges
// that differ.
void expectSameBounds(const Bounds& a, const Bounds& b, const char* what) {
    EXPECT_NEAR(a.xMin, b.xMin, 1e-2) << what;
    EXPECT_NEAR(a.yMin, b.yMin, 1e-2) << what;
    EXPECT_NEAR(a.xMax, b.xMax, 1e-2) << what;
    EXPECT_NEAR(a.yMax, b.yMax, 1e-2) << what;
}

}  // namespace

// ---- groupsMake ----

TEST(GroupsMake, CentreWithEmptyListHoldsOnlyItsHiddenMarkersAndCentre) {
    testsupport::HeadlessApp app;
    auto centre = engine::newRect(&app->stage(), 300, 200, 1, 1);
    fablorin::groupSpec spec;
    spec.name = {"ui"};
    spec.center = {centre};
    spec.lists = {{}};
    CF::groupsMake(spec);
    auto g = spec.groups.at("ui");
    ASSERT_EQ(g->numChildren(), 5u);
    for (const auto& c : g->children()) EXPECT_FALSE(c->isVisible);
    EXPECT_EQ(g->child(4), centre);
    EXPECT_EQ(g->x, 300);
    EXPECT_EQ(g->y, 200);
    const auto& d = *centre->ext<fablorin::PivotMarkers>();
    // Y grows downwards, so the up marker has the smaller y. The markers stand in the same
    // coordinates as the centre, not in offsets from it.
    EXPECT_EQ(d.up.lock()->y, 200 - CF::kGroupMarkerReach);
    EXPECT_EQ(d.down.lock()->y, 200 + CF::kGroupMarkerReach);
    EXPECT_EQ(d.left.lock()->x, 300 - CF::kGroupMarkerReach);
    EXPECT_EQ(d.right.lock()->x, 300 + CF::kGroupMarkerReach);
}

TEST(GroupsMake, FiveLayersAboutOneCentreKeepEveryObjectInPlaceAndPivotOnTheCentre) {
    testsupport::HeadlessApp app;
    auto& scene = app->stage();
    auto centre = engine::newRect(&scene, 640, 400, 1, 1);
    auto picture = engine::newRect(&scene, 200, 150, 100, 60);
    auto button = engine::newRect(&scene, 1000, 700, 40, 40);
    const Bounds pictureBefore = picture->contentBounds(), buttonBefore = button->contentBounds();

    fablorin::groupSpec spec;
    spec.name = {"emitter", "items", "pageCurl", "ui", "textBox"};
    spec.center = {centre, centre, centre, centre, centre};
    // The centre is an object of the first list and also the centre of all five groups. A node has
    // one parent, so each group made takes it from the one before, and it ends in textBox, the
    // last name.
    spec.lists = {{centre}, {picture}, {}, {button}, {}};
    CF::groupsMake(spec);
    ASSERT_EQ(spec.groups.size(), 5u);
    for (const auto& name : spec.name) {
        auto g = spec.groups.at(name);
        scene.insert(g);
        EXPECT_EQ(g->x, 640) << name;
        EXPECT_EQ(g->y, 400) << name;
    }
    EXPECT_EQ(centre->parent(), spec.groups.at("textBox").get());
    EXPECT_FALSE(centre->isVisible);
    EXPECT_EQ(picture->x, 200);  // coordinates are untouched
    // Each group sits at 640, 400, yet a child with x 200 still shows at 200. Making the groups
    // and inserting them into the scene must not move what they hold.
    expectSameBounds(picture->contentBounds(), pictureBefore, "picture");
    expectSameBounds(button->contentBounds(), buttonBefore, "button");
    // The centre's markers are those of the last group made about it.
    EXPECT_EQ(centre->ext<fablorin::PivotMarkers>()->up.lock()->parent(), spec.groups.at("textBox").get());

    // Scaling and turning a layer happens about the centre.
    auto items = spec.groups.at("items");
    items->xScale = items->yScale = 2;
    const Bounds scaled = picture->contentBounds();
    // About 640, 400 the factor 2 puts the picture's middle at 640 - 440 * 2 = -240 and 400 - 250
    // * 2 = -100.
    EXPECT_NEAR((scaled.xMin + scaled.xMax) / 2, 640 + (200 - 640) * 2, 1e-2);
    EXPECT_NEAR((scaled.yMin + scaled.yMax) / 2, 400 + (150 - 400) * 2, 1e-2);
    // The scale goes back to 1 so that the half turn is measured alone. It mirrors the middle
    // through the centre, to 2 * 640 - 200 = 1080 and 2 * 400 - 150 = 650.
    items->xScale = items->yScale = 1;
    items->rotation = 180;
    const Bounds turned = picture->contentBounds();
    EXPECT_NEAR((turned.xMin + turned.xMax) / 2, 1080, 1e-2);
    EXPECT_NEAR((turned.yMin + turned.yMax) / 2, 650, 1e-2);
}

TEST(GroupsMake, GroupWithoutCentreLeavesItsObjectsWhereTheyAre) {
    testsupport::HeadlessApp app;
    auto a = engine::newRect(&app->stage(), 100, 100, 10, 10);
    const Bounds before = a->contentBounds();
    fablorin::groupSpec spec;
    spec.name = {"box_light"};
    spec.center = {nullptr};
    spec.lists = {{a}};
    CF::groupsMake(spec);
    auto g = spec.groups.at("box_light");
    app->stage().insert(g);
    EXPECT_EQ(g->numChildren(), 1u);
    expectSameBounds(a->contentBounds(), before, "object");
}

TEST(GroupsMake, ListWithoutANamePrintsALineAndStops) {
    testsupport::HeadlessApp app;
    engine::LogCapture log;
    fablorin::groupSpec spec;
    spec.name = {"one"};
    // Two lists stand against one name. The first group is still made, and the printed number
    // counts from 1, so the list at index 1 is told as group 2.
    spec.lists = {{}, {}};
    CF::groupsMake(spec);
    EXPECT_EQ(spec.groups.size(), 1u);
    EXPECT_TRUE(log.contains("no name for group 2"));
}

// ---- containers ----

TEST(ContainerPut, ObjectFillsTheWindowOrWaitsOneHeightAbove) {
    testsupport::HeadlessApp app;
    auto bar = engine::newRect(nullptr, 0, 0, 400, 30);
    auto c = CF::containerPut_download(bar, 400, 30, 100, 500);
    app->stage().insert(c);
    expectSameBounds(bar->contentBounds(), {100, 500, 500, 530}, "bar");
    EXPECT_EQ(bar->ext<fablorin::ContainerPlace>()->startCX, 0);
    EXPECT_EQ(bar->ext<fablorin::ContainerPlace>()->startCY, 0);
    // Only the window takes touches: the bar moved half out is clipped there.
    bar->addTouchListener([](const engine::TouchEvent&) { return true; });
    // The bar now covers x -100 to 300 while the window stays at 100 to 500. A touch at 150 lies
    // in both and hits; one at 50 is on the bar but outside the window.
    bar->x = -200;
    EXPECT_TRUE(app->input().hitList(150, 515).size() == 1);
    EXPECT_TRUE(app->input().hitList(50, 515).empty());

    auto drop = engine::newRect(nullptr, 0, 0, 200, 80);
    auto c2 = CF::containerPut(drop, 200, 80, 10, 20);
    // The object starts one height up, at -80, and the container's y is 20 + 80 = 100. Its x is
    // the given 10 with no width added.
    EXPECT_EQ(drop->y, -80);
    EXPECT_EQ(drop->ext<fablorin::ContainerPlace>()->startCY, -80);
    EXPECT_EQ(c2->y, 100);
    EXPECT_EQ(c2->x, 10);
}

// ---- hitTest, findMinNum, pickThis, split ----

TEST(HitTest, ScreenRectanglesOverlapOnlyWhenTheyShareArea) {
    testsupport::HeadlessApp app;
    struct Case {
        const char* name;
        Bounds a, b;
        bool hit;
    };
    // Edges that only touch share no area, so a rectangle ending at 100 and one starting at 100 do
    // not hit.
    const std::vector<Case> cases = {
        {"shared edge", {0, 0, 100, 100}, {100, 0, 200, 100}, false},
        {"shared corner", {0, 0, 100, 100}, {100, 100, 200, 200}, false},
        {"inside", {0, 0, 100, 100}, {20, 20, 40, 40}, true},
        {"overlap by one", {0, 0, 100, 100}, {99, 99, 150, 150}, true},
        {"apart", {0, 0, 10, 10}, {500, 500, 510, 510}, false},
    };
    // newRect takes a middle and a size, so the edges are converted: 99 to 150 becomes the middle
    // 124.5 and the width 51.
    auto rect = [&](const Bounds& b) {
        return engine::newRect(&app->stage(), (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2, b.width(), b.height());
    };
    for (const auto& c : cases) {
        auto a = rect(c.a), b = rect(c.b);
        EXPECT_EQ(CF::hitTest(a.get(), b.get()), c.hit) << c.name;
        EXPECT_EQ(CF::hitTest(b.get(), a.get()), c.hit) << c.name;
    }
    auto a = rect({0, 0, 10, 10});
    EXPECT_FALSE(CF::hitTest(a.get(), nullptr));
    // Screen space: a moved parent moves its child's rectangle.
    auto g = engine::newGroup(&app->stage());
    // Inside its group this rectangle covers 0 to 10, the same as a. Only the group's shift to
    // 1000 parts them, so comparing local coordinates would give a hit.
    auto inner = engine::newRect(g.get(), 5, 5, 10, 10);
    g->x = 1000;
    EXPECT_FALSE(CF::hitTest(a.get(), inner.get()));
}

TEST(FindMinNum, FirstPositionOfTheSmallestWholeValueFrom1To100) {
    struct Case {
        std::vector<double> list;
        int index;
    };
    // Positions count from 1, and 0 means that no value qualified. In the last case -1 and 2.5 do
    // not count, which leaves 7, 7 and 1, so the answer is position 5.
    const std::vector<Case> cases = {
        {{5, 3, 3}, 2}, {{0, 101}, 0}, {{}, 0}, {{2.5}, 0}, {{100}, 1}, {{7, -1, 2.5, 7, 1}, 5},
    };
    for (const auto& c : cases) EXPECT_EQ(CF::findMinNum(c.list), c.index) << ::testing::PrintToString(c.list);
}

TEST(PickThis, HidesAllThenShowsThePicked) {
    testsupport::HeadlessApp app;
    struct Case {
        const char* name;
        CF::PickWhich which;
        bool useVisible;
        std::vector<bool> shown;
    };
    const std::vector<Case> cases = {
        {"one, by visibility", 3, true, {false, false, true, false}},
        {"several, by alpha", std::vector<int>{1, 3}, false, {true, false, true, false}},
        {"none", std::monostate{}, false, {false, false, false, false}},
        {"out of range shows nothing", 9, true, {false, false, false, false}},
    };
    for (const auto& c : cases) {
        std::vector<engine::NodePtr> list;
        for (int i = 0; i < 4; ++i) list.push_back(engine::newRect(&app->stage(), 0, 0, 5, 5));
        // The third entry starts dimmed and the first hidden, so a pick has to write the state
        // itself: entry 3 must be made visible again or brought back to alpha 1, whatever it had
        // before.
        list[2]->alpha = 0.3f;
        list[0]->isVisible = false;
        CF::pickThis(list, c.which, c.useVisible);
        for (std::size_t i = 0; i < list.size(); ++i) {
            // Only the property the case switches is read. In the alpha cases the first entry's
            // isVisible is left out of account, and an entry counts as shown at full alpha alone.
            const bool shown = c.useVisible ? list[i]->isVisible : list[i]->alpha == 1;
            EXPECT_EQ(shown, c.shown[i]) << c.name << " entry " << i + 1;
        }
    }
}

TEST(Split, PiecesBetweenSeparatorsKeepEmptyOnes) {
    struct Case {
        std::string text, sep;
        std::vector<std::string> pieces;
    };
    // A text with n separators gives n + 1 pieces, so three bars give four and an empty text gives
    // one empty piece. The separator is plain text, a dot included, and an empty one leaves the
    // text whole.
    const std::vector<Case> cases = {
        {"a|b||c", "|", {"a", "b", "", "c"}},
        {"abc", "|", {"abc"}},
        {"|a|", "|", {"", "a", ""}},
        {"", "|", {""}},
        {"one, two, three", ", ", {"one", "two", "three"}},
        {"a.b", ".", {"a", "b"}},
        {"abc", "", {"abc"}},
    };
    for (const auto& c : cases) EXPECT_EQ(CF::split(c.text, c.sep), c.pieces) << c.text << " at " << c.sep;
}

// ---- emitterMake ----

TEST(EmitterMake, MakesThePlacedMultiplyEmitterFromItsParameterFile) {
    testsupport::TempDir res;
    testsupport::writeFile(res.file("emitter_mark.json"), R"({"maxParticles": 40, "duration": -1})");
    // This file exists but cannot be parsed, while "missing" below has no file at all. Both ways
    // of failing must end alike.
    testsupport::writeFile(res.file("broken.json"), "{not json");
    testsupport::HeadlessApp app(res.path());
    fablorin::Hub hub(*app);
    auto group = engine::newGroup(&app->stage());
    std::vector<std::shared_ptr<fablorin::particleDesigner::Emitter>> emitters;

    CF::emitterMake(hub, emitters, "emitter_mark", 320, 240, *group);
    ASSERT_EQ(emitters.size(), 1u);
    EXPECT_EQ(emitters[0]->parent(), group.get());
    EXPECT_EQ(emitters[0]->x, 320);
    EXPECT_EQ(emitters[0]->y, 240);
    EXPECT_EQ(emitters[0]->blend, engine::BlendMode::Multiply);
    EXPECT_EQ(emitters[0]->params.at("maxParticles"), 40);

    for (const char* bad : {"missing", "broken"}) {
        // A new capture for each name keeps the line printed for "missing" from satisfying the
        // check for "broken". A failed call adds nothing to the list or to the group.
        engine::LogCapture log;
        CF::emitterMake(hub, emitters, bad, 0, 0, *group);
        EXPECT_EQ(emitters.size(), 1u) << bad;
        EXPECT_TRUE(log.contains("particleDesigner")) << bad;
    }
    EXPECT_EQ(group->numChildren(), 1u);
}
