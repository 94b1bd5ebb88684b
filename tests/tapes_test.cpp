// The per-page tape recorders and the test recorder: one file and value per
// tape and page, one tape recording or playing at a time, the erase question,
// and the Vietnamese badge.
#include <gtest/gtest.h>

#include <filesystem>

#include "kelpmorBase/recording/recorder.h"
#include "kelpmorBase/recording/recorderBox.h"
#include "platform/audio/AudioFile.h"
#include "support/overlay_app.h"

namespace {

using fablorin::recorderBox::Tape;
using fablorin::recorderBox::Tapes;
using Json = nlohmann::ordered_json;

// The same three tapes serve each page; onPage() changes what they show and where they record. A
// tape starts in waitToMove, so a test opens a page before it taps.
struct TapeApp : testsupport::OverlayApp {
    std::shared_ptr<engine::Group> holder = engine::newGroup();
    Tapes tapes{hub};
    // The voice is put into the saved data before start() runs, and it decides the value that a
    // recording stores: "en" gives 2, "vn" gives 4.
    explicit TapeApp(const std::string& voice = "en")
        : OverlayApp(R"({"page_1":"","dataDownloaded":1,"voice":")" + voice + R"("})") {
        start();
        hub.uiGroup->insert(holder);  // on screen, above the overlay
        for (int i = 0; i < 3; ++i) tapes.prepare(*holder, 150.0f * static_cast<float>(i), 0);
    }
    // Tapes count from 1 as in their file names, while child() counts from 0: tape(2) is
    // child()[1], and its file on page 40 is t_40_2.wav.
    Tape& tape(int n) { return *tapes.child()[static_cast<std::size_t>(n - 1)]; }
    // curPage has to be set before setUp(), which brings that page's stored values into the tapes.
    void onPage(int page) {
        hub.reading.curPage = page;
        tapes.setUp();
        tapes.show(true);
    }
    // Needs an empty tape: the first tap starts the recording and the second ends it. On a tape
    // that holds a clip, the first tap would play it instead.
    void record(int n, double ms) {
        tapes.tap(tape(n));
        wait(ms);
        tapes.tap(tape(n));
    }
    // Parses the data file from disk on each call, so the checks cover what was saved and not just
    // what the tapes hold in memory.
    Json pageValues(int page) { return Json::parse(testsupport::readFile(docs("jsonDataFile.json")))["tapes"]["t_" + std::to_string(page)]; }
    // The badge shown (0 the empty box, 1 ch, 2 en, 3 ko, 4 vn) and the push button shown (-1 none).
    int badge(int n) {
        // Badges are told apart by alpha, the push buttons below by isVisible. The lowest shown
        // index is returned, so a second one shown at the same time would go unnoticed.
        for (int i = 0; i < 5; ++i)
            if (tape(n).reIn_items_lan[static_cast<std::size_t>(i)]->alpha > 0) return i;
        return -1;
    }
    int push(int n) {
        for (int i = 0; i < 4; ++i)
            if (tape(n).reIn_items_push[static_cast<std::size_t>(i)]->isVisible) return i;
        return -1;
    }
};

}  // namespace

TEST(Tapes, EachPageHoldsItsOwnFilesAndValues) {
    TapeApp a;
    EXPECT_EQ(a.tape(1).tape_status, "waitToMove");
    a.onPage(40);
    EXPECT_EQ(a.pageValues(40), (Json{0, 0, 0}));
    a.record(2, 1000);
    EXPECT_EQ(a.pageValues(40), (Json{0, 2, 0}));
    EXPECT_TRUE(std::filesystem::exists(a.docs("t_40_2.wav")));
    a.onPage(41);
    EXPECT_EQ(a.tape(2).tape_status, "waitToRecord");
    EXPECT_EQ(a.badge(2), 0);
    EXPECT_EQ(a.push(2), Tapes::kRecord);
    a.record(2, 500);
    EXPECT_TRUE(std::filesystem::exists(a.docs("t_41_2.wav")));
    // Still about 1000 ms although the same tape has since recorded 500 ms on page 41, so the
    // later recording went to a file of its own.
    EXPECT_NEAR(engine::audioFileDurationMs(a.docs("t_40_2.wav")).value(), 1000, 40);
    a.onPage(40);
    EXPECT_EQ(a.tape(2).tape_status, "waitToPlay");
    EXPECT_EQ(a.badge(2), 2);
    EXPECT_EQ(a.push(2), Tapes::kPlay);
}

