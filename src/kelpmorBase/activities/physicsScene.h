// The physics scene "kelpmorBase.commonPhysics": a few round items floating
// between the screen's walls under the wandering gravity, pushed up while they
// lie below the push line, and dragged by touch. Entered by scene name only.
#pragma once

namespace fablorin {

struct Hub;

namespace physicsScene {

inline constexpr const char* kSceneName = "kelpmorBase.commonPhysics";
// Items below kPushLine + kPushGap are pushed up.
inline constexpr float kPushLine = 300, kPushGap = 100;

// Registers the scene with the hub's scene controller.
void registerScene(Hub& hub);

}  // namespace physicsScene

}  // namespace fablorin
