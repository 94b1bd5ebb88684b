// The bottom hook every page runs right after its page script.
#pragma once

#include "kelpmorBase/shell/handOver.h"

namespace fablorin {
struct Hub;
}

namespace fablorin::commonBottom {

// Nothing is left for the pages to do here yet.
void init(Hub& hub, PageObjects& pageObjects, int N, engine::Group& sceneGroup);

}  // namespace fablorin::commonBottom
