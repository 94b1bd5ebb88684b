// Particle emitters built from a JSON parameter file among the app's
// resources. The emitter is a display object; moving its particles is not
// built yet, so an emitter draws nothing for now.
#pragma once
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/Display.h"

namespace engine {
class Runtime;
}

namespace fablorin::particleDesigner {

class Emitter : public engine::Group {
public:
    nlohmann::json params;  // the decoded parameter table
    engine::BlendMode blend = engine::BlendMode::Normal;
};

// Reads and decodes the parameter file (folder: the app's resources when
// empty). A missing or undecodable file prints a line and gives null.
std::shared_ptr<Emitter> newEmitter(engine::Runtime& rt, const std::string& file, const std::string& folder = "");

}  // namespace fablorin::particleDesigner
