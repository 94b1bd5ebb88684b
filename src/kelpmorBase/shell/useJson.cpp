#include "kelpmorBase/shell/useJson.h"

#include <cmath>
#include <filesystem>

#include "kelpmorBase/shell/Hub.h"
#include "platform/Log.h"

namespace fablorin::useJson {
namespace {

using engine::Folder;

void say(const std::string& message) { engine::logLine("useJson", message); }

bool isWhole(const Json& v) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    return std::floor(d) == d;
}

bool isLanguage(const Json& v) {
    if (!v.is_string()) return false;
    const auto& s = v.get_ref<const std::string&>();
    return s == "en" || s == "ko" || s == "ch" || s == "vn";
}

bool isListOf(const Json& v, std::size_t n, bool (*element)(const Json&)) {
    if (!v.is_array() || v.size() != n) return false;
    for (const auto& e : v)
        if (element && !element(e)) return false;
    return true;
}

bool isZeroOrOne(const Json& v) { return isWhole(v) && (v.get<double>() == 0 || v.get<double>() == 1); }
bool isNumber(const Json& v) { return v.is_number(); }

// The default of a known key, or null when the key has none.
Json defaultFor(const Hub& hub, const std::string& key) {
    if (key == "page_1") return "";
    for (auto& [k, v] : defaults(hub))
        if (k == key) return v;
    return nullptr;
}

// Replaces values of the wrong form by their defaults (or drops them).
void checkForms(const Hub& hub, Json& object) {
    std::vector<std::string> drop;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (hasForm(it.key(), it.value())) continue;
        Json d = defaultFor(hub, it.key());
        if (d.is_null()) {
            say("bad value of " + it.key() + " dropped: " + it.value().dump());
            drop.push_back(it.key());
        } else {
            say("bad value of " + it.key() + " replaced by its default: " + it.value().dump());
            it.value() = std::move(d);
        }
    }
    for (const auto& k : drop) object.erase(k);
}

enum class State { Missing, Undecodable, Object };

struct Loaded {
    State state = State::Missing;
    std::string text;
    Json object = Json::object();
};

Loaded load(const Hub& hub) {
    Loaded l;
    const engine::Files& files = hub.rt.files();
    // A write still on its way holds the file's content.
    engine::Result<std::string> text = engine::fail("");
    if (auto pending = hub.rt.writer().latest(files.path(settingsFile, Folder::Documents))) text = std::move(*pending);
    else if (!files.exists(settingsFile, Folder::Documents)) return l;
    else text = files.read(settingsFile, Folder::Documents);
    if (!text) {
        l.state = State::Undecodable;
        return l;
    }
    l.text = text.value();
    Json j = Json::parse(l.text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        l.state = State::Undecodable;
        return l;
    }
    checkForms(hub, j);
    l.state = State::Object;
    l.object = std::move(j);
    return l;
}

// Keeps an undecodable file under the first free name "jsonDataFile.json.bad", ".bad.2" ...
void setAside(const Hub& hub) {
    const std::string from = hub.rt.files().path(settingsFile, Folder::Documents);
    std::string to = from + ".bad";
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(to, ec); ++n) to = from + ".bad." + std::to_string(n);
    std::filesystem::rename(from, to, ec);
    if (ec) {
        say(std::string(settingsFile) + " does not decode and cannot be kept aside: " + ec.message());
        return;
    }
    say(std::string(settingsFile) + " does not decode; kept as " + std::filesystem::path(to).filename().string() +
        ", starting from the defaults");
}

void writeText(const Hub& hub, const std::string& text) {
    hub.rt.writer().write(hub.rt.files().path(settingsFile, Folder::Documents), text, say);
}

Json& mirror(Hub& hub) {
    if (!hub.jsonData.is_object()) hub.jsonData = Json::object();
    return hub.jsonData;
}

void setKey(Json& m, const std::string& key, const Json& value) {
    if (value.is_null()) m.erase(key);
    else m[key] = value;
}

}  // namespace

bool hasForm(const std::string& key, const Json& v) {
    if (key == "read_all") return isListOf(v, 40, isZeroOrOne);
    if (key == "record_data") return isListOf(v, 100, nullptr);
    if (key == "text" || key == "voice") return isLanguage(v);
    if (key == "tapes") return v.is_object();
    if (key == "counts") return isListOf(v, 20, isNumber);
    if (key == "book_first") return isWhole(v) && v.get<double>() >= 1 && v.get<double>() <= 10;
    if (key == "getDataProcess") return v.is_number();
    if (key == "dataDownloaded" || key == "upDateDownloaded") return isZeroOrOne(v);
    if (key == "moveUpDown") return v.is_string() && (v == "up" || v == "down");
    if (key == "page_1" || key == "projectName" || key == "project" || key == "domain" || key == "upDateAddress")
        return v.is_string();
    return true;
}

std::vector<std::pair<std::string, Json>> defaults(const Hub& hub) {
    return {
        {"read_all", Json(std::vector<int>(40, 0))},
        {"record_data", Json(std::vector<int>(100, 0))},
        {"text", hub.texts.deviceLan},
        {"voice", hub.texts.deviceLan},
        {"tapes", Json::object()},
        {"counts", Json(std::vector<int>(20, 0))},
        {"book_first", 1},
        {"getDataProcess", 0},
        {"dataDownloaded", 0},
        {"upDateDownloaded", 0},
        {"moveUpDown", "down"},
    };
}

std::string put(Hub& hub, const std::string& key, const Json& value) {
    Loaded file = load(hub);
    if (file.state == State::Undecodable) setAside(hub);
    Json& m = mirror(hub);
    for (auto it = file.object.begin(); it != file.object.end(); ++it) m[it.key()] = it.value();
    setKey(m, key, value);
    std::string text = m.dump();
    if (file.state != State::Object || text != file.text) writeText(hub, text);
    return text;
}

std::string putFirst(Hub& hub, const std::string& key, const Json& value) {
    Json& m = mirror(hub);
    setKey(m, key, value);
    std::string text = m.dump();
    writeText(hub, text);
    return text;
}

void plan(Hub& hub) {
    const engine::Files& files = hub.rt.files();
    if (files.exists(markerFile, Folder::Documents)) {
        (void)files.read(markerFile, Folder::Documents);  // whatever its first line holds
        return;
    }
    Loaded file = load(hub);
    if (file.state == State::Object) {
        say(std::string("no first-run marker; keeping ") + settingsFile);
    } else {
        if (file.state == State::Undecodable) setAside(hub);
        putFirst(hub, "page_1", "");
    }
    engine::Status s = files.writeAtomic(markerFile, Folder::Documents, "1");
    if (!s) say(s.error());
}

void removeStaleTemps(Hub& hub) {
    for (const char* name : {settingsFile, markerFile})
        for (const auto& gone : engine::Files::removeStaleTempsOf(hub.rt.files().path(name, Folder::Documents)))
            say("removed " + gone + ", left by a write that was cut short");
}

Json read(Hub& hub) {
    Loaded file = load(hub);
    if (file.state == State::Missing) say(std::string("no ") + settingsFile);
    if (file.state == State::Undecodable) say(std::string(settingsFile) + " does not decode");
    return file.object;
}

void away(Hub& hub) { writeText(hub, "{}"); }

Json readAfter(Hub& hub, const std::string& key, const std::string& value) {
    (void)put(hub, key, value);
    return read(hub);
}

void writeDefaults(Hub& hub, const Json& reading) {
    for (auto& [key, value] : defaults(hub))
        if (!reading.contains(key)) put(hub, key, value);
}

}  // namespace fablorin::useJson
