// The earlier sound preloader and the cue-time table: the store's entries
// and their channels, a play of part of a clip, the music across pages, the
// entries out of range, and book 4's cues and clip names.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/shell/resourceStores.h"
#include "kelpmorBase/variants/cueTimes.h"
#include "kelpmorBase/variants/pageMoves.h"
#include "kelpmorBase/variants/sounds.h"
#include "platform/Log.h"
#include "support/earlier_fixtures.h"

using fablorin::Hub;
namespace sounds = fablorin::sounds;
namespace cueTimes = fablorin::cueTimes;

namespace {

// The tests drive the preloader through a headless runtime and judge it by what the audio backend
// recorded. The hub is built from the runtime that app owns, so app has to stay declared before
// it: members are built in order and destroyed in reverse.
struct Preloader : ::testing::Test {
    testsupport::HeadlessApp app;
    Hub hub{*app.rt};
    void SetUp() override { testsupport::openBookFour(hub); }
    engine::Runtime& rt() { return *app.rt; }
    void clip(const std::string& name, int ms) { testsupport::writeSilentWav(app.docs.file(name), ms); }
    // Counts over the whole call record, which is not emptied between steps. A count that stays at
    // 1 after a second request therefore means the request started nothing new.
    int plays(const std::string& what) {
        const auto& calls = rt().audio().calls();
        return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const std::string& c) {
            return c.rfind("play ", 0) == 0 && c.find(what) != std::string::npos;
        }));
    }
};

// The two w clips and the first e clip all get band[0]. After that each e clip and each named clip
// takes the next channel, so e2 gets band[1], "one" band[2] and "two" band[3].
TEST_F(Preloader, SixEntriesShareTheFirstChannelOfABandWithoutReservedChannels) {
    for (const char* f : {"effect/b4_w1.mp3", "effect/b4_w2.mp3", "effect/b4_e1.mp3", "effect/b4_e2.mp3",
                          "effect/qm_r_b04/one.mp3", "effect/qm_r_b04/two.mp3"})
        clip(f, 300);
    // The store keeps a fixed order whatever the files on disk: the w clips, the e clips, then the
    // named ones. Later steps pick a sound by its place in this order.
    sounds::prepareSounds(hub, {4, 2, 2, {"one", "two"}}, std::nullopt);
    const auto band = sounds::channelBand(hub);
    ASSERT_EQ(hub.audioStashIn.size(), 6u);
    const int want[] = {band[0], band[0], band[0], band[1], band[2], band[3]};
    const char* paths[] = {"effect/b4_w1.mp3", "effect/b4_w2.mp3", "effect/b4_e1.mp3", "effect/b4_e2.mp3",
                           "effect/qm_r_b04/one.mp3", "effect/qm_r_b04/two.mp3"};
    for (int i = 0; i < 6; ++i) {
        const auto& e = hub.audioStashIn[static_cast<std::size_t>(i)];
        EXPECT_EQ(e.path, paths[i]);
        EXPECT_EQ(e.channel, want[i]) << i;
        EXPECT_EQ(e.kind, i < 2 ? 1 : 0) << i;
        EXPECT_NE(e.handle, 0) << i;
        // These channel numbers must stay outside the band, whatever its size. The music test
        // below, for one, expects its loop on channel 1.
        for (int reserved : {1, 2, 3, 4, 15, 16, 22, 23, 24, 25}) EXPECT_NE(e.channel, reserved) << i;
    }
    // The page hide stops and frees them all.
    fablorin::soundsAway(hub);
    EXPECT_TRUE(hub.audioStashIn.empty());
    EXPECT_EQ(std::count_if(rt().audio().calls().begin(), rt().audio().calls().end(),
                            [](const std::string& c) { return c.rfind("dispose ", 0) == 0; }),
              6);
}

