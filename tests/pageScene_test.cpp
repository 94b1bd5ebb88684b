// The page-scene template on the real runtime: what create builds from a
// page's layout, what show picks and runs, what hide cleans up.
#include <gtest/gtest.h>

#include <algorithm>

#include "kelpmorBase/page/pageImage.h"
#include "platform/Log.h"
#include "support/page_app.h"

using fablorin::LayoutEntry;
using testsupport::PageApp;

namespace {

// For a path without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole string
// is returned.
std::string fileName(const engine::Image& image) { return image.file.substr(image.file.find_last_of('/') + 1); }

}  // namespace

class PageSceneTest : public ::testing::Test, public PageApp {
protected:
    // Leave the pages while what the tests' hooks capture still lives.
    void TearDown() override { rt().scenes().removeAll(); }
    // Counters for hooks placed in hub.ops. They are members because removing the scenes in
    // TearDown can run those hooks again, when a test's locals are already gone.
    int narration = 0, retell = 0;
};

TEST_F(PageSceneTest, EnteringAPageBuildsItsLayoutObjectsInOrderUnderThePageScripts) {
    // (The retell page's script moves its pictures into its own groups, and the home
    // page's script its shelf objects: see the retell and shelf tests.)
    const std::vector<int> pages = {4, 15, 17, 328, 364};
    pictures(pages);
    for (int n : pages) {
        enter(n);
        ASSERT_EQ(current(), "page_" + std::to_string(n));
        const fablorin::PageLayout layout = fablorin::pageLayouts::forPage(n);
        engine::Group& v = view(n);
        // The layout's pictures come first and the script's groups after them, so the index of an
        // entry is also the index of its child.
        ASSERT_EQ(v.numChildren(), layout.entries.size() + (n == 1 ? 6 : 5)) << "page " << n;
        for (std::size_t i = 0; i < layout.entries.size(); ++i) {
            const LayoutEntry& e = layout.entries[i];
            SCOPED_TRACE("page " + std::to_string(n) + " " + e.name);
            auto image = std::dynamic_pointer_cast<engine::Image>(v.child(i));
            ASSERT_TRUE(image);
            EXPECT_EQ(image->name, e.name);
            EXPECT_EQ(fileName(*image), e.file);
            EXPECT_FALSE(image->missing);
            EXPECT_EQ(image->width, e.width);
            EXPECT_EQ(image->height, e.height);
            EXPECT_EQ(image->x, e.x);
            // The page's shift is added while building: on page 328 pageIn goes from 400 to 320.
            // The resting place below is compared with this shifted y.
            EXPECT_EQ(image->y, e.y + layout.shift);
            EXPECT_FLOAT_EQ(image->alpha, e.alpha);
            // The resting values may be unset, so both the record and its members are asserted
            // before they are read through.
            const auto* d = image->ext<fablorin::LayoutRest>();
            ASSERT_TRUE(d && d->oldAlpha && d->oriX && d->oriY && d->oriXs && d->oriYs);
            EXPECT_FLOAT_EQ(*d->oldAlpha, e.alpha);
            EXPECT_EQ(*d->oriX, image->x);
            EXPECT_EQ(*d->oriY, image->y);
            EXPECT_EQ(*d->oriXs, 1);
            EXPECT_EQ(*d->oriYs, 1);
            EXPECT_EQ(objects(n).at(e.name), image);
        }
        for (std::size_t g = 0; g < (n == 1 ? 6u : 5u); ++g)
            EXPECT_TRUE(v.child(layout.entries.size() + g)->isGroup()) << "page " << n;
    }
}

TEST_F(PageSceneTest, LayoutValuesLandAsTheDataGivesThem) {
    pictures({4, 15, 328, 364, 1});
    enter(4);
    auto frame = std::static_pointer_cast<engine::Image>(objects(4).at("frame_1"));
    EXPECT_EQ(frame->width, 846);
    EXPECT_EQ(frame->height, 138);
    EXPECT_EQ(frame->x, 641);
    EXPECT_EQ(frame->y, 119);
    EXPECT_FLOAT_EQ(frame->alpha, 128.0f / 255);
    enter(15);
    EXPECT_EQ(view(15).child(1)->name, "Layer_4");
    EXPECT_EQ(fileName(static_cast<engine::Image&>(*view(15).child(1))), "p15_layer_4.png");
    enter(328);
    EXPECT_EQ(objects(328).at("pageIn")->y, 320);
    EXPECT_EQ(*objects(328).at("frame_1")->ext<fablorin::LayoutRest>()->oriY, 181);
    enter(364);
    EXPECT_EQ(fileName(static_cast<engine::Image&>(*objects(364).at("frame_2"))), "p364_frame_1.png");
    enter(1);
    // The resting alpha is read, 204 / 255 = 0.8, so the check does not depend on what the home
    // page's script does with the picture's present alpha.
    EXPECT_FLOAT_EQ(*objects(1).at("item_03_03")->ext<fablorin::LayoutRest>()->oldAlpha, 204.0f / 255);
    EXPECT_EQ(objects(1).at("items_01_37")->x, 266);
    EXPECT_EQ(view(1).child(0)->name, "pageIn");
}

