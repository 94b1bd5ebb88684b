// Engine lifetime: what outlives its owner stays safe (run under the sanitizer build too).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kelpmorBase/shell/Hub.h"
#include "platform/render/Fonts.h"
#include "support/test_support.h"

using engine::Phase;
using engine::TouchEvent;

// Display objects are held by shared_ptr, so a child may live longer than the group it was put in.
// It must then act as an object with no parent, and still be fit to join another group.
TEST(Lifetime, AChildOutlivingItsGroupHasNoParentAndCanBeMovedAndRemoved) {
    testsupport::HeadlessApp app;
    auto group = engine::newGroup(&app->stage());
    group->x = 300;
    auto child = engine::newRect(group.get(), 10, 10, 5, 5);
    group->removeSelf();
    group.reset();  // the group is freed; the child is held here only
    EXPECT_EQ(child->parent(), nullptr);
    // The child sits at x 10 within a group at x 300. A transform that still counted the group
    // would give 310.
    EXPECT_FLOAT_EQ(child->stageTransform().apply({0, 0}).x, 10);  // no freed group in the transform
    // With no parent left, both calls must simply do nothing harmful.
    child->removeSelf();
    child->toFront();
    auto other = engine::newGroup(&app->stage());
    other->insert(child);
    EXPECT_EQ(child->parent(), other.get());
    EXPECT_EQ(other->numChildren(), 1u);
}

// The handle must be fixed to its own tween even though 64 more are added before to() returns. If
// it were taken from the end of the list after onStart, it would name one of those instead.
TEST(Lifetime, ATweenWhoseStartAddsTweensKeepsItsOwnHandle) {
    testsupport::HeadlessApp app;
    auto r = engine::newRect(&app->stage(), 0, 0, 10, 10);
    std::vector<std::shared_ptr<engine::Rect>> others;
    engine::TweenHandle first;
    // onStart grows the tween list well past any capacity it had.
    first = app->tweens().to(r, {.x = 100}, {.time = 100, .onStart = [&] {
                                  for (int i = 0; i < 64; ++i) {
                                      others.push_back(engine::newRect(&app->stage(), 0, 0, 1, 1));
                                      app->tweens().to(others.back(), {.y = 10}, {.time = 50});
                                  }
                              }});
    ASSERT_TRUE(first);
    EXPECT_TRUE(app->tweens().isActive(first));
    // Cancelled before any time passes, so the checks on `others` below rely on onStart having run
    // inside to() itself.
    app->tweens().cancel(first);
    app->advance(200);
    // A wrong handle would have cancelled another tween, and this one would have reached 100
    // within the 200 ms. The added tweens last 50 ms and must finish untouched.
    EXPECT_FLOAT_EQ(r->x, 0);  // the handle returned was the first tween's
    EXPECT_FLOAT_EQ(others.back()->y, 10);
}

namespace {

// A scene that runs an action in one of its events.
struct ScriptedScene final : engine::Scene {
    // Either may be left empty, which is why show() and hide() test them before the call.
    // onShowWill runs just before the scene appears, onHideDid once it has gone.
    std::function<void()> onShowWill, onHideDid;
    void show(engine::Group&, Phase p) override {
        if (p == Phase::Will && onShowWill) onShowWill();
    }
    void hide(engine::Group&, Phase p) override {
        if (p == Phase::Did && onHideDid) onHideDid();
    }
};

}  // namespace

// During a slide both scenes are in use. Scene b removes a from its own will-show event, while a
// is still the one being replaced, and the change must run to its end without touching the removed
// scene.
TEST(Lifetime, AScenesShowMayRemoveTheSceneItReplacesDuringAnAnimatedChange) {
    std::vector<std::string> events;  // before the app: its end still reports events
    testsupport::HeadlessApp app;
    engine::SceneController& scenes = app->scenes();
    scenes.onEvent = [&](const std::string& s, const std::string& e) { events.push_back(s + " " + e); };
    scenes.registerScene("a", [](const std::string&) { return std::make_unique<ScriptedScene>(); });
    scenes.registerScene("b", [&scenes](const std::string&) {
        auto s = std::make_unique<ScriptedScene>();
        s->onShowWill = [&scenes] { scenes.removeScene("a"); };
        return s;
    });
    scenes.gotoScene("a");
    scenes.gotoScene("b", {"slideLeft", 300});
    // Longer than the 300 ms slide, so the change is over when the checks run.
    app->advance(400);
    EXPECT_EQ(scenes.currentName(), "b");
    EXPECT_EQ(scenes.getScene("a"), nullptr);
    // A change that lost its outgoing scene and never finished would leave this true and hold up
    // later changes.
    EXPECT_FALSE(scenes.changing());
    EXPECT_NE(std::find(events.begin(), events.end(), "b show did"), events.end());
    // The controller takes further changes.
    scenes.gotoScene("a", {"fade", 100});
    // Scene a was removed above, so this change needs a new one from its registered factory.
    app->advance(200);
    EXPECT_EQ(scenes.currentName(), "a");
}

