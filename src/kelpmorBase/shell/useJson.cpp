#include "kelpmorBase/shell/useJson.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>

#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/shell/spaceAlert.h"
#include "platform/FreeSpace.h"
#include "platform/JsonParse.h"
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
    bool canonical = false;  // text is object's dump: putting the same values again writes nothing
    std::string why;         // Undecodable: why
};

// The content of the last write when it failed: owed to the disk, and read in place of the
// file meanwhile. Wanting room, it is written again once the disk has room; blocked otherwise
// (a folder where the file belongs), by the next write or at the end. Shared with the writes'
// failure reports, which the writer may still give once the hub has gone.
struct Owed {
    std::string path;
    std::optional<std::string> text;
    bool wantsRoom = false;  // the owed write failed for want of room
    unsigned writes = 0;     // writes asked for; a failure of an earlier one is outdated
    // Since the last write that landed: the kinds of failure printed (errno), and whether the
    // reader was told (before the popup service, space_alert only prints its line).
    std::set<int> said;
    enum class Told { No, Printed, Shown } told = Told::No;
    engine::Timers* timers = nullptr;
    engine::TimerHandle retry;  // runs while something is owed
};

// The settings file as last read or written here, decoded, and the stamp of the file on disk
// that held it; without a stamp (a write on its way, or none read yet) the disk is read again.
// What is still owed when the app ends is tried once more.
struct KnownFile final : engine::Record {
    Loaded file;
    std::optional<engine::FileStamp> stamp;
    std::shared_ptr<Owed> owed = std::make_shared<Owed>();
    ~KnownFile() override {
        if (owed->timers) owed->timers->cancel(owed->retry);
        if (!owed->text) return;
        const engine::Status s = engine::Files::writeAtomicAt(owed->path, *owed->text);
        say(s ? std::string(settingsFile) + " written at the end, as owed" : s.error());
    }
};

KnownFile& known(Hub& hub) { return hub.moduleStates.ensure<KnownFile>(); }

// The largest settings file read.
constexpr std::uint64_t kMaxFileBytes = 1024 * 1024;

// How often a write owed for want of room looks for room again, and the room it wants
// beyond its own bytes.
constexpr double kRetryMs = 1000;
constexpr std::uint64_t kRetryMargin = 64 * 1024;

// Remembers text as the file's content, object its decoded values (forms checked here).
const Loaded& remember(Hub& hub, std::string text, Json object) {
    Loaded& l = known(hub).file;
    checkForms(hub, object);
    l.canonical = object.dump() == text;
    l.state = State::Object;
    l.text = std::move(text);
    l.object = std::move(object);
    return l;
}

// The file's content decoded; the copy decoded before when the text is the same.
const Loaded& decode(Hub& hub, std::string text) {
    KnownFile& k = known(hub);
    if (k.file.state == State::Object && k.file.text == text) return k.file;
    auto j = engine::parseJson<Json>(text);
    if (!j.value.is_object()) {
        k.stamp.reset();
        std::string why = j.reason.empty() ? "not a JSON object" : std::move(j.reason);
        k.file = Loaded{State::Undecodable, std::move(text), Json::object(), false, std::move(why)};
        return k.file;
    }
    return remember(hub, std::move(text), std::move(j.value));
}

// The file as it is, or will be once the writes asked for are done. The disk is read only
// when the file there changed since it was last read.
const Loaded& load(Hub& hub) {
    KnownFile& k = known(hub);
    const std::string path = hub.rt.files().path(settingsFile, Folder::Documents);
    // A write still on its way holds the file's content, and so does one owed to a full disk.
    std::optional<std::string> pending = hub.rt.writer().latest(path);
    if (!pending) {
        hub.rt.writer().report();  // a write done but not yet reported may be owed
        pending = k.owed->text;
    }
    if (pending) {
        k.stamp.reset();
        return decode(hub, std::move(*pending));
    }
    const std::optional<engine::FileStamp> stamp = engine::Files::stampAt(path);
    if (stamp && stamp == k.stamp) return k.file;
    k.stamp.reset();
    if (!stamp) {
        k.file = Loaded{};
        return k.file;
    }
    // Far past what the settings can hold (a few tens of KB with every book's recordings
    // listed): damaged, and not read.
    if (stamp->size > kMaxFileBytes) {
        k.file = Loaded{State::Undecodable, "", Json::object(), false,
                        "larger than " + std::to_string(kMaxFileBytes / (1024 * 1024)) + " MiB"};
        return k.file;
    }
    engine::Result<std::string> text = engine::Files::readAt(path);
    if (!text) {
        k.file = Loaded{State::Undecodable, "", Json::object(), false, text.error()};
        return k.file;
    }
    const Loaded& l = decode(hub, std::move(text.value()));
    if (l.state == State::Object) k.stamp = stamp;
    return l;
}

