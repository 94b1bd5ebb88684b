#include "kelpmorBase/shell/startUp.h"

#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/shell/appLeave.h"
#include "kelpmorBase/shell/bookModel.h"
#include "kelpmorBase/shell/cleanGo.h"
#include "kelpmorBase/shell/curtain.h"
#include "kelpmorBase/shell/multiLan.h"
#include "kelpmorBase/shell/useJson.h"
#include "platform/Log.h"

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

void applyFacts(engine::SystemInfo& info, const config::DeviceFacts& facts) {
    if (facts.model) info.model = *facts.model;
    if (facts.platform) info.platform = *facts.platform;
    if (facts.environment) info.environment = *facts.environment;
    if (facts.locale) info.language = *facts.locale;
}

void setFonts(Hub& hub, const config::FontFiles& fonts) {
    const FontRoles roles{fonts.regular, fonts.bold, fonts.regular, fonts.regular};
    hub.font_family = {{"en", roles}, {"vn", roles}, {"ko", roles}, {"ch", roles}};
    hub.fontChoose = fonts.regular;
    hub.rt.system().fontFile = fonts.regular;
}

void setContentAddresses(Hub& hub, const config::StartOptions& options, const useJson::Json& settings) {
    std::string domain = options.server;
    if (domain.empty() && settings.contains("domain") && settings["domain"].is_string())
        domain = settings["domain"].get<std::string>();
    hub.domain = config::withTrailingSlash(domain);
    if (hub.domain.empty())
        say("no content server address (--server, FABLORIN_SERVER or \"domain\" in the settings file)");
    hub.dataFrom_split = hub.domain + "QM/split/qm_r_all/";
    hub.download_qm_r_all_data = hub.dataFrom_split;
}

void prepareModule(const std::shared_ptr<services::HubModule>& module, Hub& hub, const char* name) {
    if (!module) {
        say(std::string("no ") + name);
        return;
    }
    module->prepare(hub);
}

}  // namespace

void startUp(Hub& hub, const config::StartOptions& options, const services::Services& services) {
    engine::Runtime& rt = hub.rt;
    engine::System& system = rt.system();
    applyFacts(system.info, options.facts);

    // Status bar and system UI.
    system.setStatusBarHidden(true);
    if (system.info.platform == "android") system.setSystemUiMode("immersiveSticky");

    // Build switches.
    const config::BuildSwitches& sw = options.switches;
    hub.dataWhere = sw.dataWhere;
    hub.isDemo = sw.isDemo;
    hub.getNativeAlert = sw.getNativeAlert;
    hub.isSimulator = system.info.environment == "simulator";
    hub.kAutoPlay = sw.kAutoPlay;
    hub.kBookmark = sw.kBookmark;
    hub.kBidi = sw.kBidi;

    // Texts and styles (the device language first: the settings' defaults use it).
    setFonts(hub, options.fonts);
    hub.SS.init(options.fonts.regular);
    hub.multiTexts = ML::prepare(hub);
    hub.soundPick_1 = 1;
    hub.soundPick_2 = 0;
    hub.soundPick_3 = 1;
    hub.soundPick_4 = 1;

    hub.UC = hub.isDemo ? services.uiCont_trelk_demo : services.uiCont_trelk;
    hub.soundBasket = hub.isDemo ? services.soundBasket_demo : services.soundBasket;
    // The tween box and its presets are made with the hub; start from the presets.
    hub.moveData = transitionBox_moveDatas::presets();

    hub.backgroundVolume = hub.isSimulator ? 0.0f : 0.3f;
    hub.allSound = "play";
    hub.allSound_background = "play";
    hub.holdBtn_count_add = 0;
    hub.autoCheck = false;
    hub.findBookNum_1 = 1;
    hub.findBookNum_2 = 1;

    // Settings: first-run check, one reading, then every missing default.
    hub.jsonData = useJson::Json::object();
    useJson::removeStaleTemps(hub);
    useJson::plan(hub);
    const useJson::Json settings = useJson::readAfter(hub, "projectName", "velmora");
    hub.recordFileStyle = ".wav";
    useJson::writeDefaults(hub, settings);

    setContentAddresses(hub, options, settings);
    hub.uiDone = false;

    installExit(hub);

    hub.mainGroup = engine::newGroup(&rt.stage());
    hub.mainGroup->name = "mainGroup";
    hub.uiGroup = engine::newGroup(&rt.stage());
    hub.uiGroup->name = "uiGroup";

    prepareModule(hub.soundBasket, hub, "narration player");
    prepareModule(services.insertTextSet, hub, "insertTextSet");
    prepareModule(services.sounds_target, hub, "sounds_target");

    // Backdrop behind everything, page scenes included.
    auto backdrop = engine::newRect(&rt.stage(), config::screenW / 2, config::screenH / 2, config::screenW,
                                    config::screenH);
    backdrop->name = "backdrop";
    backdrop->setFillColor(0.2f, 0.2f, 0.2f, 1);
    backdrop->toBack();

    if (!hub.isDemo) {
        curtain::init(*hub.mainGroup);
        const std::string scene = options.enterScene;
        curtain::movieStart(
            hub,
            [&hub, scene] {
                if (scene.empty()) check_dataIn(hub);
                else enter(hub, scene, "startUp");
            },
            0.0);
    }

    // The stash-cancel operations live on the tween box; the hold timer starts paused.
    installAutoTurn(hub);
    hub.holdBtn();
    if (hub.isDemo) {
        if (hub.UC) hub.UC->move(hub, *hub.uiGroup);
        else say("no overlay controller");
        hub.uiDone = true;
        jumpToBook(hub, 6, 1);
    }
    hub.setIdleTimer_check = true;
}

void check_dataIn(Hub& hub) {
    const useJson::Json settings = useJson::readAfter(hub, "projectName", "velmora");
    useJson::Json downloaded = settings.contains("dataDownloaded") ? settings["dataDownloaded"] : useJson::Json();
    if (downloaded.is_null() && hub.jsonData.contains("dataDownloaded")) {
        engine::logLine("check_dataIn", "dataDownloaded not in the settings file; using the one in memory");
        downloaded = hub.jsonData["dataDownloaded"];
    }
    if (downloaded == 0 && holdsCompleteInstall(hub)) {
        // The settings were lost or damaged; the content on disk is whole.
        engine::logLine("check_dataIn", "the documents folder holds a complete install; taking it as installed");
        useJson::put(hub, "dataDownloaded", 1);
        downloaded = 1;
    }
    if (downloaded == 0) {
        if (hub.dataWhere == "inside") go_downloadData_fromInside(hub);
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

void go_main(Hub& hub) {
    if (hub.UC && hub.uiGroup) hub.UC->move(hub, *hub.uiGroup);
    else engine::logLine("go_main", "no overlay controller");
    hub.uiDone = true;
    enter(hub, "page_1", "go_main");
}

void go_downloadData(Hub& hub) { enter(hub, sceneName::downloadData, "go_downloadData"); }

void go_downloadData_fromInside(Hub& hub) {
    enter(hub, sceneName::downloadData_fromInside, "go_downloadData_fromInside");
}

void go_getUpdate(Hub& hub) { enter(hub, "haveUpdate", "go_getUpdate"); }

}  // namespace fablorin
