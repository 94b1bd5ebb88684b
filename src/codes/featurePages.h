// The features that host pages add to an ordinary story page, run after
// the page frame: the page curl and the keyframe scrubber.
#pragma once
#include "kelpmorBase/shell/handOver.h"

namespace fablorin {

struct Hub;

namespace featurePages {

// The curl over the page, bent by a drag from its right edge.
void pageCurl(Hub& hub, PageState& state, int pageInBook);
// A picture that follows a knob dragged along the bottom of the page.
void scrubber(Hub& hub, PageState& state, PageObjects& pageObjects);

}  // namespace featurePages

}  // namespace fablorin
