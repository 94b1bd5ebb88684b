// The word-by-word pager on frames of its own, headless, with a measurer of
// fixed sizes: the split rule, the width wrap and the bottom cut, paging with
// its buttons, sentences taller than their frame, sentence taps with their
// clips and colours, the board and the translation panel.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/text/textDevider.h"
#include "platform/Log.h"
#include "platform/audio/WavWriter.h"
#include "support/test_support.h"

using engine::TouchEvent;
namespace TD = fablorin::TD;

namespace {

TEST(TextDeviderSplit, CutsAtEveryLiteralOccurrenceAndKeepsEmptyPieces) {
    struct Case {
        std::string text, separator;
        std::vector<std::string> pieces;
    };
    // A text with n cuts gives n + 1 pieces, so a separator at the end leaves an empty last piece
    // and "||" alone gives two. Matching goes from the left: "a|||b" is cut at the first two bars
    // and keeps the third. "." is taken as itself and not as a pattern, and an empty separator
    // cuts nothing.
    const std::vector<Case> cases = {
        {"one||two||three", "||", {"one", "two", "three"}},
        {"one||two||", "||", {"one", "two", ""}},
        {"", "||", {""}},
        {"one  two", " ", {"one", "", "two"}},
        {"no separator", "||", {"no separator"}},
        {"a|||b", "||", {"a", "|b"}},
        {"||", "||", {"", ""}},
        {"a.b", ".", {"a", "b"}},
        {"whole", "", {"whole"}},
    };
    for (const Case& c : cases) EXPECT_EQ(TD::split(c.text, c.separator), c.pieces) << c.text << " at " << c.separator;
}

// Word height in pixels. With the gap of 5 a line takes 25, which many of the expected positions
// are built from.
constexpr float kWordH = 20;

struct Pager : ::testing::Test {
    // The order of these members matters: the app is built on the folder's path and the hub on the
    // app's runtime, and they are destroyed in the reverse order.
    testsupport::TempDir res;
    testsupport::HeadlessApp app{res.path()};
    fablorin::Hub hub{*app.rt};
    std::shared_ptr<engine::Group> group = engine::newGroup(&app->stage());
    std::map<std::string, float> widths;   // a word's width; else 10 px a character
    std::map<std::string, float> heights;  // a word's height; else kWordH
    fablorin::StyleRecord style;

    Pager() {
        // The headless app reads its resources from the temporary folder, so the pictures of the
        // two paging buttons are copied into it.
        for (const char* b : {"imgAdd/main/textCont_left.png", "imgAdd/main/textCont_right.png"}) {
            std::filesystem::create_directories(std::filesystem::path(res.file(b)).parent_path());
            std::filesystem::copy_file(std::string(FABLORIN_RESOURCE_DIR) + "/" + b, res.file(b));
        }
        hub.texts.SS.init("");
        // Replacing the measurer makes widths and heights independent of fonts. A word that is in
        // neither map is 10 per character wide and kWordH high, so "aaaa" is 40 by 20.
        TD::state(hub).measure = [this](const engine::Text& t) {
            auto w = widths.find(t.text());
            auto h = heights.find(t.text());
            // size() counts bytes, not letters: a Korean syllable takes three bytes in UTF-8 and
            // so comes out 30 wide.
            return engine::Vec2{w != widths.end() ? w->second : 10.0f * static_cast<float>(t.text().size()),
                                h != heights.end() ? h->second : kWordH};
        };
        // A copy taken after init() has filled the styles; tests change it without touching the
        // shared one.
        style = hub.texts.SS.style_normal;
    }
    // Takes the scenes down while the hub and the maps used by the measurer still exist, since
    // members are destroyed after this body has run.
    ~Pager() override { app->scenes().removeAll(); }

