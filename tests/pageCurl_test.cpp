// The page curl: which pictures a curl shows and what it plays, and the
// curl page itself driven by injected touches and the virtual clock: a drag
// from the right edge bends the copies, a long release turns the page off,
// a short one springs back; the one-second play-off of a return.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "codes/hostPages.h"
#include "codes/pageRoles.h"
#include "kelpmorBase/animation/flashAniAutoTarget.h"
#include "combine/pageCurl.h"
#include "platform/Driver.h"
#include "platform/ImageCache.h"
#include "platform/Log.h"
#include "support/pixels.h"
#include "support/page_app.h"

namespace pc = fablorin::pageCurl;
using Phase = engine::TouchEvent::Phase;
using testsupport::PageApp;

namespace {

constexpr int kCurlPage = 476;  // book 26, page 5

TEST(PageCurl, PicturesStepAndMasksFollowThePageTheLastCurlRanOn) {
    struct Case {
        const char* name;
        int before, page;
        bool background;
        pc::Arrival arrival;
        const char *a, *b;
        int step;
        float maskOffset;
    };
    const Case cases[] = {
        {"first after start-up", 0, 5, false, pc::Arrival::First, "curl_1", "", 1, 0},
        {"on to a later page", 5, 6, false, pc::Arrival::Later, "curl_5", "", 1, 0},
        {"back to an earlier page", 6, 5, false, pc::Arrival::Earlier, "curl_5", "curl_6", 2, -2560},
        {"the same page again", 5, 5, false, pc::Arrival::Again, "curl_5", "", 1, 0},
        {"background, back", 6, 5, true, pc::Arrival::Earlier, "background", "background", 2, -2560},
        {"background, first", 0, 3, true, pc::Arrival::First, "background", "", 1, 0},
    };
    for (const auto& c : cases) {
        const pc::Choice got = pc::choose(c.before, c.page, "curl", c.background);
        EXPECT_EQ(got.arrival, c.arrival) << c.name;
        EXPECT_EQ(got.pictureA, c.a) << c.name;
        EXPECT_EQ(got.pictureB, c.b) << c.name;
        EXPECT_EQ(got.step, c.step) << c.name;
        EXPECT_EQ(got.maskOffset, c.maskOffset) << c.name;
    }
}

TEST(PageCurl, TheCurlScrubberAndCoverCurlPagesCarryTheHookBlockAndAHost) {
    struct Case {
        int book, k, pages, page;
    };
    const Case hosts[] = {{26, 5, 27, kCurlPage}, {26, 6, 27, kCurlPage + 1}, {27, 6, 28, 503}, {37, 2, 15, 798}};
    for (const auto& c : hosts) {
        EXPECT_TRUE(fablorin::pageConfig(c.book, c.k, c.pages, c.page).hookBlock) << c.page;
        EXPECT_NE(fablorin::hostPages::hostOf(c.page), nullptr) << c.page;
    }
    // The curl's two hosts stand side by side: a walk over them meets both of its streams.
    EXPECT_EQ(fablorin::hostPages::hostOf(kCurlPage + 1), fablorin::hostPages::hostOf(kCurlPage));
    for (int page : {kCurlPage - 1, kCurlPage + 2}) {
        EXPECT_FALSE(fablorin::pageConfig(26, page - 471, 27, page).hookBlock) << page;
        EXPECT_EQ(fablorin::hostPages::hostOf(page), nullptr) << page;
    }
    EXPECT_FALSE(fablorin::pageConfig(38, 2, 15, 813).hookBlock);  // another level-1 cover
}

class CurlPage : public ::testing::Test, public PageApp {
protected:
    // The curl's mask is the app's own: the documents folder holds none here.
    void SetUp() override {
        std::filesystem::create_directories(docs() + "/imgAdd");
        ASSERT_FALSE(std::filesystem::exists(docs() + "/imgAdd/mask.png"));
    }
    void TearDown() override { rt().scenes().removeAll(); }

