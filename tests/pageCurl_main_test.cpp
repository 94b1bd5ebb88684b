// The cover-page curl controller on its page (book 37's front cover):
// installed for that page only, a swipe classified and turned or refused
// with touch always given back, the in-place turn after the curl offset
// runs out, auto play turning an ordinary page once it has run, and the
// cover's movement steps when it is come to from the opening page.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "kelpmorBase/activities/pageCurl_main.h"
#include "kelpmorBase/page/pageFrame.h"
#include "kelpmorBase/services/EngineSoundPlayer.h"
#include "kelpmorBase/services/appEngine.h"
#include "platform/Log.h"
#include "support/frame_fakes.h"
#include "support/page_app.h"

namespace pm = fablorin::pageCurl_main;
using Phase = engine::TouchEvent::Phase;
using testsupport::PageApp;

namespace {

constexpr int kCover = 798;  // book 37, page 2

class CoverCurl : public ::testing::Test, public PageApp {
protected:
    void SetUp() override {
        // What the page frame and the shelf would have set for book 37.
        hub.reading.shelveNum = 37;
        hub.reading.allPage = 811;
        hub.reading.pageGap = hub.book.getGap(36);
        pictures({kCover - 1, kCover, kCover + 1, kCover + 2});
        hub.reading.whereFrom = kCover + 1;  // come back to from a later page: no movement steps
    }
    void TearDown() override { rt().scenes().removeAll(); }

    void open(int page = kCover) {
        enter(page);
        hub.reading.curPage = page;
        hub.reading.touchAvail = true;
        rt().advance(50);
    }
    void swipe(float dx) {
        rt().touch(Phase::Began, 700, 400);
        for (int i = 1; i <= 10; ++i) {
            rt().frame();
            rt().touch(Phase::Moved, 700 + dx * static_cast<float>(i) / 10, 400);
        }
        rt().touch(Phase::Ended, 700 + dx, 400);
        rt().frame();
    }
    // The front layer (layers bottom to top: cover, front, ...).
    const engine::Group* front() {
        auto area = view(kCover).findByName("rebArea", true);
        const engine::Group* cover = area ? area->parent() : nullptr;
        const engine::Group* layers = cover ? cover->parent() : nullptr;
        if (!layers) return nullptr;
        const std::size_t at = layers->indexOf(cover) + 1;
        if (at >= layers->numChildren()) return nullptr;
        return dynamic_cast<const engine::Group*>(layers->child(at).get());
    }
    // The file of the front layer's shown picture.
    std::string frontFile() {
        const engine::Group* front = this->front();
        for (const auto& n : front ? front->children() : std::vector<engine::NodePtr>{})
            if (const auto* img = dynamic_cast<const engine::Image*>(n.get()); img && img->isVisible) return img->file;
        return "";
    }
};

TEST(CoverCurlSounds, EachSoundHasItsTablesChannelWhichNoFreeChannelSearchHandsOut) {
    const auto& s = pm::sounds();
    EXPECT_EQ(s.at("slide_sound").channel, 22);
    EXPECT_EQ(s.at("pageTurn_sound").channel, 23);
    EXPECT_EQ(s.at("click_sound").channel, 24);
    EXPECT_EQ(s.at("alertShow_sound").channel, 25);
    for (const auto& [name, sound] : s) EXPECT_TRUE(fablorin::services::reservedChannels().count(sound.channel)) << name;
}

TEST_F(CoverCurl, ItStandsInForTheHubsAutoTurnOnItsPageOnlyAndAutoPlayStillTurnsAnOrdinaryPage) {
    open();
    hub.reading.readStyle = fablorin::ReadStyle::Auto;
    hub.reading.autoTurnWay = "next";
    hub.ops.autoTurn();  // the controller's: no jump and no swipe here, so the hub's own
    EXPECT_EQ(current(), "page_799");
    EXPECT_TRUE(hub.reading.touchAvail);

    open();
    hub.reading.readStyle = fablorin::ReadStyle::By;
    hub.ops.autoTurn();  // the hub's own turns no page in this mode
    EXPECT_EQ(current(), "page_798");
    EXPECT_TRUE(hub.reading.touchAvail);

    open(kCover + 2);  // an ordinary story page, 800
    EXPECT_FALSE(hub.timerStash.has("pageCurl_guideID"));
    EXPECT_FALSE(hub.timerStash_main.has("pageCurl_guideID"));
    hub.reading.readStyle = fablorin::ReadStyle::Auto;
    hub.reading.autoTurnWay = "next";
    hub.ops.autoTurn();
    EXPECT_EQ(current(), "page_801");
}

TEST_F(CoverCurl, ItsFourSoundsStandInForTheHubsOnItsPageAndAreLoadedAhead) {
    auto sound = std::make_shared<testsupport::FakeSound>();
    hub.services.soundPlayer = sound;
    fablorin::installPageFrame(hub);  // the hub's own sounds
    open();
    std::vector<std::string> files;
    for (const char* f : {"effect/alertShow.mp3", "effect/pageTurn.mp3", "effect/slide.mp3", "effect/ui_open.mp3"})
        files.push_back(rt().files().path(f, engine::Folder::Resource));  // the app's own
    std::vector<std::string> preloaded = sound->preloaded;
    std::sort(preloaded.begin(), preloaded.end());
    EXPECT_EQ(preloaded, files);

    struct Case {
        const char* name;
        fablorin::Op<void()> fablorin::HubOps::*op;
        const char* file;
        int onPage, elsewhere;  // channels: the controller's, then the hub's own
    };
    const Case cases[] = {
        {"slide", &fablorin::HubOps::slide_sound, "effect/slide.mp3", 22, 22},
        {"turn", &fablorin::HubOps::pageTurn_sound, "effect/pageTurn.mp3", 23, 2},
        {"click", &fablorin::HubOps::click_sound, "effect/ui_open.mp3", 24, 3},
        {"alert", &fablorin::HubOps::alertShow_sound, "effect/alertShow.mp3", 25, 4},
    };
    engine::LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sound->plays.clear();
        ASSERT_TRUE(hub.ops.*c.op);
        (hub.ops.*c.op)();
        ASSERT_EQ(sound->plays.size(), 1u);
        EXPECT_EQ(sound->plays[0],
                  (std::pair<int, std::string>{c.onPage, rt().files().path(c.file, engine::Folder::Resource)}));
        EXPECT_EQ(sound->channels.at(c.onPage).fadeInMs, 100);
    }
    EXPECT_TRUE(log.contains("slide_sound on channel 22"));
    EXPECT_TRUE(log.contains("pageTurn_sound on channel 23"));

