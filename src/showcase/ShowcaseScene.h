// An engine showcase: every kind of display object on one screen.
#pragma once
#include <memory>

#include "platform/Scenes.h"

namespace engine {
class Runtime;
}

namespace showcase {
std::unique_ptr<engine::Scene> makeShowcaseScene(engine::Runtime& rt);
}
