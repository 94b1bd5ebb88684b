// The earlier page narration box on book 4's first cued page (page 54): the
// automatic schedule by the cues, the highlight that follows the clip, the
// touches (tap, long press, re-touch), readings outside the cues, the whole
// clip, and the language text box.
#include <gtest/gtest.h>

#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/text/textLines.h"
#include "kelpmorBase/variants/cueTimes.h"
#include "kelpmorBase/variants/pageMoves.h"
#include "kelpmorBase/variants/sounds.h"
#include "kelpmorBase/variants/textBox.h"
#include "kelpmorBase/variants/textBox_2.h"
#include "platform/Log.h"
#include "support/recording_ui.h"
#include "support/earlier_fixtures.h"

using fablorin::Hub;
using Phase = engine::TouchEvent::Phase;
namespace cueTimes = fablorin::cueTimes;
namespace sounds = fablorin::sounds;
namespace textBox_2 = fablorin::textBox_2;

namespace {

// Book 4 has 51 pages before it, so page 54 is its third page and its clips are named p3_en and
// p3_ko.
constexpr int kPage = 54;

// SetUp() lays out three lines with their covers and writes the cue table and two silent clips.
// make() then does the page script's work, and the tests drive the box by touches and frames. What
// the box asks for is kept with its clock time in plays and turns, so a test can compare times
// instead of listening. Reading style, voice and current page must be set before make(), because
// the box chooses its schedule from them.
struct Box : ::testing::Test {
    testsupport::HeadlessApp app;
    Hub hub{*app.rt};
    std::shared_ptr<engine::Group> view;
    fablorin::PageObjects objects;
    std::vector<std::shared_ptr<engine::Text>> lines;
    std::vector<std::shared_ptr<engine::Rect>> covers;
    std::shared_ptr<textBox_2::Box> box;
    struct Play {
        int tag;
        double at;
    };
    // One entry for each sound the box asks for through the hooks of make(). The time is that of
    // the request, before any delay handed on to makeSound.
    std::vector<Play> plays;
    std::vector<double> turns;

    engine::Runtime& rt() { return *app.rt; }

    void SetUp() override {
        testsupport::openBookFour(hub);
        hub.reading.curPage = kPage;
        testsupport::writeFile(app.docs.file("text_data/qm_r_b04/cueTimes.json"), testsupport::bookFourCueTimes());
        // The lengths matter, not the sound: 9100 ms is the end of the English row's last sentence
        // and 7933 ms that of the Korean one, and the expected page turns are worked out from
        // them.
        testsupport::writeSilentWav(app.docs.file("effect/qm_r_b04/p3_en.mp3"), 9100);
        testsupport::writeSilentWav(app.docs.file("effect/qm_r_b04/p3_ko.mp3"), 7933);
        // The page turn is replaced by a note of its time, so the page stays in place and a second
        // turn would show up as a second entry.
        hub.ops.autoTurn = [this] { turns.push_back(rt().now()); };
        view = engine::newGroup(&rt().stage());
        for (int j = 1; j <= 3; ++j) {
            auto line = engine::newText(view.get(), "Sentence " + std::to_string(j), 640, 150.0f * j, 600, "", 23);
            line->name = "text_" + std::to_string(j) + "_en";
            auto cover = engine::newRect(view.get(), 640, 150.0f * j, 600, 40);
            cover->isVisible = false;
            // The cover is invisible and must still take touches, since press() touches the screen
            // at the cover's centre.
            cover->isHitTestable = true;
            // The line carries its own touch area. The objects table is keyed by the line's name,
            // such as text_2_en, and both must be in place before make() reads the page's record.
            line->ensureExt<fablorin::SentenceLine>().haveCover = cover;
            objects[line->name] = line;
            lines.push_back(line);
            covers.push_back(cover);
        }
    }

