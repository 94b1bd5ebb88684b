// The shared touch listeners. Each consumes every event it receives, takes
// the touch focus at an accepted press and gives it up at the end of the
// touch, whatever else happens; a cancelled touch runs no tap action.
// Object hooks live in the object's touch records (aniTouchData.h) and run only when set.
#pragma once
#include <functional>
#include <memory>

#include "platform/Display.h"

namespace fablorin {

struct Hub;
class StepAnimator;

namespace commonFuncs {

// The caller's own press and release hooks (skipped for objects with soundBlock).
struct AniTouchHooks {
    std::function<void()> began, ended;
};

// Animated page items: time-tested press with click sound and press
// animation, moved-event count (tap or drag), release animation and action.
// The default press and release animations hold the animator weakly.
bool aniTouch(Hub& hub, const engine::TouchEvent& event, const std::shared_ptr<StepAnimator>& animator,
              const AniTouchHooks* hooks = nullptr);

// Buttons and panels: stops the object's tweens at the press, long-press
// action after 500 ms, tap action on release unless slid 100 px sideways.
bool aniTouch_base(Hub& hub, const engine::TouchEvent& event);

// Swallows touches.
bool aniTouch_base_block(Hub& hub, const engine::TouchEvent& event);

}  // namespace commonFuncs

namespace CF = commonFuncs;

}  // namespace fablorin