// Asks for one e clip more than the band has channels. With no w or named clips each takes a
// channel of its own, so exactly the last one goes without.
TEST_F(Preloader, ASoundBeyondTheBandGetsNoChannelNoHandleAndALine) {
    const int band = static_cast<int>(sounds::channelBand(hub).size());
    for (int i = 1; i <= band + 1; ++i) clip("effect/b4_e" + std::to_string(i) + ".mp3", 100);
    engine::LogCapture log;
    sounds::prepareSounds(hub, {4, 0, band + 1, {}}, std::nullopt);
    const auto& last = hub.audioStashIn.back();
    // The entry stays in the store with zeros instead of being dropped, so the numbers that name
    // stored sounds keep matching the list that was asked for.
    EXPECT_EQ(last.channel, 0);
    EXPECT_EQ(last.handle, 0);
    EXPECT_TRUE(log.contains("sounds : no channel left for effect/b4_e" + std::to_string(band + 1) + ".mp3"));
    // A fill element names its stored sound counting from 1, so band + 1 is the one without a
    // channel. makeSound then takes the element's place in the fill list, here 1, not the stored
    // number.
    sounds::fillSound(hub, {{band + 1, engine::NodePtr(), std::nullopt}});
    sounds::makeSound(hub, 1);
    rt().advance(50);
    EXPECT_TRUE(log.contains("sounds : this item has no sound"));
    EXPECT_EQ(plays("b4_e"), 0);
}

// A play of 800 ms from 1500 in a 3000 ms clip. The part ends well before the clip does, so a
// limit that was ignored would show in the final timing check.
TEST_F(Preloader, SeekAndDurationPlayThatPartOfTheClip) {
    clip("effect/qm_r_b04/p3_en.mp3", 3000);
    sounds::prepareSounds(hub, {4, 0, 0, {"p3_en"}}, std::nullopt);
    sounds::fillSound(hub, {{1, engine::NodePtr(), std::nullopt}});
    // seek and duration are keyed by the number given to makeSound, from 1, while entries counts
    // from 0: key 1 and entries[0] are the same sound.
    hub.soundAll.seek[1] = 1500;
    hub.soundAll.duration[1] = 800;
    const int channel = hub.soundAll.entries[0].channel;
    sounds::makeSound(hub, 1);
    rt().frame();
    EXPECT_EQ(plays("p3_en.mp3 loops=0 fade=0 limit=800 from=1500"), 1) << ::testing::PrintToString(rt().audio().calls());
    const double started = rt().now();
    rt().advance(400);
    auto active = rt().audio().activeChannels();
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(active[0].channel, channel);
    // The position is counted from the start of the clip, not of the part: about 400 ms into the
    // play it is near 1900.
    EXPECT_NEAR(active[0].positionMs, 1500 + (rt().now() - started), 1);
    while (rt().audio().isChannelPlaying(channel)) rt().frame();
    // Time moves in whole frames here, so the end can be noticed up to a frame after the 800 ms.
    EXPECT_NEAR(rt().now() - started, 800, engine::Runtime::kFrameMs + 1);
}

TEST_F(Preloader, MusicStartsOnceAcrossTwoPagesAndStopsWithNoMusicMode) {
    clip("effect/backgroundMusic_main.mp3", 5000);
    sounds::prepareSounds(hub, {4, 0, 0, {}}, 1);
    EXPECT_EQ(sounds::backgroundColor(hub), "main");
    EXPECT_TRUE(rt().audio().isChannelPlaying(1));
    rt().advance(1000);
    // Leaving a page frees its sounds but must leave the music running. The next page asks for the
    // same mode, and the single play in the record shows the loop was neither stopped nor
    // restarted.
    fablorin::soundsAway(hub);
    sounds::prepareSounds(hub, {4, 0, 0, {}}, 1);
    EXPECT_EQ(plays("backgroundMusic_main.mp3 loops=-1 fade=500"), 1);
    EXPECT_TRUE(rt().audio().isChannelPlaying(1));
    sounds::prepareSounds(hub, {4, 0, 0, {}}, 0);
    EXPECT_FALSE(rt().audio().isChannelPlaying(1));
    EXPECT_EQ(sounds::backgroundColor(hub), "");
    // With the music switched off it starts at volume 0.
    hub.app.allSound_background = "off";
    sounds::prepareSounds(hub, {4, 0, 0, {}}, 2);
    EXPECT_FLOAT_EQ(rt().audio().getVolume(1), 0);
}

