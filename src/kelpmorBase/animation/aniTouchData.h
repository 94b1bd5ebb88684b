// What the touch listeners keep on the objects they serve: the tap and
// long-press hooks, the press and release animation hooks and the focus flag.
// Hooks get the object as `self` and must not capture its shared_ptr (that
// would keep the object alive through its own record).
#pragma once
#include <functional>
#include <optional>

#include "platform/Display.h"
#include "platform/Timers.h"

namespace fablorin {

using SelfFn = std::function<void(engine::Node& self)>;
using TouchHook = std::function<void(engine::Node& self, const engine::TouchEvent& event)>;

// Set while one of the object's touch listeners holds the touch focus.
struct TouchFocus final : engine::NodeExtension {
    bool isFocus = false;
};

// The tap and long-press listener (aniTouch_base).
struct TapHooks final : engine::NodeExtension {
    TouchHook touch_began, touch_move, touch_act, touch_away;
    SelfFn longPush_act;
    bool longPush = false;  // the current press has lasted over 500 ms
    double pressStart = 0;  // clock at the current press
    engine::TimerHandle pressCheck_timerID;
};

// An animated page item (aniTouch).
struct AniTouchState final : engine::NodeExtension {
    bool touchAvail = true;    // false refuses every press
    bool soundBlock = false;   // true: the caller's began and ended hooks are skipped
    double rapidDelay = 1000;  // ms that must pass between accepted presses
    std::optional<double> gotDelay;  // clock at the last press that passed the time test
    double rapidGap = 0;
    bool rapidCanTouchAgain = false;
    std::optional<int> buttonCheck;  // moved events of the current touch; absent before the first event
    bool haveAni = false;            // true: no default press and release animation
    // Press and release animation: absent gets the animator's default; an
    // empty function means none.
    std::optional<SelfFn> beganAni, endedAni;
    TouchHook beganAct, movedAct, endedAct, awayAct;
    TouchHook forceBegan, forceMove, forceEnd;  // spring-drag hooks
    bool dragItem = false;
    float eventMoveGap = 0;  // of a drag item: release x minus start x
};

}  // namespace fablorin
