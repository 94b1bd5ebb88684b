// Screen masks, pivot markers, grids, digit dots and picture items.
#include <gtest/gtest.h>

#include <set>

#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/page/display_spaceScreen.h"
#include "kelpmorBase/animation/findAnchorXY.h"
#include "kelpmorBase/page/getValues.h"
#include "kelpmorBase/page/numPosition.h"
#include "kelpmorBase/page/reUse.h"
#include "platform/Log.h"
#include "support/test_support.h"
#include "kelpmorBase/services/transitionBox_target.h"

namespace {
// Each test starts its own headless app, puts nodes on the stage or in a group there, calls one
// page helper and reads back positions, parents, names and file paths. The exception is the digit
// table, which is read directly without an app. The hub is built from the running app, so app has
// to stay declared before hub. Expected picture paths go through doc(), which resolves them in the
// same documents folder the helpers load from.
struct App {
    testsupport::HeadlessApp app;
    fablorin::Hub hub{*app};
    std::string doc(const std::string& name) { return app->files().path(name, engine::Folder::Documents); }
};

// Takes the centre from the content bounds, so a node inside a moved, scaled or turned group can
// be compared in stage coordinates; its own x and y are relative to its parent.
engine::Vec2 middle(const engine::Node& n) {
    const engine::Bounds b = n.contentBounds();
    return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
}
}  // namespace

// ---- display_spaceScreen ----

TEST(SpaceScreen, MasksFrameThe1280Band) {
    App a;
    fablorin::display_spaceScreen screen;
    auto& m = screen.curtainMake(a.app->stage(), 1280, 800);
    EXPECT_NEAR(m.leftBlock->contentBounds().xMax, 0, 1e-3);
    EXPECT_NEAR(m.leftBlock->contentBounds().width(), 350, 1e-3);
    EXPECT_NEAR(m.rightBlock->contentBounds().xMin, 1280, 1e-3);
    EXPECT_NEAR(m.topBlock->contentBounds().yMax, 0, 1e-3);
    // The bottom mask starts at 797, not 800, so it overlaps the last 3 units of the content
    // height.
    EXPECT_NEAR(m.downBlock->contentBounds().yMin, 797, 1e-3);
    for (auto* r : {m.leftBlock.get(), m.rightBlock.get(), m.topBlock.get(), m.downBlock.get()}) {
        EXPECT_EQ(r->parent(), &a.app->stage());
        EXPECT_EQ(r->fill.color, (engine::Color{0, 0, 0, 1}));
        EXPECT_EQ(r->fill.color2, (engine::Color{0, 0, 0, 1}));
    }

    // A wider content area: the band stays 1280 wide and centred.
    fablorin::display_spaceScreen wide;
    // The spare width is split evenly: (1400 - 1280) / 2 = 60, so the band runs from 60 to 60 +
    // 1280 = 1340.
    auto& w = wide.curtainMake(a.app->stage(), 1400, 800);
    EXPECT_NEAR(w.leftBlock->contentBounds().xMax, 60, 1e-3);
    EXPECT_NEAR(w.rightBlock->contentBounds().xMin, 1340, 1e-3);
}

TEST(SpaceScreen, AwayRemovesOnlyTheSideMasksAndIsSafeTwice) {
    App a;
    fablorin::display_spaceScreen screen;
    // This is a copy, unlike the reference in the test above. Its own pointers keep the side masks
    // reachable, so alive() can still be asked after away() has emptied the screen's pointers.
    auto m = screen.curtainMake(a.app->stage(), 1280, 800);
    screen.away();
    // The second call meets side pointers that are already empty and has to leave the top and
    // bottom masks on the stage.
    screen.away();
    EXPECT_FALSE(m.leftBlock->alive());
    EXPECT_FALSE(m.rightBlock->alive());
    EXPECT_FALSE(screen.masks().leftBlock);
    EXPECT_EQ(screen.masks().topBlock->parent(), &a.app->stage());
    EXPECT_EQ(screen.masks().downBlock->parent(), &a.app->stage());
}

// ---- findAnchorXY ----

TEST(FindAnchor, AnchorFollowsTheMarkerAndTheMarkerHides) {
    App a;
    struct Case {
        float mx, my, ax, ay;
    };
    // Object 200 x 100 at (500, 300).
    for (const Case c : {Case{500, 300, 0.5f, 0.5f}, Case{400, 250, 0, 0}, Case{600, 350, 1, 1}, Case{550, 300, 0.75f, 0.5f}}) {
        auto obj = engine::newRect(&a.app->stage(), 500, 300, 200, 100);
        auto marker = engine::newRect(&a.app->stage(), c.mx, c.my, 1, 1);
        fablorin::findAnchorXY::findAnchor(*marker, *obj);
        EXPECT_FLOAT_EQ(obj->anchorX, c.ax);
        EXPECT_FLOAT_EQ(obj->anchorY, c.ay);
        EXPECT_EQ(obj->x, 500);
        EXPECT_FALSE(marker->isVisible);
    }
}