// Walks through the ways an entry can be unusable: nothing prepared yet, a number outside the
// list, and an entry whose stored sound does not exist. Each prints its own line and none may
// throw or play.
TEST_F(Preloader, EntriesOutOfRangePrintALineAndPlayNothing) {
    clip("effect/qm_r_b04/a.mp3", 300);
    engine::LogCapture log;
    sounds::makeSound(hub, 1);
    EXPECT_TRUE(log.contains("sounds : sound is not ready yet"));
    sounds::prepareSounds(hub, {4, 0, 0, {"a"}}, std::nullopt);
    auto target = engine::newRect(nullptr, 0, 0, 10, 10);
    // Only one sound is stored, so 9 names nothing. That element still takes a place, which is why
    // the list counts 3 entries and entry 3 is in range but silent.
    sounds::fillSound(hub, {{1, target, std::nullopt}, {1, target, std::nullopt}, {9, engine::NodePtr(), std::nullopt}});
    EXPECT_TRUE(log.contains("sounds : fill element 3 names no stored sound (9)"));
    // The target remembers places in the fill list, not stored numbers: both elements name stored
    // sound 1, yet it holds 1 and 2.
    EXPECT_EQ(target->ensureExt<sounds::SoundTarget>().soundNum, 1);
    EXPECT_EQ(target->ensureExt<sounds::SoundTarget>().soundNum_2, 2);
    for (int index : {0, 4, -1}) {
        sounds::makeSound(hub, index);
        EXPECT_TRUE(log.contains("sounds : no sound entry " + std::to_string(index) + " of 3")) << index;
    }
    sounds::makeSound(hub, 3);
    EXPECT_TRUE(log.contains("sounds : this item has no sound"));
    rt().advance(100);
    EXPECT_EQ(plays("a.mp3"), 0);
    // A delayed start plays once its delay is over, and not when the page goes first.
    sounds::makeSound(hub, 2, 300);
    // 200 ms is short of the 300 ms delay, and the next 200 carries it past.
    rt().advance(200);
    EXPECT_EQ(plays("a.mp3"), 0);
    rt().advance(200);
    EXPECT_EQ(plays("a.mp3"), 1);
    sounds::makeSound(hub, 1, 300);
    // The waiting start is a timer of the hub, so cancelling the timers drops it; the count is
    // still 1 long after the delay would have ended.
    fablorin::cancelAllTimers(hub);
    rt().advance(500);
    EXPECT_EQ(plays("a.mp3"), 1);
}

// contAllSound is a toggle: the same call mutes and pauses, then plays and resumes. The clip lasts
// 3000 ms so that it cannot end by itself between the checks.
TEST_F(Preloader, MuteAndUnmutePauseAndResumeEverything) {
    clip("effect/qm_r_b04/a.mp3", 3000);
    sounds::prepareSounds(hub, {4, 0, 0, {"a"}}, std::nullopt);
    sounds::fillSound(hub, {{1, engine::NodePtr(), std::nullopt}});
    sounds::makeSound(hub, 1);
    rt().frame();
    const int channel = hub.soundAll.entries[0].channel;
    sounds::contAllSound(hub);
    EXPECT_EQ(hub.app.allSound, "mute");
    EXPECT_TRUE(rt().audio().isChannelPaused(channel));
    sounds::contAllSound(hub);
    EXPECT_EQ(hub.app.allSound, "play");
    EXPECT_TRUE(rt().audio().isChannelPlaying(channel));
}

struct CueTable : Preloader {
    void SetUp() override {
        Preloader::SetUp();
        // Written after the base SetUp has opened the book, so the lookups depend on the table
        // being read no earlier than that.
        testsupport::writeFile(app.docs.file("text_data/qm_r_b04/cueTimes.json"), testsupport::bookFourCueTimes());
    }
};

TEST_F(CueTable, BookFoursPagesHaveTheirCuesAndNoOtherPageHasAny) {
    fablorin::PageObjects objects;
    for (int j = 1; j <= 3; ++j) objects["text_" + std::to_string(j) + "_en"] = engine::newText(nullptr, "", 0, 0, 0, "", 20);
    auto record = cueTimes::get(hub, objects, 54);
    ASSERT_TRUE(record);
    // One time more than the page has lines: four for three.
    EXPECT_EQ(record->text_positions["en"], (std::vector<double>{0, 2842, 5872, 9100}));
    EXPECT_EQ(record->text_positions["ko"], (std::vector<double>{0, 1771, 4814, 7933}));
    EXPECT_EQ(record->text_positions["ch"], record->text_positions["en"]);
    EXPECT_EQ(record->allText["en"].lines.size(), 3u);
    EXPECT_EQ(record->allText["en"].map, (std::vector<cueTimes::Reading>{{1, 1}, {2, 1}, {3, 1}}));
    EXPECT_EQ(record->allText["en"].long_, (std::vector<cueTimes::Reading>{{1, 1}, {2, 1}, {3, 1}}));
    EXPECT_TRUE(record->allText["ko"].lines.empty());  // only the text language's lines are on the page
    EXPECT_EQ(cueTimes::get(hub, objects, 66)->text_positions["en"], (std::vector<double>{0, 3456, 5452, 6400, 7830}));
    // 52, 53, 68 and 69 lie just outside the table's range of 54 to 67.
    for (int N : {52, 53, 68, 69, 22}) EXPECT_FALSE(cueTimes::get(hub, objects, N)) << N;
    ASSERT_NE(cueTimes::getSays(hub), nullptr);
    EXPECT_EQ(cueTimes::getSays(hub)->pages.front(), "page_54");
    EXPECT_EQ(cueTimes::getSays(hub)->pages.back(), "page_67");
}

