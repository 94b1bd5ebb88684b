/*
 * Reads a page's text file and checks it into one of two forms: a text source still to be laid
 * out, or finished packs for each language. read loads and parses the JSON, parse picks the form
 * by its key, and sourceOf or packsOf walks it with the small typed readers above them. The first
 * broken rule throws a Fault, which parse and checkRoom turn into an error, so a caller gets a
 * whole result or one message. The where strings passed down the calls build the place named in
 * that message. Both walks need languages() to give en first, as its counts are the measure for
 * the others.
 */
#include "kelpmorBase/text/textData.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/Files.h"
#include "platform/JsonNumber.h"
#include "platform/JsonParse.h"
#include "platform/zip/EntryPath.h"

namespace fablorin::textData {
namespace {

using Json = nlohmann::json;

// A broken rule; parse turns it into the error.
struct Fault {
    std::string message;
};

// Since this does not return, code after a failed test can rely on the tested rule without an
// else.
[[noreturn]] void fault(const std::string& message) { throw Fault{message}; }

// Without this a misspelt optional key, such as "dots" for "dot", would be dropped without a word.
void onlyKeys(const Json& obj, const std::set<std::string>& allowed, const std::string& where) {
    for (const auto& [key, value] : obj.items())
        if (!allowed.count(key)) fault(where + ": unknown key \"" + key + "\"");
}

// The test must come first: operator[] on a const JSON object is undefined for a missing key. The
// result refers into obj and lives only as long as the document does.
const Json& need(const Json& obj, const std::string& key, const std::string& where) {
    if (!obj.contains(key)) fault(where + ": no \"" + key + "\"");
    return obj[key];
}

float number(const Json& v, const std::string& where) {
    if (!v.is_number()) fault(where + ": not a number");
    return v.get<float>();
}

int wholeNumber(const Json& v, const std::string& where) {
    if (!v.is_number()) fault(where + ": not a whole number");
    const auto n = engine::integerFrom<int>(v);
    if (!n) fault(where + ": number out of range");
    if (v.is_number_float() && v.get<double>() != *n) fault(where + ": not a whole number");
    return *n;
}

int colour(const Json& v, const std::string& where) {
    const int c = wholeNumber(v, where);
    if (c < 0 || c > 255) fault(where + ": colour out of 0..255");
    return c;
}

std::string string(const Json& v, const std::string& where) {
    if (!v.is_string()) fault(where + ": not a string");
    return v.get<std::string>();
}

// Hands its argument back, so the check can sit inside a loop head or an expression. The result
// refers to the caller's JSON, not to a copy.
const Json& list(const Json& v, const std::string& where) {
    if (!v.is_array()) fault(where + ": not a list");
    return v;
}

std::vector<std::string> strings(const Json& v, const std::string& where) {
    std::vector<std::string> out;
    for (const auto& s : list(v, where)) out.push_back(string(s, where));
    return out;
}

bool isAlign(const std::string& a) { return a == "left" || a == "center" || a == "right"; }
bool isFontRole(const std::string& r) { return r == "normal" || r == "title" || r == "common" || r == "cover"; }

// Reads a line's marker. The two dot kinds may leave out size and place; haveImg must give its
// width and height.
Marker marker(const Json& v, const std::string& where) {
    if (!v.is_object()) fault(where + ": a marker is an object");
    onlyKeys(v, {"name", "img_w", "img_h", "img_x", "img_y"}, where);
    Marker m;
    m.name = string(need(v, "name", where), where + " name");
    if (m.name != "dot" && m.name != "dot_2" && m.name != "haveImg") fault(where + ": unknown marker " + m.name);
    // An absent key leaves the field empty, which differs from 0; a key that is present must hold
    // a number, so null is refused.
    auto opt = [&](const char* key, std::optional<float>& out) {
        if (v.contains(key)) out = number(v[key], where + " " + key);
    };
    opt("img_w", m.img_w);
    opt("img_h", m.img_h);
    opt("img_x", m.img_x);
    opt("img_y", m.img_y);
    if (m.name == "haveImg" && (!m.img_w || !m.img_h)) fault(where + ": haveImg needs img_w and img_h");
    return m;
}

// Per-line lists need one entry for each line, so null keeps the place of a line without a marker.
// optFont and optSentences read null the same way.
std::optional<Marker> optMarker(const Json& v, const std::string& where) {
    if (v.is_null()) return std::nullopt;
    return marker(v, where);
}

std::optional<std::string> optFont(const Json& v, const std::string& where) {
    if (v.is_null()) return std::nullopt;
    const std::string r = string(v, where);
    if (!isFontRole(r)) fault(where + ": unknown font role " + r);
    return r;
}

std::optional<std::vector<int>> optSentences(const Json& v, const std::string& where) {
    if (v.is_null()) return std::nullopt;
    std::vector<int> out;
    for (const auto& n : list(v, where)) {
        const int s = wholeNumber(n, where);
        // An empty list passes and stays distinct from null, which gives no list at all.
        if (s < 1) fault(where + ": sentence numbers start at 1");
        out.push_back(s);
    }
    return out;
}

// One modifier's values.
void checkValues(const std::string& name, const Json& values, const std::string& where) {
    list(values, where);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const Json& v = values[i];
        const std::string at = where + " value " + std::to_string(i + 1);
        // The name has already been checked against modifiers(), and a name without a branch here
        // would pass with its values unchecked. A new modifier therefore needs both an entry there
        // and a branch in this chain.
        if (name == "gapY_add" || name == "gapX_add" || name == "fontSize_add") number(v, at);
        else if (name == "gap_top_add") {
            // The word autoMiddle counts only as the first value; anywhere later it fails as not
            // being a number.
            if (!(i == 0 && v == "autoMiddle")) number(v, at);
        } else if (name == "positions") {
            if (!isAlign(string(v, at))) fault(at + ": unknown alignment");
        } else if (name == "colors") {
            if (!v.is_array() || v.size() != 3) fault(at + ": a colour is [red, green, blue]");
            for (const auto& c : v) colour(c, at);
        } else if (name == "dot") optMarker(v, at);
        else if (name == "thisFont") optFont(v, at);
        else if (name == "comeAlong") optSentences(v, at);
    }
}

const std::set<std::string>& modifiers() {
    static const std::set<std::string> m{"gapY_add", "gapX_add", "gap_top_add", "fontSize_add", "positions",
                                         "colors",   "dot",      "thisFont",    "comeAlong"};
    return m;
}

// Entries are pairs in a list, so their order is kept and a modifier may occur twice, the later
// one winning in merged. They are added to out as they pass: after a fault out still holds the
// earlier ones and must be dropped.
void roomFrom(const Json& room, TextRoom& out, const std::string& where) {
    for (const auto& pair : list(room, where)) {
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string())
            fault(where + ": a room entry is [modifier, values]");
        const std::string name = pair[0].get<std::string>();
        if (!modifiers().count(name)) fault(where + ": unknown modifier " + name);
        checkValues(name, pair[1], where + " " + name);
        out.emplace_back(name, pair[1]);
    }
}