    // The page script's part: the clips preloaded and filled, then the box.
    void make() {
        // Every call fetches a new record, because the record is moved into the box at the end and
        // cannot serve twice.
        auto record = cueTimes::get(hub, objects, kPage);
        ASSERT_TRUE(record);
        const std::vector<std::string> names{"p3_en", "p3_ko"};  // both languages' clips: tags 1 and 2
        sounds::prepareSounds(hub, {4, 0, 0, names}, std::nullopt);
        std::vector<sounds::FillElement> fill;
        // Tags count from 1 in the order of names, so p3_en is filled as tag 1 and p3_ko as tag 2.
        // soundTag below must give the same numbers, or the box would play the other language's
        // clip.
        for (std::size_t i = 1; i <= names.size(); ++i) fill.push_back({static_cast<int>(i), engine::NodePtr(), std::nullopt});
        sounds::fillSound(hub, fill);
        textBox_2::PageSounds hooks;
        hooks.soundTag = [names](const std::string& name) -> std::optional<int> {
            for (std::size_t i = 0; i < names.size(); ++i)
                if (names[i] == name) return static_cast<int>(i) + 1;
            return std::nullopt;
        };
        // The request is noted first and then really carried out, so the audio log and the seek
        // and duration tables fill as they do in the app.
        hooks.makeSound = [this](int tag, std::optional<double> delay) {
            plays.push_back({tag, rt().now()});
            sounds::makeSound(hub, tag, delay);
        };
        box = textBox_2::make(hub, *view, kPage, std::move(*record), hooks);
    }
    // Sentences count from 1 as in the line names, the vector from 0.
    engine::Color fill(int j) const { return lines[static_cast<std::size_t>(j - 1)]->fill.color; }
    bool lit(int j) const { return fill(j) == engine::Color{1, 0, 1, 1}; }
    std::string audioCalls() const { return ::testing::PrintToString(app.rt->audio().calls()); }
    // Looks for a piece of text in the audio calls logged so far. The log is not cleared between
    // the steps of a test, so the text has to be specific enough to match just the call that is
    // meant.
    bool called(const std::string& what) const {
        for (const auto& c : app.rt->audio().calls())
            if (c.find(what) != std::string::npos) return true;
        return false;
    }
    // Runs whole frames up to an absolute clock time. The 0.01 ms slack keeps a rounding error
    // from adding one frame too many, and a time already past runs nothing.
    void until(double t) {
        while (rt().now() + 0.01 < t) rt().frame();
    }
    // A touch at the centre of sentence j's cover, held for holdMs of running frames. The frame
    // after the release lets work left for the next frame happen before the test looks.
    void press(int j, double holdMs) {
        const auto& c = *covers[static_cast<std::size_t>(j - 1)];
        rt().touch(Phase::Began, c.x, c.y);
        rt().advance(holdMs);
        rt().touch(Phase::Ended, c.x, c.y);
        rt().frame();
    }
};

// A step comes 500 ms plus its cue after the schedule's start, and the turn 500 ms after the
// clip's end: for English 500 + 2842 = 3342 and 500 + 9100 + 500 = 10100. Korean adds a pause of
// 1000 ms between sentences, so its third step moves from 5314 to 7314 and its turn from 8933 to
// 10933. With "ko" in readSlowBlock the pauses fall away.
TEST_F(Box, TheScheduleStepsByTheCuesWithTheLanguagesPauseAndEndsAfterTheTail) {
    struct Case {
        const char* voice;
        bool slowBlock;
        std::vector<double> steps;
        double end;
    } cases[] = {
        {"en", false, {500, 3342, 6372}, 10100},
        {"ko", false, {500, 3271, 7314}, 10933},
        {"ko", true, {500, 2271, 5314}, 8933},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.voice) + (c.slowBlock ? " without pauses" : ""));
        // The rounds share one runtime, so timers left from the round before would add plays and
        // turns to this one.
        hub.timerStash.cancelAll();
        plays.clear();
        turns.clear();
        hub.reading.readStyle = fablorin::ReadStyle::Auto;
        hub.jsonData["voice"] = c.voice;
        // The entry stays in the page's move for the rest of the test, which is why the case
        // without pauses has to come last.
        if (c.slowBlock) fablorin::variants::ensurePageMove(hub, kPage).readSlowBlock.insert("ko");
        // The schedule is set 500 ms after the box; its times count from there.
        const double start = rt().now() + 500;
        make();
        // The longest case turns at 500 + 10933 = 11433 ms after the box is made, so 12500 ms
        // covers it and leaves room for a wrong second turn to appear.
        rt().advance(12500);
        ASSERT_EQ(plays.size(), c.steps.size());
        for (std::size_t i = 0; i < plays.size(); ++i) {
            // Each step on time, within two frames.
            EXPECT_GE(plays[i].at - start, c.steps[i] - 0.01) << i;
            EXPECT_LT(plays[i].at - start, c.steps[i] + 2 * engine::Runtime::kFrameMs + 0.01) << i;
        }
        ASSERT_EQ(turns.size(), 1u);
        EXPECT_GE(turns[0] - start, c.end - 0.01);
        EXPECT_LT(turns[0] - start, c.end + 2 * engine::Runtime::kFrameMs + 0.01);
        // Every step plays the narration language's clip on the channel the poll watches.
        const int channel = box->channel();
        // Entries count from 0 and tags from 1, hence the step down by one.
        EXPECT_EQ(channel, hub.soundAll.entries[static_cast<std::size_t>(*box->tag() - 1)].channel);
        EXPECT_NE(channel, hub.narration.speak_channel);
        EXPECT_TRUE(called("play " + std::to_string(channel) + " " + app.docs.file("effect/qm_r_b04/p3_") + c.voice));
    }
}

