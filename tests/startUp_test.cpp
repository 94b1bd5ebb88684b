// The real start-up pass on a headless runtime: backdrop, curtain, start decision.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "kelpmorBase/shell/bookModel.h"
#include "kelpmorBase/shell/curtain.h"
#include "kelpmorBase/shell/useJson.h"
#include "support/shell_fakes.h"

using testsupport::registerScenes;
using testsupport::ShellApp;

namespace {

// Registers the possible targets together, so a wrong decision shows up as a wrong scene name and
// not as an empty one.
const std::vector<std::string> kStartScenes{"kelpmorBase.downloadData", "kelpmorBase.downloadData_fromInside", "page_1", "page_82"};

// Returns null when there is no flash, since casting a null pointer gives null again. The tests
// use it to check for both presence and absence.
std::shared_ptr<engine::Rect> flashOf(engine::Runtime& rt) {
    return std::dynamic_pointer_cast<engine::Rect>(rt.stage().findByName("curtainFlash"));
}

}  // namespace

// One state of the device before launch and the scene it must lead to. dataDownloaded is the value
// in the settings file, while content says whether the files are really there; the two can
// disagree.
struct DecisionCase {
    int dataDownloaded;
    bool content;  // the whole content's own files are there
    const char* dataWhere;
    const char* scene;
};

class StartDecision : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(StartDecision, EntersTheSceneOnTheFirstTimerTick) {
    const DecisionCase c = GetParam();
    ShellApp a;
    registerScenes(a.rt(), kStartScenes);
    // Settings and content have to be in place before start(), and so does the dataWhere switch.
    // With 1 the text becomes {"page_1":"","dataDownloaded":1}.
    a.earlierRun(R"({"page_1":"","dataDownloaded":)" + std::to_string(c.dataDownloaded) + "}");
    if (c.content) a.firstContent();
    a.options.switches.dataWhere = c.dataWhere;
    a.start();
    EXPECT_EQ(a.rt().scenes().currentName(), "");  // the pass itself enters nothing
    EXPECT_FALSE(a.hub.app.uiDone);

    a.rt().frame();
    EXPECT_EQ(a.rt().scenes().currentName(), c.scene);
    // The overlay, uiDone and the pop service belong to the way home. On the way to a download
    // scene none of them may be set up yet.
    const bool home = std::string(c.scene) == "page_1";
    EXPECT_EQ(a.overlay->builds, home ? 1 : 0);
    EXPECT_EQ(a.hub.app.uiDone, home);
    EXPECT_EQ(a.hub.services.pop != nullptr, home);
    a.rt().advance(500);
    // Half a second later the count is the same, so the decision ran once and does not repeat on
    // later ticks.
    EXPECT_EQ(a.overlay->builds, home ? 1 : 0);
}

// Each state runs with both values of dataWhere. The value picks between the two download scenes
// and makes no difference once the content is installed.
INSTANTIATE_TEST_SUITE_P(Cases, StartDecision,
                         ::testing::Values(DecisionCase{0, false, "server", "kelpmorBase.downloadData"},
                                           DecisionCase{0, false, "inside", "kelpmorBase.downloadData_fromInside"},
                                           DecisionCase{1, true, "server", "page_1"},
                                           DecisionCase{1, true, "inside", "page_1"},
                                           // installed, then the content removed: fetched again
                                           DecisionCase{1, false, "server", "kelpmorBase.downloadData"},
                                           DecisionCase{1, false, "inside", "kelpmorBase.downloadData_fromInside"}));

TEST(StartUp, FirstLaunchEntersTheDownloadScene) {
    ShellApp a;
    registerScenes(a.rt(), kStartScenes);
    // No settings or content are written first, and the switches keep their defaults, which lead
    // to the server download scene.
    a.start();
    a.rt().frame();
    EXPECT_EQ(a.rt().scenes().currentName(), "kelpmorBase.downloadData");
}

TEST(StartUp, WithoutTheWantedSceneTheBackdropStays) {
    ShellApp a;
    engine::LogCapture log;
    // No scenes are registered here, so the decision finds nothing to enter. It must log that and
    // leave the runtime running rather than end it.
    a.start();
    a.rt().advance(100);
    EXPECT_EQ(a.rt().scenes().currentName(), "");
    EXPECT_TRUE(log.contains("go_downloadData : no scene kelpmorBase.downloadData yet"));
    EXPECT_FALSE(a.rt().finished());
}

