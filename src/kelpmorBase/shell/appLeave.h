// The exit operations and the back key. One key listener runs whatever the
// hub's `onKeyEvent_act` holds when the back key is released; whoever is in
// front points it at a new action.
#pragma once

namespace engine {
struct KeyEvent;
}

namespace fablorin {

struct Hub;

// Ends the process at once, without any clean-up.
void app_away(Hub& hub);
// Asks the system to close the app.
void app_leave(Hub& hub);
void app_leave_toMain(Hub& hub);
void goBack_toMain(Hub& hub);
// The exit question (OK and Cancel). Before the popup service exists it does nothing.
void app_leave_check(Hub& hub);
// "exit_just" and "exit_restart": a message with one OK that closes the app.
void app_leave_check_just(Hub& hub);
void app_leave_check_restart(Hub& hub);

// The back key's release runs `onKeyEvent_act` and is consumed; every other
// key event is left to the system.
bool onKeyEvent(Hub& hub, const engine::KeyEvent& event);

// Points the back key at the exit question and attaches the key listener.
void installExit(Hub& hub);

}  // namespace fablorin