// On this page the end of the schedule asks the interface to close the book, and autoTurn is not
// called. The three sentences end at 3000 ms, so the question is due 500 + 3000 + 500 = 4000 ms
// after the schedule's start.
TEST_F(Box, TheRetellPageAsksTheEndOfBookQuestionInsteadOfTurning) {
    // Page 67 (the retell page, 16 of 17) in auto play: its three sentences of 1000 ms.
    testsupport::writeSilentWav(app.docs.file("effect/qm_r_b04/p16_en.mp3"), 3000);
    testsupport::writeSilentWav(app.docs.file("effect/qm_r_b04/retell_en.mp3"), 3000);
    hub.reading.readStyle = fablorin::ReadStyle::Auto;
    auto ui = std::make_shared<testsupport::RecordingUi>();
    // The recording interface stamps its calls with this clock, so closedAt can be compared with
    // start.
    ui->clock = &rt();
    hub.services.ui = ui;
    auto record = cueTimes::get(hub, objects, 67);
    ASSERT_TRUE(record);
    std::vector<std::string> names;
    cueTimes::get_etcSound(hub, names, 67);
    // The order fixes the tags: the narration clip is 1 and the retell clip 2. The hook below
    // gives a tag to p16_en alone and answers nothing for other names.
    ASSERT_EQ(names, (std::vector<std::string>{"p16_en", "retell_en"}));
    sounds::prepareSounds(hub, {4, 0, 0, names}, std::nullopt);
    sounds::fillSound(hub, {{1, engine::NodePtr(), std::nullopt}, {2, engine::NodePtr(), std::nullopt}});
    const double start = rt().now() + 500;  // the schedule's start
    textBox_2::make(hub, *view, 67, std::move(*record),
                    {[](const std::string& n) -> std::optional<int> { return n == "p16_en" ? std::optional<int>(1) : std::nullopt; },
                     [this](int tag, std::optional<double> d) { sounds::makeSound(hub, tag, d); }});
    rt().advance(5500);
    EXPECT_TRUE(turns.empty());
    const std::vector<double>& closes = ui->closedAt;
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_NEAR(closes[0] - start, 500 + 3000 + 500, 2 * engine::Runtime::kFrameMs + 0.01);
}

