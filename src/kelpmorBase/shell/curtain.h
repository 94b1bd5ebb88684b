// `curtain`: four masks just outside the logical screen, and a timed
// completion with an optional full-screen flash.
#pragma once
#include <functional>
#include <optional>

namespace engine {
class Group;
}

namespace fablorin {
struct Hub;
}

namespace fablorin::curtain {

// Draws the four masks (top, bottom, left, right) into group; they stay for the run.
void init(engine::Group& group);

// Runs completion after d x 1.6 ms (timer `mainID` of `timerStash`). With a
// duration (0 included) a white flash above everything fades in over d/2,
// holds until d and fades out until 1.5 d; it goes after the completion.
void movieStart(Hub& hub, std::function<void()> completion, std::optional<double> d = std::nullopt);

}  // namespace fablorin::curtain