TEST(StartUp, DrawsTheBackdropBehindTheScenesAndTheCurtainOutsideTheScreen) {
    ShellApp a;
    a.start();
    engine::Group& stage = a.rt().stage();
    // Child 0 is drawn first, so everything else on the stage lies above the backdrop.
    auto backdrop = std::dynamic_pointer_cast<engine::Rect>(stage.child(0));
    ASSERT_TRUE(backdrop);
    EXPECT_EQ(backdrop->name, "backdrop");
    EXPECT_EQ(backdrop->fill.color, (engine::Color{0.2f, 0.2f, 0.2f, 1}));
    EXPECT_EQ(backdrop->contentBounds().xMin, 0);
    EXPECT_EQ(backdrop->contentBounds().yMax, 800);

    const std::size_t scenes = stage.indexOf(&a.rt().sceneLayer());
    const std::size_t main = stage.indexOf(a.hub.mainGroup.get());
    const std::size_t ui = stage.indexOf(a.hub.uiGroup.get());
    // A higher index is drawn later. The order must be scenes, then mainGroup with the curtain,
    // then uiGroup; otherwise a scene would cover the masks.
    EXPECT_LT(scenes, main);
    EXPECT_LT(main, ui);

    // Four screen-sized masks lying just outside the four edges.
    ASSERT_EQ(a.hub.mainGroup->numChildren(), 4u);
    struct Edge {
        const char* name;
        engine::Bounds b;
    };
    // The bounds are xMin, yMin, xMax, yMax on a 1280 x 800 screen. Each mask is shifted by one
    // full width or height, so it shares an edge with the screen: the top one runs from y -800 to
    // 0.
    for (const Edge& e : {Edge{"curtain_top", {0, -800, 1280, 0}}, Edge{"curtain_bottom", {0, 800, 1280, 1600}},
                          Edge{"curtain_left", {-1280, 0, 0, 800}}, Edge{"curtain_right", {1280, 0, 2560, 800}}}) {
        auto mask = std::dynamic_pointer_cast<engine::Rect>(a.hub.mainGroup->findByName(e.name));
        ASSERT_TRUE(mask) << e.name;
        const engine::Bounds b = mask->contentBounds();
        EXPECT_EQ(b.xMin, e.b.xMin) << e.name;
        EXPECT_EQ(b.yMin, e.b.yMin) << e.name;
        EXPECT_EQ(b.xMax, e.b.xMax) << e.name;
        EXPECT_EQ(b.yMax, e.b.yMax) << e.name;
        EXPECT_EQ(mask->fill.color, (engine::Color{0, 0, 0, 1})) << e.name;
    }
    auto top = std::dynamic_pointer_cast<engine::Rect>(a.hub.mainGroup->findByName("curtain_top"));
    // The top mask has a gradient fill, yet it passes the black colour check above like the other
    // three.
    EXPECT_EQ(top->fill.kind, engine::Fill::Kind::Gradient);
    EXPECT_EQ(top->fill.direction, engine::Fill::Direction::Up);
}

TEST(StartUp, TheZeroFlashStaysDarkAndLastsUntilTheStartDecisionHasRun) {
    ShellApp a;
    bool flashAtDecision = false;
    // The factory runs while the start decision enters the scene, so it can look at the flash at
    // just that moment. The result is kept in a local variable and checked after the frame.
    a.rt().scenes().registerScene("kelpmorBase.downloadData", [&](const std::string&) {
        flashAtDecision = flashOf(a.rt()) && flashOf(a.rt())->alive();
        return std::make_unique<testsupport::NamedScene>();
    });
    a.start();
    // Held here so that its alpha and alive() can still be read after the flash has left the
    // stage.
    auto flash = flashOf(a.rt());
    ASSERT_TRUE(flash);
    a.rt().frame();
    EXPECT_TRUE(flashAtDecision);
    EXPECT_FALSE(flash->alive());
    EXPECT_EQ(flash->alpha, 0);
    EXPECT_FALSE(a.hub.timerStash.has("mainID"));
}

