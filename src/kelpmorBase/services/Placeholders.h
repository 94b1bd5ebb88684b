// Stand-ins for the demo build's overlay controller and narration player: each
// prints a line when used and does nothing else. The composition root sets the
// reading app's real services over the rest.
#pragma once
#include "kelpmorBase/services/Services.h"

namespace fablorin::services {

Services makePlaceholders();

}  // namespace fablorin::services
