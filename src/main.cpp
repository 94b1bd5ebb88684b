// Fablorin: a picture-book reader. The command line, then the start-up pass.
#include <csignal>
#include <cstdio>
#include <string>

#include "appScenes.h"
#include "appSteps.h"
#include "codes/hostBox.h"
#include "config.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/content/contentInstall.h"
#include "kelpmorBase/content/downloadData.h"
#include "kelpmorBase/content/downloadData_fromInside.h"
#include "kelpmorBase/content/getData.h"
#include "kelpmorBase/overlay/Overlay.h"
#include "kelpmorBase/services/EngineSoundPlayer.h"
#include "kelpmorBase/narration/soundBasket.h"
#include "kelpmorBase/narration/sounds_target.h"
#include "kelpmorBase/text/insertTextSet.h"
#include "kelpmorBase/shell/startUp.h"
#include "platform/Driver.h"
#include "platform/Files.h"
#include "platform/InstanceLock.h"
#include "platform/Log.h"
#include "platform/QuitSignals.h"
#include "platform/Runtime.h"
#include "showcase/ShowcaseScene.h"

namespace {

// The documents folder cannot be used: says why in the window (or on the
// printed line alone, headless) and ends with code 3 once the alert is closed.
int endForDocuments(fablorin::config::CommandLine& cl, const std::string& reason) {
    engine::logLine("fablorin", reason + ": this one ends");
    if (cl.runtime.headless) return 3;
    engine::Runtime rt(cl.runtime);
    rt.system().showAlert("Fablorin cannot start", reason, {"OK"}, [&rt](int) { rt.system().exitNow(3); });
    if (!cl.steps.empty()) {
        engine::Driver driver(rt);
        engine::Status s = driver.run(cl.steps);
        if (!s) {
            engine::logLine("driver", s.error());
            return 1;
        }
        if (rt.system().exitRequested() || driver.quitRequested()) return 3;
    }
    rt.run();
    return 3;
}

}  // namespace

int main(int argc, char** argv) {
    // A closed output (its reader gone) fails the write with EPIPE; the lines are dropped.
    std::signal(SIGPIPE, SIG_IGN);
    // Under a umask of 000 the documents folder would be made open to all, and then refused.
    engine::Files::keepOthersFromWriting();
    auto parsed = fablorin::config::parseCommandLine(argc, argv);
    if (!parsed) {
        engine::logLine("fablorin", parsed.error());
        std::fputs(fablorin::config::usageText(), stderr);
        return 2;
    }
    fablorin::config::CommandLine& cl = parsed.value();
    if (cl.help) {
        std::fputs(fablorin::config::usageText(), stdout);
        return 0;
    }
    // A demo start without its book would show a broken page: say how to make it instead.
    if (cl.start.switches.isDemo && !fablorin::config::holdsDemoBook(cl.runtime.resourceDir)) {
        engine::logLine("fablorin", fablorin::config::demoResourcesMissing(cl.runtime.resourceDir));
        return 2;
    }
    if (cl.runtime.temporaryDir.empty()) {
        std::string passedOver;
        const auto root = engine::Files::temporaryRoot(&passedOver);
        if (!root) {
            engine::logLine("fablorin", root.error() + ": this one ends");
            return 3;
        }
        if (!passedOver.empty()) engine::logLine("fablorin", passedOver + ": using " + root.value());
    }
    if (cl.runtime.documentsDir.empty()) {
        const auto dir = engine::Files::defaultDocumentsDir(cl.runtime.appName);
        if (!dir) {
            engine::logLine("fablorin", dir.error() + ": this one ends");
            return 2;
        }
        cl.runtime.documentsDir = dir.value();
    }
    // Another user's folder (one made first in a shared place, or open to all) is not ours to
    // read settings and addresses from; looked at again once the lock made it, should another
    // user have made it meanwhile.
    const auto refused = [&cl] {
        const std::string fault = engine::Files::documentsFolderFault(cl.runtime.documentsDir);
        if (!fault.empty()) engine::logLine("fablorin", fault + ": not used, this one ends");
        return !fault.empty();
    };
    if (refused()) return 2;
    // One app a documents folder: each holds the settings whole and writes them all.
    auto lock = engine::InstanceLock::take(cl.runtime.documentsDir);
    if (!lock) return endForDocuments(cl, lock.error());
    if (refused()) return 2;
    engine::quitSignals::install();
    engine::Runtime rt(cl.runtime);
    rt.scenes().registerScene("showcase", [&rt](const std::string&) { return showcase::makeShowcaseScene(rt); });
    fablorin::Hub hub(rt);
    fablorin::downloadData::registerScene(hub);
    fablorin::downloadData::registerUpdateScene(hub);
    fablorin::downloadData_fromInside::registerScene(hub);
    fablorin::getData::registerScene(hub);
    fablorin::registerPageSide(hub);
    hub.services.soundPlayer = std::make_shared<fablorin::services::EngineSoundPlayer>(rt.audio());
    fablorin::contentInstall::removeStaleStaging(rt.files().dir(engine::Folder::Documents));
    fablorin::services::Services services;
    services.soundBasket = fablorin::soundBasket::module();
    services.soundBasket_demo = fablorin::soundBasket::module(fablorin::soundBasket::demoProfile());
    services.insertTextSet = fablorin::insertTextSet::module();
    services.sounds_target = fablorin::sounds_target::module();
    services.uiCont_trelk = std::make_shared<fablorin::overlay::uiCont_trelk>();
    services.uiCont_trelk_demo = fablorin::overlay::uiCont_trelk_demo();
    services.uiCont = fablorin::overlay::uiCont();
    fablorin::startUp(hub, cl.start, services);
    // Every operation the page side relies on is in place before the first frame.
    const std::vector<std::string> missing = fablorin::missingOps(hub.ops);
    for (const std::string& name : missing) engine::logLine("hub", name + " not installed");
    if (!missing.empty()) return 1;
    fablorin::hostBox::choose(hub, cl.start.narration == "box");

    if (!cl.steps.empty()) {
        engine::Driver driver(rt);
        fablorin::addAppSteps(driver, hub);
        engine::Status s = driver.run(cl.steps);
        if (!s) {
            engine::logLine("driver", s.error());
            return 1;
        }
        if (cl.runtime.headless || driver.quitRequested()) return rt.system().exitCode();
    }
    if (cl.runtime.headless) return 0;
    return rt.run();
}
