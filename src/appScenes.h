// The page side of the composition root: the page scenes, the test bench and
// the page frame's operations on the hub. The binary and the tests that drive
// the real start-up call it before startUp.
#pragma once

namespace fablorin {

struct Hub;

void registerPageSide(Hub& hub);

}  // namespace fablorin
