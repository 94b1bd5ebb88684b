// The headless app with the real start-up, page scenes, download scene,
// overlay and popup, a fake narration player, and helpers to touch it as a
// reader does. Content pictures may be missing (they draw transparent); a
// book counts as installed by its marker clip.
#pragma once
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "kelpmorBase/content/downloadData.h"
#include "kelpmorBase/overlay/Overlay.h"
#include "kelpmorBase/shell/bookModel.h"
#include "kelpmorBase/shell/cleanGo.h"
#include "support/frame_fakes.h"
#include "support/shell_fakes.h"

namespace testsupport {

struct OverlayApp {
    HeadlessApp app;
    fablorin::Hub hub{*app.rt};
    std::shared_ptr<FakeNarration> narration = std::make_shared<FakeNarration>(hub);
    fablorin::config::StartOptions options;
    // The overlay's profile; the reading app's unless a test sets another before start.
    fablorin::overlay::Profile profile = fablorin::overlay::liveProfile();

    explicit OverlayApp(const std::string& settingsJson = R"({"page_1":"","dataDownloaded":1})") {
        options.facts.locale = "en";
        writeFile(docs("startJsonCheck.txt"), "1");
        writeFile(docs("jsonDataFile.json"), settingsJson);
        writeFirstContent(app.docs.path());
    }
    ~OverlayApp() { app.rt->scenes().removeAll(); }

    // Starts the app and waits for the home page.
    void start() {
        fablorin::services::Services s;
        s.uiCont_trelk = std::make_shared<fablorin::overlay::uiCont_trelk>(profile);
        s.uiCont_trelk_demo = s.uiCont_trelk;
        s.uiCont = fablorin::overlay::uiCont();
        s.soundBasket = s.soundBasket_demo = s.insertTextSet = s.sounds_target = std::make_shared<FakeModule>();
        fablorin::downloadData::registerScene(hub);
        fablorin::registerPageSide(hub);
        hub.services.narration = narration;
        fablorin::startUp(hub, options, s);
        rt().runUntil([this] { return scene() == "page_1"; }, 600);
        wait(1500);
    }

    engine::Runtime& rt() { return *app.rt; }
    std::string docs(const std::string& name) const { return app.docs.file(name); }
    fablorin::overlay::Overlay& ui() { return static_cast<fablorin::overlay::Overlay&>(*hub.services.ui); }
    fablorin::popCont& pop() { return ui().popup(); }
    engine::Node& layer(const std::string& name) { return *ui().layer.at(name); }
    std::string scene() { return rt().scenes().currentName(); }
    nlohmann::json settings() const { return nlohmann::json::parse(readFile(docs("jsonDataFile.json")), nullptr, false); }

    // Writes the marker clip of book b.
    void install(int b) { writeFile(docs("effect/" + hub.book.bookGaps[b] + "/p3_en_1.mp3"), "x"); }

    void wait(double ms) { rt().advance(ms); }
    void tap(float x, float y) {
        rt().touch(engine::TouchEvent::Phase::Began, x, y);
        wait(50);
        rt().touch(engine::TouchEvent::Phase::Ended, x, y);
        wait(50);
    }
    void drag(float x1, float y1, float x2, float y2) {
        rt().touch(engine::TouchEvent::Phase::Began, x1, y1);
        wait(50);
        rt().touch(engine::TouchEvent::Phase::Moved, (x1 + x2) / 2, (y1 + y2) / 2);
        wait(50);
        rt().touch(engine::TouchEvent::Phase::Moved, x2, y2);
        rt().touch(engine::TouchEvent::Phase::Ended, x2, y2);
        wait(50);
    }
    void back() {
        rt().key("back", engine::KeyEvent::Phase::Down);
        rt().key("back", engine::KeyEvent::Phase::Up);
        wait(20);
    }
    // Taps the centre of an overlay object.
    void tapOn(const std::string& name) {
        const engine::Bounds b = layer(name).contentBounds();
        tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    }
    // Enters a page of an open book as the shelf does, and lets its frame settle.
    void enterBook(int b, int k) {
        fablorin::openBook(hub, b);
        const int page = hub.reading.pageGap + k;
        fablorin::cleanGo(hub, page, page);
        wait(400);
    }
    int page() const { return hub.reading.curPage; }
};

}  // namespace testsupport
