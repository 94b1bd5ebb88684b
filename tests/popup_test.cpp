// The popup service on the real overlay: its three forms, the back key in
// every state, and OK and Cancel that run their action once.
#include <gtest/gtest.h>

#include "platform/Log.h"
#include "support/overlay_app.h"

namespace {

using testsupport::OverlayApp;

constexpr float kOkX = 516, kCancelX = 763, kOkMiddleX = 628, kButtonY = 477;

struct PopupTest : ::testing::Test {
    OverlayApp a;
    int oks = 0, cancels = 0;
    void SetUp() override { a.start(); }
    void ask(const char* style) {
        a.hub.overlay.pop_style = style;
        a.hub.ops.pop_act = [this] { ++oks; };
        a.hub.ops.pop_cancel_act = [this] { ++cancels; };
    }
};

TEST_F(PopupTest, TheFormsShowTheirButtonsPlaceTheMessageAndBindTheBackKey) {
    enum Form { Show, Say, SayOk };
    struct Case {
        Form form;
        float okMiddle, twoButtons, messageY;
        int oks, cancels;  // what a back key then runs
        bool openAfterBack;
    };
    // In order: the first one-button popup shows its message at 340; the one after the
    // message alone keeps the message 50 px lower, where that popup put it.
    const Case cases[] = {{SayOk, 1, 0, 340, 1, 0, true}, {Say, 0, 0, 390, 0, 0, false},
                          {SayOk, 1, 0, 390, 1, 0, true}, {Show, 0, 1, 340, 0, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.form));
        oks = cancels = 0;
        ask("alert_exit");
        if (c.form == Show) a.pop().pop_show();
        if (c.form == Say) a.pop().pop_say();
        if (c.form == SayOk) a.pop().pop_say_ok();
        a.wait(800);
        EXPECT_TRUE(a.pop().isOpen());
        EXPECT_FLOAT_EQ(a.layer("pop_block").alpha, 1);
        EXPECT_FLOAT_EQ(a.layer("pop_back").parent()->alpha, 1);
        EXPECT_FLOAT_EQ(a.layer("pop_back").parent()->xScale, 1);
        EXPECT_FLOAT_EQ(a.layer("pop_ok_middle").alpha, c.okMiddle);
        EXPECT_FLOAT_EQ(a.layer("pop_ok").alpha, c.twoButtons);
        EXPECT_FLOAT_EQ(a.layer("pop_cancel").alpha, c.twoButtons);
        EXPECT_FLOAT_EQ(a.layer("Pop_message").y, c.messageY);
        EXPECT_EQ(a.pop().message()->text(), a.hub.overlay.pop_messages.at("alert_exit"));
        a.back();
        EXPECT_EQ(oks, c.oks);
        EXPECT_EQ(cancels, c.cancels);
        EXPECT_EQ(a.pop().isOpen(), c.openAfterBack);
    }
}

TEST_F(PopupTest, TheBoxStandsAtTheScreenCentreAndItsPartsAreDrawn37PxLeft) {
    ask("alert_exit");
    a.pop().pop_show();
    a.wait(800);
    const engine::Bounds panel = a.layer("pop_back").contentBounds();
    EXPECT_NEAR((panel.xMin + panel.xMax) / 2, 640, 0.5);
    EXPECT_NEAR((panel.yMin + panel.yMax) / 2, 400, 0.5);
    const engine::Bounds ok = a.layer("pop_ok").contentBounds();
    EXPECT_NEAR((ok.xMin + ok.xMax) / 2, kOkX, 0.5);
    a.pop().pop_hide();
    a.wait(400);
    EXPECT_FLOAT_EQ(a.layer("pop_block").alpha, 0);
    EXPECT_FLOAT_EQ(a.layer("pop_back").parent()->alpha, 0);
    EXPECT_NEAR(a.layer("pop_back").parent()->xScale, 0.9, 1e-5);
}

TEST_F(PopupTest, EveryMessageOfTheCatalogueStaysAboveTheButtons) {
    for (const auto& [key, text] : a.hub.overlay.pop_messages) {
        SCOPED_TRACE(key);
        a.hub.overlay.pop_style = key;
        a.pop().pop_show();
        a.wait(800);
        const engine::Bounds message = a.layer("Pop_message").contentBounds();
        const engine::Bounds panel = a.layer("pop_back").contentBounds();
        EXPECT_LT(message.yMax, a.layer("pop_ok").contentBounds().yMin);
        EXPECT_GT(message.yMin, panel.yMin);
        EXPECT_LT(message.xMax, panel.xMax);
    }
    // The longest takes a smaller size; a short one the full size again.
    auto& message = static_cast<engine::Text&>(a.layer("Pop_message"));
    a.hub.overlay.pop_style = "alert_download_book";
    a.pop().pop_show();
    EXPECT_LT(message.fontSize, 30);
    a.hub.overlay.pop_style = "alert_exit";
    a.pop().pop_show();
    EXPECT_EQ(message.fontSize, 30);
}

