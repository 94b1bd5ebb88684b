// The retell sequence on book 1's retell page, with fake clip lengths: the
// telling time of a row, the reveals after a tap, the automatic steps as the
// narration player drives them, and the end of the sequence with the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "kelpmorBase/page/retellRows.h"
#include "kelpmorBase/page/retellTheStory.h"
#include "support/frame_fakes.h"
#include "support/test_support.h"

using testsupport::FrameApp;
using Phase = engine::TouchEvent::Phase;

namespace {

// Book 1: pages 2 to 19, the retell page 18; rows {5,1,1} {7,1,3} {9,1,1} {12,1,2} {13,1,1} {14,1,2} {16,1,2}.
constexpr int kRetellPage = 18;

struct Retell : ::testing::Test {
    FrameApp a;
    fablorin::Hub& hub = a.hub;
    std::vector<std::shared_ptr<engine::Rect>> pictures, arrows;

    void SetUp() override {
        a.openBook(1);
        a.script = [this](fablorin::Hub& h, fablorin::PageState& s, fablorin::PageObjects& objects, int N,
                          engine::Group& view) {
            if (N != kRetellPage) return;
            const auto& rows = fablorin::retellRows(1);
            pictures.clear();
            arrows.clear();
            for (std::size_t i = 1; i <= rows.size(); ++i) {
                auto p = engine::newRect(&view, 150.0f * i, 300, 120, 120);
                p->name = "items_01_" + fablorin::twoDigits(static_cast<int>(i));
                objects[p->name] = p;
                pictures.push_back(p);
                if (i == rows.size()) break;
                auto arrow = engine::newRect(&view, 150.0f * i + 75, 500, 40, 20);
                arrow->name = "items_02_" + fablorin::twoDigits(static_cast<int>(i));
                objects[arrow->name] = arrow;
                arrows.push_back(arrow);
            }
            fablorin::commonFuncs::retellTheStory_move(h, s.vars, s.funcs, objects, N, rows);
        };
    }
    static std::string clipName(int k, const char* lan, int n) {
        return "effect/qm_r_b01/p" + std::to_string(k) + "_" + lan + "_" + std::to_string(n) + ".mp3";
    }
    // A clip file of that length (the fake player's).
    void clip(int k, const char* lan, int n, double ms) {
        testsupport::writeFile(a.docs(clipName(k, lan, n)), "clip");
        a.sound->durations[a.docs(clipName(k, lan, n))] = ms;
    }
    void noClip(int k, const char* lan, int n) {
        std::filesystem::remove(a.docs(clipName(k, lan, n)));
        a.sound->durations.erase(a.docs(clipName(k, lan, n)));
    }
    // Clip lengths for every row: 1000 ms per clip unless given.
    void allClips(double ms = 1000) {
        for (const auto& r : fablorin::retellRows(1))
            for (int n = r.startPoint; n <= r.endPoint; ++n) clip(r.k, "en", n, ms);
    }
    double total(int row) { return pictures[row - 1]->ensureExt<fablorin::RetellPicture>().total_sound_time; }
    void tap(const engine::Node& n) {
        a.rt().touch(Phase::Began, n.x, n.y);
        a.rt().touch(Phase::Ended, n.x, n.y);
    }
    // Runs frames until the clock has reached t.
    void until(double t) {
        while (a.rt().now() < t) a.rt().frame();
    }
    // Runs frames as long as the next one comes before t.
    void before(double t) {
        while (a.rt().now() + engine::Runtime::kFrameMs < t) a.rt().frame();
    }
};

TEST_F(Retell, TheTellingTimeOfARowIsItsClipsPlusAGapBetweenEachTwo) {
    allClips(0);
    clip(5, "en", 1, 900);
    clip(7, "en", 1, 1000);
    clip(7, "en", 2, 1500);
    clip(7, "en", 3, 700);
    noClip(9, "en", 1);
    engine::LogCapture log;
    a.enter(kRetellPage, kRetellPage - 1);
    a.settle();
    EXPECT_EQ(hub.reading.retellTheStory_howMany, 7);
    // Entering the page reads no clip, it only looks for them: the lengths are worked out at a tap.
    EXPECT_TRUE(a.sound->lengthsAsked.empty());
    EXPECT_TRUE(log.contains("retellTheStory_move : no clip effect/qm_r_b01/p9_en_1.mp3 : counted as 0 ms"));
    EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                            [](const std::string& l) { return l.find("counted as 0 ms") != std::string::npos; }),
              1);
    for (int row = 1; row <= 3; ++row) {
        for (auto& p : pictures) p->alpha = 1;
        tap(*pictures[row - 1]);
    }
    EXPECT_DOUBLE_EQ(total(1), 900);                         // one clip, no gap
    EXPECT_DOUBLE_EQ(total(2), 1000 + 1500 + 700 + 2 * 2000);  // three clips, two gaps
    EXPECT_DOUBLE_EQ(total(3), 0);                           // its one clip is missing

    // The narration language at the tap picks the clips.
    fablorin::useJson::put(hub, "voice", "ko");
    clip(7, "ko", 1, 10);
    clip(7, "ko", 2, 20);
    clip(7, "ko", 3, 30);
    tap(*pictures[1]);
    EXPECT_DOUBLE_EQ(total(2), 60 + 2 * 2000);
}

