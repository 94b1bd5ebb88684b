// The test scene "tapes": three per-page tape recorders for the page last
// shown and the test recorder's record, stop and play buttons. Nothing in the
// app's flow enters it; `--scene tapes` does.
#pragma once

namespace fablorin {

struct Hub;

void registerTapesScene(Hub& hub);

}  // namespace fablorin
