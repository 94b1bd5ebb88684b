// Pinch zoom: a touch surface that turns gestures into targets of the
// page's items layer: one finger pans it up and down, two fingers scale it
// by any positive factor, a touch that did not move calls the page's
// map_return. At every lifted finger the vertical target is pulled back
// within a reach set by the page picture's height and the target scale.
// The page moves the layer towards its targets.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "kelpmorBase/shell/handOver.h"
#include "platform/Display.h"

namespace fablorin {

struct Hub;

namespace pinchZoom {

constexpr float kHalfScreen = 400;
constexpr float kReachMargin = 30;

// The gesture state of the surface.
struct Surface {
    bool isFocus = false;
    std::map<int, engine::TouchEvent> previousTouches;  // touch id -> its last event
    int numPreviousTouches = 0;
    std::optional<float> distance;  // between two fingers when the pinch began
    std::optional<float> xScaleOriginal, yScaleOriginal;
    int moveCount = 0;
};

// The first finger in the table other than the event's, and (its x - event x, its y - event y).
std::optional<std::pair<float, float>> calculateDelta(const std::map<int, engine::TouchEvent>& touches,
                                                      const engine::TouchEvent& event);

// Where a released pan target goes: within the reach, or back to it when 30 px or more beyond.
float panReach(float targetY, float firstY, float pictureHeight, float targetYS);

// Publishes calculateDelta on vars as PZ_calculateDelta.
void prepare(Hub& hub, PageVars& vars);

// Installs the listener on the surface; vars.g_items is the layer, pageIn
// among the objects the page picture. The state is returned for the page.
std::shared_ptr<Surface> move(Hub& hub, PageVars& vars, PageFuncs& funcs, const PageObjects& objects,
                              engine::Node& surface);

}  // namespace pinchZoom

}  // namespace fablorin

namespace fablorin {

// The items layer of the pinch zoom: its targets.
struct PinchLayer final : engine::NodeExtension {
    bool gotLimit = false;
    float thisStartGap = 0;  // the layer's y at the last press
    std::optional<float> targetY, targetXS, targetYS;
};

}  // namespace fablorin
