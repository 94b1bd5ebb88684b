// The door cover: a back that fills the screen and a front piece in its
// middle. Opening swings the front piece down and away and fades the back
// out after one second; at the end of that fade the page's touch comes back
// when the door asks for it. Closing turns the page's touch off at once,
// fades the back in and swings the front piece back from above.
#pragma once
#include <memory>

#include "kelpmorBase/animation/aniData.h"
#include "platform/Display.h"

namespace fablorin {

struct Hub;
class flashAniAutoTarget;

namespace door {

struct Door {
    std::shared_ptr<engine::Image> door_back, door_nip;
    AniDataPtr ani_door;
    bool touchAvail_auto = false;  // the end of an opening turns the page's touch on
};

// Makes the back and then the front piece ("imgAdd/door_back.png",
// "imgAdd/door_nip.png") into a new group, the front piece on top.
std::shared_ptr<engine::Group> doorMake(Hub& hub, Door& door);
// The step data, and both images prepared and followed by the animator.
void init(const std::shared_ptr<Door>& door, Hub& hub, flashAniAutoTarget& animator);
void open(Door& door, flashAniAutoTarget& animator);
void close(Door& door, Hub& hub, flashAniAutoTarget& animator);

}  // namespace door

}  // namespace fablorin
