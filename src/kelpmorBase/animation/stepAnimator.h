// What the shared page operations need of the step animator: prepare an
// object, start its tick, play one of its animation streams, set its spring
// goals. The animator is bound to the page it serves (its timers live with
// the page).
#pragma once
#include <array>
#include <optional>
#include <string>

#include "platform/Display.h"
#include "kelpmorBase/animation/aniData.h"
#include "kelpmorBase/animation/aniTouchData.h"
#include "kelpmorBase/services/NameTable.h"

namespace fablorin {

// What the step animator does with an object: nothing yet (not prepared), rests,
// plays a stream of steps, or follows its spring goals.
enum class AnimatorStatus { None, Away, Play, Force };
inline constexpr NameTable<AnimatorStatus, 4> animatorStatusNames{{{{AnimatorStatus::None, ""},
                                                                    {AnimatorStatus::Away, "away"},
                                                                    {AnimatorStatus::Play, "play"},
                                                                    {AnimatorStatus::Force, "force"}}}};

// The step animator's state on an object it animates.
struct StepAnimatorState final : engine::NodeExtension {
    AnimatorStatus status = AnimatorStatus::None;
    // Spring mode: goals, goals in use, speed (share of the distance per
    // tick), the delay before new goals are taken, blocked properties.
    float forceX = 0, forceY = 0, forceR = 0, forceXS = 1, forceYS = 1, forceA = 1;
    float target_forceX = 0, target_forceY = 0, target_forceR = 0, target_forceXS = 1, target_forceYS = 1,
          target_forceA = 1;
    double speed_force = 0.05, delay_force = 0;
    bool blockX = false, blockY = false, blockR = false, blockXS = false, blockYS = false, blockA = false;
    bool delayCheck_force = false;    // the goals in use have been sampled
    double delayCheckTime_force = 0;  // whole ms of that sampling
    // Streams: true makes x and y of steps and start values offsets from firstX, firstY.
    bool addXY = true;
    AniDataPtr aniIn;  // the object's own step table, played by its press and release hooks
    AniPlay aniPlay;   // the stream being played
    bool delayCheck = false;    // the stream's delay has been stamped
    double delayCheckTime = 0;  // whole ms of that stamp
    int ring = 0;               // sound id of the current step
    bool onEndFinish = false;   // the current step's end function has run
    SelfFn resetPos;            // runs when a finite stream ends
    // Px the object may go from its rest place on each side; 0: no limit.
    float leftSpace = 0, rightSpace = 0, topSpace = 0, bottomSpace = 0;
    // Corners: steps move the four path corners; in "force" they bend by
    // pathSpringX or pathSpringY along pathWay ("", "wayX", "wayY").
    bool moreXY = false;
    std::string pathWay;
    float pathSpringX = 0, pathSpringY = 0, pathSpring = 0;
    Corners targetsFromLeft{}, targetsFromRight{}, targetsFromTop{}, targetsFromBottom{};
    Corners smoothCorners{};     // corner goals of the bend, or the goals a scrubber sets
    bool followCorners = false;  // in "force" without a pathWay the corners chase smoothCorners
    float swipeSpeed = 0.3f;     // share of the distance the corners cover per tick
    AniReveal aniReveal;
};

// Values applied at once by init: x and y as offsets from the rest place.
// addXY 0 or 1 switches offsets off or on first (init only); corners need
// a shape, whose path corners not given stay as they are; s sets the sound id.
struct AnimatorSet {
    std::optional<float> x, y, r, xs, ys, a;
    std::optional<int> addXY;
    std::array<std::optional<float>, 8> corners;  // x1, y1, x2, y2, x3, y3, x4, y4
    std::optional<int> s;
};

struct AnimatorInit {
    std::optional<AnimatorSet> set;  // values not given take offset 0, rotation 0, scale 1, alpha 1
    engine::Node* center = nullptr;  // pivot marker: the object turns and scales about it and moves onto it
    bool center_g = false;           // with set: the object is then put at (1000, 1000)
};

// Spring goals for forceCont; a goal not given takes the source's value.
struct ForceOptions {
    std::optional<double> delay, speed;  // default 30 ms and 0.05
    std::optional<float> x, y, r, xs, ys, a;
};

class StepAnimator {
public:
    virtual ~StepAnimator() = default;
    // Makes the object an animated target: its current place becomes its rest
    // place, it gets the default animation data, and its status is set.
    virtual void init(engine::Node& obj) = 0;
    // The same with a pivot marker and values applied at once.
    virtual void init(engine::Node& obj, const AnimatorInit& options) = 0;
    // Starts the object's tick among the page's timers, under its name.
    virtual void follow(engine::Node& obj) = 0;
    // Plays the named stream ("beganAni", "endedAni", "pop", ...) of the object's data.
    virtual void readyGo(engine::Node& obj, const std::string& stream) = 0;
    // The same, starting after delayMs instead of the stream's own delay.
    virtual void readyGo(engine::Node& obj, const std::string& stream, double delayMs) = 0;

    // Sets the spring's delay, speed and goals; the tick takes them over.
    virtual void forceCont(engine::Node& obj, const engine::TouchEvent& source, const ForceOptions& o) {
        StepAnimatorState& d = obj.ensureExt<StepAnimatorState>();
        d.delay_force = o.delay.value_or(30);
        d.speed_force = o.speed.value_or(0.05);
        if (!d.blockX) d.forceX = o.x.value_or(source.x);
        if (!d.blockY) d.forceY = o.y.value_or(source.y);
        if (!d.blockR && o.r) d.forceR = *o.r;
        if (!d.blockXS && o.xs) d.forceXS = *o.xs;
        if (!d.blockYS && o.ys) d.forceYS = *o.ys;
        if (!d.blockA && o.a) d.forceA = *o.a;
    }
};

}  // namespace fablorin
