// The page frame on tiny pages: reveal, touch lock, swipe turn, questions,
// level-1 rules, music, read mark, bar labels and back key, on the frame clock.
#include <gtest/gtest.h>

#include <cmath>

#include "kelpmorBase/page/pageFrame.h"
#include "kelpmorBase/shell/useJson.h"
#include "platform/ImageCache.h"
#include "kelpmorBase/services/EngineSoundPlayer.h"
#include "support/earlier_fixtures.h"
#include "support/frame_fakes.h"
#include "support/overlay_app.h"
#include "support/held_decodes.h"

using testsupport::FrameApp;

namespace {

// Book 1 spans pages 2 to 19: page N is its page N - 1.
constexpr int kBook1 = 1;

// Each test gets a fresh app with the mask image written and book 1 open. Table tests whose cases
// must not share counters or reading state build their own FrameApp inside the loop instead.
struct Frame : ::testing::Test {
    FrameApp a;
    // Bound to the hub inside a, so a must stay declared before it.
    fablorin::Hub& hub = a.hub;
    void SetUp() override {
        // The reveal runs only when this image is there; WithoutTheMaskImageThePageShowsAtOnce
        // removes it again to cover the other path.
        testsupport::writePng(a.docs("imgAdd/mask.png"), 1288, 808);
        a.openBook(kBook1);
    }
    // NAN stands for "no mask". It equals no number, so a missing mask fails the float comparison
    // instead of dereferencing null.
    float maskX(const std::shared_ptr<engine::Group>& g) { return g->mask ? g->mask->x : NAN; }
    fablorin::useJson::Json settings() { return fablorin::useJson::read(hub); }
    // Sends the release alone, with no press before it, so these tests rest on the key acting on
    // Up.
    void backKey() { fablorin::onKeyEvent(hub, {"back", engine::KeyEvent::Phase::Up}); }
};

// Steps the frame clock by hand and compares the mask with start + step * i on each of ten frames.
// Forward it runs from 640 to 640 - 1330 = -690, backward from -640 up towards 690.
TEST_F(Frame, TheRevealSweepsTheMaskOneStepPerFrameForwardAndBackward) {
    struct Case {
        const char* name;
        int from;
        const char* picture;
        float start, step;
    };
    for (const Case& c : {Case{"next", 4, "images/p4_pagein.png", 640, -133},
                          Case{"prev", 6, "images/p6_pagein.png", -640, 133}}) {
        SCOPED_TRACE(c.name);
        a.enter(5, c.from);
        fablorin::PageVars& v = a.vars();
        const bool next = std::string(c.name) == "next";
        // Forward, the top group holds the picture of the page just left and is wiped away.
        // Backward, the middle group with the new page is uncovered over the old picture, which
        // then lies in the bottom group. Only one of the two groups has a mask.
        std::shared_ptr<engine::Group> masked = next ? v.bookCover_top : v.bookCover_middle;
        std::shared_ptr<engine::Group> other = next ? v.bookCover_middle : v.bookCover_top;
        std::shared_ptr<engine::Image> picture = next ? v.bookCover_topIn : v.bookCover_bottomIn;
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->file, a.docs(c.picture));
        EXPECT_FALSE(next ? v.bookCover_bottomIn : v.bookCover_topIn);
        EXPECT_FALSE(other->mask);
        EXPECT_FLOAT_EQ(maskX(masked), c.start);
        EXPECT_FLOAT_EQ(masked->mask->y, 400);
        for (int i = 1; i <= 10; ++i) {
            a.rt().frame();
            const float x = c.start + c.step * i;
            // The curl stays 640 px ahead of the mask, half the 1280 px page width, so it follows
            // the moving edge: forward it goes from 1280 to -50.
            EXPECT_FLOAT_EQ(v.bookCover_curl->x, x + 640) << "frame " << i;
            // Backward, the mask is taken off on the tenth frame, so there is no position left to
            // compare then.
            if (next || i < 10) {
                EXPECT_FLOAT_EQ(maskX(masked), x) << "frame " << i;
            }
        }
        // Forward, the page just left has gone off to the left; backward, the page shows whole.
        if (next) EXPECT_FLOAT_EQ(maskX(masked), -690);
        else EXPECT_FALSE(masked->mask);
        // A further 100 ms must not move the curl, which shows that the sweep ends after its tenth
        // step.
        const float curl = v.bookCover_curl->x;
        a.rt().advance(100);
        EXPECT_FLOAT_EQ(v.bookCover_curl->x, curl);
    }
}

