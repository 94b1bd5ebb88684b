// The activities on their host pages, driven headless by injected touches: a
// whole card game to its record, the swipe boxes to their reset, and the
// item swipe's drag within its bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "codes/hostPages.h"
#include "codes/pageRoles.h"
#include "config.h"
#include "kelpmorBase/animation/flashAniAuto.h"
#include "kelpmorBase/activities/cardGame.h"
#include "kelpmorBase/activities/swipeBox.h"
#include "kelpmorBase/activities/activityItems.h"
#include "kelpmorBase/shell/useJson.h"
#include "platform/ImageCache.h"
#include "support/page_app.h"
#include "support/pixels.h"

using Phase = engine::TouchEvent::Phase;
using testsupport::PageApp;

namespace {

class HostPage : public ::testing::Test, public PageApp {
protected:
    // TearDown runs before the destructors, so the scenes go while the app they belong to still
    // exists.
    void TearDown() override { rt().scenes().removeAll(); }
    void enterPage(int n) {
        // The pictures must exist before the page is entered. touchAvail is set by hand
        // afterwards, so that the injected touches count.
        pictures({n});
        enter(n);
        hub.reading.touchAvail = true;
    }
    // Runs a frame after each touch, so the page sees the finger travel. With dx = 110 and 6 moves
    // the finger advances about 18.3 px a step and is lifted where the last move ended. moves must
    // be at least 1, or the touch jumps straight to its end.
    void drag(float x, float y, float dx, float dy, int moves = 6) {
        rt().touch(Phase::Began, x, y);
        rt().frame();
        for (int k = 1; k <= moves; ++k) {
            rt().touch(Phase::Moved, x + dx * static_cast<float>(k) / static_cast<float>(moves),
                       y + dy * static_cast<float>(k) / static_cast<float>(moves));
            rt().frame();
        }
        rt().touch(Phase::Ended, x + dx, y + dy);
        rt().frame();
    }
};

TEST_F(HostPage, TheHostPagesCarryTheHookBlock) {
    // Page 600 lies between two host pages and must still give null, so a lookup by range would
    // fail.
    for (int page : {566, 598, 629}) EXPECT_NE(fablorin::hostPages::hostOf(page), nullptr) << page;
    EXPECT_EQ(fablorin::hostPages::hostOf(600), nullptr);
    for (int book : {29, 30, 31}) EXPECT_TRUE(fablorin::pageConfig(book, 10, 20, 0).hookBlock) << book;
}

TEST_F(HostPage, ACardGamePlayedToItsEndStoresTheRecord) {
    enterPage(566);
    auto game = hub.handOver[566].vars.cardGame;
    ASSERT_TRUE(game);
    // Indexed from 1 to match the sides of a card: 1 swipes toward +x, 2 toward -x, 3 toward +y
    // and 4 toward -y. Row 0 is a filler.
    const float dir[5][2] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    auto open = [&](int card, int d) {
        const auto& c = game->allCards.cards[card];
        drag(c->x, c->y, 110 * dir[d][0], 110 * dir[d][1]);
    };
    // A short swipe first: no move counted.
    drag(game->allCards.cards[1]->x, game->allCards.cards[1]->y, 30, 0);
    EXPECT_EQ(game->counter, 0);
    rt().advance(400);
    // Each value from 1 to 8 is looked up on the cards' four sides, once among cards 1 and 2 and
    // once among cards 3 and 4. If 5 is hideCards[2] of card 2, then a = 2 and da = 3, and card 2
    // is dragged 110 px toward +y.
    for (int p = 1; p <= 8; ++p) {
        int a = 0, da = 0, b = 0, db = 0;
        for (int i = 1; i <= 4; ++i)
            for (int j = 1; j <= 4; ++j)
                if (game->allCards.cards[i]->ensureExt<fablorin::CardState>().card.hideCards[j - 1] == p) {
                    if (i <= 2) a = i, da = j;
                    else b = i, db = j;
                }
        // Zero means not found, since cards and sides count from 1.
        ASSERT_TRUE(a && b) << p;
        open(a, da);
        // The first card gets time to open before the second swipe, and the pair gets longer to be
        // judged before the next value starts.
        rt().advance(400);
        open(b, db);
        rt().advance(1200);
        EXPECT_EQ(game->answerGet, p);
    }
    // Eight pairs at two swipes each; the short swipe at the start adds nothing.
    EXPECT_EQ(game->counter, 16);
    const auto settings = fablorin::useJson::read(hub);
    EXPECT_EQ(settings.value("cardGame_566", 0), 16);
    EXPECT_EQ(settings.value("project", ""), "tovrelle");  // the record check writes it first
    rt().advance(3000);
    for (int i = 1; i <= 4; ++i) EXPECT_LT(game->allCards.cards[i]->alpha, 0.05);
    EXPECT_EQ(current(), "page_566");  // the swipes turned no page
}

// The card sheets read from their "@2" files keep the frames of the layout's single-size sheets.
TEST_F(HostPage, TheCardSheetsReadFromTheirAt2FilesKeepTheirFrames) {
    pictures({566});
    // The files are 16 by 16 pixels, far from the sizes expected below, so those sizes can only
    // come from the layout and not from the image.
    for (const char* name : {"cards_sheet", "cards_boxes", "cards_digits"})
        testsupport::makePng(docs() + "/images/p566_" + name + "@2.png", 16, 16,
                             [](int, int) { return testsupport::Rgba{255, 255, 255, 255}; });
    // The cache is shared by the whole process. The rule has to be set before the page is entered,
    // as the sheets are looked up while it is built.
    engine::ImageCache::instance().setVariantRule(
        [](const std::string& path) { return fablorin::config::imageVariant(path, {"", 1280, 1}); });
    // Clears the rule when the test body ends, also when an ASSERT leaves it early, so later tests
    // do not inherit it.
    struct Plain {
        ~Plain() { engine::ImageCache::instance().setVariantRule({}); }
    } plain;
    enterPage(566);
    auto game = hub.handOver[566].vars.cardGame;
    ASSERT_TRUE(game);
    struct Case {
        std::shared_ptr<engine::Sprite> sprite;
        int width, height, frameWidth, frameHeight;
    };
    // Sheet size, then frame size: 900 by 480 with frames of 180 by 240 makes 5 columns and 2
    // rows, 840 by 90 makes 4 frames and 440 by 56 makes 11.
    for (const Case& c : {Case{game->allCards.cards[1], 900, 480, 180, 240},
                          Case{game->objects.spritesC[1], 840, 90, 210, 90},
                          Case{game->objects.spritesC[3], 440, 56, 40, 56}}) {
        const engine::SpriteSheet& sheet = c.sprite->sheet();
        SCOPED_TRACE(sheet.file);
        EXPECT_NE(sheet.file.find("@2.png"), std::string::npos);
        EXPECT_EQ(sheet.width, c.width);
        EXPECT_EQ(sheet.height, c.height);
        EXPECT_FLOAT_EQ(c.sprite->width, static_cast<float>(c.frameWidth));
        EXPECT_FLOAT_EQ(c.sprite->height, static_cast<float>(c.frameHeight));
    }
}

TEST_F(HostPage, TheLeftCounterOpensOnTheStoredBest) {
    // best is a JSON value so that one table can hold a number, one too large for an int, a
    // negative one and a string. 16 is shown as 0, 1, 6; the others, even the string "16", leave
    // all three places on count_b.
    struct Case {
        nlohmann::json best;
        const char *hundreds, *tens, *ones;
    };
    // 4294967312 would wrap to 16 as an int.
    for (const Case& c : {Case{16, "count_0", "count_1", "count_6"}, Case{4294967312LL, "count_b", "count_b", "count_b"},
                          Case{-3, "count_b", "count_b", "count_b"}, Case{"16", "count_b", "count_b", "count_b"}}) {
        // Stored before the page is entered, because the counter takes its opening digits from the
        // settings.
        SCOPED_TRACE(c.best.dump());
        (void)fablorin::useJson::put(hub, "cardGame_566", c.best);
        enterPage(566);
        auto game = hub.handOver[566].vars.cardGame;
        ASSERT_TRUE(game);
        EXPECT_EQ(game->objects.spritesC[3]->sequence(), c.hundreds);
        EXPECT_EQ(game->objects.spritesC[4]->sequence(), c.tens);
        EXPECT_EQ(game->objects.spritesC[5]->sequence(), c.ones);
        // Takes the page down so that the next case builds it anew and reads its own stored value.
        rt().scenes().removeAll();
    }
}

// The first box reacts to swipes; the second answers each ball it sends out, so
// both have one out and reset together.
TEST_F(HostPage, TheSecondSwipeBoxAnswersTheFirstAndBothResetTogether) {
    enterPage(598);
    // The local name hides the member function even inside its own initializer, so this-> is
    // needed. Boxes are found by their key here, as the first one's node name is kReactingBox
    // instead.
    auto& objects = this->objects(598);
    auto box = [&](int b) { return objects.at("swipeBox_" + std::to_string(b) + "_01"); };
    auto ball = [&](int b) { return box(b)->ensureExt<fablorin::SwipeBoxState>().haveBall; };
    EXPECT_EQ(box(1)->name, fablorin::swipeBox::kReactingBox);
    int named = 0;  // names stay unique on the page
    // A std::function, because the walk has to call itself. The isGroup test must come before the
    // cast to Group.
    std::function<void(const engine::Node&)> count = [&](const engine::Node& n) {
        named += n.name == fablorin::swipeBox::kReactingBox;
        if (n.isGroup())
            for (const auto& c : static_cast<const engine::Group&>(n).children()) count(*c);
    };
    count(view(598));
    EXPECT_EQ(named, 1);
    rt().advance(500);
    drag(box(2)->x, box(2)->y, 0, 80);  // the second box takes swipes but sends nothing itself
    rt().advance(100);
    EXPECT_EQ(ball(2), "wait");
    // The ball's side is opposite to the swipe: a swipe toward -x gives "right", and one toward +y
    // gives "top" further down. The first box has its ball at once; the second is checked 100 ms
    // later.
    drag(box(1)->x, box(1)->y, -80, 0);
    EXPECT_EQ(ball(1), "right");
    rt().advance(100);
    EXPECT_EQ(ball(2), "right");
    rt().advance(1000);
    EXPECT_EQ(ball(1), "wait");
    EXPECT_EQ(ball(2), "wait");
    drag(box(1)->x, box(1)->y, 0, 80);  // after the reset it answers again
    rt().advance(100);
    EXPECT_EQ(ball(2), "top");
    EXPECT_EQ(current(), "page_598");
}

TEST_F(HostPage, TheSwipeItemBobsOnItsTimelineUntilASwipeCatchesIt) {
    enterPage(629);
    auto item = objects(629).at("itemSwipe_drag");
    const fablorin::flashAniAuto::KeyframeLead* lead = fablorin::flashAniAuto::leadOf(*item);
    ASSERT_TRUE(lead);
    const float y0 = item->y;
    float low = y0, high = y0;
    // y grows downward, so the top of the rise is the lowest y. Both extremes are collected over
    // all frames, which spares the test from hitting the exact moment of the turn.
    for (int i = 0; i < 100; ++i) {  // over a second and a half: the rise to 12 px above and back
        rt().frame();
        low = std::min(low, item->y), high = std::max(high, item->y);
    }
    EXPECT_NEAR(low, y0 - 12, 1);
    EXPECT_NEAR(high, y0, 0.5);
    EXPECT_EQ(lead->status_fAA.value_or(""), "play");

    drag(item->x, item->y, 100, 0, 4);  // the swipe's start stops the timeline
    EXPECT_EQ(lead->status_fAA.value_or(""), "away");
    // The item first gets two seconds to come to rest after the swipe; only then is its height
    // compared across another second.
    rt().advance(2000);
    const float settled = item->y;
    rt().advance(1000);
    EXPECT_FLOAT_EQ(item->y, settled);  // no more bobbing
    EXPECT_EQ(current(), "page_629");
}

TEST_F(HostPage, TheItemSwipeKeepsItsItemWithinBounds) {
    enterPage(629);
    auto item = objects(629).at("itemSwipe_drag");
    const float x0 = item->x, y0 = item->y;
    // Asks for far more than the bounds allow: 700 px across against a limit of 380, and 400 px up
    // against 160. The check against x0 + 300 makes sure the item really travelled and did not
    // pass by staying put.
    drag(x0, y0, 700, -400, 8);
    rt().advance(3000);
    EXPECT_LE(item->x, x0 + 380 + 0.5);
    EXPECT_GE(item->y, y0 - 160 - 0.5);
    EXPECT_GT(item->x, x0 + 300);
    auto cloud = objects(629).at("itemSwipe_follow_1");
    EXPECT_NE(cloud->x, 330);  // the follower moved with it
    EXPECT_EQ(current(), "page_629");
}

}  // namespace