// Keeps an undecodable file under the first free name "jsonDataFile.json.bad", ".bad.2" ...
void setAside(const Hub& hub, const std::string& why) {
    const std::string from = hub.rt.files().path(settingsFile, Folder::Documents);
    std::string to = from + ".bad";
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(to, ec); ++n) to = from + ".bad." + std::to_string(n);
    std::filesystem::rename(from, to, ec);
    if (ec) {
        say(std::string(settingsFile) + " does not decode (" + why + ") and cannot be kept aside: " + ec.message());
        return;
    }
    say(std::string(settingsFile) + " does not decode (" + why + "); kept as " +
        std::filesystem::path(to).filename().string() + ", starting from the defaults");
}

void send(Hub& hub, const std::string& text);

// Tells the reader once the popup service is there; before it, space_alert's line is printed once.
void tell(Hub& hub, Owed& owed) {
    const Owed::Told now = hub.services.pop ? Owed::Told::Shown : Owed::Told::Printed;
    if (owed.told >= now) return;
    owed.told = now;
    space_alert(hub);
}

// Tells the reader when not told yet, and writes the owed content again once its disk has
// room; stops once nothing is owed.
void retryOwed(Hub& hub) {
    Owed& owed = *known(hub).owed;
    if (!owed.text) {
        hub.rt.timers().cancel(owed.retry);
        return;
    }
    tell(hub, owed);
    if (!owed.wantsRoom) return;
    const std::optional<std::uint64_t> free = engine::freeBytesAt(hub.rt.files().dir(Folder::Documents));
    if (free && *free < owed.text->size() + kRetryMargin) return;
    say(std::string("room again: ") + settingsFile + " is written once more");
    const std::string text = *owed.text;  // the send takes it from what is owed
    send(hub, text);
}

// A write of text failed: it is owed (unless a later write took its place). Each kind of
// failure prints its lines once, and the reader is told once in the next frame when it is
// still owed then, until a write lands again.
void failed(Hub& hub, const std::weak_ptr<Owed>& weak, unsigned write, const std::string& text, const engine::Error& e) {
    const std::shared_ptr<Owed> owed = weak.lock();
    if (!owed) {
        say(e.message);
        return;
    }
    const bool wantsRoom = engine::lacksRoom(e);
    if (owed->said.insert(e.code).second) {
        say(e.message);
        say(std::string(settingsFile) + (wantsRoom ? " waits for room on its disk"
                                                   : " cannot be written; the settings are kept until it can"));
    }
    if (write != owed->writes) return;
    owed->text = text;
    owed->wantsRoom = wantsRoom;
    engine::Timers& timers = hub.rt.timers();
    if (!timers.isActive(owed->retry)) {
        owed->timers = &timers;
        owed->retry = timers.every(kRetryMs, [&hub] { retryOwed(hub); });
    }
    if (owed->told == Owed::Told::Shown) return;
    timers.after(0, [&hub, weak] {
        if (const auto o = weak.lock(); o && o->text) tell(hub, *o);  // unless a later write landed
    });
}

// Asks the writer for text as the whole file; whatever was owed is now this write's.
void send(Hub& hub, const std::string& text) {
    Owed& owed = *known(hub).owed;
    owed.path = hub.rt.files().path(settingsFile, Folder::Documents);
    hub.rt.writer().report();
    if (!owed.text && !hub.rt.writer().latest(owed.path)) {  // the last write landed
        owed.said.clear();
        owed.told = Owed::Told::No;
    }
    owed.text.reset();
    const unsigned write = ++owed.writes;
    std::weak_ptr<Owed> weak = known(hub).owed;
    hub.rt.writer().write(owed.path, text,
                          [&hub, weak, write, text](const engine::Error& e) { failed(hub, weak, write, text, e); });
}

