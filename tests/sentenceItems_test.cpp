// Choice buttons, speech items and objects appearing in turn, on a tiny
// page with the test animator and the fake narration player.
#include <gtest/gtest.h>

#include "kelpmorBase/animation/aniTouchData.h"
#include "kelpmorBase/text/textLines.h"
#include "kelpmorBase/text/sentenceItems.h"
#include "support/frame_fakes.h"

using testsupport::FrameApp;
using Phase = engine::TouchEvent::Phase;

namespace {

constexpr int kPage = 6;

struct Items : ::testing::Test {
    FrameApp a;
    fablorin::Hub& hub = a.hub;
    std::shared_ptr<testsupport::TestAnimator> animator = std::make_shared<testsupport::TestAnimator>(hub);
    // Read when the page is entered, not when the script is stored, so a test may assign it after
    // SetUp but must do so before it enters the page.
    std::function<void(fablorin::PageState&, fablorin::PageObjects&, engine::Group&)> build;

    void SetUp() override {
        a.openBook(1);
        // Builds only on kPage. A test that leaves for another page gets none of these objects
        // there.
        a.script = [this](fablorin::Hub&, fablorin::PageState& s, fablorin::PageObjects& objects, int N,
                          engine::Group& view) {
            if (N == kPage && build) build(s, objects, view);
        };
    }
    void open(const std::string& readStyle = "by") {
        // The style is set before the page is entered, since sayThis lays the page out differently
        // for each style while it is being built.
        hub.reading.readStyle = fablorin::readStyleNames.parse(readStyle).value();
        a.enter(kPage, kPage - 1);
        a.settle();
    }
    // Both phases are sent with no frame in between, so anything the tap schedules waits until the
    // test moves time on. The touch lands at the node's own x and y.
    void tap(const engine::Node& n) {
        a.rt().touch(Phase::Began, n.x, n.y);
        a.rt().touch(Phase::Ended, n.x, n.y);
    }
};

// ---- chooseBox ----

struct Choose : Items {
    std::shared_ptr<fablorin::chooseButtons> set;
    void SetUp() override {
        Items::SetUp();
        build = [this](fablorin::PageState& s, fablorin::PageObjects&, engine::Group& view) {
            set = std::make_shared<fablorin::chooseButtons>();
            for (int i = 0; i < 3; ++i) set->buttons.push_back(engine::newRect(&view, 300 + 200.0f * i, 600, 100, 60));
            // Runs parallel to buttons and pages: button 2 reads sentences 3 to 3 in "ko" from
            // page entry 4, and button 3 reads 1 to 4 from page entry 9.
            set->start_ends = {{1, 2, ""}, {3, 3, "ko"}, {1, 4, ""}};
            set->pages = {4, 4, 9};
            fablorin::commonFuncs::chooseBox(hub, s.vars, s.funcs, set);
            for (const auto& b : set->buttons)
                b->addTouchListener([&s](const engine::TouchEvent& e) {
                    // Passes on only the end of a touch, so one tap chooses once.
                    if (e.phase == Phase::Ended) s.funcs.choose_button(e);
                    return true;
                });
        };
        open();
    }
    // Collects every button's alpha, so a comparison also proves that the other buttons are dim.
    std::vector<float> alphas() const {
        std::vector<float> out;
        for (const auto& b : set->buttons) out.push_back(b->alpha);
        return out;
    }
};

TEST_F(Choose, ButtonsStartDimInTheTextGroupWithTheirNumbers) {
    EXPECT_EQ(alphas(), (std::vector<float>{0.5f, 0.5f, 0.5f}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(set->buttons[i]->parent(), a.vars().g_textBox.get());
        // Numbers count from 1, while the vector counts from 0.
        EXPECT_EQ(set->buttons[i]->ensureExt<fablorin::SentenceButton>().num, i + 1);
        EXPECT_TRUE(set->buttons[i]->ensureExt<fablorin::AniTouchState>().haveAni);
    }
}

TEST_F(Choose, TheChosenButtonIsLitWhileItsRangeIsReadAndASecondChoiceTakesOver) {
    tap(*set->buttons[1]);
    EXPECT_EQ(alphas(), (std::vector<float>{0.5f, 1, 0.5f}));
    ASSERT_EQ(a.narration->reads.size(), 1u);
    EXPECT_EQ(a.narration->reads[0].k, 4);
    EXPECT_EQ(a.narration->reads[0].range.startPoint, 3);
    EXPECT_EQ(a.narration->reads[0].range.lanPoint, "ko");

    // Tapped while the first choice is still lit: the earlier button has to dim in the same step,
    // without waiting for its reading to end.
    tap(*set->buttons[2]);
    EXPECT_EQ(alphas(), (std::vector<float>{0.5f, 0.5f, 1}));
    EXPECT_EQ(a.narration->reads.back().k, 9);
    EXPECT_EQ(a.narration->reads.back().range.endPoint, 4);

    // The narration player's reset (end of the range, a touched sentence line) dims it.
    ASSERT_TRUE(hub.ops.comeAlongAct);
    hub.ops.comeAlongAct();
    EXPECT_EQ(alphas(), (std::vector<float>{0.5f, 0.5f, 0.5f}));
}

// ---- sayThis ----

struct Say : Items {
    std::vector<std::shared_ptr<engine::Rect>> pictures, areas, markers;
    std::vector<std::shared_ptr<engine::Text>> lines, companions;
    std::vector<std::shared_ptr<engine::Rect>> covers;
    void SetUp() override {
        Items::SetUp();
        build = [this](fablorin::PageState& s, fablorin::PageObjects& objects, engine::Group& view) {
            // A test may open the page more than once, and each entry builds it again. Without
            // clearing, indexes 0 and 1 would still mean the objects of the earlier build.
            pictures.clear(), areas.clear(), markers.clear(), lines.clear(), companions.clear(), covers.clear();
            fablorin::sayItems items;
            for (int i = 1; i <= 2; ++i) {
                auto p = engine::newRect(&view, 300.0f * i, 300, 100, 100);
                p->name = "item_03_0" + std::to_string(i);
                // Lies 30 px right of and 40 px below the picture's centre. It is found through
                // objects by the picture's name with a "c" added, so the two names have to match.
                auto m = engine::newRect(&view, 300.0f * i + 30, 340, 4, 4);
                m->name = p->name + "c";
                objects[p->name] = p;
                objects[m->name] = m;
                // Touch areas lie in a layer group, above the frame's swipe catcher.
                auto area = engine::newRect(s.vars.g_items.get(), 300.0f * i, 300, 140, 140);
                auto line = engine::newText(&view, "sentence", 300.0f * i, 500, 0, "", 20);
                line->name = "text_" + std::to_string(i) + "_en";
                auto cover = engine::newRect(&view, line->x, line->y, 120, 30);
                // Lets the cover be touched even when it is not drawn.
                cover->isHitTestable = true;
                line->ensureExt<fablorin::SentenceLine>().haveCover = cover;
                pictures.push_back(p), markers.push_back(m), areas.push_back(area), lines.push_back(line),
                    covers.push_back(cover);
                items.moveItems.push_back(p);
                items.touchItems.push_back(area);
                items.textItems.push_back(line);
            }
            auto companion = engine::newText(&view, "more", 300, 540, 0, "", 20);
            companion->name = "text_3_en";
            auto ccover = engine::newRect(&view, 300, 540, 120, 30);
            companion->ensureExt<fablorin::SentenceLine>().haveCover = ccover;
            // Only the first line has a companion. Its cover is pushed last, so covers[2] belongs
            // to it, while covers[0] and covers[1] belong to the lines.
            lines[0]->ensureExt<fablorin::SentenceLine>().with = {companion};
            companions.push_back(companion);
            covers.push_back(ccover);
            items.nums = {4, 7};
            fablorin::commonFuncs::sayThis(hub, s.vars, s.funcs, objects, animator, items);
            for (const auto& area : areas)
                area->addTouchListener([&s](const engine::TouchEvent& e) {
                    if (e.phase == Phase::Began) s.funcs.call_text(e);
                    return true;
                });
        };
    }
    // Counts the "pop" animations started for this name with exactly this delay, so a result of 1
    // also rules out a repeat.
    int goes(const std::string& name, double delay) const {
        int n = 0;
        for (const auto& g : animator->goes) n += g.name == name && g.stream == "pop" && g.delay == delay;
        return n;
    }
};

TEST_F(Say, ReadByMyselfHidesEverythingUntilATapPopsThePictureAndReadsALineASecondLater) {
    open("by");
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(pictures[i]->alpha, 0);
        EXPECT_FLOAT_EQ(pictures[i]->xScale, 0.1f);
        EXPECT_FALSE(markers[i]->isVisible);
        // Pivoted about its marker, standing on it.
        EXPECT_FLOAT_EQ(pictures[i]->x, markers[i]->x);
        // The marker is 30 px right of the centre of a 100 px wide picture: 0.5 + 30 / 100 = 0.8.
        // Moving the anchor and x together keeps the picture where it was laid out.
        EXPECT_FLOAT_EQ(pictures[i]->anchorX, 0.8f);
        // Almost invisible, yet the area still has to receive the tap below.
        EXPECT_FLOAT_EQ(areas[i]->alpha, 0.01f);
        EXPECT_EQ(lines[i]->alpha, 0);
        EXPECT_FALSE(covers[i]->isVisible);
        EXPECT_EQ(lines[i]->parent(), a.vars().g_textBox.get());
    }
    EXPECT_EQ(companions[0]->name, "itemWith_1_1");
    EXPECT_EQ(companions[0]->alpha, 0);

    // Taken before the tap, so the one-second delay is measured from the tap itself.
    const double t0 = a.rt().now();
    tap(*areas[0]);
    EXPECT_EQ(goes("item_03_01", 0), 1);
    EXPECT_EQ(goes("text_1_en", 1000), 1);
    EXPECT_EQ(goes("itemWith_1_1", 1000), 1);
    // The covers show at once on the tap, though the text they belong to comes a second later.
    EXPECT_TRUE(covers[0]->isVisible);
    EXPECT_TRUE(covers[2]->isVisible);
    a.rt().frame();
    EXPECT_EQ(pictures[0]->alpha, 1);  // popped up at once
    while (a.rt().now() + engine::Runtime::kFrameMs < t0 + 1000) a.rt().frame();
    // The loop above stops one frame short of a full second, so nothing may have been read yet.
    // The single frame that follows crosses the mark and has to start both the reading and the
    // line.
    EXPECT_TRUE(a.narration->reads.empty());
    EXPECT_EQ(lines[0]->alpha, 0);
    a.rt().frame();
    ASSERT_EQ(a.narration->reads.size(), 1u);
    EXPECT_EQ(a.narration->reads[0].k, 0);  // this page's sentence, highlighted
    EXPECT_EQ(a.narration->reads[0].range.startPoint, 4);
    EXPECT_EQ(a.narration->reads[0].range.endPoint, 4);
    EXPECT_EQ(lines[0]->alpha, 1);
    EXPECT_EQ(lines[1]->alpha, 0);

    // A second tap on the same area does nothing.
    a.rt().advance(1500);
    tap(*areas[0]);
    a.rt().advance(1500);
    EXPECT_EQ(a.narration->reads.size(), 1u);
    EXPECT_EQ(goes("item_03_01", 0), 1);
}

TEST_F(Say, WhileMenuShowRockIsSetATapDoesNothingAndTheAreaStillWorksAfterwards) {
    open("by");
    hub.reading.menuShow_rock = true;
    tap(*areas[1]);
    // Longer than the one-second delay, so a reading wrongly scheduled by the ignored tap would
    // have shown up by now.
    a.rt().advance(1500);
    EXPECT_TRUE(a.narration->reads.empty());
    EXPECT_TRUE(animator->goes.empty());
    hub.reading.menuShow_rock = false;
    // The ignored tap must not have used up the area, which answers only once.
    tap(*areas[1]);
    a.rt().advance(1100);
    ASSERT_EQ(a.narration->reads.size(), 1u);
    EXPECT_EQ(a.narration->reads[0].range.startPoint, 7);
}

TEST_F(Say, AReadingScheduledByATapDoesNotStartAfterThePageIsLeft) {
    open("by");
    tap(*areas[0]);
    // Half of the one-second delay. The page is left with the reading still pending, and the 1500
    // ms afterwards run well past the time it was due.
    a.rt().advance(500);
    a.enter(kPage + 1, kPage);
    a.rt().advance(1500);
    EXPECT_TRUE(a.narration->reads.empty());
}

TEST_F(Say, ReadToMeAndAutoPlayShowEverythingAsLaidOutAndHideTheAreas) {
    for (const char* mode : {"to", "auto"}) {
        SCOPED_TRACE(mode);
        open(mode);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(pictures[i]->alpha, 1);
            EXPECT_FLOAT_EQ(pictures[i]->xScale, 1);
            // The pictures keep their laid-out x of 300 and 600 and are not moved onto their
            // markers, which happens only in the "by" style.
            EXPECT_FLOAT_EQ(pictures[i]->x, 300.0f * (i + 1));
            EXPECT_FALSE(markers[i]->isVisible);
            EXPECT_FALSE(areas[i]->isVisible);
            EXPECT_EQ(lines[i]->alpha, 1);
            EXPECT_TRUE(covers[i]->isVisible);
            EXPECT_EQ(lines[i]->parent(), a.vars().g_textBox.get());
        }
        EXPECT_TRUE(animator->goes.empty());
        // call_ment still reads one sentence of the page.
        a.state().funcs.call_ment(2);
        // The argument is the sentence number itself, not an index into nums, which holds 4 and 7
        // here.
        EXPECT_EQ(a.narration->reads.back().range.startPoint, 2);
    }
}