TEST_F(Retell, PicturesAndArrowsStackInTheTextGroupAndStartHidden) {
    allClips();
    a.enter(kRetellPage, kRetellPage - 1);
    std::vector<std::string> order;
    for (const auto& c : a.vars().g_textBox->children()) order.push_back(c->name);
    EXPECT_EQ(order, (std::vector<std::string>{"items_01_01", "items_01_02", "items_02_01", "items_01_03",
                                               "items_02_02", "items_01_04", "items_02_03", "items_01_05",
                                               "items_02_04", "items_01_06", "items_02_05", "items_01_07",
                                               "items_02_06"}));
    EXPECT_EQ(pictures[0]->alpha, 1);
    for (std::size_t i = 1; i < pictures.size(); ++i) EXPECT_EQ(pictures[i]->alpha, 0);
    for (const auto& arrow : arrows) EXPECT_EQ(arrow->alpha, 0);
    const fablorin::RetellPicture& d = pictures[3]->ensureExt<fablorin::RetellPicture>();
    EXPECT_EQ(d.haveNum, 4);
    EXPECT_EQ(d.haveAnotherSound, 12);
    EXPECT_EQ(d.haveStartEnd.startPoint, 1);
    EXPECT_EQ(d.haveStartEnd.endPoint, 2);
    EXPECT_EQ(d.haveArrow.lock(), arrows[2]);

    // In auto play every picture starts hidden.
    hub.reading.readStyle = fablorin::ReadStyle::Auto;
    a.enter(kRetellPage, kRetellPage - 1);
    EXPECT_EQ(pictures[0]->alpha, 0);
}

TEST_F(Retell, ATapReadsTheRowThenRevealsTheArrowAtItsEndAndTheNextPicture500msLater) {
    allClips();
    clip(5, "en", 1, 900);
    a.enter(kRetellPage, kRetellPage - 1);
    a.settle();
    const double t0 = a.rt().now();
    tap(*pictures[0]);
    const double T = total(1);
    ASSERT_DOUBLE_EQ(T, 900);
    ASSERT_EQ(a.narration->reads.size(), 1u);
    EXPECT_EQ(a.narration->reads[0].k, 5);
    EXPECT_EQ(a.narration->reads[0].range.startPoint, 1);
    EXPECT_EQ(a.narration->reads[0].range.endPoint, 1);
    EXPECT_EQ(a.narration->calls.front(), "anotherSound_stop");

    before(t0 + T);
    EXPECT_EQ(arrows[0]->alpha, 0);
    until(t0 + T + 20);
    EXPECT_GT(arrows[0]->alpha, 0);
    before(t0 + T + 500);
    EXPECT_EQ(pictures[1]->alpha, 0);
    until(t0 + T + 520);
    EXPECT_GT(pictures[1]->alpha, 0);
    until(t0 + T + 1040);
    EXPECT_EQ(arrows[0]->alpha, 1);
    EXPECT_EQ(pictures[1]->alpha, 1);
    EXPECT_EQ(pictures[2]->alpha, 0);

    // A tap on the last picture reads its row and reveals nothing more.
    for (auto& p : pictures) p->alpha = 1;
    tap(*pictures.back());
    EXPECT_EQ(a.narration->reads.back().k, 16);
    EXPECT_EQ(a.rt().tweens().liveCount(), 0u);
}

