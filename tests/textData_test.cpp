// The page text files: what the reader refuses, and the text-source
// builder's layout of lines on their frames (golden cases).
#include <gtest/gtest.h>

#include <string>

#include "kelpmorBase/text/insertTextIn.h"
#include "kelpmorBase/text/insertTextSet.h"
#include "kelpmorBase/text/textData.h"

using fablorin::TextRoom;
using fablorin::insertTextIn::FrameBox;
using fablorin::textData::TextPack;
using nlohmann::json;

namespace {

// The line-style sets are read from the resource folder on the first call and shared by the tests
// after that, so no test may depend on changing them.
const std::map<std::string, TextRoom>& sets() {
    static const auto s = fablorin::insertTextSet::load(std::string(FABLORIN_RESOURCE_DIR) + "/" +
                                                        fablorin::insertTextSet::kFile);
    return s;
}

// A source file whose four languages hold the same frames of sentence groups.
json sourceFile(const json& frames, const json& extra = json::object(), float fontSize = 23) {
    // extra supplies the keys that stand beside the languages inside textSource, such as rooms and
    // room_specific. Giving the four languages the same frames keeps their frame and group counts
    // equal, which the reader demands.
    json ts = extra;
    for (const char* lan : {"en", "ko", "ch", "vn"}) ts[lan] = frames;
    // The expected numbers below rest on these base values: size 23, left gap 6, top gap 4. The
    // line advance is 1.3 times the size, so 23 gives 29.9.
    return {{"fontSize", fontSize}, {"gapLeft", 6}, {"gapTop", 4}, {"textSource", ts}};
}

// A group is one sentence, and its lines are the rows that sentence is broken into. A sentence of
// one row still gets a list.
json group(std::initializer_list<const char*> lines) { return {{"lines", json(lines)}}; }

// Returns a value, so it cannot use ASSERT, which needs a void function. A refused file is
// recorded as a failure and an empty source is returned; a test that goes on to index the frames
// should check their number first.
fablorin::textData::TextSource parsedSource(const json& file) {
    auto r = fablorin::textData::parse(file, sets());
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error());
    if (!r.ok() || !r.value().source) return {};
    return *r.value().source;
}

// Parses the file and lays it out in one go. frames gives one box per frame of the source, lan
// picks the language of the lines, and textLan the language used in the sentence names.
TextPack packOf(const json& file, std::vector<std::optional<FrameBox>> frames, const std::string& lan = "en",
                const std::string& textLan = "en") {
    return fablorin::insertTextIn::buildPack(parsedSource(file), lan, textLan, frames, 23);
}

std::vector<float> gapsOf(const fablorin::textData::FrameSpec& f) {
    std::vector<float> out;
    for (const auto& d : f.drive) out.push_back(d.gapY);
    return out;
}

// Centre x, centre y, width and height. The top edge is therefore 400 - 200 / 2 = 300, the figure
// the placement checks start from.
const FrameBox kBox{640, 400, 800, 200};

}  // namespace

