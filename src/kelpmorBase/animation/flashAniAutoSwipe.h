// A drag scrub over group 1 of a compiled timeline: dragging a pad moves
// items from keyframe to keyframe, one keyframe per thisD px, the items
// chasing the dragged pose by a tenth of the way every tick. A release past
// half a step settles on the keyframe the step heads for, else on the one it
// came from. At the end of the range a step dragged its full length runs
// the caller's continue action.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelpmorBase/animation/keyframeData.h"

namespace fablorin {

struct Hub;

namespace flashAniAutoSwipe {

using flashAniAuto::CompiledKeyframe;
using flashAniAuto::MoveAll;

struct Options {
    std::optional<int> startAni, endAni;  // taken only together; default 1 to the last keyframe
    float thisD = 100;
    bool directChangible = true;  // false: only a gesture's first step moves the target
    std::string swipeDirect = "x";
    float thisReverse = 1;
    std::function<void()> continueAct;
};

struct Pose {
    float x = 0, y = 0, r = 0, xs = 1, ys = 1, a = 1;
};

// The scrub's state: the range, the target and the current step, and each
// item's start, target and chased pose.
struct Scrub {
    std::vector<std::shared_ptr<engine::Node>> items;
    std::vector<std::vector<CompiledKeyframe>> group;  // group 1 of the timeline: [item][keyframe]
    Options options;
    int startSwipeAni = 1, endSwipeAni = 1;
    int thisWay = 1, nextWay = 1, prevWay = 1;
    std::optional<float> t;  // drag distance of the current step
    int changeHowMany = 0;
    bool decided = false;  // a step has set nextWay and prevWay
    // Pad.
    bool checking = false, isFocus = false;
    int checkingNum = 0, wayChangeDelay = 0, way = 0, wayTarget = 0, fromWay = 1;
    float wayStart = 0, wayEnd = 0, startX = 0, startY = 0;
    std::vector<Pose> start;
    std::vector<std::optional<Pose>> destin, add;
};

// Sets up the scrub on the pad; the chase tick is the page timer "chansingID".
std::shared_ptr<Scrub> chaseCont(Hub& hub, std::vector<std::shared_ptr<engine::Node>> chaseItems,
                                 const MoveAll& moveAll, engine::Node& pad, const std::string& label,
                                 Options options = {});

// One chase step of the items (the tick's work).
void chase(Scrub& scrub);

}  // namespace flashAniAutoSwipe

}  // namespace fablorin
