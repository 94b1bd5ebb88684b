// What the shared page operations need of the step animator: prepare an
// object, start its tick, play one of its animation streams, set its spring
// goals. The animator is bound to the page it serves (its timers live with
// the page).
#pragma once
#include <array>
#include <optional>
#include <string>

#include "kelpmorBase/shell/PageObject.h"
#include "platform/Display.h"

namespace fablorin {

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
        PageObjectData& d = ensurePageData(obj);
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
