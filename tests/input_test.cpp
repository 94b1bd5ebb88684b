/*
 * Sends touches and keys through a headless app and checks which listeners receive them and in
 * what order. Most hit tests build named rects that write to a shared record, then press and
 * release at one point and compare the names recorded. The focus tests tie a touch id to an object
 * in the began phase and follow that id until it ends or is cancelled. Positions are rect centres,
 * so the chosen points depend on half sizes.
 */
#include <gtest/gtest.h>

#include "support/test_support.h"

using P = engine::TouchEvent::Phase;

namespace {
struct Hits {
    std::vector<std::string> who;
};

// The listener keeps a reference to hits, so the record must outlive every touch sent to the rect;
// name and consume are copied. Only the began phase is recorded, so a press and release adds one
// entry, while consume is returned for every phase.
std::shared_ptr<engine::Rect> target(engine::Group* parent, const std::string& name, float x, float y, Hits& hits,
                                     bool consume = true) {
    auto r = engine::newRect(parent, x, y, 100, 100);
    r->name = name;
    r->addTouchListener([&hits, name, consume](const engine::TouchEvent& e) {
        if (e.phase == P::Began) hits.who.push_back(name);
        return consume;
    });
    return r;
}

// Clearing first means the result holds this touch alone, in delivery order. The release leaves no
// touch pressed for the next call.
std::vector<std::string> touchAt(engine::Runtime& rt, Hits& hits, float x, float y) {
    hits.who.clear();
    rt.touch(P::Began, x, y);
    rt.touch(P::Ended, x, y);
    return hits.who;
}
}  // namespace

TEST(HitTesting, VisibilityAlphaAndHitTestableRules) {
    struct Case {
        const char* what;
        std::function<void(engine::Rect&, engine::Group&)> setup;
        bool hit;
    };
    // The hit-testable flag overrides the object's own alpha and visibility, but not a hidden
    // ancestor.
    const std::vector<Case> cases = {
        {"plain", [](engine::Rect&, engine::Group&) {}, true},
        {"alpha 0", [](engine::Rect& r, engine::Group&) { r.alpha = 0; }, false},
        {"hidden", [](engine::Rect& r, engine::Group&) { r.isVisible = false; }, false},
        {"alpha 0 hit-testable", [](engine::Rect& r, engine::Group&) { r.alpha = 0; r.isHitTestable = true; }, true},
        {"hidden hit-testable", [](engine::Rect& r, engine::Group&) { r.isVisible = false; r.isHitTestable = true; }, true},
        {"invisible ancestor", [](engine::Rect& r, engine::Group& g) { r.isHitTestable = true; g.isVisible = false; }, false},
        {"outside", [](engine::Rect& r, engine::Group&) { r.x = 900; }, false},
    };
    for (const auto& c : cases) {
        // A fresh app for each case keeps one setup's changes out of the next.
        testsupport::HeadlessApp app;
        Hits hits;
        auto g = engine::newGroup(&app->stage());
        auto r = target(g.get(), "r", 200, 200, hits);
        c.setup(*r, *g);
        // The rect covers 150 to 250 on both axes, so (210, 190) is inside it unless setup moved
        // it.
        EXPECT_EQ(!touchAt(*app, hits, 210, 190).empty(), c.hit) << c.what;
    }
}

TEST(HitTesting, TopMostWinsAndConsumedStops) {
    testsupport::HeadlessApp app;
    Hits hits;
    target(&app->stage(), "bottom", 200, 200, hits);
    target(&app->stage(), "top", 220, 220, hits);
    // The boxes span 150 to 250 and 170 to 270, so 215 lies in both and the later child is on top.
    EXPECT_EQ(touchAt(*app, hits, 215, 215), std::vector<std::string>{"top"});
    // Not consuming passes the touch on to the object below.
    testsupport::HeadlessApp app2;
    Hits hits2;
    target(&app2->stage(), "bottom", 200, 200, hits2);
    target(&app2->stage(), "top", 220, 220, hits2, false);
    EXPECT_EQ(touchAt(*app2, hits2, 215, 215), (std::vector<std::string>{"top", "bottom"}));
}

TEST(HitTesting, ClippedPartOfAContainerTakesNoTouch) {
    testsupport::HeadlessApp app;
    Hits hits;
    auto c = engine::newContainer(&app->stage(), 100, 100);
    c->x = 200;
    c->y = 200;
    auto r = target(c.get(), "wide", 0, 0, hits);
    r->width = 400;  // reaches far outside the container's 100 x 100 box
    // On the stage the rect spans x 0 to 400, so both points lie within it; only the container's
    // clipping rules out 330.
    EXPECT_EQ(touchAt(*app, hits, 210, 200).size(), 1u);
    EXPECT_TRUE(touchAt(*app, hits, 330, 200).empty());
}

TEST(HitTesting, MaskedGroupOutsideTheMaskTakesNoTouch) {
    testsupport::HeadlessApp app;
    Hits hits;
    auto g = engine::newGroup(&app->stage());
    g->setMask("mask.png", 100, 100);
    // The group sits at the origin, so these are also stage coordinates. The mask covers x 150 to
    // 250, which leaves 350 inside the rect but masked away.
    g->mask->x = 200;
    g->mask->y = 200;
    auto r = target(g.get(), "r", 200, 200, hits);
    r->width = 400;
    EXPECT_EQ(touchAt(*app, hits, 220, 200).size(), 1u);
    EXPECT_TRUE(touchAt(*app, hits, 350, 200).empty());
}