// ---- sayThis_empty ----

TEST_F(Items, NamedObjectsAppearOneASecondFromTheirBottomRightCorner) {
    std::vector<std::shared_ptr<engine::Rect>> objs;
    build = [&](fablorin::PageState& s, fablorin::PageObjects& objects, engine::Group& view) {
        objs.clear();
        std::vector<std::string> names;
        for (int i = 1; i <= 3; ++i) {
            auto r = engine::newRect(&view, 200.0f * i, 300, 100, 60);
            r->name = "item_0" + std::to_string(i);
            objects[r->name] = r;
            // Placed at (0, 0) on purpose for the checks below: the pivot comes from the object's
            // own corner, so this marker must have no effect on it.
            auto m = engine::newRect(&view, 0, 0, 2, 2);
            objects[r->name + "c"] = m;
            objs.push_back(r);
            names.push_back(r->name);
        }
        // A name that is not in objects has to be passed over without upsetting the others.
        names.push_back("no_such_object");
        fablorin::commonFuncs::sayThis_empty(hub, s.vars, objects, names);
    };
    // The page is entered directly and not through open(), so that its settling does not come
    // between this time and the first checks.
    const double t0 = a.rt().now();
    hub.reading.readStyle = fablorin::ReadStyle::By;
    a.enter(kPage, kPage - 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(objs[i]->parent(), a.vars().g_items.get());
        EXPECT_FLOAT_EQ(objs[i]->anchorX, 1);
        // The bottom right corner of a 100 by 60 object centred at (200, 300) is (250, 330), so
        // the object grows from there, starting at half size.
        EXPECT_FLOAT_EQ(objs[i]->x, 200.0f * (i + 1) + 50);
        EXPECT_FLOAT_EQ(objs[i]->y, 330);
        EXPECT_FLOAT_EQ(objs[i]->xScale, 0.5f);
    }
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Object 1 is due 1000 ms after entry, object 2 after 2000 and object 3 after 3000. Each
        // is checked one frame before its time and again 50 ms later, when the next one must still
        // be hidden.
        const double at = t0 + 1000.0 * (i + 1);
        while (a.rt().now() + engine::Runtime::kFrameMs < at) a.rt().frame();
        EXPECT_EQ(objs[i]->alpha, 0);
        a.rt().advance(50);
        EXPECT_GT(objs[i]->alpha, 0);
        if (i < 2) {
            EXPECT_EQ(objs[i + 1]->alpha, 0);
        }
    }
    // Gives the last object, which has only just begun to appear, time to reach full alpha and
    // size.
    a.rt().advance(1200);
    for (const auto& o : objs) {
        EXPECT_FLOAT_EQ(o->alpha, 1);
        EXPECT_FLOAT_EQ(o->xScale, 1);
    }
}

}  // namespace
