// The settings store on a temporary documents folder, alone and through the real start-up.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "kelpmorBase/shell/bookModel.h"
#include "kelpmorBase/shell/useJson.h"
#include "platform/Files.h"
#include "platform/FreeSpace.h"
#include "platform/JsonParse.h"
#include "support/shell_fakes.h"

using fablorin::useJson::Json;
using testsupport::readFile;
using testsupport::ShellApp;
using testsupport::writeFile;

namespace {

Json fileJson(const ShellApp& a) { return Json::parse(readFile(a.docs("jsonDataFile.json"))); }

std::vector<std::string> keysOf(const Json& j) {
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    return keys;
}

ino_t inodeOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_ino;
}

// A settings file of an earlier run that holds recordings of books 3 and 40.
Json earlierSettings() {
    Json records = Json::array();
    for (int i = 0; i < 100; ++i) records.push_back(0);
    records[2] = Json{{"slots", {1, 0, 1, 0, 0}}};
    records[39] = Json{{"slots", {1, 1, 1, 1, 1}}};
    Json s = Json::object();
    s["page_1"] = "";
    s["record_data"] = records;
    s["text"] = "ko";
    s["dataDownloaded"] = 1;
    return s;
}

}  // namespace

TEST(Settings, FirstRunWritesTheMarkerAndAFileHoldingOnlyPage1) {
    ShellApp a;
    fablorin::useJson::plan(a.hub);
    EXPECT_EQ(readFile(a.docs("startJsonCheck.txt")), "1");
    EXPECT_EQ(fileJson(a), Json({{"page_1", ""}}));
}

TEST(Settings, FirstStartUpWritesEveryMissingDefaultInOrder) {
    ShellApp a;
    a.options.facts.locale = "vi";
    a.start();
    const Json f = fileJson(a);
    EXPECT_EQ(keysOf(f), (std::vector<std::string>{"page_1", "projectName", "read_all", "record_data", "text", "voice",
                                                    "tapes", "counts", "book_first", "getDataProcess",
                                                    "dataDownloaded", "upDateDownloaded", "moveUpDown"}));
    EXPECT_EQ(f["projectName"], "velmora");
    EXPECT_EQ(f["read_all"], Json(std::vector<int>(40, 0)));
    EXPECT_EQ(f["record_data"], Json(std::vector<int>(100, 0)));
    EXPECT_EQ(f["text"], "vn");  // the device language
    EXPECT_EQ(f["voice"], "vn");
    EXPECT_EQ(f["tapes"], Json::object());
    EXPECT_EQ(f["counts"], Json(std::vector<int>(20, 0)));
    EXPECT_EQ(f["book_first"], 1);
    EXPECT_EQ(f["getDataProcess"], 0);
    EXPECT_EQ(f["dataDownloaded"], 0);
    EXPECT_EQ(f["upDateDownloaded"], 0);
    EXPECT_EQ(f["moveUpDown"], "down");
    EXPECT_EQ(a.hub.jsonData, f);
}

TEST(Settings, PresentKeysKeepTheirValuesAtStartUp) {
    ShellApp a;
    a.earlierRun(R"({"page_1":"","text":"ch","book_first":7,"moveUpDown":"up"})");
    a.start();
    const Json f = fileJson(a);
    EXPECT_EQ(f["text"], "ch");
    EXPECT_EQ(f["voice"], "en");
    EXPECT_EQ(f["book_first"], 7);
    EXPECT_EQ(f["moveUpDown"], "up");
}

TEST(Settings, PutMergesTheFileKeepsMirrorOnlyKeysAndRemovesWithNull) {
    ShellApp a;
    a.earlierRun(R"({"page_1":"","book_first":4})");
    a.hub.jsonData = Json{{"book_first", 9}, {"onlyInMemory", "kept"}};

    const std::string written = fablorin::useJson::put(a.hub, "text", "ko");
    Json f = fileJson(a);
    EXPECT_EQ(Json::parse(written), f);
    EXPECT_EQ(f["book_first"], 4);  // the file's value wins over the mirror's
    EXPECT_EQ(f["onlyInMemory"], "kept");
    EXPECT_EQ(f["text"], "ko");
    EXPECT_EQ(f["page_1"], "");

    fablorin::useJson::put(a.hub, "onlyInMemory", nullptr);
    f = fileJson(a);
    EXPECT_FALSE(f.contains("onlyInMemory"));
    EXPECT_FALSE(a.hub.jsonData.contains("onlyInMemory"));

    // A change to what read returned is stored only once it is put.
    Json r = fablorin::useJson::read(a.hub);
    r["book_first"] = 2;
    EXPECT_EQ(fileJson(a)["book_first"], 4);
    fablorin::useJson::put(a.hub, "book_first", r["book_first"]);
    EXPECT_EQ(fileJson(a)["book_first"], 2);
}