// A room given in place or by the name of a line-style set.
TextRoom roomOf(const Json& v, const std::map<std::string, TextRoom>& sets, const std::string& where) {
    // Gives a copy of the set, so the page text does not depend on the map afterwards. A set
    // loaded by insertTextSet has been through checkRoom already; a room written in place is
    // checked below.
    if (v.is_string()) {
        auto it = sets.find(v.get<std::string>());
        if (it == sets.end()) fault(where + ": no line-style set " + v.get<std::string>());
        return it->second;
    }
    TextRoom room;
    roomFrom(v, room, where);
    return room;
}

// The last values of each modifier of the rooms, in order.
std::map<std::string, Json> merged(const std::vector<const TextRoom*>& rooms) {
    // A later room replaces a modifier's whole list, not single lines: gapY_add [1, 2] followed by
    // gapY_add [5, 6] leaves [5, 6].
    std::map<std::string, Json> out;
    for (const TextRoom* room : rooms)
        for (const auto& [name, values] : *room) out[name] = values;
    return out;
}

// Checks the length of each room's lists on its own, even of those a later room overrides: a frame
// of three lines needs three values in each list. Only positions may be shorter.
void checkRoomFits(const std::vector<const TextRoom*>& rooms, std::size_t lines, const std::string& where) {
    for (const TextRoom* room : rooms)
        for (const auto& [name, values] : *room)
            if (name != "positions" && values.size() < lines)
                fault(where + ": " + name + " has " + std::to_string(values.size()) + " values for " +
                      std::to_string(lines) + " lines");
    // autoMiddle is judged on the merged rooms, because the lists it depends on may come from
    // another room than the word itself. A single line has no gap to a next one, so gapY_add is
    // needed only from two lines on.
    const auto all = merged(rooms);
    auto top = all.find("gap_top_add");
    if (top != all.end() && !top->second.empty() && top->second[0] == "autoMiddle") {
        if (!all.count("fontSize_add")) fault(where + ": autoMiddle needs fontSize_add");
        if (lines > 1 && !all.count("gapY_add")) fault(where + ": autoMiddle needs gapY_add");
    }
}

