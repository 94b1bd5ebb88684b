// Keyframe timelines: the description a page writes, its compiled form, and
// the marks and play state that compiling and playing keep on a group's
// lead item (in its KeyframeState).
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Display.h"

namespace fablorin::flashAniAuto {

// Passes and delay of a sub-animation.
struct AnisMore {
    std::optional<int> r;
    std::optional<double> d;
};

// One keyframe as described; a missing key takes its default when compiled.
struct Keyframe {
    std::optional<double> t;  // ms from the previous keyframe
    std::optional<float> x, y, r, xS, yS, a;
    std::optional<int> s;             // sound when the motion toward it starts
    std::optional<std::string> ani;   // handed to the owner's makeAni
    std::optional<std::string> e;     // ease code of the motion toward it
    std::optional<std::string> key;   // mark name
    std::optional<double> delayAdd;   // wait before a range of the group starts
    std::optional<std::string> anis;  // sub-animation name
    std::optional<AnisMore> anisMore;
    std::optional<int> sameSE;  // 1: the sub-animation is this keyframe alone
};

// One group: its items (the first leads), optional pivot markers (null: the
// item's centre) and tap object, and each item's keyframes.
struct GroupDesc {
    std::vector<engine::NodePtr> items;
    std::optional<std::vector<engine::NodePtr>> centers;
    engine::NodePtr touchThis;
    std::vector<std::vector<Keyframe>> keyframes;
};
using KeyframeDesc = std::vector<GroupDesc>;

// A compiled keyframe: its time from the start of the item's list and its values.
struct CompiledKeyframe {
    double t = 0;
    float x = 0, y = 0, r = 0, xS = 1, yS = 1, a = 1;
    int s = 0;
    std::string ani = "n";
};
// moveAll[g][j][k], numbered from 0 here: group g, item j, keyframe k.
using MoveAll = std::vector<std::vector<std::vector<CompiledKeyframe>>>;

// Entry k - 1 = {k, ease code}.
using EaseList = std::vector<std::pair<int, std::string>>;

// What a group plays next.
struct RangeOrder {
    bool resetPosi = false;
    std::string status_fAA = "play";
    int startAni = 1, endAni = 1;  // startAni 0: follow mode; -1: place mode
    int howRepeat = 1;             // 0: without end
    double delay = 0;
    int gapsI = 0;
    float gapsX = 0, gapsY = 0;
    bool reset = true;
    int data = 1;                             // the group whose keyframes play, from 1
    std::pair<int, double> moveT{0, 500};     // {keyframe, ms}: that motion's own time
    EaseList ease;
};

struct FollowValues {
    std::optional<float> x, y, r, xs, ys, a;
    float speed = 0;
};

// A named sub-animation: its keyframes and the operation that starts it.
struct SubAni {
    std::optional<int> s;
    int e = 0;
    std::function<void()> go;  // empty: none
};

// Marks and play state of a group's lead item.
struct KeyframeLead {
    RangeOrder order;
    std::optional<std::string> status_fAA;  // unset until the first tick or order
    EaseList easingSet;
    std::map<std::string, int> marks;  // key name to keyframe: stream_s, repeat_e, touch_s, ...
    std::optional<double> delayAdd;
    std::weak_ptr<engine::Node> touchThis;
    std::map<std::string, SubAni> anis;
    // Play state.
    int autoTurn = 1;
    std::optional<int> autoCount;
    int autoRepeat = 0;
    std::string delayCheck = "start";
    double delayStartTime = 0;
    std::string delayBeganT;
    double beganT = 0, gapT = 0;
    bool holdMove_fAA = false;
    std::optional<FollowValues> followValues;
    std::function<void()> addFuncs;
    bool repeatFuncDone = false, touchFuncDone = false;

    std::optional<int> mark(const std::string& name) const {
        auto it = marks.find(name);
        return it == marks.end() ? std::nullopt : std::optional<int>(it->second);
    }
};

// One item's current motion.
struct KeyframeMotion {
    float startX = 0, startY = 0, startR = 0, startXS = 1, startYS = 1, startA = 1;
    float destinX = 0, destinY = 0, destinR = 0, destinXS = 0, destinYS = 0, destinA = 0;
    std::function<void(engine::Node& self)> resetting;  // runs when a motion of the item begins
};

}  // namespace fablorin::flashAniAuto

namespace fablorin {

// What a keyframe timeline keeps on an object it moves.
struct KeyframeState final : engine::NodeExtension {
    std::unique_ptr<flashAniAuto::KeyframeLead> keyframeLead;  // on a group's lead item: its marks and play state
    flashAniAuto::KeyframeMotion keyframeMotion;
};

}  // namespace fablorin