TEST_F(Frame, LayersStackCatcherUnderThePageAndThePageGroupsInOrder) {
    a.enter(5, 4);
    fablorin::PageVars& v = a.vars();
    // The page groups are counted from the end of the view's children, so whatever else the view
    // holds beneath them does not disturb the check.
    engine::Group& view = *v.bookCover_rub->parent();
    const std::size_t n = view.numChildren();
    ASSERT_GE(n, 5u);
    const std::vector<std::string> top = {"bookCover_rub", "bookCover_bottom", "bookCover_middle", "bookCover_top",
                                          "bookCover_curl"};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(view.child(n - 5 + i)->name, top[i]);
    // Later children lie above earlier ones, so this order decides what covers what inside the
    // page. The items group must also start with the page picture, or that picture would cover the
    // items.
    std::vector<std::string> middle;
    for (const auto& c : v.bookCover_middle->children()) middle.push_back(c->name);
    EXPECT_EQ(middle, (std::vector<std::string>{"g_emitter", "g_items", "g_pageCurl", "g_ui", "g_textBox"}));
    EXPECT_EQ(v.g_items->child(0)->name, "pageIn");
    EXPECT_FLOAT_EQ(v.bookCover_rubIn->width, 1280);
    // The catcher spans the full page width yet is almost transparent, and it lies below the page
    // groups, so it gets the touches that the page's own objects leave.
    EXPECT_FLOAT_EQ(v.bookCover_rubIn->alpha, 0.01f);
    EXPECT_FLOAT_EQ(v.bookCover_curlIn->anchorX, 1);
    EXPECT_EQ(v.bookCover_curlIn->file, a.docs("imgAdd/shadow_reverse.png"));

    // An item of the page takes a touch before the catcher does.
    auto item = engine::newRect(v.g_items.get(), 640, 400, 100, 100);
    int itemTouches = 0;
    // The comma expression counts the event and then returns true, which marks it as handled and
    // keeps it from the catcher.
    item->addTouchListener([&](const engine::TouchEvent&) { return ++itemTouches, true; });
    a.settle();
    // 40 px is more than the 26 px the catcher needs for a turn, so staying on page 5 shows that
    // the item kept the touch. The ending x, 640 - 40 = 600, is still inside the item's span of
    // 590 to 690.
    a.swipe(-40);  // all three events land on the item
    EXPECT_EQ(itemTouches, 3);
    EXPECT_EQ(a.shownPage(), 5);
    // The same gesture away from the item reaches the catcher and turns the page.
    a.swipe(-100, 200, 700);
    EXPECT_EQ(a.shownPage(), 6);
}

TEST_F(Frame, WithoutTheMaskImageThePageShowsAtOnce) {
    std::filesystem::remove(a.docs("imgAdd/mask.png"));
    a.enter(5, 4);
    EXPECT_FALSE(a.vars().bookCover_top->mask);
    // The picture of the page just left is still created here, but hidden, since without a mask
    // nothing would ever wipe it off the new page.
    EXPECT_FALSE(a.vars().bookCover_topIn->isVisible);
    a.settle();
    EXPECT_TRUE(hub.reading.touchAvail);
}

TEST_F(Frame, TouchComesBack170msAfterThePageOpensAndStaysOffWhenLeftEarlier) {
    // Set to true first, so that the false after entering can only come from the page opening.
    hub.reading.touchAvail = true;
    const double t0 = a.rt().now();
    a.enter(5, 4);
    EXPECT_FALSE(hub.reading.touchAvail);
    // Runs frames while the next one would still end before 170 ms, then one more that reaches it.
    // Were a frame 20 ms long, touch would be checked as off from 20 to 160 ms and as on at 180
    // ms.
    while (a.rt().now() + engine::Runtime::kFrameMs < t0 + 170) {
        a.rt().frame();
        EXPECT_FALSE(hub.reading.touchAvail) << a.rt().now() - t0;
    }
    a.rt().frame();
    EXPECT_TRUE(hub.reading.touchAvail);

    // Left after 100 ms: the old page's timer is gone, the new page has its own 170 ms.
    a.enter(6, 5);
    a.rt().advance(100);
    const double t1 = a.rt().now();
    a.enter(7, 6);
    // This is 250 ms after page 6 opened but 150 ms after page 7 did. A surviving timer of page 6
    // would have fired 70 ms into page 7 and turned touch on too early.
    a.rt().advance(150);
    EXPECT_FALSE(hub.reading.touchAvail);
    // Advances by what remains up to 170 ms after page 7 opened, plus one frame, because timers
    // fire on frame boundaries.
    a.rt().advance(t1 + 170 + engine::Runtime::kFrameMs - a.rt().now());
    EXPECT_TRUE(hub.reading.touchAvail);
}