TEST(TextSource, SentencesAreNumberedAcrossFramesWithRangesOnlyInFramesOfSeveral) {
    // Frame 1 holds two sentences, the first of two lines; frame 2 holds one. That is the smallest
    // input that shows both the numbering across frames and the range of a frame with several
    // sentences.
    const TextPack p = packOf(sourceFile(json::array({json::array({group({"a", "b"}), group({"c"})}),
                                                      json::array({group({"d"})})})),
                              {kBox, kBox});
    ASSERT_EQ(p.frame_howMany, 2);
    const auto& f1 = p.frames[0];
    const auto& f2 = p.frames[1];
    EXPECT_EQ(f1.lines, (std::vector<std::string>{"a", "b", "c"}));
    // Lines a and b belong to one sentence and share its name. Frame 2 goes on with number 3 and
    // does not start again at 1.
    EXPECT_EQ(f1.with, (std::vector<std::string>{"text_1_en", "text_1_en", "text_2_en"}));
    EXPECT_EQ(f2.with, (std::vector<std::string>{"text_3_en"}));
    EXPECT_EQ(f1.withG, (std::vector<std::string>{"ani_1G", "ani_1G", "ani_1G"}));
    EXPECT_EQ(f2.withG, (std::vector<std::string>{"ani_2G"}));
    // The range is the first and last sentence of the frame and is repeated on its three lines.
    // Frame 2 has a single sentence and so no range.
    for (const auto& r : f1.start_end) EXPECT_EQ(r, std::make_optional(std::make_pair(1, 2)));
    EXPECT_FALSE(f2.start_end[0]);
    const std::vector<float> gaps1 = gapsOf(f1);
    EXPECT_FLOAT_EQ(gaps1[0], 0);
    // 23 x 1.3 = 29.9. The first line of a frame has no line above it and gets 0.
    EXPECT_FLOAT_EQ(gaps1[1], 29.9f);
    EXPECT_FLOAT_EQ(gaps1[2], 29.9f);
    EXPECT_FLOAT_EQ(gapsOf(f2)[0], 0);
    // The plain placement: the frame's width at its centre, half a size below its top edge, black, left.
    const auto& d = f1.drive[0];
    EXPECT_FLOAT_EQ(d.x, 640);
    EXPECT_FLOAT_EQ(d.y, 300 + 11.5f);
    EXPECT_FLOAT_EQ(d.width, 800);
    EXPECT_FLOAT_EQ(d.gap_left, 6);
    EXPECT_FLOAT_EQ(d.gap_top, 4);
    EXPECT_EQ(d.align, "left");
    // Colour parts are not negative, so a sum of 0 means that the three are 0, which is black.
    EXPECT_EQ(d.col_1 + d.col_2 + d.col_3, 0);
}