    open(kCover + 2);  // left: the hub's own come back
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sound->plays.clear();
        (hub.ops.*c.op)();
        ASSERT_EQ(sound->plays.size(), 1u);
        EXPECT_EQ(sound->plays[0], (std::pair<int, std::string>{c.elsewhere, docs() + "/" + c.file}));
    }
    hub.services.soundPlayer.reset();
}

TEST_F(CoverCurl, APreparedTurnStopsTheRecordingPlaybackFirst) {
    auto narration = std::make_shared<testsupport::FakeNarration>(hub);
    hub.services.narration = narration;
    struct Case {
        float dx;
        bool prepared;
    };
    for (const Case& c : {Case{-20, false}, Case{-200, true}, Case{200, true}}) {
        SCOPED_TRACE(c.dx);
        open();
        narration->calls.clear();
        const std::string before = current();
        swipe(c.dx);
        const auto first = std::find(narration->calls.begin(), narration->calls.end(), "rec_play_reset");
        EXPECT_EQ(first != narration->calls.end(), c.prepared);
        EXPECT_EQ(current() != before, c.prepared);
        rt().advance(1100);
    }
    hub.services.narration.reset();
}

TEST_F(CoverCurl, ASwipeIsTurnedOrRefusedAndTouchAlwaysComesBack) {
    struct Case {
        const char* name;
        float dx;
        const char* page;  // shown after the release
    };
    const Case cases[] = {
        {"short: no turn", -20, "page_798"},
        {"forward: the next page", -200, "page_799"},
        {"backward: the page before", 200, "page_797"},
    };
    for (const auto& c : cases) {
        open();
        swipe(c.dx);
        EXPECT_TRUE(hub.reading.touchAvail) << c.name;
        EXPECT_EQ(current(), c.page) << c.name;
        rt().advance(1100);
    }
    // As the book's last page: the end-of-book question, no turn, touch left on.
    hub.reading.allPage = kCover;
    open();
    swipe(-200);
    EXPECT_EQ(current(), "page_798");
    EXPECT_TRUE(hub.reading.touchAvail);
}

