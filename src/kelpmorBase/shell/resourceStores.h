// The operations that empty the hub's resource stores at every page change.
#pragma once

namespace fablorin {

struct Hub;

// Cancels every timer of `timerStash` (a line per name) and starts a new, empty store.
void cancelAllTimers(Hub& hub);
// Stops and frees every preloaded sound of `audioStashIn`, then starts new,
// empty `audioStashIn` and `soundAll` stores.
void soundsAway(Hub& hub);

}  // namespace fablorin
