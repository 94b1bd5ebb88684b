// Where an object stands and how it shows: position, rotation, scale and
// alpha, as a value to take from an object, ease and put back.
#pragma once
#include "platform/Display.h"

namespace fablorin {

struct Pose {
    float x = 0, y = 0, rotation = 0, xScale = 1, yScale = 1, alpha = 1;

    static Pose of(const engine::Node& n) { return {n.x, n.y, n.rotation, n.xScale, n.yScale, n.alpha}; }
    void applyTo(engine::Node& n) const {
        n.x = x, n.y = y, n.rotation = rotation;
        n.xScale = xScale, n.yScale = yScale, n.alpha = alpha;
    }
};

}  // namespace fablorin
