// Fakes of the overlay, its operations and the popup service, shaped as the
// app relies on them, and a headless app that runs the real start-up pass.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "appScenes.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/shell/appLeave.h"
#include "kelpmorBase/shell/startUp.h"
#include "platform/Log.h"
#include "support/test_support.h"

namespace testsupport {

// Popup fake that keeps the hub's key action in step with what is on screen. Each way of showing a
// popup replaces `onKeyEvent_act`, and hiding it puts back an action that fits the current page. A
// test can therefore call `onKeyEvent_act` at any point after a show or hide and get the matching
// reaction.
struct FakePopup final : fablorin::services::PopupService {
    explicit FakePopup(fablorin::Hub& h) : hub(h) {}
    fablorin::Hub& hub;
    bool open = false;
    std::string form, style;  // form: "show", "say", "say_ok"
    std::vector<std::string> shown;  // style of every popup shown, in order

    // The style is copied from the hub at the moment of showing, so the caller has to set
    // `pop_style` first; changing it afterwards does not alter `style` or the entry in `shown`.
    void showAs(const char* f) {
        open = true;
        form = f;
        style = hub.overlay.pop_style;
        shown.push_back(style);
    }
    void pop_show() override {
        showAs("show");
        // The key gets its own copy of the cancel action. That action must be set before this
        // call, and `pressCancel` clearing the hub's slot later does not empty the key's copy.
        hub.ops.onKeyEvent_act = hub.ops.pop_cancel_act;
    }
    void pop_say() override {
        showAs("say");
        hub.ops.onKeyEvent_act = [this] { pop_hide(); };
    }
    void pop_say_ok() override {
        showAs("say_ok");
        hub.ops.onKeyEvent_act = hub.ops.pop_act;
    }
    void pop_hide() override;
    // The buttons run their action once and clear it; they do not close the popup.
    void pressOk() {
        // The slot is emptied before the action runs, because the action may open another popup
        // and fill the slot again; clearing it afterwards would wipe the new action. A second
        // press with nothing new set does nothing.
        auto act = std::move(hub.ops.pop_act);
        hub.ops.pop_act = nullptr;
        if (act) act();
    }
    void pressCancel() {
        auto act = std::move(hub.ops.pop_cancel_act);
        hub.ops.pop_cancel_act = nullptr;
        if (act) act();
    }
};

struct FakeUi final : fablorin::services::OverlayUi {
    explicit FakeUi(fablorin::Hub& h) : hub(h) {}
    fablorin::Hub& hub;
    int wentHome = 0, coverOut = 0, shown = 0, barDowns = 0;

    // Style and both button actions are filled in before `pop_show`, which reads the style and
    // copies the cancel action as it runs.
    void exit() override {
        hub.overlay.pop_style = "alert_exit";
        hub.ops.pop_act = [this] { fablorin::app_leave_toMain(hub); };
        hub.ops.pop_cancel_act = [this] { hub.services.pop->pop_hide(); };
        hub.services.pop->pop_show();
    }
    void first_cont() override {
        hub.overlay.pop_style = "alert_firstPage";
        hub.ops.pop_act = [this] { ++wentHome; };
        hub.ops.pop_cancel_act = [this] { hub.services.pop->pop_hide(); };
        hub.services.pop->pop_show();
    }
    void shalve_cover_out() override { ++coverOut; }
    void showUi() override { ++shown; }
    void bar_down() override {
        ++barDowns;
        group_bar.upDown = fablorin::services::BarPlace::Down;
    }
    int prepared = 0;
    void prepare() override { ++prepared; }
    int autoPlays = 0;
    void readStyle_3_act() override { ++autoPlays; }
    void close_cont() override {
        hub.overlay.pop_style = "alert_lastPage";
        hub.ops.pop_act = [this] { hub.services.pop->pop_hide(); };
        hub.ops.pop_cancel_act = [this] { hub.services.pop->pop_hide(); };
        hub.services.pop->pop_show();
    }
};

// The page is looked at when the popup closes, not when the key is pressed: on page 1 the key will
// ask about leaving, on page 5 it will call `first_cont`. The stored action holds a plain pointer,
// so it is only good while that overlay object lives.
inline void FakePopup::pop_hide() {
    open = false;
    auto* ui = hub.services.ui.get();
    if (hub.reading.curPage == 1) hub.ops.onKeyEvent_act = [ui] { ui->exit(); };
    else hub.ops.onKeyEvent_act = [ui] { ui->first_cont(); };
}

// Each `move` makes a new pair of fakes, shared between the hub and this object so a test can read
// what the hub's calls did. `ui` and `pop` are null until the first `move`, and their counts start
// again at zero with each one, while `builds` keeps counting.
struct FakeOverlay final : fablorin::services::OverlayController {
    int builds = 0;
    std::shared_ptr<FakeUi> ui;
    std::shared_ptr<FakePopup> pop;
    void move(fablorin::Hub& hub, engine::Group& group) override {
        ++builds;
        ui = std::make_shared<FakeUi>(hub);
        pop = std::make_shared<FakePopup>(hub);
        hub.services.ui = ui;
        hub.services.pop = pop;
        engine::newGroup(&group)->name = "overlay";
    }
};

struct FakeModule final : fablorin::services::HubModule {
    int prepared = 0;
    void prepare(fablorin::Hub&) override { ++prepared; }
};

// A scene that only records that it was shown.
struct NamedScene final : engine::Scene {};

inline void registerScenes(engine::Runtime& rt, const std::vector<std::string>& names) {
    for (const auto& n : names)
        rt.scenes().registerScene(n, [](const std::string&) { return std::make_unique<NamedScene>(); });
}

// A headless runtime, its hub and fake services, for driving the real start-up.
struct ShellApp {
    // Declared before the hub, which is built on its runtime; members go in reverse order, so the
    // hub is destroyed while the runtime still exists.
    HeadlessApp app;
    fablorin::Hub hub{*app.rt};
    // Full and demo versions are separate objects, so their counts tell which of the two a
    // start-up used.
    std::shared_ptr<FakeOverlay> overlay = std::make_shared<FakeOverlay>();
    std::shared_ptr<FakeOverlay> demoOverlay = std::make_shared<FakeOverlay>();
    std::shared_ptr<FakeModule> narration = std::make_shared<FakeModule>();
    std::shared_ptr<FakeModule> demoNarration = std::make_shared<FakeModule>();
    fablorin::config::StartOptions options;

    // A fixed locale to start from; a test may change `options` until it calls `start`, which
    // hands them over.
    ShellApp() { options.facts.locale = "en"; }
    engine::Runtime& rt() { return *app.rt; }
    std::string docs(const std::string& name) const { return app.docs.file(name); }
    // `ui` and `pop` are not filled here: they come into being when an overlay's `move` runs.
    fablorin::services::Services services() {
        fablorin::services::Services s;
        s.uiCont_trelk = overlay;
        s.uiCont_trelk_demo = demoOverlay;
        s.soundBasket = narration;
        s.soundBasket_demo = demoNarration;
        s.insertTextSet = std::make_shared<FakeModule>();
        s.sounds_target = std::make_shared<FakeModule>();
        return s;
    }
    void start() {
        fablorin::registerPageSide(hub);
        fablorin::startUp(hub, options, services());
    }
    // A settings file and marker as an earlier run left them.
    void earlierRun(const std::string& settingsJson) {
        // Both files have to be in place before `start` for the start-up to find them.
        writeFile(docs("startJsonCheck.txt"), "1");
        writeFile(docs("jsonDataFile.json"), settingsJson);
    }
    void firstContent() { writeFirstContent(app.docs.path()); }
};

}  // namespace testsupport
