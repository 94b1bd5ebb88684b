// The update scene against a content server on 127.0.0.1: the update archive
// installs behind the progress box and its skeletons, then the home page; a
// failure tells the reader and goes on to the home page as well.
#include <gtest/gtest.h>

#include <regex>

#include "kelpmorBase/animation/myRigsel.h"
#include "kelpmorBase/content/downloadData.h"
#include "support/content_server.h"
#include "support/download_app.h"

using testsupport::ContentServer;
using testsupport::Launch;
using testsupport::TempDir;
using testsupport::ZipEntry;
using testsupport::zipBytes;

namespace {

// The server's url("/base") is handed to the launch, so this is the path a request takes when the
// scene appends its own part of the address to that base.
const std::string kUpdatePath = "/base/QM/plivet/qm_r_all_data.zip";

// The picture comes first here but is put in place last, as the log check in the first test shows,
// so archive order and install order differ on purpose of this list. The clip is 300 << 10 =
// 307200 bytes long.
std::vector<ZipEntry> updateEntries() {
    return {{"images/p1_pagein.png", "new home picture"},
            {"effect/qm_r_b01/p3_en_2.mp3", std::string(300 << 10, 'x')},
            {"effect/qm_r_b01/p3_en_1.mp3", "marker"}};
}

// Limits in milliseconds, passed to each launch in these tests; the other options keep their
// defaults.
fablorin::downloadData::Options quick() {
    fablorin::downloadData::Options o;
    o.connectTimeoutMs = 2000;
    o.stallTimeoutMs = 300;
    return o;
}

// Members are built in the order they are declared, so root must stay above docs and server above
// base. gtest makes a new object for each test, so neither files nor server answers carry over.
class Update : public ::testing::Test {
protected:
    TempDir root;
    ContentServer server;
    std::string docs = root.file("docs");
    std::string base = server.url("/base");