// Enters a page from different origins and checks what follows from the pair: which old page is
// shown, the direction kept for auto play, the page-turn sound and the cover. A smaller origin
// means forward and a larger one backward, apart from the special origins and pages in the table.
TEST_F(Frame, DirectionOfTheRevealByWhereTheReaderCameFrom) {
    struct Case {
        const char* name;
        int N, from;
        std::string readStyle;
        bool towardHome;
        std::string picture;  // the page just left, "" for none
        std::string way;      // autoTurnWay after
        bool turnSound, coverOpens;
    };
    // The special cases win over the comparison of page numbers: 1 to 2 is not a "next", and 855
    // to 5 is not a "prev". The last case differs from plain backward by the toward-home flag
    // alone, and still shows page 9, the page left. In auto play the way stays "next" even though
    // the picture is the backward one.
    const std::vector<Case> cases = {
        {"home page", 1, 5, "by", false, "", "kept", false, true},
        {"from the reload page", 5, 855, "by", false, "", "reLoad", false, false},
        {"opening page", 2, 1, "by", false, "", "kept", true, true},
        {"same page", 5, 5, "by", false, "", "kept", true, false},
        {"forward", 5, 4, "by", false, "images/p4_pagein.png", "next", true, false},
        {"forward from home", 5, 1, "by", false, "images/p1_pagein.png", "next", true, false},
        {"backward", 5, 6, "by", false, "images/p6_pagein.png", "prev", true, false},
        {"backward in auto play", 5, 6, "auto", false, "images/p6_pagein.png", "next", true, false},
        {"backward toward home", 5, 9, "by", true, "images/p9_pagein.png", "prev", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sound and cover counts below are totals of one app, so each case needs a new one to
        // expect 0 or 1.
        FrameApp f;
        testsupport::writePng(f.docs("imgAdd/mask.png"), 1288, 808);
        f.openBook(kBook1);
        f.hub.reading.readStyle = fablorin::readStyleNames.parse(c.readStyle).value();
        f.hub.reading.towardHome = c.towardHome;
        // A marker that is none of the expected directions: reading "kept" afterwards means the
        // frame did not write the field.
        f.hub.reading.autoTurnWay = "kept";
        // The picture the reveal shows is asked for as the page before is left, ahead of the frame.
        if (!c.picture.empty()) testsupport::writePng(f.docs(c.picture), 8, 8);
        bool asked = false;
        {
            // Holding the decodes keeps the request pending long enough for decoding() to see it.
            // The block ends before the page is entered, so the frame itself runs with decoding
            // released.
            testsupport::HeldDecodes held;
            // The picture belongs to the page being left, so its number must be set before the
            // call that loads it.
            f.hub.reading.whereFrom = c.from;
            fablorin::loadRevealPicture(f.hub, c.N);
            asked = !c.picture.empty() && engine::ImageCache::instance().decoding(f.docs(c.picture));
        }
        EXPECT_EQ(asked, !c.picture.empty());
        f.enter(c.N, c.from);
        fablorin::PageVars& v = f.vars();
        // Forward fills the top picture and backward the bottom one, so whichever is set is the
        // one to check; both are null when there is no reveal.
        const auto& picture = v.bookCover_topIn ? v.bookCover_topIn : v.bookCover_bottomIn;
        EXPECT_EQ(picture ? picture->file : "", c.picture.empty() ? "" : f.docs(c.picture));
        EXPECT_EQ(bool(v.bookCover_top->mask) || bool(v.bookCover_middle->mask), !c.picture.empty());
        EXPECT_EQ(f.hub.reading.autoTurnWay, c.way);
        EXPECT_EQ(f.sound->playsOn(fablorin::kPageTurnChannel), c.turnSound ? 1 : 0);
        EXPECT_EQ(f.ui().coverOut, c.coverOpens ? 1 : 0);
        // The flag counts for one page change: entering clears it in every case, so it cannot
        // colour the next turn.
        EXPECT_FALSE(f.hub.reading.towardHome);
        EXPECT_EQ(f.hub.reading.curPage, c.N);
    }
}

TEST_F(Frame, SwipeTravelStopsTheReadingPastTenPixelsAndTurnsPastTwentyFive) {
    struct Case {
        float dx;
        bool stops;
        int page;
    };
    // The cases sit on both sides of both limits. 10 px does nothing, 11 and 25 px stop the
    // reading but stay on page 5, and 26 px also turns. Dragging right (+26) goes back to page 4,
    // dragging left (-26) on to page 6.
    for (const Case& c : {Case{10, false, 5}, Case{-10, false, 5}, Case{11, true, 5}, Case{-11, true, 5},
                          Case{25, true, 5}, Case{-25, true, 5}, Case{26, true, 4}, Case{-26, true, 6}}) {
        SCOPED_TRACE(c.dx);
        FrameApp f;
        f.openBook(kBook1);
        f.enter(5, 4);
        f.settle();
        f.hub.reading.retellTheStory = 1;
        // The reset puts the order back to 1, so a 7 that survives shows that the swipe did not
        // touch the reading.
        f.hub.narration.autoPlayBox_order = 7;
        f.swipe(c.dx);
        const int n = c.stops ? 1 : 0;
        EXPECT_EQ(f.narration->count("autoPlay_reset_timer"), n);
        EXPECT_EQ(f.narration->count("rec_play_reset"), n);
        EXPECT_EQ(f.narration->count("retellTheStory_reset"), n);
        EXPECT_EQ(f.hub.narration.autoPlayBox_order, c.stops ? 1 : 7);
        EXPECT_EQ(f.shownPage(), c.page);
        // The focus must be given up whatever the swipe did, or later touches would keep going to
        // the catcher.
        EXPECT_EQ(f.rt().input().focus(0), nullptr);
    }
}

// A swipe that starts on a sentence turns from 25 px sideways on (the catcher needs 26), and
// with none of the catcher's checks: no question at the book's ends, no level-1 notice, and
// no narration, recording or retell reset (the sentence's own touch stops the narration).
TEST_F(Frame, GoPageTurnsFrom25PxWithNoneOfTheCatchersChecks) {
    struct Case {
        const char* name;
        int book, N, from;
        float dx;
        int page;  // shown after
    };
    // 19 and 2 are the ends of book 1. Book 37 starts at page 797, so its third page is 797 + 2 =
    // 799.
    const int last = 19, first = 2, levelOneThird = 799;
    for (const Case& c : {Case{"24 px forward", 1, 5, 4, -24, 5}, Case{"24 px back", 1, 5, 4, 24, 5},
                          Case{"25 px forward", 1, 5, 4, -25, 6}, Case{"25 px back", 1, 5, 4, 25, 4},
                          Case{"26 px forward", 1, 5, 4, -26, 6}, Case{"26 px back", 1, 5, 4, 26, 4},
                          Case{"past the last page", 1, last, last - 1, -60, last + 1},
                          Case{"before the first page", 1, first, 1, 60, first - 1},
                          Case{"level-1 third page", 37, levelOneThird, levelOneThird - 1, -60, levelOneThird + 1}}) {
        SCOPED_TRACE(c.name);
        FrameApp f;
        f.openBook(c.book);
        f.enter(c.N, c.from);
        // These values are ones the catcher's resets and level-1 rules would overwrite: the order
        // would become 1, read by myself would become read to me and the text language "en".
        // Finding them unchanged below shows that those steps did not run.
        f.hub.reading.retellTheStory = 1;
        f.hub.narration.autoPlayBox_order = 7;
        f.hub.reading.readStyle = fablorin::ReadStyle::By;
        fablorin::useJson::put(f.hub, "text", "ko");
        engine::TouchEvent e;
        // The travel is x - xStart, so -25 gives 575 - 600 and turns to page 6, while -24 does
        // not.
        e.xStart = 600;
        e.x = 600 + c.dx;
        engine::LogCapture log;
        // There is no settle() before this call, so it turns the page during the time in which a
        // catcher swipe is still refused. The return value tells whether a page was turned.
        EXPECT_EQ(f.hub.ops.goPage(e), c.page != c.N);
        EXPECT_EQ(f.shownPage(), c.page);
        EXPECT_EQ(log.contains("turns no page"), c.page == c.N);
        EXPECT_TRUE(f.pop().shown.empty());
        EXPECT_EQ(f.narration->count("autoPlay_reset_timer"), 0);
        EXPECT_EQ(f.narration->count("rec_play_reset"), 0);
        EXPECT_EQ(f.narration->count("retellTheStory_reset"), 0);
        EXPECT_EQ(f.narration->count("autoPlay_part_anotherSound_stop"), 0);
        EXPECT_EQ(f.hub.narration.autoPlayBox_order, 7);
        EXPECT_EQ(f.hub.reading.readStyle, fablorin::ReadStyle::By);
        EXPECT_EQ(fablorin::useJson::read(f.hub).value("text", ""), "ko");
    }
}

TEST_F(Frame, TheCatcherRefusesOnTheHomePageWhileTouchIsOffAndWhileReadingIsLocked) {
    struct Case {
        const char* name;
        int N, from;
        bool settle, rock;
    };
    // The swipe of 100 px is far past both limits, so distance cannot be the reason for the
    // refusal. Not settling leaves the second case inside the touch lock of a freshly opened page.
    for (const Case& c : {Case{"home page", 1, 5, true, false}, Case{"touch off", 5, 4, false, false},
                          Case{"reading locked", 5, 4, true, true}}) {
        SCOPED_TRACE(c.name);
        FrameApp f;
        f.openBook(kBook1);
        f.enter(c.N, c.from);
        if (c.settle) f.settle();
        f.hub.reading.autoRead_rock = c.rock;
        f.swipe(-100);
        EXPECT_EQ(f.shownPage(), c.N);
        // A refused swipe must not reach the narration player at all, not even to stop the
        // reading.
        EXPECT_TRUE(f.narration->calls.empty());
        EXPECT_EQ(f.rt().input().focus(0), nullptr);
    }
    // A press taken while touch was on and released once it is off still lets the focus go.
    a.enter(5, 4);
    a.settle();
    a.rt().touch(engine::TouchEvent::Phase::Began, 640, 400);
    // The press has already taken the focus, so the release has to free it before or apart from
    // the check for touch. The 140 px of travel must still not turn the page.
    hub.reading.touchAvail = false;
    a.rt().touch(engine::TouchEvent::Phase::Ended, 500, 400);
    EXPECT_EQ(a.rt().input().focus(0), nullptr);
    EXPECT_EQ(a.shownPage(), 5);
}

TEST_F(Frame, PastTheLastPageTheEndOfBookQuestionBeforeTheFirstTheLeaveBookQuestion) {
    a.enter(hub.reading.allPage, hub.reading.allPage - 1);
    a.settle();
    a.swipe(-60);
    EXPECT_EQ(a.pop().shown, (std::vector<std::string>{"alert_lastPage"}));
    // Asking the question counts as a swipe that stops the reading, although the page does not
    // change.
    EXPECT_EQ(a.narration->count("autoPlay_reset_timer"), 1);
    EXPECT_EQ(a.shownPage(), hub.reading.allPage);

    a.enter(2, 3);  // the opening page
    a.settle();
    a.swipe(60);
    EXPECT_EQ(a.pop().shown.back(), "alert_firstPage");
    EXPECT_EQ(a.shownPage(), 2);
    // The back key is pointed at the question once it is up: the first release asks it
    // again, the next one runs its Cancel.
    const std::size_t asked = a.pop().shown.size();
    backKey();
    EXPECT_TRUE(a.pop().open);
    EXPECT_EQ(a.pop().shown.size(), asked + 1);
    EXPECT_EQ(a.pop().shown.back(), "alert_firstPage");
    backKey();
    EXPECT_FALSE(a.pop().open);
    EXPECT_EQ(a.pop().shown.size(), asked + 1);
    // The second release runs Cancel, which closes the question and leaves the reader on page 2
    // instead of going home.
    EXPECT_EQ(a.ui().wentHome, 0);
    EXPECT_EQ(a.shownPage(), 2);
}

TEST_F(Frame, LevelOneBooksSwitchToReadToMeAndShowTheNoticeOnTheirThirdPage) {
    a.openBook(37);  // pages 797 to 811
    // The gap is 796 for this book, whose first page is 797, so p3 is page 799.
    const int p3 = hub.reading.pageGap + 3;

    // Page 4 in read by myself: switches to read to me and turns.
    a.enter(p3 + 1, p3);
    a.settle();
    // Set after entering, so that it is certain which style the swipe starts from.
    hub.reading.readStyle = fablorin::ReadStyle::By;
    a.swipe(-60);
    EXPECT_EQ(hub.reading.readStyle, fablorin::ReadStyle::To);
    EXPECT_EQ(a.narration->count("anotherSound_stop"), 1);
    EXPECT_EQ(a.shownPage(), p3 + 2);

    // Page 3: the notice, both languages English, and the turn only on OK.
    fablorin::useJson::put(hub, "text", "ko");
    fablorin::useJson::put(hub, "voice", "ko");
    a.enter(p3, p3 - 1);
    // The swipe above left the style on read to me; entering the third page puts it back to read
    // by myself, and that is what makes the notice due again.
    EXPECT_EQ(hub.reading.readStyle, fablorin::ReadStyle::By);
    a.settle();
    a.swipe(-60);
    // The style and both languages change as soon as the notice comes up, before OK is pressed.
    EXPECT_EQ(hub.reading.readStyle, fablorin::ReadStyle::To);
    EXPECT_EQ(a.pop().shown.back(), "alert_level_1");
    EXPECT_EQ(a.pop().form, "say_ok");
    EXPECT_EQ(settings()["text"], "en");
    EXPECT_EQ(settings()["voice"], "en");
    // Waiting shows that the notice does not turn the page by itself after a while.
    a.rt().advance(500);
    EXPECT_EQ(a.shownPage(), p3);
    a.pop().pressOk();
    EXPECT_FALSE(a.pop().open);
    EXPECT_EQ(a.shownPage(), p3 + 1);

    // The back key does what OK does.
    a.enter(p3, p3 - 1);
    a.settle();
    a.swipe(-60);
    backKey();
    EXPECT_EQ(a.shownPage(), p3 + 1);

    // The last page asks the end-of-book question before any level-1 rule.
    a.enter(hub.reading.allPage, hub.reading.allPage - 1);
    a.settle();
    hub.reading.readStyle = fablorin::ReadStyle::By;
    a.swipe(-60);
    EXPECT_EQ(a.pop().shown.back(), "alert_lastPage");
    // Unchanged, because the end-of-book check comes first. With the order swapped, the swipe
    // would have switched to read to me.
    EXPECT_EQ(hub.reading.readStyle, fablorin::ReadStyle::By);

    // Recording panel and pickers stay hidden past page 2 on these books.
    a.ui().recin_g_2->isVisible = a.ui().voiceAndText_g->isVisible = true;
    a.enter(p3 + 1, p3);
    EXPECT_FALSE(a.ui().recin_g_2->isVisible);
    EXPECT_FALSE(a.ui().voiceAndText_g->isVisible);
}

// The counterpart of the level-1 test: the same swipe in book 1 turns from page 6 to 7 without
// changing the style or hiding the panels.
TEST_F(Frame, OtherBooksKeepReadByMyselfAndTheirPanels) {
    a.enter(6, 5);
    a.settle();
    hub.reading.readStyle = fablorin::ReadStyle::By;
    a.ui().recin_g_2->isVisible = a.ui().voiceAndText_g->isVisible = true;
    a.swipe(-60);
    EXPECT_EQ(hub.reading.readStyle, fablorin::ReadStyle::By);
    EXPECT_EQ(a.shownPage(), 7);
    EXPECT_TRUE(a.ui().recin_g_2->isVisible);
    EXPECT_TRUE(a.ui().voiceAndText_g->isVisible);
    a.enter(3, 2);  // front cover: the recording panel goes
    EXPECT_FALSE(a.ui().recin_g_2->isVisible);
}

TEST_F(Frame, MusicStartsAnewOnEachVisitOfTheHomePageAndABooksFirstThreePages) {
    hub.app.backgroundVolume = 0.3f;
    for (int N = 1; N <= 4; ++N) {
        SCOPED_TRACE(N);
        // Clears the recorded fade of the previous visit, so that the 500 checked below must come
        // from a new play. On the first round the channel has no entry yet, hence the find.
        if (auto it = a.sound->channels.find(fablorin::kMusicChannel); it != a.sound->channels.end())
            it->second.fadeInMs = 0;
        a.enter(N, N == 1 ? 1 : N - 1);
        // Played again though it was playing, with its fade-in.
        EXPECT_EQ(a.sound->playsOn(fablorin::kMusicChannel), N);
        const auto& play = a.sound->channels.at(fablorin::kMusicChannel);
        EXPECT_EQ(play.path, a.docs("effect/backgroundMusic_main.mp3"));
        EXPECT_EQ(play.loops, -1);
        EXPECT_EQ(play.fadeInMs, 500);
        // A play that passed no volume reads as -1 and fails the comparison.
        EXPECT_FLOAT_EQ(play.volume.value_or(-1), 0.3f);
    }

    a.enter(5, 4);  // the book's page 4
    EXPECT_FALSE(a.sound->isChannelPlaying(fablorin::kMusicChannel));
    a.enter(6, 5);
    EXPECT_FALSE(a.sound->isChannelPlaying(fablorin::kMusicChannel));
    a.enter(4, 5);  // back on page 3
    EXPECT_TRUE(a.sound->isChannelPlaying(fablorin::kMusicChannel));
    // Four plays from the loop and one for coming back to page 3; pages 5 and 6 added none.
    EXPECT_EQ(a.sound->playsOn(fablorin::kMusicChannel), 5);

    // A music file that does not load leaves the channel silent, with a line.
    FrameApp f;
    // Listing the path as missing makes the fake player fail to load it. The frame must then carry
    // on without music.
    f.sound->missing.push_back(f.docs("effect/backgroundMusic_main.mp3"));
    engine::LogCapture log;
    f.enter(1, 1);
    EXPECT_FALSE(f.sound->isChannelPlaying(fablorin::kMusicChannel));
    EXPECT_TRUE(log.contains("no music"));
}

// On the real audio channels: each of these pages plays the music from its start, so
// 2.5 s into a page the stream is 2.5 s in, however long it played on the page before.
TEST(FrameMusic, EachVisitPlaysTheStreamFromItsStartWithItsFadeIn) {
    testsupport::OverlayApp a;
    // The real player replaces the fake one before the frame is installed and started, so that
    // even the first play goes through the audio engine.
    a.hub.services.soundPlayer = std::make_shared<fablorin::services::EngineSoundPlayer>(a.rt().audio());
    // A minute of silence is longer than the whole test, so the position never wraps round at a
    // loop and can be read as time since the start.
    testsupport::writeSilentWav(a.docs("effect/backgroundMusic_main.mp3"), 60000);
    a.install(1);
    a.start();
    // Gives the music channel's position, or -1 when the channel is not active.
    auto music = [&a]() -> double {
        for (const auto& c : a.rt().audio().activeChannels())
            if (c.channel == fablorin::kMusicChannel) return c.positionMs;
        return -1;
    };
    // Counts the plays of the music that carry both the endless loop and the 500 ms fade. rfind
    // with position 0 tests whether the line starts with the text.
    auto fadedPlays = [&a] {
        int n = 0;
        for (const auto& c : a.rt().audio().calls())
            n += c.rfind("play 1 ", 0) == 0 && c.find("backgroundMusic_main.mp3 loops=-1 fade=500") != std::string::npos;
        return n;
    };
    a.wait(2500);
    // The stream must already be past 2.5 s here. If a visit did not restart it, the loop below
    // would read more than 5 s instead of about 2.5 s.
    ASSERT_GT(music(), 2500);
    const int before = fadedPlays();
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        const double entered = a.rt().now();
        if (k == 1) a.enterBook(1, 1);  // waits 400 ms
        else fablorin::cleanGo(a.hub, a.page() + 1, a.page() + 1);
        // Takes off the time that entering already used: after the 400 ms of enterBook, 2100 ms
        // are left to wait.
        a.wait(2500 - (a.rt().now() - entered));
        // Two frames of tolerance, since both the start and the waiting fall on frame boundaries.
        EXPECT_NEAR(music(), 2500, 2 * engine::Runtime::kFrameMs);
        EXPECT_EQ(fadedPlays(), before + k);
    }
    fablorin::cleanGo(a.hub, a.page() + 1, a.page() + 1);  // page 4
    a.wait(100);
    EXPECT_EQ(music(), -1);
}