TEST(Tapes, OneRecordsAndOnePlaysAtATime) {
    TapeApp a;
    a.onPage(40);
    a.tapes.tap(a.tape(1));
    EXPECT_EQ(a.tape(1).tape_status, "nowRecording");
    EXPECT_EQ(a.push(1), Tapes::kMark);
    a.wait(800);
    a.tapes.tap(a.tape(2));  // the first ends, keeps its language and is ready to play
    EXPECT_EQ(a.tape(1).tape_status, "waitToPlay");
    EXPECT_EQ(a.push(1), Tapes::kPlay);
    EXPECT_EQ(a.badge(1), 2);
    EXPECT_EQ(a.pageValues(40), (Json{2, 0, 0}));
    EXPECT_EQ(a.tape(2).tape_status, "nowRecording");
    a.wait(1500);
    a.tapes.tap(a.tape(2));
    // The tap before this one ended the recording; this one starts the playback.
    a.tapes.tap(a.tape(2));  // plays 1.5 s
    EXPECT_EQ(a.tape(2).tape_status, "nowPlaying");
    a.tapes.tap(a.tape(1));  // the second returns to its play button
    EXPECT_EQ(a.tape(2).tape_status, "waitToPlay");
    EXPECT_EQ(a.push(2), Tapes::kPlay);
    EXPECT_EQ(a.tape(1).tape_status, "nowPlaying");
    // Tape 2's clip of 1.5 s would still be sounding here, so a single active channel proves that
    // its sound was stopped and not just its button reset.
    const auto channels = a.rt().audio().activeChannels();
    ASSERT_EQ(channels.size(), 1u);
    EXPECT_EQ(channels[0].channel, 16);
    EXPECT_EQ(std::filesystem::path(channels[0].file).filename(), "t_40_1.wav");
    a.wait(900);  // the clip's end returns it
    EXPECT_EQ(a.tape(1).tape_status, "waitToPlay");
}

TEST(Tapes, ReadingStoppedEndsARecordingAndKeepsIt) {
    TapeApp a;
    a.onPage(40);
    a.tapes.tap(a.tape(3));
    a.wait(600);
    // No tap ends this recording, yet the value in the third slot and the file must be written as
    // after a tap.
    a.tapes.stopRecording();
    EXPECT_EQ(a.tape(3).tape_status, "waitToPlay");
    EXPECT_EQ(a.pageValues(40), (Json{0, 0, 2}));
    EXPECT_TRUE(std::filesystem::exists(a.docs("t_40_3.wav")));
}

// Fault mended: a tape recorded in Vietnamese shows a badge and keeps a value of its own.
TEST(Tapes, EveryNarrationLanguageHasItsBadge) {
    const std::pair<const char*, int> cases[] = {{"ch", 1}, {"en", 2}, {"ko", 3}, {"vn", 4}};
    for (auto [voice, value] : cases) {
        SCOPED_TRACE(voice);
        TapeApp a(voice);
        a.onPage(40);
        a.record(1, 300);
        EXPECT_EQ(a.pageValues(40)[0], value);
        EXPECT_EQ(a.badge(1), value);
        // Opening the page again takes the badge from the saved value; the check before it covered
        // the badge set by the recording itself.
        a.onPage(40);
        EXPECT_EQ(a.badge(1), value);
    }
}

