// The recording panel in the headless app: its transition table, what it
// saves and when, deleting, and the faults it must not make with the reader's
// recordings.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "kelpmorBase/recording/recordData.h"
#include "kelpmorBase/shell/useJson.h"
#include "platform/FreeSpace.h"
#include "platform/Log.h"
#include "platform/ProcessIdentity.h"
#include "platform/audio/AudioFile.h"
#include "platform/audio/HeadlessRecorder.h"
#include "platform/audio/WavWriter.h"
#include "support/overlay_app.h"

namespace {

using fablorin::recordData::Json;
using testsupport::OverlayApp;

constexpr int kBook = 2;

// A settings file whose book 2 has one recording (file number 1, begun on page 4).
std::string settingsWithOneRecording() {
    Json records = Json::array();
    for (int i = 0; i < 100; ++i) records.push_back(0);
    fablorin::recordData::Entry e;
    e.howMany = 1;
    e.mark(1) = {4, 1};
    records[kBook - 1] = e.toJson();
    return Json{{"page_1", ""}, {"dataDownloaded", 1}, {"record_data", records}}.dump();
}

void writeSilence(const std::string& path, double ms) {
    engine::WavWriter w;
    ASSERT_TRUE(w.open(path, 22050).ok());
    w.appendSilence(static_cast<std::uint64_t>(ms * 22.05));
    ASSERT_TRUE(w.finish().ok());
}

struct Panel : OverlayApp {
    explicit Panel(const std::string& settings = R"({"page_1":"","dataDownloaded":1})") : OverlayApp(settings) {
        start();
        enterBook(kBook, 4);
        hub.ops.resetRecord(kBook);
        wait(100);
    }
    fablorin::recorderBox_2::Panel& panel() { return *ui().recorder; }
    std::string status() { return panel().status(); }
    engine::Vec2 centre(const std::string& name) {
        const engine::Bounds b = panel().object(name).contentBounds();
        return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
    }
    // Whether a tap at the object's centre reaches it: it is seen and no other
    // control of the panel lies over it (labels and backdrops take no tap).
    bool reachable(const std::string& name) {
        const engine::Vec2 c = centre(name);
        for (const auto& hit : rt().input().hitList(c.x, c.y))
            for (const std::string& control : controls())
                if (hit.get() == &panel().object(control)) return control == name;
        return false;
    }
    static std::vector<std::string> controls() {
        std::vector<std::string> all = {"btn_record", "r_btn_add", "r_btn_rec", "r_btn_play",
                                        "r_btn_pause", "r_btn_stop", "r_btn_delet"};
        for (int k = 1; k <= 5; ++k) all.push_back("r_btn_slot_" + std::to_string(k));
        return all;
    }
    void press(const std::string& name) {
        const engine::Vec2 c = centre(name);
        tap(c.x, c.y);
        wait(400);  // the poll's handler and its slides
    }
    // The settings file as written, keys in their order.
    Json written() { return Json::parse(testsupport::readFile(docs("jsonDataFile.json"))); }
    Json entry() { return written()["record_data"][kBook - 1]; }
    std::string file(int n) { return docs(std::to_string(kBook) + "_" + std::to_string(n) + ".wav"); }
};

// The controls: the object tapped and the state it asks for in each state.
struct Cell {
    const char* state;
    const char* control;
    const char* after;  // nullptr: the control is not on screen in that state
};

}  // namespace

TEST(RecordingPanel, TransitionTable) {
    // Reaching a state from "idle" with one recording of 3 s listed.
    auto reach = [](Panel& a, const std::string& state) {
        if (state == "idle") return;
        a.press("btn_record");
        if (state == "ready") return;
        if (state == "recording") return a.press("r_btn_add");
        a.press("r_btn_slot_1");
        if (state == "pause" || state == "resume") a.press("r_btn_play");
        if (state == "resume") a.press("r_btn_play");
        if (state == "stop") a.wait(3500);
    };
    const char* kStates[] = {"idle", "ready", "recording", "play", "resume", "pause", "stop"};
    // Rows of the table; every control of a row not named there is off screen.
    const std::vector<Cell> cells = {
        {"idle", "btn_record", "ready"},      {"ready", "btn_record", "idle"},
        {"ready", "r_btn_add", "recording"},  {"ready", "r_btn_slot_1", "play"},
        {"recording", "btn_record", "ready"}, {"recording", "r_btn_rec", "play"},
        {"play", "btn_record", "ready"},      {"play", "r_btn_pause", "pause"},
        {"play", "r_btn_stop", "stop"},       {"play", "r_btn_delet", "ready"},
        {"resume", "btn_record", "ready"},    {"resume", "r_btn_pause", "pause"},
        {"resume", "r_btn_stop", "stop"},     {"resume", "r_btn_delet", "ready"},
        {"pause", "btn_record", "ready"},     {"pause", "r_btn_play", "resume"},
        {"pause", "r_btn_stop", "stop"},      {"pause", "r_btn_delet", "ready"},
        {"stop", "btn_record", "ready"},      {"stop", "r_btn_play", "play"},
        {"stop", "r_btn_stop", "stop"},       {"stop", "r_btn_delet", "ready"},
    };
    const char* kControls[] = {"btn_record", "r_btn_add", "r_btn_slot_1", "r_btn_rec", "r_btn_play",
                               "r_btn_pause", "r_btn_stop", "r_btn_delet"};
    for (const char* state : kStates) {
        for (const char* control : kControls) {
            const Cell* cell = nullptr;
            for (const Cell& c : cells)
                if (std::string(c.state) == state && std::string(c.control) == control) cell = &c;
            SCOPED_TRACE(std::string(state) + " x " + control);
            Panel a(settingsWithOneRecording());
            writeSilence(a.file(1), 3000);
            reach(a, state);
            ASSERT_EQ(a.status(), state);
            if (!cell) {
                EXPECT_FALSE(a.reachable(control));
                continue;
            }
            ASSERT_TRUE(a.reachable(control));
            a.press(control);
            EXPECT_EQ(a.status(), cell->after);
            EXPECT_EQ(a.panel().status_now(), cell->after);
        }
        // The playback running out by itself, and clearRecord.
        {
            SCOPED_TRACE(std::string(state) + " x playback ends");
            Panel a(settingsWithOneRecording());
            writeSilence(a.file(1), 3000);
            reach(a, state);
            a.wait(4000);
            const bool playing = std::string(state) == "play" || std::string(state) == "resume";
            EXPECT_EQ(a.status(), playing ? "stop" : state);
        }
        {
            SCOPED_TRACE(std::string(state) + " x clearRecord");
            Panel a(settingsWithOneRecording());
            writeSilence(a.file(1), 3000);
            reach(a, state);
            a.hub.ops.clearRecord();
            EXPECT_FALSE(a.panel().recording());
            EXPECT_FALSE(a.rt().audio().isChannelActive(16));
            a.wait(400);
            EXPECT_EQ(a.status(), "idle");
            EXPECT_FALSE(a.reachable("r_btn_add"));
            EXPECT_FALSE(a.reachable("r_btn_slot_1"));
        }
    }
}