// Sentence 2 runs from cue 2842 to cue 5872, so the clip is to start at 2842 and play for 3030 ms.
// The highlight waits for the playing channel: five frames of play leave the line dark and the
// sixth lights it.
TEST_F(Box, TheHighlightFollowsTheClipAfter20msAndSixTicksOfPlay) {
    hub.reading.readStyle = fablorin::ReadStyle::By;
    hub.reading.curPage = 60;  // not the book's third page: no schedule
    make();
    rt().advance(200);
    box->say_autoClick(2);
    EXPECT_EQ(hub.soundAll.seek[*box->tag()], 2842);
    EXPECT_EQ(hub.soundAll.duration[*box->tag()], 3030);
    rt().frame();  // the clip starts
    ASSERT_TRUE(rt().audio().isChannelPlaying(box->channel())) << audioCalls();
    for (int tick = 1; tick <= 5; ++tick) {
        rt().frame();
        EXPECT_FALSE(lit(2)) << tick;
    }
    rt().frame();
    EXPECT_TRUE(lit(2));
    EXPECT_EQ(box->step_channel, 2);
    EXPECT_FALSE(lit(1));
    EXPECT_FALSE(lit(3));
    // Once the sentence's part is over, every line has its own colour again.
    rt().advance(3200);
    for (int j = 1; j <= 3; ++j) EXPECT_FALSE(lit(j)) << j;
    EXPECT_EQ(fill(2), (engine::Color{0, 0, 0, 1}));
}

// long_1 is the first sentence of the long reading and long_2 the number of sentences, so 1 and 3
// cover the whole page. The clock starts at 0 here, and the times given to until() are counted
// from there.
TEST_F(Box, ATapReadsItsSentenceAHoldTheLongReadingAndARetouchWithinASecondIsRefused) {
    hub.reading.readStyle = fablorin::ReadStyle::To;
    lines[0]->ensureExt<cueTimes::LongReading>().long_1 = 1;
    lines[0]->ensureExt<cueTimes::LongReading>().long_2 = 3;
    make();
    rt().advance(600);  // the schedule is set: its first step comes at 1000 ms
    engine::LogCapture log;
    // The press ends near 800 ms, before the schedule's first step at 1000 ms, so the single play
    // can come from the tap alone.
    press(1, 200);  // a tap: sentence 1 alone, and the schedule ends
    ASSERT_EQ(plays.size(), 1u);
    const int tag = *box->tag();
    EXPECT_EQ(hub.soundAll.seek[tag], 0);
    EXPECT_EQ(hub.soundAll.duration[tag], 2842);
    EXPECT_TRUE(log.contains("textBox_2 : say_autoClick_cancel : 1"));

    // A gap of 600 ms is reported as 6 and is refused, with no new entry in plays.
    until(1200);  // 600 ms after the first touch
    press(1, 50);
    EXPECT_TRUE(log.contains("textBox_2 : cannot touch this button now / rapidGap : 6"));
    EXPECT_EQ(plays.size(), 1u);

    // This is 800 ms after the refused touch and 1400 ms after the accepted one. The touch is
    // taken, so a refused touch does not start the wait again.
    until(2000);
    const auto& c = *covers[0];
    rt().touch(Phase::Began, c.x, c.y);
    rt().advance(520);  // held: the long reading, sentences 1 to 3
    // The long reading has begun while the finger is still down, within 520 ms of the touch. Its
    // length is the whole row, 9100 - 0.
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(hub.soundAll.duration[tag], 9100);
    EXPECT_FALSE(textBox_2::longSay(hub));
    rt().touch(Phase::Ended, c.x, c.y);
    rt().advance(100);
    EXPECT_EQ(plays.size(), 2u);  // the lift reads nothing more
    // The cancelled schedule would have had steps at 3842 and 6872 ms. The clock is past both
    // after this wait, so an unchanged count shows that it has ended.
    rt().advance(6000);
    EXPECT_EQ(plays.size(), 2u);  // the schedule stays ended
}

// Three sentences have four cues, the last being the end of sentence 3. A reading of three from
// sentence 2 would need a fifth cue as its end, so the whole reading is turned down and not
// shortened.
TEST_F(Box, AReadingOutsideTheCuesPrintsALineAndPlaysNothing) {
    hub.reading.readStyle = fablorin::ReadStyle::By;
    hub.reading.curPage = 60;
    lines[1]->ensureExt<cueTimes::LongReading>().long_1 = 2;
    lines[1]->ensureExt<cueTimes::LongReading>().long_2 = 3;  // sentences 2 to 4 of 3
    make();
    rt().advance(300);
    engine::LogCapture log;
    const auto& c = *covers[1];
    rt().touch(Phase::Began, c.x, c.y);
    rt().advance(520);
    rt().touch(Phase::Ended, c.x, c.y);
    rt().advance(100);
    EXPECT_TRUE(log.contains("textBox_2 : reading {2, 3} lies outside the 4 cues of en: nothing plays"));
    EXPECT_TRUE(plays.empty());
    // A part that starts inside the clip is logged with from=, so its absence shows that no such
    // part reached the audio.
    EXPECT_FALSE(called("from="));
}