TEST_F(PageSceneTest, AMissingPictureIsPrintedAndLeavesATransparentObjectOfItsSize) {
    // No pictures are made in this test, and the capture starts before the page is entered because
    // the missing file is told while the page is built.
    engine::LogCapture log;
    enter(4);
    auto frame = std::static_pointer_cast<engine::Image>(objects(4).at("frame_2"));
    EXPECT_TRUE(frame->missing);
    EXPECT_EQ(frame->width, 826);
    EXPECT_EQ(frame->height, 44);
    EXPECT_EQ(frame->name, "frame_2");
    EXPECT_TRUE(log.contains("image : missing " + docs() + "/images/p4_frame_2.png"));
    EXPECT_EQ(current(), "page_4");
}

struct NowCase {
    int page;
    const char* path;
    int k;
};

TEST_F(PageSceneTest, BookPagesSetTheBookAndPageWhilePagesOneAnd855KeepThem) {
    // Book 1 covers pages 2 to 19, so page 19 is its 18th and page 20 opens book 2. Page 854 is
    // the 14th and last page of book 40.
    for (const NowCase c : {NowCase{2, "qm_r_b01", 1}, NowCase{19, "qm_r_b01", 18}, NowCase{20, "qm_r_b02", 1},
                            NowCase{854, "qm_r_0_4_b40", 14}}) {
        enter(c.page);
        EXPECT_EQ(hub.reading.getNowPath, c.path) << c.page;
        EXPECT_EQ(hub.reading.getNowPage, c.k) << c.page;
    }
    enter(1);
    EXPECT_EQ(hub.reading.getNowPath, "qm_r_0_4_b40");
    EXPECT_EQ(hub.reading.getNowPage, 14);
    // Page 855 goes on to the page named here, so it has to be set before entering.
    hub.reading.reLoadPage = 1;
    enter(855);  // goes on to page 1
    EXPECT_EQ(current(), "page_1");
    EXPECT_EQ(hub.reading.getNowPath, "qm_r_0_4_b40");
    EXPECT_EQ(hub.reading.getNowPage, 14);
}

TEST_F(PageSceneTest, ShowRemovesThePreviousSceneAndPrintsThePage) {
    engine::LogCapture log;
    enter(4);
    enter(5);
    EXPECT_EQ(scene(4), nullptr);
    EXPECT_TRUE(log.contains("code _ 5 is loaded"));
    // The scene before may be any scene.
    rt().scenes().registerScene("other", [](const std::string&) { return std::make_unique<engine::Scene>(); });
    rt().scenes().gotoScene("other");
    enter(6);
    EXPECT_EQ(rt().scenes().getScene("other"), nullptr);
}

TEST_F(PageSceneTest, HideCancelsThePagesTimersRunsItsCleanUpOnceAndEmptiesIt) {
    enter(4);
    int ticks = 0, extra = 0;
    // The timer is due after 100 ms and 300 ms pass after the page is left, so no tick means that
    // hiding the page cancelled it.
    hub.timerStash.put("pageTimer", rt().timers().after(100, [&] { ++ticks; }));
    hub.removeBox[4]["extra"] = [&] { ++extra; };
    engine::LogCapture log;
    enter(5);
    rt().advance(300);
    EXPECT_EQ(ticks, 0);
    EXPECT_TRUE(hub.timerStash.empty());
    EXPECT_EQ(extra, 1);
    // The clean-up functions are taken out once they have run, so a later hide cannot run them
    // again.
    EXPECT_TRUE(hub.removeBox[4].empty());
    EXPECT_EQ(hub.reading.whereFrom, 4);
    EXPECT_TRUE(log.contains("extra\tremoved funcs is activated"));
    EXPECT_TRUE(log.contains("clean\tremoved funcs is activated"));
    // A page that registered nothing: nothing runs, the entry becomes empty.
    hub.removeBox.erase(5);
    enter(6);
    // count() has to come first, because operator[] on the next line would create the entry it is
    // meant to find.
    ASSERT_TRUE(hub.removeBox.count(5));
    EXPECT_TRUE(hub.removeBox[5].empty());
}

