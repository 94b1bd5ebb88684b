// Page pictures: images under the hub's imgDir, with the device's "@2" rule,
// and the rest fields that layout objects carry.
#pragma once
#include <memory>
#include <string>

#include "platform/Display.h"
#include "platform/Files.h"

namespace fablorin {

struct Hub;

namespace pageImage {

// The picture imgDir + file of the content folder, drawn at w x h; a missing
// picture prints a line and stays transparent.
std::shared_ptr<engine::Image> make(Hub& hub, const std::string& file, float w, float h);

// The path of the picture imgDir + file of the content folder, with the device's "@2" rule.
std::string path(Hub& hub, const std::string& file);

// Starts decoding the picture drawn at w x h, ahead of the page that shows it.
void prefetch(Hub& hub, const std::string& file, float w, float h);

// Records the object's rest state as it stands: oldAlpha, oriX, oriY, oriXs, oriYs.
void recordRest(engine::Node& node);

}  // namespace pageImage
}  // namespace fablorin

namespace fablorin {

// Rest alpha, position and scale of a layout object or a picture that stands
// in for one, set once when the object is made.
struct LayoutRest final : engine::NodeExtension {
    std::optional<float> oldAlpha, oriX, oriY, oriXs, oriYs;
};

}  // namespace fablorin
