// A headless runtime with its hub and the real page scenes, for driving pages by number.
#pragma once
#include <string>
#include <vector>

#include "kelpmorBase/narration/soundBasket.h"
#include "kelpmorBase/page/pageFrame.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/shell/cleanGo.h"
#include "kelpmorBase/shell/useJson.h"
#include "kelpmorBase/text/insertText.h"
#include "kelpmorBase/text/insertTextSet.h"
#include "scenes/PageScene.h"
#include "support/page_pictures.h"
#include "support/test_support.h"

namespace testsupport {

struct PageApp {
    HeadlessApp app;
    std::vector<std::string> events;  // "<scene> <event>", in order (declared before the hub, which uses it)
    fablorin::Hub hub{*app.rt};

    PageApp() {
        fablorin::PageScenes::install(hub);
        fablorin::installAutoTurn(hub);
        app->scenes().onEvent = [this](const std::string& scene, const std::string& event) {
            events.push_back(scene + " " + event);
        };
    }
    // Pages with text: the page frame, the page text and its set-up, and the narration
    // player in place, text and narration in English.
    void readyForText() {
        fablorin::installPageFrame(hub);
        fablorin::insertText::install(hub);
        fablorin::insertTextSet::module()->prepare(hub);
        fablorin::soundBasket::module()->prepare(hub);
        hub.holdBtn();
        fablorin::useJson::put(hub, "text", "en");
        fablorin::useJson::put(hub, "voice", "en");
    }
    engine::Runtime& rt() { return *app.rt; }
    std::string docs() const { return app.docs.path(); }
    void pictures(const std::vector<int>& pages) { writePagePictures(docs(), pages); }
    void enter(int n) { fablorin::cleanGo(hub, n, n); }
    fablorin::PageScene& page(int n) { return hub.services.pageScenes->instance(n); }
    fablorin::PageObjects& objects(int n) { return page(n).pageObjects(); }
    engine::Scene* scene(int n) { return rt().scenes().getScene("page_" + std::to_string(n)); }
    engine::Group& view(int n) { return *scene(n)->view(); }
    std::string current() { return rt().scenes().currentName(); }
};

}  // namespace testsupport
