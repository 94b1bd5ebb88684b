/*
 * Creates placed pictures, starts tweens and attaches tap actions for the overlay. Pictures are
 * made without a parent, so the caller must insert them.
 */
#include "kelpmorBase/page/overlayParts.h"

#include <utility>

#include "kelpmorBase/page/commonFuncs_touch.h"
#include "kelpmorBase/page/pageFrame.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/animation/aniTouchData.h"
#include "kelpmorBase/services/transitionBox_target.h"

namespace fablorin::overlay {
namespace {

std::shared_ptr<engine::Image> placed(const std::string& path, float w, float h, float x, float y) {
    auto img = engine::newImageRect(nullptr, path, w, h);
    img->x = x;
    img->y = y;
    return img;
}

}  // namespace

std::shared_ptr<engine::Image> appImage(Hub& hub, const std::string& file, float w, float h, float x, float y) {
    return placed(hub.rt.files().path(file, engine::Folder::Resource), w, h, x, y);
}

std::shared_ptr<engine::Image> docImage(Hub& hub, const std::string& file, float w, float h, float x, float y) {
    return placed(contentPath(hub, file), w, h, x, y);
}

void play(Hub& hub, engine::Node& obj, MoveList steps) {
    // The steps must be stored before the call, since move gets nothing but the object.
    obj.ensureExt<TweenBoxState>().moveData = std::move(steps);
    hub.TBT.move(obj);
}

// The list is passed by value, so the preset itself stays intact for the next pulse.
void pulse(Hub& hub, engine::Node& obj) { play(hub, obj, hub.moveData["touched"]); }

void onTap(Hub& hub, engine::Node& obj, std::function<void(const engine::TouchEvent&)> act) {
    TapHooks& d = obj.ensureExt<TapHooks>();
    // Read before the action is replaced. A second onTap on the same object then swaps the action
    // without adding another listener, which would handle each touch twice.
    const bool listening = static_cast<bool>(d.touch_act);
    d.touch_act = [act = std::move(act)](engine::Node&, const engine::TouchEvent& e) { act(e); };
    if (!listening) obj.addTouchListener([&hub](const engine::TouchEvent& e) { return CF::aniTouch_base(hub, e); });
}

}  // namespace fablorin::overlay