// Page 54's "en" row against its 9100 ms clip and its three lines, in auto play.
struct ClipBound {
    const char* what;
    std::vector<double> row;        // empty: 100,000 sentences of 30 ms
    std::vector<double> durations;  // of the readings played
    double end;                     // the turn, from the schedule's start
    const char* line;               // printed, when the row is cut
};

// Takes over the page, the clips and make() from Box and adds one table row as the parameter of
// each run.
struct BoxClipBound : Box, ::testing::WithParamInterface<ClipBound> {};

// A reading is cut where the clip ends and the schedule reads no more sentences than the page has
// lines. With cues 0, 2842, 9000 and 9500 on a 9100 ms clip the parts last 2842, 6158 and 9100 -
// 9000 = 100 ms, and the turn stays at 500 + 9100 + 500 = 10100.
TEST_P(BoxClipBound, TheClipBoundsTheTable) {
    const ClipBound& c = GetParam();
    std::vector<double> row = c.row;
    if (row.empty())
        for (int i = 0; i <= 100000; ++i) row.push_back(30.0 * i);
    nlohmann::json table = nlohmann::json::parse(testsupport::bookFourCueTimes());
    // Row 0 of a language belongs to the book's first cued page, 54. The file has to be rewritten
    // before make() reads it.
    table["en"][0] = row;
    testsupport::writeFile(app.docs.file("text_data/qm_r_b04/cueTimes.json"), table.dump());
    hub.reading.readStyle = fablorin::ReadStyle::Auto;
    hub.jsonData["voice"] = "en";
    engine::LogCapture log;
    const double start = rt().now() + 500;
    make();
    const int tag = *box->tag();
    std::vector<double> durations;
    while (rt().now() < start + 12000 && turns.empty()) {
        const std::size_t before = plays.size();
        rt().frame();
        // The length is read in the frame of its play, because the next sentence writes its own
        // length under the same tag.
        if (plays.size() > before) durations.push_back(hub.soundAll.duration.at(tag));
    }
    EXPECT_EQ(durations, c.durations);
    ASSERT_EQ(turns.size(), 1u);
    EXPECT_NEAR(turns[0] - start, c.end, 2 * engine::Runtime::kFrameMs + 0.01);
    if (c.line) {
        EXPECT_TRUE(log.contains(c.line));
    }
    // The sentences beyond the page are reported in one line for the row, not one by one as lines
    // that are missing.
    EXPECT_FALSE(log.contains("has no line"));
}

// For the long row the turn comes at 500 + 3 * 30 + 500 = 1090 ms, so the 99,997 unread sentences
// add no time. The names given here become part of the test names, so they must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, BoxClipBound,
    ::testing::Values(
        ClipBound{"LastCueAnHourPastTheClip", {0, 2842, 5872, 3600000}, {2842, 3030, 3228}, 10100, nullptr},
        ClipBound{"CuesPastTheClip", {0, 2842, 9000, 9500, 3600000}, {2842, 6158, 100}, 10100, nullptr},
        ClipBound{"RowLongerThanThePage", {}, {30, 30, 30}, 1090,
                  "textBox_2 : the en row holds 100000 sentences and the page 3: the rest is not read"}),
    [](const ::testing::TestParamInfo<ClipBound>& info) { return std::string(info.param.what); });

