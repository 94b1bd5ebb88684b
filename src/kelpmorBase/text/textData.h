// The page text files "text_data/<id>/insertText_<k>.json": parsed and
// checked whole (docs/content-format.md). A file that breaks a rule is
// refused with the fault; the page then has no text.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "kelpmorBase/text/textLines.h"
#include "kelpmorBase/shell/textRoom.h"
#include "platform/Result.h"

namespace fablorin::textData {

inline const std::vector<std::string>& languages() {
    static const std::vector<std::string> lans{"en", "ko", "ch", "vn"};
    return lans;
}

// The BCP 47 tag of a text language, as the text is shaped in it ("ch": "zh-Hans", "vn": "vi").
inline std::string languageTag(const std::string& lan) {
    if (lan == "ch") return "zh-Hans";
    if (lan == "vn") return "vi";
    return lan;
}

using Marker = LineMarker;

// The twelve placement values of one line.
struct Drive {
    float gap_left = 0, gap_top = 0, x = 0, y = 0, width = 0, height = 0, fontSize = 23;
    std::string align = "left";
    int col_1 = 0, col_2 = 0, col_3 = 0;
    float gapY = 0;
};

// The lines of one frame; every list has an entry per line.
struct FrameSpec {
    std::vector<std::string> lines;
    std::vector<Drive> drive;
    std::vector<std::string> with, withG;
    std::vector<std::optional<std::pair<int, int>>> start_end;
    std::vector<std::optional<Marker>> dot;
    std::vector<std::optional<std::string>> thisFont;
    std::vector<std::optional<std::vector<int>>> comeAlong;
    // The first line's centre y of a vertically centred frame.
    std::optional<float> haveAutoMiddle;

    void resize(std::size_t n) {
        start_end.resize(n);
        dot.resize(n);
        thisFont.resize(n);
        comeAlong.resize(n);
    }
};

// One page's text in one text language.
struct TextPack {
    int frame_howMany = 0;
    std::vector<FrameSpec> frames;  // frame k at [k - 1]
    std::optional<std::vector<std::string>> commonSounds;  // sentence n at [n - 1]
};

struct SentenceGroup {
    std::vector<std::string> lines;
    std::optional<std::string> rs;
};
using FrameSource = std::vector<SentenceGroup>;

// The source form: the page's text in every language, laid out on its frames.
struct TextSource {
    float fontSize = 23, gapLeft = 0, gapTop = 0;
    std::optional<std::vector<std::string>> commonSounds;
    std::map<std::string, std::vector<FrameSource>> text;  // language to frames
    std::vector<std::optional<TextRoom>> rooms;             // frame k at [k - 1]; may be shorter
    std::map<std::string, TextRoom> room_specific;
};

// A page text file: either a source or ready packs for the four languages.
struct PageText {
    std::optional<TextSource> source;
    std::map<std::string, TextPack> packs;
};

// Checks one room: its modifiers and values (sets: the named line-style sets).
engine::Status checkRoom(const nlohmann::json& room, TextRoom& out);

// Parses and checks a decoded file; a named room must be one of sets.
engine::Result<PageText> parse(const nlohmann::json& file, const std::map<std::string, TextRoom>& sets);

// Reads the file at path; a missing file is an error too.
engine::Result<PageText> read(const std::string& path, const std::map<std::string, TextRoom>& sets);

}  // namespace fablorin::textData
