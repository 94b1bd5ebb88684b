#include "kelpmorBase/animation/particleDesigner.h"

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
    auto e = std::make_shared<Emitter>();
    e->name = file;
    e->params = std::move(params);
    engine::logLine("particleDesigner", "emitter " + file + " made (particles not drawn yet)");
    return e;
}

}  // namespace fablorin::particleDesigner