// Clips are named within the documents folder, as archive entries are: a name
// that leaves it (or is absolute) refuses the file.
std::optional<std::vector<std::string>> commonSoundsOf(const Json& obj, const std::string& where) {
    if (!obj.contains("commonSounds")) return std::nullopt;
    std::vector<std::string> clips = strings(obj["commonSounds"], where + " commonSounds");
    for (std::size_t i = 0; i < clips.size(); ++i) {
        if (auto inside = engine::entryPath(clips[i]); !inside)
            fault(where + " commonSounds " + std::to_string(i + 1) + " \"" + clips[i] + "\": " + inside.error() +
                  ", outside the documents folder");
    }
    return clips;
}

// The order of the steps matters: room_specific is read before the sentence groups, whose rs must
// name one of its rooms, and the frame rooms and the length checks come last because they need the
// frame count and the finished text.
TextSource sourceOf(const Json& file, const std::map<std::string, TextRoom>& sets) {
    onlyKeys(file, {"fontSize", "gapLeft", "gapTop", "commonSounds", "textSource"}, "page text");
    TextSource src;
    src.fontSize = number(need(file, "fontSize", "page text"), "fontSize");
    if (src.fontSize <= 0) fault("fontSize: must be above 0");
    src.gapLeft = number(need(file, "gapLeft", "page text"), "gapLeft");
    src.gapTop = number(need(file, "gapTop", "page text"), "gapTop");
    src.commonSounds = commonSoundsOf(file, "page text");

    const Json& ts = need(file, "textSource", "page text");
    if (!ts.is_object()) fault("textSource: not an object");
    onlyKeys(ts, {"en", "ko", "ch", "vn", "rooms", "room_specific"}, "textSource");

    if (ts.contains("room_specific")) {
        const Json& rs = ts["room_specific"];
        if (!rs.is_object()) fault("room_specific: not an object");
        for (const auto& [name, room] : rs.items()) src.room_specific[name] = roomOf(room, sets, "room_specific " + name);
    }

    // Both are filled from en and then compared with each other language.
    std::size_t frames = 0;
    std::vector<std::size_t> groupsPerFrame;
    for (const auto& lan : languages()) {
        const Json& fl = list(need(ts, lan, "textSource"), "textSource " + lan);
        auto& out = src.text[lan];
        for (std::size_t k = 0; k < fl.size(); ++k) {
            const std::string where = lan + " frame " + std::to_string(k + 1);
            const Json& groups = list(fl[k], where);
            if (groups.empty()) fault(where + ": no sentence group");
            FrameSource frame;
            for (std::size_t j = 0; j < groups.size(); ++j) {
                const std::string gw = where + " group " + std::to_string(j + 1);
                const Json& g = groups[j];
                if (!g.is_object()) fault(gw + ": not an object");
                onlyKeys(g, {"lines", "rs"}, gw);
                SentenceGroup sg;
                sg.lines = strings(need(g, "lines", gw), gw + " lines");
                if (sg.lines.empty()) fault(gw + ": no line");
                if (g.contains("rs")) {
                    sg.rs = string(g["rs"], gw + " rs");
                    // The name is settled here, so the lookup by operator[] in the length check
                    // further down finds an existing room and adds none.
                    if (!src.room_specific.count(*sg.rs)) fault(gw + ": rs names no room_specific " + *sg.rs);
                }
                frame.push_back(std::move(sg));
            }
            out.push_back(std::move(frame));
        }
        // The languages must agree in frames and in sentence groups per frame, but not in lines:
        // if en has groups 3 and 1 in its two frames, ko needs 3 and 1 as well, while each group
        // may break into a different number of lines.
        if (lan == "en") {
            frames = out.size();
            for (const auto& f : out) groupsPerFrame.push_back(f.size());
        } else {
            if (out.size() != frames)
                fault(lan + ": " + std::to_string(out.size()) + " frames, en has " + std::to_string(frames));
            for (std::size_t k = 0; k < frames; ++k)
                if (out[k].size() != groupsPerFrame[k])
                    fault(lan + " frame " + std::to_string(k + 1) + ": " + std::to_string(out[k].size()) +
                          " sentence groups, en has " + std::to_string(groupsPerFrame[k]));
        }
    }
    // Testing once is enough: if en has no frame, another language with frames has already failed
    // the comparison.
    if (frames == 0) fault("textSource: no frame");

    if (ts.contains("rooms")) {
        const Json& rooms = list(ts["rooms"], "rooms");
        // Fewer rooms than frames is allowed; the frames past the end of the list have no room of
        // their own.
        if (rooms.size() > frames) fault("rooms: more rooms than frames");
        for (std::size_t k = 0; k < rooms.size(); ++k) {
            // null adds an empty entry, so the rooms after it stay with their frames.
            if (rooms[k].is_null()) src.rooms.emplace_back();
            else src.rooms.emplace_back(roomOf(rooms[k], sets, "rooms frame " + std::to_string(k + 1)));
        }
    }

    // Every room holds enough values for the longest frame it styles.
    std::size_t sentences = 0;
    // Collects the frame's own room and the group rooms of all languages, and measures them
    // against the longest version: with 4 lines in en and 6 in ko, each list needs 6 values. A
    // group's room needs values for the whole frame too, not just for its group. The collected
    // pointers stay valid because this loop adds no room.
    for (std::size_t k = 0; k < frames; ++k) {
        std::size_t lines = 0;
        std::vector<const TextRoom*> styling;
        if (k < src.rooms.size() && src.rooms[k]) styling.push_back(&*src.rooms[k]);
        for (const auto& lan : languages()) {
            std::size_t n = 0;
            for (const auto& g : src.text[lan][k]) {
                n += g.lines.size();
                if (g.rs) styling.push_back(&src.room_specific[*g.rs]);
            }
            lines = std::max(lines, n);
        }
        checkRoomFits(styling, lines, "frame " + std::to_string(k + 1));
        sentences += groupsPerFrame[k];
    }
    // One clip is needed for each sentence group, counted over all frames; spare clips are
    // accepted.
    if (src.commonSounds && src.commonSounds->size() < sentences)
        fault("commonSounds: " + std::to_string(src.commonSounds->size()) + " clips for " +
              std::to_string(sentences) + " sentences");
    return src;
}

