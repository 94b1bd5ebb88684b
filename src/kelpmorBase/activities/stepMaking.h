// Small helpers for writing the activities' step tables.
#pragma once
#include <array>
#include <string>

#include "kelpmorBase/animation/aniData.h"

namespace fablorin::steps {

// A step with its easing and time; every value not set takes the rest pose.
inline AniStep eased(const char* easing, double ms) {
    AniStep s;
    s.e = easing;
    s.t = ms;
    return s;
}

// The same with corner offsets x1, y1 .. x4, y4.
inline AniStep bent(const char* easing, double ms, const std::array<float, 8>& corners) {
    AniStep s = eased(easing, ms);
    for (int i = 0; i < 8; ++i) s.corners[i] = corners[i];
    return s;
}

inline AniStream stream(int first, int last, int repeat = 1, double delay = 0) { return {first, last, repeat, delay}; }

}  // namespace fablorin::steps
