// The drag test scene: its objects, the box that follows the finger, and
// the overlap test printed only after a short sideways travel.
#include <gtest/gtest.h>

#include "kelpmorBase/activities/shadowQuiz.h"
#include "kelpmorBase/shell/Hub.h"
#include "support/test_support.h"

using Phase = engine::TouchEvent::Phase;

namespace {

// Each test enters the scene afresh. The hub is declared after the app because it is built on it,
// which also means it is destroyed first.
struct ShadowQuiz : ::testing::Test {
    testsupport::HeadlessApp app;
    fablorin::Hub hub{*app};
    void SetUp() override {
        fablorin::shadowQuiz::registerScene(hub);
        app->scenes().gotoScene(fablorin::shadowQuiz::kSceneName);
        app->frame();
    }
    // Runs before the members are destroyed, so the scene registered with the hub is removed while
    // hub and app both still exist.
    void TearDown() override { app->scenes().removeAll(); }
    engine::Group& view() { return *app->scenes().getScene(fablorin::shadowQuiz::kSceneName)->view(); }
    // Children 0 and 1 are the background and the text group, so box 1 is child 2 and box 2 is
    // child 3; i counts from 1.
    engine::Node& box(int i) { return *view().children()[static_cast<std::size_t>(1 + i)]; }
    // A drag of box 1 by (dx, dy); the lines the scene printed.
    std::string drag(float dx, float dy) {
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        // The touch-down point is fixed, so box 1 has to stand at (640, 200) before the call;
        // tests put it back there after an earlier drag. The release repeats the last moved
        // position and adds no travel.
        app->touch(Phase::Began, 640, 200);
        app->touch(Phase::Moved, 640 + dx / 2, 200 + dy / 2);
        app->touch(Phase::Moved, 640 + dx, 200 + dy);
        app->touch(Phase::Ended, 640 + dx, 200 + dy);
        // Standard output comes first, then standard error, whatever order the lines were printed
        // in, so callers search for fragments.
        return testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    }
};

TEST_F(ShadowQuiz, TheSceneHoldsTheBackgroundTheTextAndTwoBoxes) {
    ASSERT_EQ(view().numChildren(), 4u);
    EXPECT_FALSE(app->system().idleTimer());
    EXPECT_FLOAT_EQ(box(1).y, 200);
    EXPECT_FLOAT_EQ(box(2).y, 300);
    auto& text = static_cast<engine::Text&>(*static_cast<engine::Group&>(*view().children()[1]).children()[0]);
    EXPECT_EQ(text.text(), "hello world!");
}

TEST_F(ShadowQuiz, ADragMovesTheBoxAndAShortSidewaysOnePrintsTheOverlap) {
    struct Case {
        float dx, dy;
        const char* printed;  // nullptr: no result
    };
    // Box 2 stands at y 300. A drop of 50 leaves box 1 at 250, 50 away, and prints false; 51
    // leaves a gap of 49 and prints true. Sideways, 99 still gives a result and 100 gives none,
    // although that drag ends level with box 2.
    for (const Case& c : {Case{0, 50, "false"}, Case{0, 51, "true"}, Case{99, 300, "false"}, Case{100, 100, nullptr},
                          Case{0, 400, "false"}}) {
        box(1).x = 640, box(1).y = 200;
        const std::string out = drag(c.dx, c.dy);
        EXPECT_FLOAT_EQ(box(1).x, 640 + c.dx);
        EXPECT_FLOAT_EQ(box(1).y, 200 + c.dy);
        if (c.printed) {
            EXPECT_NE(out.find("drag_act is activated"), std::string::npos) << c.dx << "," << c.dy;
            EXPECT_NE(out.find(std::string("shadowQuiz : ") + c.printed), std::string::npos) << c.dx << "," << c.dy;
        } else {
            EXPECT_EQ(out.find("drag_act"), std::string::npos);
            EXPECT_NE(out.find("aniTouch_base is away with avail gap : " + std::to_string(static_cast<int>(c.dx))),
                      std::string::npos)
                << out;
        }
    }
}

TEST_F(ShadowQuiz, TheStateRecordIsTheHubsAndHideEmptiesIt) {
    using fablorin::shadowQuiz::state;
    ASSERT_NE(state(hub), nullptr);
    EXPECT_EQ(state(hub)->vars.shadowBox.get(), view().children()[1].get());
    EXPECT_EQ(state(hub)->vars.shadowBox->name, "shadowBox");
    EXPECT_TRUE(state(hub)->funcs.drag_began && state(hub)->funcs.drag_move && state(hub)->funcs.drag_act);

    // The record's hooks are the box's: a drag through them moves it.
    box(1).x = 640, box(1).y = 200;
    const std::string out = drag(240, 0);
    EXPECT_FLOAT_EQ(box(1).x, 880);
    EXPECT_NE(out.find("aniTouch_base is away with avail gap : 240"), std::string::npos) << out;
    EXPECT_EQ(out.find("shadowQuiz : true"), std::string::npos);
    EXPECT_EQ(out.find("shadowQuiz : false"), std::string::npos);

    // The record outlives the scene: state() still returns it, with the box reference and the hook
    // emptied. TearDown calls removeAll a second time.
    app->scenes().removeAll();
    ASSERT_NE(state(hub), nullptr);
    EXPECT_FALSE(state(hub)->vars.shadowBox);
    EXPECT_FALSE(state(hub)->funcs.drag_act);
}

}  // namespace
