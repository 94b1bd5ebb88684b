// The scrubber's page hooks: binds one handle to a keyframe scrubber and
// adds to the page's funcs the drag hooks (read from the handle's own place,
// so an animation of the handle can drive them), a spring drag of the
// handle that stays inside the scrubber's range, the preparation of the
// followers and the start of the page's own handle animation. The handle
// then answers touches through the page's aniTouch.
#pragma once
#include <memory>

#include "kelpmorBase/activities/rubPaper.h"
#include "kelpmorBase/shell/handOver.h"

namespace fablorin {

struct Hub;
class flashAniAutoTarget;

namespace combine::rubPaper {

void move(Hub& hub, PageVars& vars, PageFuncs& funcs, const std::shared_ptr<flashAniAutoTarget>& animator,
          const std::shared_ptr<engine::Node>& handle, const std::shared_ptr<fablorin::rubPaper::Scrub>& scrub);

}  // namespace combine::rubPaper

}  // namespace fablorin
