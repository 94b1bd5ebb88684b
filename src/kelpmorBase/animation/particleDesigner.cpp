#include "kelpmorBase/animation/particleDesigner.h"

#include <filesystem>

#include "platform/Log.h"
#include "platform/Runtime.h"

namespace fablorin::particleDesigner {

std::shared_ptr<Emitter> newEmitter(engine::Runtime& rt, const std::string& file, const std::string& folder) {
    const std::string path =
        folder.empty() ? rt.files().path(file, engine::Folder::Resource) : folder + "/" + file;
    auto text = engine::Files::readAt(path);
    if (!text) {
        engine::logLine("particleDesigner", "cannot read " + path + " : " + text.error());
        return nullptr;
    }
    auto params = nlohmann::json::parse(text.value(), nullptr, false);
    if (params.is_discarded() || !params.is_object()) {
        engine::logLine("particleDesigner", "not an emitter table : " + path);
        return nullptr;
    }
    const std::string dir = std::filesystem::path(path).parent_path().string();
    engine::EmitterParams parsed = engine::parseEmitterParams(params, dir, file);
    auto e = std::make_shared<Emitter>(std::move(params), std::move(parsed));
    e->name = file;
    return e;
}

}  // namespace fablorin::particleDesigner