// The marker is wrapped in a new group that takes over its place in the drawing order. Scaling or
// turning that group must leave the marker's centre at (300, 200).
TEST(FindAnchor, PivotGroupTurnsAboutTheMarkerWhereItWas) {
    App a;
    auto scene = engine::newGroup(&a.app->stage());
    auto before = engine::newRect(scene.get(), 0, 0, 5, 5);
    auto marker = engine::newRect(scene.get(), 300, 200, 20, 20);
    auto after = engine::newRect(scene.get(), 0, 0, 5, 5);
    auto g = fablorin::findAnchorXY::findAnchor_g(*marker);
    EXPECT_EQ(marker->parent(), g.get());
    EXPECT_FALSE(marker->isVisible);
    EXPECT_EQ(g->parent(), scene.get());
    EXPECT_EQ(scene->indexOf(g.get()), 1u);  // between its old neighbours
    // The marker itself and four more nodes. The one kept as left sits 2000 units to the marker's
    // left, as the last check shows.
    EXPECT_EQ(g->numChildren(), 5u);
    EXPECT_NEAR(middle(*marker).x, 300, 1e-3);
    EXPECT_NEAR(middle(*marker).y, 200, 1e-3);
    // Added while the group is still unscaled and unturned, so 400 means 100 right of the marker.
    // Doubling makes that offset (200, 0), and the quarter turn makes it (0, 200), which ends at
    // (300, 400).
    auto extra = engine::newRect(g.get(), 400, 200, 10, 10);
    g->xScale = g->yScale = 2;
    g->rotation = 90;
    EXPECT_NEAR(middle(*marker).x, 300, 1e-3);
    EXPECT_NEAR(middle(*marker).y, 200, 1e-3);
    EXPECT_NEAR(middle(*extra).x, 300, 1e-2);  // 100 right of the marker, turned a quarter, doubled
    EXPECT_NEAR(middle(*extra).y, 400, 1e-2);
    EXPECT_NEAR(marker->ext<fablorin::PivotMarkers>()->left.lock()->x, 300 - 2000, 1e-3);
}

// ---- getValues ----

TEST(GetPosi, PositionsRunAlongXThenDownAndContinue) {
    App a;
    auto g = engine::newGroup(&a.app->stage());
    fablorin::Grid grid;
    // rows counts the places along x and cols the lines going down, so this grid is three across
    // and two down. Neighbouring places are 50 + 10 = 60 apart.
    grid.cols = 2, grid.rows = 3;
    grid.startX = 100, grid.startY = 100;
    grid.width = 50, grid.height = 50;
    grid.gapX = 10, grid.gapY = 10;
    fablorin::getValues::getPosi(a.hub, *g, grid, false);
    ASSERT_EQ(grid.howMany, 6);
    const std::vector<engine::Vec2> want = {{100, 100}, {160, 100}, {220, 100}, {100, 160}, {160, 160}, {220, 160}};
    // Positions are keyed from 1, while the expected list and the box vectors count from 0, hence
    // the k - 1.
    for (int k = 1; k <= 6; ++k) {
        EXPECT_EQ(grid.positions.at(k).x, want[k - 1].x) << k;
        EXPECT_EQ(grid.positions.at(k).y, want[k - 1].y) << k;
    }
    EXPECT_EQ(g->numChildren(), 0u);

    // The same grid is passed again without being cleared. One line of three is added to the six
    // places as keys 7 to 9, starting from the new startY.
    grid.startY = 400;
    grid.cols = 1;
    fablorin::getValues::getPosi(a.hub, *g, grid, true);
    ASSERT_EQ(grid.howMany, 9);
    EXPECT_EQ(grid.positions.at(7).x, 100);
    EXPECT_EQ(grid.positions.at(7).y, 400);
    ASSERT_EQ(grid.boxes.size(), 9u);  // boxes on every position, old and new
    for (int k = 1; k <= 9; ++k) {
        const auto& box = grid.boxes[k - 1];
        EXPECT_EQ(box->name, "box_" + std::to_string(k));
        EXPECT_EQ(box->x, grid.positions.at(k).x);
        EXPECT_EQ(box->ext<fablorin::TweenBoxState>()->firstY, grid.positions.at(k).y);
        EXPECT_EQ(box->kind(), engine::NodeKind::Rect);
        EXPECT_EQ(static_cast<engine::Rect&>(*box).cornerRadius, 23);
        EXPECT_EQ(grid.boxNum[k - 1]->text(), std::to_string(k));
        EXPECT_EQ(grid.boxNum[k - 1]->alpha, 0);
    }
    // Nine boxes and nine number texts; the first call, with boxes off, added nothing.
    EXPECT_EQ(g->numChildren(), 18u);
}

