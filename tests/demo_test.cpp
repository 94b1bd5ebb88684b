// The demo build headless from an empty documents folder: its start-up on
// book 6, content read from the app's resources, the narration player's demo
// profile (reading modes, the retell hand-over, the end of the book, the
// interface sounds on their own channels) and the book's read mark.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kelpmorBase/overlay/Overlay.h"
#include "kelpmorBase/page/retellRows.h"
#include "kelpmorBase/shell/cleanGo.h"
#include "platform/Log.h"
#include "support/demo_app.h"

using testsupport::DemoApp;
using testsupport::FakeOverlay;

namespace {

constexpr int kStoryK = 4, kRetellK = 16, kBackK = 17;  // pages 85, 97, 98
constexpr int kClipMs = 1000, kGapMs = 2000, kTextDelayMs = 500, kRowDelayMs = 1000;
constexpr double kFrame = engine::Runtime::kFrameMs;

// The narration clips started from `from` on, as offsets from it.
std::vector<std::pair<double, std::string>> narration(const DemoApp& a, double from) {
    std::vector<std::pair<double, std::string>> out;
    for (const auto& s : a.startsOn(15, from)) out.emplace_back(s.at - from, s.clip);
    return out;
}

struct Demo : ::testing::Test {
    std::shared_ptr<FakeOverlay> overlay = std::make_shared<FakeOverlay>();
    DemoApp a{overlay};
    fablorin::Hub& hub = a.hub;

};

// Clip c starts `gap` ms after the one before (the first: after the page's entry);
// a timer fires on the first frame at or past its time, so each start may come up to
// one frame late.
struct Step {
    double gap;
    std::string clip;
};

void expectSteps(const std::vector<std::pair<double, std::string>>& got, const std::vector<Step>& want) {
    ASSERT_EQ(got.size(), want.size());
    double before = 0;
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].second, want[i].clip) << "clip " << i + 1;
        const double gap = got[i].first - before;
        EXPECT_GE(gap, want[i].gap - 0.01) << want[i].clip;
        EXPECT_LE(gap, want[i].gap + kFrame + 0.01) << want[i].clip;
        before = got[i].first;
    }
}

}  // namespace

TEST_F(Demo, StartsOnBookSixFromAnEmptyDocumentsFolderReadingTheResources) {
    a.text(kStoryK, 1);
    engine::LogCapture log;
    a.start();
    a.wait(1500);
    EXPECT_EQ(a.scene(), "page_82");
    EXPECT_EQ(hub.reading.curPage, 82);
    EXPECT_EQ(hub.reading.getNowPath, "qm_r_b06");
    EXPECT_EQ(hub.reading.pageGap, 81);
    EXPECT_EQ(hub.reading.allPage, 98);
    EXPECT_EQ(hub.reading.bookGap, "qm_r_b06/");
    EXPECT_EQ(hub.reading.shelveNum, 6);
    EXPECT_EQ((std::pair{hub.reading.findBookNum_1, hub.reading.findBookNum_2}), (std::pair{5, 2}));
    EXPECT_EQ(overlay->builds, 1);
    EXPECT_EQ(overlay->ui->coverOut, 2);  // as the book opens, then by the first page's frame
    // No curtain, no download: the documents folder holds the settings alone.
    EXPECT_EQ(hub.mainGroup->numChildren(), 0u);
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(a.app.docs.path()))
        files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"jsonDataFile.json", "startJsonCheck.txt"}));
    EXPECT_FALSE(log.contains("downloadData"));
    EXPECT_FALSE(log.contains("not built yet"));

    // The story page's text comes from the resources.
    a.enter(kStoryK, "by");
    a.wait(100);
    ASSERT_EQ(hub.handOver[85].vars.all_texts.size(), 1u);
    EXPECT_EQ(hub.handOver[85].vars.all_texts[0]->text(), "Sentence 1.");
}

TEST_F(Demo, PageTurnClickAndAlertPlayOnTheirOwnChannelsFromTheResources) {
    a.start();
    a.wait(100);
    const double from = a.rt().now();
    a.enter(2, "by");
    a.wait(100);
    hub.ops.click_sound();
    hub.ops.alertShow_sound();
    a.wait(100);
    std::vector<DemoApp::ClipStart> sounds;
    for (const auto& s : a.starts)
        if (s.at >= from && s.channel != 1) sounds.push_back({0, s.channel, s.clip});
    EXPECT_EQ(sounds, (std::vector<DemoApp::ClipStart>{
                          {0, 23, "pageTurn.mp3"}, {0, 24, "ui_open.mp3"}, {0, 25, "alertShow.mp3"}}));
    for (const auto& c : a.rt().audio().calls())
        if (c.rfind("play 23 ", 0) == 0) {
            EXPECT_NE(c.find(a.resources.path()), std::string::npos) << c;
        }
}

