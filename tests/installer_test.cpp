// The installer of the archive carried with the app, the placeholder progress
// scene, and the fetch-and-install routine for scripts.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "kelpmorBase/animation/myRigsel.h"
#include "kelpmorBase/content/getData.h"
#include "kelpmorBase/content/serverControl.h"
#include "platform/Log.h"
#include "support/content_server.h"
#include "support/download_app.h"

using testsupport::ContentServer;
using testsupport::Launch;
using testsupport::TempDir;
using testsupport::ZipEntry;

namespace {

// The home picture and every book's marker: what makes the archive content.
const std::vector<ZipEntry> kContent = [] {
    // The order matters to the settings-file test further down, which slips its own entry in at
    // index 1 and so relies on the home picture standing first.
    std::vector<ZipEntry> e{{"images/p1_pagein.png", "home"},
                            {"imgAdd/mainUI/bar.png", "bar"},
                            {"effect/backgroundMusic_main.mp3", "music"},
                            {"text_data/qm_r_b01/front.json", "{}", false}};
    // Each marker is moved out of the returned list, which is a temporary that the range-for keeps
    // alive until the loop ends.
    for (auto& m : testsupport::bookMarkerEntries()) e.push_back(std::move(m));
    return e;
}();

// A launch of the app with its content taken from a bundled archive. Member order is part of the
// design: resources must exist before archive asks it for a path, and l comes after both folders,
// so the app is torn down before the folders it works in.
struct InsideLaunch {
    TempDir docs, resources;
    std::string archive = resources.file("qm_r_all_data.zip");
    std::unique_ptr<Launch> l;

    // Without withArchive the path is still handed to the installer, but no file is written there;
    // that is how the missing-archive case is made.
    explicit InsideLaunch(bool withArchive, bool nativeAlert = false, const std::vector<ZipEntry>& entries = kContent) {
        if (withArchive) testsupport::writeFile(archive, testsupport::zipBytes(entries));
        l = std::make_unique<Launch>(docs.path(), "", fablorin::downloadData::Options{},
                                     fablorin::downloadData_fromInside::Options{archive});
        // The switches are set between building the launch and start(), so the app comes up with
        // them already in place.
        l->options.switches.dataWhere = "inside";
        l->options.switches.getNativeAlert = nativeAlert;
        l->start();
        // The tests read the clock for shownAt after this frame, so every step time below counts
        // from here.
        l->rt->frame();
    }
    std::string screen() const { return l->text("screen"); }
    // Runs until the clock reads ms since the scene showed.
    void at(double ms) { l->runUntil([&] { return l->rt->now() >= shownAt + ms; }, 100000); }
    // Runs a frame only as something is posted, until pred holds: the clock moves by a few
    // frames however long the worker's job (the unpacking) takes.
    void untilPosted(const std::function<bool()>& pred) {
        // Leaving the loop does not mean pred holds: it also ends after 100 frames or when nothing
        // is posted in time. A caller must check the condition again itself, as the unpacking step
        // does with its ASSERT_TRUE.
        for (int i = 0; i < 100 && !pred(); ++i) {
            if (!l->rt->async().waitUntilPosted(60000)) break;  // against a hang
            l->rt->frame();
        }
    }
    // Stays 0 until the test sets it, and at() would then count from the clock's own zero, so set
    // it before the first at().
    double shownAt = 0;
};

}  // namespace