TEST(Curtain, WithDuration500TheFlashPeaksAt250FadesFrom500To750AndCompletesAt800) {
    ShellApp a;
    // -1 stands for "not completed yet", which the check at 783 ms relies on.
    int completedAt = -1;
    std::shared_ptr<engine::Rect> flashAtCompletion;
    fablorin::curtain::movieStart(
        a.hub,
        [&] {
            // Adding 0.5 rounds to the nearest millisecond. A sum of 48 frames that came out just
            // under 800 would otherwise be cut to 799.
            completedAt = static_cast<int>(a.rt().now() + 0.5);
            flashAtCompletion = flashOf(a.rt());
        },
        500.0);
    auto flash = flashOf(a.rt());
    ASSERT_TRUE(flash);
    EXPECT_EQ(a.rt().stage().child(a.rt().stage().numChildren() - 1), flash);  // above everything so far
    EXPECT_TRUE(a.hub.timerStash.has("mainID"));

    // Checked on whole frames of 1000/60 ms: 12 frames are 200 ms, 15 are 250 ms.
    auto at = [&](int frames) {
        while (a.rt().frameCount() < frames) a.rt().frame();
    };
    at(12);  // 200 ms
    // The rise takes 250 ms, so 200 / 250 = 0.8.
    EXPECT_NEAR(flash->alpha, 0.8, 1e-4);
    at(15);  // 250 ms
    EXPECT_FLOAT_EQ(flash->alpha, 1);
    at(30);  // 500 ms
    EXPECT_FLOAT_EQ(flash->alpha, 1);
    at(36);  // 600 ms
    // The fade starts at 500 ms and also takes 250 ms, so after 100 ms of it 1 - 100 / 250 = 0.6
    // is left.
    EXPECT_NEAR(flash->alpha, 0.6, 1e-4);
    at(45);  // 750 ms
    EXPECT_FLOAT_EQ(flash->alpha, 0);
    at(47);  // 783 ms
    // The flash is already invisible at 750 ms, but the completion still waits: 47 frames are 783
    // ms, one frame short of 800.
    EXPECT_EQ(completedAt, -1);
    at(48);  // 800 ms
    EXPECT_EQ(completedAt, 800);
    EXPECT_EQ(flashAtCompletion, flash);  // the completion runs before the flash goes
    EXPECT_FALSE(flash->alive());
    EXPECT_FALSE(a.hub.timerStash.has("mainID"));
    // No tween may outlive the flash it was changing.
    EXPECT_EQ(a.rt().tweens().liveCount(), 0u);
}

TEST(Curtain, WithoutADurationThereIsNoFlashAndTheCompletionRunsOnTheFirstTick) {
    ShellApp a;
    int completions = 0;
    // Leaving the duration out means no flash at all, while the completion is still put off to the
    // first tick.
    fablorin::curtain::movieStart(a.hub, [&] { ++completions; });
    EXPECT_FALSE(flashOf(a.rt()));
    a.rt().frame();
    EXPECT_EQ(completions, 1);
    a.rt().advance(500);
    EXPECT_EQ(completions, 1);
}

TEST(Curtain, DiagnosticAlertComesBeforeTheCompletionWhenSwitchedOn) {
    ShellApp a;
    a.hub.app.getNativeAlert = true;
    std::size_t alertsAtCompletion = 0;
    // Counts the alerts at the moment of completion. A completion that came first, or never ran,
    // would leave 0 and fail the check.
    fablorin::curtain::movieStart(a.hub, [&] { alertsAtCompletion = a.rt().system().alerts().size(); }, 0.0);
    a.rt().frame();
    EXPECT_EQ(alertsAtCompletion, 1u);
}

TEST(StartUp, TheDemoBuildHasNoCurtainAndOpensBookSixAtOnce) {
    ShellApp a;
    registerScenes(a.rt(), kStartScenes);
    a.options.switches.isDemo = true;
    a.start();
    // Checked before any frame has run, so the demo enters its page within start() itself and not
    // on a timer tick.
    EXPECT_EQ(a.rt().scenes().currentName(), "page_82");
    EXPECT_EQ(a.hub.mainGroup->numChildren(), 0u);
    EXPECT_FALSE(flashOf(a.rt()));
    EXPECT_EQ(a.demoOverlay->builds, 1);
    // The demo uses its own overlay and narration, so the normal ones must stay untouched.
    EXPECT_EQ(a.overlay->builds, 0);
    EXPECT_EQ(a.demoNarration->prepared, 1);
    EXPECT_EQ(a.narration->prepared, 0);
    EXPECT_EQ(a.hub.reading.shelveNum, 6);
    EXPECT_EQ(a.hub.reading.jumpPage, 82);
    EXPECT_TRUE(a.hub.app.uiDone);
    EXPECT_EQ(a.demoOverlay->ui->coverOut, 1);
    a.rt().advance(500);
    // Shows that no start decision follows later and moves the demo to another scene.
    EXPECT_EQ(a.rt().scenes().currentName(), "page_82");
}