// The function being run belongs to the scene it removes. If removeScene() freed the scene at
// once, the closure and the hide() call around it would be left running in freed memory.
TEST(Lifetime, AScenesHideMayRemoveItself) {
    testsupport::HeadlessApp app;
    engine::SceneController& scenes = app->scenes();
    scenes.registerScene("a", [&scenes](const std::string&) {
        auto s = std::make_unique<ScriptedScene>();
        s->onHideDid = [&scenes] { scenes.removeScene("a"); };
        return s;
    });
    scenes.registerScene("b", [](const std::string&) { return std::make_unique<ScriptedScene>(); });
    scenes.gotoScene("a");
    scenes.gotoScene("b", {"fade", 200});
    app->advance(300);
    EXPECT_EQ(scenes.currentName(), "b");
    EXPECT_EQ(scenes.getScene("a"), nullptr);
}

// Each callback holds the hub by reference, so a timer that outlived the hub would read a
// destroyed object. Handles are kept in three places, the two stashes and delete_askID, and the
// hub has to cancel all of them.
TEST(Lifetime, TheHubCancelsItsTimersWhenItGoes) {
    testsupport::HeadlessApp app;
    const std::size_t before = app->timers().liveCount();
    int fired = 0;
    {
        fablorin::Hub hub(*app);
        hub.holdBtn();
        hub.timerStash.put("pageID", app->timers().after(100, [&hub, &fired] { fired += hub.reading.curPage; }));
        hub.timerStash_main.put("mainID", app->timers().every(50, [&hub, &fired] { fired += hub.reading.curPage; }));
        hub.content.delete_askID = app->timers().after(100, [&hub, &fired] { fired += hub.reading.curPage; });
    }
    // Back to the count from before the hub, which also covers whatever holdBtn() may have
    // started.
    EXPECT_EQ(app->timers().liveCount(), before);
    // Passes the due time of the 100 ms timers and several turns of the 50 ms one.
    app->advance(500);
    EXPECT_EQ(fired, 0);
}

TEST(Lifetime, TheLastRuntimeClosesTheFonts) {
    {
        testsupport::HeadlessApp app;
        auto t = engine::newText(&app->stage(), "Hello", 100, 100, 0, "", 30);
        EXPECT_GT(t->measuredWidth(), 0);
        EXPECT_GT(engine::openFontCount(), 0u);
    }
    // The count belongs to the process and not to one app, so it reaches zero only when no other
    // runtime is still alive.
    EXPECT_EQ(engine::openFontCount(), 0u);
    testsupport::HeadlessApp again;  // and they open again
    auto t = engine::newText(&again->stage(), "Hello", 100, 100, 0, "", 30);
    EXPECT_GT(t->measuredWidth(), 0);
}

// Touch id 0 belongs to the mouse, and device finger ids may be 0, negative or wider than an int.
// FingerIds therefore hands out small ids of its own. Taking the remainder by 1000 would give 0,
// 1000 and 2000 the same id.
TEST(Lifetime, FingerIdsNeverCollideWithTheMouseOrWithEachOther) {
    engine::FingerIds ids;
    // Finger ids as devices give them: 0, large numbers, numbers 1000 apart.
    const std::int64_t fingers[] = {0, 1000, 2000, 123456789012345LL, -1};
    std::vector<int> got;
    for (auto f : fingers) got.push_back(ids.down(f));
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NE(got[i], 0) << "finger " << fingers[i] << " took the mouse's id";
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(got[i], got[j]);
        EXPECT_EQ(ids.idOf(fingers[i]), got[i]);
    }
    ids.up(1000);
    // 0 also means that the finger is not down.
    EXPECT_EQ(ids.idOf(1000), 0);
    // got[1] was the id of finger 1000, lifted just above.
    EXPECT_EQ(ids.down(77), got[1]);  // a freed id is used again
}

TEST(Lifetime, LosingFocusCancelsEveryTouchInProgress) {
    testsupport::HeadlessApp app;
    auto r = engine::newRect(&app->stage(), 200, 200, 100, 100);
    std::vector<std::string> phases;
    int taps = 0;
    r->addTouchListener([&](const TouchEvent& e) {
        phases.push_back(engine::touchPhaseName(e.phase));
        // Focus is set for each touch id on its own, so the two touches are held separately.
        if (e.phase == TouchEvent::Phase::Began) app->input().setFocus(r, e.id);
        return true;
    });
    r->addTapListener([&](const engine::TapEvent&) { return ++taps, true; });
    app->touch(TouchEvent::Phase::Began, 200, 200, 0);
    app->touch(TouchEvent::Phase::Began, 210, 210, 3);
    // The point lies well outside the rect, so without focus the move would not reach it.
    app->touch(TouchEvent::Phase::Moved, 500, 500, 3);  // focus holds it
    app->cancelTouches();
    EXPECT_EQ(app->input().activeTouches(), 0u);
    EXPECT_EQ(app->input().focus(0), nullptr);
    // One for each touch: id 0, still in place, and id 3, which had moved away.
    EXPECT_EQ(std::count(phases.begin(), phases.end(), "cancelled"), 2);
    app->touch(TouchEvent::Phase::Ended, 200, 200, 0);  // the release that follows goes nowhere
    EXPECT_EQ(taps, 0);
}
