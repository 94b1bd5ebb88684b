// What the animated-item listener needs of the step animator: prepare an
// object, start its tick, play one of its animation streams. The animator
// is bound to the page it serves (its timers live with the page).
#pragma once
#include <string>

namespace engine {
class Node;
}

namespace fablorin {

class StepAnimator {
public:
    virtual ~StepAnimator() = default;
    // Makes the object an animated target: its current place becomes its rest
    // place, it gets the default animation data, and its status is set.
    virtual void init(engine::Node& obj) = 0;
    // Starts the object's tick among the page's timers, under its name.
    virtual void follow(engine::Node& obj) = 0;
    // Plays the named stream ("beganAni", "endedAni", ...) of the object's data.
    virtual void readyGo(engine::Node& obj, const std::string& stream) = 0;
};

}  // namespace fablorin
