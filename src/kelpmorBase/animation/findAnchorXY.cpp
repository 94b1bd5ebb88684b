/*
 * Puts the turning point of an object at a marker, either by shifting the object's anchor or by
 * wrapping the marker in a group whose pivot lies there. Both ways hide the marker.
 */
#include "kelpmorBase/animation/findAnchorXY.h"

#include "platform/Log.h"

namespace fablorin::findAnchorXY {

namespace {
constexpr float kMarkerReach = 2000;

std::shared_ptr<engine::Rect> hiddenMarker(engine::Group& g, float x, float y) {
    auto r = engine::newRect(&g, x, y, 10, 10);
    r->isVisible = false;
    return r;
}
}  // namespace

void findAnchor(engine::Node& marker, engine::Node& object) {
    const engine::Bounds box = object.localBox();
    const float w = box.width(), h = box.height();
    if (w <= 0 || h <= 0) {
        engine::logLine("findAnchor", "no size : " + object.name);
    } else {
        // Counts from the middle: an object 200 wide at x = 300 with its marker at 350 gets 0.5 +
        // 50 / 200 = 0.75. Both positions must be in the same coordinates.
        object.anchorX = 0.5f + (marker.x - object.x) / w;
        object.anchorY = 0.5f + (marker.y - object.y) / h;
    }
    marker.isVisible = false;
}

std::shared_ptr<engine::Group> findAnchor_g(engine::Node& marker) {
    // Keeps the marker alive while it changes parents; its index is read before it leaves.
    const engine::NodePtr keep = marker.shared_from_this();
    engine::Group* parent = marker.parent();
    const std::size_t index = parent ? parent->indexOf(&marker) : 0;

    auto g = engine::newGroup();
    const float mx = marker.x, my = marker.y;
    PivotMarkers& d = marker.ensureExt<PivotMarkers>();
    auto up = hiddenMarker(*g, mx, my - kMarkerReach);
    auto down = hiddenMarker(*g, mx, my + kMarkerReach);
    auto left = hiddenMarker(*g, mx - kMarkerReach, my);
    auto right = hiddenMarker(*g, mx + kMarkerReach, my);
    d.up = up, d.down = down, d.left = left, d.right = right;
    marker.isVisible = false;
    g->insert(keep);
    if (parent) parent->insert(index, g);
    g->pivot = {mx, my};
    g->x = mx;
    g->y = my;
    return g;
}

}  // namespace fablorin::findAnchorXY
