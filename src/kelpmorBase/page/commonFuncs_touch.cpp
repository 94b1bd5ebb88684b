#include "kelpmorBase/page/commonFuncs_touch.h"

#include <cmath>
#include <string>

#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/shell/PageObject.h"
#include "kelpmorBase/animation/stepAnimator.h"
#include "platform/Log.h"
#include "platform/Runtime.h"

namespace fablorin::commonFuncs {

namespace {
using Phase = engine::TouchEvent::Phase;

constexpr double kLongPushMs = 500;
constexpr double kPressTickMs = 10;
constexpr double kClockSlack = 1e-6;  // frame times carry rounding

// Hooks are copied before the call: a hook may replace itself.
void call(TouchHook h, engine::Node& self, const engine::TouchEvent& e) {
    if (h) h(self, e);
}
void call(const std::optional<SelfFn>& h, engine::Node& self) {
    if (h && *h) {
        SelfFn f = *h;
        f(self);
    }
}

bool ends(Phase p) { return p == Phase::Ended || p == Phase::Cancelled; }

void takeFocus(Hub& hub, const engine::NodePtr& node, PageObjectData& d, int touchId) {
    hub.rt.input().setFocus(node, touchId);
    d.isFocus = true;
}

void dropFocus(Hub& hub, PageObjectData& d, int touchId) {
    hub.rt.input().releaseFocus(touchId);
    d.isFocus = false;
}

// Default press and release animation through the animator, if it still exists.
SelfFn defaultAni(const std::shared_ptr<StepAnimator>& animator, const char* stream) {
    std::weak_ptr<StepAnimator> weak = animator;
    return [weak, stream](engine::Node& self) {
        if (auto a = weak.lock()) a->readyGo(self, stream);
    };
}
}  // namespace

bool aniTouch(Hub& hub, const engine::TouchEvent& e, const std::shared_ptr<StepAnimator>& animator,
              const AniTouchHooks* hooks) {
    if (!e.target) return true;
    engine::Node& obj = *e.target;
    const engine::NodePtr keep = obj.shared_from_this();
    PageObjectData& d = ensurePageData(obj);

    if (!hub.touchAvail) {
        engine::logLine("aniTouch", "touch is off : " + obj.name);
        // The touch still ends here: give up the focus and undo the press look.
        if (ends(e.phase) && d.isFocus) {
            dropFocus(hub, d, e.id);
            call(d.endedAni, obj);
        }
        return true;
    }
    if (d.status.empty() && animator) {
        animator->init(obj);
        animator->follow(obj);
    }
    if (!d.buttonCheck) {
        d.buttonCheck = 0;
        if (!d.haveAni && animator) {
            if (!d.beganAni) d.beganAni = defaultAni(animator, "beganAni");
            if (!d.endedAni) d.endedAni = defaultAni(animator, "endedAni");
        }
        d.rapidGap = 0;
    }

    switch (e.phase) {
        case Phase::Began: {
            const double now = hub.rt.now();
            bool pass = true;
            if (!d.gotDelay) {
                d.gotDelay = now;
            } else {
                d.rapidGap = now - *d.gotDelay;
                pass = d.rapidGap > d.rapidDelay + kClockSlack;
                if (pass) d.gotDelay = now;
            }
            d.rapidCanTouchAgain = pass;
            if (!d.touchAvail || !pass) {
                engine::logLine("aniTouch", "refused : " + obj.name + " rapidGap " + std::to_string(d.rapidGap));
                return true;
            }
            if (hub.click_sound) {
                auto click = hub.click_sound;
                click();
            }
            takeFocus(hub, keep, d, e.id);
            call(d.beganAni, obj);
            d.buttonCheck = 0;
            call(d.beganAct, obj, e);
            call(d.forceBegan, obj, e);
            if (hooks && hooks->began && !d.soundBlock) hooks->began();
            break;
        }
        case Phase::Moved: {
            if (!d.isFocus) break;
            d.buttonCheck = *d.buttonCheck + 1;
            call(d.movedAct, obj, e);
            call(d.forceMove, obj, e);
            if (*d.buttonCheck > hub.awayActGap && d.awayAct) {
                dropFocus(hub, d, e.id);
                call(d.awayAct, obj, e);
                call(d.endedAni, obj);
            }
            break;
        }
        case Phase::Ended:
        case Phase::Cancelled: {
            if (!d.isFocus) break;
            const bool cancelled = e.phase == Phase::Cancelled;
            call(d.endedAni, obj);
            if (!d.dragItem) {
                // A touch with awayActGap or more moved events is no tap.
                if (!cancelled && *d.buttonCheck < hub.awayActGap) call(d.endedAct, obj, e);
            } else if (d.endedAct) {
                // A drag item's release is its drop, whatever the moves.
                engine::logLine("aniTouch", "drag moved " + std::to_string(e.x - e.xStart));
                d.eventMoveGap = e.x - e.xStart;
                call(d.endedAct, obj, e);
            }
            call(d.forceEnd, obj, e);
            if (hooks && hooks->ended && !d.soundBlock) hooks->ended();
            dropFocus(hub, d, e.id);
            break;
        }
    }
    return true;
}

bool aniTouch_base(Hub& hub, const engine::TouchEvent& e) {
    if (!e.target) return true;
    engine::Node& obj = *e.target;
    const engine::NodePtr keep = obj.shared_from_this();
    PageObjectData& d = ensurePageData(obj);
    engine::Timers& timers = hub.rt.timers();

    switch (e.phase) {
        case Phase::Began: {
            d.longPush = false;
            if (!d.transitionStash) d.transitionStash.emplace();
            hub.TBT.cancelAllTransitions(obj);
            if (timers.isActive(d.pressCheck_timerID)) {
                timers.resume(d.pressCheck_timerID);
            } else {
                // The press timer is the object's: bound to it, paused between presses.
                std::weak_ptr<engine::Node> weak = keep;
                engine::Runtime& rt = hub.rt;
                d.pressCheck_timerID = timers.every(
                    kPressTickMs,
                    [weak, &rt] {
                        auto n = weak.lock();
                        PageObjectData* pd = n ? pageData(*n) : nullptr;
                        if (!pd || pd->longPush || rt.now() - pd->pressStart <= kLongPushMs + kClockSlack) return;
                        engine::logLine("aniTouch_base", "long push : " + n->name);
                        pd->longPush = true;
                        if (SelfFn f = pd->longPush_act) f(*n);
                    },
                    0, keep);
            }
            call(d.touch_began, obj, e);
            d.pressStart = hub.rt.now();
            takeFocus(hub, keep, d, e.id);
            break;
        }
        case Phase::Moved:
            if (d.isFocus) call(d.touch_move, obj, e);
            break;
        case Phase::Ended:
        case Phase::Cancelled: {
            if (!d.isFocus) break;
            timers.pause(d.pressCheck_timerID);
            if (e.phase == Phase::Ended && d.touch_act) {
                const float dx = std::fabs(e.x - e.xStart);
                if (dx < hub.aniTouchBaseAvailGap) {
                    call(d.touch_act, obj, e);
                } else {
                    engine::logLine("aniTouch_base", "away : " + std::to_string(dx));
                    call(d.touch_away, obj, e);
                }
            }
            dropFocus(hub, d, e.id);
            break;
        }
    }
    return true;
}

bool aniTouch_base_block(Hub& hub, const engine::TouchEvent& e) {
    if (!e.target) return true;
    engine::Node& obj = *e.target;
    PageObjectData& d = ensurePageData(obj);
    if (e.phase == Phase::Began) {
        takeFocus(hub, obj.shared_from_this(), d, e.id);
    } else if (ends(e.phase) && d.isFocus) {
        engine::logLine("aniTouch_base_block", "blocked : " + obj.name);
        dropFocus(hub, d, e.id);
    }
    return true;
}

}  // namespace fablorin::commonFuncs
