#include "kelpmorBase/shell/appLeave.h"

#include "kelpmorBase/shell/Hub.h"
#include "platform/Log.h"

namespace fablorin {
namespace {

// The popup service, or null with a line: before the overlay is built (the
// curtain, the first download) there is none, and nothing is asked.
services::PopupService* popupOrSay(Hub& hub, const char* who) {
    if (!hub.services.pop) engine::logLine(who, "no popup service before the overlay: nothing asked");
    return hub.services.pop.get();
}

void exitMessage(Hub& hub, const char* style, const char* who) {
    services::PopupService* pop = popupOrSay(hub, who);
    if (!pop) return;
    hub.overlay.pop_style = style;
    hub.ops.pop_act = [&hub] { app_leave(hub); };
    pop->pop_say_ok();
}

}  // namespace

void app_away(Hub& hub) { hub.rt.system().exitNow(0); }

void app_leave(Hub& hub) { hub.rt.system().requestClose(); }

void app_leave_toMain(Hub& hub) { app_leave(hub); }

void goBack_toMain(Hub& hub) { app_leave(hub); }

void app_leave_check(Hub& hub) {
    services::PopupService* pop = popupOrSay(hub, "app_leave_check");
    if (!pop) return;
    hub.overlay.pop_style = "alert_exit";
    hub.ops.pop_act = [&hub] { app_leave(hub); };
    hub.ops.pop_cancel_act = [&hub] {
        if (hub.services.pop) hub.services.pop->pop_hide();
    };
    pop->pop_show();
}

void app_leave_check_just(Hub& hub) { exitMessage(hub, "exit_just", "app_leave_check_just"); }

void app_leave_check_restart(Hub& hub) { exitMessage(hub, "exit_restart", "app_leave_check_restart"); }

bool onKeyEvent(Hub& hub, const engine::KeyEvent& event) {
    if (event.keyName != "back" || event.phase != engine::KeyEvent::Phase::Up) return false;
    // While the cover closes toward another screen, no question of this one is asked.
    if (hub.rt.timers().isActive(hub.timerStash.get("goPageID"))) {
        engine::logLine("onKeyEvent", "back during a change of screen: nothing asked");
        return true;
    }
    // A copy: the action may point the field elsewhere while it runs.
    std::function<void()> act = hub.ops.onKeyEvent_act.function();
    if (act) act();
    return true;
}

void installExit(Hub& hub) {
    hub.ops.onKeyEvent_act = [&hub] { app_leave_check(hub); };
    if (hub.keyListener) hub.rt.input().removeListener(hub.keyListener);
    hub.keyListener = hub.rt.input().addKeyListener([&hub](const engine::KeyEvent& e) { return onKeyEvent(hub, e); });
}

}  // namespace fablorin