// The reading is attached to the text object before the lookup. It replaces the default {2, 1} of
// the second line, found at index 1.
TEST_F(CueTable, ALinesOwnLongReadingGoesIntoItsRecord) {
    fablorin::PageObjects objects;
    for (int j = 1; j <= 3; ++j) objects["text_" + std::to_string(j) + "_en"] = engine::newText(nullptr, "", 0, 0, 0, "", 20);
    auto& l = objects["text_2_en"]->ensureExt<cueTimes::LongReading>();
    l.long_1 = 1;
    l.long_2 = 3;
    EXPECT_EQ(cueTimes::get(hub, objects, 54)->allText["en"].long_[1], (cueTimes::Reading{1, 3}));
}

// The number in a clip name is the page less 51: page 54 gives p3 and page 67 gives p16. Page 67
// adds a second clip, and the vn voice gets no name at all on page 60.
TEST_F(CueTable, ClipNamesFollowThePageAndTheNarrationLanguage) {
    struct Case {
        int N;
        const char* voice;
        bool englishOnly;
        std::vector<std::string> names;
    } cases[] = {
        {67, "ko", false, {"p16_ko", "retell_ko"}},
        {52, "en", false, {""}},
        {53, "ch", false, {""}},
        {54, "ch", false, {"p3_ch"}},
        {54, "ko", true, {"p3_en"}},
        {60, "vn", false, {}},
    };
    for (const auto& c : cases) {
        hub.jsonData["voice"] = c.voice;
        // Set for every case because the hub is shared: page 54 comes twice, and with the flag on
        // its ko voice falls back to the English clip.
        fablorin::variants::ensurePageMove(hub, c.N).ui_info_hide = c.englishOnly;
        // get_etcSound must append to the caller's list. Had it cleared the list, the erase below
        // would remove a real name and page 67 would be left with retell_ko alone.
        std::vector<std::string> names{"before"};
        cueTimes::get_etcSound(hub, names, c.N);
        names.erase(names.begin());
        EXPECT_EQ(names, c.names) << c.N << " " << c.voice;
    }
}

TEST_F(CueTable, ATableThatBreaksARuleIsRefusedWhole) {
    const char* bad[] = {
        R"([])",
        R"({"en": [[0, 10]]})",
        R"({"pages": [3, 3], "en": [[0, 10], [0, 10]]})",
        R"({"pages": [3], "en": [[0, 10], [0, 20]]})",
        R"({"pages": [3], "en": [[5, 10]]})",
        R"({"pages": [3], "en": [[0, 10, 10]]})",
        R"({"pages": [3], "en": [[0]]})",
        R"({"pages": [3], "en": [[0, 10.5]]})",
        R"({"pages": [3], "en": [[0, "10"]]})",
        R"({"pages": [3], "vn": [[0, 10]]})",
        R"({"pages": [3], "en": [[0, 1e12]]})",
    };
    // A table needs distinct pages, one row per page and a known language. A row starts at 0,
    // holds at least two times, and rises strictly in whole numbers of a bounded size. One bad row
    // refuses everything.
    for (const char* text : bad) EXPECT_FALSE(cueTimes::parse(nlohmann::json::parse(text))) << text;
    // Rows may differ in length, here two times and three.
    EXPECT_TRUE(cueTimes::parse(nlohmann::json::parse(R"({"pages": [3, 4], "en": [[0, 10], [0, 5, 9]]})")));

    testsupport::writeFile(app.docs.file("text_data/qm_r_b04/cueTimes.json"), "{not json");
    engine::LogCapture log;
    // A second hub on the same runtime looks the table up for itself after the file was
    // overwritten. The broken file costs a log line and the cues, not an exception.
    Hub other{rt()};
    testsupport::openBookFour(other);
    EXPECT_FALSE(cueTimes::get(other, {}, 54));
    EXPECT_TRUE(log.contains("cueTimes.json : not valid JSON"));
}

}  // namespace
