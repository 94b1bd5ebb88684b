// The drag test scene "kelpmorBase.shadowQuiz": a text and two boxes. The
// upper box follows the finger through the shared tap-and-hold listener;
// let go after a short sideways travel, it prints whether it overlaps the
// lower box. Entered by scene name only.
#pragma once
#include <functional>
#include <memory>

#include "platform/Display.h"

namespace fablorin {

struct Hub;

namespace shadowQuiz {

inline constexpr const char* kSceneName = "kelpmorBase.shadowQuiz";
inline constexpr const char* kStateKey = "shadowQuiz";

// The scene's state record, the hub's handOverNamed["shadowQuiz"]: made
// anew at every show, empty again once the scene hides.
struct State {
    struct Vars {
        std::shared_ptr<engine::Group> shadowBox;  // the group of the text
    } vars;
    struct Funcs {
        std::function<void(engine::Node& box, const engine::TouchEvent&)> drag_began, drag_move, drag_act;
    } funcs;
};

// The record, or null before the first show.
State* state(Hub& hub);

// Registers the scene with the hub's scene controller.
void registerScene(Hub& hub);

}  // namespace shadowQuiz

}  // namespace fablorin
