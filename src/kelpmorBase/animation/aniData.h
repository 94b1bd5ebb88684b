// Step tables of the step animator, and the animation state it keeps on
// each object it moves (in the object's StepAnimatorState).
#pragma once
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelpmorBase/services/pose.h"
#include "platform/Display.h"

namespace fablorin {

using AniFn = std::function<void(engine::Node& self)>;

// Corner offsets in the order x1, y1, x2, y2, x3, y3, x4, y4.
using Corners = std::array<float, 8>;

// One eased step. A value not given takes the rest pose: x, y 0 (an offset
// from the rest place, or the point 0 without addXY), r 0, scales 1, alpha 1,
// corners 0, no sound.
struct AniStep {
    std::optional<std::string> e;  // easing code
    std::optional<double> t;       // ms
    std::optional<float> x, y, r, xs, ys, a;
    std::array<std::optional<float>, 8> corners;  // used only on objects with moreXY
    std::optional<int> s;                         // sound id played when the step starts; 0 none
    AniFn ons, onm, one;                          // at the start, every tick, when the time is over
};

// Steps first to last (numbered from 1) played `repeat` times (0: until
// replaced), the first pass after `delay` ms.
struct AniStream {
    int first = 1, last = 1, repeat = 1;
    double delay = 0;
};

// A step table, shared by reference among the objects that play it.
struct AniData {
    std::map<std::string, AniStream> aniStream;
    std::vector<AniStep> steps;  // step n is steps[n - 1]
    const AniStep* step(int n) const {
        return n >= 1 && n <= static_cast<int>(steps.size()) ? &steps[n - 1] : nullptr;
    }
};
using AniDataPtr = std::shared_ptr<AniData>;

// The stream an object plays and the step it is in.
struct AniPlay {
    AniDataPtr moveData;
    int startAni = 1, endAni = 1, turn = 1;
    int repeatAni = 1, repeatTurn = 1;
    double delay = 0;
    bool beganTHave = false;  // the current step has begun
    double beganT = 0;        // whole ms at the step's start
    Pose start;
    Corners startCorners{};
    Pose destin;
    Corners destinCorners{};
    double destinT = 0;
    AniFn onStart, onMove, onEnd;
    bool onStartReady = false;
    unsigned generation = 0;  // counts readyGo calls: a callback may start a new stream mid-tick
};

// The scroll-linked reveal: the hidden pose and window, and the pose computed last.
struct AniReveal {
    Pose hide;
    float followDelay = 0, moreBox = 0, rootGap = 0;
    Pose follow;
};

}  // namespace fablorin