// "prefix<n>suffix" with n >= 1, or 0.
int numberIn(const std::string& s, const std::string& prefix, const std::string& suffix) {
    // The length test guarantees at least one character between prefix and suffix, so the two
    // cannot overlap. With "text_" and "_en", "text_12_en" gives 12 and "text__en" gives 0.
    if (s.size() <= prefix.size() + suffix.size() || s.compare(0, prefix.size(), prefix) != 0 ||
        s.compare(s.size() - suffix.size(), suffix.size(), suffix) != 0)
        return 0;
    const std::string digits = s.substr(prefix.size(), s.size() - prefix.size() - suffix.size());
    // Six digits at most keep stoi within int. Refusing a leading zero gives each number one
    // spelling and rules out 0 itself, which is free to mean no match.
    if (digits.empty() || digits.size() > 6 || digits[0] == '0' ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return std::stoi(digits);
}

// Reads one frame as lists that run parallel to its lines, entry i describing line i. The sentence
// numbers it meets are added to sentences, which the caller shares among all frames of the
// language.
FrameSpec frameSpecOf(const Json& f, const std::string& lan, const std::string& where, std::set<int>& sentences) {
    if (!f.is_object()) fault(where + ": not an object");
    onlyKeys(f, {"lines", "drive", "with", "withG", "start_end", "dot", "thisFont", "comeAlong"}, where);
    FrameSpec spec;
    spec.lines = strings(need(f, "lines", where), where + " lines");
    const std::size_t n = spec.lines.size();
    if (n == 0) fault(where + ": no line");
    // Looks the key up without testing for it, so each use must come after need or contains has
    // found it; the need calls below are there for that, and their results are not used.
    auto sized = [&](const char* key) -> const Json& {
        const Json& v = list(f[key], where + " " + key);
        if (v.size() != n)
            fault(where + " " + key + ": " + std::to_string(v.size()) + " entries for " + std::to_string(n) + " lines");
        return v;
    };
    need(f, "drive", where);
    need(f, "with", where);
    need(f, "withG", where);
    for (const auto& d : sized("drive")) {
        const std::string dw = where + " drive";
        // The values are known by position alone: numbers throughout except the eighth, the
        // alignment, with the three after it limited to the colour range.
        if (!d.is_array() || d.size() != 12) fault(dw + ": twelve values per line");
        Drive dr;
        dr.gap_left = number(d[0], dw);
        dr.gap_top = number(d[1], dw);
        dr.x = number(d[2], dw);
        dr.y = number(d[3], dw);
        dr.width = number(d[4], dw);
        dr.height = number(d[5], dw);
        dr.fontSize = number(d[6], dw);
        dr.align = string(d[7], dw);
        if (!isAlign(dr.align)) fault(dw + ": unknown alignment " + dr.align);
        dr.col_1 = colour(d[8], dw);
        dr.col_2 = colour(d[9], dw);
        dr.col_3 = colour(d[10], dw);
        dr.gapY = number(d[11], dw);
        if (dr.fontSize <= 0 || dr.width <= 0) fault(dw + ": fontSize and width must be above 0");
        spec.drive.push_back(dr);
    }
    for (const auto& w : sized("with")) {
        const std::string name = string(w, where + " with");
        const int s = numberIn(name, "text_", "_" + lan);
        // The suffix ties the name to its language, so "text_3_ko" is refused in the en pack.
        // Several lines may name the same sentence, and the set then counts it once.
        if (!s) fault(where + " with: " + name + " is no sentence of " + lan);
        sentences.insert(s);
        spec.with.push_back(name);
    }
    for (const auto& g : sized("withG")) {
        const std::string name = string(g, where + " withG");
        if (!numberIn(name, "ani_", "G")) fault(where + " withG: " + name + " is no text group");
        spec.withG.push_back(name);
    }
    // Comes before the optional keys, which are written by index: their lists need n entries by
    // then, and a key left out leaves them as they are here.
    spec.resize(n);
    if (f.contains("start_end")) {
        const Json& se = sized("start_end");
        for (std::size_t i = 0; i < n; ++i) {
            // null leaves the line without a range, and a hold on such a line reads its sentence
            // as a tap does.
            if (se[i].is_null()) continue;
            if (!se[i].is_array() || se[i].size() != 2) fault(where + " start_end: [first, last]");
            const int a = wholeNumber(se[i][0], where + " start_end"), b = wholeNumber(se[i][1], where + " start_end");
            // Both ends belong to the range, so [2, 2] is the single sentence 2.
            if (a < 1 || a > b) fault(where + " start_end: first must be 1 or more and at most last");
            spec.start_end[i] = std::make_pair(a, b);
        }
    }
    if (f.contains("dot")) {
        const Json& v = sized("dot");
        for (std::size_t i = 0; i < n; ++i) spec.dot[i] = optMarker(v[i], where + " dot");
    }
    if (f.contains("thisFont")) {
        const Json& v = sized("thisFont");
        for (std::size_t i = 0; i < n; ++i) spec.thisFont[i] = optFont(v[i], where + " thisFont");
    }
    if (f.contains("comeAlong")) {
        const Json& v = sized("comeAlong");
        for (std::size_t i = 0; i < n; ++i) spec.comeAlong[i] = optSentences(v[i], where + " comeAlong");
    }
    return spec;
}

std::map<std::string, TextPack> packsOf(const Json& file) {
    onlyKeys(file, {"textPacks"}, "page text");
    // Read without a test because parse calls this only when the key is present.
    const Json& tp = file["textPacks"];
    if (!tp.is_object()) fault("textPacks: not an object");
    onlyKeys(tp, {"en", "ko", "ch", "vn"}, "textPacks");
    std::map<std::string, TextPack> packs;
    // Empty until the first language has been read, whose count then becomes the measure for the
    // next.
    std::optional<std::size_t> count;
    for (const auto& lan : languages()) {
        const Json& p = need(tp, lan, "textPacks");
        const std::string where = "textPack " + lan;
        if (!p.is_object()) fault(where + ": not an object");
        TextPack pack;
        pack.frame_howMany = wholeNumber(need(p, "frame_howMany", where), where + " frame_howMany");
        if (pack.frame_howMany < 1) fault(where + ": frame_howMany must be 1 or more");
        // Rejects frames beyond the declared number, such as frame_3 with a frame_howMany of 2. A
        // frame missing below that number is found by need in the loop further down.
        for (const auto& [key, value] : p.items()) {
            if (key == "frame_howMany" || key == "commonSounds") continue;
            const int k = numberIn(key, "frame_", "");
            if (!k || k > pack.frame_howMany) fault(where + ": unknown key \"" + key + "\"");
        }
        // Starts afresh for each language and gathers over all its frames, as one sentence may run
        // on from frame to frame.
        std::set<int> sentences;
        for (int k = 1; k <= pack.frame_howMany; ++k) {
            const std::string key = "frame_" + std::to_string(k);
            pack.frames.push_back(frameSpecOf(need(p, key, where), lan, where + " " + key, sentences));
        }
        // The page's sentences run from 1 to the first number no line names; lines named
        // past it are drawn without a number.
        std::size_t numbered = 0;
        while (sentences.count(static_cast<int>(numbered) + 1)) ++numbered;
        // Lines naming sentences 1, 2 and 4 give a count of 2, since 3 is missing, and each
        // language must arrive at the same count.
        if (count && *count != numbered)
            fault(where + ": " + std::to_string(numbered) + " sentences, en has " + std::to_string(*count));
        count = numbered;
        pack.commonSounds = commonSoundsOf(p, where);
        // Clips are measured against the counted sentences only, so a line named past the gap
        // needs none.
        if (pack.commonSounds && pack.commonSounds->size() < numbered)
            fault(where + " commonSounds: fewer clips than sentences");
        packs[lan] = std::move(pack);
    }
    return packs;
}

}  // namespace

