// Turning and scaling objects about a pivot marker (a page object named like
// the object with "c" appended).
#pragma once
#include <memory>

#include "platform/Display.h"

namespace fablorin::findAnchorXY {

// Moves the object's anchor onto the marker and hides the marker. The
// object's x, y stay, so it is drawn shifted by width x (anchorX - 0.5) and
// height x (anchorY - 0.5) until its owner moves it onto the marker.
void findAnchor(engine::Node& marker, engine::Node& object);

// Moves the (hidden) marker into a new group that turns and scales about the
// marker's place, in the marker's former parent and place in it. Returns the group.
std::shared_ptr<engine::Group> findAnchor_g(engine::Node& marker);

}  // namespace fablorin::findAnchorXY

namespace fablorin {

// The four far-out marker rectangles of the last group made about this
// object (groupsMake, findAnchor_g).
struct PivotMarkers final : engine::NodeExtension {
    std::weak_ptr<engine::Rect> up, down, left, right;
};

}  // namespace fablorin