// Goes through the last pages and checks that the mark appears on the last but one, not a page
// earlier. Marks are stored from index 0, so position 16 is entry 15.
TEST_F(Frame, TheRetellPageMarksTheBookReadOnce) {
    const int position = 16;  // book 1: shelf 4, slot 4
    a.enter(hub.reading.allPage - 2, hub.reading.allPage - 3);
    EXPECT_EQ(settings()["read_all"][position - 1], 0);
    a.enter(hub.reading.allPage - 1, hub.reading.allPage - 2);
    auto marks = settings()["read_all"];
    EXPECT_EQ(marks[position - 1], 1);
    // Counts the marks of all books, so that marking a wrong one as well would show up.
    int ones = 0;
    for (const auto& m : marks) ones += m == 1;
    EXPECT_EQ(ones, 1);

    // Comparing the whole file catches a change to any setting on the second visit, not just to
    // the mark.
    const std::string before = testsupport::readFile(a.docs("jsonDataFile.json"));
    a.enter(hub.reading.allPage, hub.reading.allPage - 1);
    a.enter(hub.reading.allPage - 1, hub.reading.allPage);
    EXPECT_EQ(settings()["read_all"][position - 1], 1);
    EXPECT_EQ(testsupport::readFile(a.docs("jsonDataFile.json")), before);
}