TEST_F(PageSceneTest, HideEndsTheNarrationAndARunningRetellOfThePageLeft) {
    hub.ops.autoPlay_reset_timer = [&] { ++narration; };
    hub.ops.retellTheStory_reset = [&] { ++retell; };
    enter(17);
    enter(18);
    // Leaving a page resets the narration each time, but the retelling only while
    // reading.retellTheStory is 1, which is why its counter moves on the second leave alone.
    EXPECT_EQ(narration, 1);
    EXPECT_EQ(retell, 0);
    hub.reading.retellTheStory = 1;
    enter(19);
    EXPECT_EQ(narration, 2);
    EXPECT_EQ(retell, 1);
}

TEST_F(PageSceneTest, ARevisitBuildsThePageAfreshAndKeepsWhatHooksAdded) {
    pictures({4});
    enter(4);
    // This strong reference keeps the old picture's memory, so that alive() can be asked after the
    // page has let it go.
    const engine::NodePtr firstPicture = objects(4).at("pageIn");
    fablorin::PageState* record = &hub.handOver[4];
    const auto firstItems = record->vars.g_items;
    objects(4)["mine"] = engine::newRect(nullptr, 0, 0, 1, 1);
    const double kAutoPlayCopy = page(4).kAutoPlay();
    // The page took its own copy of kAutoPlay when it was made, so changing the switch now must
    // not reach it on the revisit.
    hub.app.kAutoPlay = 0;

    events.clear();
    enter(4);
    // The old visit is hidden and destroyed before the new one is created. Otherwise the clean-up
    // of the first could take away what the second has just built.
    const std::vector<std::string> want = {"page_4 hide will", "page_4 hide did", "page_4 destroy",
                                           "page_4 create",    "page_4 show will", "page_4 show did"};
    EXPECT_EQ(events, want);
    EXPECT_EQ(current(), "page_4");
    EXPECT_NE(objects(4).at("pageIn"), firstPicture);
    EXPECT_FALSE(firstPicture->alive());
    EXPECT_TRUE(objects(4).count("mine"));
    EXPECT_EQ(&hub.handOver[4], record);
    EXPECT_NE(record->vars.g_items, firstItems);
    EXPECT_EQ(hub.removeBox[4].size(), 1u);
    EXPECT_TRUE(hub.removeBox[4].count("clean"));
    EXPECT_EQ(page(4).kAutoPlay(), kAutoPlayCopy);
    EXPECT_EQ(hub.reading.whereFrom, 4);
}

// A page left for the next lets go of its view's objects (a book read through would
// otherwise keep every page it showed); what a hook keeps outside the view stays.
TEST_F(PageSceneTest, ARemovedPageLetsGoOfItsViewsObjects) {
    pictures({4, 5});
    enter(4);
    // Weak references, so that the test itself does not keep the page's objects alive. The
    // rectangle below is held strongly and has no parent, and its entry must outlast the page.
    const std::weak_ptr<engine::Node> picture = objects(4).at("pageIn");
    const std::weak_ptr<engine::Group> items = hub.handOver[4].vars.g_items;
    ASSERT_FALSE(items.expired());
    const engine::NodePtr kept = engine::newRect(nullptr, 0, 0, 1, 1);
    objects(4)["mine"] = kept;
    enter(5);
    EXPECT_EQ(current(), "page_5");
    EXPECT_TRUE(picture.expired());
    EXPECT_TRUE(items.expired());
    EXPECT_EQ(objects(4).at("mine"), kept);
    EXPECT_TRUE(objects(5).count("pageIn"));
}