TEST(StartUp, GivesTheHubItsSwitchesFactsAndServices) {
    ShellApp a;
    a.options.switches.kAutoPlay = 3;
    a.options.switches.kBookmark = 1;
    a.options.switches.kBidi = false;
    a.options.facts.platform = "android";
    // The facts are passed on as given: this model name goes with "android" here and must arrive
    // unchanged.
    a.options.facts.model = "iPad7,5";
    a.options.server = "http://127.0.0.1:8000";
    a.start();
    fablorin::Hub& h = a.hub;
    EXPECT_EQ(h.app.kAutoPlay, 3);
    EXPECT_EQ(h.app.kBookmark, 1);
    EXPECT_EQ(h.app.kBidi, false);
    EXPECT_EQ(a.rt().system().info.model, "iPad7,5");
    EXPECT_TRUE(a.rt().system().statusBarHidden());
    EXPECT_EQ(a.rt().system().systemUiMode(), "immersiveSticky");
    // The address was given without a final slash. The hub adds one, and the download paths are
    // built directly on the result.
    EXPECT_EQ(h.content.domain, "http://127.0.0.1:8000/");
    EXPECT_EQ(h.content.dataFrom_split, "http://127.0.0.1:8000/QM/split/qm_r_all/");
    EXPECT_EQ(h.content.download_qm_r_all_data, h.content.dataFrom_split);
    EXPECT_EQ(a.narration->prepared, 1);
    EXPECT_FALSE(h.app.isSimulator);
    EXPECT_FLOAT_EQ(h.app.backgroundVolume, 0.3f);
    EXPECT_TRUE(h.app.setIdleTimer_check);
    EXPECT_TRUE(h.ops.onKeyEvent_act);
    EXPECT_TRUE(h.texts.SS.ready());
    // Titles take the bold font and normal text the regular one, checked on one language each.
    EXPECT_EQ(h.texts.font_family.at("ko").title, a.options.fonts.bold);
    EXPECT_EQ(h.texts.font_family.at("ch").normal, a.options.fonts.regular);
    EXPECT_EQ(h.texts.fontChoose, a.options.fonts.regular);
    EXPECT_EQ(a.rt().system().fontFile, a.options.fonts.regular);
}