TEST_F(Retell, TappingAgainRestartsTheRowAndTheRevealDelay) {
    allClips();
    a.enter(kRetellPage, kRetellPage - 1);
    a.settle();
    tap(*pictures[0]);
    const double T = total(1);  // 1000
    a.rt().advance(800);
    // The tap listener has no re-tap guard: the second tap acts at once.
    const double t1 = a.rt().now();
    tap(*pictures[0]);
    EXPECT_EQ(a.narration->reads.size(), 2u);
    before(t1 + T);
    EXPECT_EQ(arrows[0]->alpha, 0);
    until(t1 + T + 20);
    EXPECT_GT(arrows[0]->alpha, 0);
}

TEST_F(Retell, TapsAreIgnoredInAutoPlayAndEndARunningSequence) {
    allClips();
    a.enter(kRetellPage, kRetellPage - 1);
    a.settle();
    hub.reading.autoRead_rock = true;
    tap(*pictures[0]);
    EXPECT_TRUE(a.narration->reads.empty());
    a.rt().advance(3000);
    EXPECT_EQ(arrows[0]->alpha, 0);

    hub.reading.autoRead_rock = false;
    hub.reading.retellTheStory = 1;
    hub.ops.retellTheStory_show();  // the first automatic step
    tap(*pictures[0]);
    EXPECT_EQ(a.narration->count("retellTheStory_reset"), 1);
    EXPECT_EQ(hub.reading.retellTheStory, 0);
    EXPECT_EQ(hub.reading.retellTheStory_order, 0);
    EXPECT_FALSE(hub.ops.retellTheStory_show);
    EXPECT_FALSE(a.rt().timers().isActive(hub.narration.retellTheStoryDelay_timer));
    a.rt().advance(1500);
    // Only the tapped row was read: the step's own timer died with the reset.
    ASSERT_EQ(a.narration->reads.size(), 1u);
    EXPECT_EQ(a.narration->reads[0].k, 5);
}

TEST_F(Retell, AShortSwipeBeforeTheRetellStartsLeavesItToComeAndOneWhileItRunsEndsIt) {
    allClips();
    hub.reading.readStyle = fablorin::ReadStyle::To;
    a.enter(kRetellPage, kRetellPage - 1);
    a.settle();
    // 20 px on the swipe catcher at 250 ms, the page's own sentences not yet read.
    auto swipe = [this] {
        a.rt().touch(Phase::Began, 700, 700);
        a.rt().advance(30);
        a.rt().touch(Phase::Ended, 720, 700);
    };
    ASSERT_EQ(hub.reading.retellTheStory, 0);
    swipe();
    EXPECT_EQ(a.shownPage(), kRetellPage);
    EXPECT_EQ(a.narration->count("autoPlay_reset_timer"), 1);
    EXPECT_EQ(a.narration->count("retellTheStory_reset"), 0);
    ASSERT_TRUE(hub.ops.retellTheStory_show);
    // The narration player hands over to the rows at sentence 3: row 1 is read.
    hub.reading.retellTheStory = 1;
    hub.ops.retellTheStory_show();
    a.rt().advance(100);
    ASSERT_EQ(a.narration->reads.size(), 1u);
    EXPECT_EQ(a.narration->reads[0].k, fablorin::retellRows(1)[0].k);

    // While the rows are read, the same swipe ends the retell.
    swipe();
    EXPECT_EQ(a.narration->count("retellTheStory_reset"), 1);
    EXPECT_EQ(hub.reading.retellTheStory, 0);
    EXPECT_FALSE(hub.ops.retellTheStory_show);
}

