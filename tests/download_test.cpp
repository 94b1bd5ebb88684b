// The download scene against a content server on 127.0.0.1: the first
// launch's whole-content archive, a book's archive, and every way they fail.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <set>

#include "kelpmorBase/content/contentInstall.h"
#include "platform/ImageCache.h"
#include "support/content_server.h"
#include "support/download_app.h"

using testsupport::ContentServer;
using testsupport::Launch;
using testsupport::TempDir;
using testsupport::ZipEntry;
using testsupport::zipBytes;
namespace fs = std::filesystem;

namespace {

const std::string kWholePath = "/base/QM/split/qm_r_all/qm_r_all_data.zip";
const std::string kBookPath = "/base/QM/split/qm_r_all/qm_r_b01.zip";
const std::string kMarker = "effect/qm_r_b01/p3_en_1.mp3";

std::string resourceBytes(const std::string& name) { return testsupport::readFile(std::string(FABLORIN_RESOURCE_DIR) + "/" + name); }

std::string noise(std::size_t n) {
    std::string s(n, '\0');
    unsigned x = 12345;
    for (auto& c : s) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 16);
    return s;
}

// A small content tree; the marker comes first, so only the installer puts it last.
std::vector<ZipEntry> wholeEntries() {
    std::vector<ZipEntry> entries{{kMarker, "marker clip"},
                                  {"images/p1_pagein.png", resourceBytes("imgAdd/downloadData/bar_cover.png")},
                                  {"effect/qm_r_b01/p3_en_2.mp3", "clip"},
                                  {"effect/backgroundMusic_main.mp3", noise(400 << 10)},
                                  {"imgAdd/mainUI/bar.png", resourceBytes("imgAdd/downloadData/down_bar.png")},
                                  {"text_data/qm_r_b01/front.json", R"({"en":{}})", false}};
    for (auto& m : testsupport::bookMarkerEntries({"qm_r_b01"})) entries.push_back(std::move(m));
    return entries;
}

// Every path under dir, relative, folders ending in "/".
std::set<std::string> treeOf(const std::string& dir) {
    std::set<std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator(); ++it)
        out.insert(it->path().lexically_relative(dir).string() + (it->is_directory() ? "/" : ""));
    return out;
}

fablorin::downloadData::Options quick() {
    fablorin::downloadData::Options o;
    o.connectTimeoutMs = 2000;
    o.stallTimeoutMs = 300;
    o.lowSpeedBytesPerSecond = 20000;  // the slow answers send about 4 MB/s, a trickle 5 KB/s
    o.lowSpeedWindowMs = 300;
    return o;
}

class Download : public ::testing::Test {
protected:
    TempDir root;  // the documents folder is root/docs: nothing may appear beside it
    ContentServer server;
    std::string docs = root.file("docs");
    std::string base = server.url("/base");  // no trailing "/": start-up adds it

    void earlierRun(const std::string& settings) {
        testsupport::writeFile(docs + "/startJsonCheck.txt", "1");
        testsupport::writeFile(docs + "/jsonDataFile.json", settings);
    }
};

// The progress texts each frame until pred holds.
std::vector<std::string> textsUntil(Launch& l, const std::function<bool()>& pred) {
    std::vector<std::string> seen;
    l.runUntil([&] {
        const std::string t = l.text("indi_txt");
        if (!t.empty() && (seen.empty() || seen.back() != t)) seen.push_back(t);
        return pred();
    });
    return seen;
}

}  // namespace