    // An installed library whose reader is sent to the update scene.
    void enter(Launch& l, const std::string& settings = R"({"page_1":"","dataDownloaded":1})") {
        // The files and the scene option have to be in place before start(). The default settings
        // hold no upDateDownloaded, which leaves the update still to be fetched.
        testsupport::writeFile(docs + "/startJsonCheck.txt", "1");
        testsupport::writeFile(docs + "/jsonDataFile.json", settings);
        testsupport::writeFirstContent(docs);
        l.options.enterScene = fablorin::downloadData::kUpdateSceneName;
        l.start();
        l.rt->frame();
        // ASSERT_EQ returns from the function it stands in, so enter has to stay void, and a
        // failure here ends enter but not the calling test.
        ASSERT_EQ(l.scene(), "kelpmorBase.haveUpdate");
    }
    // A node that is missing counts as not shown, the same as one that is hidden itself or through
    // a parent.
    static bool shows(Launch& l, const std::string& name) {
        auto n = l.rt->stage().findByName(name, true);
        return n && n->visibleInTree();
    }
};

TEST_F(Update, InstallsTheUpdateBehindItsSkeletonsThenEntersTheHomePage) {
    // Held back until the transfer skeleton has moved: how far it moves in a download that
    // takes real time would depend on how many frames the machine runs meanwhile.
    server.set(kUpdatePath, {200, zipBytes(updateEntries()), ContentServer::Answer::HeldBack});
    // Created before the launch, so that the lines read at the end of the test cover the whole
    // run.
    engine::LogCapture log;
    Launch l(docs, base, quick());
    enter(l);
    fablorin::myRigsel::Rigsel& rig = fablorin::myRigsel::rigsel(*l.hub);

    std::vector<std::string> texts;
    bool downPlayed = false, setupPlayed = false;
    float arrowFirst = 0, arrowMoved = 0;
    // Called from the runUntil conditions to sample the scene as it runs. A text is stored when it
    // differs from the last one stored, so a text that stays up for many frames appears once.
    auto look = [&] {
        const std::string t = l.text("indi_txt");
        if (!t.empty() && (texts.empty() || texts.back() != t)) texts.push_back(t);
        if (auto e = rig.find("rigselAni_down"); e && shows(l, "rigselAni_down")) {
            // The first y seen is the reference and the largest distance from it is kept: with y
            // at 100, 103, then 98, arrowMoved ends at 3.
            const float y = e->skeleton->group()->findByName("arrow")->y;
            if (!downPlayed) arrowFirst = y;
            downPlayed = true;
            arrowMoved = std::max(arrowMoved, std::fabs(y - arrowFirst));
        }
        if (rig.find("rigselAni_setup") && shows(l, "rigselAni_setup")) setupPlayed = true;
    };
    // Reaching page_1 also ends this wait, so an arrow that stands still leads to the failed check
    // on arrowMoved below.
    l.runUntil([&] {
        look();
        return arrowMoved > 5 || l.scene() == "page_1";
    });
    // From here the archive can arrive. Sampling goes on, because the setup skeleton and the last
    // two texts come after the transfer.
    server.letGo();
    ASSERT_TRUE(l.runUntil([&] {
        look();
        return l.scene() == "page_1";
    }));
    EXPECT_TRUE(downPlayed);
    EXPECT_GT(arrowMoved, 5);  // the transfer skeleton moves
    EXPECT_TRUE(setupPlayed);

    const std::regex down(R"(Books are being updated\. \((\d+)%\))");
    // Four is the least that can pass: the bare "%", one percentage and the two closing texts.
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(texts[0], "%");
    std::size_t i = 1;
    // Steps over the percentages. With "%", two percentage texts and the two closing ones, i stops
    // at 3 and the rest must match exactly. An i still at 1 means no percentage was shown.
    for (; i < texts.size() && std::regex_match(texts[i], down); ++i) {}
    EXPECT_GT(i, 1u);
    EXPECT_EQ(std::vector<std::string>(texts.begin() + static_cast<long>(i), texts.end()),
              (std::vector<std::string>{"Installing books...", "The books are ready."}));

    for (const ZipEntry& e : updateEntries()) EXPECT_EQ(testsupport::readFile(docs + "/" + e.name), e.data) << e.name;
    EXPECT_EQ(l.settings()["upDateDownloaded"], 1);
    EXPECT_EQ(rig.running(), 0u);  // both skeletons removed before the home page
    EXPECT_EQ(l.overlay->builds, 1);
    // Compared as a whole list, so a second request, even for the same path, would fail here.
    EXPECT_EQ(server.asked(), std::vector<std::string>{kUpdatePath});

    // The extraction's event, then every entry in the order it was put in place: the book's
    // marker after its clip, the home picture last.
    const std::vector<std::string> lines = log.lines();
    const auto named = std::find(lines.begin(), lines.end(), "downloadData : event.name:unzip");
    ASSERT_NE(named, lines.end());
    // Takes the type line and one line for each of the three entries, four in all. The end is
    // clamped so that a log that stops early gives a failed comparison.
    std::vector<std::string> after(named + 1, std::min(lines.end(), named + 2 + static_cast<long>(updateEntries().size())));
    EXPECT_EQ(after, (std::vector<std::string>{"downloadData : event.type:extract",
                                               "downloadData : effect/qm_r_b01/p3_en_2.mp3",
                                               "downloadData : effect/qm_r_b01/p3_en_1.mp3",
                                               "downloadData : images/p1_pagein.png"}));
}

TEST_F(Update, TheAddressIsASetting) {
    // Nothing is served at kUpdatePath here, so the install can succeed only through the address
    // in the settings.
    server.set("/elsewhere/plivet/qm_r_all_data.zip", {200, zipBytes(updateEntries())});
    Launch l(docs, base, quick());
    // The JSON is joined from three pieces: the raw string stops just after the value's opening
    // quote, the address follows, and the last piece closes the quote and the object.
    enter(l, R"({"page_1":"","dataDownloaded":1,"upDateAddress":")" + server.url("/elsewhere/plivet/qm_r_all_data.zip") +
                 "\"}");
    ASSERT_TRUE(l.runUntil([&] { return l.scene() == "page_1"; }));
    EXPECT_EQ(server.asked(), std::vector<std::string>{"/elsewhere/plivet/qm_r_all_data.zip"});
    EXPECT_EQ(l.settings()["upDateDownloaded"], 1);
}

