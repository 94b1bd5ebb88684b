// A question belongs to the screen it was asked on: back during the cover that
// closes toward another screen asks nothing, and a question still open when
// another screen shows closes unanswered.
#include <gtest/gtest.h>

#include "support/overlay_app.h"

namespace {

using testsupport::OverlayApp;

constexpr float kOkX = 516, kButtonY = 477;

// The app on its shelf with book 3 installed (shelf 4, slot 1).
struct App : OverlayApp {
    App() {
        install(3);
        start();
        for (int i = 0; i < 3; ++i) tap(892, 620);
        wait(400);
    }
    void openBook() { tap(267, 460); }
    // Into book 3's opening page, the cover open again.
    void inBook() {
        openBook();
        wait(1500);
        ASSERT_EQ(scene(), "page_36");
        wait(1400);
    }
    std::string asked() { return pop().isOpen() ? hub.overlay.pop_style : ""; }
};

}  // namespace

TEST(QuestionsOfAScreen, BackWhileTheCoverClosesAsksNothingAndTheNewScreenAsksItsOwn) {
    struct Case {
        const char* name;
        void (*toward)(App&);  // begins the change of screen
        const char* target;
        const char* question;  // the back key's on the new screen
    };
    const Case cases[] = {
        {"shelf to book", [](App& a) { a.openBook(); }, "page_36", "alert_firstPage"},
        {"book to shelf",
         [](App& a) {
             a.inBook();
             a.back();
             ASSERT_EQ(a.asked(), "alert_firstPage");
             a.wait(800);
             a.tap(kOkX, kButtonY);  // goes home
         },
         "page_1", "alert_exit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        App a;
        c.toward(a);
        for (int i = 0; i < 3; ++i) {
            a.wait(300);
            a.back();
            EXPECT_EQ(a.asked(), "") << i;
        }
        a.wait(1000);
        ASSERT_EQ(a.scene(), c.target);
        a.wait(1400);
        EXPECT_EQ(a.asked(), "");
        EXPECT_FALSE(a.rt().system().closeRequested());
        a.back();
        EXPECT_EQ(a.asked(), c.question);
        a.back();  // Cancel
        a.wait(400);
        EXPECT_EQ(a.asked(), "");
        EXPECT_EQ(a.scene(), c.target);
    }
}

TEST(QuestionsOfAScreen, AQuestionOpenWhenAnotherScreenShowsClosesUnanswered) {
    struct Case {
        const char* name;
        void (*toward)(App&);
        void (*ask)(App&);  // a question of the old screen, asked as the cover closes
        const char* target;
    };
    const Case cases[] = {
        {"the exit question over the opened book", [](App& a) { a.openBook(); },
         [](App& a) { a.hub.services.ui->exit(); }, "page_36"},
        {"the leave-book question on the shelf",
         [](App& a) {
             a.inBook();
             a.back();
             a.wait(800);
             a.tap(kOkX, kButtonY);
         },
         [](App& a) { a.hub.services.ui->first_cont(); }, "page_1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        App a;
        c.toward(a);
        a.wait(300);
        c.ask(a);
        ASSERT_TRUE(a.pop().isOpen());
        a.wait(1100);
        ASSERT_EQ(a.scene(), c.target);
        EXPECT_FALSE(a.pop().isOpen());
        EXPECT_EQ(a.hub.ops.pop_act, nullptr);
        EXPECT_EQ(a.hub.ops.pop_cancel_act, nullptr);
        a.wait(1400);
        EXPECT_EQ(a.scene(), c.target);
        EXPECT_FALSE(a.rt().system().closeRequested());
    }
}
