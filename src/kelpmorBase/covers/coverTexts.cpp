#include "kelpmorBase/covers/coverTexts.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/text/textData.h"
#include "platform/Files.h"
#include "platform/Log.h"

namespace fablorin::coverTexts {
namespace {

using Json = nlohmann::json;

std::optional<std::string> entryFault(const Json& e, Entry& out) {
    if (!e.is_object()) return "not an object";
    for (const auto& [key, value] : e.items())
        if (key != "text" && key != "style") return "unknown key \"" + key + "\"";
    if (!e.contains("text")) return "no \"text\"";
    if (!e["text"].is_string()) return "\"text\": not a string";
    out.text = e["text"].get<std::string>();
    if (e.contains("style")) {
        if (!e["style"].is_string()) return "\"style\": not a string";
        out.style = e["style"].get<std::string>();
    }
    return std::nullopt;
}

struct Loaded {
    bool ok = false;
    Book book;
};

std::map<std::string, Loaded>& cache() {
    static std::map<std::string, Loaded> loaded;
    return loaded;
}

Loaded load(Hub& hub, const std::string& name) {
    Loaded out;
    std::ifstream in(hub.rt.files().path(name, engine::Folder::Documents), std::ios::binary);
    if (!in) {
        engine::logLine(name, "no such file: the cover shows no texts");
        return out;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const Json file = Json::parse(text.str(), nullptr, false);
    if (file.is_discarded()) {
        engine::logLine(name, "not valid JSON (refused: the cover shows no texts)");
        return out;
    }
    auto book = parse(file);
    if (!book) {
        engine::logLine(name, book.error() + " (refused: the cover shows no texts)");
        return out;
    }
    out.ok = true;
    out.book = std::move(book.value());
    return out;
}

}  // namespace

engine::Result<Book> parse(const Json& file) {
    if (!file.is_object()) return engine::fail("not a JSON object");
    const auto& lans = textData::languages();
    for (const auto& [key, value] : file.items())
        if (std::find(lans.begin(), lans.end(), key) == lans.end())
            return engine::fail("unknown key \"" + key + "\"");
    Book book;
    for (const auto& lan : lans) {
        if (!file.contains(lan)) return engine::fail("no \"" + lan + "\"");
        const Json& list = file[lan];
        if (!list.is_array()) return engine::fail(lan + ": not a list");
        List entries;
        for (std::size_t i = 0; i < list.size(); ++i) {
            Entry entry;
            if (auto f = entryFault(list[i], entry))
                return engine::fail(lan + " entry " + std::to_string(i + 1) + ": " + *f);
            entries.push_back(std::move(entry));
        }
        book[lan] = std::move(entries);
    }
    return book;
}

std::string fileName(const std::string& bookId, bool front) {
    const std::string base = "text_data/" + bookId + "/";
    if (bookId == "qm_r_b15") return base + (front ? "insertText_2.json" : "insertText_14.json");
    return base + (front ? "front.json" : "end.json");
}

List listFor(Hub& hub, const std::string& bookId, bool front, const std::string& lan) {
    const std::string name = fileName(bookId, front);
    auto it = cache().find(name);
    if (it == cache().end()) {
        Loaded loaded = load(hub, name);
        // A file that is not there yet (content still coming) is looked for again next time.
        if (!loaded.ok) return {};
        it = cache().emplace(name, std::move(loaded)).first;
    }
    auto found = it->second.book.find(lan);
    if (found == it->second.book.end()) {
        engine::logLine(name, "no list for the cover language " + lan);
        return {};
    }
    return found->second;
}

void forget() { cache().clear(); }

}  // namespace fablorin::coverTexts