TEST(Tapes, ALongPressAsksAndTheEraseKeepsTheFile) {
    TapeApp a;
    a.onPage(40);
    a.record(1, 500);
    const std::string file = testsupport::readFile(a.docs("t_40_1.wav"));
    // Press length matters in this test, so it sends real touches to the middle of the touch area
    // instead of calling tap().
    const engine::Bounds b = a.tape(1).group->findByName("recIn_touch")->contentBounds();
    const float x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
    // A short press is a tap, however far it slides.
    a.rt().touch(engine::TouchEvent::Phase::Began, x, y);
    a.wait(100);
    a.rt().touch(engine::TouchEvent::Phase::Ended, x + 200, y);
    EXPECT_EQ(a.tape(1).tape_status, "nowPlaying");
    a.tapes.tap(a.tape(1));
    // Cancel keeps everything.
    a.rt().touch(engine::TouchEvent::Phase::Began, x, y);
    // 700 ms counts as a long press, the 100 ms above as a tap.
    a.wait(700);
    a.rt().touch(engine::TouchEvent::Phase::Ended, x, y);
    EXPECT_EQ(a.hub.overlay.pop_style, "alert_record");
    EXPECT_EQ(a.tape(1).tape_status, "waitToPlay");
    a.hub.ops.pop_cancel_act();
    EXPECT_EQ(a.pageValues(40)[0], 2);
    // OK empties the tape; its file stays until the next recording replaces it.
    a.rt().touch(engine::TouchEvent::Phase::Began, x, y);
    a.wait(700);
    a.rt().touch(engine::TouchEvent::Phase::Ended, x, y);
    a.hub.ops.pop_act();
    EXPECT_EQ(a.pageValues(40)[0], 0);
    EXPECT_EQ(a.tape(1).tape_status, "waitToRecord");
    EXPECT_EQ(a.badge(1), 0);
    EXPECT_EQ(a.push(1), Tapes::kRecord);
    EXPECT_EQ(testsupport::readFile(a.docs("t_40_1.wav")), file);
    // About 1200 ms shows that the new clip replaced the old one; added to the 500 ms already
    // there it would be about 1700.
    a.record(1, 1200);
    EXPECT_NEAR(engine::audioFileDurationMs(a.docs("t_40_1.wav")).value(), 1200, 40);
}

TEST(Tapes, PageListsReadBadValuesAsEmpty) {
    // 4294967298 would wrap to 2 as an int.
    const Json tapes = Json::parse(R"({"t_40": [1, 9, "x", -1, 4, 4294967298, 2.0], "t_41": "lost"})");
    // Slot by slot: 1 and 4 are kept; 9 and -1 lie outside 0 to 4; "x" is no number; 4294967298 is
    // too large; 2.0 is not stored as an integer; the eighth slot is absent from the list and is
    // filled with 0.
    EXPECT_EQ(fablorin::recorderBox::pageList(tapes, 40, 8), (std::vector<int>{1, 0, 0, 0, 4, 0, 0, 0}));
    EXPECT_EQ(fablorin::recorderBox::pageList(tapes, 41, 2), (std::vector<int>{0, 0}));
    // The outer value may be of the wrong type too: an array has no page keys, so the page reads
    // as empty.
    EXPECT_EQ(fablorin::recorderBox::pageList(Json::array(), 40, 1), (std::vector<int>{0}));
}

TEST(TestRecorder, RecordsOneFileAndPlaysItOnAFreeChannel) {
    testsupport::OverlayApp a;
    a.start();
    fablorin::recorder::TestRecorder r(a.hub);
    r.init();
    EXPECT_EQ(r.dataFileName(), "testfile.wav");
    r.playBtn();  // no file yet: nothing
    EXPECT_FALSE(r.fSoundPlaying);
    r.recordBtn();
    a.wait(1000);
    r.recordStopBtn();
    r.playBtn();
    EXPECT_TRUE(r.fSoundPlaying);
    const auto channels = a.rt().audio().activeChannels();
    ASSERT_EQ(channels.size(), 1u);
    // The channel is picked at run time, so the test checks that it is not a reserved one instead
    // of expecting a number.
    EXPECT_FALSE(a.rt().audio().reservedChannels().count(channels[0].channel));
    a.wait(1100);
    EXPECT_FALSE(r.fSoundPlaying);
    EXPECT_TRUE(a.rt().audio().activeChannels().empty());
}
