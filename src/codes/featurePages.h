// The features that host pages add to an ordinary story page, run after
// the page frame: the page curl, the keyframe scrubber and the cover-page
// curl controller.
#pragma once
#include "kelpmorBase/shell/handOver.h"

namespace fablorin {

struct Hub;

namespace featurePages {

// The curl over the page, bent by a drag from its right edge.
void pageCurl(Hub& hub, PageState& state, int pageInBook);
// The cover-page curl controller over a front cover, for that page only.
void coverCurl(Hub& hub, PageState& state, int N);
// A picture that follows a knob dragged along the bottom of the page.
void scrubber(Hub& hub, PageState& state, PageObjects& pageObjects);

}  // namespace featurePages

}  // namespace fablorin
