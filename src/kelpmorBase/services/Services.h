// Interfaces of the services that start-up wires and later subsystems fill
// in: the overlay controller and its operations, the popup service, and the
// modules start-up prepares with the hub. The hub holds them; the app binary
// wires placeholders until the real ones exist, tests wire fakes.
#pragma once
#include <memory>
#include <string>

namespace engine {
class Group;
}

namespace fablorin {
struct Hub;
}

namespace fablorin::services {

// The overlay's operations (hub `ui`).
class OverlayUi {
public:
    virtual ~OverlayUi() = default;
    // The exit question; its OK closes the app, its Cancel closes the popup.
    virtual void exit() = 0;
    // The leave-book question; its OK returns to the home page.
    virtual void first_cont() = 0;
    // Opens the book-opening cover.
    virtual void shalve_cover_out() = 0;
    // Shows the menu button group and the away button.
    virtual void showUi() = 0;
    // Closes the bottom bar (its `upDown` becomes "down").
    virtual void bar_down() = 0;
    // `upDown` of the bottom bar's group `group_bar`: "up" while the bar is open, else "down".
    virtual std::string group_bar_upDown() const = 0;
};

// The modal popup service (hub `pop`). A caller sets the hub's `pop_style`,
// `pop_act` and `pop_cancel_act` first; each form points `onKeyEvent_act`.
class PopupService {
public:
    virtual ~PopupService() = default;
    virtual void pop_show() = 0;    // OK and Cancel; back key: `pop_cancel_act`
    virtual void pop_say() = 0;     // no button; back key: `pop_hide`
    virtual void pop_say_ok() = 0;  // one OK; back key: `pop_act`
    virtual void pop_hide() = 0;    // back key: `ui.exit` on page 1, else `ui.first_cont`
};

// The overlay controller (`UC`).
class OverlayController {
public:
    virtual ~OverlayController() = default;
    // Builds the overlay into group, anew at every call; sets the hub's `ui`
    // and `pop` (the popup service).
    virtual void move(Hub& hub, engine::Group& group) = 0;
};

// A module that start-up prepares once with the hub: the narration player
// (`soundBasket`), the per-line style sets (`insertTextSet`) and the effect
// sounds (`sounds_target`). Preparing installs its fields and operations.
class HubModule {
public:
    virtual ~HubModule() = default;
    virtual void prepare(Hub& hub) = 0;
};

// What start-up picks from; the demo variants replace the overlay
// controller and the narration player when `isDemo` is set.
struct Services {
    std::shared_ptr<OverlayController> uiCont_trelk, uiCont_trelk_demo;
    std::shared_ptr<HubModule> soundBasket, soundBasket_demo;
    std::shared_ptr<HubModule> insertTextSet, sounds_target;
};

}  // namespace fablorin::services
