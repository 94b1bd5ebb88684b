// Drag items on a tiny page, dragged by injected touches through the real
// touch listener, with a test animator that runs the spring.
#include <gtest/gtest.h>

#include <cmath>

#include "kelpmorBase/animation/aniTouchData.h"
#include "kelpmorBase/page/commonFuncs_touch.h"
#include "kelpmorBase/page/dragHelpers.h"
#include "support/frame_fakes.h"
#include "kelpmorBase/animation/stepAnimator.h"

using testsupport::FrameApp;
using Phase = engine::TouchEvent::Phase;

namespace {

constexpr int kPage = 6;  // book 1's page 5

// Two drag items with their targets and following groups. The page is built by the script when it
// is entered, so what a test wants different, such as box2At, has to be set before open().
struct Drag : ::testing::Test {
    testsupport::TempDir resources;
    // Members are initialised in declaration order: the folder, then this file, then the FrameApp
    // that is given the folder's path. The comma expression runs the write and leaves true in the
    // bool, which serves no other purpose.
    bool emitterFile = (testsupport::writeFile(resources.file("emitter_mark.json"), R"({"maxParticles": 20})"), true);
    FrameApp a{resources.path()};
    fablorin::Hub& hub = a.hub;
    std::shared_ptr<testsupport::TestAnimator> animator = std::make_shared<testsupport::TestAnimator>(hub);
    std::shared_ptr<fablorin::dragData> data;
    std::vector<std::shared_ptr<engine::Rect>> boxes, targets;
    std::vector<std::shared_ptr<engine::Group>> groups;
    // The numbers handed to call_ment, in order; it stands in for the narration.
    std::vector<int> said;
    engine::Vec2 box2At{600, 400};