TEST_F(Box, TouchesTooSoonOrWhileLockedReadNothing) {
    hub.reading.readStyle = fablorin::ReadStyle::By;
    hub.reading.curPage = 60;
    make();
    engine::LogCapture log;
    press(3, 50);  // within 10 poll ticks of the page's start
    EXPECT_TRUE(log.contains("textBox_2 : avoid sound error"));
    // The wait goes past the start of the page and the refused press, so the lock is the one
    // reason left for refusing the next press.
    rt().advance(1200);
    hub.reading.autoRead_rock = true;
    press(3, 50);
    EXPECT_TRUE(log.contains("textBox_2 : cannot touch"));
    EXPECT_TRUE(plays.empty());
    // A touch dragged away loses the focus and reads nothing on release.
    hub.reading.autoRead_rock = false;
    rt().advance(1200);
    const auto& c = *covers[2];
    rt().touch(Phase::Began, c.x, c.y);
    // The finger moves 16 px to the right in steps of 1 px and is then lifted at the centre again.
    // Judged by the place of the release alone this would be a tap, so the test shows that the
    // move counts.
    for (int i = 0; i < 17; ++i) rt().touch(Phase::Moved, c.x + 1.0f * i, c.y);
    rt().touch(Phase::Ended, c.x, c.y);
    rt().frame();
    EXPECT_TRUE(plays.empty());
}

// The box is made in "read by myself" on page 60 so that no schedule runs beside the starter. Auto
// play is set afterwards, because the page turn at the end belongs to that mode. The starter is
// kept under the box's page, 54, and not under the current page.
TEST_F(Box, TheWholeClipStarterPlaysTheClipFromItsStartAndTurnsAfterIt) {
    hub.reading.readStyle = fablorin::ReadStyle::By;
    hub.reading.curPage = 60;
    make();
    hub.reading.readStyle = fablorin::ReadStyle::Auto;
    const double start = rt().now();
    hub.textBox_use_go.at(kPage)();
    const int tag = *box->tag();
    // With no seek and no duration for the tag the clip plays whole, which the audio log shows as
    // limit=0.
    EXPECT_FALSE(hub.soundAll.seek.count(tag));
    EXPECT_FALSE(hub.soundAll.duration.count(tag));
    // Nothing plays at 450 ms and the clip is playing at 550 ms, which brackets a delay of about
    // 500 ms. The turn then follows at 500 + 9100 + 500 = 10100 ms.
    rt().advance(450);
    EXPECT_FALSE(called("p3_en.mp3 loops=0"));
    rt().advance(100);
    EXPECT_TRUE(called("p3_en.mp3 loops=0 fade=0 limit=0")) << audioCalls();
    rt().advance(10500);
    ASSERT_EQ(turns.size(), 1u);
    EXPECT_NEAR(turns[0] - start, 9100 + 1000, 2 * engine::Runtime::kFrameMs + 0.01);
}

TEST_F(Box, TheLanguageTextBoxPlaysTheNarrationLanguageAndColoursAllThreeWhileItPlays) {
    hub.reading.curPage = 60;
    make();
    std::map<std::string, std::shared_ptr<engine::Text>> texts;
    for (const char* lan : {"en", "ko", "ch"}) texts[lan] = engine::newText(view.get(), lan, 100, 700, 100, "", 20);
    // make() prepares p3_en before p3_ko, so the Korean tag is the next number.
    const int en = *box->tag(), ko = en + 1;
    std::vector<int> played;
    auto language = fablorin::textBox::make(hub, texts, {{"en", en}, {"ko", ko}}, {en, ko},
                                            [&](int tag, std::optional<double> d) {
                                                played.push_back(tag);
                                                sounds::makeSound(hub, tag, d);
                                            },
                                            "title");
    language.setText("ko");
    EXPECT_FALSE(texts["en"]->isVisible);
    EXPECT_TRUE(texts["ko"]->isVisible);
    hub.jsonData["voice"] = "ko";
    // The tap is on the English text, yet the Korean clip plays: the "voice" setting picks the
    // sound, not the text that was touched.
    language.taps.at("chooseText_listen_en")();
    EXPECT_EQ(played, (std::vector<int>{ko}));
    rt().advance(100);
    for (const auto& [lan, t] : texts) EXPECT_EQ(t->fill.color, (engine::Color{0, 154.0f / 255, 156.0f / 255, 1})) << lan;
    // 100 + 8000 ms is past the 7933 ms Korean clip, so the colours have gone back to black.
    rt().advance(8000);
    for (const auto& [lan, t] : texts) EXPECT_EQ(t->fill.color, (engine::Color{0, 0, 0, 1})) << lan;
}

}  // namespace