TEST_F(Retell, ASwipeStartingOnAPictureDoesNotTurnThePage) {
    allClips();
    a.enter(kRetellPage, kRetellPage - 1);
    a.settle();
    const engine::Node& p = *pictures[0];
    a.rt().touch(Phase::Began, p.x, p.y);
    a.rt().touch(Phase::Moved, p.x - 80, p.y);
    a.rt().touch(Phase::Ended, p.x - 150, p.y);
    EXPECT_EQ(a.shownPage(), kRetellPage);
    EXPECT_TRUE(a.narration->reads.empty());
}

TEST_F(Retell, TheAutomaticSequenceReadsEveryRowInOrderWithItsReveals) {
    allClips();
    hub.reading.readStyle = fablorin::ReadStyle::Auto;  // every picture starts hidden
    a.enter(kRetellPage, kRetellPage - 1);
    a.settle();
    hub.reading.retellTheStory = 1;
    const auto& rows = fablorin::retellRows(1);
    for (int order = 1; order <= static_cast<int>(rows.size()); ++order) {
        SCOPED_TRACE(order);
        // As the narration player does: at the third sentence, then after each row's last clip and the gap.
        const std::size_t readsBefore = a.narration->reads.size();
        const double t0 = a.rt().now();
        ASSERT_TRUE(hub.ops.retellTheStory_show);
        hub.ops.retellTheStory_show();
        EXPECT_EQ(hub.reading.retellTheStory_order, order);
        const double start = order == 1 ? 0 : 1000;
        if (order > 1) {
            until(t0 + 20);
            EXPECT_GT(arrows[order - 2]->alpha, 0);  // the arrow before the picture, at once
        }
        before(t0 + 500);
        EXPECT_EQ(pictures[order - 1]->alpha, 0);
        if (order > 1) {
            EXPECT_EQ(a.narration->reads.size(), readsBefore);
        }
        until(t0 + 520);
        EXPECT_GT(pictures[order - 1]->alpha, 0);
        until(t0 + start + 20);
        ASSERT_EQ(a.narration->reads.size(), readsBefore + 1);
        const auto& read = a.narration->reads.back();
        EXPECT_EQ(read.k, rows[order - 1].k);
        EXPECT_EQ(read.range.startPoint, rows[order - 1].startPoint);
        EXPECT_EQ(read.range.endPoint, rows[order - 1].endPoint);
        EXPECT_NEAR(read.at, t0 + start, engine::Runtime::kFrameMs + 1);
        const int clips = rows[order - 1].endPoint - rows[order - 1].startPoint + 1;  // 1000 ms each
        until(t0 + start + 1000.0 * clips + hub.narration.autoPlay_gap * clips);
        EXPECT_EQ(pictures[order - 1]->alpha, 1);
    }
    // A step past the last row reads nothing.
    const std::size_t reads = a.narration->reads.size();
    hub.ops.retellTheStory_show();
    a.rt().advance(1500);
    EXPECT_EQ(a.narration->reads.size(), reads);
}

TEST_F(Retell, LeavingThePageLeavesNoRetellTimerOrStep) {
    allClips();
    hub.reading.readStyle = fablorin::ReadStyle::To;
    a.enter(kRetellPage, kRetellPage - 1);
    a.settle();
    hub.reading.retellTheStory = 1;
    hub.ops.retellTheStory_show();
    a.rt().advance(100);
    hub.ops.retellTheStory_show();  // row 2's clips are due 1000 ms later
    ASSERT_TRUE(a.rt().timers().isActive(hub.narration.retellTheStoryDelay_timer));
    const std::size_t reads = a.narration->reads.size();

    a.enter(kRetellPage + 1, kRetellPage);
    EXPECT_FALSE(a.rt().timers().isActive(hub.narration.retellTheStoryDelay_timer));
    EXPECT_FALSE(hub.ops.retellTheStory_show);
    EXPECT_EQ(hub.reading.retellTheStory, 0);
    EXPECT_EQ(hub.reading.retellTheStory_order, 0);
    a.rt().advance(2000);
    EXPECT_EQ(a.narration->reads.size(), reads);
    EXPECT_EQ(a.rt().timers().liveCount(), 0u);
}

}  // namespace