TEST_F(Frame, PageAndTitleLabelsInFourLanguages) {
    fablorin::services::OverlayUi& ui = a.ui();
    ui.book_order.assign(40, 0);
    // The order is counted from 1: 3 picks the third name in the list, index 2, the one that is
    // filled below. The two empty names before it would expose an index that is off by one.
    ui.book_order[16 - 1] = 3;  // book 1's shelf position
    for (const char* lan : {"en", "ko", "ch", "vn"})
        ui.book_names[lan] = {"", "", std::string("title ") + lan};
    struct Case {
        const char* lan;
        std::string page;
    };
    // Entering page 5 shows 4 because the label uses the book's own page number, out of the 18
    // pages from 2 to 19. Vietnamese has the English wording for this label but its own title.
    for (const Case& c : {Case{"en", " 4 / 18 page ( Read by myself )"}, Case{"ko", " 4 / 18 페이지 ( 내가 읽기 )"},
                          Case{"ch", "第 4 / 18 页 ( 我来读 )"}, Case{"vn", " 4 / 18 page ( Read by myself )"}}) {
        SCOPED_TRACE(c.lan);
        fablorin::useJson::put(hub, "text", c.lan);
        a.enter(5, 4);
        EXPECT_EQ(a.pushPage->text(), c.page);
        EXPECT_TRUE(a.pushPage->isVisible);
        EXPECT_EQ(a.pushTitle->text(), std::string("title ") + c.lan);
        EXPECT_TRUE(a.pushTitle->isVisible);
    }
    fablorin::useJson::put(hub, "text", "ko");
    hub.reading.readStyle = fablorin::ReadStyle::Auto;
    a.enter(6, 5);
    EXPECT_EQ(a.pushPage->text(), " 5 / 18 페이지 ( 자동 재생 )");

    // The home page hides the page label and keeps the title label shown.
    a.enter(1, 6);
    EXPECT_FALSE(a.pushPage->isVisible);
    EXPECT_TRUE(a.pushTitle->isVisible);
}