TEST_F(CoverCurl, WithoutHoldingTheTurnTheCurlOffsetRunsOutAndThePicturesChangeInPlace) {
    open();
    EXPECT_NE(frontFile().find("p798_pagein"), std::string::npos) << frontFile();
    fablorin::pageCurl_main::coverCurlState(hub).holdMovedPageTurn = false;
    swipe(-100);
    EXPECT_FALSE(hub.reading.touchAvail);  // the curl runs
    rt().advance(150 * 1000.0 / 60);
    EXPECT_FALSE(hub.reading.touchAvail);
    rt().advance(80 * 1000.0 / 60);  // at 6 px a frame -100 passes -1330 after 206 frames
    EXPECT_TRUE(hub.reading.touchAvail);
    EXPECT_FALSE(fablorin::pageCurl_main::coverCurlState(hub).reLoad);
    EXPECT_NE(frontFile().find("p799_pagein"), std::string::npos) << frontFile();
    EXPECT_EQ(current(), "page_798");
}

TEST_F(CoverCurl, ComeToFromTheOpeningPageItSlidesAndTurnsBackWithItsOwnSoundsThenTurnsThePage) {
    // Its sounds are the app's own; nothing of them is in the documents folder.
    hub.services.soundPlayer = std::make_shared<fablorin::services::EngineSoundPlayer>(rt().audio());
    fablorin::installPageFrame(hub);  // the hub's own sounds, which the page's stand in for
    // The plays of the audio log since the last look, as "channel file".
    auto plays = [this] {
        std::vector<std::string> out;
        for (const std::string& c : rt().audio().calls())
            if (c.rfind("play ", 0) == 0) {
                const std::size_t file = c.find("effect/");
                if (file == std::string::npos) out.push_back(c);
                else out.push_back(c.substr(5, c.find(' ', 5) - 5) + " " + c.substr(file, c.find(' ', file) - file));
            }
        rt().audio().clearCalls();
        return out;
    };
    using Plays = std::vector<std::string>;
    engine::LogCapture log;
    enter(kCover - 1);
    open();
    ASSERT_TRUE(front());
    EXPECT_FLOAT_EQ(front()->xScale, 2);  // close up on the top left quarter
    EXPECT_FLOAT_EQ(front()->x, 0);

    plays();
    swipe(-200);
    EXPECT_EQ(current(), "page_798");
    EXPECT_EQ(plays(), (Plays{"22 effect/slide.mp3"}));
    EXPECT_TRUE(log.contains("pageCurl_main : slide_sound on channel 22"));
    rt().advance(600);
    EXPECT_FLOAT_EQ(front()->x, -1280);  // the top right quarter
    EXPECT_FLOAT_EQ(front()->xScale, 2);

    rt().advance(500);  // past the touch area's one second between touches
    swipe(-200);
    EXPECT_EQ(current(), "page_798");
    EXPECT_EQ(plays(), (Plays{"23 effect/pageTurn.mp3"}));
    EXPECT_TRUE(log.contains("pageCurl_main : pageTurn_sound on channel 23"));
    rt().advance(600);
    EXPECT_FLOAT_EQ(front()->xScale, 1);  // the whole cover
    EXPECT_FLOAT_EQ(front()->x, 0);
    EXPECT_TRUE(hub.reading.touchAvail);
    // Its click and alert, as a button and a question on the page play them.
    hub.ops.click_sound();
    hub.ops.alertShow_sound();
    EXPECT_EQ(plays(), (Plays{"24 effect/ui_open.mp3", "25 effect/alertShow.mp3"}));

    rt().advance(500);
    swipe(-200);
    EXPECT_TRUE(log.contains("call next page"));
    EXPECT_EQ(current(), "page_799");

    // A backward swipe during the close-up goes back to the opening page.
    enter(kCover - 1);
    open();
    swipe(200);
    EXPECT_EQ(current(), "page_797");
    hub.services.soundPlayer.reset();
}

TEST_F(CoverCurl, ComeBackToFromALaterPageTheCoverIsWholeAndASwipeTurns) {
    open();
    ASSERT_TRUE(front());
    EXPECT_FLOAT_EQ(front()->xScale, 1);
    swipe(-200);
    EXPECT_EQ(current(), "page_799");
}

}  // namespace
