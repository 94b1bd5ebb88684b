/*
 * Lays a text source out on its frames as a pack of line specifications. buildPack flattens each
 * frame's sentence groups into lines, gives every line the same base placement from the frame's
 * box and the source's sizes, then changes it by the modifiers modifiersOf has merged. These are
 * lists with one entry per line, read through valueAt and numberAt, which cover lists that are too
 * short. Nothing is kept between calls, so equal arguments give equal packs and the caller may
 * reuse one.
 */
#include "kelpmorBase/text/insertTextIn.h"

#include <map>

namespace fablorin::insertTextIn {
namespace {

using Json = nlohmann::json;
using textData::Drive;
using textData::FrameSpec;

constexpr float kLineGap = 1.3f;

// The modifiers of a frame: its room, then the room its sentence groups name.
std::map<std::string, Json> modifiersOf(const textData::TextSource& source, const textData::FrameSource& groups,
                                        std::size_t k) {
    // A later modifier replaces the whole list of the same name, not single entries: gapX_add [1,
    // 2] in the frame's room and [3] in the named room leave [3], and the second line falls back
    // to 1.
    std::map<std::string, Json> out;
    if (k < source.rooms.size() && source.rooms[k])
        for (const auto& [name, values] : *source.rooms[k]) out[name] = values;
    std::optional<std::string> rs;
    for (const auto& g : groups)
        if (g.rs) rs = g.rs;  // a later group's wins
    if (rs) {
        auto it = source.room_specific.find(*rs);
        if (it != source.room_specific.end())
            for (const auto& [name, values] : it->second) out[name] = values;
    }
    return out;
}

// The bound is tested here because operator[] on a const json does not check it. The pointer leads
// into m and lasts as long as m.
const Json* valueAt(const std::map<std::string, Json>& m, const char* name, std::size_t i) {
    auto it = m.find(name);
    if (it == m.end() || i >= it->second.size()) return nullptr;
    return &it->second[i];
}

// Entries that are not numbers fall back too, so [1.5, null, 2] leaves the second line unchanged.
float numberAt(const std::map<std::string, Json>& m, const char* name, std::size_t i, float fallback) {
    const Json* v = valueAt(m, name, i);
    return v && v->is_number() ? v->get<float>() : fallback;
}

}  // namespace

textData::TextPack buildPack(const textData::TextSource& source, const std::string& lan, const std::string& textLan,
                             const std::vector<std::optional<FrameBox>>& frames, float commonFontSize) {
    textData::TextPack pack;
    pack.commonSounds = source.commonSounds;
    auto found = source.text.find(lan);
    // An unknown language still carries the common sounds, with no frames.
    if (found == source.text.end()) return pack;
    const auto& frameSources = found->second;
    pack.frame_howMany = static_cast<int>(frameSources.size());

    const float f = source.fontSize, gL = source.gapLeft, gT = source.gapTop;
    int n = 0;  // sentence number across the page
    for (std::size_t k = 0; k < frameSources.size(); ++k) {
        const auto& groups = frameSources[k];
        const FrameBox box = k < frames.size() && frames[k] ? *frames[k] : FrameBox{};
        const auto mods = modifiersOf(source, groups, k);
        // Taken before the groups raise n, which afterwards holds the frame's last sentence. After
        // a frame of two sentences, one of three gets the range 3 to 5.
        const int first = n + 1;

        FrameSpec spec;
        std::vector<int> sentenceOf;
        for (const auto& g : groups) {
            ++n;
            for (const auto& line : g.lines) {
                spec.lines.push_back(line);
                sentenceOf.push_back(n);
            }
        }
        const std::size_t count = spec.lines.size();
        // Must come before the loop, which writes start_end, dot, thisFont and comeAlong by index.
        spec.resize(count);

        // The first line's centre lies half a font size below the box's top: y 300, height 200 and
        // size 20 give 300 - 100 + 10 = 210.
        const Drive base{gL, gT, box.x, box.y - box.height / 2 + f / 2, box.width, 0, f, "left", 0, 0, 0, kLineGap * f};
        // The first entry alone decides for the whole frame.
        const bool autoMiddle = [&] {
            const Json* v = valueAt(mods, "gap_top_add", 0);
            return v && *v == "autoMiddle";
        }();
        for (std::size_t i = 0; i < count; ++i) {
            Drive d = base;
            if (mods.count("gapX_add")) d.gap_left = gL * numberAt(mods, "gapX_add", i, 1);
            if (mods.count("gap_top_add") && !autoMiddle) d.gap_top = gT + numberAt(mods, "gap_top_add", i, 0);
            if (mods.count("fontSize_add")) d.fontSize = f * numberAt(mods, "fontSize_add", i, 1);
            if (const Json* p = valueAt(mods, "positions", i); p && p->is_string()) {
                d.align = p->get<std::string>();
                // Centred text drops the left gap, which would push it off centre, unless gapX_add
                // asks for one.
                if (d.align == "center" && !mods.count("gapX_add")) d.gap_left = 0;
            }
            if (const Json* c = valueAt(mods, "colors", i); c && c->is_array() && c->size() == 3) {
                d.col_1 = (*c)[0].get<int>();
                d.col_2 = (*c)[1].get<int>();
                d.col_3 = (*c)[2].get<int>();
            }
            // Normally the first line has no gap above it; gapY_add gives it one too, so with size
            // 20 an entry of 1 lowers it by 26.
            if (mods.count("gapY_add")) d.gapY = kLineGap * f * numberAt(mods, "gapY_add", i, 1);
            else if (i == 0) d.gapY = 0;
            spec.drive.push_back(d);

            spec.with.push_back("text_" + std::to_string(sentenceOf[i]) + "_" + textLan);
            spec.withG.push_back("ani_" + std::to_string(k + 1) + "G");
            if (groups.size() > 1) spec.start_end[i] = std::make_pair(first, n);
            if (const Json* v = valueAt(mods, "dot", i); v && v->is_object()) {
                textData::Marker m;
                m.name = v->value("name", "");
                auto opt = [&](const char* key, std::optional<float>& out) {
                    if (v->contains(key) && (*v)[key].is_number()) out = (*v)[key].get<float>();
                };
                opt("img_w", m.img_w);
                opt("img_h", m.img_h);
                opt("img_x", m.img_x);
                opt("img_y", m.img_y);
                spec.dot[i] = m;
            }
            if (const Json* v = valueAt(mods, "thisFont", i); v && v->is_string()) spec.thisFont[i] = v->get<std::string>();
            if (const Json* v = valueAt(mods, "comeAlong", i); v && v->is_array())
                spec.comeAlong[i] = v->get<std::vector<int>>();

            if (autoMiddle) {
                const float L = commonFontSize * numberAt(mods, "fontSize_add", i, 1);
                if (count == 1) {
                    spec.haveAutoMiddle = box.y;
                } else {
                    const float G = kLineGap * f * numberAt(mods, "gapY_add", 1, 1) * static_cast<float>(count - 1);
                    // L cancels out, leaving box.y - G / 2, so each pass of the loop stores the
                    // same value. Three lines of size 20 span G = 52: around y 300 the first
                    // stands at 274, the others at 300 and 326. Entry 1 of gapY_add stands for
                    // every gap.
                    spec.haveAutoMiddle = box.y - box.height / 2 + L / 2 + (box.height - L - G) / 2;
                }
            }
        }
        pack.frames.push_back(std::move(spec));
    }
    return pack;
}

}  // namespace fablorin::insertTextIn
