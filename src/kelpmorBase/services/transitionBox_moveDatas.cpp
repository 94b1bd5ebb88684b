/*
 * Builds the named step lists that transitionBox_target::move turns into tweens. The steps of a
 * list are all started together, so a step follows another only because its delay `d` equals the
 * time the earlier one takes.
 */
#include "kelpmorBase/services/transitionBox_moveDatas.h"

namespace fablorin::transitionBox_moveDatas {

namespace {
// One corner-offset step: every corner given.
MoveStep corners(double t, double d, const char* e, float x1, float y1, float x2, float y2, float x3, float y3,
                 float x4, float y4) {
    MoveStep s;
    s.t = t;
    s.d = d;
    s.e = e;
    s.x1 = x1, s.y1 = y1, s.x2 = x2, s.y2 = y2, s.x3 = x3, s.y3 = y3, s.x4 = x4, s.y4 = y4;
    return s;
}

// Leaves the corners unset; on an object with `usePath`, move reads each as 0, which undoes the
// offsets.
MoveStep cornersBack(double t, double d, const char* e) {
    MoveStep s;
    s.t = t;
    s.d = d;
    s.e = e;
    return s;
}

MoveStep scaled(double t, double d, float scale) {
    MoveStep s;
    s.t = t;
    s.d = d;
    s.xs = scale;
    s.ys = scale;
    s.e = "outQuad";
    return s;
}
}  // namespace

MovePresets presets() {
    MovePresets p;
    // Grows during 0 to 100 ms, shrinks back during 100 to 200 ms.
    p["touched"] = {scaled(100, 0, 1.1f), scaled(100, 100, 1.0f)};
    // Left edge grows, right edge shrinks, both by 2.5 px on each corner; then back.
    p["flipToRight"] = {corners(300, 0, "outInQuad", 2.5f, -2.5f, 2.5f, 2.5f, -2.5f, -2.5f, -2.5f, 2.5f),
                        cornersBack(300, 300, "inOutQuad")};
    // The x offsets of flipToRight with each y sign reversed: the left edge shrinks, the right
    // edge grows.
    p["flipToLeft"] = {corners(300, 0, "outInQuad", 2.5f, 2.5f, 2.5f, -2.5f, -2.5f, 2.5f, -2.5f, -2.5f),
                       cornersBack(300, 300, "inOutQuad")};
    return p;
}

}  // namespace fablorin::transitionBox_moveDatas