TEST(HitTesting, RotatedAndScaledObjectsAreHitByTheirShape) {
    testsupport::HeadlessApp app;
    Hits hits;
    auto r = target(&app->stage(), "r", 400, 400, hits);
    r->width = 200;
    r->height = 20;
    // Turned, the box covers x 390 to 410 and y 300 to 500. Without the rotation the two results
    // below would swap.
    r->rotation = 90;
    EXPECT_EQ(touchAt(*app, hits, 400, 480).size(), 1u);  // along the rotated long side
    EXPECT_TRUE(touchAt(*app, hits, 480, 400).empty());
}

TEST(Focus, FocusedObjectGetsEveryPhaseAndFocusEndsWithTheTouch) {
    testsupport::HeadlessApp app;
    std::vector<std::string> phases;
    auto r = engine::newRect(&app->stage(), 100, 100, 50, 50);
    r->addTouchListener([&](const engine::TouchEvent& e) {
        phases.push_back(engine::touchPhaseName(e.phase));
        // Focus is stored per touch id, so the later phases must carry the same id, here 7, to
        // reach this object.
        if (e.phase == P::Began) app->input().setFocus(r, e.id);
        return true;
    });
    app->touch(P::Began, 100, 100, 7);
    app->touch(P::Moved, 600, 600, 7);  // far outside the object
    EXPECT_EQ(app->input().focus(7), r.get());
    app->touch(P::Ended, 600, 600, 7);
    EXPECT_EQ(phases, (std::vector<std::string>{"began", "moved", "ended"}));
    // The listener never clears the focus; the ended phase does.
    EXPECT_EQ(app->input().focus(7), nullptr);
    EXPECT_EQ(app->input().activeTouches(), 0u);
}

TEST(Focus, CancelledTouchReleasesFocusAndTwoTouchesAreIndependent) {
    testsupport::HeadlessApp app;
    int aEvents = 0, bEvents = 0;
    auto a = engine::newRect(&app->stage(), 100, 100, 50, 50);
    auto b = engine::newRect(&app->stage(), 500, 100, 50, 50);
    a->addTouchListener([&](const engine::TouchEvent& e) {
        ++aEvents;
        if (e.phase == P::Began) app->input().setFocus(a, e.id);
        return true;
    });
    b->addTouchListener([&](const engine::TouchEvent& e) {
        ++bEvents;
        if (e.phase == P::Began) app->input().setFocus(b, e.id);
        return true;
    });
    app->touch(P::Began, 100, 100, 1);
    app->touch(P::Began, 500, 100, 2);
    // Neither box reaches (300, 300), so from here on events arrive through focus alone.
    app->touch(P::Moved, 300, 300, 1);
    app->touch(P::Moved, 300, 300, 2);
    app->touch(P::Cancelled, 300, 300, 1);
    EXPECT_EQ(app->input().focus(1), nullptr);
    EXPECT_EQ(app->input().focus(2), b.get());
    app->touch(P::Ended, 300, 300, 2);
    // Began, moved and cancelled for a; began, moved and ended for b.
    EXPECT_EQ(aEvents, 3);
    EXPECT_EQ(bEvents, 3);
}

TEST(Input, RemovingTheTouchedObjectDuringItsListenerIsSafe) {
    testsupport::HeadlessApp app;
    Hits hits;
    auto below = target(&app->stage(), "below", 100, 100, hits);
    auto top = engine::newRect(&app->stage(), 100, 100, 100, 100);
    top->addTouchListener([&](const engine::TouchEvent&) {
        // The local pointers still own both objects after they leave the stage, so the listener
        // can go on using them.
        top->removeSelf();
        below->removeSelf();
        // Not consuming lets the touch carry on downwards, which is what puts the removed object
        // below to the test.
        return false;
    });
    touchAt(*app, hits, 100, 100);
    EXPECT_TRUE(hits.who.empty());  // the removed object below gets nothing
    EXPECT_EQ(app->stage().numChildren(), 1u);  // only the scene layer is left
}

TEST(Input, TapFiresForAShortStillTouchOnly) {
    testsupport::HeadlessApp app;
    int taps = 0;
    auto r = engine::newRect(&app->stage(), 100, 100, 100, 100);
    r->addTapListener([&](const engine::TapEvent&) {
        ++taps;
        return true;
    });
    app->touch(P::Began, 100, 100);
    // A drift of 4 units still counts as a tap.
    app->touch(P::Ended, 104, 100);
    EXPECT_EQ(taps, 1);
    app->touch(P::Began, 100, 100);
    // 140 is still inside the box, which ends at 150, so it is the 40 units of movement that
    // cancel the tap, not leaving the object.
    app->touch(P::Moved, 140, 100);
    app->touch(P::Ended, 140, 100);
    EXPECT_EQ(taps, 1);
}

TEST(Input, KeyListenersStopAtTheFirstThatConsumes) {
    testsupport::HeadlessApp app;
    std::vector<std::string> seen;
    app->input().addKeyListener([&](const engine::KeyEvent& e) {
        seen.push_back("first " + e.keyName);
        // Consumes only the release: the press reaches both listeners and the release stops here,
        // giving three entries.
        return e.phase == engine::KeyEvent::Phase::Up;
    });
    app->input().addKeyListener([&](const engine::KeyEvent& e) {
        seen.push_back("second " + e.keyName);
        return true;
    });
    app->key("back", engine::KeyEvent::Phase::Down);
    app->key("back", engine::KeyEvent::Phase::Up);
    EXPECT_EQ(seen, (std::vector<std::string>{"first back", "second back", "first back"}));
}