// Times are checked just before or shortly after each ten-second mark: step 1 at 10 s, unpacking
// at 20 s, the settings flag at 30 s and the close request at 40 s.
TEST(Installer, RunsItsFourStepsOnTheTenSecondPollAndAsksTheAppToClose) {
    InsideLaunch in(true);
    in.shownAt = in.l->rt->now();
    ASSERT_EQ(in.l->scene(), "kelpmorBase.downloadData_fromInside");
    EXPECT_FALSE(in.l->rt->system().idleTimer());
    EXPECT_EQ(in.screen(), "board is ready.");
    EXPECT_EQ(in.l->text("message_2"), "unZip qm_r_all_data.zip on resourceDirectory");
    for (int i = 1; i <= 4; ++i) EXPECT_FALSE(in.l->rt->stage().findByName("button_" + std::to_string(i), true)->isVisible);

    // This check and the next bracket the first poll: nothing has happened at 9.9 s, and the first
    // step is active at 10.05 s.
    in.at(9900);
    EXPECT_EQ(in.screen(), "board is ready.");
    in.at(10050);
    EXPECT_EQ(in.screen(), "button_act_1 is activated");
    in.at(12050);
    EXPECT_EQ(in.screen(), "data is copied all : ");
    // The first step reports a copy on screen, yet no content file exists before the second step.
    EXPECT_FALSE(in.l->has("images/p1_pagein.png"));

    {
        // The watch must be in place before the clock passes 20 s, or the unpacking could finish
        // and log its event unseen.
        engine::LogWatch unpacked("event.name:unzip");
        in.at(20050);  // step 2: the archive goes in
        in.untilPosted([&] { return unpacked.seen(); });
        ASSERT_TRUE(unpacked.seen());
    }
    in.at(21500);
    EXPECT_EQ(in.screen(), "unzip has been ended");
    for (const ZipEntry& e : kContent) EXPECT_EQ(testsupport::readFile(in.l->docs(e.name)), e.data) << e.name;
    // The files are all in place but the flag still reads 0; it turns to 1 only with the third
    // step, checked at 31.1 s.
    EXPECT_EQ(in.l->settings()["dataDownloaded"], 0);

    in.at(30050);
    EXPECT_EQ(in.screen(), "button_act_3 is activated");
    in.at(31100);
    EXPECT_EQ(in.l->settings()["dataDownloaded"], 1);
    EXPECT_FALSE(in.l->rt->system().closeRequested());
    in.at(40050);
    EXPECT_TRUE(in.l->rt->system().closeRequested());
    EXPECT_TRUE(in.l->rt->system().alerts().empty());

    // The next start goes to the home page.
    Launch later(in.docs.path(), "");
    // This launch shares the first one's documents folder, so it finds the flag and files left
    // there, and with the same switch it now opens page_1 instead of the installer.
    later.options.switches.dataWhere = "inside";
    later.start();
    later.rt->frame();
    EXPECT_EQ(later.scene(), "page_1");
}

// A stepped run: the installer's close request at its end ends the run, and steps left fail it.
TEST(Installer, ItsCloseRequestEndsASteppedRunWithStepsLeft) {
    TempDir docs, resources;
    testsupport::writeFile(resources.file("qm_r_all_data.zip"), testsupport::zipBytes(kContent));
    const std::string out = docs.file("out.txt");
    // The app gets a subfolder of its own, d, while the output and the dump go beside it. The wait
    // of 60 s outlasts the installer's 40 s, so the close request falls inside step 1 and the dump
    // is still to come.
    const std::string cmd = std::string(FABLORIN_BINARY) + " --headless --data-where inside --resources " +
                            resources.path() + " --documents " + docs.file("d") + " --steps \"wait 60000; dump " +
                            docs.file("tree.txt") + "\" > " + out + " 2>&1";
    const int status = std::system(cmd.c_str());
    // std::system returns a wait status, not an exit code, and WEXITSTATUS means something only
    // once WIFEXITED holds.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string log = testsupport::readFile(out);
    EXPECT_NE(log.find("driver : the app ended during step 1 \"wait 60000\"; not run: dump"), std::string::npos) << log;
    EXPECT_FALSE(std::filesystem::exists(docs.file("tree.txt")));
}

TEST(Installer, WithoutItsArchiveItStopsAtTheUnpackingStep) {
    // Built before the launch, so that lines logged during start-up are captured too.
    engine::LogCapture log;
    InsideLaunch in(false);
    in.shownAt = in.l->rt->now();
    in.at(21000);
    EXPECT_EQ(in.screen(), "Unzip error");
    EXPECT_TRUE(log.contains("qm_r_all_data.zip: no such archive among the app's resources"));
    // Four more polls, at 30, 40, 50 and 60 s, must leave the failed installer where it is: no
    // later step runs, the flag stays 0 and no close is asked for.
    in.at(60000);
    EXPECT_EQ(in.screen(), "Unzip error");
    EXPECT_EQ(in.l->settings()["dataDownloaded"], 0);
    EXPECT_FALSE(in.l->rt->system().closeRequested());
}

