// Stand-ins for the services later subsystems build: each prints a line when
// used and does nothing else, so the app starts and stays on what exists.
// The overlay controller is the real one (the composition root sets it);
// the demo build's stays a stand-in.
#pragma once
#include "kelpmorBase/services/Services.h"

namespace fablorin::services {

Services makePlaceholders();

}  // namespace fablorin::services