TEST(Settings, ReadingNeverRewritesTheFileAndAnUnchangedPutWritesNothing) {
    ShellApp a;
    const std::string original = R"({"page_1":"","text":5,"projectName":"velmora"})";
    a.earlierRun(original);
    const std::string path = a.docs("jsonDataFile.json");
    const ino_t before = inodeOf(path);

    Json r = fablorin::useJson::read(a.hub);
    EXPECT_EQ(r["text"], "en");  // a bad value reads as its default
    EXPECT_EQ(readFile(path), original);
    EXPECT_EQ(inodeOf(path), before);

    fablorin::useJson::put(a.hub, "projectName", "velmora");  // repairs "text": one write
    const ino_t repaired = inodeOf(path);
    EXPECT_NE(repaired, before);
    fablorin::useJson::put(a.hub, "projectName", "velmora");  // nothing changes: no write
    EXPECT_EQ(inodeOf(path), repaired);
}

TEST(Settings, AMarkerThatDoesNotSayOneStillCountsAsPresent) {
    ShellApp a;
    writeFile(a.docs("startJsonCheck.txt"), "0\n");
    writeFile(a.docs("jsonDataFile.json"), R"({"book_first":5})");
    fablorin::useJson::plan(a.hub);
    EXPECT_EQ(readFile(a.docs("jsonDataFile.json")), R"({"book_first":5})");
}

TEST(Settings, AwayEmptiesTheFile) {
    ShellApp a;
    a.earlierRun(R"({"book_first":5})");
    fablorin::useJson::away(a.hub);
    EXPECT_EQ(fileJson(a), Json::object());
}

// Damaged or unusual settings at start-up: the app runs on, the recordings index survives.
class SettingsRecovery : public ::testing::Test {
protected:
    ShellApp a;
    engine::LogCapture log;
    void SetUp() override {
        testsupport::registerScenes(a.rt(), {"kelpmorBase.downloadData", "page_1"});
        a.firstContent();
    }
    void startAndRun() {
        a.start();
        a.rt().advance(50);
    }
};

TEST_F(SettingsRecovery, AnUndecodableFileIsKeptAsideAndDefaultsAreWritten) {
    const std::string whole = earlierSettings().dump();
    const std::string broken = whole.substr(0, whole.size() / 2);  // cut off part-way
    a.earlierRun(broken);
    startAndRun();
    EXPECT_EQ(readFile(a.docs("jsonDataFile.json.bad")), broken);
    EXPECT_TRUE(log.contains("kept as jsonDataFile.json.bad"));
    const Json f = fileJson(a);
    EXPECT_EQ(f["dataDownloaded"], 0);
    EXPECT_EQ(f["record_data"], Json(std::vector<int>(100, 0)));
    EXPECT_EQ(a.rt().scenes().currentName(), "kelpmorBase.downloadData");

    // A second damaged file does not replace the first one kept aside.
    writeFile(a.docs("jsonDataFile.json"), "[1,2");
    fablorin::useJson::put(a.hub, "book_first", 2);
    EXPECT_EQ(readFile(a.docs("jsonDataFile.json.bad")), broken);
    EXPECT_EQ(readFile(a.docs("jsonDataFile.json.bad.2")), "[1,2");
    EXPECT_EQ(fileJson(a)["book_first"], 2);
}

