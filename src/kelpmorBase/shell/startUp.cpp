/*
 * Takes the hub from its first fields to its first scene in one ordered pass. Device facts come
 * first because the system UI and the simulator switch read them, then the texts, whose device
 * language the settings' defaults use, then the settings, the groups and the services. Outside the
 * demo, the curtain's callback later hands over to the decision functions, which read
 * `dataDownloaded` and lead to a download scene or to go_main. The demo skips the curtain and that
 * decision and opens a book directly. A missing scene or module is logged and the pass goes on.
 */
#include "kelpmorBase/shell/startUp.h"

#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/shell/appLeave.h"
#include "kelpmorBase/shell/bookModel.h"
#include "kelpmorBase/shell/cleanGo.h"
#include "kelpmorBase/shell/curtain.h"
#include "kelpmorBase/shell/multiLan.h"
#include "kelpmorBase/shell/useJson.h"
#include "platform/Files.h"
#include "platform/ImageCache.h"
#include "platform/Log.h"
#include "platform/render/Fonts.h"

namespace fablorin {
namespace {

void say(const std::string& message) { engine::logLine("startUp", message); }

// Enters a scene when one is registered under the name; else the backdrop stays.
void enter(Hub& hub, const std::string& name, const char* who) {
    if (!hub.rt.scenes().hasFactory(name)) {
        engine::logLine(who, "no scene " + name + " yet; the backdrop stays");
        return;
    }
    hub.rt.scenes().gotoScene(name);
}

// Only facts that are set replace the system's own values; an unset one leaves its field alone.
void applyFacts(engine::SystemInfo& info, const config::DeviceFacts& facts) {
    if (facts.model) info.model = *facts.model;
    if (facts.platform) info.platform = *facts.platform;
    if (facts.environment) info.environment = *facts.environment;
    if (facts.locale) info.language = *facts.locale;
}

void setFonts(Hub& hub, const config::FontFiles& fonts) {
    // One set of roles serves all four languages: the second role takes the bold file, the other
    // three the regular one.
    const FontRoles roles{fonts.regular, fonts.bold, fonts.regular, fonts.regular};
    hub.texts.font_family = {{"en", roles}, {"vn", roles}, {"ko", roles}, {"ch", roles}};
    hub.texts.fontChoose = fonts.regular;
    hub.rt.system().fontFile = fonts.regular;
    engine::setLatinFontFile(fonts.regular, fonts.latinRegular);
    engine::setLatinFontFile(fonts.bold, fonts.latinBold);
}

void setContentAddresses(Hub& hub, const config::StartOptions& options, const useJson::Json& settings) {
    std::string domain = options.server;
    // The start option wins over the settings. The type test matters because get<std::string>
    // throws on a value that is not a string.
    if (domain.empty() && settings.contains("domain") && settings["domain"].is_string())
        domain = settings["domain"].get<std::string>();
    hub.content.domain = config::withTrailingSlash(domain);
    if (hub.content.domain.empty() && !hub.app.isDemo)
        say("no content server address (--server, FABLORIN_SERVER or \"domain\" in the settings file)");
    // The path is appended without a separator, which is why the domain was given its trailing
    // slash first.
    hub.content.dataFrom_split = hub.content.domain + "QM/split/qm_r_all/";
    hub.content.download_qm_r_all_data = hub.content.dataFrom_split;
}

void prepareModule(const std::shared_ptr<services::HubModule>& module, Hub& hub, const char* name) {
    if (!module) {
        say(std::string("no ") + name + " wired: a wiring error");
        return;
    }
    module->prepare(hub);
}

}  // namespace

void startUp(Hub& hub, const config::StartOptions& options, const services::Services& services) {
    engine::Runtime& rt = hub.rt;
    engine::System& system = rt.system();
    applyFacts(system.info, options.facts);
    // Every picture the app loads takes its "@2" variant by the device's rule.
    engine::ImageCache::instance().setVariantRule(
        [density = config::densityOf(rt)](const std::string& path) { return config::imageVariant(path, density); });

    // Status bar and system UI.
    system.setStatusBarHidden(true);
    if (system.info.platform == "android") system.setSystemUiMode("immersiveSticky");

    // Build switches.
    const config::BuildSwitches& sw = options.switches;
    hub.app.dataWhere = sw.dataWhere;
    hub.app.isDemo = sw.isDemo;
    hub.app.getNativeAlert = sw.getNativeAlert;
    hub.app.isSimulator = system.info.environment == "simulator";
    hub.app.kAutoPlay = sw.kAutoPlay;
    hub.app.kBookmark = sw.kBookmark;
    hub.app.kBidi = sw.kBidi;

    // Texts and styles (the device language first: the settings' defaults use it).
    setFonts(hub, options.fonts);
    hub.texts.SS.init(options.fonts.regular);
    hub.texts.multiTexts = ML::prepare(hub);
    hub.narration.soundPick_1 = 1;
    hub.narration.soundPick_2 = 0;
    hub.narration.soundPick_3 = 1;
    hub.narration.soundPick_4 = 1;

    // The demo controller wins over the `overlay` switch; outside the demo, "earlier" picks uiCont
    // and any other value picks uiCont_trelk.
    if (hub.app.isDemo) hub.services.UC = services.uiCont_trelk_demo;
    else if (sw.overlay == "earlier") hub.services.UC = services.uiCont;
    else hub.services.UC = services.uiCont_trelk;
    hub.services.soundBasket = hub.app.isDemo ? services.soundBasket_demo : services.soundBasket;
    // The tween box and its presets are made with the hub; start from the presets.
    hub.moveData = transitionBox_moveDatas::presets();

    hub.app.backgroundVolume = hub.app.isSimulator ? 0.0f : 0.3f;
    hub.app.allSound = "play";
    hub.app.allSound_background = "play";
    hub.holdBtn_count_add = 0;
    hub.reading.autoCheck = false;
    hub.reading.findBookNum_1 = 1;
    hub.reading.findBookNum_2 = 1;

    // Settings: first-run check, one reading, then every missing default.
    hub.jsonData = useJson::Json::object();
    // Done before plan, the first step here that may ask for a settings write, so the sweep deals
    // with what earlier runs left.
    useJson::removeStaleTemps(hub);
    for (const std::string& gone : engine::Files::removeStaleWriteProbesIn(rt.files().dir(engine::Folder::Documents)))
        say("removed " + gone + ", left by a write check that was cut short");
    // Without the first-run marker, a settings file that decodes is kept, while an undecodable one
    // is set aside and a new one begun; then the marker is written.
    useJson::plan(hub);
    // The put behind this call also merges the file's values into `hub.jsonData`. The result is a
    // copy taken before the defaults are added, so it still shows which keys the file lacked.
    const useJson::Json settings = useJson::readAfter(hub, "projectName", "velmora");
    hub.narration.recordFileStyle = ".wav";
    // Adds just the keys absent from `settings`: a stored `dataDownloaded` of 1 stays 1, and a
    // first run gets 0. The copy itself is not updated, which does not affect the address step
    // below, as "domain" has no default.
    useJson::writeDefaults(hub, settings);

    setContentAddresses(hub, options, settings);
    // Stays false until go_main or the demo branch has dealt with the overlay.
    hub.app.uiDone = false;

    installExit(hub);

    // Both groups must exist before the curtain and the overlay controller, which are handed them
    // by dereferencing these pointers.
    hub.mainGroup = engine::newGroup(&rt.stage());
    hub.mainGroup->name = "mainGroup";
    hub.uiGroup = engine::newGroup(&rt.stage());
    hub.uiGroup->name = "uiGroup";

    prepareModule(hub.services.soundBasket, hub, "narration player");
    prepareModule(services.insertTextSet, hub, "insertTextSet");
    prepareModule(services.sounds_target, hub, "sounds_target");

    // Backdrop behind everything, page scenes included.
    auto backdrop = engine::newRect(&rt.stage(), config::screenW / 2, config::screenH / 2, config::screenW,
                                    config::screenH);
    backdrop->name = "backdrop";
    backdrop->setFillColor(0.2f, 0.2f, 0.2f, 1);
    // The rectangle joins the stage after the two groups, so it has to be sent behind them
    // explicitly.
    backdrop->toBack();

    if (!hub.app.isDemo) {
        curtain::init(*hub.mainGroup);
        // Copied for the callback, which runs after startUp has returned, when `options` may be
        // gone. The hub is captured by reference and must outlive the curtain.
        const std::string scene = options.enterScene;
        curtain::movieStart(
            hub,
            [&hub, scene] {
                // A scene named in the options bypasses the start decision, so neither the content
                // check nor go_main's overlay build runs on this path.
                if (scene.empty()) check_dataIn(hub);
                else enter(hub, scene, "startUp");
            },
            0.0);
    }

    // The stash-cancel operations live on the tween box; the hold timer starts paused.
    installAutoTurn(hub);
    hub.holdBtn();
    if (hub.app.isDemo) {
        if (hub.services.UC) hub.services.UC->move(hub, *hub.uiGroup);
        else say("no demo overlay controller wired: a wiring error");
        hub.app.uiDone = true;
        jumpToBook(hub, 6, 1);
    }
    hub.app.setIdleTimer_check = true;
}

// Reads the settings again instead of using startUp's copy, because the defaults were written
// after that copy was taken.
void check_dataIn(Hub& hub) {
    const useJson::Json settings = useJson::readAfter(hub, "projectName", "velmora");
    // `settings` is const, and indexing a const JSON object by an absent key is undefined in this
    // library, hence the contains test.
    useJson::Json downloaded = settings.contains("dataDownloaded") ? settings["dataDownloaded"] : useJson::Json();
    if (downloaded.is_null() && hub.jsonData.contains("dataDownloaded")) {
        engine::logLine("check_dataIn", "dataDownloaded not in the settings file; using the one in memory");
        downloaded = hub.jsonData["dataDownloaded"];
    }
    if (downloaded == 0 && holdsCompleteInstall(hub)) {
        // The settings were lost or damaged; the content on disk is whole.
        engine::logLine("check_dataIn", "the documents folder holds a complete install; taking it as installed");
        useJson::put(hub, "dataDownloaded", 1);
        // Changing the local value too sends a recovered install through the content check below,
        // just as if the settings had said 1.
        downloaded = 1;
    }
    if (downloaded == 1) {
        // Content removed under settings that say installed (a cleaner, a partial restore):
        // fetched again as at a first launch; the settings (`dataDownloaded` 1 among them) and
        // the recordings stay, and a failure goes on to the home page with what is there.
        if (const std::vector<std::string> gone = firstContentGone(hub); !gone.empty()) {
            std::string names;
            for (const std::string& g : gone) names += (names.empty() ? "" : ", ") + g;
            engine::logLine("check_dataIn", "the settings say installed but the content is gone (" + names +
                                                "); fetching it again");
            hub.content.refetch = true;
        }
    }
    // `refetch` leads an install marked 1 into the download branch: 1 with `refetch` set enters a
    // download scene, 1 without it goes to check_update.
    if (downloaded == 0 || hub.content.refetch) {
        if (hub.app.dataWhere == "inside") go_downloadData_fromInside(hub);
        else go_downloadData(hub);
    } else if (downloaded == 1) {
        check_update(hub);
    }
}

void check_update(Hub& hub) {
    if (check_haveUpdate(hub)) go_getUpdate(hub);
    else go_main(hub);
}

bool check_haveUpdate(Hub&) { return false; }

std::optional<std::string> check_hasExtraData(Hub&) { return std::nullopt; }

// The overlay is built and marked before the scene change, so "page_1" is entered with `uiDone`
// already true.
void go_main(Hub& hub) {
    if (hub.services.UC && hub.uiGroup) hub.services.UC->move(hub, *hub.uiGroup);
    else engine::logLine("go_main", "no overlay controller wired: a wiring error");
    hub.app.uiDone = true;
    enter(hub, "page_1", "go_main");
}

// If the scene is not registered, enter logs that and the backdrop stays; there is no fallback to
// go_main.
void go_downloadData(Hub& hub) { enter(hub, sceneName::downloadData, "go_downloadData"); }

void go_downloadData_fromInside(Hub& hub) {
    enter(hub, sceneName::downloadData_fromInside, "go_downloadData_fromInside");
}

void go_getUpdate(Hub& hub) { enter(hub, sceneName::haveUpdate, "go_getUpdate"); }

}  // namespace fablorin
