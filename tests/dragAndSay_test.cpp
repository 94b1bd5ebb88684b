// The drag-and-say scene, opened by its name on the real page machinery
// (page frame, page text, narration player), headless: its drag item dragged
// onto its target, and its speech item tapped.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "codes/hostPages.h"
#include "kelpmorBase/narration/soundBasket.h"
#include "kelpmorBase/page/dragHelpers.h"
#include "kelpmorBase/page/pageFrame.h"
#include "kelpmorBase/shell/useJson.h"
#include "kelpmorBase/text/insertText.h"
#include "kelpmorBase/text/insertTextSet.h"
#include "platform/Log.h"
#include "platform/audio/WavWriter.h"
#include "scenes/namedPages.h"
#include "support/page_app.h"

namespace hp = fablorin::hostPages;
using Phase = engine::TouchEvent::Phase;

namespace {

// Writes the page's text and clip before a scene is opened; each test then calls open() once and
// works on the nodes, page variables and audio calls that result.
struct DragAndSay : ::testing::Test, testsupport::PageApp {
    DragAndSay() {
        readyForText();
        // The page's one sentence.
        testsupport::writeFile(docs() + "/text_data/qm_r_b28/insertText_8.json",
                               R"({"fontSize": 23, "gapLeft": 6, "gapTop": 4, "textSource": {)"
                               R"("en": [[{"lines": ["The fox hides."]}]], "ko": [[{"lines": ["fox"]}]],)"
                               R"("ch": [[{"lines": ["fox"]}]], "vn": [[{"lines": ["fox"]}]]}})");
        // Its clip, a second of silence.
        const std::string clip = docs() + "/effect/qm_r_b28/p8_en_1.mp3";
        // The writer opens its file inside this folder, so the folder has to be there first.
        std::filesystem::create_directories(std::filesystem::path(clip).parent_path());
        engine::WavWriter w;
        EXPECT_TRUE(w.open(clip, 8000).ok());
        w.appendSilence(8000);
        EXPECT_TRUE(w.finish().ok());
        // open() goes to the scene by its name, so the named pages are put on the hub beforehand.
        fablorin::installNamedPages(hub);
    }
    // The reading style is set before the scene is entered, because the page is built for it: with
    // To, the items are already done when the page appears.
    void open(fablorin::ReadStyle mode = fablorin::ReadStyle::By) {
        hub.reading.readStyle = mode;
        rt().scenes().gotoScene(hp::kDragAndSayScene);
        rt().advance(1000);  // past the opening lock
        hub.reading.touchAvail = true;
    }
    // Runs before the PageApp base is destroyed, so the scenes are taken down while the runtime
    // they use still exists.
    ~DragAndSay() override { rt().scenes().removeAll(); }