// Checks a single room outside a page text, as for the line-style sets. On failure out may hold
// the entries before the broken one, so it is to be used only when the status is good.
engine::Status checkRoom(const nlohmann::json& room, TextRoom& out) {
    try {
        roomFrom(room, out, "room");
        return engine::okStatus();
    } catch (const Fault& f) {
        return engine::fail(f.message);
    }
}

// sets serves only the textSource form, whose rooms may be given by name; packs carry their values
// ready for each line.
engine::Result<PageText> parse(const nlohmann::json& file, const std::map<std::string, TextRoom>& sets) {
    try {
        if (!file.is_object()) fault("not a JSON object");
        const bool source = file.contains("textSource"), packs = file.contains("textPacks");
        // The two are equal when both keys are there and when neither is, and either case is
        // refused.
        if (source == packs) fault("needs exactly one of textSource and textPacks");
        PageText out;
        if (source) out.source = sourceOf(file, sets);
        else out.packs = packsOf(file);
        return out;
    } catch (const Fault& f) {
        // A broken rule gives the message composed where it was found; an exception from the JSON
        // library itself is caught next and becomes an error in the same way.
        return engine::fail(f.message);
    } catch (const nlohmann::json::exception& e) {
        return engine::fail(e.what());
    }
}

// The sets must be loaded before any page text that names one, as an unknown name fails the whole
// file.
engine::Result<PageText> read(const std::string& path, const std::map<std::string, TextRoom>& sets) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return engine::fail("no such file");
    std::ostringstream text;
    text << in.rdbuf();
    const auto file = engine::parseJson(text.str());
    // A discarded value is the mark of text that could not be parsed, and it must be caught here,
    // while the parser's reason is still at hand.
    if (file.value.is_discarded()) return engine::fail(file.reason);
    return parse(file.value, sets);
}

}  // namespace fablorin::textData
