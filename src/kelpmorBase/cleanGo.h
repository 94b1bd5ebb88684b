// Entering a page afresh: every visit builds the page's scene anew.
#pragma once

namespace fablorin {

struct Hub;

// Removes a cached scene "page_" + pageToRemove, then enters "page_" + pageToEnter
// without a transition effect.
void cleanGo(Hub& hub, int pageToRemove, int pageToEnter);

}  // namespace fablorin