TEST_F(Demo, AStoryPageInEachReadingMode) {
    a.text(kStoryK, 3);
    for (int n = 1; n <= 3; ++n) a.clip(kStoryK, n, kClipMs);
    a.start();
    a.wait(100);
    const std::vector<Step> read{{kTextDelayMs, "p4_en_1.mp3"},
                                 {kClipMs + kGapMs, "p4_en_2.mp3"},
                                 {kClipMs + kGapMs, "p4_en_3.mp3"}};
    struct Case {
        std::string mode;
        std::vector<Step> clips;
        int pageAfter;
    } cases[] = {
        {"by", {}, 85},    // a tap reads a sentence; nothing reads by itself
        {"to", read, 85},  // read in turn, then reading stops on the page
        {"auto", read, 86},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const double from = a.enter(kStoryK, c.mode);
        a.wait(kTextDelayMs + 3 * (kClipMs + kGapMs) + 500);
        expectSteps(narration(a, from), c.clips);
        EXPECT_EQ(hub.reading.curPage, c.pageAfter);
        if (c.mode == "auto") {
            // The page turns the gap after its last clip.
            const auto turns = a.startsOn(23, from + kTextDelayMs);
            ASSERT_EQ(turns.size(), 1u);
            EXPECT_NEAR(turns[0].at - from, kTextDelayMs + 2 * (kClipMs + kGapMs) + kClipMs + kGapMs, 3 * kFrame);
        }
    }
}

TEST_F(Demo, TheRetellPageHandsOverToItsRowsWhenItsThirdSentenceIsDue) {
    const auto& rows = fablorin::retellRows(6);
    ASSERT_EQ(rows.size(), 8u);
    for (const auto& r : rows)
        for (int n = r.startPoint; n <= r.endPoint; ++n) a.clip(r.k, n, kClipMs);
    for (int n = 1; n <= 3; ++n) a.clip(kRetellK, n, kClipMs);
    a.start();
    a.wait(100);

    const double hop = kClipMs + kGapMs;
    for (int sentences : {1, 2, 3}) {
        for (const std::string mode : {"to", "auto"}) {
            SCOPED_TRACE(std::to_string(sentences) + " sentences, " + mode);
            a.text(kRetellK, sentences, sentences);
            // Sentences 1 and 2, the rows, then sentence 3; a page of one sentence ends after it,
            // its rows untold.
            std::vector<Step> want{{kTextDelayMs, DemoApp::clipName(kRetellK, 1)}};
            if (sentences >= 2) want.push_back({hop, DemoApp::clipName(kRetellK, 2)});
            for (std::size_t i = 0; sentences >= 2 && i < rows.size(); ++i)
                for (int n = rows[i].startPoint; n <= rows[i].endPoint; ++n) {
                    const double gap = n > rows[i].startPoint ? hop : i == 0 ? hop : hop + kRowDelayMs;
                    want.push_back({gap, DemoApp::clipName(rows[i].k, n)});
                }
            if (sentences >= 3) want.push_back({hop, DemoApp::clipName(kRetellK, 3)});

            const double from = a.enter(kRetellK, mode);
            double total = 0;
            for (const auto& s : want) total += s.gap;
            a.wait(total + hop + 500);
            expectSteps(narration(a, from), want);
            // "to" stops on the page; "auto" turns to the back cover once all is read.
            EXPECT_EQ(hub.reading.curPage, mode == "auto" ? 98 : 97);
        }
    }
}