TEST(GetPosi, BoxPictureFromTheDocumentsFolder) {
    App a;
    auto g = engine::newGroup(&a.app->stage());
    fablorin::Grid grid;
    grid.cols = grid.rows = 1;
    grid.width = grid.height = 70;
    grid.image = "card_back";
    fablorin::getValues::getPosi(a.hub, *g, grid, true);
    auto& img = static_cast<engine::Image&>(*grid.boxes.at(0));
    // The cast above is unchecked, so the test must stop here if the box is not a picture, before
    // picture fields are read.
    ASSERT_EQ(img.kind(), engine::NodeKind::Image);
    EXPECT_EQ(img.file, a.doc("imgAdd/card_back.png"));
    // The picture is 100 wide although the grid asks for 70.
    EXPECT_EQ(img.width, 100);
    EXPECT_TRUE(img.missing);  // drawn transparent, still placed and named
    EXPECT_EQ(img.name, "box_1");
}

// ---- numPosition ----

TEST(NumPosition, EveryDigitDrawsWithItsFirstDotsAndParksTheRestOnTheRow) {
    const auto& t = fablorin::numPosition::table();
    ASSERT_EQ(t.size(), 10u);
    for (int digit = 0; digit <= 9; ++digit) {
        const std::string key = "num_" + std::to_string(digit);
        SCOPED_TRACE(key);
        const auto& dots = t.at(key);
        // Counts the leading dots up to the first one lying on the parking row; that count splits
        // the list into drawn and parked dots.
        int drawn = 0;
        while (drawn < fablorin::numPosition::kDots && dots[drawn].y != fablorin::numPosition::kRowY) ++drawn;
        EXPECT_GE(drawn, 9);  // the row has 11 places
        const int parked = fablorin::numPosition::kDots - drawn;
        for (int i = 0; i < parked; ++i) {
            const auto& d = dots[drawn + i];
            EXPECT_EQ(d.y, 321);
            // Parked dots take the last places of the row. With 3 parked they use kRowX[8], [9]
            // and [10], leaving the first eight places empty.
            EXPECT_EQ(d.x, fablorin::numPosition::kRowX[11 - parked + i]);
        }
        EXPECT_EQ(dots.back().x, 13);
        std::set<std::pair<float, float>> places;
        for (const auto& d : dots) places.insert({d.x, d.y});
        EXPECT_EQ(places.size(), dots.size());  // no two dots on one place
        // The first dot carries an f value for the digits 1 to 9, and none for 0.
        EXPECT_EQ(dots[0].f.has_value(), digit != 0);
    }
    // The loop checks just the shape of the table, so these fixed values catch a changed entry
    // that would still fit that shape.
    const auto& zero = t.at("num_0");
    EXPECT_EQ(zero[0].x, 176);
    EXPECT_EQ(zero[0].y, 143);
    EXPECT_EQ(zero[15].x, 199);
    EXPECT_EQ(zero[16].x, 86);
    const auto& two = t.at("num_2");
    EXPECT_EQ(two[0].f, 389);
    EXPECT_EQ(two[14].f, 391);
    EXPECT_EQ(two[14].x, 223);
    EXPECT_EQ(two[15].x, 111);
    EXPECT_EQ(t.at("num_1")[8].y, 281);
    EXPECT_EQ(t.at("num_1")[9].x, 259);
}

// ---- reUse ----

