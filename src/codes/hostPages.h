// The story pages that host an activity (docs/host-pages.md): each runs its
// activity's host after the page frame, with its pictures from the page's layout.
#pragma once
#include "kelpmorBase/shell/handOver.h"

namespace fablorin {
struct Hub;
}

namespace fablorin::hostPages {

using Host = void (*)(Hub& hub, PageState& state, PageObjects& pageObjects, int N);

// The host of page N, or null when the page hosts nothing.
Host hostOf(int N);

// The hosts, by activity.
void cardGame(Hub& hub, PageState& state, PageObjects& pageObjects, int N);
void swipeBoxes(Hub& hub, PageState& state, PageObjects& pageObjects, int N);
void itemSwipes(Hub& hub, PageState& state, PageObjects& pageObjects, int N);

}  // namespace fablorin::hostPages