TEST_F(Download, FirstLaunchShowsProgressInstallsThenEntersHomeWithTheAlert) {
    server.set(kWholePath, {200, zipBytes(wholeEntries()), ContentServer::Answer::Slow});
    // A picture of an earlier install sits in the image cache.
    testsupport::writeFile(docs + "/images/p1_pagein.png", resourceBytes("imgAdd/downloadData/downAni_1.png"));
    int w = 0, h = 0;
    ASSERT_TRUE(engine::ImageCache::instance().size(docs + "/images/p1_pagein.png", w, h));
    ASSERT_EQ(w, 150);

    Launch l(docs, base, quick());
    l.start();
    l.rt->frame();
    ASSERT_EQ(l.scene(), "kelpmorBase.downloadData");
    EXPECT_FALSE(l.rt->system().idleTimer());
    EXPECT_EQ(l.text("indi_txt"), "%");

    double doneAt = -1;
    const auto seen = textsUntil(l, [&] {
        if (doneAt < 0 && l.text("indi_txt") == "The books are ready.") doneAt = l.rt->now();
        return l.scene() == "page_1";
    });
    ASSERT_EQ(l.scene(), "page_1");
    EXPECT_EQ(l.rt->scenes().getScene("kelpmorBase.downloadData"), nullptr);  // the page removed it while its exit ran
    EXPECT_GE(l.rt->now() - doneAt, 1000 - 17);

    // Transfer with a whole percent within 0..100, then unpacking, then ready.
    const std::regex down(R"(Downloading books \((\d+)%\))");
    std::vector<int> percents;
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0], "%");
    std::size_t i = 1;
    for (; i < seen.size(); ++i) {
        std::smatch m;
        if (!std::regex_match(seen[i], m, down)) break;
        percents.push_back(std::stoi(m[1]));
    }
    ASSERT_FALSE(percents.empty()) << seen.back();
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_LE(percents.back(), 100);
    ASSERT_EQ(std::vector<std::string>(seen.begin() + static_cast<long>(i), seen.end()),
              (std::vector<std::string>{"Installing books...", "The books are ready."}));

    for (const ZipEntry& e : wholeEntries()) EXPECT_EQ(testsupport::readFile(docs + "/" + e.name), e.data) << e.name;
    EXPECT_EQ(l.settings()["dataDownloaded"], 1);
    EXPECT_EQ(treeOf(root.path()).count("docs/"), 1u);
    for (const auto& p : treeOf(docs)) EXPECT_NE(p.rfind(fablorin::contentInstall::kStagingPrefix, 0), 0u) << p;
    EXPECT_EQ(l.rt->files().exists("qm_r_all_data.zip", engine::Folder::Temporary), true);  // the archive stays

    // The new picture, not the cached one.
    ASSERT_TRUE(engine::ImageCache::instance().size(docs + "/images/p1_pagein.png", w, h));
    EXPECT_EQ(w, 516);

    ASSERT_EQ(l.rt->system().alerts().size(), 1u);
    const engine::AlertRecord& a = l.rt->system().alerts()[0];
    EXPECT_EQ(a.title, "Hollowmere");
    EXPECT_EQ(a.message, "Book is ready.");
    EXPECT_EQ(a.buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(l.overlay->builds, 1);
    EXPECT_TRUE(l.hub->app.uiDone);
    EXPECT_FALSE(l.rt->finished());
    EXPECT_EQ(server.asked(), std::vector<std::string>{kWholePath});
}

TEST_F(Download, ALaterLaunchGoesStraightToTheHomePage) {
    server.set(kWholePath, {200, zipBytes(wholeEntries())});
    {
        Launch first(docs, base, quick());
        first.start();
        ASSERT_TRUE(first.runUntil([&] { return first.scene() == "page_1"; }));
    }
    Launch later(docs, base, quick());
    later.start();
    later.rt->frame();
    EXPECT_EQ(later.scene(), "page_1");
    later.rt->advance(2000);
    EXPECT_EQ(later.scene(), "page_1");
    EXPECT_EQ(server.asked().size(), 1u);
    EXPECT_TRUE(later.rt->system().alerts().empty());
}

TEST_F(Download, AnAnswerOfUnknownSizeShowsZeroPercentUntilTheTransferEnds) {
    server.set(kWholePath, {200, zipBytes(wholeEntries()), ContentServer::Answer::Chunked});
    Launch l(docs, base, quick());
    l.start();
    const auto seen = textsUntil(l, [&] { return l.scene() == "page_1"; });
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[1], "Downloading books (0%)");
    for (const auto& t : seen) {
        if (t.rfind("Downloading", 0) == 0) {
            EXPECT_EQ(t, "Downloading books (0%)");
        }
    }
}

// The alert's texts of the three causes.
constexpr const char* kNoWifi = "Not founded Wi-Fi connection.";
constexpr const char* kServerProblem = "There is a problem with the server.\nPlease try again later.";
constexpr const char* kNoRoom = "There is not enough storage space.";

// An endless answer of no declared length on a disk of 8 MB: the transfer
// stops with its margin still free and a line saying so, the download fails
// for lack of room, and nothing is left in the temporary folder.
TEST_F(Download, AnEndlessAnswerStopsBeforeTheTemporaryFolderFills) {
    server.set(kWholePath, {200, noise(64 << 10), ContentServer::Answer::Endless});
    auto options = quick();
    options.freeBytes = testsupport::smallDisk(8u << 20);
    engine::LogCapture log;
    Launch l(docs, base, options);
    l.start();
    engine::System& sys = l.rt->system();
    ASSERT_TRUE(l.runUntil([&] { return sys.alertOpen(); }));
    EXPECT_EQ(sys.alerts()[0].message, kNoRoom);
    EXPECT_TRUE(log.contains("bytes: the next"));
    EXPECT_TRUE(log.contains("would leave less than 1048576 bytes free in " + l.temp.path()));
    EXPECT_TRUE(fs::is_empty(l.temp.path()));
    ASSERT_TRUE(l.runUntil([&] { return sys.exitRequested(); }));
    EXPECT_EQ(l.settings()["dataDownloaded"], 0);
    EXPECT_EQ(treeOf(root.path()), (std::set<std::string>{"docs/", "docs/jsonDataFile.json", "docs/startJsonCheck.txt"}));
}

struct FailureCase {
    const char* name;
    std::function<ContentServer::Answer()> answer;  // null: nothing at the address
    const char* message = kServerProblem;
};