TEST(RecordingPanel, RecordDataAtEverySavePoint) {
    Panel a;
    auto expectEntry = [&a](int howMany, std::vector<int> order, std::vector<std::pair<int, int>> marks) {
        Json names = Json::array();
        for (auto [s, e] : marks) names.push_back({{"s", s}, {"e", e}});
        const Json file = a.written()["record_data"];
        ASSERT_EQ(file.size(), 100u);
        EXPECT_EQ(file[kBook - 1], (Json{{"howMany", howMany}, {"orderSet", order}, {"nameSet", names}}));
        for (int i = 0; i < 100; ++i)
            if (i != kBook - 1 && i != 0) {
                EXPECT_EQ(file[i], 0) << "book " << i + 1;
            }
    };
    const std::vector<std::pair<int, int>> none(5, {0, 0});
    // Made with no recordings when the book became current.
    expectEntry(0, {1, 2, 3, 4, 5}, none);
    a.press("btn_record");  // opening the list saves
    expectEntry(0, {1, 2, 3, 4, 5}, none);
    a.press("r_btn_add");
    a.wait(2000);
    expectEntry(0, {1, 2, 3, 4, 5}, none);  // nothing is listed before the recording ends
    // The toggle saves at once and the recording ends at the poll's next tick: until
    // then the file is not whole, and the recording is not listed.
    const engine::Vec2 toggle = a.centre("btn_record");
    a.rt().touch(engine::TouchEvent::Phase::Began, toggle.x, toggle.y);
    a.wait(50);
    a.rt().touch(engine::TouchEvent::Phase::Ended, toggle.x, toggle.y);
    expectEntry(0, {1, 2, 3, 4, 5}, none);
    a.wait(400);  // ended: saved with its page
    expectEntry(1, {1, 2, 3, 4, 5}, {{4, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}});
    a.press("r_btn_slot_1");  // the newest, played back for the first time
    expectEntry(1, {1, 2, 3, 4, 5}, {{4, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 0}});
    a.press("r_btn_delet");
    expectEntry(0, {2, 3, 4, 5, 1}, none);
    EXPECT_FALSE(std::filesystem::exists(a.file(1)));
    // Closing the list writes nothing.
    const auto before = std::filesystem::last_write_time(a.docs("jsonDataFile.json"));
    a.press("btn_record");
    EXPECT_EQ(a.status(), "idle");
    EXPECT_EQ(std::filesystem::last_write_time(a.docs("jsonDataFile.json")), before);
}

// A control's state is answered in the frame after its tap; while a recording runs its
// seconds show anew every second frame, the whole seconds of the clock since it began
// as of that frame or the one before. Recorded, played and stopped, the panel leaves
// the loop as free to sleep as before.
TEST(RecordingPanel, TheSecondsFollowTheClockAndThePanelRestsWhenDone) {
    Panel a;
    const long before = testsupport::framesRunSleeping(a.rt(), 3000);
    a.press("btn_record");
    const engine::Vec2 add = a.centre("r_btn_add");
    a.rt().touch(engine::TouchEvent::Phase::Began, add.x, add.y);
    a.rt().frame();
    a.rt().touch(engine::TouchEvent::Phase::Ended, add.x, add.y);
    EXPECT_FALSE(a.panel().recording());
    a.rt().frame();
    ASSERT_TRUE(a.panel().recording());
    const double from = std::floor(a.rt().now() / 1000);
    auto seconds = [&](double now) { return std::to_string(static_cast<long>(std::floor(now / 1000) - from)) + "s"; };
    const auto& label = static_cast<engine::Text&>(a.panel().object("r_recording_time"));
    int behind = 0;  // frames in a row showing the frame before's seconds
    std::set<std::string> shown;
    for (int f = 0; f < 200; ++f) {
        a.rt().frame();
        const double now = a.rt().now();
        shown.insert(label.text());
        if (label.text() == seconds(now)) {
            behind = 0;
        } else {
            EXPECT_EQ(label.text(), seconds(now - engine::Runtime::kFrameMs)) << "at " << now;
            EXPECT_LE(++behind, 1) << "at " << now;
        }
    }
    for (const char* s : {"0s", "1s", "2s", "3s"}) EXPECT_TRUE(shown.count(s)) << s;
    a.press("r_btn_rec");  // ends the recording and plays it
    ASSERT_EQ(a.status(), "play");
    a.wait(4000);
    ASSERT_EQ(a.status(), "stop");
    EXPECT_LE(testsupport::framesRunSleeping(a.rt(), 3000), before + 2);
}