    void open() {
        enter(kCurlPage);
        hub.reading.touchAvail = true;  // no page frame here to give it back
        rt().advance(100);
    }
    engine::Shape& copy(const char* name) {
        auto n = view(kCurlPage).findByName(name, true);
        EXPECT_TRUE(n) << name;
        return dynamic_cast<engine::Shape&>(*n);
    }
    // A finger from the right edge to x, one move a frame, then let go and settle.
    void dragFromEdge(float toX) {
        const float from = 1250;
        rt().touch(Phase::Began, from, 400);
        for (int i = 1; i <= 30; ++i) {
            rt().frame();
            rt().touch(Phase::Moved, from + (toX - from) * i / 30, 400);
        }
        rt().advance(300);
    }
    std::string dumpLine(const std::string& name) {
        std::istringstream in(engine::dumpTree(rt().stage()));
        for (std::string line; std::getline(in, line);)
            if (line.find(" name=" + name + " ") != std::string::npos) return line;
        return "";
    }
};

TEST_F(CurlPage, TheFirstCurlStandsAtCut1WithMaskedCopiesAndABrighterBack) {
    open();
    EXPECT_EQ(fablorin::pageCurl::curlState(hub).beforePage, 5);
    engine::Shape& c1 = copy("page_1");
    engine::Shape& c2 = copy("page_2");
    EXPECT_NE(dumpLine("page_1").find("file=curl_1.png"), std::string::npos);
    EXPECT_NEAR(c1.path.y3, -61, 0.01);  // bottom corners at y 739
    EXPECT_NEAR(c1.path.x4, 2, 0.01);
    EXPECT_NEAR(c2.path.x4, 1282 - 2560, 0.01);  // mirrored beyond the right edge
    EXPECT_EQ(c2.filter, engine::FilterKind::Brightness);
    EXPECT_FLOAT_EQ(c2.filterIntensity, 0.2f);
    auto frame1 = std::dynamic_pointer_cast<engine::Group>(view(kCurlPage).findByName("page_1_frame", true));
    ASSERT_TRUE(frame1 && frame1->mask);
    EXPECT_NEAR(frame1->mask->x, 640 + 20 + 1, 0.01);  // following copy 2's right top corner
    EXPECT_FALSE(view(kCurlPage).findByName("page_prev", true));
}

TEST_F(CurlPage, ADragFromTheRightEdgeBendsAndALongReleaseTurnsThePageOff) {
    open();
    const std::string atRest = dumpLine("page_1");
    dragFromEdge(1250 - 200);
    const std::string bent = dumpLine("page_1");
    EXPECT_NE(bent, atRest);
    EXPECT_LT(copy("page_1").path.y4, -20) << bent;  // the right top corner rises
    EXPECT_LT(copy("page_2").path.x1, 2564 - 1920 - 200) << dumpLine("page_2");
    rt().touch(Phase::Ended, 1050, 400);
    rt().advance(3000);
    EXPECT_NEAR(copy("page_1").path.y4, -253, 1) << dumpLine("page_1");
    EXPECT_NEAR(copy("page_2").path.x4, -1380 - 2560, 3) << dumpLine("page_2");
    auto handle = view(kCurlPage).findByName("dragBack", true);
    EXPECT_NEAR(handle->x, 340, 0.5);
}

TEST_F(CurlPage, AShortReleaseSpringsBackFlat) {
    open();
    dragFromEdge(1250 - 20);
    rt().touch(Phase::Ended, 1230, 400);
    rt().advance(3000);
    EXPECT_NEAR(copy("page_1").path.y4, 0, 0.5) << dumpLine("page_1");
    EXPECT_NEAR(copy("page_1").path.y3, -61, 0.5);
    EXPECT_NEAR(view(kCurlPage).findByName("dragBack", true)->x, 640, 0.5);
}

TEST_F(CurlPage, AReturnPlaysThePageOffInASecondThenRemovesItsPicturesAndHandsBack) {
    fablorin::pageCurl::curlState(hub).beforePage = 6;
    int handedBack = 0;
    open();
    hub.handOver[kCurlPage].funcs.ui_call = [&handedBack] { ++handedBack; };
    EXPECT_NE(dumpLine("page_1").find("file=curl_5.png"), std::string::npos);
    EXPECT_NE(dumpLine("page_prev").find("file=curl_6.png"), std::string::npos);
    auto handle = view(kCurlPage).findByName("dragBack", true);
    EXPECT_NEAR(handle->x, 640 - 299.9, 0.05);  // just short of cut 2, going on by 0.2 px a second
    rt().advance(1200);
    EXPECT_FALSE(view(kCurlPage).findByName("page_1", true));
    EXPECT_FALSE(view(kCurlPage).findByName("page_prev", true));
    EXPECT_EQ(handedBack, 1);
    EXPECT_FALSE(hub.timerStash.has("pageCurlID"));
    EXPECT_EQ(fablorin::pageCurl::curlState(hub).beforePage, 5);
}

// From the page after it, the pictures the curl will show on a turn back are decoded ahead,
// and only those, with the app's mask it draws them through.
TEST_F(CurlPage, ItsPicturesAreDecodedAheadFromTheNextPage) {
    engine::ImageCache& cache = engine::ImageCache::instance();
    cache.clear();
    auto curl = [this](int k) {
        return testsupport::makePng(docs() + "/imgAdd/curl_" + std::to_string(k) + ".png", 64, 40,
                                    [](int, int) { return testsupport::Rgba{0, 0, 255, 255}; });
    };
    curl(4);
    const std::string five = curl(5), six = curl(6);
    fablorin::pageCurl::curlState(hub).beforePage = 6;  // the last curl ran on the next page: a turn back shows 5 over 6
    enter(kCurlPage + 1);
    rt().advance(1000);  // the neighbours are asked for once the turn is drawn
    cache.waitIdle();
    EXPECT_EQ(cache.surface(five, 0).state, engine::ImageCache::Picture::State::Ready);
    EXPECT_EQ(cache.surface(six, 0).state, engine::ImageCache::Picture::State::Ready);
    const std::string mask = rt().files().path("imgAdd/mask.png", engine::Folder::Resource);
    int w = 0, h = 0;
    ASSERT_TRUE(cache.size(mask, w, h));
    // Those three alone: four was not asked for.
    EXPECT_EQ(cache.residentBytes(), 2u * 64 * 40 * 4 + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    cache.clear();
}

TEST_F(CurlPage, AnArrivalSwingsTheHandleALittleUntilThePageIsLeft) {
    fablorin::pageCurl::curlState(hub).beforePage = 4;
    open();
    EXPECT_NE(dumpLine("page_1").find("file=curl_4.png"), std::string::npos);
    auto handle = view(kCurlPage).findByName("dragBack", true);
    float low = 1e9f, high = -1e9f;
    for (int i = 0; i < 300; ++i) {  // 5 s: out, back and out again
        rt().frame();
        low = std::min(low, handle->x);
        high = std::max(high, handle->x);
    }
    EXPECT_NEAR(low, 640 - 15.1, 0.5);
    EXPECT_NEAR(high, 640 + 15.1, 0.5);
    EXPECT_TRUE(hub.timerStash.has("dragBack"));
    enter(kCurlPage - 1);
    EXPECT_FALSE(hub.timerStash.has("dragBack"));
}

TEST_F(CurlPage, AWalkOverItsTwoHostsSwingsOnTheLaterAndPlaysOffOnTheReturn) {
    engine::LogCapture log;
    enter(kCurlPage - 1);
    open();  // the first curl: no stream
    EXPECT_TRUE(log.contains("have no before page"));
    EXPECT_EQ(fablorin::pageCurl::curlState(hub).beforePage, 5);

    enter(kCurlPage + 1);  // a later page: the swing
    hub.reading.touchAvail = true;
    EXPECT_TRUE(log.contains("this page is next page"));
    EXPECT_EQ(fablorin::pageCurl::curlState(hub).beforePage, 6);
    auto swing = view(kCurlPage + 1).findByName("dragBack", true);
    ASSERT_TRUE(swing);
    float low = 1e9f;
    for (int i = 0; i < 150; ++i) {
        rt().frame();
        low = std::min(low, swing->x);
    }
    EXPECT_NEAR(low, 640 - 15.1, 0.5);

    log.clear();
    open();  // back on the earlier host: its page plays off and the page's ui_call clears the edge
    EXPECT_TRUE(log.contains("this page is prev page"));
    EXPECT_TRUE(view(kCurlPage).findByName("curlEdge", true));
    EXPECT_NE(dumpLine("page_prev").find("file=curl_6.png"), std::string::npos);
    rt().advance(1200);
    EXPECT_FALSE(view(kCurlPage).findByName("page_1", true));
    EXPECT_FALSE(view(kCurlPage).findByName("curlEdge", true));
    EXPECT_TRUE(log.contains("hostPages : the curl is done"));
    EXPECT_EQ(fablorin::pageCurl::curlState(hub).beforePage, 5);
}

}  // namespace
