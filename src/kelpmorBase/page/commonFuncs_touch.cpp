/*
 * Turns touch events on an object into calls of the hooks stored in its extensions. aniTouch
 * serves animated buttons and drag items, aniTouch_base plain taps with a long push, and
 * aniTouch_base_block swallows touches. All three follow one path: a press takes the focus, moves
 * and the release count only while the object's TouchFocus flag is set, and the release drops it.
 * Each returns true in every case, including for an event without a target.
 */
#include "kelpmorBase/page/commonFuncs_touch.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/animation/aniTouchData.h"
#include "kelpmorBase/services/transitionBox_target.h"
#include "kelpmorBase/animation/stepAnimator.h"
#include "platform/Log.h"
#include "platform/Runtime.h"

namespace fablorin::commonFuncs {

namespace {

// A travel as a reader would write it: whole pixels without a fraction.
std::string travelText(float px) {
    // 52 is written as "52" and 52.5 as "52.5". The upper bound keeps the conversion to long long
    // in range.
    if (px == std::floor(px) && std::fabs(px) < 1e9f) return std::to_string(static_cast<long long>(px));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", px);
    return buf;
}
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

// The input's focus and the isFocus flag must change together, here and in dropFocus, because the
// handlers decide by the flag alone whether a move or release is theirs.
void takeFocus(Hub& hub, const engine::NodePtr& node, TouchFocus& d, int touchId) {
    hub.rt.input().setFocus(node, touchId);
    d.isFocus = true;
}

void dropFocus(Hub& hub, TouchFocus& d, int touchId) {
    hub.rt.input().releaseFocus(touchId);
    d.isFocus = false;
}

// Default press and release animation through the animator, if it still exists.
SelfFn defaultAni(const std::shared_ptr<StepAnimator>& animator, const char* stream) {
    // The returned function is stored with the object, so a strong pointer here would keep the
    // animator alive for as long as the object.
    std::weak_ptr<StepAnimator> weak = animator;
    return [weak, stream](engine::Node& self) {
        if (auto a = weak.lock()) a->readyGo(self, stream);
    };
}
}  // namespace

// Order matters within each phase: the animation comes first on press and release, then the act
// hook, then the force hook, then the caller's sound hooks unless soundBlock is set.
bool aniTouch(Hub& hub, const engine::TouchEvent& e, const std::shared_ptr<StepAnimator>& animator,
              const AniTouchHooks* hooks) {
    if (!e.target) return true;
    engine::Node& obj = *e.target;
    // A hook may remove the object from the display; this reference keeps it and the extensions
    // used below alive until the function returns.
    const engine::NodePtr keep = obj.shared_from_this();
    TouchFocus& dFocus = obj.ensureExt<TouchFocus>();
    AniTouchState& dTouch = obj.ensureExt<AniTouchState>();
    StepAnimatorState& dAnim = obj.ensureExt<StepAnimatorState>();

    if (!hub.reading.touchAvail) {
        engine::logLine("aniTouch", "touch is off : " + obj.name);
        // The touch still ends here: give up the focus and undo the press look.
        if (ends(e.phase) && dFocus.isFocus) {
            dropFocus(hub, dFocus, e.id);
            call(dTouch.endedAni, obj);
        }
        return true;
    }
    if (dAnim.status == AnimatorStatus::None && animator) {
        animator->init(obj);
        animator->follow(obj);
    }
    // An empty buttonCheck marks the first touch. The default animations fill only the hooks left
    // unset, and none are added when haveAni is set.
    if (!dTouch.buttonCheck) {
        dTouch.buttonCheck = 0;
        if (!dTouch.haveAni && animator) {
            if (!dTouch.beganAni) dTouch.beganAni = defaultAni(animator, "beganAni");
            if (!dTouch.endedAni) dTouch.endedAni = defaultAni(animator, "endedAni");
        }
        dTouch.rapidGap = 0;
    }

    switch (e.phase) {
        case Phase::Began: {
            const double now = hub.rt.now();
            bool pass = true;
            // The first press always passes this time check. A press that comes too early leaves
            // gotDelay alone, so it does not lengthen the wait: with a rapidDelay of 300 and
            // presses at 0, 200 and 350 ms, the second is refused and the third passes.
            if (!dTouch.gotDelay) {
                dTouch.gotDelay = now;
            } else {
                dTouch.rapidGap = now - *dTouch.gotDelay;
                pass = dTouch.rapidGap > dTouch.rapidDelay + kClockSlack;
                if (pass) dTouch.gotDelay = now;
            }
            dTouch.rapidCanTouchAgain = pass;
            // Returning before takeFocus means a refused press gains no focus, so it does not
            // start a tap or a drag.
            if (!dTouch.touchAvail || !pass) {
                engine::logLine("aniTouch", "refused : " + obj.name + " rapidGap " + std::to_string(dTouch.rapidGap));
                return true;
            }
            if (hub.ops.click_sound) {
                auto click = hub.ops.click_sound;
                click();
            }
            takeFocus(hub, keep, dFocus, e.id);
            call(dTouch.beganAni, obj);
            dTouch.buttonCheck = 0;
            call(dTouch.beganAct, obj, e);
            call(dTouch.forceBegan, obj, e);
            if (hooks && hooks->began && !dTouch.soundBlock) hooks->began();
            break;
        }
        case Phase::Moved: {
            if (!dFocus.isFocus) break;
            dTouch.buttonCheck = *dTouch.buttonCheck + 1;
            call(dTouch.movedAct, obj, e);
            call(dTouch.forceMove, obj, e);
            // Counts moved events, not pixels: with awayActGap 10, the 11th move triggers it. The
            // focus is dropped before awayAct so that the hook can hand the touch to another
            // object without losing it again here; later events of this touch are then ignored.
            if (*dTouch.buttonCheck > hub.awayActGap && dTouch.awayAct) {
                dropFocus(hub, dFocus, e.id);
                call(dTouch.awayAct, obj, e);
                call(dTouch.endedAni, obj);
            }
            break;
        }
        case Phase::Ended:
        case Phase::Cancelled: {
            if (!dFocus.isFocus) break;
            const bool cancelled = e.phase == Phase::Cancelled;
            call(dTouch.endedAni, obj);
            // With awayActGap 10, nine moves still make a tap, while exactly ten make neither a
            // tap nor an away. A cancelled touch is never a tap, yet a drag item is dropped even
            // then.
            if (!dTouch.dragItem) {
                // A touch with awayActGap or more moved events is no tap.
                if (!cancelled && *dTouch.buttonCheck < hub.awayActGap) call(dTouch.endedAct, obj, e);
            } else if (dTouch.endedAct) {
                // A drag item's release is its drop, whatever the moves.
                engine::logLine("aniTouch", "drag moved " + std::to_string(e.x - e.xStart));
                // Stored before endedAct so the hook can read it. It is signed: a drag from x 100
                // to x 40 gives -60.
                dTouch.eventMoveGap = e.x - e.xStart;
                call(dTouch.endedAct, obj, e);
            }
            // Runs for every release that had the focus, whether or not it counted as a tap, so it
            // suits work that must always be finished.
            call(dTouch.forceEnd, obj, e);
            if (hooks && hooks->ended && !dTouch.soundBlock) hooks->ended();
            dropFocus(hub, dFocus, e.id);
            break;
        }
    }
    return true;
}

// Unlike aniTouch, this judges a tap by horizontal travel rather than by the number of moves, and
// has no guard against rapid presses.
bool aniTouch_base(Hub& hub, const engine::TouchEvent& e) {
    if (!e.target) return true;
    engine::Node& obj = *e.target;
    const engine::NodePtr keep = obj.shared_from_this();
    TapHooks& dTap = obj.ensureExt<TapHooks>();
    TweenBoxState& dTween = obj.ensureExt<TweenBoxState>();
    TouchFocus& dFocus = obj.ensureExt<TouchFocus>();
    engine::Timers& timers = hub.rt.timers();

    switch (e.phase) {
        case Phase::Began: {
            dTap.longPush = false;
            if (!dTween.transitionStash) dTween.transitionStash.emplace();
            // Stops tweens still running on the object, so that they do not work against what
            // touch_began starts.
            hub.TBT.cancelAllTransitions(obj);
            if (timers.isActive(dTap.pressCheck_timerID)) {
                timers.resume(dTap.pressCheck_timerID);
            } else {
                // The press timer is the object's: bound to it, paused between presses.
                std::weak_ptr<engine::Node> weak = keep;
                engine::Runtime& rt = hub.rt;
                dTap.pressCheck_timerID = timers.every(
                    kPressTickMs,
                    [weak, &rt] {
                        auto n = weak.lock();
                        TapHooks* pd = n ? n->ext<TapHooks>() : nullptr;
                        // The longPush flag limits the action to once per press, and it is set
                        // before the action runs. The press must last more than 500 ms.
                        if (!pd || pd->longPush || rt.now() - pd->pressStart <= kLongPushMs + kClockSlack) return;
                        engine::logLine("aniTouch_base", "long push : " + n->name);
                        pd->longPush = true;
                        if (SelfFn f = pd->longPush_act) f(*n);
                    },
                    0, keep);
            }
            call(dTap.touch_began, obj, e);
            dTap.pressStart = hub.rt.now();
            takeFocus(hub, keep, dFocus, e.id);
            break;
        }
        case Phase::Moved:
            if (dFocus.isFocus) call(dTap.touch_move, obj, e);
            break;
        case Phase::Ended:
        case Phase::Cancelled: {
            if (!dFocus.isFocus) break;
            // Without the pause the timer would go on measuring after the release and report a
            // long push with no finger down.
            timers.pause(dTap.pressCheck_timerID);
            // Only sideways travel counts: with a gap of 30, 29 px is a tap and 30 px is away,
            // however far the finger went up or down. touch_away also needs touch_act to be set. A
            // long push does not suppress touch_act; the hook can check longPush itself.
            if (e.phase == Phase::Ended && dTap.touch_act) {
                const float dx = std::fabs(e.x - e.xStart);
                if (dx < hub.aniTouchBaseAvailGap) {
                    call(dTap.touch_act, obj, e);
                } else {
                    engine::logLine("", "aniTouch_base is away with avail gap : " + travelText(dx));
                    call(dTap.touch_away, obj, e);
                }
            }
            dropFocus(hub, dFocus, e.id);
            break;
        }
    }
    return true;
}

// Takes the focus as a button would but runs no hook, so the touch ends here without effect.
bool aniTouch_base_block(Hub& hub, const engine::TouchEvent& e) {
    if (!e.target) return true;
    engine::Node& obj = *e.target;
    TouchFocus& d = obj.ensureExt<TouchFocus>();
    if (e.phase == Phase::Began) {
        takeFocus(hub, obj.shared_from_this(), d, e.id);
    } else if (ends(e.phase) && d.isFocus) {
        engine::logLine("aniTouch_base_block", "blocked : " + obj.name);
        dropFocus(hub, d, e.id);
    }
    return true;
}

}  // namespace fablorin::commonFuncs