TEST(RecordingPanel, RecordStopPlayBackOnTheRecordingsChannel) {
    Panel a;
    auto& mic = dynamic_cast<engine::HeadlessRecorder&>(a.rt().recorder());
    mic.setInput([](std::uint64_t frame) { return static_cast<std::int16_t>(frame % 100 < 50 ? 8000 : -8000); });
    a.press("btn_record");
    a.press("r_btn_add");
    EXPECT_EQ(a.panel().object("r_recording_time").isVisible, true);
    a.wait(2600);
    EXPECT_EQ(static_cast<engine::Text&>(a.panel().object("r_recording_time")).text(), "3s");
    a.press("r_btn_rec");  // ends the recording and plays it at once
    ASSERT_EQ(a.status(), "play");
    const auto channels = a.rt().audio().activeChannels();
    ASSERT_EQ(channels.size(), 1u);
    EXPECT_EQ(channels[0].channel, 16);
    EXPECT_EQ(std::filesystem::path(channels[0].file).filename(), "2_1.wav");
    const double ms = engine::audioFileDurationMs(a.file(1)).value();
    EXPECT_NEAR(ms, 3000, 120);  // from the add's handler to the rec's
    // The file holds the input, not silence.
    const std::string wav = testsupport::readFile(a.file(1));
    ASSERT_GT(wav.size(), 1000u);
    EXPECT_NE(wav.substr(44, 200), std::string(200, '\0'));
    EXPECT_EQ(a.entry()["howMany"], 1);
    // Pause holds the place; the playback still ends in "stop".
    a.press("r_btn_pause");
    a.wait(5000);
    EXPECT_EQ(a.status(), "pause");
    EXPECT_TRUE(a.rt().audio().isChannelPaused(16));
    a.press("r_btn_play");
    EXPECT_EQ(a.status(), "resume");
    a.wait(ms);
    EXPECT_EQ(a.status(), "stop");
    EXPECT_FALSE(a.rt().audio().isChannelActive(16));
}

TEST(RecordingPanel, DeletingTheSecondOfThreeKeepsTheOthersAndTheNextTakesNumberFour) {
    Panel a;
    a.press("btn_record");
    for (int i = 0; i < 3; ++i) {
        a.press("r_btn_add");
        a.wait(500);
        a.press("btn_record");
    }
    ASSERT_EQ(a.entry()["howMany"], 3);
    a.press("r_btn_slot_2");
    a.press("r_btn_delet");
    EXPECT_EQ(a.entry()["orderSet"], (Json{1, 3, 4, 5, 2}));
    EXPECT_EQ(a.entry()["howMany"], 2);
    EXPECT_TRUE(std::filesystem::exists(a.file(1)));
    EXPECT_FALSE(std::filesystem::exists(a.file(2)));
    EXPECT_TRUE(std::filesystem::exists(a.file(3)));
    EXPECT_EQ(a.panel().label(2).text(), "4");  // number 3 moved up to slot 2
    a.press("r_btn_add");
    a.wait(500);
    a.press("btn_record");
    EXPECT_TRUE(std::filesystem::exists(a.file(4)));
    EXPECT_FALSE(std::filesystem::exists(a.file(2)));
    EXPECT_EQ(a.entry()["orderSet"], (Json{1, 3, 4, 5, 2}));
    EXPECT_EQ(a.entry()["howMany"], 3);
}

TEST(RecordingPanel, FiveRecordingsHideTheAddButtonUntilOneIsDeleted) {
    Panel a;
    a.press("btn_record");
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(a.reachable("r_btn_add")) << i;
        a.press("r_btn_add");
        a.wait(300);
        a.press("btn_record");
    }
    EXPECT_EQ(a.entry()["howMany"], 5);
    EXPECT_FALSE(a.reachable("r_btn_add"));
    for (int k = 1; k <= 5; ++k) EXPECT_TRUE(a.reachable("r_btn_slot_" + std::to_string(k)));
    a.press("r_btn_slot_3");
    a.press("r_btn_delet");
    EXPECT_TRUE(a.reachable("r_btn_add"));
    EXPECT_EQ(a.centre("r_btn_add").y, 443 + 100);
}

TEST(RecordingPanel, LabelsKeepThePageTheRecordingBeganOn) {
    Panel a;
    a.press("btn_record");
    a.press("r_btn_add");
    a.hub.reading.curPage += 3;  // pages turned while recording (over the text, which leaves it running)
    a.wait(500);
    a.press("btn_record");
    a.hub.reading.curPage -= 3;
    EXPECT_EQ(a.panel().label(1).text(), "4");
    EXPECT_TRUE(a.panel().label(1).isVisible);
    EXPECT_FALSE(a.panel().label(2).isVisible);
    EXPECT_EQ(a.centre("r_btn_add").y, 215 + 100);
}

// Faults mended: a recording cut off by clearRecord stays; a refused recorder lists nothing.
TEST(RecordingPanel, ARecordingCutOffByClearRecordIsSavedAndNotOverwritten) {
    Panel a;
    a.press("btn_record");
    a.press("r_btn_add");
    a.wait(1000);
    a.hub.ops.clearRecord();  // the page is left while recording
    a.wait(400);
    EXPECT_EQ(a.entry()["howMany"], 1);
    EXPECT_EQ(a.entry()["nameSet"][0], (Json{{"s", 4}, {"e", 0}}));
    const std::string first = testsupport::readFile(a.file(1));
    // The book opened again from the shelf lists it, and the next recording takes number 2.
    a.hub.ops.resetRecord(kBook);
    a.press("btn_record");
    EXPECT_TRUE(a.reachable("r_btn_slot_1"));
    a.press("r_btn_add");
    a.wait(500);
    a.press("btn_record");
    EXPECT_EQ(testsupport::readFile(a.file(1)), first);
    EXPECT_TRUE(std::filesystem::exists(a.file(2)));
}

TEST(RecordingPanel, ARefusedRecorderListsNothing) {
    Panel a;
    ASSERT_TRUE(a.rt().recorder().start(a.docs("elsewhere.wav")).ok());  // the device is taken
    a.press("btn_record");
    a.press("r_btn_add");
    a.wait(400);
    EXPECT_EQ(a.status(), "ready");
    EXPECT_EQ(a.entry()["howMany"], 0);
    EXPECT_EQ(a.panel().entry().howMany, 0);
    EXPECT_FALSE(std::filesystem::exists(a.file(1)));
    EXPECT_TRUE(a.reachable("r_btn_add"));
    EXPECT_FALSE(a.reachable("r_btn_slot_1"));
}