// A file nested deeper than any settings file is (100,000 levels ran the stack out at
// every start) is damaged: kept aside whole, the defaults written, the start goes on.
TEST_F(SettingsRecovery, AFileNestedTooDeepIsKeptAsideAndDefaultsAreWritten) {
    const auto deep = [](const std::string& open, const std::string& inner, const std::string& close) {
        std::string s;
        for (int i = 0; i < 100000; ++i) s += open;
        s += inner;
        for (int i = 0; i < 100000; ++i) s += close;
        return s;
    };
    const std::string settings = earlierSettings().dump();
    const std::string withIn = settings.substr(0, settings.size() - 1) + R"(,"tapes":)";
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"arrays in a value of the file", withIn + deep("[", "", "]") + "}"},
        {"objects in a key the store does not know", settings.substr(0, settings.size() - 1) + R"(,"other":)" +
                                                         deep(R"({"a":)", "1", "}") + "}"},
        {"arrays alone", deep("[", "", "]")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShellApp app;
        engine::LogCapture lines;
        testsupport::registerScenes(app.rt(), {"kelpmorBase.downloadData", "page_1"});
        app.earlierRun(c.text);
        app.start();
        app.rt().advance(50);
        EXPECT_EQ(readFile(app.docs("jsonDataFile.json.bad")), c.text);
        EXPECT_TRUE(lines.contains("useJson : jsonDataFile.json does not decode (nested deeper than 64 levels); kept as "
                                   "jsonDataFile.json.bad, starting from the defaults"));
        const Json f = fileJson(app);
        EXPECT_EQ(f["dataDownloaded"], 0);
        EXPECT_EQ(f["record_data"], Json(std::vector<int>(100, 0)));
        EXPECT_EQ(app.rt().scenes().currentName(), "kelpmorBase.downloadData");
    }
}

// Many keys the store does not know (the real file holds about fifteen): a file of tens of
// thousands starts as any other and keeps them in their order (nlohmann's reading of an
// object that keeps its keys in order, and the merge of each write, were quadratic in
// them: 30,000 took seconds, a million never ended); a file past what settings can hold
// is damaged, kept aside whole, and the start goes on from the defaults.
TEST(Settings, AFileOfManyKeysStartsAndAFileOfAMillionIsKeptAside) {
    const Json s = earlierSettings();
    const auto withKeys = [&s](int n) {
        std::string text = s.dump();
        text.pop_back();
        for (int i = 0; i < n; ++i) text += ",\"k" + std::to_string(i) + "\":" + std::to_string(i);
        return text + "}";
    };
    {
        ShellApp a;
        testsupport::registerScenes(a.rt(), {"kelpmorBase.downloadData", "page_1"});
        a.earlierRun(withKeys(60000));
        a.start();
        a.rt().advance(50);
        EXPECT_FALSE(std::filesystem::exists(a.docs("jsonDataFile.json.bad")));
        EXPECT_EQ(fablorin::useJson::read(a.hub)["text"], "ko");
        fablorin::useJson::put(a.hub, "book_first", 3);
        a.hub.rt.writer().flush();
        const auto back = engine::parseJson<Json>(readFile(a.docs("jsonDataFile.json")));
        ASSERT_TRUE(back.reason.empty());
        EXPECT_EQ(back.value["book_first"], 3);
        EXPECT_EQ(back.value["record_data"], s["record_data"]);
        EXPECT_EQ(back.value["k59999"], 59999);
        const std::vector<std::string> keys = keysOf(back.value);
        const auto k0 = std::find(keys.begin(), keys.end(), "k0");
        ASSERT_NE(k0, keys.end());
        EXPECT_EQ(*(k0 + 1), "k1");
    }
    ShellApp a;
    engine::LogCapture log;
    testsupport::registerScenes(a.rt(), {"kelpmorBase.downloadData", "page_1"});
    const std::string huge = withKeys(1000000);
    a.earlierRun(huge);
    a.start();
    a.rt().advance(50);
    EXPECT_EQ(readFile(a.docs("jsonDataFile.json.bad")), huge);
    EXPECT_TRUE(log.contains("useJson : jsonDataFile.json does not decode (larger than 1 MiB); kept as "
                             "jsonDataFile.json.bad, starting from the defaults"));
    EXPECT_EQ(fileJson(a)["record_data"], Json(std::vector<int>(100, 0)));
    EXPECT_EQ(a.rt().scenes().currentName(), "kelpmorBase.downloadData");
}

