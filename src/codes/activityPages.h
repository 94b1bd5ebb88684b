// The story pages that host an activity (docs/host-pages.md): after the page
// frame, the page's script lays its activity out on the page's layers.
#pragma once

#include "kelpmorBase/shell/handOver.h"

namespace fablorin {

struct Hub;

namespace activityPages {

using Host = void (*)(Hub& hub, PageState& state, PageObjects& pageObjects, int N);

// The host of the page with this global number; null for pages without an activity.
Host hostOf(int page);

}  // namespace activityPages

}  // namespace fablorin
