// The host script of the pages the earlier narration box reads (the
// "--narration box" choice, on the pages the open book's cue-time table
// lists): it preloads the page's clips, gives the page a working soundTag
// and makeSound, makes the page's pageMoves entry, and has the box read the
// page in place of the sentence player.
#pragma once
#include "kelpmorBase/shell/handOver.h"

namespace fablorin {
struct Hub;
}

namespace fablorin::hostBox {

// Whether the earlier box reads the pages with cue times.
bool chosen(const Hub& hub);
void choose(Hub& hub, bool box);

// Runs after the page frame of page N: on a page with cue times, the page
// text step becomes the sentence layout and the box; elsewhere nothing changes.
void narrationBox(Hub& hub, PageState& state, PageObjects& pageObjects, int N, engine::Group& sceneGroup);

}  // namespace fablorin::hostBox