// Recordings are the reader's own: damaged entries and unlisted files never cost a file.
TEST(RecordingPanel, DamagedEntriesAndUnlistedFilesKeepEveryFile) {
    struct Case {
        const char* name;
        Json entry;
    };
    const Case cases[] = {
        {"orderSet twice the same", Json{{"howMany", 2}, {"orderSet", {1, 1, 1, 1, 1}}, {"nameSet", Json::array()}}},
        {"howMany too large", Json{{"howMany", 9}, {"orderSet", {1, 2, 3, 4, 5}}, {"nameSet", Json::array()}}},
        {"not an entry", "lost"},
        {"fine, but files it does not list", fablorin::recordData::Entry{}.toJson()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json records = Json::array();
        for (int i = 0; i < 100; ++i) records.push_back(0);
        records[kBook - 1] = c.entry;
        Panel a(Json{{"page_1", ""}, {"dataDownloaded", 1}, {"record_data", records}}.dump());
        for (int n = 1; n <= 2; ++n) testsupport::writeFile(a.file(n), "the reader's recording " + std::to_string(n));
        testsupport::writeFile(a.docs("2_1.kept.wav"), "kept earlier");
        a.hub.ops.resetRecord(kBook);
        EXPECT_EQ(a.entry()["howMany"], 0);
        a.press("btn_record");
        ASSERT_TRUE(a.reachable("r_btn_add"));
        a.press("r_btn_add");
        a.wait(500);
        a.press("btn_record");
        EXPECT_EQ(a.entry()["howMany"], 1);
        EXPECT_EQ(testsupport::readFile(a.file(2)), "the reader's recording 2");
        EXPECT_EQ(testsupport::readFile(a.docs("2_1.kept.wav")), "kept earlier");
        EXPECT_EQ(testsupport::readFile(a.docs("2_1.kept2.wav")), "the reader's recording 1");
        EXPECT_NE(testsupport::readFile(a.file(1)), "the reader's recording 1");  // the new recording
    }
}

TEST(RecordingPanel, AnotherBookShowsItsOwnRecordings) {
    Panel a(settingsWithOneRecording());
    writeSilence(a.file(1), 1000);
    a.press("btn_record");
    EXPECT_TRUE(a.reachable("r_btn_slot_1"));
    a.press("btn_record");
    a.hub.ops.clearRecord();
    a.enterBook(3, 4);
    a.hub.ops.resetRecord(3);
    a.press("btn_record");
    EXPECT_FALSE(a.reachable("r_btn_slot_1"));
    EXPECT_EQ(a.written()["record_data"][2]["howMany"], 0);
    EXPECT_EQ(a.entry()["howMany"], 1);
}

// The badge blinks and the seconds count all the time, out of sight while the record
// strip is out: a still page with the panel closed or its list open draws nothing.
TEST(RecordingPanel, AStillPageDrawsNothingWhileThePanelWaits) {
    Panel a;
    a.wait(3000);
    long before = a.rt().framesDrawn();
    a.wait(3000);
    EXPECT_EQ(a.rt().framesDrawn() - before, 0);
    a.press("btn_record");
    a.wait(1000);
    before = a.rt().framesDrawn();
    a.wait(3000);
    EXPECT_EQ(a.rt().framesDrawn() - before, 0);
}

namespace {

// What a kill at that moment leaves: the settings and book 2's files.
struct Snapshot {
    std::string settings;
    std::map<std::string, std::string> files;
    static Snapshot of(Panel& a) {
        Snapshot s;
        s.settings = testsupport::readFile(a.docs("jsonDataFile.json"));
        for (const auto& e : std::filesystem::directory_iterator(a.docs("")))
            if (e.path().filename().string().rfind("2_", 0) == 0)
                s.files[e.path().filename().string()] = testsupport::readFile(e.path().string());
        return s;
    }
    // The next start on what the kill left; book 2 opened.
    std::unique_ptr<Panel> restart() const {
        auto a = std::make_unique<Panel>(settings);
        for (const auto& [name, bytes] : files) testsupport::writeFile(a->docs(name), bytes);
        a->hub.ops.resetRecord(kBook);
        return a;
    }
};

std::set<std::string> bookFiles(Panel& a) {
    std::set<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(a.docs("")))
        if (e.path().filename().string().rfind("2_", 0) == 0) out.insert(e.path().filename().string());
    return out;
}

}  // namespace

// A kill between a recording's file and its listing, or between a deletion's
// listing and the file's removal: the next start finishes what was begun.
TEST(RecordingPanel, AKillBetweenTheTwoWritesIsFinishedAtTheNextStart) {
    Panel a;
    std::optional<Snapshot> killed;
    a.panel().betweenWrites = [&] { killed = Snapshot::of(a); };
    a.enterBook(kBook, 6);  // the recording begins on page 6
    a.hub.ops.resetRecord(kBook);
    a.press("btn_record");
    a.press("r_btn_add");
    a.wait(800);
    a.press("btn_record");
    ASSERT_TRUE(killed);
    ASSERT_EQ(Json::parse(killed->settings)["record_data"][kBook - 1]["howMany"], 0);  // the gap is real
    ASSERT_TRUE(killed->files.count("2_1.wav"));
    {
        auto b = killed->restart();
        EXPECT_EQ(b->entry()["howMany"], 1);
        EXPECT_EQ(b->entry()["orderSet"][0], 1);
        EXPECT_EQ(b->entry()["nameSet"][0], (Json{{"s", 6}, {"e", 0}}));
        EXPECT_EQ(testsupport::readFile(b->file(1)), killed->files.at("2_1.wav"));
        EXPECT_EQ(bookFiles(*b), (std::set<std::string>{"2_1.wav"}));  // no note, nothing kept aside
        b->press("btn_record");
        EXPECT_TRUE(b->reachable("r_btn_slot_1"));
    }
    // Deleting it, killed once the settings no longer list it: it does not come back.
    killed.reset();
    a.press("r_btn_slot_1");
    const std::string stillListed = testsupport::readFile(a.docs("jsonDataFile.json"));
    a.press("r_btn_delet");
    ASSERT_TRUE(killed);
    ASSERT_EQ(Json::parse(killed->settings)["record_data"][kBook - 1]["howMany"], 0);
    ASSERT_TRUE(killed->files.count("2_1.wav"));
    auto c = killed->restart();
    EXPECT_EQ(c->entry()["howMany"], 0);
    EXPECT_TRUE(bookFiles(*c).empty());
    // Nor does a deletion whose settings were never written.
    Snapshot early = *killed;
    early.settings = stillListed;
    auto d = early.restart();
    EXPECT_EQ(d->entry()["howMany"], 0);
    EXPECT_TRUE(bookFiles(*d).empty());
}