    void SetUp() override {
        a.openBook(1);
        a.script = [this](fablorin::Hub& h, fablorin::PageState& s, fablorin::PageObjects& objects, int N,
                          engine::Group& view) {
            // The script is called for other pages too; those get no drag items.
            if (N != kPage) return;
            // New on each entry, so a test that opens the page twice does not see the first
            // visit's covers.
            data = std::make_shared<fablorin::dragData>();
            boxes = {engine::newRect(&view, 300, 400, 120, 120), engine::newRect(&view, box2At.x, box2At.y, 120, 120)};
            targets = {engine::newRect(&view, 900, 200, 80, 80), engine::newRect(&view, 900, 600, 80, 80)};
            groups.clear();
            for (int i = 3; i <= 4; ++i) {
                auto g = engine::newGroup(&view);
                // The names ani_3G and ani_4G go with before_group_howMany = 2 below: item 1 is
                // followed by group 1 + 2 = 3, item 2 by group 4.
                g->name = "ani_" + std::to_string(i) + "G";
                engine::newText(g.get(), "line", 300, 480, 0, "", 20);
                objects[g->name] = g;
                groups.push_back(g);
            }
            data->hitTest_box = {boxes[0], boxes[1]};
            data->hitTest_targets = {targets[0], targets[1]};
            // Landing item 1 calls call_ment(5), landing item 2 calls call_ment(6).
            data->hitTest_text = {5, 6};
            data->before_group_howMany = 2;
            // Set before dragItems is given the functions, so that a landing is recorded here.
            s.funcs.call_ment = [this](int n) { said.push_back(n); };
            fablorin::commonFuncs::dragItems(h, s.vars, s.funcs, objects, animator, data);
        };
    }
    void open(const std::string& readStyle = "by") {
        // value() throws on a name that is no reading style, so a misspelt mode fails the test.
        // The style has to be set before the page is entered, as dragItems places the items by it.
        hub.reading.readStyle = fablorin::readStyleNames.parse(readStyle).value();
        a.enter(kPage, kPage - 1);
        a.settle();
    }
    // Items are counted from 1 as in their names, the vector from 0; at() throws when the page has
    // not made that cover.
    std::shared_ptr<engine::Rect> cover(int i) { return data->hitTest_box_cover.at(i - 1); }
    // Presses at from, moves to `to` in 20 steps of 50 ms, releases there.
    void drag(engine::Vec2 from, engine::Vec2 to) {
        a.rt().touch(Phase::Began, from.x, from.y);
        // From (300, 400) to (900, 200) each step is 30 px right and 10 px up.
        for (int i = 1; i <= 20; ++i) {
            a.rt().advance(50);
            a.rt().touch(Phase::Moved, from.x + (to.x - from.x) * i / 20, from.y + (to.y - from.y) * i / 20);
        }
        // The spring trails the finger; this pause lets the cover catch up before the drop is
        // tested.
        a.rt().advance(300);
        a.rt().touch(Phase::Ended, to.x, to.y);
    }
    std::size_t marks() { return a.vars().emitters.size(); }
};

// A tolerance of 0 asks for the exact position, for nodes that were placed or never moved; the
// default of 1 is for those a spring has brought to rest.
void expectAt(const engine::Node& n, float x, float y, float tolerance = 1) {
    EXPECT_NEAR(n.x, x, tolerance) << n.name;
    EXPECT_NEAR(n.y, y, tolerance) << n.name;
}

TEST_F(Drag, CoversLieOverTheirBoxesAndTheTargetsAreHidden) {
    open();
    for (int i = 1; i <= 2; ++i) {
        auto c = cover(i);
        EXPECT_EQ(c->name, "hitTest_box_cover_" + std::to_string(i));
        EXPECT_FLOAT_EQ(c->alpha, 0.01f);
        EXPECT_FLOAT_EQ(c->width, 120);
        expectAt(*c, boxes[i - 1]->x, boxes[i - 1]->y, 0);
        EXPECT_EQ(c->parent(), a.vars().g_textBox.get());
        EXPECT_EQ(boxes[i - 1]->parent(), a.vars().g_textBox.get());
        EXPECT_FALSE(targets[i - 1]->isVisible);
        // The target's hitNum and the cover's dragNum are equal for a matching pair.
        EXPECT_EQ(targets[i - 1]->ensureExt<fablorin::DragItemState>().hitNum, i);
        EXPECT_EQ(c->ensureExt<fablorin::DragItemState>().dragNum, i);
        EXPECT_EQ(c->ensureExt<fablorin::DragItemState>().follow_item.lock(), groups[i - 1]);
    }
    // Boxes at the back of the text group, covers on top.
    engine::Group& g = *a.vars().g_textBox;
    // A lower index is further back. Both boxes lie behind even the first cover, so no box hides a
    // cover.
    EXPECT_LT(g.indexOf(boxes[0].get()), g.indexOf(cover(1).get()));
    EXPECT_LT(g.indexOf(boxes[1].get()), g.indexOf(cover(1).get()));
}

TEST_F(Drag, DroppedOnItsOwnTargetTheItemSpringsOntoItShowsTheMarkAndReadsItsSentence) {
    open();
    auto c = cover(1);
    drag({300, 400}, {900, 200});
    a.rt().advance(1500);
    expectAt(*c, 900, 200);
    expectAt(*boxes[0], 900, 200);
    // The group starts at (0, 0) and takes the cover's shift, not its position: 900 - 300 = 600
    // and 200 - 400 = -200.
    expectAt(*groups[0], 600, -200);  // moved as far as the cover
    EXPECT_EQ(said, (std::vector<int>{5}));
    ASSERT_EQ(marks(), 1u);
    expectAt(*a.vars().emitters[0], 900, 200, 0);
    EXPECT_EQ(a.vars().emitters[0]->parent(), a.vars().g_emitter.get());
    EXPECT_FALSE(c->isVisible);
    EXPECT_FALSE(c->ensureExt<fablorin::AniTouchState>().touchAvail);
    // The other item stayed home.
    expectAt(*cover(2), box2At.x, box2At.y, 0);

    // A landed item takes no further touch (a vertical drag: the page does not turn).
    a.rt().advance(1100);
    // Over a second has passed since the last press, so it is the landing that refuses this one
    // and not the one-second limit between presses.
    drag({900, 200}, {900, 500});
    a.rt().advance(1500);
    expectAt(*c, 900, 200);
    EXPECT_EQ(said.size(), 1u);
    EXPECT_EQ(a.shownPage(), kPage);
}

TEST_F(Drag, DroppedAnywhereElseTheItemSpringsHome) {
    open();
    auto c = cover(1);
    drag({300, 400}, {900, 600});  // the other item's target
    a.rt().advance(200);
    // 200 ms after the release it is still over 100 px from home: it travels back and does not
    // jump.
    EXPECT_GT(c->x, 400);  // still on its way back
    a.rt().advance(1500);
    expectAt(*c, 300, 400);
    expectAt(*boxes[0], 300, 400);
    expectAt(*groups[0], 0, 0);
    EXPECT_TRUE(said.empty());
    EXPECT_EQ(marks(), 0u);
    EXPECT_TRUE(c->isVisible);
}

TEST_F(Drag, TheDropIsTestedWhereTheSpringHasCarriedTheCover) {
    open();
    auto c = cover(1);
    // A quick throw: released over the target before the cover has caught up.
    a.rt().touch(Phase::Began, 300, 400);
    a.rt().advance(50);
    a.rt().touch(Phase::Moved, 600, 300);
    a.rt().advance(50);
    a.rt().touch(Phase::Moved, 900, 200);
    // No time passes between the last move and the release, so the spring has had just 50 ms, and
    // those towards (600, 300): the finger is on the target but the cover is not.
    a.rt().touch(Phase::Ended, 900, 200);
    a.rt().advance(1500);
    expectAt(*c, 300, 400);
    EXPECT_TRUE(said.empty());
}

TEST_F(Drag, ATapOnACoverAlreadyOverItsTargetLandsIt) {
    // Positions are centres, so the box covers 820 to 940 across and 520 to 640 down, with the
    // whole of target 2 (860 to 940, 560 to 640) inside it. Set before open(), as the script reads
    // it while building the page.
    box2At = {880, 580};  // overlapping target 2
    open();
    auto c = cover(2);
    a.rt().touch(Phase::Began, 880, 580);
    a.rt().touch(Phase::Ended, 880, 580);
    // No time is advanced after the release: the landing is decided while the touch is handled.
    EXPECT_EQ(said, (std::vector<int>{6}));
    EXPECT_FALSE(c->isVisible);
    EXPECT_EQ(marks(), 1u);
    // With no move the spring never ran: nothing moves.
    a.rt().advance(1500);
    // Still 20 px off the target's centre in both directions.
    expectAt(*c, 880, 580, 0);
    expectAt(*boxes[1], 880, 580, 0);
}

TEST_F(Drag, ASecondPressWithinASecondIsRefused) {
    open();
    auto c = cover(1);
    a.rt().touch(Phase::Began, 300, 400);
    a.rt().touch(Phase::Ended, 300, 400);
    a.rt().advance(500);
    drag({300, 400}, {700, 400});  // pressed 500 ms after the last accepted press
    a.rt().advance(1500);
    expectAt(*c, 300, 400);
}

TEST_F(Drag, OutsideReadByMyselfTheItemsStartOnTheirTargetsAndCannotBeDragged) {
    // Both modes run in one test, so the second pass enters the page again with new boxes, covers
    // and groups.
    for (const char* mode : {"to", "auto"}) {
        SCOPED_TRACE(mode);
        open(mode);
        for (int i = 1; i <= 2; ++i) {
            expectAt(*cover(i), targets[i - 1]->x, targets[i - 1]->y, 0);
            EXPECT_FALSE(cover(i)->isVisible);
            expectAt(*boxes[i - 1], targets[i - 1]->x, targets[i - 1]->y, 0);
        }
        expectAt(*groups[0], 600, -200, 0);
        // Item 2 goes from (600, 400) to (900, 600), so its group is shifted by (300, 200).
        expectAt(*groups[1], 300, 200, 0);
        drag({900, 200}, {900, 500});
        a.rt().advance(1500);
        expectAt(*cover(1), 900, 200, 0);
        EXPECT_EQ(a.shownPage(), kPage);
        EXPECT_TRUE(said.empty());
        EXPECT_EQ(marks(), 0u);
    }
}

TEST_F(Drag, TheFollowTickEndsWithThePage) {
    open();
    ASSERT_TRUE(hub.timerStash.has("followsID"));
    // The handle is taken before leaving, so the timer itself can be asked about even if its name
    // is gone from the stash.
    const engine::TimerHandle follow = hub.timerStash.get("followsID");
    a.enter(kPage + 1, kPage);
    EXPECT_FALSE(a.rt().timers().isActive(follow));
}

TEST(PlanetDrag, TheObjectKeepsThePointWhereItWasGrabbed) {
    FrameApp a;
    a.openBook(1);
    auto animator = std::make_shared<testsupport::TestAnimator>(a.hub);
    std::shared_ptr<engine::Rect> item;
    a.script = [&](fablorin::Hub& h, fablorin::PageState& s, fablorin::PageObjects&, int, engine::Group&) {
        item = engine::newRect(s.vars.g_items.get(), 300, 400, 100, 100);
        item->name = "item";
        fablorin::commonFuncs::planet_drag(animator, *item);
        // The listener holds its own share of the animator; the hub is held by reference and
        // belongs to the FrameApp, declared first and so destroyed last.
        item->addTouchListener([&h, animator](const engine::TouchEvent& e) {
            return fablorin::commonFuncs::aniTouch(h, e, animator);
        });
    };
    a.enter(6, 5);
    a.settle();
    a.rt().touch(Phase::Began, 320, 380);  // 20 px right of and above the centre
    const fablorin::DragItemState& dDrag = item->ensureExt<fablorin::DragItemState>();
    const fablorin::StepAnimatorState& dAnim = item->ensureExt<fablorin::StepAnimatorState>();
    // The offset is the item's centre less the finger: 300 - 320 = -20 and 400 - 380 = 20.
    EXPECT_FLOAT_EQ(dDrag.forceStartX, -20);
    EXPECT_FLOAT_EQ(dDrag.forceStartY, 20);
    EXPECT_TRUE(dAnim.blockR && dAnim.blockA && dAnim.blockXS && dAnim.blockYS);
    // Finger plus offset: 320 - 20 = 300, where the item already is.
    EXPECT_FLOAT_EQ(dAnim.target_forceX, 300);  // no jump at the press
    a.rt().advance(20);
    EXPECT_FLOAT_EQ(item->x, 300);
    a.rt().touch(Phase::Moved, 520, 380);
    EXPECT_EQ(dAnim.status, fablorin::AnimatorStatus::Force);
    EXPECT_DOUBLE_EQ(dAnim.speed_force, 0.3);
    EXPECT_DOUBLE_EQ(dAnim.delay_force, 30);
    a.rt().touch(Phase::Ended, 520, 380);
    a.rt().advance(1000);
    // After the release it settles at the last goal.
    EXPECT_NEAR(item->x, 500, 0.5);
    EXPECT_NEAR(item->y, 400, 0.5);
}

}  // namespace