TEST_F(Update, AnInstalledUpdateFetchesNothingAndGoesOn) {
    Launch l(docs, base, quick());
    enter(l, R"({"page_1":"","dataDownloaded":1,"upDateDownloaded":1})");
    // The scene is still up after 900 ms although there is nothing to fetch; it moves on by itself
    // later.
    l.rt->advance(900);
    EXPECT_EQ(l.scene(), "kelpmorBase.haveUpdate");
    ASSERT_TRUE(l.runUntil([&] { return l.scene() == "page_1"; }, 30));
    EXPECT_TRUE(server.asked().empty());
}

// The name becomes the last part of the test's name, so it must be unique and hold only letters,
// digits or underscores. The answer is a function, called in the test body to build the reply.
struct UpdateFailure {
    const char* name;
    std::function<ContentServer::Answer()> answer;  // null: nothing at the address
};

// Update already derives from ::testing::Test, so just the parameter interface is added;
// TestWithParam would bring in a second Test base.
class UpdateFails : public Update, public ::testing::WithParamInterface<UpdateFailure> {};

TEST_P(UpdateFails, ShowsTheMessageThenTheHomePageWithTheContentAsItWas) {
    // updateEntries() carries a different picture under this name, so a partly installed archive
    // shows up in the last check.
    testsupport::writeFile(docs + "/images/p1_pagein.png", "old home picture");
    if (GetParam().answer) server.set(kUpdatePath, GetParam().answer());
    Launch l(docs, base, quick());
    enter(l);
    engine::System& sys = l.rt->system();
    ASSERT_TRUE(l.runUntil([&] { return sys.alertOpen(); }));
    const double shownAt = l.rt->now();
    // Every case here is the server's: an error status or an archive that cannot be installed.
    EXPECT_EQ(sys.alerts()[0].message, "There is a problem with the server.\nPlease try again later.");
    EXPECT_EQ(fablorin::myRigsel::rigsel(*l.hub).running(), 0u);  // the skeletons stopped
    ASSERT_TRUE(l.runUntil([&] { return l.scene() == "page_1"; }));
    // The test never answers the alert: it has to close by itself, with the home page at least
    // 2983 ms after it was seen.
    EXPECT_GE(l.rt->now() - shownAt, 3000 - 17);
    EXPECT_FALSE(sys.alertOpen());
    EXPECT_FALSE(sys.exitRequested());
    // In the SettingsFileInTheArchive case the archive's own settings say 1, so a 0 here also
    // shows that they did not replace the reader's.
    EXPECT_EQ(l.settings()["upDateDownloaded"], 0);
    EXPECT_EQ(testsupport::readFile(docs + "/images/p1_pagein.png"), "old home picture");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateFails,
    ::testing::Values(UpdateFailure{"NotFound", nullptr},
                      UpdateFailure{"ServerError", [] { return ContentServer::Answer{500, "broken"}; }},
                      UpdateFailure{"NotAZip", [] { return ContentServer::Answer{200, "<html>no archive</html>"}; }},
                      UpdateFailure{"EntryLeavingTheFolder",
                                    [] {
                                        auto e = updateEntries();
                                        // The bad entry stands first, ahead of three that are fine
                                        // by themselves; the whole archive must still be refused.
                                        e.insert(e.begin(), {"../evil.txt", "outside"});
                                        return ContentServer::Answer{200, zipBytes(e)};
                                    }},
                      UpdateFailure{"SettingsFileInTheArchive",
                                    [] {
                                        auto e = updateEntries();
                                        // Placed second, after the picture: an installer that
                                        // wrote entries while reading them would already have
                                        // replaced the old picture.
                                        e.insert(e.begin() + 1, {"jsonDataFile.json", R"({"upDateDownloaded":1})"});
                                        return ContentServer::Answer{200, zipBytes(e)};
                                    }}),
    [](const ::testing::TestParamInfo<UpdateFailure>& i) { return i.param.name; });

}  // namespace
