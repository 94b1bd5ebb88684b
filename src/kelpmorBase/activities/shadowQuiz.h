// The drag test scene "kelpmorBase.shadowQuiz": a text and two boxes. The
// upper box follows the finger through the shared tap-and-hold listener;
// let go after a short sideways travel, it prints whether it overlaps the
// lower box. Entered by scene name only.
#pragma once

namespace fablorin {

struct Hub;

namespace shadowQuiz {

inline constexpr const char* kSceneName = "kelpmorBase.shadowQuiz";

// Registers the scene with the hub's scene controller.
void registerScene(Hub& hub);

}  // namespace shadowQuiz

}  // namespace fablorin