// A take whose file cannot take its name (a full folder, a disk error; here a folder stands
// in its place) keeps its sound in its temp with its note, and the reader is told as for a
// full disk; the next start completes it and lists it with its page.
TEST(RecordingPanel, ATakeThatCannotTakeItsNameIsKeptAndListedOnTheNextStart) {
    Panel a;
    a.press("btn_record");
    a.press("r_btn_add");
    ASSERT_TRUE(a.panel().recording());
    a.wait(2000);
    std::filesystem::create_directories(a.file(1) + "/in the way");
    engine::LogCapture log;
    a.press("r_btn_rec");
    EXPECT_FALSE(a.panel().recording());
    EXPECT_TRUE(log.contains("2_1.wav cannot take its name")) << testing::PrintToString(log.lines());
    ASSERT_TRUE(a.pop().isOpen());
    EXPECT_EQ(static_cast<engine::Text&>(a.layer("Pop_message")).text(), "There is not enough storage space.");
    EXPECT_EQ(a.entry()["howMany"], 0);
    std::filesystem::remove_all(a.file(1));
    Snapshot left = Snapshot::of(a);
    std::string temp;
    for (const auto& [name, bytes] : left.files)
        if (name.rfind("2_1.wav.rec", 0) == 0) temp = name;
    ASSERT_FALSE(temp.empty()) << "the take's temp is gone";
    EXPECT_GT(left.files[temp].size(), 44u + 2 * 22050);  // two seconds of sound and more
    EXPECT_EQ(left.files["2_1.wav.note"], "page 4");
    // The next start sees the temp of a process that is gone.
    const std::string asLeft = "2_1.wav.rec999999999_0";
    left.files[asLeft] = left.files[temp];
    left.files.erase(temp);
    auto b = left.restart();
    EXPECT_EQ(b->entry()["howMany"], 1);
    EXPECT_EQ(b->entry()["nameSet"][0]["s"], 4);
    EXPECT_EQ(bookFiles(*b), (std::set<std::string>{"2_1.wav"}));
    EXPECT_GE(engine::audioFileDurationMs(b->file(1)).value(), 2000);
}