// Pages jumped through one after another keep the operations of the page shown only: a left
// page's go on the next frame, with what they hold; a revisit in the same frame keeps its own.
TEST_F(PageSceneTest, LeftPagesLetGoOfTheirOperations) {
    const auto withOperations = [this] {
        std::vector<int> pages;
        for (const auto& [n, record] : hub.handOver)
            if (record.funcs.prepare_common) pages.push_back(n);
        return pages;
    };
    // Stops before the last page, 855, since that one goes on to another page. The frame after
    // each enter is needed because a left page's operations are dropped only then.
    for (int n = 2; n < fablorin::pageLayouts::lastPage; ++n) {
        enter(n);
        rt().frame();
        ASSERT_EQ(withOperations(), std::vector<int>{n}) << "after page " << n;
    }

    enter(4);
    auto held = std::make_shared<int>(0);
    const std::weak_ptr<int> token = held;
    hub.handOver[4].funcs.map_return = [held] {};
    // The function is now the sole owner of the number, so the token expires exactly when the
    // operation is dropped.
    held.reset();
    enter(5);
    EXPECT_FALSE(token.expired());  // left from inside an operation, it still runs this frame
    rt().frame();
    EXPECT_TRUE(token.expired());

    // Page 4 is left and entered again with no frame between, so the dropping due from the first
    // visit is still waiting. It must not take the operations of the new visit.
    enter(4);
    enter(5);
    enter(4);
    held = std::make_shared<int>(0);
    const std::weak_ptr<int> revisit = held;
    hub.handOver[4].funcs.map_return = [held] {};
    held.reset();
    rt().frame();
    EXPECT_FALSE(revisit.expired());
    EXPECT_EQ(withOperations(), std::vector<int>{4});
}

TEST_F(PageSceneTest, OnlyPageNumbersOneTo855HaveScenes) {
    // The number must be written plainly and lie in 1 to 855: page_04 is refused although page 4
    // exists. For 855 only the factory is asked for, without entering it.
    for (const char* bad : {"page_0", "page_856", "page_", "page_x", "page_04", "page_1000"}) {
        engine::LogCapture log;
        rt().scenes().gotoScene(bad);
        EXPECT_EQ(rt().scenes().getScene(bad), nullptr) << bad;
        EXPECT_TRUE(log.contains("PageScene : no page scene " + std::string(bad))) << bad;
    }
    EXPECT_TRUE(rt().scenes().hasFactory("page_855"));
}

TEST_F(PageSceneTest, BookmarkSwitchWritesThePageNumber) {
    enter(4);
    EXPECT_FALSE(testsupport::readFile(docs() + "/book.txt").size());
    hub.app.kBookmark = 1;
    enter(7);
    EXPECT_EQ(testsupport::readFile(docs() + "/book.txt"), "7\n1");
}

TEST_F(PageSceneTest, TheTimedAdvanceWaitsTheLargerDelayAndGoesByTheDirectionSwitch) {
    hub.app.kAutoPlay = 2;
    enter(4);  // its instance keeps 2
    hub.app.kAutoPlay = 1;
    hub.app.kBidi = false;
    enter(4);
    EXPECT_TRUE(hub.timerStash.has("timer_AP"));
    // The page's copy says 2 seconds and the switch now 1, and the larger holds. At 1900 ms
    // nothing has happened; 200 more pass the 2000, and the slide gets its own time and 100 to
    // spare.
    rt().advance(1900);
    EXPECT_EQ(current(), "page_4");
    rt().advance(200 + fablorin::PageScene::kTimedTurnSlideMs + 100);
    EXPECT_EQ(current(), "page_5");

    hub.app.kBidi.reset();  // absent: backwards
    enter(10);
    rt().advance(1000 + fablorin::PageScene::kTimedTurnSlideMs + 100);
    EXPECT_EQ(current(), "page_9");

    // Leaving before it fires cancels it; the reload page does nothing.
    enter(30);
    // Pages 30 and 31 each start a timed advance that leaving must cancel. Page 32 is made with
    // the switch at 0 and has none, so a turn within the 3000 ms could only come from a page
    // already left.
    enter(31);
    hub.app.kAutoPlay = 0;
    enter(32);
    rt().advance(3000);
    EXPECT_EQ(current(), "page_32");
}

TEST_F(PageSceneTest, PageOneDoesNotAdvanceBackwardsToAPageZero) {
    hub.app.kAutoPlay = 1;
    enter(1);
    engine::LogCapture log;
    // With kBidi not set the advance goes backwards, and 1200 ms is past its one second. Page 1
    // has nothing before it, so it prints a line and stays.
    rt().advance(1200);
    EXPECT_EQ(current(), "page_1");
    EXPECT_TRUE(log.contains("no page before page 1"));
}
