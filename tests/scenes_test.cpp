/*
 * Checks the order in which the scene controller calls a scene's create, show, hide and destroy.
 * Scenes that only write their calls into one shared list are registered under a name prefix, and
 * each test moves between them and compares the list with the expected sequence. Most tests clear
 * the list after their setup moves, so that it holds just the change being examined. Further cases
 * cover cached and removed scenes, a change asked for from inside a callback, a timed slide and an
 * unknown name.
 */
#include <gtest/gtest.h>

#include "platform/Log.h"
#include "support/test_support.h"

namespace {

struct Recorder {
    std::vector<std::string> events;
};

// Holds the Recorder by reference, so the recorder has to live longer than every scene that writes
// to it.
class RecordingScene : public engine::Scene {
public:
    RecordingScene(Recorder& r, std::string n) : r_(r), n_(std::move(n)) {}
    void create(engine::Group& view) override {
        r_.events.push_back(n_ + " create");
        engine::newRect(&view, 10, 10, 20, 20)->name = "marker_" + n_;
    }
    void show(engine::Group&, engine::Phase p) override {
        r_.events.push_back(n_ + (p == engine::Phase::Will ? " show will" : " show did"));
        // Called after the event is recorded, so whatever the callback triggers comes later in the
        // list than this scene's own "show did".
        if (p == engine::Phase::Did && onShowDid) onShowDid();
    }
    void hide(engine::Group&, engine::Phase p) override {
        r_.events.push_back(n_ + (p == engine::Phase::Will ? " hide will" : " hide did"));
    }
    void destroy(engine::Group&) override { r_.events.push_back(n_ + " destroy"); }
    std::function<void()> onShowDid;

private:
    Recorder& r_;
    std::string n_;
};

struct ScenesFixture : ::testing::Test {
    Recorder rec;  // outlives the app, whose scenes record into it to the end
    testsupport::HeadlessApp app;
    void SetUp() override {
        // One factory serves all names that begin with page_. It receives the full name, which
        // becomes the label in the events.
        app->scenes().registerPrefix("page_", [this](const std::string& name) {
            return std::make_unique<RecordingScene>(rec, name);
        });
    }
    engine::SceneController& sc() { return app->scenes(); }
};

}  // namespace

TEST_F(ScenesFixture, ChangeRunsCreateHideWillShowWillHideDidShowDid) {
    sc().gotoScene("page_1");
    rec.events.clear();
    sc().gotoScene("page_2");
    const std::vector<std::string> want = {"page_2 create", "page_1 hide will", "page_2 show will",
                                           "page_1 hide did", "page_2 show did"};
    EXPECT_EQ(rec.events, want);
    EXPECT_EQ(sc().currentName(), "page_2");
    EXPECT_EQ(sc().previousName(), "page_1");
    // The old scene stays cached with its view hidden.
    ASSERT_NE(sc().getScene("page_1"), nullptr);
    EXPECT_FALSE(sc().getScene("page_1")->view()->isVisible);
}

TEST_F(ScenesFixture, CachedSceneIsNotCreatedAgain) {
    sc().gotoScene("page_1");
    sc().gotoScene("page_2");
    rec.events.clear();
    sc().gotoScene("page_1");
    // A create would come before the old scene's "hide will", so having that first already shows
    // that the cached scene was reused.
    EXPECT_EQ(rec.events.front(), "page_2 hide will");
    EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "page_1 create"), 0);
}

TEST_F(ScenesFixture, RemovingTheShownSceneHidesThenDestroysAndReentryBuildsAfresh) {
    sc().gotoScene("page_3");
    auto oldView = sc().getScene("page_3")->view();
    rec.events.clear();
    // Removing the shown scene runs both hide phases and destroy at once, so the following
    // gotoScene has no old scene left to hide and goes straight to create.
    sc().removeScene("page_3");
    sc().gotoScene("page_3");
    const std::vector<std::string> want = {"page_3 hide will", "page_3 hide did", "page_3 destroy",
                                           "page_3 create", "page_3 show will", "page_3 show did"};
    EXPECT_EQ(rec.events, want);
    EXPECT_FALSE(oldView->alive());
    EXPECT_NE(sc().getScene("page_3")->view(), oldView);
    // Only the rebuilt view is in the layer; the old one was taken out with its scene.
    EXPECT_EQ(app->sceneLayer().numChildren(), 1u);
}

TEST_F(ScenesFixture, ShowDidMayRemoveThePreviousSceneAndAskForAnotherChange) {
    sc().gotoScene("page_1");
    sc().gotoScene("page_2");
    auto* s2 = static_cast<RecordingScene*>(sc().getScene("page_2"));
    (void)s2;
    // A scene whose show "did" removes the previous scene and goes on to another.
    app->scenes().registerScene("hop", [this](const std::string& name) {
        auto s = std::make_unique<RecordingScene>(rec, name);
        auto* raw = s.get();
        // Runs inside hop's own "show did". By then previousName() is page_2, so that scene goes
        // while page_1 stays cached, and a new change is begun before the call that opened hop has
        // returned.
        raw->onShowDid = [this] {
            sc().removeScene(sc().previousName());
            sc().gotoScene("page_9");
        };
        return s;
    });
    rec.events.clear();
    sc().gotoScene("hop");
    EXPECT_EQ(sc().getScene("page_2"), nullptr);
    EXPECT_EQ(sc().currentName(), "page_9");
    auto it = std::find(rec.events.begin(), rec.events.end(), "hop show did");
    auto destroyed = std::find(rec.events.begin(), rec.events.end(), "page_2 destroy");
    auto created = std::find(rec.events.begin(), rec.events.end(), "page_9 create");
    // Iterators into the same vector compare by position, so these two lines assert the order:
    // show did, then destroy, then create.
    EXPECT_LT(it, destroyed);
    EXPECT_LT(destroyed, created);
}

TEST_F(ScenesFixture, SlideEffectDelaysHideDidAndShowDidUntilItEnds) {
    sc().gotoScene("page_1");
    rec.events.clear();
    sc().gotoScene("page_2", {"slideLeft", 400});
    // Without an effect the change is complete when gotoScene returns. With the 400 ms slide it
    // stops here, and both "did" events wait.
    EXPECT_EQ(rec.events.back(), "page_2 show will");
    app->advance(200);
    auto view = sc().getScene("page_2")->view();
    EXPECT_GT(view->x, 0);
    EXPECT_LT(view->x, 1280);
    // 200 + 250 = 450 ms, just past the end of the slide.
    app->advance(250);
    EXPECT_EQ(rec.events.back(), "page_2 show did");
    EXPECT_FLOAT_EQ(view->x, 0);
    EXPECT_FALSE(sc().getScene("page_1")->view()->isVisible);
}

TEST_F(ScenesFixture, UnknownSceneNameChangesNothing) {
    sc().gotoScene("page_1");
    // Must exist before the failing call, so that it catches the message.
    engine::LogCapture log;
    sc().gotoScene("nowhere");
    EXPECT_EQ(sc().currentName(), "page_1");
    EXPECT_TRUE(log.contains("no scene named nowhere"));
}
