// One launch of the headless app on a documents folder that outlives it, with
// the real start-up, the content scenes and fake overlay services.
#pragma once
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "kelpmorBase/content/downloadData.h"
#include "kelpmorBase/content/downloadData_fromInside.h"
#include "support/shell_fakes.h"

namespace testsupport {

// A page scene as the real ones behave here: its show removes the scene it replaced.
struct PageLike final : engine::Scene {
    explicit PageLike(engine::SceneController& s) : scenes(s) {}
    engine::SceneController& scenes;
    void show(engine::Group&, engine::Phase phase) override {
        const std::string previous = scenes.previousName();
        // Waits for Did, so the replaced scene is still there during the Will phase. The name
        // tests skip a first show, which has no previous scene, and a scene shown again over
        // itself, which would otherwise remove itself.
        if (phase == engine::Phase::Did && !previous.empty() && previous != sceneName()) scenes.removeScene(previous);
    }
};

// Building a Launch only registers scenes; start() runs the app, so a test can change options or
// the overlay in between. A second Launch given the same documents path finds the files the first
// one left there.
struct Launch {
    std::string documents;
    TempDir temp;
    std::unique_ptr<engine::Runtime> rt;
    // Built on *rt, so it must be declared after rt and go before it.
    std::unique_ptr<fablorin::Hub> hub;
    std::shared_ptr<FakeOverlay> overlay = std::make_shared<FakeOverlay>();
    fablorin::config::StartOptions options;

    Launch(std::string docs, const std::string& server, fablorin::downloadData::Options download = {},
           fablorin::downloadData_fromInside::Options inside = {})
        : documents(std::move(docs)) {
        engine::RuntimeOptions o;
        o.headless = true;
        o.resourceDir = FABLORIN_RESOURCE_DIR;
        o.documentsDir = documents;
        o.temporaryDir = temp.path();
        rt = std::make_unique<engine::Runtime>(o);
        hub = std::make_unique<fablorin::Hub>(*rt);
        fablorin::downloadData::registerScene(*hub, download);
        fablorin::downloadData::registerUpdateScene(*hub, download);
        fablorin::downloadData_fromInside::registerScene(*hub, inside);
        // These factories keep this, so the Launch must stay at one address; its unique_ptr
        // members already rule out copying.
        for (const char* page : {"page_1", "page_2", "page_797"})
            rt->scenes().registerScene(page, [this](const std::string&) { return std::make_unique<PageLike>(rt->scenes()); });
        options.facts.locale = "en";
        options.server = server;
    }
    // Drops the hub while overlay and options still exist; by member order alone they would go
    // before it.
    ~Launch() { hub.reset(); }

    void start() {
        fablorin::services::Services s;
        s.uiCont_trelk = overlay;
        s.uiCont_trelk_demo = overlay;
        // The four slots share one FakeModule.
        s.soundBasket = s.soundBasket_demo = s.insertTextSet = s.sounds_target = std::make_shared<FakeModule>();
        fablorin::registerPageSide(*hub);
        fablorin::startUp(*hub, options, s);
    }
    std::string scene() const { return rt->scenes().currentName(); }
    std::string docs(const std::string& name) const { return documents + "/" + name; }
    bool has(const std::string& name) const { return engine::Files::existsAt(docs(name)); }
    // With exceptions off, text that is not valid JSON gives a discarded value instead of
    // throwing.
    nlohmann::json settings() const { return nlohmann::json::parse(readFile(docs("jsonDataFile.json")), nullptr, false); }
    // An empty result can mean no such object, an object that is not a Text, or a Text that is
    // empty.
    std::string text(const std::string& name) const {
        auto t = std::dynamic_pointer_cast<engine::Text>(rt->stage().findByName(name, true));
        return t ? t->text() : std::string();
    }
    bool runUntil(const std::function<bool()>& pred, long frames = 3000) { return rt->runUntil(pred, frames); }
};

}  // namespace testsupport
