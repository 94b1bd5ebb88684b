// The effect sounds of display objects on whatever channel is free (hub `ST`).
#pragma once
#include <memory>

#include "kelpmorBase/services/Services.h"

namespace fablorin::sounds_target {

// The start-up module: its prepare installs hub.ST.
std::shared_ptr<services::HubModule> module();

}  // namespace fablorin::sounds_target