// A folder where the settings file belongs: no write can land, yet the settings read as
// put, one line says so and the reader is told once; once the folder goes, the next write
// lands them all.
TEST_F(SettingsRecovery, AFolderInPlaceOfTheFileKeepsTheSettingsInMemoryAndTellsTheReaderOnce) {
    const std::string path = a.docs("jsonDataFile.json");
    writeFile(a.docs("startJsonCheck.txt"), "1");
    std::filesystem::create_directories(path + "/inside");
    for (const std::string& p : fablorin::completeInstallNeeds(a.hub)) writeFile(a.docs(p), "x");
    startAndRun();
    ASSERT_EQ(a.rt().scenes().currentName(), "page_1");
    ASSERT_TRUE(a.overlay->pop);
    for (int n = 1; n <= 10; ++n) {
        fablorin::useJson::put(a.hub, "book_first", n);
        fablorin::useJson::put(a.hub, "counts", Json(std::vector<int>(20, n)));
        fablorin::useJson::put(a.hub, "text", n % 2 ? "ko" : "ch");
        a.rt().advance(500);
    }
    Json r = fablorin::useJson::read(a.hub);  // not const: a missing key reads as null
    EXPECT_EQ(r["book_first"], 10);
    EXPECT_EQ(r["counts"], Json(std::vector<int>(20, 10)));
    EXPECT_EQ(r["text"], "ch");
    EXPECT_EQ(r["dataDownloaded"], 1);
    EXPECT_EQ(r["moveUpDown"], "down");
    const auto count = [this](const std::string& fragment) {
        return std::count_if(log.lines().begin(), log.lines().end(),
                             [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
    };
    EXPECT_EQ(count("jsonDataFile.json: Is a directory"), 1);
    EXPECT_EQ(count("useJson : jsonDataFile.json cannot be written; the settings are kept until it can"), 1);
    EXPECT_EQ(std::count(a.overlay->pop->shown.begin(), a.overlay->pop->shown.end(), "space_alert"), 1);
    EXPECT_TRUE(std::filesystem::is_directory(path + "/inside"));

    std::filesystem::remove_all(path);
    fablorin::useJson::put(a.hub, "voice", "ko");
    Json f = fileJson(a);
    EXPECT_EQ(f["book_first"], 10);
    EXPECT_EQ(f["text"], "ch");
    EXPECT_EQ(f["voice"], "ko");
    EXPECT_EQ(f["dataDownloaded"], 1);
    EXPECT_EQ(fablorin::useJson::read(a.hub), f);
}

TEST_F(SettingsRecovery, ValuesOfTheWrongFormTakeTheirDefaultsAndTheRestStays) {
    Json s = earlierSettings();
    s["text"] = 5;
    s["voice"] = "fr";
    s["read_all"] = "x";
    s["counts"] = Json::array({1, 2});
    s["book_first"] = 0;
    s["tapes"] = Json::array();
    s["moveUpDown"] = "sideways";
    s["projectName"] = 12;
    s["bestOfCards"] = "anything";  // a key the store does not know keeps its value
    a.earlierRun(s.dump());
    startAndRun();

    const Json f = fileJson(a);
    EXPECT_EQ(f["record_data"], earlierSettings()["record_data"]);
    EXPECT_EQ(f["text"], "en");
    EXPECT_EQ(f["voice"], "en");
    EXPECT_EQ(f["read_all"], Json(std::vector<int>(40, 0)));
    EXPECT_EQ(f["counts"], Json(std::vector<int>(20, 0)));
    EXPECT_EQ(f["book_first"], 1);
    EXPECT_EQ(f["tapes"], Json::object());
    EXPECT_EQ(f["moveUpDown"], "down");
    EXPECT_EQ(f["projectName"], "velmora");
    EXPECT_EQ(f["bestOfCards"], "anything");
    EXPECT_TRUE(log.contains("useJson : bad value of text replaced by its default"));
    EXPECT_TRUE(log.contains("useJson : bad value of read_all replaced by its default"));
    EXPECT_EQ(a.rt().scenes().currentName(), "page_1");  // dataDownloaded 1 was good
}

TEST_F(SettingsRecovery, AMissingMarkerNeverWipesADecodableFile) {
    writeFile(a.docs("jsonDataFile.json"), earlierSettings().dump());
    startAndRun();
    EXPECT_EQ(readFile(a.docs("startJsonCheck.txt")), "1");
    const Json f = fileJson(a);
    EXPECT_EQ(f["record_data"], earlierSettings()["record_data"]);
    EXPECT_EQ(f["text"], "ko");
    EXPECT_EQ(f["dataDownloaded"], 1);
    EXPECT_EQ(a.rt().scenes().currentName(), "page_1");
}

TEST_F(SettingsRecovery, AWriteInterruptedPartWayLeavesTheOldFileAndTheNextWriteCatchesUp) {
    const std::string original = earlierSettings().dump();
    a.earlierRun(original);
    engine::Files::failNextWriteAfter(10);
    a.start();
    // The first write (projectName) failed; the old file stayed whole and the
    // next write carried the mirror, projectName included.
    EXPECT_TRUE(log.contains("interrupted"));
    const Json f = fileJson(a);
    EXPECT_EQ(f["record_data"], earlierSettings()["record_data"]);
    EXPECT_EQ(f["projectName"], "velmora");
    EXPECT_EQ(f["moveUpDown"], "down");
    a.rt().advance(50);
    EXPECT_EQ(a.rt().scenes().currentName(), "page_1");
}

TEST_F(SettingsRecovery, AFirstRunWhoseFirstWriteIsInterruptedStillStarts) {
    engine::Files::failNextWriteAfter(3);
    startAndRun();
    const Json f = fileJson(a);
    EXPECT_EQ(f["page_1"], "");
    EXPECT_EQ(f["dataDownloaded"], 0);
    EXPECT_EQ(readFile(a.docs("startJsonCheck.txt")), "1");
    EXPECT_EQ(a.rt().scenes().currentName(), "kelpmorBase.downloadData");
}

// Reads come from what the store last read or wrote while the file on disk stays as it was.
class SettingsReads : public ::testing::Test {
protected:
    ShellApp a;
    engine::LogCapture log;
    std::string path() const { return a.docs("jsonDataFile.json"); }
    Json read() { return fablorin::useJson::read(a.hub); }
};

TEST_F(SettingsReads, EveryReadReturnsTheLastPut) {
    a.earlierRun(R"({"page_1":"","book_first":4})");
    struct Put {
        const char* key;
        Json value;
    };
    const std::vector<Put> puts = {
        {"book_first", 5}, {"text", "ko"}, {"getDataProcess", 1}, {"getDataProcess", 1.0}, {"getDataProcess", 1.5},
        {"getDataProcess", 1}, {"notes", Json{{"a", {1, 2}}}}, {"notes", Json{{"a", {1, 3}}}}, {"notes", nullptr},
        {"book_first", 5}, {"project", "velmora"}};
    for (const Put& p : puts) {
        SCOPED_TRACE(std::string(p.key) + " = " + p.value.dump());
        fablorin::useJson::put(a.hub, p.key, p.value);
        const Json r = read();
        if (p.value.is_null()) EXPECT_FALSE(r.contains(p.key));
        else EXPECT_EQ(r.value(p.key, Json()).dump(), p.value.dump());  // 1.0 is not 1
        EXPECT_EQ(r.dump(), readFile(path()));
        const Json after = fablorin::useJson::readAfter(a.hub, "project", "velmora");
        EXPECT_EQ(after.dump(), readFile(path()));
    }
    EXPECT_EQ(read()["book_first"], 5);
    EXPECT_EQ(read()["text"], "ko");
}

TEST_F(SettingsReads, AFileChangedOnDiskSinceTheLastReadIsReadAgain) {
    a.earlierRun(R"({"page_1":"","book_first":4})");
    EXPECT_EQ(read()["book_first"], 4);

    ASSERT_TRUE(engine::Files::writeAtomicAt(path(), R"({"book_first":6})"));  // replaced
    EXPECT_EQ(read(), Json({{"book_first", 6}}));
    writeFile(path(), R"({"book_first":7,"text":"ch"})");  // rewritten in place
    EXPECT_EQ(read()["book_first"], 7);
    fablorin::useJson::put(a.hub, "voice", "ko");  // merges what is on disk now
    EXPECT_EQ(fileJson(a)["text"], "ch");
    EXPECT_EQ(fileJson(a)["voice"], "ko");

    writeFile(path(), "[1,2");
    EXPECT_EQ(read(), Json::object());
    EXPECT_TRUE(log.contains("useJson : jsonDataFile.json does not decode"));
    std::filesystem::remove(path());
    EXPECT_EQ(read(), Json::object());
    EXPECT_TRUE(log.contains("useJson : no jsonDataFile.json"));
    writeFile(path(), R"({"book_first":8})");
    EXPECT_EQ(read(), Json({{"book_first", 8}}));
}

// The app's writer off the event loop (a window runtime): a write on its way and the file it
// leaves read the same.
TEST(SettingsWriter, WritesOnTheirWayAndTheFilesTheyLeaveReadAsPut) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display";
    testsupport::TempDir docs, temp;
    engine::Runtime rt(testsupport::windowOptions(docs, temp, 320, 200));
    ASSERT_TRUE(rt.backend().realTime()) << "no window opened";
    fablorin::Hub hub{rt};
    const std::string path = docs.file("jsonDataFile.json");
    writeFile(path, R"({"page_1":""})");

    for (int round = 0; round < 3; ++round) {
        for (int n = 1; n <= 10; ++n) {
            fablorin::useJson::put(hub, "book_first", n);
            EXPECT_EQ(fablorin::useJson::readAfter(hub, "project", "velmora")["book_first"], n);
        }
        rt.writer().flush();
        EXPECT_EQ(Json::parse(readFile(path)), Json({{"page_1", ""}, {"book_first", 10}, {"project", "velmora"}}));
        EXPECT_EQ(fablorin::useJson::read(hub)["book_first"], 10);
        writeFile(path, R"({"page_1":"","book_first":2})");  // changed outside once the writes landed
        EXPECT_EQ(fablorin::useJson::read(hub)["book_first"], 2);
    }
}

// A put that meets a full disk reads as put, on either writer, also once the failed write
// is done but not yet reported; later puts keep it; the reader is told once; once the
// disk has room the file holds them all.
TEST(SettingsWriter, PutsThatMeetAFullDiskReadAsPutAndLandOnceThereIsRoom) {
    struct FakeDisk {
        explicit FakeDisk(long long bytes) { engine::fakeFreeBytes(bytes); }
        ~FakeDisk() { engine::fakeFreeBytes(-1); }
    };
    const char* display = std::getenv("DISPLAY");
    for (const bool window : {false, true}) {
        SCOPED_TRACE(window ? "written off the event loop" : "written at once");
        if (window && (!display || !*display)) continue;
        testsupport::TempDir docs, temp;
        engine::RuntimeOptions o = testsupport::windowOptions(docs, temp, 320, 200);
        o.headless = !window;
        engine::Runtime rt(o);
        ASSERT_EQ(rt.backend().realTime(), window);
        fablorin::Hub hub{rt};
        const std::string path = docs.file("jsonDataFile.json");
        writeFile(path, R"({"page_1":"","book_first":2})");
        engine::LogCapture log;
        auto count = [&log](const std::string& fragment) {
            return std::count_if(log.lines().begin(), log.lines().end(),
                                 [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
        };
        auto read = [&hub] { return fablorin::useJson::read(hub); };
        {
            FakeDisk full(0);
            fablorin::useJson::put(hub, "book_first", 5);
            while (!rt.writer().idle()) std::this_thread::yield();  // failed, perhaps not reported yet
            EXPECT_EQ(read()["book_first"], 5);
            fablorin::useJson::put(hub, "text", "ko");
            rt.writer().flush();
            EXPECT_EQ(read()["book_first"], 5);
            EXPECT_EQ(read()["text"], "ko");
            rt.advance(3000);
            EXPECT_EQ(readFile(path), R"({"page_1":"","book_first":2})");
            EXPECT_EQ(count("useJson : jsonDataFile.json waits for room on its disk"), 1);
            EXPECT_EQ(count("space_alert : "), 1);
        }
        rt.advance(1500);
        rt.writer().flush();
        EXPECT_EQ(Json::parse(readFile(path)), Json({{"page_1", ""}, {"book_first", 5}, {"text", "ko"}}));
        EXPECT_EQ(read(), Json::parse(readFile(path)));
        // Written, it is owed no more: nothing is written again.
        const auto stamp = engine::Files::stampAt(path);
        rt.advance(3000);
        rt.writer().flush();
        EXPECT_EQ(engine::Files::stampAt(path), stamp);
    }
}

// What is still owed to a full disk when the app ends is tried once more: it lands when
// there is room by then, and the old file stays whole when there is not.
TEST(SettingsWriter, AWriteStillOwedWhenTheAppEndsIsTriedOnceMore) {
    for (const bool roomAtTheEnd : {true, false}) {
        SCOPED_TRACE(roomAtTheEnd ? "room by the end" : "full to the end");
        testsupport::HeadlessApp app;
        const std::string path = app.docs.file("jsonDataFile.json");
        writeFile(path, R"({"page_1":"","book_first":2})");
        {
            fablorin::Hub hub{*app.rt};
            engine::fakeFreeBytes(0);
            fablorin::useJson::put(hub, "book_first", 5);
            if (roomAtTheEnd) engine::fakeFreeBytes(-1);
        }
        engine::fakeFreeBytes(-1);
        EXPECT_EQ(Json::parse(readFile(path))["book_first"], roomAtTheEnd ? 5 : 2);
    }
}
