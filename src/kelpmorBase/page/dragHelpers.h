// Dragging page items. `planet_drag` makes an object glide after the finger
// through the step animator's spring, keeping the point where it was
// grabbed. `dragItems` sets up a matching exercise: each item is a nearly
// transparent cover over a visible box; dragging the cover carries the box
// and one of the page's text groups. Dropped on its own target the item
// springs onto it, a mark shows there, its sentence is read and it takes no
// more touches; dropped anywhere else it springs home. Outside read by
// myself the items start on their targets and cannot be dragged.
#pragma once
#include <memory>
#include <vector>

#include "kelpmorBase/shell/handOver.h"
#include "platform/Display.h"

namespace fablorin {

struct Hub;
class StepAnimator;

// What a page hands to dragItems.
struct dragData {
    std::vector<engine::NodePtr> hitTest_box;      // the visible boxes, one per item
    std::vector<engine::NodePtr> hitTest_targets;  // target i belongs to item i
    std::vector<int> hitTest_text;                 // [i - 1]: the sentence read when item i lands
    int before_group_howMany = 0;  // item i carries the page object "ani_" + (i + this) + "G"
    std::vector<std::shared_ptr<engine::Rect>> hitTest_box_cover;  // filled: [i - 1] is item i's cover
};

namespace commonFuncs {

// Sets the object's spring hooks for aniTouch: at the press it stops and
// notes the grab offset, every move sets the spring's goal to the finger
// plus that offset (taken over after 30 ms, 0.3 of the distance per tick).
// After the release the object settles at the last goal.
void planet_drag(const std::shared_ptr<StepAnimator>& animator, engine::Node& object);

// Installs drag_prepare, drag_prepare_all, hitTest_box_cover_make(s),
// hitTest_box_cover_follow and check_answer in funcs and runs them. The page
// supplies the text groups in pageObjects, funcs.call_ment and the groups
// g_textBox and g_emitter.
void dragItems(Hub& hub, PageVars& vars, PageFuncs& funcs, PageObjects& pageObjects,
               const std::shared_ptr<StepAnimator>& animator, const std::shared_ptr<dragData>& data);

// Does nothing.
void aniTouchAway();

}  // namespace commonFuncs

}  // namespace fablorin

namespace fablorin {

// A drag item (planet_drag, dragItems).
struct DragItemState final : engine::NodeExtension {
    float forceStartX = 0, forceStartY = 0;  // grab offset: object minus touch at the press
    int dragNum = 0;                         // of a cover: its item number
    int hitNum = 0;                          // of a target: its item number
    std::weak_ptr<engine::Node> follow_back, follow_item;  // of a cover: its box and its text group
    std::optional<float> follow_firstX, follow_firstY;     // position when the item was made
};

}  // namespace fablorin