// Writes object, whose dump is text, as the whole file.
void writeText(Hub& hub, const std::string& text, const Json& object) {
    send(hub, text);
    known(hub).stamp.reset();
    remember(hub, text, object);
}

Json& mirror(Hub& hub) {
    if (!hub.jsonData.is_object()) hub.jsonData = Json::object();
    return hub.jsonData;
}

void setKey(Json& m, const std::string& key, const Json& value) {
    if (value.is_null()) m.erase(key);
    else m[key] = value;
}

// Whether setting key to value leaves m's text as it is.
bool holds(const Json& m, const std::string& key, const Json& value) {
    const auto it = m.find(key);
    if (value.is_null()) return it == m.end();
    return it != m.end() && it->dump() == value.dump();
}

// Sets every key of from in m, as m[key] = value would, in linear time: an object that
// keeps its keys in order finds a key by searching them all, so a merge of one key at a
// time was quadratic in the keys.
void mergeInto(Json& m, const Json& from) {
    if (!m.is_object()) m = Json::object();
    Json::object_t::Container& members = m.get_ref<Json::object_t&>();
    std::unordered_map<std::string, std::size_t> at;
    at.reserve(members.size() + from.size());
    for (std::size_t i = 0; i < members.size(); ++i) at.emplace(members[i].first, i);
    for (auto it = from.begin(); it != from.end(); ++it) {
        const auto [found, fresh] = at.try_emplace(it.key(), members.size());
        if (fresh) members.emplace_back(it.key(), it.value());
        else members[found->second].second = it.value();
    }
}

// put(), with its text left in written when asked for; true when it wrote. Nothing is merged,
// dumped or written when the mirror is the file already and holds the value.
bool store(Hub& hub, const std::string& key, const Json& value, std::string* written) {
    const Loaded& file = load(hub);
    Json& m = mirror(hub);
    if (file.state == State::Object && file.canonical && holds(m, key, value) && m == file.object) {
        if (written) *written = file.text;
        return false;
    }
    if (file.state == State::Undecodable) setAside(hub, file.why);
    mergeInto(m, file.object);
    setKey(m, key, value);
    std::string text = m.dump();
    const bool changed = file.state != State::Object || text != file.text;
    if (changed) writeText(hub, text, m);
    if (written) *written = std::move(text);
    return changed;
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
    std::string text;
    store(hub, key, value, &text);
    return text;
}

std::string putFirst(Hub& hub, const std::string& key, const Json& value) {
    Json& m = mirror(hub);
    setKey(m, key, value);
    std::string text = m.dump();
    writeText(hub, text, m);
    return text;
}

void plan(Hub& hub) {
    const engine::Files& files = hub.rt.files();
    if (files.exists(markerFile, Folder::Documents)) {
        (void)files.read(markerFile, Folder::Documents);  // whatever its first line holds
        return;
    }
    const Loaded& file = load(hub);
    if (file.state == State::Object) {
        say(std::string("no first-run marker; keeping ") + settingsFile);
    } else {
        if (file.state == State::Undecodable) setAside(hub, file.why);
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
    const Loaded& file = load(hub);
    if (file.state == State::Missing) say(std::string("no ") + settingsFile);
    if (file.state == State::Undecodable) say(std::string(settingsFile) + " does not decode (" + file.why + ")");
    return file.object;
}

void away(Hub& hub) { writeText(hub, "{}", Json::object()); }

Json readAfter(Hub& hub, const std::string& key, const std::string& value) {
    // Unwritten, the file is as the put found it a moment ago.
    if (!store(hub, key, value, nullptr)) return known(hub).file.object;
    return read(hub);
}

void writeDefaults(Hub& hub, const Json& reading) {
    for (auto& [key, value] : defaults(hub))
        if (!reading.contains(key)) put(hub, key, value);
}

}  // namespace fablorin::useJson
