/*
 * Reads a JSON file, checks that it holds an object, and builds an emitter that keeps both the raw
 * table and the parameters parsed from it.
 */
#include "kelpmorBase/animation/particleDesigner.h"

#include <filesystem>

#include "platform/JsonParse.h"
#include "platform/Log.h"
#include "platform/Runtime.h"

namespace fablorin::particleDesigner {

std::shared_ptr<Emitter> newEmitter(engine::Runtime& rt, const std::string& file, const std::string& folder) {
    // A given folder is joined as it stands, without the resource lookup.
    const std::string path =
        folder.empty() ? rt.files().path(file, engine::Folder::Resource) : folder + "/" + file;
    auto text = engine::Files::readAt(path);
    if (!text) {
        engine::logLine("particleDesigner", "cannot read " + path + " : " + text.error());
        return nullptr;
    }
    auto read = engine::parseJson(text.value());
    // This catches text that does not parse and also valid JSON of another kind, such as an array.
    if (!read.value.is_object()) {
        engine::logLine("particleDesigner", "not an emitter table : " + path + (read.reason.empty() ? "" : " (" + read.reason + ")"));
        return nullptr;
    }
    nlohmann::json params = std::move(read.value);
    const std::string dir = std::filesystem::path(path).parent_path().string();
    // Parsing must come before the table is moved into the emitter.
    engine::EmitterParams parsed = engine::parseEmitterParams(params, dir, file);
    auto e = std::make_shared<Emitter>(std::move(params), std::move(parsed));
    e->name = file;
    return e;
}

}  // namespace fablorin::particleDesigner