class FirstLaunchFailure : public Download, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FirstLaunchFailure, ShowsTheMessageOfItsCauseFor3000MsThenTheAppEnds) {
    if (GetParam().answer) server.set(kWholePath, GetParam().answer());
    Launch l(docs, base, quick());
    l.start();
    engine::System& sys = l.rt->system();
    ASSERT_TRUE(l.runUntil([&] { return sys.alertOpen(); }));
    const double shownAt = l.rt->now();
    ASSERT_EQ(sys.alerts().size(), 1u);
    EXPECT_EQ(sys.alerts()[0].title, "Hollowmere");
    EXPECT_EQ(sys.alerts()[0].message, GetParam().message);
    EXPECT_TRUE(sys.alerts()[0].buttons.empty());

    l.runUntil([&] { return l.rt->now() >= shownAt + 2950; });
    EXPECT_TRUE(sys.alertOpen());
    EXPECT_FALSE(sys.exitRequested());
    l.runUntil([&] { return l.rt->now() >= shownAt + 3050; });
    EXPECT_FALSE(sys.alertOpen());
    EXPECT_TRUE(sys.exitRequested());
    EXPECT_EQ(sys.exitCode(), 0);
    EXPECT_EQ(l.scene(), "kelpmorBase.downloadData");

    EXPECT_EQ(l.settings()["dataDownloaded"], 0);
    EXPECT_EQ(treeOf(root.path()), (std::set<std::string>{"docs/", "docs/jsonDataFile.json", "docs/startJsonCheck.txt"}));
    EXPECT_FALSE(fs::exists("/tmp/fablorin-evil.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirstLaunchFailure,
    ::testing::Values(
        FailureCase{"NotFound", nullptr},
        FailureCase{"ServerError", [] { return ContentServer::Answer{500, "broken"}; }},
        FailureCase{"NotAZip", [] { return ContentServer::Answer{200, "<html>no archive here</html>"}; }},
        FailureCase{"Stalled", [] { return ContentServer::Answer{200, zipBytes(wholeEntries()), ContentServer::Answer::Stall}; },
                    kNoWifi},
        FailureCase{"EntryLeavingTheFolder",
                    [] {
                        auto e = wholeEntries();
                        e.push_back({"../evil.txt", "outside"});
                        return ContentServer::Answer{200, zipBytes(e)};
                    }},
        FailureCase{"AbsoluteEntry",
                    [] {
                        auto e = wholeEntries();
                        e.insert(e.begin(), {"/tmp/fablorin-evil.txt", "outside"});
                        return ContentServer::Answer{200, zipBytes(e)};
                    }},
        FailureCase{"Truncated",
                    [] {
                        const std::string z = zipBytes(wholeEntries());
                        return ContentServer::Answer{200, z.substr(0, z.size() * 6 / 10)};
                    }},
        FailureCase{"EmptyArchive", [] { return ContentServer::Answer{200, zipBytes({})}; }},
        FailureCase{"SettingsFileInTheArchive",
                    [] {
                        auto e = wholeEntries();
                        e.insert(e.begin() + 2, {"jsonDataFile.json", R"({"dataDownloaded":1,"domain":"http://192.0.2.1/"})"});
                        return ContentServer::Answer{200, zipBytes(e)};
                    }},
        FailureCase{"NotContent", [] { return ContentServer::Answer{200, zipBytes({{"readme.txt", "hello"}})}; }},
        FailureCase{"ZipBomb",
                    [] {
                        auto e = wholeEntries();
                        e.push_back({"images/p2_pagein.png", std::string(24 << 20, '\0'), false});
                        return ContentServer::Answer{200, zipBytes(e)};
                    }},
        // 99,000 folders take 405 MB from next to nothing packed.
        FailureCase{"FolderBomb",
                    [] {
                        auto e = wholeEntries();
                        for (int i = 0; i < 99000; ++i) e.push_back({"effect/f" + std::to_string(i) + "/", ""});
                        return ContentServer::Answer{200, zipBytes(e)};
                    }}),
    [](const ::testing::TestParamInfo<FailureCase>& i) { return i.param.name; });

TEST_F(Download, AFirstLaunchThatCannotReachTheServerSaysThereIsNoConnection) {
    Launch l(docs, "http://127.0.0.1:" + std::to_string(testsupport::closedPort()) + "/base", quick());
    l.start();
    engine::System& sys = l.rt->system();
    ASSERT_TRUE(l.runUntil([&] { return sys.alertOpen(); }));
    EXPECT_EQ(sys.alerts()[0].message, kNoWifi);
    const double shownAt = l.rt->now();
    l.runUntil([&] { return l.rt->now() >= shownAt + 3050; });
    EXPECT_TRUE(sys.exitRequested());
}

namespace {

// Installs the small content tree on docs by a first launch from the server, then lays a
// take and other settings beside it; returns the settings file's bytes.
std::string installWithTakes(ContentServer& server, const std::string& docs, const std::string& base) {
    server.set(kWholePath, {200, zipBytes(wholeEntries())});
    fs::remove_all(docs);
    {
        Launch first(docs, base, quick());
        first.start();
        if (!first.runUntil([&] { return first.scene() == "page_1"; })) return "";
        first.rt->writer().flush();
    }
    testsupport::writeFile(docs + "/images/p2_pagein.png", "picture");
    testsupport::writeFile(docs + "/12_3.wav", "a child's recording");
    nlohmann::ordered_json settings = nlohmann::ordered_json::parse(testsupport::readFile(docs + "/jsonDataFile.json"));
    settings["text"] = "ko";
    settings["rec_12"] = {1, 2, 3};
    testsupport::writeFile(docs + "/jsonDataFile.json", settings.dump());
    return testsupport::readFile(docs + "/jsonDataFile.json");
}

}  // namespace

// Content removed under settings that say installed (a cleaner emptied the content folders, a
// backup restored only the small files) is fetched again as at a first launch, with its
// progress and alert, when the home picture is gone: the start asks of the folder what an
// install asks of the whole-content archive beside its books, no more. The home music, the
// text data or a book's picture gone fetch nothing (an archive without them installs; the
// music's absence is a line where it plays, as a missing clip's is). The settings, whose
// `dataDownloaded` stays 1 all along, and the takes stay byte for byte.
TEST_F(Download, ContentGoneUnderInstalledSettingsIsFetchedAgainAndTheRestStays) {
    const struct {
        const char* name;
        std::vector<std::string> removed;
        bool fetched;
    } cases[] = {
        {"the content folders", {"images", "effect", "imgAdd", "text_data"}, true},
        {"the home picture", {"images/p1_pagein.png"}, true},
        {"the home music", {"effect/backgroundMusic_main.mp3"}, false},
        {"the text data", {"text_data"}, false},
        {"a book's picture", {"images/p2_pagein.png"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = installWithTakes(server, docs, base);
        ASSERT_FALSE(before.empty());
        for (const std::string& r : c.removed) fs::remove_all(docs + "/" + r);
        const std::size_t askedBefore = server.asked().size();

        engine::LogCapture log;
        Launch later(docs, base, quick());
        later.start();
        later.rt->frame();
        EXPECT_EQ(later.scene(), c.fetched ? "kelpmorBase.downloadData" : "page_1");
        EXPECT_EQ(log.contains("check_dataIn : the settings say installed but the content is gone"), c.fetched);
        later.rt->writer().flush();
        EXPECT_EQ(testsupport::readFile(docs + "/jsonDataFile.json"), before);  // 1 while it is fetched
        ASSERT_TRUE(later.runUntil([&] { return later.scene() == "page_1"; }));
        later.rt->advance(1000);
        EXPECT_EQ(server.asked().size(), askedBefore + (c.fetched ? 1 : 0));
        ASSERT_EQ(later.rt->system().alerts().size(), c.fetched ? 1u : 0u);
        if (c.fetched) {
            for (const ZipEntry& e : wholeEntries()) EXPECT_TRUE(later.has(e.name)) << e.name;
            EXPECT_EQ(later.rt->system().alerts()[0].message, "Book is ready.");
        }
        EXPECT_FALSE(later.hub->content.refetch);
        later.rt->writer().flush();
        EXPECT_EQ(testsupport::readFile(docs + "/jsonDataFile.json"), before);
        EXPECT_EQ(testsupport::readFile(docs + "/12_3.wav"), "a child's recording");
    }
}

// A refetch that fails, for any cause, is never a new way to end: the reader is told, as a
// failed update tells, and the home page comes with what is there, the overlay built; the
// settings (`dataDownloaded` 1) and the takes stay byte for byte, and the next start tries
// again and, the server back, installs the content.
TEST_F(Download, ARefetchThatFailsGoesOnToTheHomePageAndTheNextStartTriesAgain) {
    const std::string closed = "http://127.0.0.1:" + std::to_string(testsupport::closedPort()) + "/base";
    const struct {
        const char* name;
        std::string server;  // the address the failing start is given
        ContentServer::Answer answer{404, ""};
        std::uint64_t disk = 0;  // when set, the disk's size
        const char* dataWhere = "server";
        const char* message = kServerProblem;
    } cases[] = {
        {"no connection", closed, {}, 0, "server", kNoWifi},
        {"no server address", "", {}, 0, "server", kNoWifi},
        {"a server error", base, {500, "down for maintenance"}},
        {"an archive refused", base, {200, zipBytes({{"readme.txt", "hello"}})}},
        {"no room", base, {200, zipBytes(wholeEntries())}, 64 << 10, "server", kNoRoom},
        {"no archive inside the app", base, {}, 0, "inside"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = installWithTakes(server, docs, base);
        ASSERT_FALSE(before.empty());
        fs::remove(docs + "/images/p1_pagein.png");
        server.set(kWholePath, c.answer);
        {
            engine::LogCapture log;
            auto options = quick();
            if (c.disk) options.freeBytes = testsupport::smallDisk(c.disk);
            Launch l(docs, c.server, options, {root.file("no such archive.zip")});
            l.options.switches.dataWhere = c.dataWhere;
            l.start();
            engine::System& sys = l.rt->system();
            ASSERT_TRUE(l.runUntil([&] { return sys.alertOpen(); }, 6000));
            EXPECT_EQ(sys.alerts().back().message, c.message);
            const double shownAt = l.rt->now();
            ASSERT_TRUE(l.runUntil([&] { return l.scene() == "page_1"; }));
            EXPECT_GE(l.rt->now(), shownAt + 3000 - 17);
            l.rt->advance(1000);
            EXPECT_FALSE(l.rt->finished());
            EXPECT_FALSE(sys.exitRequested());
            EXPECT_EQ(l.overlay->builds, 1);
            EXPECT_TRUE(l.hub->app.uiDone);
            EXPECT_FALSE(l.hub->content.refetch);
            EXPECT_TRUE(log.contains("going on with what is here (the next start tries again)"));
            l.rt->writer().flush();
            EXPECT_EQ(testsupport::readFile(docs + "/jsonDataFile.json"), before);
            EXPECT_EQ(testsupport::readFile(docs + "/12_3.wav"), "a child's recording");
            EXPECT_TRUE(l.has(kMarker));  // the books on the disk stay installed
        }
        server.set(kWholePath, {200, zipBytes(wholeEntries())});
        const std::size_t askedBefore = server.asked().size();
        Launch next(docs, base, quick());
        next.start();
        next.rt->frame();
        EXPECT_EQ(next.scene(), "kelpmorBase.downloadData");
        ASSERT_TRUE(next.runUntil([&] { return next.scene() == "page_1"; }));
        next.rt->advance(1000);
        EXPECT_EQ(server.asked().size(), askedBefore + 1);
        EXPECT_TRUE(next.has("images/p1_pagein.png"));
        ASSERT_EQ(next.rt->system().alerts().size(), 1u);
        EXPECT_EQ(next.rt->system().alerts()[0].message, "Book is ready.");
        next.rt->writer().flush();
        EXPECT_EQ(testsupport::readFile(docs + "/jsonDataFile.json"), before);
    }
}

// ---- a book's archive, as the shelf asks for it ----

class BookDownload : public Download {
protected:
    // A reader on the home page of an installed library taps book 1, whose content is missing.
    void tapMissingBook(Launch& l, bool overlayBuilt, const std::string& bookGap = "qm_r_b01/") {
        earlierRun(R"({"page_1":"","dataDownloaded":1})");
        testsupport::writeFirstContent(docs);
        if (!overlayBuilt) l.options.enterScene = "page_1";  // the start decision (and go_main) skipped
        l.start();
        l.rt->frame();
        ASSERT_EQ(l.scene(), "page_1");
        ASSERT_EQ(l.overlay->builds, overlayBuilt ? 1 : 0);
        if (overlayBuilt) l.overlay->ui->group_bar.upDown = fablorin::services::BarPlace::Up;
        l.hub->content.dataDownloadEach = bookGap;
        l.hub->reading.jumpPage = 2;
        l.rt->scenes().gotoScene("kelpmorBase.downloadData");
    }
    // The tree of the documents folder: these files beside the whole content's own ones.
    static std::set<std::string> withFirstContent(std::set<std::string> files) {
        for (const char* p : {"effect/", "effect/backgroundMusic_main.mp3", "images/", "images/p1_pagein.png",
                              "text_data/", "text_data/qm_r_b40/"})
            files.insert(p);
        return files;
    }
    std::vector<ZipEntry> book() const {
        return {{kMarker, "marker"}, {"images/p2_pagein.png", "picture"}, {"effect/qm_r_b01/p3_en_2.mp3", noise(200 << 10)}};
    }
};

TEST_F(BookDownload, FetchesTheBookArchiveInstallsItAndEntersTheBooksFirstPage) {
    for (bool overlayBuilt : {true, false}) {
        SCOPED_TRACE(overlayBuilt);
        fs::remove_all(docs);
        server.set(kBookPath, {200, zipBytes(book()), ContentServer::Answer::Slow});
        const std::size_t askedBefore = server.asked().size();
        Launch l(docs, base, quick());
        tapMissingBook(l, overlayBuilt);
        EXPECT_FALSE(l.hub->content.dataDownloadEach);
        EXPECT_FALSE(l.hub->content.download_qm_r_all);
        if (overlayBuilt) {
            EXPECT_EQ(l.overlay->ui->barDowns, 1);  // the bar was up at show
            EXPECT_EQ(l.overlay->ui->coverOut, 1);
        }
        // The marker is installed last, after the whole transfer; the label may still read
        // "Downloading" for the frame in which the install starts.
        engine::LogCapture log;
        bool markerEarly = false;
        ASSERT_TRUE(l.runUntil([&] {
            markerEarly = markerEarly || (l.has(kMarker) && !log.contains("file transter has been finished"));
            return l.scene() == "page_2";
        }));
        EXPECT_FALSE(markerEarly);
        EXPECT_EQ(server.asked().size(), askedBefore + 1);
        EXPECT_EQ(server.asked().back(), kBookPath);
        for (const ZipEntry& e : book()) EXPECT_EQ(testsupport::readFile(l.docs(e.name)), e.data) << e.name;
        EXPECT_EQ(l.overlay->builds, 1);
        EXPECT_TRUE(l.hub->app.uiDone);
        EXPECT_EQ(l.overlay->ui->shown, 1);
        EXPECT_TRUE(l.rt->system().alerts().empty());
        EXPECT_EQ(l.settings()["dataDownloaded"], 1);
    }
}

struct BookFailureCase {
    const char* name;
    const char* dataDownloadEach;
    std::function<std::vector<ZipEntry>()> entries;  // null: nothing at the address
    bool truncate = false;
    ContentServer::Answer::Kind kind = ContentServer::Answer::Whole;
    bool unwritableDocuments = false;
    const char* line = nullptr;  // the log line that says why, when given
    bool asksForTheBook = true;
    const char* message = kServerProblem;
};

class BookFailure : public BookDownload, public ::testing::WithParamInterface<BookFailureCase> {};

TEST_P(BookFailure, ShowsTheMessageThenReturnsToTheShelfWithoutTheMarker) {
    const BookFailureCase& c = GetParam();
    if (c.entries) {
        std::string z = zipBytes(c.entries());
        if (c.truncate) z = z.substr(0, z.size() / 2);
        server.set(kBookPath, {200, z, c.kind});
    }
    // A name the write check uses taken by a folder: no file can be made there, even by root.
    if (c.unwritableDocuments) fs::create_directories(engine::Files::writeProbeNameIn(docs));
    engine::LogCapture log;
    Launch l(docs, base, quick());
    tapMissingBook(l, true, c.dataDownloadEach);
    engine::System& sys = l.rt->system();
    ASSERT_TRUE(l.runUntil([&] { return sys.alertOpen(); }));
    const double shownAt = l.rt->now();
    EXPECT_EQ(sys.alerts().back().message, c.message);
    l.runUntil([&] { return l.rt->now() >= shownAt + 2950; });
    EXPECT_EQ(l.scene(), "kelpmorBase.downloadData");
    l.runUntil([&] { return l.scene() != "kelpmorBase.downloadData"; });
    EXPECT_GE(l.rt->now(), shownAt + 3000 - 17);
    EXPECT_EQ(l.scene(), "page_1");
    EXPECT_FALSE(sys.alertOpen());
    EXPECT_FALSE(l.rt->finished());
    EXPECT_FALSE(l.has(kMarker));
    EXPECT_EQ(l.overlay->builds, 1);
    EXPECT_EQ(l.overlay->ui->shown, 1);
    EXPECT_EQ(l.settings()["dataDownloaded"], 1);
    for (const auto& p : server.asked()) EXPECT_TRUE(p == kBookPath || p.find("qm_r_b01") == std::string::npos) << p;
    if (c.line) {
        EXPECT_TRUE(log.contains(c.line)) << c.line;
    }
    if (!c.asksForTheBook) {
        for (const auto& p : server.asked()) EXPECT_NE(p, kBookPath);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BookFailure,
    ::testing::Values(
        BookFailureCase{"NotFound", "qm_r_b01/", nullptr},
        BookFailureCase{"Truncated", "qm_r_b01/",
                        [] {
                            return std::vector<ZipEntry>{{kMarker, "marker"}, {"images/p2_pagein.png", noise(100 << 10)}};
                        },
                        true},
        BookFailureCase{"NoMarkerInTheArchive", "qm_r_b01/",
                        [] { return std::vector<ZipEntry>{{"images/p2_pagein.png", "picture"}}; }},
        BookFailureCase{"UnknownBook", "../../qm_r_b01/", nullptr},
        BookFailureCase{"Trickle", "qm_r_b01/",
                        [] {
                            return std::vector<ZipEntry>{{kMarker, "marker"}, {"images/p2_pagein.png", noise(100 << 10)}};
                        },
                        false, ContentServer::Answer::Trickle, false, "slower than 20000 bytes/s for 300 ms", true, kNoWifi},
        BookFailureCase{"DocumentsNotWritable", "qm_r_b01/",
                        [] { return std::vector<ZipEntry>{{kMarker, "marker"}}; }, false, ContentServer::Answer::Whole, true,
                        "downloadData : the documents folder", false, kNoRoom}),
    [](const ::testing::TestParamInfo<BookFailureCase>& i) { return i.param.name; });

// The bytes of a book archive of book 15: its marker, then n entries of size zero bytes each,
// deflated (one buffer of zeros shared by every entry).
std::string bombOf(const std::string& marker, int n, std::size_t size) {
    testsupport::TempDir dir;
    const std::string path = dir.file("bomb.zip");
    static const std::string kMarkerClip = "marker";
    const std::string zeros(size, '\0');
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) return {};
    zip_file_add(z, marker.c_str(), zip_source_buffer(z, kMarkerClip.data(), kMarkerClip.size(), 0), ZIP_FL_ENC_RAW);
    for (int i = 0; i < n; ++i) {
        const std::string name = "effect/qm_r_b15/z" + std::to_string(i) + ".mp3";
        zip_file_add(z, name.c_str(), zip_source_buffer(z, zeros.data(), zeros.size(), 0), ZIP_FL_ENC_RAW);
    }
    if (zip_close(z) != 0) return {};
    return testsupport::readFile(path);
}

// 25 files of book 15 each 2,000 folders deep, the marker last.
std::vector<ZipEntry> deepEntries(const std::string& marker) {
    std::vector<ZipEntry> out;
    for (int i = 0; i < 25; ++i) {
        std::string name = "effect/qm_r_b15/" + std::string(1, static_cast<char>('a' + i));
        for (int k = 0; k < 1999; ++k) name += "/a";
        out.push_back({name + "/f.mp3", "deep"});
    }
    out.push_back({marker, "marker"});
    return out;
}

// Hostile archives of book 15, each refused whole before anything is written, with its line
// and the server-problem message; the reader's recording and settings stay byte-identical.
// One also carries a recording and a settings file (a new server address, another text
// language, no recordings listed). The bombs are of small entries, none above the size at
// which an entry's own ratio is checked: as found, 3,000 entries of 1 MiB of zeros (4.3 MB)
// put 3.0 GB into effect/qm_r_b15/. Scaled down here: over the ratio alone, and over a
// book's size too.
TEST_F(BookDownload, HostileBookArchivesAreRefusedWholeAndTheReadersFilesStay) {
    const std::string path = "/base/QM/split/qm_r_all/qm_r_b15.zip";
    const std::string marker = "effect/qm_r_b15/p3_en_1.mp3";
    const std::vector<ZipEntry> readersFiles{
        {"images/p256_pagein.png", "picture"},
        {"effect/qm_r_b15/p3_en_2.mp3", noise(50 << 10)},
        {"text_data/qm_r_b15/insertText_2.json", R"({"en":[],"ko":[],"ch":[],"vn":[]})", false},
        {"1_1.wav", "RIFF a planted recording"},
        {"jsonDataFile.json", R"({"dataDownloaded":1,"domain":"http://192.0.2.1/","text":"ko","record_data":[]})", false},
        {marker, "marker"}};
    const struct {
        const char* name;
        std::function<std::string()> archive;
        std::string reason;
    } cases[] = {
        {"the reader's files in it", [&] { return zipBytes(readersFiles); },
         "refused entry \"1_1.wav\": outside the content folders this archive may write"},
        // (and a block for each of its two folders)
        {"3,000 entries of 64 KiB of zeros", [&] { return bombOf(marker, 3000, 64 << 10); },
         "archive unpacks to 196616198 bytes from "},
        {"256 entries of 1 MiB of zeros", [&] { return bombOf(marker, 256, 1 << 20); },
         "archive too large (more than " + std::to_string(fablorin::contentInstall::kBookArchiveMaxBytes) + " bytes)"},
        // As found, these installed and the book counted as installed: 50,026 folders
        // (195 MB) from 1.0 MB, and 388 MB from 13 MB.
        {"25 entries 2,000 folders deep", [&] { return zipBytes(deepEntries(marker)); },
         "refused entry \"" + deepEntries(marker)[0].name.substr(0, 120) +
             "... (4021 bytes)\": a path of 4021 bytes (at most 255)"},
        {"99,000 folder entries",
         [&] {
             std::vector<ZipEntry> e{{marker, "marker"}};
             for (int i = 0; i < 99000; ++i) e.push_back({"effect/qm_r_b15/f" + std::to_string(i) + "/", ""});
             return zipBytes(e);
         },
         "archive too large (more than 209715200 bytes) with a block of 4096 bytes for each of its 99002 folders"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(docs);
        const std::string archive = c.archive();
        ASSERT_FALSE(archive.empty());
        server.set(path, {200, archive});
        testsupport::writeFile(docs + "/1_1.wav", "RIFF the child's own recording");
        engine::LogCapture log;
        Launch l(docs, base, quick());
        tapMissingBook(l, true, "qm_r_b15/");
        const std::string settings = testsupport::readFile(l.docs("jsonDataFile.json"));
        ASSERT_FALSE(settings.empty());
        engine::System& sys = l.rt->system();
        ASSERT_TRUE(l.runUntil([&] { return sys.alertOpen(); }));
        EXPECT_EQ(sys.alerts().back().message, kServerProblem);
        ASSERT_TRUE(l.runUntil([&] { return l.scene() == "page_1"; }));
        EXPECT_EQ(server.asked().back(), path);
        EXPECT_TRUE(log.contains("install : " + l.rt->files().path("qm_r_b15.zip", engine::Folder::Temporary) + ": " +
                                 c.reason))
            << c.reason;
        EXPECT_EQ(testsupport::readFile(l.docs("1_1.wav")), "RIFF the child's own recording");
        EXPECT_EQ(testsupport::readFile(l.docs("jsonDataFile.json")), settings);
        EXPECT_EQ(treeOf(docs), withFirstContent({"1_1.wav", "jsonDataFile.json", "startJsonCheck.txt"}));
        EXPECT_FALSE(l.has(marker));
        EXPECT_EQ(l.hub->content.domain, base + "/");
    }
}

TEST_F(Download, TextsFollowTheDeviceLanguageInTheEnglishFontAndTheBackKeyDoesNothing) {
    server.set(kWholePath, {200, zipBytes(wholeEntries()), ContentServer::Answer::Slow});
    Launch l(docs, base, quick());
    l.options.facts.locale = "ko";
    l.start();
    ASSERT_TRUE(l.runUntil([&] { return l.text("indi_txt").rfind("책을 다운로드하고 있습니다 (", 0) == 0; }));
    auto txt = std::dynamic_pointer_cast<engine::Text>(l.rt->stage().findByName("indi_txt", true));
    EXPECT_EQ(txt->fontFile, l.hub->texts.font_family.at("en").normal);
    l.rt->key("back", engine::KeyEvent::Phase::Down);
    l.rt->key("back", engine::KeyEvent::Phase::Up);
    l.rt->frame();
    EXPECT_FALSE(l.rt->finished());
    ASSERT_TRUE(l.runUntil([&] { return l.scene() == "page_1"; }));
    EXPECT_EQ(l.rt->system().alerts().back().title, "Hollowmere");  // the ready alert is not a message key
}

TEST_F(BookDownload, ASecondBookInTheSameRunBuildsTheSceneAnewAndLeavesTheIdleTimerAlone) {
    server.set(kBookPath, {200, zipBytes(book())});
    server.set("/base/QM/split/qm_r_all/qm_r_0_1_b37.zip",
               {200, zipBytes({{"images/p797_pagein.png", "p"}, {"effect/qm_r_0_1_b37/p3_en_1.mp3", "m"}})});
    Launch l(docs, base, quick());
    tapMissingBook(l, true);
    ASSERT_TRUE(l.runUntil([&] { return l.scene() == "page_2"; }));
    EXPECT_FALSE(l.rt->system().idleTimer());
    l.rt->system().setIdleTimer(true);  // as the overlay does

    l.rt->scenes().gotoScene("page_1");
    l.hub->content.dataDownloadEach = "qm_r_0_1_b37/";
    l.hub->reading.jumpPage = 797;
    l.rt->scenes().removeScene("kelpmorBase.downloadData");
    l.rt->scenes().gotoScene("kelpmorBase.downloadData");
    EXPECT_EQ(l.text("indi_txt"), "%");
    ASSERT_TRUE(l.runUntil([&] { return l.scene() == "page_797"; }));
    EXPECT_TRUE(l.rt->system().idleTimer());
    EXPECT_TRUE(l.has("effect/qm_r_0_1_b37/p3_en_1.mp3"));
    EXPECT_EQ(l.overlay->builds, 1);
    EXPECT_EQ(l.overlay->ui->shown, 2);
    EXPECT_EQ(server.asked().back(), "/base/QM/split/qm_r_all/qm_r_0_1_b37.zip");
}

// An endless answer for book 15 (in chunks, or with neither chunks nor a length) stops at
// the most a book's archive may unpack to, and one that declares more is refused before its
// body: the server's fault, with its line, the temporary folder empty again and the reader's
// files as they were. As found, on a TMPDIR of 400 MB the temp file grew to 372 MB and then,
// as for a declared 10^15 bytes, "There is not enough storage space." The disk is 240 MiB here.
TEST_F(BookDownload, AnEndlessOrHugeBookAnswerStopsAtTheBooksBoundAndBlamesTheServer) {
    const std::string path = "/base/QM/split/qm_r_all/qm_r_b15.zip";
    const std::string bound = std::to_string(fablorin::contentInstall::kBookArchiveMaxBytes);
    const struct {
        ContentServer::Answer::Kind kind;
        std::string line;
    } cases[] = {
        {ContentServer::Answer::Endless, "stopped after "},
        {ContentServer::Answer::Unsized, "stopped after "},
        {ContentServer::Answer::Huge, "the answer declares 1000000000000000 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line + std::to_string(c.kind));
        fs::remove_all(docs);
        server.set(path, {200, noise(64 << 10), c.kind});
        testsupport::writeFile(docs + "/1_1.wav", "RIFF the child's own recording");
        auto options = quick();
        options.freeBytes = testsupport::smallDisk(240u << 20);
        engine::LogCapture log;
        Launch l(docs, base, options);
        tapMissingBook(l, true, "qm_r_b15/");
        const std::string settings = testsupport::readFile(l.docs("jsonDataFile.json"));
        engine::System& sys = l.rt->system();
        ASSERT_TRUE(l.runUntil([&] { return sys.alertOpen(); }, 1000000));
        EXPECT_EQ(sys.alerts().back().message, kServerProblem);
        ASSERT_TRUE(l.runUntil([&] { return l.scene() == "page_1"; }));
        EXPECT_TRUE(log.contains("download : " + server.url(path) + ": " + c.line)) << c.line;
        EXPECT_TRUE(log.contains(", more than the " + bound + " bytes a body may have"));
        EXPECT_TRUE(fs::is_empty(l.temp.path()));
        EXPECT_EQ(testsupport::readFile(l.docs("1_1.wav")), "RIFF the child's own recording");
        EXPECT_EQ(testsupport::readFile(l.docs("jsonDataFile.json")), settings);
        EXPECT_EQ(treeOf(docs), withFirstContent({"1_1.wav", "jsonDataFile.json", "startJsonCheck.txt"}));
    }
}
