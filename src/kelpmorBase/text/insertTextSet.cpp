/*
 * Loads a JSON object of named line-style sets, keeps the ones that textData::checkRoom accepts,
 * and lets a start-up module put the resulting map into the hub.
 */
#include "kelpmorBase/text/insertTextSet.h"

#include <fstream>
#include <sstream>

#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/text/textData.h"
#include "platform/JsonParse.h"
#include "platform/Log.h"

namespace fablorin::insertTextSet {
namespace {

class Module final : public services::HubModule {
public:
    void prepare(Hub& hub) override {
        hub.insertTextSet = load(hub.rt.files().path(kFile, engine::Folder::Resource));
    }
};

}  // namespace

std::map<std::string, TextRoom> load(const std::string& path) {
    std::map<std::string, TextRoom> sets;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    const auto file = engine::parseJson(text.str());
    // A file that did not open is parsed as empty text, so it is reported as missing and not with
    // the parser's complaint about that text.
    if (!in || !file.value.is_object()) {
        const std::string why = !in || file.reason.empty() ? "missing or not a JSON object" : file.reason;
        engine::logLine("insertTextSet", path + " : no line-style sets (" + why + ")");
        return sets;
    }
    for (const auto& [name, room] : file.value.items()) {
        TextRoom out;
        // A refused set costs only itself: it is logged by name and out, possibly half filled, is
        // never stored.
        if (auto s = textData::checkRoom(room, out); !s) {
            engine::logLine("insertTextSet", name + " : " + s.error());
            continue;
        }
        sets[name] = std::move(out);
    }
    return sets;
}

std::shared_ptr<services::HubModule> module() { return std::make_shared<Module>(); }

}  // namespace fablorin::insertTextSet