TEST_F(PopupTest, OkAndCancelRunTheirActionOnceAndAnOkThatAsksAgainKeepsTheNextAction) {
    ask("delete_ask");
    a.pop().pop_show();
    a.wait(800);
    a.tap(kOkX, kButtonY);
    a.tap(kOkX, kButtonY);
    EXPECT_EQ(oks, 1);
    EXPECT_FALSE(a.hub.ops.pop_act);
    a.tap(kCancelX, kButtonY);
    a.tap(kCancelX, kButtonY);
    EXPECT_EQ(cancels, 1);

    // The OK opens the next popup with its own action, which must survive the first OK.
    int second = 0;
    a.hub.overlay.pop_style = "delete_ask";
    a.hub.ops.pop_act = [this, &second] {
        a.hub.overlay.pop_style = "delete_done";
        a.hub.ops.pop_act = [&second] { ++second; };
        a.pop().pop_say_ok();
    };
    a.pop().pop_show();
    a.wait(800);
    a.tap(kOkX, kButtonY);
    a.wait(800);
    EXPECT_EQ(a.pop().message()->text(), a.hub.overlay.pop_messages.at("delete_done"));
    a.tap(kOkMiddleX, kButtonY);
    EXPECT_EQ(second, 1);
}

TEST_F(PopupTest, AnAnswerThatLeavesThePageIsNeverReportedUnansweredAndAnUnansweredOneIs) {
    a.install(1);
    enum Way { OkTap, CancelTap, BackKey };
    struct Case {
        const char* what;
        bool twoButtons;
        Way way;
    };
    const Case cases[] = {{"OK of OK and Cancel", true, OkTap},
                          {"Cancel", true, CancelTap},
                          {"back key of OK and Cancel", true, BackKey},
                          {"one OK", false, OkTap},
                          {"back key of one OK", false, BackKey}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        a.enterBook(1, 5);
        a.wait(500);
        // As the end-of-book question's answers do: the page changes before the popup closes.
        auto leave = [this] {
            fablorin::cleanGo(a.hub, a.hub.reading.curPage, a.hub.reading.curPage + 1);
            a.pop().pop_hide();
        };
        a.hub.overlay.pop_style = "alert_lastPage";
        a.hub.ops.pop_act = leave;
        a.hub.ops.pop_cancel_act = leave;
        if (c.twoButtons) a.pop().pop_show();
        else a.pop().pop_say_ok();
        a.wait(800);
        engine::LogCapture log;
        if (c.way == BackKey) a.back();
        else a.tap(c.way == CancelTap ? kCancelX : (c.twoButtons ? kOkX : kOkMiddleX), kButtonY);
        a.wait(400);
        EXPECT_EQ(a.page(), 7);
        EXPECT_FALSE(a.pop().isOpen());
        EXPECT_FALSE(log.contains("closed unanswered"));
    }
    // A page change that is no answer closes the question and says so.
    a.enterBook(1, 5);
    a.wait(500);
    ask("alert_lastPage");
    a.pop().pop_show();
    a.wait(800);
    engine::LogCapture log;
    fablorin::cleanGo(a.hub, 6, 7);
    a.wait(400);
    EXPECT_FALSE(a.pop().isOpen());
    EXPECT_TRUE(log.contains("alert_lastPage was asked on page 6; closed unanswered on page 7"));
    EXPECT_EQ(oks + cancels, 0);
}

TEST_F(PopupTest, TheDimAreaAndASlideOnOkDoNothingAndNothingBelowIsTouched) {
    ask("alert_exit");
    a.pop().pop_show();
    a.wait(800);
    a.tap(100, 100);
    a.drag(kOkX, kButtonY, kOkX + 150, kButtonY);
    EXPECT_EQ(oks + cancels, 0);
    EXPECT_TRUE(a.pop().isOpen());
    // The away button lies under the dim block.
    a.tapOn("away");
    EXPECT_FALSE(a.rt().system().closeRequested());
}

TEST_F(PopupTest, TheBackKeyInEveryState) {
    // Home page: the exit question; its Cancel points the back key at it again.
    a.back();
    EXPECT_TRUE(a.pop().isOpen());
    EXPECT_EQ(a.pop().message()->text(), a.hub.overlay.pop_messages.at("alert_exit"));
    a.back();
    EXPECT_FALSE(a.pop().isOpen());
    a.back();
    EXPECT_EQ(a.pop().message()->text(), a.hub.overlay.pop_messages.at("alert_exit"));
    a.back();

    // A book page: the leave-book question.
    a.install(1);
    a.enterBook(1, 5);
    a.wait(500);
    a.back();
    EXPECT_EQ(a.pop().message()->text(), a.hub.overlay.pop_messages.at("alert_firstPage"));
    a.back();
    EXPECT_FALSE(a.pop().isOpen());
    EXPECT_EQ(a.page(), 6);

    // A backward swipe on the opening page asks it too and points the back key at the
    // question: the first release asks it again, the next one runs its Cancel.
    a.enterBook(1, 1);
    a.wait(500);
    a.drag(300, 200, 900, 200);
    EXPECT_TRUE(a.pop().isOpen());
    EXPECT_EQ(a.pop().message()->text(), a.hub.overlay.pop_messages.at("alert_firstPage"));
    a.back();
    a.wait(400);
    EXPECT_TRUE(a.pop().isOpen());
    EXPECT_EQ(a.pop().message()->text(), a.hub.overlay.pop_messages.at("alert_firstPage"));
    a.back();
    EXPECT_FALSE(a.pop().isOpen());
    EXPECT_EQ(a.page(), 2);
    EXPECT_EQ(a.scene(), "page_2");

    // Its OK goes home behind the closed cover (once the closing popup has faded).
    a.wait(400);
    a.drag(300, 200, 900, 200);
    a.wait(800);
    a.tap(kOkX, kButtonY);
    a.wait(1400);
    EXPECT_EQ(a.scene(), "page_1");
}

}  // namespace