// With the bar up, entering a page sets the labels' alpha by page: nothing on the home page, page
// label and line from page 3, the title too on page 4.
TEST_F(Frame, WithTheBarUpTheLabelsShowOnBookPages) {
    a.ui().group_bar.upDown = fablorin::services::BarPlace::Up;
    a.enter(1, 1);
    EXPECT_EQ(a.pushPage->alpha, 0);
    EXPECT_EQ(a.pushLine->alpha, 0);
    a.enter(4, 3);  // page 3: page label and line, no title yet
    EXPECT_EQ(a.pushPage->alpha, 1);
    EXPECT_EQ(a.pushLine->alpha, 1);
    EXPECT_EQ(a.pushTitle->alpha, 0);
    a.enter(5, 4);
    EXPECT_EQ(a.pushTitle->alpha, 1);

    // With the bar down the frame leaves their alpha alone.
    FrameApp f;
    // The bar's place is left as the app starts with it, and the label keeps its alpha of 0 on a
    // page where the raised bar would show it.
    f.openBook(kBook1);
    f.enter(5, 4);
    EXPECT_EQ(f.pushPage->alpha, 0);
}

TEST_F(Frame, ThePageThreeOfABookReturnsToReadByMyselfAndLabelsTheModes) {
    fablorin::useJson::put(hub, "text", "ko");
    hub.reading.readStyle = fablorin::ReadStyle::To;
    a.enter(4, 5);  // back from page 4 to page 3
    EXPECT_EQ(hub.reading.readStyle, fablorin::ReadStyle::By);
    // The label already names the restored style, so the reset to read by myself must come before
    // the label is written.
    EXPECT_EQ(a.pushPage->text(), " 3 / 18 페이지 ( 내가 읽기 )");
    EXPECT_EQ(a.ui().prepared, 1);
    const std::vector<std::string> names = {"내가 읽기", "읽어 주기", "자동 재생"};
    for (int i = 0; i < 3; ++i) {
        const auto& mode = a.ui().readStyle[i];
        EXPECT_EQ(mode.name->text(), names[i]);
        // The label starts 10 px right of its button.
        EXPECT_FLOAT_EQ(mode.name->x - mode.name->measuredWidth() / 2, mode.button->x + 30 + 10);
    }
    // The reset belongs to page 3: entering page 4 leaves read to me as it is.
    hub.reading.readStyle = fablorin::ReadStyle::To;
    a.enter(5, 4);
    EXPECT_EQ(hub.reading.readStyle, fablorin::ReadStyle::To);
}

