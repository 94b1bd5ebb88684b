// `commonPhysics`: what a page needs to let round items float, bounce and be
// dragged in the physics world: walls at the screen's edges, round dynamic
// bodies, a touch-joint drag, a wandering gravity and a steady upward push.
//
// The world is made on first use with gravity (0, 0) and runs for the rest of
// the process. The gravity timer and the push are page timers (hub
// `timerStash`); a page left keeps the gravity last drawn.
#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "platform/Display.h"
#include "platform/Physics.h"

namespace fablorin {
struct Hub;
}

namespace fablorin::commonPhysics {

inline constexpr float kWallThickness = 40;  // px, lying outside the screen

// The process's physics world, started on first use with gravity (0, 0).
engine::PhysicsWorld& world(Hub& hub);

// Every 1000 ms ("changeGravityInID") a new gravity of whole numbers -10..10.
void changeGravity(Hub& hub);
// Four invisible static walls in the group: "blockTop", "blockBot", "blockLeft", "blockRight".
std::vector<std::shared_ptr<engine::Rect>> makeWalls(Hub& hub, engine::Group& group);

struct DragOptions {
    bool center = false;  // anchor the joint at the body's centre, not the touch point
    std::optional<float> maxForce, frequency, dampingRatio;
};
// A touch listener: drags the touched dynamic body through a touch joint.
bool dragBody(Hub& hub, const engine::TouchEvent& event, const DragOptions& opts = {});

// Round dynamic bodies: radius 50 and angular damping 50 for a list, half the
// object's width for one.
void makePhysicsItems(Hub& hub, const std::vector<engine::NodePtr>& list);
void makePhysicsItem(Hub& hub, const engine::NodePtr& item);

// Every 10 ms ("pushBalloonID") pushes up the items lying below line + gap.
void pushBalloon(Hub& hub, std::vector<engine::NodePtr> list, float line, float gap);

}  // namespace fablorin::commonPhysics

namespace fablorin {

// A physics item or wall.
struct PhysicsItem final : engine::NodeExtension {
    std::string col;               // of a wall: its side ("blockTop" ...)
    std::optional<bool> gotPulse;  // true: the upward push takes the item; set on the first push
    int ballNum = 0;               // place in the pushed list, from 1
    engine::JointId tempJoint;     // the touch joint while the item is dragged
};

}  // namespace fablorin
