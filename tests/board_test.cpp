// The test bench "board" on the real runtime: its objects, its buttons, and
// the way to page 4.
#include <gtest/gtest.h>

#include "board.h"
#include "platform/Log.h"
#include "support/page_app.h"
#include "support/shell_fakes.h"

using testsupport::PageApp;

// Drives the bench as a user would: taps go in through the runtime's touch input, and the results
// are read back from the status line, the current scene and a fake overlay that counts its builds.
// SetUp registers the board and hands over the overlay and the UI group before it opens the scene.
class Board : public ::testing::Test, public PageApp {
protected:
    std::shared_ptr<testsupport::FakeOverlay> overlay = std::make_shared<testsupport::FakeOverlay>();

    void SetUp() override {
        fablorin::registerBoard(hub);
        hub.services.UC = overlay;
        hub.uiGroup = engine::newGroup(&rt().stage());
        rt().scenes().gotoScene("board");
    }
    void TearDown() override { rt().scenes().removeAll(); }
    engine::Group& board() { return *rt().scenes().getScene("board")->view(); }
    // Valid only while the bench scene exists: once page 4 is entered, getScene("board") gives
    // null and board() would dereference it.
    std::string status() { return static_cast<engine::Text&>(*board().findByName("screen")).text(); }
    void tap(float x, float y) {
        rt().touch(engine::TouchEvent::Phase::Began, x, y);
        rt().frame();
        rt().touch(engine::TouchEvent::Phase::Ended, x, y);
        rt().frame();
    }
};

TEST_F(Board, ShowsItsStatusLineRuleAndFiveLabelledButtons) {
    auto screen = std::static_pointer_cast<engine::Text>(board().findByName("screen"));
    EXPECT_EQ(screen->text(), "board is ready.");
    EXPECT_EQ(screen->x, 640);
    EXPECT_EQ(screen->y, 50);
    EXPECT_EQ(screen->wrapWidth, 896);
    EXPECT_EQ(screen->fontSize, 30);
    EXPECT_EQ(screen->fill.color, (engine::Color{1, 0, 0, 1}));
    int buttons = 0;
    for (const auto& c : board().children()) {
        if (c->name.rfind("button_", 0) != 0) continue;
        auto& r = static_cast<engine::Rect&>(*c);
        EXPECT_EQ(r.x, 200);
        // 100 high with a gap of 10: the centres lie at 200, 310, 420, 530 and 640, which are the
        // y values the other tests tap.
        EXPECT_EQ(r.y, 200 + 110 * buttons);
        EXPECT_EQ(r.width, 300);
        EXPECT_EQ(r.height, 100);
        ++buttons;
    }
    EXPECT_EQ(buttons, 5);
    auto label = std::dynamic_pointer_cast<engine::Text>(board().child(board().numChildren() - 1));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "check directory size");
    EXPECT_EQ(label->x, 640);
    EXPECT_EQ(label->y, 590);  // the rectangle's top edge
    EXPECT_EQ(label->wrapWidth, 576);
}

TEST_F(Board, ThePlaceholderButtonsOnlyShowTheirLabel) {
    tap(200, 310);
    EXPECT_EQ(status(), "copy effect.zip to resource folder");
    tap(200, 420);
    EXPECT_EQ(status(), "delete effect.zip in resource");
    tap(200, 640);
    EXPECT_EQ(status(), "check directory size");
    EXPECT_EQ(current(), "board");
}

TEST_F(Board, ExtractingWithoutTheArchiveEndsInUnzipError) {
    engine::LogCapture log;
    tap(200, 200);
    // The error need not be there right after the tap, so the clock runs until the status line
    // shows it, for at most 2000 ms.
    EXPECT_TRUE(rt().runUntil([&] { return status() == "Unzip error"; }, 2000));
    EXPECT_TRUE(log.contains("Unzip error"));
    tap(200, 310);  // the buttons stay usable
    EXPECT_EQ(status(), "copy effect.zip to resource folder");
}

TEST_F(Board, TheReaderButtonBuildsTheOverlayOnceAndEntersPageFourASecondLater) {
    int pageTimer = 0;
    hub.timerStash.put("bench", rt().timers().after(5000, [&pageTimer] { ++pageTimer; }));
    tap(200, 530);
    EXPECT_EQ(status(), "open the book reader at page 4");
    // 900 ms and then 200 more put the one-second delay between two checks; the frames that tap()
    // runs are too few to reach it early.
    rt().advance(900);
    EXPECT_EQ(current(), "board");
    rt().advance(200);
    EXPECT_EQ(current(), "page_4");
    EXPECT_EQ(overlay->builds, 1);
    EXPECT_TRUE(hub.app.uiDone);
    EXPECT_EQ(rt().scenes().getScene("board"), nullptr);  // its objects went with it
    // With the 1100 ms before, this goes well past the timer's 5000 ms, so a count of 0 means
    // cancelled and not merely still waiting.
    rt().advance(5000);
    EXPECT_EQ(pageTimer, 0);  // leaving the bench cancelled the stored timers
}
