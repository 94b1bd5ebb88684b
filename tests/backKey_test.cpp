// The back key and the exit operations, replayed through the real key input
// against a fake popup service that points the back key as the popups do.
#include <gtest/gtest.h>

#include "kelpmorBase/shell/appLeave.h"
#include "support/shell_fakes.h"

using engine::KeyEvent;
using testsupport::ShellApp;

namespace {

// An app past the start decision: the overlay (and with it the popup service) is built.
struct Running : ShellApp {
    explicit Running(int page = 1) {
        testsupport::registerScenes(rt(), {"page_1", "kelpmorBase.downloadData"});
        earlierRun(R"({"page_1":"","dataDownloaded":1})");
        firstContent();
        start();
        rt().frame();
        hub.reading.curPage = page;
    }
    testsupport::FakePopup& pop() { return *overlay->pop; }
    testsupport::FakeUi& ui() { return *overlay->ui; }
    void press() { rt().key("back", KeyEvent::Phase::Down); }
    void release() { rt().key("back", KeyEvent::Phase::Up); }
    // What the page frame does on a page: the home page asks to exit, a book page to leave the book.
    void pageFrame() {
        auto* u = overlay->ui.get();
        if (hub.reading.curPage == 1) hub.ops.onKeyEvent_act = [u] { u->exit(); };
        else hub.ops.onKeyEvent_act = [u] { u->first_cont(); };
    }
};

}  // namespace

TEST(BackKey, OnlyTheReleaseOfTheBackKeyActsAndIsConsumed) {
    Running a;
    int runs = 0;
    a.hub.ops.onKeyEvent_act = [&] { ++runs; };
    EXPECT_FALSE(fablorin::onKeyEvent(a.hub, {"back", KeyEvent::Phase::Down}));
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(fablorin::onKeyEvent(a.hub, {"back", KeyEvent::Phase::Up}));
    EXPECT_EQ(runs, 1);
    for (auto phase : {KeyEvent::Phase::Down, KeyEvent::Phase::Up}) {
        EXPECT_FALSE(fablorin::onKeyEvent(a.hub, {"volumeUp", phase}));
        EXPECT_FALSE(fablorin::onKeyEvent(a.hub, {"volumeDown", phase}));
        EXPECT_FALSE(fablorin::onKeyEvent(a.hub, {"a", phase}));
    }
    EXPECT_EQ(runs, 1);

    // Through the engine's key input: the press alone shows nothing.
    a.pageFrame();
    a.press();
    EXPECT_TRUE(a.pop().shown.empty());
    a.release();
    EXPECT_EQ(a.pop().shown, (std::vector<std::string>{"alert_exit"}));
}

TEST(BackKey, BeforeThePopupServiceExistsTheReleaseIsConsumedAndDoesNothing) {
    ShellApp a;
    testsupport::registerScenes(a.rt(), {"kelpmorBase.downloadData"});
    engine::LogCapture log;
    a.start();
    // During the curtain, then during the first download.
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(fablorin::onKeyEvent(a.hub, {"back", KeyEvent::Phase::Up}));
        a.rt().key("back", KeyEvent::Phase::Down);
        a.rt().key("back", KeyEvent::Phase::Up);
        a.rt().frame();
    }
    EXPECT_EQ(a.rt().scenes().currentName(), "kelpmorBase.downloadData");
    EXPECT_FALSE(a.rt().finished());
    EXPECT_TRUE(a.rt().system().alerts().empty());
    EXPECT_TRUE(log.contains("app_leave_check : no popup service before the overlay: nothing asked"));
}

TEST(BackKey, StartsAsTheExitQuestionWhoseCancelClosesItAndWhoseOkClosesTheApp) {
    Running a;
    a.release();
    EXPECT_TRUE(a.pop().open);
    EXPECT_EQ(a.pop().style, "alert_exit");
    EXPECT_EQ(a.pop().form, "show");

    a.release();  // the question's Cancel: closes it, back key to the exit question (page 1)
    EXPECT_FALSE(a.pop().open);
    EXPECT_FALSE(a.rt().finished());

    a.release();
    EXPECT_TRUE(a.pop().open);
    EXPECT_EQ(a.pop().style, "alert_exit");
    a.pop().pressOk();
    EXPECT_TRUE(a.rt().system().closeRequested());
    EXPECT_FALSE(a.rt().system().exitRequested());
}

TEST(BackKey, OnABookPageItAsksToLeaveTheBook) {
    Running a(5);
    a.pageFrame();
    a.release();
    EXPECT_EQ(a.pop().style, "alert_firstPage");
    a.release();  // Cancel: closed, and on a book page the back key asks again
    EXPECT_FALSE(a.pop().open);
    a.release();
    EXPECT_EQ(a.pop().shown, (std::vector<std::string>{"alert_firstPage", "alert_firstPage"}));
    a.pop().pressOk();
    EXPECT_EQ(a.ui().wentHome, 1);
    EXPECT_FALSE(a.rt().finished());
}

TEST(BackKey, AMessageWithoutButtonsClosesOnRelease) {
    Running a(1);
    a.pageFrame();
    a.hub.overlay.pop_style = "delete_ing";
    a.pop().pop_say();
    a.release();
    EXPECT_FALSE(a.pop().open);
    a.release();  // and the back key is the exit question again
    EXPECT_EQ(a.pop().style, "alert_exit");
}

TEST(BackKey, AMessageWithOneOkRunsItsOkAction) {
    struct Case {
        void (*open)(fablorin::Hub&);
        const char* style;
    };
    for (const Case& c : {Case{fablorin::app_leave_check_just, "exit_just"},
                          Case{fablorin::app_leave_check_restart, "exit_restart"}}) {
        SCOPED_TRACE(c.style);
        Running a;
        a.pageFrame();
        c.open(a.hub);
        EXPECT_EQ(a.pop().style, c.style);
        EXPECT_EQ(a.pop().form, "say_ok");
        EXPECT_FALSE(a.rt().finished());
        a.release();
        EXPECT_TRUE(a.rt().system().closeRequested());
    }
}

TEST(ExitOperations, AwayEndsAtOnceAndTheOthersAskTheSystemToClose) {
    {
        Running a;
        fablorin::app_away(a.hub);
        EXPECT_TRUE(a.rt().system().exitRequested());
        EXPECT_EQ(a.rt().system().exitCode(), 0);
    }
    for (void (*leave)(fablorin::Hub&) : {fablorin::app_leave, fablorin::app_leave_toMain, fablorin::goBack_toMain}) {
        Running a;
        leave(a.hub);
        EXPECT_TRUE(a.rt().system().closeRequested());
        EXPECT_FALSE(a.rt().system().exitRequested());
    }
}
