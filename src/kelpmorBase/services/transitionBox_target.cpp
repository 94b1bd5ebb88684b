/*
 * Turns the step list stored on an object into engine tweens and keeps their handles in the
 * object's TweenBoxState, so the next move can cancel them. move first calls ready, which clears
 * earlier tweens, timers and hooks, then starts all steps at once with their own delays.
 * func_began runs before move returns; func_ended runs from a timer set after it.
 */
#include "kelpmorBase/services/transitionBox_target.h"

#include <string>

#include "platform/Log.h"
#include "platform/Runtime.h"

namespace fablorin {

void transitionBox_target::ready(engine::Node& obj) {
    TweenBoxState& d = obj.ensureExt<TweenBoxState>();
    // The pose is recorded only while no stash exists, so a move that interrupts another does not
    // take a half-moved pose as the first one.
    if (!d.transitionStash) {
        d.transitionStash.emplace();
        d.transitionTimerStash.emplace();
        d.funcStash.emplace();
        d.setFirst(Pose::of(obj));
    }
    cancelAllTransitions_t(obj);
    cancelAllTransitionTimers_t(obj);
    cancelAllFuncs_t(obj);
}

void transitionBox_target::move(engine::Node& obj) {
    ready(obj);
    TweenBoxState& d = obj.ensureExt<TweenBoxState>();
    const engine::NodePtr self = obj.shared_from_this();

    if (d.moveData) {
        // The list is used up: another move needs `moveData` set again, else it only logs a line
        // and runs the hooks.
        const MoveList steps = std::move(*d.moveData);
        d.moveData.reset();
        d.delay_all = 0;
        const std::string stamp = "move_" + std::to_string(static_cast<long long>(rt_.now()));
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const MoveStep& s = steps[i];
            const double t = s.t.value_or(kRestTime);
            const double delay = s.d.value_or(0);
            engine::TweenProps p;
            // Values a step omits are still tweened: corners to 0, or else position to the first
            // pose, scale and alpha to 1, rotation to 0. A "touched" step therefore also brings
            // the object back to its first position.
            if (d.usePath) {
                p.x1 = s.x1.value_or(0), p.y1 = s.y1.value_or(0);
                p.x2 = s.x2.value_or(0), p.y2 = s.y2.value_or(0);
                p.x3 = s.x3.value_or(0), p.y3 = s.y3.value_or(0);
                p.x4 = s.x4.value_or(0), p.y4 = s.y4.value_or(0);
            } else {
                p.x = s.x ? s.x : d.firstX;
                p.y = s.y ? s.y : d.firstY;
                p.xScale = s.xs.value_or(1);
                p.yScale = s.ys.value_or(1);
                p.rotation = s.r.value_or(0);
                p.alpha = s.a.value_or(1);
            }
            // Taken from the last step listed, not the longest, so that step should also finish
            // last. "touched" gives 100 + 100 = 200 ms.
            if (i + 1 == steps.size()) d.delay_all = t + delay;
            engine::TweenOptions o;
            o.time = t;
            o.delay = delay;
            o.easing = s.e.value_or("linear");
            const engine::TweenHandle h = rt_.tweens().to(self, p, std::move(o));
            (*d.transitionStash)[stamp + "_" + std::to_string(i + 1)] = h;
        }
    } else {
        engine::logLine("transitionBox_target", "there are not data for move");
    }

    // Copies: a hook may change the object's fields or move it again.
    const FuncData hooks = d.funcData;
    const double wait = d.delay_all.value_or(0) + kEndedGap;
    if (hooks.func_began) {
        d.funcStash->func_began = hooks.func_began;
        hooks.func_began(obj);
    }
    if (hooks.func_ended) {
        // func_began may have moved the object again, so the state and its stashes are looked up
        // anew.
        TweenBoxState& after = obj.ensureExt<TweenBoxState>();
        if (!after.funcStash) after.funcStash.emplace();
        if (!after.transitionTimerStash) after.transitionTimerStash.emplace();
        after.funcStash->func_ended = hooks.func_ended;
        std::weak_ptr<engine::Node> weak = self;
        auto fn = hooks.func_ended;
        engine::TimerHandle& slot = (*after.transitionTimerStash)["timer_ended"];
        rt_.timers().cancel(slot);  // one set by a move inside func_began
        slot = rt_.timers().after(
            wait,
            [weak, fn] {
                // The callback holds the object weakly and does nothing once it is gone.
                if (auto n = weak.lock()) fn(*n);
            },
            self);
    }
}

void transitionBox_target::cancelAllTransitions(engine::Node& obj) {
    TweenBoxState& d = obj.ensureExt<TweenBoxState>();
    if (d.transitionStash)
        for (const auto& [key, h] : *d.transitionStash) rt_.tweens().cancel(h);
    // An empty stash replaces the old one, so cancelled handles are not cancelled again.
    d.transitionStash = TransitionStash{};
}

void transitionBox_target::cancelAllTransitionTimers_t(engine::Node& obj) {
    TweenBoxState& d = obj.ensureExt<TweenBoxState>();
    if (d.transitionTimerStash)
        for (const auto& [key, h] : *d.transitionTimerStash) rt_.timers().cancel(h);
    d.transitionTimerStash = TransitionTimerStash{};
}

void transitionBox_target::cancelAllTransitionTimers(const engine::TouchEvent& event) {
    if (event.target) cancelAllTransitionTimers_t(*event.target);
}

// Drops only the stored hooks. A pending timer has its own copy of func_ended, so it must be
// cancelled separately, as ready does.
void transitionBox_target::cancelAllFuncs_t(engine::Node& obj) { obj.ensureExt<TweenBoxState>().funcStash = FuncData{}; }

}  // namespace fablorin