    // A silent clip among the resources.
    void clip(const std::string& name, int ms) {
        const std::string path = res.file(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        engine::WavWriter w;
        ASSERT_TRUE(w.open(path, 8000).ok());
        // At 8000 samples a second one millisecond is 8 samples, so 1000 ms writes 8000.
        w.appendSilence(static_cast<std::uint64_t>(ms) * 8);
        ASSERT_TRUE(w.finish().ok());
    }
    // One string per passage, with "||" between its sentences. Both languages are replaced, so a
    // call without ko clears the Korean text.
    void passages(std::vector<std::string> en, std::vector<std::string> ko = {}) {
        TD::state(hub).textAll["en"] = std::move(en);
        TD::state(hub).textAll["ko"] = std::move(ko);
    }
    // A hidden, hit-testable frame of passage part with its top-left corner at (left, top).
    engine::NodePtr frame(int part, float left, float top, float w, float h) {
        // A rectangle is placed by its centre, so half the size is added: left 100 and width 100
        // give x = 150.
        auto f = engine::newRect(group.get(), left + w / 2, top + h / 2, w, h);
        f->name = "frame_" + std::to_string(part);
        f->isVisible = false;
        f->isHitTestable = true;
        TD::Frame& d = f->ensureExt<TD::Frame>();
        d.name = "effects/p26_";
        d.thisGroup = group;
        d.textPart = part;
        // The frame is also entered in the shared state. Tests that build frames in a loop clear
        // this list after each round.
        TD::state(hub).frames.push_back(f);
        return f;
    }
    static TD::Frame& of(const engine::NodePtr& f) { return f->ensureExt<TD::Frame>(); }
    static std::vector<std::string> words(const engine::NodePtr& f) {
        std::vector<std::string> out;
        for (const auto& w : of(f).box) out.push_back(w->text());
        return out;
    }
    static std::vector<std::pair<float, float>> places(const engine::NodePtr& f) {
        std::vector<std::pair<float, float>> out;
        for (const auto& w : of(f).box) out.emplace_back(w->x, w->y);
        return out;
    }
    // Returns the first match in reading order. When there is none it records a failure and
    // returns null, which a caller has to check before using the word.
    std::shared_ptr<engine::Text> word(const engine::NodePtr& f, const std::string& text) {
        for (const auto& w : of(f).box)
            if (w->text() == text) return w;
        ADD_FAILURE() << "no word " << text;
        return nullptr;
    }
    static bool red(const engine::Text& w) { return w.fill.color == engine::Color{1, 0, 0, 1}; }

    void wait(double ms) { app->advance(ms); }
    void tap(float x, float y) {
        app->touch(TouchEvent::Phase::Began, x, y);
        wait(20);
        app->touch(TouchEvent::Phase::Ended, x, y);
        wait(20);
    }
    // Two pixels inside the top-left corner, which still hits an empty-looking edge of a narrow
    // word. The buttons below are anchored at their centre and are tapped there.
    void tapOn(const engine::Node& n) { tap(n.x + 2, n.y + 2); }  // words are anchored at their top-left
    void tapButton(const std::shared_ptr<engine::Image>& b) { tap(b->x, b->y); }
    // The buttons' touch action, also where no finger reaches (a hidden button).
    void press(const std::shared_ptr<engine::Image>& b) {
        // The event carries the target and no position, so the paging action has to find its frame
        // from the button itself.
        TouchEvent e;
        e.target = b.get();
        TD::textCont(hub, e);
    }
    struct Shown {
        bool prev, next, line;
        bool operator==(const Shown&) const = default;
    };
    // The three controls must exist, so this is for a frame that has been laid out and not yet
    // cleared by removeBoard().
    static Shown shown(const engine::NodePtr& f) {
        return {of(f).btn_left->isVisible, of(f).btn_right->isVisible, of(f).btn_line->isVisible};
    }
    std::vector<std::string> playsOn23() {
        std::vector<std::string> out;
        // The recorded call starts with "play 23 ", which is 8 characters long, and the path runs
        // from there to the next space. A clip path with a space in it would be cut short.
        for (const auto& c : app->audio().calls())
            if (c.rfind("play 23 ", 0) == 0) out.push_back(c.substr(8, c.find(' ', 8) - 8));
        return out;
    }
};

TEST_F(Pager, AWordStaysOnItsLineWhileItsRightEdgePlusTheGapIsWithinTheWidth) {
    // "aaaa" ends at 40 + 5 = 45; a second word of 50 ends at exactly 100 with its gap.
    struct Case {
        float secondWidth;
        float x, y;  // where the second word stands
    };
    // With 50 the sum is 45 + 50 + 5 = 100, just the width, and the word stands at 100 + 45 = 145.
    // With 51 it is 101, one too many, and the word moves to the left edge one line down, at 300 +
    // 25.
    for (const Case c : {Case{50, 145, 300}, Case{51, 100, 300 + kWordH + 5}}) {
        widths["bbbbb"] = c.secondWidth;
        passages({"aaaa bbbbb"});
        auto f = frame(1, 100, 300, 100, 200);
        TD::newTexts(hub, style, *f);
        auto b = word(f, "bbbbb");
        ASSERT_TRUE(b);
        EXPECT_FLOAT_EQ(b->x, c.x) << c.secondWidth;
        EXPECT_FLOAT_EQ(b->y, c.y) << c.secondWidth;
        EXPECT_EQ(of(f).lastStep, 1);
        // Clears the words and buttons, the frame and its entry in the state, so that the next
        // round starts with no frame left over.
        TD::removeBoard(hub, *f);
        f->removeSelf();
        TD::state(hub).frames.clear();
    }
}

TEST_F(Pager, SentenceOverridesIndentsGapsAndTheLineAdvancePlaceTheWords) {
    // Frame at (100, 300), 100 wide; where the word `which` stands, from the frame's corner.
    struct Case {
        const char* what;
        // A case may change the style, the word heights or both before the text is laid out.
        std::function<void(fablorin::StyleRecord&, std::map<std::string, float>& heights)> setUp;
        std::string text, which;
        float dx, dy;
    };
    // How the offsets come about: centring "aaaa" leaves (100 - 40) / 2 = 30. In the line-advance
    // case "aaaa small" takes 45 + 55 = 100, so "cccccc" breaks, and the advance is 10 + 5 because
    // "small", the last word before the break, is 10 high. The blank after "aaaa" splits off an
    // empty word of width 0 that still brings its gap, which puts "bbbb" at 50. "aa" is 20 wide,
    // so the next sentence follows at 25.
    const std::vector<Case> cases = {
        {"xs 0 centres a step's first word", [](auto& st, auto&) { st.specificData.xs = {{1, 0}}; }, "aaaa", "aaaa",
         30, 0},
        {"justDown starts the sentence on a new line at its indent",
         [](auto& st, auto&) {
             st.justDown = true;
             st.specificData.xs = {{2, 15}};
         },
         "aaaa||bbbb", "bbbb", 15, kWordH + 5},
        {"ys adds its gap above the sentence's first line",
         [](auto& st, auto&) {
             st.specificData.justDown = {{2, true}};
             st.specificData.ys = {{2, 7}};
         },
         "aaaa||bbbb", "bbbb", 0, kWordH + 5 + 7},
        {"the line advance takes the height of the word before the break",
         [](auto&, auto& heights) { heights["small"] = 10; }, "aaaa small cccccc", "cccccc", 0, 10 + 5},
        {"a blank at a sentence's end is an empty word with its gap", [](auto&, auto&) {}, "aaaa ||bbbb", "bbbb",
         40 + 5 + 0 + 5, 0},
        {"without justDown a sentence runs on in the line", [](auto&, auto&) {}, "aa||bbbb", "bbbb", 25, 0},
    };
    for (const Case& c : cases) {
        // Style and heights are reset first, as the case before may have changed them.
        style = hub.texts.SS.style_normal;
        heights.clear();
        c.setUp(style, heights);
        passages({c.text});
        auto f = frame(1, 100, 300, 100, 200);
        TD::newTexts(hub, style, *f);
        auto w = word(f, c.which);
        ASSERT_TRUE(w) << c.what;
        EXPECT_FLOAT_EQ(w->x, 100 + c.dx) << c.what;
        EXPECT_FLOAT_EQ(w->y, 300 + c.dy) << c.what;
        // put is keyed by the word's number from 1, so the size of box is the key of the last
        // word. That suits these cases because the word asked for is the last one in each text.
        const auto& put = of(f).put.at(static_cast<int>(of(f).box.size()));
        EXPECT_FLOAT_EQ(put.x, w->x) << c.what << ": the hit rectangle is the word's";
        TD::removeBoard(hub, *f);
        f->removeSelf();
        TD::state(hub).frames.clear();
    }
}

TEST_F(Pager, WithBgEveryWordLiesOverABackgroundOfItsOwnThatGoesWithIt) {
    style.bg = true;
    passages({"aaaa bbbb"});
    auto f = frame(1, 0, 0, 200, 100);
    TD::newTexts(hub, style, *f);
    ASSERT_EQ(of(f).box.size(), 2u);
    std::vector<std::shared_ptr<engine::Rect>> bgs;
    for (const auto& w : of(f).box) {
        auto bg = w->ensureExt<TD::WordBackground>().bg;
        ASSERT_TRUE(bg);
        EXPECT_EQ(bg->x, w->x);
        EXPECT_EQ(bg->y, w->y);
        // A lower index in the group is drawn earlier, so the background lies beneath its word.
        EXPECT_LT(group->indexOf(bg.get()), group->indexOf(w.get()));
        EXPECT_EQ(bg->fill.color, (engine::Color{1, 1, 1, 0.1f}));
        // Kept in a list of its own, because the words that lead to the backgrounds are gone after
        // removeBoard() and alive() must still be asked.
        bgs.push_back(bg);
    }
    TD::removeBoard(hub, *f);
    for (const auto& bg : bgs) EXPECT_FALSE(bg->alive());
}

TEST_F(Pager, AWordWhoseBottomLiesOnTheFramesBottomEdgeFitsAndOnePixelLowerCutsTheStep) {
    // Sentence 2 wraps to the second line, top + 25, whose bottom is top + 45.
    passages({"aaaa aaaa||bbbbb"});
    struct Case {
        float H;
        std::vector<std::string> step1;
        bool haveNextLine;
        Shown controls;
    };
    // Word 3 needs a bottom of 25 + 20 = 45. At 45 it fits, the text is complete in one step and
    // no control shows. At 44 it is taken back out, step 1 ends after sentence 1, and the next
    // button and the line appear.
    for (const Case& c : {Case{45, {"aaaa", "aaaa", "bbbbb"}, false, {false, false, false}},
                          Case{44, {"aaaa", "aaaa"}, true, {false, true, true}}}) {
        auto f = frame(1, 0, 0, 100, c.H);
        TD::newTexts(hub, style, *f);
        EXPECT_EQ(words(f), c.step1) << c.H;
        EXPECT_EQ(of(f).haveNextLine, c.haveNextLine) << c.H;
        // lastStep stays empty until a layout reaches the end of the passage; a cut step cannot
        // know how many will follow.
        EXPECT_EQ(of(f).lastStep.has_value(), !c.haveNextLine) << c.H;
        EXPECT_EQ(shown(f), c.controls) << c.H;
        EXPECT_EQ(of(f).put.count(3), c.haveNextLine ? 0u : 1u) << "a cut word keeps no rectangle";
        TD::removeBoard(hub, *f);
        f->removeSelf();
        TD::state(hub).frames.clear();
    }
}

TEST_F(Pager, TheButtonsPageThroughTheStepsAndAKnownStepComesBackTheSame) {
    // One sentence a step: each line of 60 holds one sentence, the frame one line.
    passages({"aaaa||bbbb bb||cccc"});
    widths["bb"] = 20;
    auto f = frame(1, 200, 100, 60, kWordH);
    TD::newTexts(hub, style, *f);
    EXPECT_EQ(words(f), (std::vector<std::string>{"aaaa"}));
    EXPECT_EQ(shown(f), (Shown{false, true, true}));
    // Kept for comparison: the other steps start at the same corner, and coming back to step 1
    // must give the same place again.
    const auto step1 = places(f);

    tapButton(of(f).btn_right);
    EXPECT_EQ(of(f).textStep, 2);
    EXPECT_EQ(words(f), (std::vector<std::string>{"bbbb"})) << "bb goes on the next line, below the frame";
    EXPECT_EQ(places(f), step1) << "every step starts at the frame's top-left corner";
    EXPECT_EQ(shown(f), (Shown{true, true, true}));

    tapButton(of(f).btn_left);
    EXPECT_EQ(words(f), (std::vector<std::string>{"aaaa"}));
    EXPECT_EQ(places(f), step1);
    EXPECT_FALSE(of(f).haveNextLine) << "step 1 was laid out from its bounds, not cut";
    EXPECT_EQ(shown(f), (Shown{false, true, true})) << "a later step is known";

    engine::LogCapture log;
    // The left button is hidden on step 1 and a finger cannot reach it, so its action is called
    // directly. It must refuse and leave the step as it is.
    press(of(f).btn_left);
    EXPECT_TRUE(log.contains("textCont : this is first step"));
    EXPECT_EQ(of(f).textStep, 1);

    // Step 2 again, from its bounds: not cut this time, and still followed by step 3.
    for (int step = 2; step <= 4; ++step) {
        tapButton(of(f).btn_right);
        EXPECT_EQ(of(f).textStep, step);
    }
    EXPECT_EQ(words(f), (std::vector<std::string>{"cccc"}));
    EXPECT_EQ(of(f).lastStep, 4) << "bb has a step of its own";
    EXPECT_EQ(shown(f), (Shown{true, false, true}));
    log.clear();
    press(of(f).btn_right);
    EXPECT_TRUE(log.contains("textCont : this is last step"));
    EXPECT_EQ(of(f).textStep, 4);
    EXPECT_EQ(words(f), (std::vector<std::string>{"cccc"}));
    EXPECT_EQ(shown(f), (Shown{true, false, true}));
}

TEST_F(Pager, ASentenceTallerThanTheEmptyFrameIsCutAtTheOverflowingWordAndTheLastStepIsReached) {
    // Seven words of 40 in a sentence, two to a line of 100, then a short sentence.
    std::string first;
    // Each word is set to 40, so two take 2 x 45 = 90 of the 100 and a third would need 135.
    for (int i = 1; i <= 7; ++i) {
        const std::string w = "a" + std::to_string(i);
        widths[w] = 40;
        first += (i > 1 ? " " : "") + w;
    }
    passages({first + "||b1"});
    struct Case {
        float H;  // one line, or less than one word
        std::vector<std::vector<std::string>> steps;
    };
    // In a frame one line high, "b1" still fits beside "a7", as 45 + 20 + 5 = 70, which gives four
    // steps. At 15 high no word fits at all, yet a step takes its first word regardless. Without
    // that rule a step would stay empty and paging would not move on; with it the eight words make
    // eight steps.
    const std::vector<Case> cases = {
        {kWordH, {{"a1", "a2"}, {"a3", "a4"}, {"a5", "a6"}, {"a7", "b1"}}},
        {kWordH - 5, {{"a1"}, {"a2"}, {"a3"}, {"a4"}, {"a5"}, {"a6"}, {"a7"}, {"b1"}}},
    };
    for (const Case& c : cases) {
        auto f = frame(1, 0, 0, 100, c.H);
        TD::newTexts(hub, style, *f);
        std::vector<std::vector<std::string>> seen{words(f)};
        // The limit of two steps beyond the expected number ends the loop even if lastStep is not
        // set, so a paging fault shows as a failed comparison and not as a hang.
        for (std::size_t k = 1; k < c.steps.size() + 2 && !of(f).lastStep; ++k) {
            press(of(f).btn_right);
            seen.push_back(words(f));
        }
        EXPECT_EQ(seen, c.steps) << c.H;
        EXPECT_EQ(of(f).lastStep, static_cast<int>(c.steps.size())) << c.H;
        EXPECT_FALSE(of(f).btn_right->isVisible) << c.H;
        TD::removeBoard(hub, *f);
        f->removeSelf();
        TD::state(hub).frames.clear();
    }
}

// Frames 1 to 3 with passages of 4, 3 and 2 sentences, one sentence a line.
struct PagerTaps : Pager {
    std::vector<engine::NodePtr> frames;
    PagerTaps() {
        // With justDown each sentence starts a line of its own. Four lines reach 3 x 25 + 20 = 95,
        // which fits the frame height of 140, so each passage is done in one step.
        style.justDown = true;
        passages({"s1 one||s2 two||s3 three||s4 four", "t1 one||t2 two||t3 three", "u1 one||u2 two"});
        // The tops lie at 150, 300 and 450 and the frames are 140 high, so they do not overlap and
        // a tap falls in one frame.
        for (int i = 1; i <= 3; ++i) frames.push_back(frame(i, 100, 150.0f * static_cast<float>(i), 400, 140));
        // Laid out once the three frames are in the state, since sentence numbers run on from one
        // passage to the next.
        for (const auto& f : frames) TD::newTexts(hub, style, *f);
        // The three passages have 4 + 3 + 2 = 9 sentences; clips 10 to 12 are there for the board
        // test, which lengthens the third passage.
        for (int n = 1; n <= 12; ++n) clip("effects/p26_en_" + std::to_string(n) + ".mp3", 1000);
    }
};

TEST_F(PagerTaps, ATapReadsTheSentenceNumberedOverTheFramesAndItStaysRedWhileItsClipPlays) {
    engine::LogCapture log;
    // "u2" opens the second sentence of the third passage: 4 + 3 + 2 = 9, hence the clip with
    // number 9.
    tapOn(*word(frames[2], "u2"));
    EXPECT_EQ(playsOn23(), std::vector<std::string>{res.file("effects/p26_en_9.mp3")});
    EXPECT_TRUE(log.contains("this Sentence num : 9"));
    // The clip lasts 1000 ms, so it is still playing now. The 150 ms further down take it past the
    // end and leave time for the poll to restore the colour.
    wait(900);
    EXPECT_TRUE(red(*word(frames[2], "u2")));
    // The whole sentence turns red, not just the word that was tapped, while the other sentence of
    // the frame stays as it was.
    EXPECT_TRUE(red(*word(frames[2], "two")));
    EXPECT_FALSE(red(*word(frames[2], "u1")));
    wait(150);  // the clip ends; the poll ticks every 30 ms
    EXPECT_FALSE(app->audio().isChannelPlaying(TD::kSayChannel));
    EXPECT_FALSE(red(*word(frames[2], "u2")));
    EXPECT_EQ(word(frames[2], "two")->fill.color, (engine::Color{0, 0, 0, 1}));
}

TEST_F(PagerTaps, ASecondTapStopsTheFirstClipAndLeavesOnlyItsOwnSentenceRed) {
    tapOn(*word(frames[0], "s3"));
    wait(200);
    // Forgets the calls of the first tap, so that the first call recorded is what the second tap
    // does first: stop the old clip before starting its own.
    app->audio().clearCalls();
    tapOn(*word(frames[1], "t1"));
    const auto& calls = app->audio().calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "stop 23");
    // "t1" starts the second passage, after the four sentences of the first: 4 + 1 = 5.
    EXPECT_EQ(playsOn23(), std::vector<std::string>{res.file("effects/p26_en_5.mp3")});
    EXPECT_FALSE(red(*word(frames[0], "s3")));
    EXPECT_TRUE(red(*word(frames[1], "t1")));
}

TEST_F(PagerTaps, ATapBetweenTheWordsPlaysNothingAndColoursNothing) {
    engine::LogCapture log;
    auto one = word(frames[0], "one");
    // "one" has 3 letters and is 30 wide; 2 more pixels land inside the gap of 5 that follows it,
    // within the frame but on no word.
    tap(one->x + 10 * 3 + 2, one->y + 2);  // in the gap after "one"
    EXPECT_TRUE(playsOn23().empty());
    // The tap does reach the frame and the line is logged, but without a number after the colon.
    EXPECT_TRUE(log.contains("this Sentence num : "));
    EXPECT_FALSE(log.contains("this Sentence num : 1"));
    for (const auto& f : frames)
        for (const auto& w : of(f).box) EXPECT_FALSE(red(*w));
}

TEST_F(PagerTaps, TheBoardNumbersEveryPassagesSentencesAndATapShowsTheKoreanSentenceOfThatNumber) {
    std::vector<std::string> korean;
    for (const char* p : {"일 하나||이 둘||삼 셋||사 넷", "오 다섯||육 여섯||칠 일곱", "팔 여덟||구 아홉"})
        korean.push_back(p);
    // The third passage now has 5 sentences, so the board holds 4 + 3 + 5 = 12, and the Korean
    // text is lengthened by three to match.
    TD::state(hub).textAll["en"][2] = "u1 one||u2 two||u3 three||u4 four||u5 five";
    TD::state(hub).textAll["ko"] = korean;
    TD::state(hub).textAll["ko"][2] += "||십 열||십일 열하나||십이 열둘";
    for (const auto& f : frames) TD::newTexts(hub, style, *f);

    auto boardGroup = engine::newGroup(&app->stage());
    boardGroup->isVisible = false;
    auto board = engine::newRect(boardGroup.get(), 640, 380, 900, 700);
    auto panel = engine::newRect(boardGroup.get(), 640, 760, 900, 60);
    // The board and the panel are hidden, hit-testable rectangles like the passage frames, as they
    // carry words of their own through the same frame data.
    for (const auto& n : {board, panel}) n->isVisible = false, n->isHitTestable = true;
    for (const auto& f : frames) {
        of(f).thisBoardGroup = boardGroup;
        of(f).thisBoard = board;
        of(f).thisTranslate = panel;
        TD::newTexts(hub, style, *f);
        // The board has one link, which each round overwrites, so it points to the third frame
        // when the loop ends.
        board->ensureExt<TD::FrameLink>().frame = f;
    }
    auto control = engine::newRect(group.get(), 1200, 700, 100, 50);
    // call_board() is given nothing but the touched control and gets from it to a passage frame by
    // this link.
    control->ensureExt<TD::FrameLink>().frame = frames[0];
    TouchEvent open;
    open.target = control.get();
    TD::call_board(hub, open);

    EXPECT_TRUE(boardGroup->isVisible);
    const TD::Frame& b = board->ensureExt<TD::Frame>();
    EXPECT_EQ(b.howmanySentences, 12);
    std::vector<int> firsts;  // the sentence of each sentence's first word
    // pack holds a sentence number for each word, so a change from one word to the next marks the
    // start of a sentence. The result must be 1 to 12 with no gap and no restart at a passage.
    for (std::size_t g = 0; g < b.pack.size(); ++g)
        if (g == 0 || b.pack[g] != b.pack[g - 1]) firsts.push_back(b.pack[g]);
    EXPECT_EQ(firsts, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(b.lastStep, 1);

    std::shared_ptr<engine::Text> nine;
    for (const auto& w : b.box)
        if (w->text() == "u2") nine = w;
    ASSERT_TRUE(nine);
    tapOn(*nine);
    EXPECT_EQ(playsOn23(), std::vector<std::string>{res.file("effects/p26_en_9.mp3")});
    // The ninth Korean sentence is found by the same count over the passages: 4 + 3 leaves the
    // second one of the third passage.
    EXPECT_EQ(words(panel), (std::vector<std::string>{"구", "아홉"}));
    EXPECT_TRUE(red(*nine));

    // Another board sentence replaces the translation; closing removes both and hides the board.
    for (const auto& w : b.box)
        if (w->text() == "s1") tapOn(*w);
    EXPECT_EQ(words(panel), (std::vector<std::string>{"일", "하나"}));
    auto close = engine::newRect(group.get(), 1200, 40, 100, 50);
    // The closing control is linked to the board itself, while the opening one was linked to a
    // passage frame.
    close->ensureExt<TD::FrameLink>().frame = board;
    TouchEvent shut;
    shut.target = close.get();
    TD::close_board(hub, shut);
    EXPECT_FALSE(boardGroup->isVisible);
    EXPECT_TRUE(b.box.empty());
    EXPECT_FALSE(b.btn_right);
    EXPECT_TRUE(words(panel).empty());
    // The panel counts as not laid out once it is closed, besides having lost its words.
    EXPECT_FALSE(panel->ensureExt<TD::Frame>().laidOut);
}

TEST_F(PagerTaps, SayHoldStopsTheClipAndRemoveBoardLeavesItPlaying) {
    tapOn(*word(frames[0], "s1"));
    // Words and touch listeners go, but the clip belongs to the shared state and plays on; whoever
    // wants silence has to call sayHold() as well.
    for (const auto& f : frames) TD::removeBoard(hub, *f);
    EXPECT_TRUE(app->audio().isChannelPlaying(TD::kSayChannel));
    EXPECT_TRUE(of(frames[0]).box.empty());
    EXPECT_FALSE(frames[0]->hasTouchListeners());
    TD::removeBoard(hub, *frames[0]);  // twice: nothing
    TD::sayHold(hub);
    EXPECT_FALSE(app->audio().isChannelActive(TD::kSayChannel));
    EXPECT_FALSE(TD::state(hub).sayLine);
    // Called again with no clip left, it must do nothing and not fail.
    TD::sayHold(hub);
}

}  // namespace