TEST(TextSource, RoomsShapeTheLinesOfTheirFrame) {
    struct Case {
        const char* name;
        // The room of one frame: a list of pairs, each a modifier name and its values by line.
        json room;
        std::vector<float> gapLeft, gapY, fontSize;
        std::vector<std::string> align;
    };
    // Modifiers multiply the base values: gapX_add 2 turns the left gap 6 into 12, gapY_add 0.7
    // turns 29.9 into 20.93, and fontSize_add 2 and 0.5 turn 23 into 46 and 11.5. The advance
    // stays 29.9 in the last case, so it follows the base size and not the enlarged one.
    // json::array is needed around the pairs, since a plain braced list of pairs that start with a
    // string becomes a JSON object.
    const Case cases[] = {
        {"centred without gapX_add loses its left gap", json::array({{"positions", {"center", "center"}}}),
         {0, 0}, {0, 29.9f}, {23, 23}, {"center", "center"}},
        {"centred with gapX_add keeps it", json::array({{"positions", {"center", "center"}}, {"gapX_add", {2, 2}}}),
         {12, 12}, {0, 29.9f}, {23, 23}, {"center", "center"}},
        {"gapY_add", json::array({{"gapY_add", {0, 0.7}}}), {6, 6}, {0, 20.93f}, {23, 23}, {"left", "left"}},
        {"fontSize_add", json::array({{"fontSize_add", {2, 0.5}}}), {6, 6}, {0, 29.9f}, {46, 11.5f}, {"left", "left"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // rooms has one entry per frame, so the case's room is wrapped once more for the single
        // frame.
        const TextPack p = packOf(sourceFile(json::array({json::array({group({"a", "b"})})}),
                                             {{"rooms", json::array({c.room})}}),
                                  {kBox});
        const auto& f = p.frames[0];
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_FLOAT_EQ(f.drive[i].gap_left, c.gapLeft[i]);
            EXPECT_NEAR(f.drive[i].gapY, c.gapY[i], 1e-4);
            EXPECT_FLOAT_EQ(f.drive[i].fontSize, c.fontSize[i]);
            EXPECT_EQ(f.drive[i].align, c.align[i]);
        }
    }
}

TEST(TextSource, AutoMiddleCentresTheFrameLinesVertically) {
    // autoMiddle stands in the first line's place of gap_top_add. It comes with fontSize_add,
    // without which the reader refuses the file.
    const json room = json::array(
        {{"gap_top_add", {"autoMiddle", 0, 0}}, {"fontSize_add", {1, 1, 1}}, {"gapY_add", {0, 1, 1}}});
    const TextPack three = packOf(sourceFile(json::array({json::array({group({"a", "b", "c"})})}),
                                             {{"rooms", json::array({room})}}),
                                  {kBox});
    ASSERT_TRUE(three.frames[0].haveAutoMiddle);
    // Three lines are two advances apart, 2 x 29.9 = 59.8. Half of that above the frame's centre
    // is 400 - 29.9 = 370.1.
    EXPECT_NEAR(*three.frames[0].haveAutoMiddle, 370.1, 1e-3);
    EXPECT_FLOAT_EQ(three.frames[0].drive[0].gap_top, 4);  // the top gap stays the base one

    const json one = json::array({{"gap_top_add", {"autoMiddle"}}, {"fontSize_add", {1}}});
    const TextPack single =
        packOf(sourceFile(json::array({json::array({group({"a"})})}), {{"rooms", json::array({one})}}), {kBox});
    // One line has no advance to share out, so it starts from the frame's centre itself.
    EXPECT_FLOAT_EQ(*single.frames[0].haveAutoMiddle, 400);
}

TEST(TextSource, ASentenceGroupsRoomReplacesTheFrameRoomsModifiersItSets) {
    const json extra = {
        {"rooms", json::array({json::array({{"colors", {{10, 20, 30}, {10, 20, 30}}}, {"fontSize_add", {1.5, 1.5}}})})},
        {"room_specific", {{"head", json::array({{"colors", {{0, 170, 171}, {0, 170, 171}}}})}}}};
    // The second group alone names the specific room through rs; the first has none.
    json frames = json::array({json::array({group({"a"}), {{"lines", {"b"}}, {"rs", "head"}}})});
    const TextPack p = packOf(sourceFile(frames, extra), {kBox});
    // Both lines take the colour of "head", also line a, whose group names no room. "head" sets no
    // fontSize_add, so the frame room's 1.5 stays: 23 x 1.5 = 34.5.
    for (const auto& d : p.frames[0].drive) {
        EXPECT_EQ(std::vector<int>({d.col_1, d.col_2, d.col_3}), (std::vector<int>{0, 170, 171}));
        EXPECT_FLOAT_EQ(d.fontSize, 34.5f);
    }
}

TEST(TextSource, SentencesAreNamedInTheLanguageThePageShows) {
    const json file = sourceFile(json::array({json::array({group({"a"}), group({"b"})})}));
    // Only the language of the lines changes here while textLan stays "ko", so the names must come
    // out the same in both rounds.
    for (const char* lan : {"en", "ko"}) {
        const TextPack p = packOf(file, {kBox}, lan, "ko");
        EXPECT_EQ(p.frames[0].with, (std::vector<std::string>{"text_1_ko", "text_2_ko"})) << lan;
    }
}

TEST(LineStyleSets, SoundCheckerAndTitleGiveTheirHeadingAndBody) {
    // Pins the number of sets in the resource file; a set added there or taken away needs this
    // number changed too.
    ASSERT_EQ(sets().size(), 9u);
    // A room may be given by the name of a set instead of a list of modifiers. The heading is the
    // first line of the frame and the body the second.
    const TextPack checker = packOf(sourceFile(json::array({json::array({group({"head", "body"})})}),
                                               {{"rooms", json::array({"beforeYouRead_soundChecker"})}}),
                                    {kBox});
    const auto& h = checker.frames[0].drive[0];
    const auto& b = checker.frames[0].drive[1];
    // 23 x 1.1 = 25.3 for the heading. The body below is 23 x 0.7 = 16.1, with an advance of 29.9
    // x 0.7 = 20.93.
    EXPECT_NEAR(h.fontSize, 25.3, 1e-4);
    EXPECT_FLOAT_EQ(h.gapY, 0);
    EXPECT_FLOAT_EQ(h.gap_top, 4 + 3);
    EXPECT_EQ(std::vector<int>({h.col_1, h.col_2, h.col_3}), (std::vector<int>{0, 170, 171}));
    EXPECT_NEAR(b.fontSize, 16.1, 1e-4);
    EXPECT_NEAR(b.gapY, 20.93, 1e-4);
    EXPECT_EQ(b.col_1 + b.col_2 + b.col_3, 0);

    // This file has size 20 instead of 23, so the title shows that a set scales with the file's
    // own size.
    const TextPack title = packOf(sourceFile(json::array({json::array({group({"title"})})}),
                                             {{"rooms", json::array({"beforeYouRead_title"})}}, 20),
                                  {kBox});
    const auto& t = title.frames[0].drive[0];
    EXPECT_FLOAT_EQ(t.fontSize, 40);
    EXPECT_FLOAT_EQ(t.gap_left, 0);
    EXPECT_EQ(t.align, "center");
    // 20 x 1.3 = 26: the advance follows the base size 20 and not the doubled 40. In this set even
    // the first line has an advance, unlike the lines of a plain frame.
    EXPECT_FLOAT_EQ(t.gapY, 26);
    EXPECT_EQ(std::vector<int>({t.col_1, t.col_2, t.col_3}), (std::vector<int>{0, 170, 171}));
}

namespace {

// Builds a valid file of the other form, in which the lines come with their placement worked out,
// as twelve values per line in drive. The lists run in step with lines, one entry per line; null
// marks a line without a dot, font role or comeAlong. The refusal cases damage copies of it.
json packFile() {
    json packs;
    for (const char* lan : {"en", "ko", "ch", "vn"}) {
        // A std::string is needed for the joins below, and each pack must name its sentences in
        // its own language: "text_1_ko" is refused in the en pack.
        const std::string l = lan;
        packs[l] = {{"frame_howMany", 1},
                    {"frame_1",
                     {{"lines", {"I like the duck.", "The fish has a hat."}},
                      {"drive", {{0, 0, 640, 700, 1100, 0, 30, "center", 40, 40, 40, 0},
                                 {0, 0, 640, 700, 1100, 0, 30, "center", 40, 40, 40, 39}}},
                      {"with", {"text_1_" + l, "text_2_" + l}},
                      {"withG", {"ani_1G", "ani_1G"}},
                      {"start_end", {{1, 2}, {1, 2}}},
                      {"dot", {nullptr, {{"name", "dot"}, {"img_w", 5}, {"img_h", 5}}}},
                      {"thisFont", {nullptr, "title"}},
                      {"comeAlong", {nullptr, {1}}}}}};
    }
    return {{"textPacks", packs}};
}

// The rooms of a one-frame page: one room of one modifier.
json oneRoom(const std::string& modifier, const json& values) {
    // The three levels are the frames, the modifiers of one frame and the pair of name and values.
    // json::array keeps them as arrays, where plain braces around the pair would make an object.
    return json::array({json::array({json::array({modifier, values})})});
}

}  // namespace

TEST(TextData, ReadsBothFormsAsTheFormatDescribes) {
    // Two short forms are covered as well: null for a frame without a room, and a set's name in
    // place of a specific room.
    auto source = fablorin::textData::parse(
        sourceFile(json::array({json::array({group({"a"})})}),
                   {{"rooms", json::array({nullptr})}, {"room_specific", {{"t", "beforeYouRead_title"}}}}),
        sets());
    ASSERT_TRUE(source.ok()) << source.error();
    EXPECT_TRUE(source.value().source);

    auto packs = fablorin::textData::parse(packFile(), sets());
    ASSERT_TRUE(packs.ok()) << packs.error();
    // The ko pack is looked at because a reader that used the English names for each language
    // would still pass on en.
    const auto& f = packs.value().packs.at("ko").frames.at(0);
    // Second-line entries are checked, since the first line has null for the dot, the font role
    // and comeAlong.
    EXPECT_EQ(f.with[1], "text_2_ko");
    EXPECT_EQ(f.dot[1]->name, "dot");
    EXPECT_EQ(*f.thisFont[1], "title");
    EXPECT_EQ(f.comeAlong[1], std::make_optional(std::vector<int>{1}));
}

// The page's sentences run from 1 to the first number no line names; a pack naming later
// ones is read, and its clip list needs clips only for the sentences before the gap.
TEST(TextData, APacksSentencesEndAtTheFirstNumberNoLineNames) {
    struct Case {
        std::vector<int> sentences;  // by line
        std::size_t clips;
        const char* fault;           // "" when read
    };
    const Case cases[] = {
        {{1, 2, 4}, 2, ""},
        {{1, 2, 4}, 1, "commonSounds: fewer clips than sentences"},
        {{4, 1, 2, 2}, 2, ""},
        {{2, 3}, 0, ""},
    };
    for (const Case& c : cases) {
        // The packs are alike but for the language in their names, so the one fault a case can
        // have is the number of clips.
        json packs;
        for (const char* lan : {"en", "ko", "ch", "vn"}) {
            const std::string l = lan;
            json frame = {{"lines", json::array()}, {"drive", json::array()}, {"with", json::array()}, {"withG", json::array()}};
            for (int n : c.sentences) {
                frame["lines"].push_back("Line of " + std::to_string(n));
                frame["drive"].push_back({0, 0, 640, 700, 1100, 0, 30, "center", 40, 40, 40, 39});
                frame["with"].push_back("text_" + std::to_string(n) + "_" + l);
                frame["withG"].push_back("ani_1G");
            }
            packs[l] = {{"frame_howMany", 1}, {"frame_1", frame}, {"commonSounds", json::array()}};
            for (std::size_t i = 1; i <= c.clips; ++i)
                packs[l]["commonSounds"].push_back("effect/qm_r_b01/p4_" + l + "_" + std::to_string(i) + ".mp3");
        }
        SCOPED_TRACE(json(c.sentences).dump() + ", " + std::to_string(c.clips) + " clips");
        auto r = fablorin::textData::parse(json{{"textPacks", packs}}, sets());
        // An empty fault text marks a case that must be read.
        if (!*c.fault) {
            ASSERT_TRUE(r.ok()) << r.error();
            // The lines after the gap are kept too: 1, 2, 4 still gives three lines.
            EXPECT_EQ(r.value().packs.at("vn").frames.at(0).lines.size(), c.sentences.size());
        } else {
            ASSERT_FALSE(r.ok());
            EXPECT_NE(r.error().find(c.fault), std::string::npos) << r.error();
        }
    }
}

// Each breaks one rule; the whole file is refused with a message naming the fault.
TEST(TextData, RefusesAFileThatBreaksARule) {
    struct Case {
        const char* name;
        json file;
        const char* fault;
    };
    // One frame with one group of one line. Two rooms are therefore already too many, and a
    // modifier without values falls short by one.
    const json frames = json::array({json::array({group({"a"})})});
    // Starts from a file the reader accepts and makes one change, so that the refusal can come
    // from that change alone. Each call works on a copy of its own, and the cases do not affect
    // one another. pack below does the same for the other form.
    auto src = [&](auto change) {
        json f = sourceFile(frames);
        change(f);
        return f;
    };
    auto pack = [&](auto change) {
        json f = packFile();
        change(f);
        return f;
    };
    // Each entry holds a name for the trace, the damaged file and a part of the expected message.
    // Near misses are among them: 256 is one above the colour range, and a drive entry has eleven
    // values instead of twelve. In "fewer sentences before a gap" en names sentences 1 and 3,
    // which counts as one sentence, while ko still has two; that is why the message speaks of ko
    // although en was changed.
    const Case cases[] = {
        {"not an object", json::array(), "not a JSON object"},
        {"both forms", src([&](json& f) { f["textPacks"] = packFile()["textPacks"]; }), "exactly one"},
        {"neither form", json{{"fontSize", 23}}, "exactly one"},
        {"unknown key", src([](json& f) { f["extra"] = 1; }), "unknown key \"extra\""},
        {"no gapTop", src([](json& f) { f.erase("gapTop"); }), "no \"gapTop\""},
        {"font size zero", src([](json& f) { f["fontSize"] = 0; }), "fontSize"},
        {"a language missing", src([](json& f) { f["textSource"].erase("vn"); }), "no \"vn\""},
        {"frames differ", src([](json& f) { f["textSource"]["ko"].push_back(json::array({group({"b"})})); }),
         "frames, en has"},
        {"groups differ", src([](json& f) { f["textSource"]["ch"][0].push_back(group({"b"})); }), "sentence groups"},
        {"empty frame", src([](json& f) { f["textSource"]["en"][0] = json::array(); }), "no sentence group"},
        {"line not a string", src([](json& f) { f["textSource"]["en"][0][0]["lines"][0] = 3; }), "not a string"},
        {"unknown group key", src([](json& f) { f["textSource"]["en"][0][0]["x"] = 1; }), "unknown key \"x\""},
        {"rs without its room", src([](json& f) { f["textSource"]["en"][0][0]["rs"] = "head"; }), "room_specific"},
        {"more rooms than frames", src([](json& f) { f["textSource"]["rooms"] = {nullptr, nullptr}; }),
         "more rooms than frames"},
        {"unknown set", src([](json& f) { f["textSource"]["rooms"] = {"noSuchSet"}; }), "no line-style set"},
        {"unknown modifier", src([](json& f) { f["textSource"]["rooms"] = oneRoom("wobble", {1}); }), "unknown modifier"},
        {"too few values", src([](json& f) { f["textSource"]["rooms"] = oneRoom("gapY_add", json::array()); }),
         "has 0 values for 1 lines"},
        {"colour out of range", src([](json& f) { f["textSource"]["rooms"] = oneRoom("colors", json::array({{0, 256, 0}})); }),
         "0..255"},
        {"colour far beyond an int", src([](json& f) { f["textSource"]["rooms"] = oneRoom("colors", json::array({{0, 1e300, 0}})); }),
         "number out of range"},
        {"colour not whole", src([](json& f) { f["textSource"]["rooms"] = oneRoom("colors", json::array({{0, 12.5, 0}})); }),
         "not a whole number"},
        {"autoMiddle alone", src([](json& f) { f["textSource"]["rooms"] = oneRoom("gap_top_add", {"autoMiddle"}); }),
         "autoMiddle needs fontSize_add"},
        {"haveImg without size",
         src([](json& f) { f["textSource"]["rooms"] = oneRoom("dot", json::array({{{"name", "haveImg"}}})); }), "img_w"},
        {"too few clips", src([](json& f) { f["commonSounds"] = json::array(); }), "commonSounds"},
        {"clip above the folder", src([](json& f) { f["commonSounds"] = {"../../../../etc/passwd"}; }),
         "commonSounds 1 \"../../../../etc/passwd\": \"..\" in path, outside the documents folder"},
        {"clip climbing out midway", src([](json& f) { f["commonSounds"] = {"effect/../../x.mp3"}; }), "\"..\" in path"},
        {"clip by absolute path", src([](json& f) { f["commonSounds"] = {"/etc/passwd"}; }), "absolute path"},
        {"clip with a backslash", src([](json& f) { f["commonSounds"] = {"..\\..\\x.mp3"}; }), "backslash"},
        {"pack language missing", pack([](json& f) { f["textPacks"].erase("ch"); }), "no \"ch\""},
        {"frame beyond frame_howMany", pack([](json& f) { f["textPacks"]["en"]["frame_2"] = json::object(); }),
         "unknown key \"frame_2\""},
        {"short drive list", pack([](json& f) { f["textPacks"]["en"]["frame_1"]["drive"].erase(1); }),
         "1 entries for 2 lines"},
        {"eleven placement values", pack([](json& f) { f["textPacks"]["en"]["frame_1"]["drive"][0].erase(11); }),
         "twelve values"},
        {"wrong language in with", pack([](json& f) { f["textPacks"]["ko"]["frame_1"]["with"][0] = "text_1_en"; }),
         "no sentence of ko"},
        {"fewer sentences before a gap", pack([](json& f) { f["textPacks"]["en"]["frame_1"]["with"] = {"text_1_en", "text_3_en"}; }),
         "textPack ko: 2 sentences, en has 1"},
        {"range backwards", pack([](json& f) { f["textPacks"]["vn"]["frame_1"]["start_end"][0] = {2, 1}; }),
         "at most last"},
        {"unknown font role", pack([](json& f) { f["textPacks"]["en"]["frame_1"]["thisFont"][1] = "fancy"; }),
         "unknown font role"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = fablorin::textData::parse(c.file, sets());
        // A file that is accepted ends the whole test here, so error() is not asked of a good
        // result and the cases after it do not run.
        ASSERT_FALSE(r.ok());
        // Looks for a part of the message, so its wording around the fault may change without
        // breaking the test.
        EXPECT_NE(r.error().find(c.fault), std::string::npos) << r.error();
    }
}
