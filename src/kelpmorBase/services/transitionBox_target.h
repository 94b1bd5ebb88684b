// The tween box: plays an object's tween step list (`moveData`) as engine
// tweens and keeps the object's stores of running tweens, timers and hooks,
// so that every new animation first stops what still runs on the object.
//
// Every step drives every property; a field left out takes its rest value:
// t 300 ms, x and y the object's firstX / firstY (left alone when none is
// recorded), xs and ys 1, r 0, a 1, e "linear", d 0, corners 0. All steps
// start at the call of move; d delays each one from that moment.
#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kelpmorBase/services/pose.h"
#include "platform/Timers.h"
#include "platform/Tweens.h"
#include "platform/Display.h"

namespace engine {
class Node;
class Runtime;
struct TouchEvent;
}  // namespace engine

namespace fablorin {

// One step of a tween step list. Absent fields take their rest values.
struct MoveStep {
    std::optional<double> t, d;
    std::optional<float> x, y, xs, ys, r, a;
    std::optional<std::string> e;
    std::optional<float> x1, y1, x2, y2, x3, y3, x4, y4;
};
using MoveList = std::vector<MoveStep>;

// Hooks around every list that move plays. They get the animated object.
struct FuncData {
    std::function<void(engine::Node& self)> func_began, func_ended;
};

using TransitionStash = std::map<std::string, engine::TweenHandle>;
using TransitionTimerStash = std::map<std::string, engine::TimerHandle>;

class transitionBox_target {
public:
    static constexpr double kRestTime = 300;
    static constexpr double kEndedGap = 100;  // func_ended waits t + d of the last step plus this

    explicit transitionBox_target(engine::Runtime& rt) : rt_(rt) {}
    transitionBox_target(const transitionBox_target&) = delete;
    transitionBox_target& operator=(const transitionBox_target&) = delete;

    // Gives the object its stores and records its rest state on first use,
    // then cancels its tweens, timers and hooks.
    void ready(engine::Node& obj);
    // ready, then plays and clears the object's moveData and runs its funcData.
    void move(engine::Node& obj);

    // Stash cancel operations. Each leaves the object an empty store.
    void cancelAllTransitions(engine::Node& obj);
    void cancelAllTransitions_t(engine::Node& obj) { cancelAllTransitions(obj); }
    void cancelAllTransitionTimers_t(engine::Node& obj);
    void cancelAllTransitionTimers(const engine::TouchEvent& event);
    void cancelAllFuncs_t(engine::Node& obj);

private:
    engine::Runtime& rt_;
};

}  // namespace fablorin

namespace fablorin {

// What the tween box keeps on an object it moves. The stashes are absent
// until the object is prepared (by ready or by a touch listener).
struct TweenBoxState final : engine::NodeExtension {
    std::optional<MoveList> moveData;  // the list the next move plays
    FuncData funcData;                 // hooks around every list played
    bool usePath = false;              // steps tween the corner offsets only
    std::optional<TransitionStash> transitionStash;
    std::optional<TransitionTimerStash> transitionTimerStash;
    std::optional<FuncData> funcStash;
    // Rest state, recorded by the first ready or set by the object's owner.
    std::optional<float> firstX, firstY, firstXS, firstYS, firstR, firstA;
    void setFirst(const Pose& rest) {
        firstX = rest.x, firstY = rest.y, firstR = rest.rotation;
        firstXS = rest.xScale, firstYS = rest.yScale, firstA = rest.alpha;
    }
    std::optional<double> delay_all;  // t + d of the last step of the list last played
};

}  // namespace fablorin