TEST(StartUp, TheServerAddressComesFromTheSettingsWhenNoFlagGivesIt) {
    ShellApp a;
    a.earlierRun(R"({"page_1":"","domain":"http://books.example/base"})");
    a.start();
    // An address from the settings gets its final slash in the same way as one from the options.
    EXPECT_EQ(a.hub.content.domain, "http://books.example/base/");

    ShellApp none;
    engine::LogCapture log;
    none.start();
    // With no address from either source the domain stays empty. It must not become a lone slash,
    // and the log says that there is none.
    EXPECT_EQ(none.hub.content.domain, "");
    EXPECT_TRUE(log.contains("no content server address"));
}

TEST(StartUp, InTheSimulatorTheMusicIsSilentAndTheDeviceLanguageEnglish) {
    ShellApp a;
    a.options.facts.environment = "simulator";
    a.options.facts.locale = "ko";
    a.start();
    EXPECT_TRUE(a.hub.app.isSimulator);
    EXPECT_FLOAT_EQ(a.hub.app.backgroundVolume, 0);
    // The locale was set to "ko" above, so "en" can come just from the simulator rule.
    EXPECT_EQ(a.hub.texts.deviceLan, "en");
}

TEST(StartUp, ASceneNamedOnTheCommandLineReplacesTheStartDecision) {
    ShellApp a;
    // The download scene is registered as well, so the normal decision would have a scene to enter
    // if it still ran.
    registerScenes(a.rt(), {"showcase", "kelpmorBase.downloadData"});
    a.options.enterScene = "showcase";
    a.start();
    a.rt().frame();
    EXPECT_EQ(a.rt().scenes().currentName(), "showcase");
}

TEST(StartUp, ScenesThatUseTheHubAreRemovedBeforeTheHubGoes) {
    testsupport::HeadlessApp app;
    // Held by a pointer so that the test can destroy the hub while the app lives on.
    auto hub = std::make_unique<fablorin::Hub>(*app.rt);
    struct UsesHub final : engine::Scene {
        fablorin::Hub& hub;
        int& hides;
        UsesHub(fablorin::Hub& h, int& n) : hub(h), hides(n) {}
        void hide(engine::Group&, engine::Phase phase) override {
            // Writes to the hub during hide, which is why the scene has to be hidden while the hub
            // still exists.
            if (phase == engine::Phase::Will) hub.reading.whereFrom = 7;
            ++hides;
        }
    };
    // The counter lives outside the scene, because the scene is gone by the time it is read.
    int hides = 0;
    app->scenes().registerScene("page_3", [&](const std::string&) { return std::make_unique<UsesHub>(*hub, hides); });
    app->scenes().gotoScene("page_3");
    hub.reset();
    // hide is called once per phase, so one removal counts two.
    EXPECT_EQ(hides, 2);
    EXPECT_EQ(app->scenes().getScene("page_3"), nullptr);
}

namespace {

// The content of a complete install: the home picture and every book's marker.
void installedLibrary(ShellApp& a) {
    a.firstContent();
    // Asks the code under test for the list of markers, so the helper follows that list when it
    // changes. The contents are a single letter, so what counts here is that the files exist.
    for (const std::string& path : fablorin::completeInstallNeeds(a.hub)) testsupport::writeFile(a.docs(path), "m");
}

}  // namespace

TEST(StartUp, AnInstalledLibraryWithoutItsSettingsFileIsTakenAsInstalled) {
    struct Case {
        const char* name;
        std::function<void(ShellApp&)> settings;  // what is left of the settings
        bool complete;
        const char* scene;
    };
    // The damaged text breaks off inside a key, so it does not parse. The zero case does parse but
    // contradicts the files, and there the files must win.
    const std::vector<Case> cases{
        {"deleted", [](ShellApp&) {}, true, "page_1"},
        {"damaged", [](ShellApp& a) { a.earlierRun(R"({"page_1":"","dataDown)"); }, true, "page_1"},
        {"reset to zero", [](ShellApp& a) { a.earlierRun(R"({"page_1":"","dataDownloaded":0})"); }, true, "page_1"},
        {"a book's marker missing", [](ShellApp&) {}, false, "kelpmorBase.downloadData"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShellApp a;
        registerScenes(a.rt(), kStartScenes);
        installedLibrary(a);
        // This path has to be one of the markers from completeInstallNeeds. If it were not, the
        // library would stay complete and the case would fail.
        if (!c.complete) std::filesystem::remove(a.docs("effect/qm_r_b17/p3_en_1.mp3"));
        // A user's own file in the same folder. It must survive both outcomes, the way home and
        // the new download.
        testsupport::writeFile(a.docs("12_3.wav"), "a child's recording");
        c.settings(a);
        engine::LogCapture log;
        a.start();
        a.rt().frame();
        EXPECT_EQ(a.rt().scenes().currentName(), c.scene);
        // The flag is written back to match what was found, even where no settings file existed: 1
        // for a complete library and 0 otherwise.
        EXPECT_EQ(fablorin::useJson::read(a.hub)["dataDownloaded"], c.complete ? 1 : 0);
        EXPECT_EQ(log.contains("check_dataIn : the documents folder holds a complete install"), c.complete);
        EXPECT_EQ(testsupport::readFile(a.docs("12_3.wav")), "a child's recording");
    }
}

TEST(StartUp, TempFilesOfWritesThatWereCutShortAreRemoved) {
    ShellApp a;
    registerScenes(a.rt(), kStartScenes);
    a.earlierRun(R"({"page_1":"","dataDownloaded":0})");
    // pid 999999999 is no process: those writers are gone.
    for (const char* name : {"jsonDataFile.json.tmp999999999_0", "jsonDataFile.json.tmp999999999_7",
                             "startJsonCheck.txt.tmp999999999_1"})
        testsupport::writeFile(a.docs(name), "{\"half");
    // Carries the pid of this running process, so its writer is still alive and the file must be
    // kept.
    const std::string mine = "jsonDataFile.json.tmp" + std::to_string(::getpid()) + "_999";
    // Each name fails one condition: the first has no .tmp part, the second has no pid after it,
    // and the third does not belong to one of the two files being tidied.
    for (const char* other : {"jsonDataFile.json.bad", "jsonDataFile.json.tmpx", "notes.tmp999999999_0"})
        testsupport::writeFile(a.docs(other), "kept");
    testsupport::writeFile(a.docs(mine), "a write of this process");
    engine::LogCapture log;
    a.start();
    for (const char* name : {"jsonDataFile.json.tmp999999999_0", "jsonDataFile.json.tmp999999999_7",
                             "startJsonCheck.txt.tmp999999999_1"}) {
        EXPECT_FALSE(std::filesystem::exists(a.docs(name))) << name;
        EXPECT_TRUE(log.contains(std::string("useJson : removed ") + name)) << name;
    }
    for (const char* other : {"jsonDataFile.json.bad", "jsonDataFile.json.tmpx", "notes.tmp999999999_0"})
        EXPECT_TRUE(std::filesystem::exists(a.docs(other))) << other;
    EXPECT_TRUE(std::filesystem::exists(a.docs(mine)));
}