// A file no entry lists that cannot be moved aside (here it is immutable) would be replaced
// by the take about to take its number: no take begins, and the file stays as it was.
TEST(RecordingPanel, AnUnlistedFileThatCannotBeMovedAsideIsNotRecordedOver) {
    Panel a;
    writeSilence(a.file(1), 500);
    const std::string before = testsupport::readFile(a.file(1));
    const int fd = ::open(a.file(1).c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    int flags = 0;
    const bool immutable = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                           (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    if (!immutable) {
        ::close(fd);
        GTEST_SKIP() << "no immutable files here (root on a file system that has them)";
    }
    engine::LogCapture log;
    a.press("btn_record");
    a.press("r_btn_add");
    a.wait(1000);
    const bool recording = a.panel().recording();
    const std::string status = a.status();
    a.press("btn_record");
    flags &= ~FS_IMMUTABLE_FL;
    ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    ::close(fd);
    EXPECT_FALSE(recording);
    EXPECT_EQ(status, "ready");
    EXPECT_TRUE(log.contains("2_1.wav is listed nowhere and cannot be moved aside")) << testing::PrintToString(log.lines());
    EXPECT_EQ(testsupport::readFile(a.file(1)), before);
    EXPECT_EQ(a.entry()["howMany"], 0);
}

// Thousands of takes of one slot cut short: every one is completed and kept, the first in
// its number's place and each other under a name of its own, in one pass over the names.
TEST(RecordingPanel, ThousandsOfTakesCutShortAreAllKeptUnderNamesOfTheirOwn) {
    constexpr int kTakes = 2000;
    Panel a;
    const std::string one = testsupport::recordingLeftByAKill(a.file(1), 2205);
    ASSERT_FALSE(one.empty());
    const std::string bytes = testsupport::readFile(a.docs(one));
    std::filesystem::remove(a.docs(one));
    for (int k = 0; k < kTakes; ++k) testsupport::writeFile(a.docs("2_1.wav.rec999999999_" + std::to_string(k)), bytes);
    a.hub.ops.resetRecord(kBook);
    const std::set<std::string> files = bookFiles(a);
    EXPECT_EQ(files.size(), static_cast<std::size_t>(kTakes));
    EXPECT_TRUE(files.count("2_1.wav"));
    EXPECT_TRUE(files.count("2_1.kept.wav"));
    EXPECT_TRUE(files.count("2_1.kept" + std::to_string(kTakes - 1) + ".wav"));
    for (const auto& f : files) EXPECT_EQ(f.find(".rec"), std::string::npos) << f;
    EXPECT_EQ(a.entry()["howMany"], 1);
    EXPECT_NEAR(engine::audioFileDurationMs(a.docs("2_1.kept" + std::to_string(kTakes / 2) + ".wav")).value(), 100, 1);
}

// A full disk: a recording that runs out of room ends there, whole and listed, and
// the reader is told; with no room it does not begin. The settings stay intact.
TEST(RecordingPanel, AFullDiskEndsTheRecordingWholeAndListedAndSaysSo) {
    constexpr std::uint64_t kSecond = 22050 * 2;
    struct Case {
        const char* name;
        std::uint64_t roomBytes;  // beyond the reserve
        int listed;
        double ms;  // the recording's length
    };
    const Case cases[] = {
        {"room for two seconds", 2 * kSecond, 1, 2000},
        {"room for half a second", kSecond / 2, 0, 0},
        {"no room at all", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Panel a(settingsWithOneRecording());
        writeSilence(a.file(1), 500);
        std::uint64_t free = engine::Recorder::kReserveBytes + 44 + c.roomBytes;
        a.rt().recorder().setFreeBytes([&free](const std::string&) { return free; });
        a.press("btn_record");
        a.press("r_btn_add");
        a.wait(5000);
        EXPECT_FALSE(a.panel().recording());
        EXPECT_EQ(a.status(), "ready");
        ASSERT_TRUE(a.pop().isOpen());
        EXPECT_EQ(static_cast<engine::Text&>(a.layer("Pop_message")).text(), "There is not enough storage space.");
        const Json written = a.written();
        EXPECT_EQ(written["page_1"], "");
        EXPECT_EQ(written["dataDownloaded"], 1);
        EXPECT_EQ(a.entry()["howMany"], 1 + c.listed);
        EXPECT_EQ(a.entry()["nameSet"][0], (Json{{"s", 4}, {"e", 1}}));
        if (c.listed == 0) {
            EXPECT_FALSE(std::filesystem::exists(a.file(2)));
        } else {
            EXPECT_NEAR(engine::audioFileDurationMs(a.file(2)).value(), c.ms, 1);
            EXPECT_EQ(std::filesystem::file_size(a.file(2)), 44 + c.roomBytes);
            EXPECT_EQ(a.entry()["nameSet"][1]["s"], 4);
        }
        // OK closes the popup; the list shows what was kept, and the newest plays.
        a.tapOn("pop_ok_middle");
        a.wait(400);
        EXPECT_FALSE(a.pop().isOpen());
        EXPECT_TRUE(a.reachable("r_btn_slot_" + std::to_string(1 + c.listed)));
        a.press("r_btn_slot_" + std::to_string(1 + c.listed));
        EXPECT_EQ(a.status(), "play");
        const auto channels = a.rt().audio().activeChannels();
        ASSERT_EQ(channels.size(), 1u);
        EXPECT_EQ(std::filesystem::path(channels[0].file).filename(), c.listed ? "2_2.wav" : "2_1.wav");
    }
}

namespace {

// The disk seems full (or to have the bytes given) until the guard goes.
struct FakeDisk {
    explicit FakeDisk(long long freeBytes) { set(freeBytes); }
    ~FakeDisk() { set(-1); }
    static void set(long long freeBytes) { engine::fakeFreeBytes(freeBytes); }
};

// The settings as the store reads them (what the disk holds, or will once it has room).
Json storeReads(Panel& a) { return fablorin::useJson::read(a.hub); }

}  // namespace

// Another program fills the disk while a recording runs: the recording ends whole but
// neither its note nor the settings can be written, and the reader is told once. The
// store reads as if the listing had landed; it lands once the disk has room again.
// Killed before that, the next start lists the whole file all the same (its note is
// lost: with the first page a recording can begin on), and nothing is moved aside.
TEST(RecordingPanel, ARecordingWhoseListingMetAFullDiskIsListedOnceThereIsRoom) {
    constexpr long long kSecond = 22050 * 2;
    struct Case {
        const char* name;
        bool recorderFillsTheDisk;  // else the reader ends the recording on a disk filled meanwhile
    };
    const Case cases[] = {{"the recording fills the disk", true}, {"the disk fills before the reader ends it", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Panel a(settingsWithOneRecording());
        writeSilence(a.file(1), 500);
        a.enterBook(kBook, 6);
        a.hub.ops.resetRecord(kBook);
        FakeDisk disk(c.recorderFillsTheDisk ? engine::Recorder::kReserveBytes + 44 + 2 * kSecond : -1);
        a.press("btn_record");
        a.press("r_btn_add");
        a.wait(1000);
        FakeDisk::set(0);  // another program takes the rest
        if (c.recorderFillsTheDisk) a.wait(2000);
        else a.press("btn_record");
        EXPECT_FALSE(a.panel().recording());
        EXPECT_EQ(a.status(), "ready");
        ASSERT_TRUE(a.pop().isOpen());
        EXPECT_EQ(static_cast<engine::Text&>(a.layer("Pop_message")).text(), "There is not enough storage space.");
        ASSERT_TRUE(engine::audioFileDurationMs(a.file(2)));
        EXPECT_EQ(a.entry()["howMany"], 1);  // the disk's settings, from before
        EXPECT_EQ(storeReads(a)["record_data"][kBook - 1]["howMany"], 2);
        EXPECT_EQ(a.settings()["dataDownloaded"], 1);
        const Snapshot killed = Snapshot::of(a);
        EXPECT_FALSE(killed.files.count("2_2.wav.note"));

        a.tapOn("pop_ok_middle");
        a.wait(5000);
        EXPECT_FALSE(a.pop().isOpen()) << "told again while the disk stays full";
        EXPECT_EQ(a.entry()["howMany"], 1);
        FakeDisk::set(-1);  // room again
        a.wait(1500);
        EXPECT_EQ(a.entry()["howMany"], 2);
        EXPECT_EQ(a.entry()["nameSet"][1], (Json{{"s", 6}, {"e", 0}}));
        EXPECT_EQ(a.written(), storeReads(a));
        EXPECT_FALSE(a.pop().isOpen());

        auto b = killed.restart();
        EXPECT_EQ(b->entry()["howMany"], 2);
        EXPECT_EQ(b->entry()["nameSet"][1], (Json{{"s", fablorin::recordData::kFirstPage}, {"e", 0}}));
        EXPECT_EQ(testsupport::readFile(b->file(2)), killed.files.at("2_2.wav"));
        b->press("btn_record");
        EXPECT_TRUE(b->reachable("r_btn_slot_2"));
        b->press("r_btn_add");
        b->wait(500);
        b->press("btn_record");
        EXPECT_EQ(b->entry()["howMany"], 3);
        EXPECT_EQ(testsupport::readFile(b->file(2)), killed.files.at("2_2.wav"));
        EXPECT_EQ(bookFiles(*b), (std::set<std::string>{"2_1.wav", "2_2.wav", "2_3.wav"}));
    }
}

// A whole recording that no entry lists (its listing was lost, or the settings were
// damaged) is listed again when its book is taken: oldest first, with its note's page
// or else the first page a recording can begin on. A file with nothing to play is not.
TEST(RecordingPanel, WholeRecordingsNoEntryListsAreListedAgainOldestFirst) {
    using fablorin::recordData::kFirstPage;
    struct File {
        int number;
        int age;            // seconds before now
        const char* note;   // nullptr: none
        bool empty = false;  // a WAV without a sample
    };
    struct Case {
        const char* name;
        Json entry;  // book 2's entry in the settings
        std::vector<File> files;
        std::vector<int> order;
        std::vector<std::pair<int, int>> pages;  // number and page, of the listed ones
    };
    fablorin::recordData::Entry one;
    one.howMany = 1;
    one.mark(1) = {6, 1};
    const Case cases[] = {
        {"no entry", 0, {{1, 20, nullptr}, {2, 10, nullptr}}, {1, 2, 3, 4, 5}, {{1, kFirstPage}, {2, kFirstPage}}},
        {"a damaged entry", "lost", {{2, 20, nullptr}, {1, 10, nullptr}}, {2, 1, 3, 4, 5}, {{2, kFirstPage}, {1, kFirstPage}}},
        {"one listed, one with its note, an older one without",
         one.toJson(),
         {{1, 30, nullptr}, {3, 10, "page 9"}, {2, 20, nullptr}},
         {1, 2, 3, 4, 5},
         {{1, 6}, {2, kFirstPage}, {3, 9}}},
        {"the free numbers keep their order", 0, {{4, 10, nullptr}}, {4, 1, 2, 3, 5}, {{4, kFirstPage}}},
        {"nothing to play", 0, {{1, 10, nullptr, true}}, {1, 2, 3, 4, 5}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json records = Json(std::vector<int>(100, 0));
        records[kBook - 1] = c.entry;
        Panel a(Json{{"page_1", ""}, {"dataDownloaded", 1}, {"record_data", records}}.dump());
        const auto now = std::filesystem::file_time_type::clock::now();
        for (const File& f : c.files) {
            writeSilence(a.file(f.number), f.empty ? 0 : 500);
            std::filesystem::last_write_time(a.file(f.number), now - std::chrono::seconds(f.age));
            if (f.note) testsupport::writeFile(a.file(f.number) + ".note", f.note);
        }
        a.hub.ops.resetRecord(kBook);
        EXPECT_EQ(a.entry()["howMany"], c.pages.size());
        EXPECT_EQ(a.entry()["orderSet"], Json(c.order));
        for (std::size_t k = 0; k < c.pages.size(); ++k) {
            EXPECT_EQ(a.entry()["orderSet"][k], c.pages[k].first);
            EXPECT_EQ(a.entry()["nameSet"][c.pages[k].first - 1]["s"], c.pages[k].second) << "number " << c.pages[k].first;
            EXPECT_EQ(a.panel().label(static_cast<int>(k) + 1).text(), std::to_string(c.pages[k].second));
        }
        std::set<std::string> files;
        for (const File& f : c.files) files.insert("2_" + std::to_string(f.number) + ".wav");
        EXPECT_EQ(bookFiles(a), files);  // every file where it was; no note left
    }
}

// A settings file nested 100,000 levels deep (in its tapes) ran the stack out at every
// start. Now the app starts on the installed library, the file is kept aside, and the
// recording it listed is listed again, untouched, when its book is taken.
TEST(RecordingPanel, ARecordingListedInASettingsFileNestedTooDeepIsListedAgain) {
    std::string settings = settingsWithOneRecording();
    settings.insert(settings.size() - 1, R"(,"tapes":)" + std::string(100000, '[') + std::string(100000, ']'));
    OverlayApp a(settings);
    for (const std::string& p : fablorin::completeInstallNeeds(a.hub)) testsupport::writeFile(a.docs(p), "x");
    const std::string recording = a.docs(std::to_string(kBook) + "_1.wav");
    writeSilence(recording, 3000);
    const std::string sound = testsupport::readFile(recording);
    engine::LogCapture log;
    a.start();
    ASSERT_EQ(a.scene(), "page_1");
    EXPECT_EQ(testsupport::readFile(a.docs("jsonDataFile.json.bad")), settings);
    EXPECT_TRUE(log.contains("jsonDataFile.json does not decode (nested deeper than 64 levels); kept as jsonDataFile.json.bad"));
    a.enterBook(kBook, 4);
    a.hub.ops.resetRecord(kBook);
    a.wait(100);
    const Json entry = a.settings()["record_data"][kBook - 1];
    EXPECT_EQ(entry["howMany"], 1);
    EXPECT_EQ(entry["orderSet"][0], 1);
    EXPECT_TRUE(log.contains("2_1.wav is listed nowhere in record_data: listed again"));
    EXPECT_EQ(testsupport::readFile(recording), sound);
}

// The temp files of a recording and of its note that a kill cut short go when their
// book is taken; a live writer's, another book's and other names stay.
TEST(RecordingPanel, TakingABookRemovesTheTempsOfCutShortRecordingsAndNotes) {
    Panel a;
    const std::string live = std::to_string(::getpid());
    // Pid 1 runs, but a note temp naming it with another start time is no process of ours.
    const std::string notInit = "1." + std::to_string(engine::processIdentity::startOf(1).value_or(0) + 1);
    const std::vector<std::string> gone = {"2_1.wav.rec999999999_0", "2_1.wav.note.tmp999999999_3",
                                           "2_5.wav.note.tmp999999999_0", "2_2.wav.note.tmp" + notInit + "_0",
                                           "2_3.wav.rec" + notInit + "_1"};
    const std::vector<std::string> stay = {"2_1.wav.note.tmp" + live + "_0", "2_1.wav.note.tmpx",
                                           "3_1.wav.note.tmp999999999_0", "2_2.wav.note.tmp1_0",
                                           "2_1.wav.note.tmp" + engine::processIdentity::own() + "_1"};
    for (const auto& name : gone) testsupport::writeFile(a.docs(name), "cut short");
    for (const auto& name : stay) testsupport::writeFile(a.docs(name), "not ours to remove");
    a.hub.ops.resetRecord(kBook);
    for (const auto& name : gone) EXPECT_FALSE(std::filesystem::exists(a.docs(name))) << name;
    for (const auto& name : stay) EXPECT_TRUE(std::filesystem::exists(a.docs(name))) << name;
    EXPECT_EQ(a.entry()["howMany"], 0);
}

// A recording that a kill cut short is kept when its temp holds sound: the next start
// completes it and lists it with the page its note gives (the first page without one),
// saying so in one line; with its number listed it is kept aside. An empty or
// unreadable temp goes.
TEST(RecordingPanel, ARecordingCutShortByAKillIsCompletedAndListedOnTheNextStart) {
    struct Case {
        const char* name;
        bool listedBefore;
        std::uint64_t frames;  // of the killed recording's temp; none: a temp with no header
        const char* note;
        int page;               // the page it is listed with; 0: not listed
        const char* line;  // after the temp's name
        std::set<std::string> files;
    };
    const Case cases[] = {
        {"with its note", false, 22050, "page 9", 9, " was cut short: completed as 2_1.wav and listed, page 9", {"2_1.wav"}},
        {"without a note", false, 22050, nullptr, 4, " was cut short: completed as 2_1.wav and listed, page 4", {"2_1.wav"}},
        {"empty", false, 0, "page 9", 0, ", left by a recording that was cut short (nothing recorded)", {}},
        {"unreadable", false, UINT64_MAX, nullptr, 0, ", left by a recording that was cut short (no whole header)", {}},
        {"its number listed", true, 22050, nullptr, 0, " was cut short with no slot free; kept as 2_1.kept.wav",
         {"2_1.wav", "2_1.kept.wav"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Panel a(c.listedBefore ? settingsWithOneRecording() : R"({"page_1":"","dataDownloaded":1})");
        if (c.listedBefore) writeSilence(a.file(1), 500);
        std::string temp = "2_1.wav.rec999999999_0";
        if (c.frames == UINT64_MAX) testsupport::writeFile(a.docs(temp), "RIFF");
        else temp = testsupport::recordingLeftByAKill(a.file(1), c.frames);
        ASSERT_FALSE(temp.empty());
        if (c.note) testsupport::writeFile(a.file(1) + ".note", c.note);
        engine::LogCapture log;
        a.hub.ops.resetRecord(kBook);
        std::size_t lines = 0;
        for (const auto& l : log.lines()) lines += l.find(temp) != std::string::npos;
        EXPECT_EQ(lines, 1u);
        EXPECT_TRUE(log.contains(temp + c.line)) << testing::PrintToString(log.lines());
        EXPECT_EQ(bookFiles(a), c.files);
        EXPECT_EQ(a.entry()["howMany"], c.page > 0 || c.listedBefore ? 1 : 0);
        if (c.page > 0) {
            EXPECT_EQ(a.entry()["nameSet"][0]["s"], c.page);
            EXPECT_NEAR(engine::audioFileDurationMs(a.file(1)).value(), 1000, 1);
        }
        if (c.listedBefore) {
            EXPECT_NEAR(engine::audioFileDurationMs(a.docs("2_1.kept.wav")).value(), 1000, 1);
        }
    }
}

// A listed recording that something else took the place of is named for what it is when
// played, and a FIFO is not opened (which would block).
TEST(RecordingPanel, ARecordingReplacedByAFolderAFifoOrADeviceIsNamedWhenPlayed) {
    const std::pair<std::string, std::function<void(const std::string&)>> cases[] = {
        {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); }},
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"a device", [](const std::string& p) { std::filesystem::create_symlink("/dev/null", p); }},
    };
    for (const auto& [what, make] : cases) {
        SCOPED_TRACE(what);
        Panel a(settingsWithOneRecording());
        make(a.file(1));
        engine::LogCapture log;
        a.press("btn_record");
        a.press("r_btn_slot_1");
        EXPECT_TRUE(log.contains("cannot load " + a.file(1) + ": " + what)) << testing::PrintToString(log.lines());
        EXPECT_FALSE(log.contains("no such file"));
        EXPECT_FALSE(a.rt().audio().isChannelActive(16));
    }
}

// A microphone that opens but gives nothing (muted, denied): however the recording
// ends, it is not listed, leaves no file, and the list comes back as it was.
TEST(RecordingPanel, ARecordingThatCapturedNothingIsNotListedAndLeavesNoFile) {
    struct Case {
        const char* name;
        std::function<void(Panel&)> end;
        const char* status;
    };
    const Case cases[] = {
        {"the toggle", [](Panel& a) { a.press("btn_record"); }, "ready"},
        {"the rec button", [](Panel& a) { a.press("r_btn_rec"); }, "ready"},
        {"clearRecord", [](Panel& a) { a.hub.ops.clearRecord(); a.wait(400); }, "idle"},
        {"another book", [](Panel& a) { a.hub.ops.resetRecord(kBook); a.wait(400); }, "recording"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Panel a(settingsWithOneRecording());
        writeSilence(a.file(1), 500);
        dynamic_cast<engine::HeadlessRecorder&>(a.rt().recorder()).setDelivering(false);
        a.press("btn_record");
        a.press("r_btn_add");
        a.wait(1500);
        ASSERT_TRUE(a.panel().recording());
        c.end(a);
        EXPECT_FALSE(a.panel().recording());
        EXPECT_EQ(a.status(), c.status);
        EXPECT_EQ(a.panel().entry().howMany, 1);
        EXPECT_EQ(a.entry()["howMany"], 1);
        EXPECT_EQ(a.entry()["nameSet"][1], (Json{{"s", 0}, {"e", 0}}));
        EXPECT_FALSE(a.rt().audio().isChannelActive(16));
        EXPECT_EQ(bookFiles(a), (std::set<std::string>{"2_1.wav"}));
        if (a.status() != "ready") a.press("btn_record");
        if (a.status() != "ready") a.press("btn_record");
        ASSERT_EQ(a.status(), "ready");
        EXPECT_TRUE(a.reachable("r_btn_slot_1"));
        EXPECT_FALSE(a.reachable("r_btn_slot_2"));
        EXPECT_TRUE(a.reachable("r_btn_add"));
    }
}
