// The press-and-slide language picker `pull_cont`, attached here to the text
// picker button of the demo build's overlay (the overlay binds it to nothing).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/overlay_app.h"

namespace {

using fablorin::overlay::Overlay;
using Phase = engine::TouchEvent::Phase;
using testsupport::OverlayApp;

constexpr int kDemoBook = fablorin::overlay::kDemoBook;
constexpr float kX = 653, kY = 754;  // the text picker button
constexpr float kRow = 87;           // its row height (94 - 7)
const std::vector<std::string> kBadges = {"push_ch_2", "push_en_2", "push_ko_2", "push_vn_2"};

struct PullCont : ::testing::Test {
    OverlayApp a;
    Overlay::LangButton* text = nullptr;

    void SetUp() override {
        a.profile = fablorin::overlay::demoProfile();
        a.install(kDemoBook);
        a.start();
        text = &ui().langButtons[1];
        text->button->removeAllListeners();
        text->button->addTouchListener([this](const engine::TouchEvent& e) { return ui().pull_cont(*text, e); });
    }
    Overlay& ui() { return a.ui(); }
    Overlay::ChoiceHistory& history() { return ui().beforeTextChoose; }
    void onPage(int k) {
        a.enterBook(kDemoBook, k);
        ui().bar_up();
        a.wait(300);
    }
    // The one current-language badge shown.
    void expectBadge(const std::string& shown) {
        for (const std::string& b : kBadges) EXPECT_FLOAT_EQ(a.layer(b).alpha, b == shown ? 1 : 0) << b;
    }
    // A press held until the rows show, a slide to finger y, a release there.
    void slideTo(float y) {
        a.rt().touch(Phase::Began, kX, kY + ui().group_bar.group->y);
        a.wait(600);
        a.rt().touch(Phase::Moved, kX, y);
        a.wait(50);
        a.rt().touch(Phase::Ended, kX, y);
        a.wait(300);
    }
    void shortPress() {
        a.tap(kX, kY + ui().group_bar.group->y);
        a.wait(300);
    }
    std::string setting() { return a.settings()["text"]; }
};

TEST_F(PullCont, AHeldPressRevealsTheRowsAfter500MsAndALetGoChangesNothing) {
    onPage(5);
    a.rt().touch(Phase::Began, kX, kY);
    a.wait(450);
    EXPECT_FALSE(text->longPush);
    EXPECT_FALSE(text->pushNum.has_value());
    EXPECT_FLOAT_EQ(a.layer("lan_en").alpha, 0);
    a.wait(300);
    EXPECT_TRUE(text->longPush);
    EXPECT_EQ(text->pushNum, 0);
    EXPECT_FLOAT_EQ(a.layer("btn_effect_2").alpha, 1);
    EXPECT_FLOAT_EQ(a.layer("lan_en").alpha, 1);  // the row shown, English before any pick
    for (const char* other : {"lan_ch", "lan_ko", "lan_vn"}) EXPECT_FLOAT_EQ(a.layer(other).alpha, 0.6f) << other;

    a.rt().touch(Phase::Ended, kX, kY);
    a.wait(300);
    EXPECT_EQ(setting(), "en");
    EXPECT_EQ(a.hub.reading.reLoadPage, 1);
    EXPECT_TRUE(history().rows.empty());
    EXPECT_FLOAT_EQ(a.layer("btn_effect_2").alpha, 0);
    EXPECT_FLOAT_EQ(a.layer("lan_en").alpha, 0);
    expectBadge("push_en_2");
    // The press timer is paused, not cancelled, and the next press resumes it.
    EXPECT_TRUE(a.rt().timers().isPaused(text->pressCheck_timerID));
    const engine::TimerHandle timer = text->pressCheck_timerID;
    a.rt().touch(Phase::Began, kX, kY);
    a.wait(20);
    EXPECT_EQ(text->pressCheck_timerID, timer);
    EXPECT_FALSE(a.rt().timers().isPaused(timer));
    a.rt().touch(Phase::Ended, kX, kY);
}

TEST_F(PullCont, ASlideUpPicksTheRowWritesItRebuildsThePageAndRecordsThePair) {
    onPage(5);
    const int page = a.page();
    struct Pick {
        int rows;
        const char* lan;
        std::vector<int> history;
    };
    const Pick picks[] = {
        {1, "ch", {2, 1}},
        {2, "en", {2, 1, 2}},
        {3, "ko", {2, 1, 2, 3}},
    };
    for (const Pick& p : picks) {
        SCOPED_TRACE(p.lan);
        a.hub.reading.reLoadPage = 0;
        slideTo(kY - p.rows * kRow - 10);
        EXPECT_EQ(setting(), p.lan);
        EXPECT_EQ(a.hub.reading.reLoadPage, page);
        EXPECT_EQ(a.hub.reading.whereFrom, 855);  // rebuilt through the reload page
        EXPECT_EQ(a.page(), page);
        expectBadge(std::string("push_") + p.lan + "_2");
        EXPECT_EQ(history().rows, p.history);
        EXPECT_EQ(text->pushNum_before, p.rows);
    }
}

TEST_F(PullCont, AMoveTowardTheBarOrUnderARowCountsNothing) {
    onPage(5);
    slideTo(kY + 2 * kRow);  // down, toward the bar
    EXPECT_EQ(text->pushNum, 0);
    slideTo(kY - kRow + 10);  // up, short of a row
    EXPECT_EQ(text->pushNum, 0);
    EXPECT_EQ(setting(), "en");
    EXPECT_EQ(a.hub.reading.reLoadPage, 1);
    EXPECT_TRUE(history().rows.empty());
    expectBadge("push_en_2");
}

TEST_F(PullCont, AShortPressTogglesThroughTheHistory) {
    onPage(5);
    shortPress();  // no history yet: nothing
    EXPECT_EQ(setting(), "en");
    EXPECT_EQ(history().count, 0);

    slideTo(kY - kRow - 10);   // ch
    slideTo(kY - 3 * kRow - 10);  // ko
    ASSERT_EQ(history().rows, (std::vector<int>{2, 1, 3}));
    // Odd counts take the entry before the newest, even ones the newest.
    const char* expected[] = {"ch", "ko", "ch"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        shortPress();
        EXPECT_EQ(history().count, i + 1);
        EXPECT_EQ(setting(), expected[i]);
        expectBadge(std::string("push_") + expected[i] + "_2");
        EXPECT_EQ(history().rows, (std::vector<int>{2, 1, 3}));  // toggles record nothing
    }
    // A slide after a toggle records the language it left.
    slideTo(kY - 4 * kRow - 10);  // vn
    EXPECT_EQ(setting(), "vn");
    EXPECT_EQ(history().rows, (std::vector<int>{2, 1, 1, 4}));
}

TEST_F(PullCont, WithTheBarRaisedHighTheRowsOpenBelowItAndASlideDownPicks) {
    onPage(5);
    ui().group_bar.group->y = -500;
    a.rt().touch(Phase::Began, kX, kY - 500);
    a.wait(20);
    EXPECT_EQ(text->menu_upDown, fablorin::services::BarPlace::Down);
    // Mirrored about the bar's centre line (756): 663 -> 849, 580 -> 932.
    EXPECT_FLOAT_EQ(a.layer("lan_ch").y, 849);
    EXPECT_FLOAT_EQ(a.layer("lan_en").y, 932);
    a.rt().touch(Phase::Ended, kX, kY - 500);
    a.wait(300);

    slideTo(kY - 500 - kRow - 10);  // up, now toward the bar
    EXPECT_EQ(setting(), "en");
    slideTo(kY - 500 + kRow + 10);  // down, away from it
    EXPECT_EQ(setting(), "ch");
    expectBadge("push_ch_2");

    // At 450 px the rows stay above.
    ui().group_bar.group->y = -450;
    a.rt().touch(Phase::Began, kX, kY - 450);
    a.wait(20);
    EXPECT_EQ(text->menu_upDown, fablorin::services::BarPlace::Up);
    EXPECT_FLOAT_EQ(a.layer("lan_ch").y, 663);
    a.rt().touch(Phase::Ended, kX, kY - 450);
}


TEST_F(PullCont, TheRowShownIsTheLanguageSetEvenWhenTheBadgesChangedIt) {
    onPage(5);
    slideTo(kY - 3 * kRow - 10);  // ko
    ui().forceLanguage("text", "ko", "ch");  // set elsewhere
    slideTo(kY - kRow + 10);      // revealed, no row: the badge of the language set
    expectBadge("push_ch_2");
    slideTo(kY - 3 * kRow - 10);  // ko is a change again
    EXPECT_EQ(setting(), "ko");
    expectBadge("push_ko_2");
}

TEST_F(PullCont, OnTheHomePageAPickIsWrittenWithoutARebuild) {
    ASSERT_EQ(a.page(), 1);
    ui().bar_up();
    ui().voiceAndText_g->isVisible = true;
    a.wait(300);
    a.hub.reading.reLoadPage = 0;
    slideTo(kY - kRow - 10);
    EXPECT_EQ(setting(), "ch");
    EXPECT_EQ(a.hub.reading.reLoadPage, 0);
    EXPECT_EQ(a.scene(), "page_1");
    expectBadge("push_ch_2");
}

// The earlier overlay's picker has three rows: a slide past the third picks nothing.
TEST(PullContEarlier, ItsPickerHasThreeRows) {
    OverlayApp a;
    a.options.switches.overlay = "earlier";
    a.install(1);
    a.start();
    Overlay& ui = a.ui();
    Overlay::LangButton& text = ui.langButtons[1];
    text.button->removeAllListeners();
    text.button->addTouchListener([&](const engine::TouchEvent& e) { return ui.pull_cont(text, e); });
    a.enterBook(1, 5);
    ui.bar_up();
    a.wait(300);
    for (int rows : {4, 3}) {
        a.rt().touch(Phase::Began, kX, kY);
        a.wait(600);
        a.rt().touch(Phase::Moved, kX, kY - rows * kRow - 10);
        a.rt().touch(Phase::Ended, kX, kY - rows * kRow - 10);
        a.wait(300);
        EXPECT_EQ(a.settings()["text"], rows == 4 ? "en" : "ko") << rows;
    }
}

}  // namespace