TEST(Installer, WithNativeAlertsOnItShowsThemInPlaceOfTheNativeCalls) {
    InsideLaunch in(true, true);
    in.shownAt = in.l->rt->now();
    // This is a reference to the live list, so it shows alerts added later; the count is copied
    // into before for the comparison at the end.
    const auto& alerts = in.l->rt->system().alerts();  // start-up shows one of its own first
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back().title, "package check");
    EXPECT_EQ(alerts.back().message, "delete count : ");
    const std::size_t before = alerts.size();
    in.at(40050);
    // Exactly one alert is added over the whole run, however many steps pass.
    ASSERT_EQ(alerts.size(), before + 1);
    EXPECT_EQ(alerts.back().title, "getNative alert");
    EXPECT_EQ(alerts.back().message, "deleted count in QM/qm_r_all/ : ");
    EXPECT_TRUE(in.l->rt->system().closeRequested());
}

TEST(PlaceholderProgress, ShowsTheBackdropAndTheTransferText) {
    TempDir docs;
    Launch l(docs.path(), "");
    // The scene is registered before start(), since enterScene names it as the one to open.
    fablorin::getData::registerScene(*l.hub);
    l.options.enterScene = "kelpmorBase.getData";
    l.start();
    l.rt->frame();
    ASSERT_EQ(l.scene(), "kelpmorBase.getData");
    // The cast gives null both when nothing has that name and when the object is not an image, so
    // the one assertion covers both.
    auto back = std::dynamic_pointer_cast<engine::Image>(l.rt->stage().findByName("background", true));
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->missing);
    EXPECT_EQ(l.text("ind_txt"), "Downloading books");
    EXPECT_TRUE(l.hub->timerStash.has("native_copyID"));

    // The transfer skeleton above the backdrop, at (640, 350), played once from its first frame.
    auto skel = l.rt->stage().findByName("rigselAni_down", true);
    ASSERT_TRUE(skel);
    EXPECT_EQ(skel->x, 640);
    EXPECT_EQ(skel->y, 350);
    EXPECT_EQ(skel->parent(), l.rt->stage().findByName("ind_txt", true)->parent());
    auto entry = fablorin::myRigsel::rigsel(*l.hub).find("rigselAni_down");
    ASSERT_TRUE(entry);
    EXPECT_FALSE(entry->state->current(0)->loop);
    // The clock advances in milliseconds while the track time is in seconds: 2000 here must read
    // as 2.0 below, within 0.02. The scene must also still be open by then.
    l.rt->advance(2000);
    EXPECT_EQ(l.scene(), "kelpmorBase.getData");
    EXPECT_NEAR(entry->state->current(0)->time, 2.0, 0.02);

    // Leaving the scene ends the skeleton's updates.
    const std::size_t timers = l.rt->timers().liveCount();
    l.rt->scenes().gotoScene("page_1");
    l.rt->advance(100);
    EXPECT_EQ(fablorin::myRigsel::rigsel(*l.hub).running(), 0u);
    EXPECT_LT(l.rt->timers().liveCount(), timers);
}

TEST(Installer, AnArchiveWithTheSettingsFileInItInstallsNothing) {
    auto entries = kContent;
    // Placed second, behind the home picture. That picture must be missing afterwards, which shows
    // that the archive is refused as a whole and not just from the bad entry onward.
    entries.insert(entries.begin() + 1, {"jsonDataFile.json", R"({"dataDownloaded":1})"});
    engine::LogCapture log;
    InsideLaunch in(true, false, entries);
    in.shownAt = in.l->rt->now();
    // Read after start-up, so the later comparison is against the file as the app itself left it;
    // the planted flag of 1 must not get in.
    const std::string settings = testsupport::readFile(in.l->docs("jsonDataFile.json"));
    in.at(21500);
    EXPECT_EQ(in.screen(), "Unzip error");
    EXPECT_TRUE(log.contains("refused entry \"jsonDataFile.json\": outside the content folders this archive may write"));
    EXPECT_FALSE(in.l->has("images/p1_pagein.png"));
    EXPECT_EQ(testsupport::readFile(in.l->docs("jsonDataFile.json")), settings);
}

