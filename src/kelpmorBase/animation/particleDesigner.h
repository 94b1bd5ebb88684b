// Particle emitters built from a JSON parameter file among the app's
// resources (docs/effects-format.md). The emitter is a display object that
// runs on the frame clock once it is in the display tree.
#pragma once
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/Particles.h"

namespace engine {
class Runtime;
}

namespace fablorin::particleDesigner {

class Emitter : public engine::ParticleEmitter {
public:
    Emitter(nlohmann::json table, engine::EmitterParams parsed)
        : engine::ParticleEmitter(std::move(parsed)), params(std::move(table)) {}
    nlohmann::json params;  // the decoded parameter table, as the file holds it
};

// Reads and decodes the parameter file (folder: the app's resources when
// empty); a texture the file names is looked up beside it. A missing or
// undecodable file prints a line and gives null.
std::shared_ptr<Emitter> newEmitter(engine::Runtime& rt, const std::string& file, const std::string& folder = "");

}  // namespace fablorin::particleDesigner