TEST_F(Demo, TheBackCoverInAutoPlayAsksOrStartsAgainByTheRepeatChoice) {
    a.start();
    a.wait(100);
    struct Case {
        std::string repeat;
        std::vector<std::string> asked;
        int autoPlays;
    } cases[] = {
        {"repeat_none", {"alert_lastPage"}, 0},
        {"repeat_one", {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.repeat);
        overlay->pop->shown.clear();
        overlay->ui->autoPlays = 0;
        hub.reading.autoRead_repeat = fablorin::autoRepeatNames.parse(c.repeat).value();
        a.enter(kBackK, "auto");
        a.wait(kTextDelayMs - 2 * kFrame);
        EXPECT_TRUE(overlay->pop->shown.empty());
        EXPECT_EQ(overlay->ui->autoPlays, 0);
        a.wait(4 * kFrame);
        EXPECT_EQ(overlay->pop->shown, c.asked);
        EXPECT_EQ(overlay->ui->autoPlays, c.autoPlays);
    }
}

TEST_F(Demo, TheRetellPageMarksBookSixReadAtItsShelfPlaceOnly) {
    a.start();
    a.wait(100);
    const nlohmann::json atStart = a.settings()["read_all"];
    ASSERT_EQ(atStart.size(), 40u);
    for (const auto& v : atStart) EXPECT_EQ(v, 0);
    a.enter(kRetellK - 1, "by");
    a.wait(100);
    const nlohmann::json beforeRetell = a.settings()["read_all"];
    for (const auto& v : beforeRetell) EXPECT_EQ(v, 0);
    a.enter(kRetellK, "by");
    a.wait(100);
    const nlohmann::json marks = a.settings()["read_all"];
    for (int i = 1; i <= 40; ++i) EXPECT_EQ(marks[i - 1], i == 18 ? 1 : 0) << "entry " << i;
}

// ---- with the demo build's own overlay ----

namespace {

struct DemoBuild : ::testing::Test {
    DemoApp a{fablorin::overlay::uiCont_trelk_demo()};
    fablorin::Hub& hub = a.hub;

    fablorin::overlay::Overlay& ui() { return static_cast<fablorin::overlay::Overlay&>(*hub.services.ui); }
    fablorin::popCont& pop() { return ui().popup(); }
    engine::Node& layer(const std::string& name) { return *ui().layer.at(name); }
    void swipe(float fromX, float toX) {
        a.rt().touch(engine::TouchEvent::Phase::Began, fromX, 400);
        a.wait(50);
        a.rt().touch(engine::TouchEvent::Phase::Moved, (fromX + toX) / 2, 400);
        a.rt().touch(engine::TouchEvent::Phase::Ended, toX, 400);
        a.wait(50);
    }
    void back() {
        a.rt().key("back", engine::KeyEvent::Phase::Down);
        a.rt().key("back", engine::KeyEvent::Phase::Up);
        a.wait(20);
    }
};

}  // namespace

TEST_F(DemoBuild, TheCoverIsOpenBy1300msAndTheAwayButtonNeverShows) {
    a.start();
    EXPECT_FALSE(layer("away").isVisible);
    a.wait(1000);
    EXPECT_GT(layer("shalve_back").alpha, 0);
    a.wait(300);
    EXPECT_EQ(layer("shalve_back").alpha, 0);
    for (int k = 2; k <= kBackK; ++k) {
        SCOPED_TRACE(k);
        a.enter(k, k == kBackK ? "auto" : "to");
        a.wait(600);
        EXPECT_FALSE(layer("away").isVisible);
    }
}

TEST_F(DemoBuild, TheFirstPagesQuestionIsTheExitQuestionWhoseOkClosesTheApp) {
    a.start();
    a.wait(1500);
    swipe(300, 900);  // backward on the book's first page
    EXPECT_EQ(a.scene(), "page_82");
    EXPECT_TRUE(pop().isOpen());
    EXPECT_EQ(hub.overlay.pop_style, "alert_exit");
    back();  // the back key asks it again
    EXPECT_TRUE(pop().isOpen());
    EXPECT_EQ(hub.overlay.pop_style, "alert_exit");
    back();  // its Cancel
    EXPECT_FALSE(pop().isOpen());
    EXPECT_FALSE(a.rt().system().closeRequested());
    back();  // on a book page the back key asks it too
    EXPECT_TRUE(pop().isOpen());
    EXPECT_EQ(hub.overlay.pop_style, "alert_exit");
    pop().pop_ok();
    EXPECT_TRUE(a.rt().system().closeRequested());
}

TEST_F(DemoBuild, TheLastPagesQuestionsOkReadsTheBookAgainFromItsFirstPageByMyself) {
    a.text(kStoryK, 1);
    a.start();
    a.wait(1500);
    hub.reading.autoRead_repeat = fablorin::AutoRepeat::One;
    a.enter(kBackK, "to");
    a.wait(600);
    swipe(900, 300);  // forward on the book's last page
    EXPECT_TRUE(pop().isOpen());
    EXPECT_EQ(hub.overlay.pop_style, "alert_lastPage");
    pop().pop_ok();
    a.wait(1500);
    EXPECT_EQ(a.scene(), "page_82");
    EXPECT_EQ(hub.reading.curPage, 82);
    EXPECT_EQ(hub.reading.readStyle, fablorin::ReadStyle::By);
    EXPECT_EQ(hub.reading.autoRead_repeat, fablorin::AutoRepeat::None);
    EXPECT_FALSE(pop().isOpen());
}

TEST_F(DemoBuild, RepeatOneOnTheBackCoverStartsAutoPlayAgainAtTheFourthPage) {
    a.text(kStoryK, 1);
    a.clip(kStoryK, 1, kClipMs);
    a.start();
    a.wait(1500);
    hub.reading.autoRead_repeat = fablorin::AutoRepeat::One;
    const double from = a.enter(kBackK, "auto");
    a.wait(kTextDelayMs + 1500);
    EXPECT_EQ(a.scene(), "page_85");
    EXPECT_EQ(hub.reading.readStyle, fablorin::ReadStyle::Auto);
    EXPECT_FALSE(pop().isOpen());
    // Its first sentence is read as the page's text starts.
    const auto read = narration(a, from);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].second, "p4_en_1.mp3");
}