    // Needs the scene to be open. The reference does not keep the node alive: it holds good as
    // long as the scene or someone else owns the node. A missing name throws, which fails the test
    // with that name.
    engine::Node& find(const std::string& name) {
        auto n = rt().scenes().getScene(hp::kDragAndSayScene)->view()->findByName(name, true);
        if (!n) throw std::runtime_error("no " + name);
        return *n;
    }
    // Follows curPage, so after another page is entered it gives that page's variables.
    fablorin::PageVars& vars() { return hub.handOver[hub.reading.curPage].vars; }
    int plays(const std::string& clip) {
        int n = 0;
        // rfind with position 0 matches at the very start, so this counts the calls that begin
        // with "play " and name the clip. The count runs from the start of the test, so it can be
        // compared before and after a tap.
        for (const auto& c : rt().audio().calls()) n += c.rfind("play ", 0) == 0 && c.find(clip) != std::string::npos;
        return n;
    }
};

TEST_F(DragAndSay, TheDragItemDroppedOnItsTargetLandsThereWithItsMarkAndReadsTheSentence) {
    open();
    ASSERT_EQ(rt().scenes().currentName(), hp::kDragAndSayScene);
    engine::Node& cover = find("hitTest_box_cover_1");
    engine::Node& box = find(hp::kDragBox);
    const engine::Node& target = find(hp::kDragTarget);
    EXPECT_FALSE(target.isVisible);
    // Copied, because cover is a reference to the live node and its position changes during the
    // drag.
    const float x0 = cover.x, y0 = cover.y;
    rt().touch(Phase::Began, x0, y0);
    // Twenty moves 50 ms apart make a drag of one second; at i = 10 the finger is halfway.
    for (int i = 1; i <= 20; ++i) {
        rt().advance(50);
        rt().touch(Phase::Moved, x0 + (target.x - x0) * i / 20, y0 + (target.y - y0) * i / 20);
    }
    // Time for the cover, which trails the finger, to reach it: the drop is judged by where the
    // cover is.
    rt().advance(300);
    // Capturing starts before the release, since the release is what makes the answer be checked.
    engine::LogCapture log;
    rt().touch(Phase::Ended, target.x, target.y);
    rt().advance(1500);
    EXPECT_TRUE(log.contains("check_answer : 1 on 1"));
    EXPECT_NEAR(cover.x, target.x, 1);
    EXPECT_NEAR(box.x, target.x, 1);
    EXPECT_NEAR(box.y, target.y, 1);
    EXPECT_FALSE(cover.isVisible);
    ASSERT_EQ(vars().emitters.size(), 1u);
    // Exact, unlike the cover and box above: the mark is put at the target's own position, while
    // those two arrive by a spring.
    EXPECT_EQ(vars().emitters[0]->x, target.x);
    EXPECT_EQ(plays("p8_en_1.mp3"), 1);
}

TEST_F(DragAndSay, ATapOnTheSpeechItemPopsItsPictureAndReadsItsLineASecondLater) {
    open();
    engine::Node& picture = find(hp::kSayPicture);
    ASSERT_FALSE(vars().all_texts.empty());
    engine::Node& line = *vars().all_texts.front();
    EXPECT_EQ(picture.alpha, 0);
    EXPECT_EQ(line.alpha, 0);
    const engine::Node& area = find(hp::kSayArea);
    rt().touch(Phase::Began, area.x, area.y);
    rt().touch(Phase::Ended, area.x, area.y);
    rt().advance(900);
    // At 900 ms the picture is nearly in but the sentence has not begun; by 1900 ms it has been
    // read once.
    EXPECT_EQ(plays("p8_en_1.mp3"), 0);
    EXPECT_GT(picture.alpha, 0.9f);
    rt().advance(1000);
    EXPECT_EQ(plays("p8_en_1.mp3"), 1);
    EXPECT_EQ(picture.alpha, 1);
    EXPECT_GT(line.alpha, 0.9f);
    // A second tap does nothing.
    rt().advance(2000);
    rt().touch(Phase::Began, area.x, area.y);
    rt().touch(Phase::Ended, area.x, area.y);
    // Longer than the one-second delay, so a second reading would have been counted by now.
    rt().advance(2000);
    EXPECT_EQ(plays("p8_en_1.mp3"), 1);
}

TEST_F(DragAndSay, ReadToMeShowsBothItemsDoneAndNothingToDrag) {
    open(fablorin::ReadStyle::To);
    const engine::Node& cover = find("hitTest_box_cover_1");
    const engine::Node& box = find(hp::kDragBox);
    const engine::Node& target = find(hp::kDragTarget);
    EXPECT_FALSE(cover.isVisible);
    EXPECT_EQ(box.x, target.x);
    EXPECT_EQ(box.y, target.y);
    EXPECT_FALSE(find(hp::kSayArea).isVisible);
    EXPECT_EQ(find(hp::kSayPicture).alpha, 1);
    EXPECT_FALSE(find(std::string(hp::kSayPicture) + "c").isVisible);
    engine::LogCapture log;
    // Pressed where the box now rests, so a drag item still taking touches would log its answer
    // check.
    rt().touch(Phase::Began, target.x, target.y);
    rt().touch(Phase::Ended, target.x, target.y);
    rt().advance(1500);
    EXPECT_FALSE(log.contains("check_answer"));
    EXPECT_TRUE(vars().emitters.empty());
}

}  // namespace

// A left page's operations go with it: its speech item, still held somewhere and touched
// after the leave, reads nothing and schedules nothing (and does not crash).
TEST_F(DragAndSay, TheSpeechItemOfALeftPageDoesNothing) {
    open();
    // Kept, because entering page 4 changes curPage and the left page's functions are looked up by
    // this number.
    const int n = hub.reading.curPage;
    // A shared pointer keeps the node alive after its scene has gone, so it can still be touched
    // below.
    const engine::NodePtr area = find(hp::kSayArea).shared_from_this();
    ASSERT_TRUE(hub.handOver[n].funcs.call_text);
    enter(4);
    ASSERT_EQ(rt().scenes().currentName(), "page_4");
    // Left from inside one of them, they still run until the frame is over.
    EXPECT_TRUE(hub.handOver[n].funcs.call_text);
    // One frame is enough for the left page's functions to be emptied.
    rt().frame();
    EXPECT_FALSE(hub.handOver[n].funcs.call_text);
    EXPECT_FALSE(hub.handOver[n].funcs.call_ment);

    engine::TouchEvent e;
    // Start and current point are the same: a tap without movement.
    e.x = area->x, e.y = area->y, e.xStart = e.x, e.yStart = e.y;
    e.target = area.get();
    // Sent to the node itself, as a touch injected into the runtime would go to the page now
    // shown.
    area->dispatchTouch(e);
    EXPECT_FALSE(hub.timerStash.has("sayThis_timer_1"));
    // Well past the one-second delay, so a reading scheduled by the touch would have happened.
    rt().advance(3000);
    EXPECT_EQ(plays("p8_en_1.mp3"), 0);
}