TEST_F(Frame, TheBackKeyAsksToExitOnTheHomePageAndToLeaveTheBookElsewhere) {
    a.enter(1, 1);
    backKey();
    EXPECT_EQ(a.pop().shown.back(), "alert_exit");
    a.enter(5, 4);
    backKey();
    EXPECT_EQ(a.pop().shown.back(), "alert_firstPage");
}

// Changes the device model between two pages, which shows that scale and offset are worked out for
// each page entered and not once at the start.
TEST_F(Frame, OnAnIPadThePageIsScaledAndMoved) {
    a.rt().system().info.model = "iPad8,1";
    a.enter(5, 4);
    engine::Group& view = *a.vars().bookCover_rub->parent();
    EXPECT_FLOAT_EQ(view.xScale, 1.2f);
    EXPECT_FLOAT_EQ(view.yScale, 1.2f);
    EXPECT_FLOAT_EQ(view.x, -127);
    EXPECT_FLOAT_EQ(view.y, -80);
    a.rt().system().info.model = "iPhone";
    a.enter(6, 5);
    engine::Group& other = *a.vars().bookCover_rub->parent();
    EXPECT_FLOAT_EQ(other.xScale, 1);
    EXPECT_FLOAT_EQ(other.x, 0);
}

TEST_F(Frame, ThePagesOwnOperationIsRecordedAndClearedPerPage) {
    int runs = 0;
    // The hook gives page 5 an operation of its own and page 6 none, so that both the recording
    // and the clearing can be seen in the hub.
    a.before = [&](fablorin::Hub&, fablorin::PageState& s, fablorin::PageObjects&, int N, engine::Group&) {
        if (N == 5) s.funcs.ok_cont_with = [&] { ++runs; };
    };
    a.enter(5, 4);
    // Must stop the test on failure: indexing a missing key would insert an empty function, and
    // the call after it would throw.
    ASSERT_TRUE(hub.ok_cont_with.count(5));
    hub.ok_cont_with[5]();
    EXPECT_EQ(runs, 1);
    // A stale entry planted for page 6. Entering that page must remove it, since the page sets no
    // operation, or an old one would run there.
    hub.ok_cont_with[6] = [] {};
    a.enter(6, 5);
    EXPECT_FALSE(hub.ok_cont_with.count(6));
}

}  // namespace