// ---- zipHandle ----

class ZipHandle : public ::testing::Test {
protected:
    ContentServer server;
    TempDir docs;
    Launch l{docs.path(), ""};
    // Never reset within a test, so a check for 0 after several fetches covers all of them.
    int calls = 0;
    engine::LogCapture log;

    // Runs one fetch to its end. On failure the callback never comes and the wait runs to its
    // limit; the extra 100 ms afterwards gives a wrong second call time to show in the count.
    void fetch(const std::string& path, const std::string& file = "part.zip") {
        fablorin::serverControl::zipHandle(*l.hub, {}, server.url(path), file, [this] {
            ++calls;
            // The closing line must be the latest one logged when the callback runs, so no entry
            // is reported after it.
            EXPECT_EQ(log.lines().back(), "serverControl : all zip is upZipped");
        });
        l.runUntil([&] { return calls > 0; }, 300);
        l.rt->advance(100);
    }
};

TEST_F(ZipHandle, InstallsTheArchiveAndCallsBackOnceAfterTheLastEntry) {
    server.set("/a.zip", {200, testsupport::zipBytes(kContent)});
    fetch("/a.zip");
    EXPECT_EQ(calls, 1);
    for (const ZipEntry& e : kContent) EXPECT_EQ(testsupport::readFile(l.docs(e.name)), e.data) << e.name;
    EXPECT_TRUE(log.contains("serverControl : Progress Phase: began"));
    EXPECT_TRUE(log.contains("serverControl : imgAdd/mainUI/bar.png"));
    EXPECT_TRUE(l.rt->files().exists("part.zip", engine::Folder::Temporary));
}

TEST_F(ZipHandle, FailuresAndEmptyArchivesCallNothing) {
    server.set("/empty.zip", {200, testsupport::zipBytes({})});
    server.set("/broken.zip", {200, "not an archive"});
    // The first path is never set on the server and gives the 404; the second is a valid archive
    // with no entries, and the third is not an archive at all.
    for (const char* path : {"/missing.zip", "/empty.zip", "/broken.zip"}) {
        SCOPED_TRACE(path);
        fetch(path);
        EXPECT_EQ(calls, 0);
    }
    EXPECT_TRUE(log.contains("serverControl : Network error - download failed 404"));
    EXPECT_TRUE(log.contains("serverControl : Unzip error"));
    EXPECT_FALSE(log.contains("all zip is upZipped"));
}

TEST_F(ZipHandle, AnArchiveHoldingARecordingInstallsNothing) {
    testsupport::writeFile(l.docs("1_1.wav"), "the child's recording");
    auto entries = kContent;
    // Here the refused entry comes last, after all the good content, and still none of that
    // content may be written.
    entries.push_back({"1_1.wav", "planted"});
    server.set("/a.zip", {200, testsupport::zipBytes(entries)});
    fetch("/a.zip");
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(log.contains("serverControl : Unzip error"));
    EXPECT_EQ(testsupport::readFile(l.docs("1_1.wav")), "the child's recording");
    EXPECT_FALSE(l.has("images/p1_pagein.png"));
}

TEST_F(ZipHandle, RefusesAFileNameThatIsNotPlain) {
    server.set("/a.zip", {200, testsupport::zipBytes(kContent)});
    fetch("/a.zip", "../a.zip");
    EXPECT_EQ(calls, 0);
    // The name is checked before any request goes out, so the server sees nothing even though the
    // archive is there.
    EXPECT_TRUE(server.asked().empty());
    EXPECT_TRUE(log.contains("serverControl : not a plain file name"));
}
