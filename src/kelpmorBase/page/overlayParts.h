// Small helpers the overlay's files share: pictures from the app or the
// documents folder, tween step lists, tap actions.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "kelpmorBase/services/transitionBox_target.h"
#include "platform/Display.h"

namespace fablorin {
struct Hub;
}

namespace fablorin::overlay {

// A picture of the app's own resources, centred at (x, y).
std::shared_ptr<engine::Image> appImage(Hub& hub, const std::string& file, float w, float h, float x, float y);
// A picture of the content in the documents folder, centred at (x, y).
std::shared_ptr<engine::Image> docImage(Hub& hub, const std::string& file, float w, float h, float x, float y);
// Plays a step list through the tween box.
void play(Hub& hub, engine::Node& obj, MoveList steps);
// The press pulse of the shared preset "touched".
void pulse(Hub& hub, engine::Node& obj);
// A release action under the shared button listener (finger moved under 100 px sideways).
void onTap(Hub& hub, engine::Node& obj, std::function<void(const engine::TouchEvent&)> act);

}  // namespace fablorin::overlay