TEST(MakeItems, PictureFileNamesAndPlaces) {
    App a;
    auto g = engine::newGroup(&a.app->stage());
    fablorin::PictureStore store;
    store.thisG = g;
    fablorin::PictureModel model;
    model.width = 300, model.height = 200, model.x = 640, model.y = 400, model.alpha = 0.8f;
    model.name = "pageIn_1";
    model.corners.x1 = 4;

    struct Case {
        const char* name;
        std::optional<fablorin::ItemSpec> spec;
        int page;
        std::string file;
    };
    // An override with small set switches to the imgAdd naming, where the page is padded to two
    // digits: page 7 gives pageIn07a, while the full picture uses the bare page number.
    fablorin::ItemSpec small;
    small.small = "a";
    fablorin::ItemSpec renamed = small;
    // The name override changes the file alone: the part before the underscore, page 3 and the
    // suffix give backPic03a. The node still gets the model's name, pageIn_1.
    renamed.name = "backPic_r";
    renamed.w = 50;
    renamed.x = 10;
    const std::vector<Case> cases = {
        {"full picture", std::nullopt, 12, "images/p12_pagein.png"},
        {"small picture, page below 10", small, 7, "imgAdd/p1_pageIn07a.png"},
        {"small picture, page 12", small, 12, "imgAdd/p1_pageIn12a.png"},
        {"small picture, own name", renamed, 3, "imgAdd/p1_backPic03a.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fablorin::reUse::makeItems(a.hub, model, store, "1", c.page, c.spec ? &*c.spec : nullptr);
        // New pictures are appended, so the latest is at the back; earlier ones stay in the store,
        // which holds four at the end.
        const auto& img = *store.items.back();
        EXPECT_EQ(img.file, a.doc(c.file));
        EXPECT_EQ(img.parent(), g.get());
        EXPECT_EQ(img.name, "pageIn_1");
        EXPECT_FLOAT_EQ(img.alpha, 0.8f);
        EXPECT_EQ(store.callScreen, c.page);
        EXPECT_EQ(img.width, c.spec && c.spec->w ? *c.spec->w : 300);
        EXPECT_EQ(img.x, c.spec && c.spec->x ? *c.spec->x : 640);
        EXPECT_EQ(img.path.x1, c.spec ? 0 : 4);  // overrides drop the corners
    }
    EXPECT_EQ(store.items.size(), 4u);
}

TEST(ReUseItems, ReplacesTheVisiblePictureInPlaceAndPageZeroHides) {
    App a;
    auto g = engine::newGroup(&a.app->stage());
    auto front = engine::newImageRect(g.get(), a.doc("images/p5_pagein.png"), 400, 300);
    front->x = 700, front->y = 420, front->name = "frontPic";
    front->path.y2 = 6;
    fablorin::PictureStore store;
    store.thisG = g;

    // The first call replaces the picture passed in, copying its place, size, name and corner
    // offsets, and marks the store as done. Later calls ignore that argument and replace the
    // store's last item.
    fablorin::reUse::reUseItems(a.hub, front, store, "1", 6);
    EXPECT_EQ(store.atFirst, "done");
    EXPECT_FALSE(front->alive());
    ASSERT_EQ(store.items.size(), 1u);
    // Copies the pointer, so the picture can still be checked after the next call removes it and
    // the vector grows.
    auto first = store.items.back();
    EXPECT_EQ(first->file, a.doc("images/p6_pagein.png"));
    EXPECT_EQ(first->x, 700);
    EXPECT_EQ(first->width, 400);
    EXPECT_EQ(first->path.y2, 6);
    EXPECT_EQ(first->name, "frontPic");

    fablorin::reUse::reUseItems(a.hub, front, store, "1", 7);  // now the store's last item
    EXPECT_FALSE(first->alive());
    EXPECT_EQ(store.items.back()->file, a.doc("images/p7_pagein.png"));
    EXPECT_EQ(g->numChildren(), 1u);

    fablorin::reUse::reUseItems(a.hub, front, store, "1", 0);
    EXPECT_FALSE(store.items.back()->isVisible);
    // Page zero adds no item. The removed page 6 picture keeps its entry, so the list has two
    // items while the group has one child.
    EXPECT_EQ(store.items.size(), 2u);
}

TEST(DuplicateItem, CopiesLineUpToTheRightOfTheModel) {
    App a;
    auto g = engine::newGroup(&a.app->stage());
    auto model = engine::newRect(&a.app->stage(), 200, 300, 100, 80);
    model->name = "cardA_1";
    model->path.x3 = 9;
    // The copies step by half the model's width plus the gap, 50 + 10 = 60, giving x 260 and then
    // 320. The y offset of 5 is added once, giving 305 for the first copy. The last argument is
    // the page, which picks p4_pagein.png.
    fablorin::reUse::duplicateItem(a.hub, "row", *model, *g, 10, 5, 4);
    fablorin::reUse::duplicateItem(a.hub, "row", *model, *g, 10, 5, 4);
    fablorin::reUse::duplicateItem(a.hub, "other", *model, *g, 0, 0, 4);
    const auto& twins = model->ext<fablorin::PictureTwins>()->twins;
    const auto& row = twins.at("row").items;
    ASSERT_EQ(row.size(), 2u);
    EXPECT_EQ(row[0]->x, 260);
    EXPECT_EQ(row[1]->x, 320);
    EXPECT_EQ(row[0]->y, 305);
    // The model's corner offset of 9 is not carried over to the copy.
    EXPECT_EQ(row[0]->path.x3, 0);
    EXPECT_EQ(row[0]->file, a.doc("images/p4_pagein.png"));
    // Copies are counted separately under their key on the model, so the first of another key
    // starts beside the model again: 200 + 50 + 0 = 250.
    EXPECT_EQ(twins.at("other").items[0]->x, 250);
    EXPECT_EQ(g->numChildren(), 3u);
}