namespace {

TEST_F(Frame, PageTurnAndClickSoundsPlayOnceOnTheirChannels) {
    a.enter(5, 4);
    const auto& turn = a.sound->channels.at(fablorin::kPageTurnChannel);
    EXPECT_EQ(turn.path, a.docs("effect/pageTurn.mp3"));
    EXPECT_EQ(turn.loops, 0);
    EXPECT_EQ(turn.fadeInMs, 100);
    ASSERT_TRUE(hub.ops.click_sound);
    hub.ops.click_sound();
    const auto& click = a.sound->channels.at(fablorin::kClickChannel);
    EXPECT_EQ(click.path, a.docs("effect/ui_open.mp3"));
    EXPECT_EQ(click.loops, 0);

    // A click sound the narration player installed stays.
    FrameApp f;
    int own = 0;
    // Set before the frame is installed, because installing fills in the click sound only where
    // there is none yet.
    f.hub.ops.click_sound = [&] { ++own; };
    fablorin::installPageFrame(f.hub);
    f.hub.ops.click_sound();
    EXPECT_EQ(own, 1);
}

TEST_F(Frame, TheDemoBuildTakesTheFramesPicturesAndMusicFromTheResources) {
    // The flag is set before pages are entered, as the folder is chosen while the page is built.
    // The same relative names as in the other tests then resolve to the resource folder instead of
    // the documents.
    hub.app.isDemo = true;
    a.enter(1, 1);
    EXPECT_EQ(a.sound->channels.at(fablorin::kMusicChannel).path,
              a.rt().files().path("effect/backgroundMusic_main.mp3", engine::Folder::Resource));
    a.enter(5, 4);
    EXPECT_EQ(a.vars().bookCover_curlIn->file,
              a.rt().files().path("imgAdd/shadow_reverse.png", engine::Folder::Resource));
    EXPECT_EQ(a.vars().bookCover_topIn->file, a.rt().files().path("images/p4_pagein.png", engine::Folder::Resource));
}

}  // namespace
