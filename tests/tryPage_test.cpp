// The word-by-word prototype page, entered by its scene name through the real
// start-up, headless, with the resources' passages and clips: its test
// buttons, a tap on a frame's word, the board with its translation, and the
// clip ending with the page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codes/code_4_try.h"
#include "kelpmorBase/text/textDevider.h"
#include "support/shell_fakes.h"

namespace TD = fablorin::TD;
using engine::TouchEvent;

namespace {

// Puts each test on the running page before its body begins. The hub is a reference into the app,
// so a has to stay declared before it.
struct TryPage : ::testing::Test {
    testsupport::ShellApp a;
    fablorin::Hub& hub = a.hub;

    // The scene is not entered by hand: start() has to find its way there, so the earlier run, the
    // content and enterScene are put in place before it. Once the scene is current, another 500 ms
    // pass before the test acts.
    TryPage() {
        a.earlierRun(R"({"page_1":"","dataDownloaded":1})");
        a.firstContent();
        a.options.enterScene = fablorin::codes::kTryPageScene;
        a.start();
        a.rt().runUntil([this] { return a.rt().scenes().currentName() == fablorin::codes::kTryPageScene; }, 600);
        wait(500);
    }
    // A destructor's body runs before the members are destroyed, so the scenes are removed while
    // the app and its hub still exist.
    ~TryPage() override { a.rt().scenes().removeAll(); }

    void wait(double ms) { a.rt().advance(ms); }
    // A frame lasts about 16.7 ms, so each 30 ms wait passes at least one: the press and the
    // release fall in different frames, and so do two taps in a row.
    void tap(float x, float y) {
        a.rt().touch(TouchEvent::Phase::Began, x, y);
        wait(30);
        a.rt().touch(TouchEvent::Phase::Ended, x, y);
        wait(30);
    }
    // Throws on a missing name, so the test fails with that name instead of following a null
    // pointer. Use the reference only while the scene keeps the node.
    engine::Node& find(const std::string& name) {
        auto n = a.rt().scenes().getScene(fablorin::codes::kTryPageScene)->view()->findByName(name, true);
        if (!n) throw std::runtime_error("no " + name);
        return *n;
    }
    // Named buttons are tapped at their own position. The board's next button is reached through
    // btn_right of the board's frame instead, so it can be pressed only once the board is laid out
    // in more than one step.
    void press(const std::string& button) {
        if (button == "next_board") {
            const auto& b = find("board_text").ensureExt<TD::Frame>().btn_right;
            tap(b->x, b->y);
            return;
        }
        tap(find(button).x, find(button).y);
    }
    void tapWord(const engine::Text& w) { tap(w.x + 3, w.y + 3); }

    const std::vector<engine::NodePtr>& frames() { return TD::state(hub).frames; }
    // Frames are numbered from 1, as the passages are; 0 or a number past the last makes at()
    // throw.
    TD::Frame& frame(int i) { return frames().at(static_cast<std::size_t>(i - 1))->ensureExt<TD::Frame>(); }
    // The first word of passage i of a language.
    std::string firstWord(const std::string& lan, int i) {
        // Two bars part the sentences of a passage and spaces part the words: "One two||Three"
        // gives "One two" and then "One".
        const std::string& p = TD::state(hub).textAll.at(lan).at(static_cast<std::size_t>(i - 1));
        return TD::split(TD::split(p, "||").front(), " ").front();
    }
    // One size per word over all four frames. Tests compare it with an equally long vector of a
    // single value, so one word left at another size is enough to fail.
    std::vector<float> sizes() {
        std::vector<float> out;
        for (int i = 1; i <= 4; ++i)
            for (const auto& w : frame(i).box) out.push_back(w->fontSize);
        return out;
    }
    // Addresses, not texts: a layout that builds new text objects differs here even if it shows
    // the same words at the same size. The pointers own nothing.
    std::vector<engine::Text*> shownWords() {
        std::vector<engine::Text*> out;
        for (int i = 1; i <= 4; ++i)
            for (const auto& w : frame(i).box) out.push_back(w.get());
        return out;
    }
    // The path starts after the 8 characters of the prefix and runs to the next space: in "play 23
    // a.mp3 x" that space is at 13, so 5 characters are taken. With no further space, substr stops
    // at the end of the entry.
    std::vector<std::string> playsOn23() {
        std::vector<std::string> out;
        for (const auto& c : a.rt().audio().calls())
            if (c.rfind("play 23 ", 0) == 0) out.push_back(c.substr(8, c.find(' ', 8) - 8));
        return out;
    }
    // The number counts sentences through all the passages, not within one: with one sentence in
    // passage 1, clip("en", 2) belongs to the first sentence of passage 2.
    std::string clip(const std::string& lan, int n) {
        return a.rt().files().path("effects/p26_" + lan + "_" + std::to_string(n) + ".mp3", engine::Folder::Resource);
    }
};

TEST_F(TryPage, FourFramesShowTheirEnglishPassagesAndTheFirstLanGivesKoreanAt23Points) {
    ASSERT_EQ(frames().size(), 4u);
    for (int i = 1; i <= 4; ++i) {
        ASSERT_FALSE(frame(i).box.empty()) << i;
        EXPECT_EQ(frame(i).box.front()->text(), firstWord("en", i)) << i;
        // The counts add up to 12, the number of sentences the board shows as one text.
        EXPECT_EQ(frame(i).howmanySentences, (std::vector<int>{1, 4, 3, 4})[static_cast<std::size_t>(i - 1)]);
    }
    // One step up first, so that the 23 points after the language change show a real reset and not
    // sizes that were never touched.
    press("size");
    EXPECT_EQ(sizes(), std::vector<float>(sizes().size(), 24));

    press("lan");
    EXPECT_EQ(TD::state(hub).textLan, "ko");
    EXPECT_EQ(TD::state(hub).voiceLan, "ko");
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(frame(i).box.front()->text(), firstWord("ko", i)) << i;
    EXPECT_EQ(sizes(), std::vector<float>(sizes().size(), 23)) << "the language lays out in the normal style";

    // The button goes back and forth between the two languages, so a second press restores the
    // English words.
    press("lan");
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(frame(i).box.front()->text(), firstWord("en", i)) << i;
}

// The first press gives 24, so the seventh gives 30, the top. The eighth only logs, the ninth
// still shows 30, and from the tenth the size goes down again.
TEST_F(TryPage, EightSizePressesGive30PointsAndTheEighthChangesNothing) {
    for (int press_ = 1; press_ <= 7; ++press_) press("size");
    EXPECT_EQ(sizes(), std::vector<float>(sizes().size(), 30));
    const auto before = shownWords();
    // Capturing starts after the seventh press, so the limit message has to come from the eighth.
    engine::LogCapture log;
    press("size");
    EXPECT_TRUE(log.contains("textSizeUp has reached limit of maxmum"));
    EXPECT_EQ(shownWords(), before) << "no new layout";
    press("size");
    EXPECT_EQ(sizes(), std::vector<float>(sizes().size(), 30));
    press("size");
    EXPECT_EQ(sizes(), std::vector<float>(sizes().size(), 29));
}

TEST_F(TryPage, TheFirstWordOfFrame2PlaysClip2AndTheClipEndsWithThePage) {
    // Plays from the start-up are dropped, so the list below holds just what the tap caused.
    a.rt().audio().clearCalls();
    tapWord(*frame(2).box.front());
    EXPECT_EQ(playsOn23(), std::vector<std::string>{clip("en", 2)});
    EXPECT_TRUE(a.rt().audio().isChannelPlaying(TD::kSayChannel));

    // The page's state lives in the hub, so its frames and its sayLine can still be looked at
    // after the scene has changed.
    a.rt().scenes().gotoScene("board");
    wait(100);
    EXPECT_FALSE(a.rt().audio().isChannelActive(TD::kSayChannel));
    EXPECT_FALSE(TD::state(hub).sayLine);
    for (int i = 1; i <= 4; ++i) EXPECT_FALSE(frame(i).laidOut) << i;
}

TEST_F(TryPage, ABoardSentenceReadsItsClipAndShowsTheKoreanSentenceOfItsNumber) {
    press("board");
    engine::Node& group = find("boardGroup");
    EXPECT_TRUE(group.isVisible);
    TD::Frame& board = find("board_text").ensureExt<TD::Frame>();
    EXPECT_EQ(board.howmanySentences, 12);
    // Sentence 7: 1 + 4 before passage 3, whose second sentence it is.
    const std::string seventh = TD::split(TD::state(hub).textAll.at("en").at(2), "||").at(1);
    std::shared_ptr<engine::Text> word;
    // pack runs parallel to box and holds the sentence number of each word, so the first match is
    // the first word of sentence 7.
    for (std::size_t g = 0; g < board.box.size(); ++g)
        if (board.pack[g] == 7) {
            word = board.box[g];
            break;
        }
    ASSERT_TRUE(word) << "sentence 7 on the board's first step";
    EXPECT_EQ(word->text(), TD::split(seventh, " ").front());
    a.rt().audio().clearCalls();
    tapWord(*word);
    EXPECT_EQ(playsOn23(), std::vector<std::string>{clip("en", 7)});
    const TD::Frame& panel = find("translate_text").ensureExt<TD::Frame>();
    // Passage 3 again, second sentence: the translation is matched by position, so both languages
    // must split into the same sentences.
    const std::string korean7 = TD::split(TD::state(hub).textAll.at("ko").at(2), "||").at(1);
    std::string shown;
    // The words are joined with single spaces to rebuild the sentence as the passage spells it.
    for (const auto& w : panel.box) shown += (shown.empty() ? "" : " ") + w->text();
    EXPECT_EQ(shown, korean7);

    // Opened again from a later step: laid out afresh from its first step, its words once.
    ASSERT_TRUE(board.btn_right && board.btn_right->isVisible) << "the board takes more than one step";
    press("next_board");
    EXPECT_EQ(board.textStep, 2);
    press("board");
    EXPECT_EQ(board.textStep, 1);
    // Words left behind by step 2 would still be children of the group and push this count above
    // the words that the two frames hold.
    int texts = 0;
    for (const auto& child : static_cast<engine::Group&>(group).children())
        if (child->kind() == engine::NodeKind::Text) ++texts;
    EXPECT_EQ(texts, static_cast<int>(board.box.size() + panel.box.size()));

    // The test buttons act over the board; closing it hides it.
    press("lan");
    EXPECT_EQ(frame(1).box.front()->text(), firstWord("ko", 1));
    press("board_close");
    EXPECT_FALSE(group.isVisible);
    EXPECT_TRUE(board.box.empty());
    EXPECT_TRUE(panel.box.empty());
}

TEST_F(TryPage, InKoreanTheTranslationShowsTheSentenceTheBoardShows) {
    press("lan");
    press("board");
    TD::Frame& board = find("board_text").ensureExt<TD::Frame>();
    std::string tapped, said;
    // Sentence 4 is the third of passage 2. Only its first word is tapped, while tapped is still
    // empty; the other words are just collected, to compare with the translation afterwards.
    for (std::size_t g = 0; g < board.box.size(); ++g) {
        if (board.pack[g] != 4) continue;
        if (tapped.empty()) tapWord(*board.box[g]);
        tapped += (tapped.empty() ? "" : " ") + board.box[g]->text();
    }
    for (const auto& w : find("translate_text").ensureExt<TD::Frame>().box) said += (said.empty() ? "" : " ") + w->text();
    EXPECT_EQ(said, tapped);
    // Earlier plays are not cleared here, so the last one is taken as the tap's.
    EXPECT_EQ(playsOn23().back(), clip("ko", 4));
}

// The close button and the three test buttons are plain 100 x 50 rectangles: the close
// button unlabelled, 60 px right of the board panel's right edge and 25 px below its top;
// the test buttons red, green and blue, 70 px in from the right edge, each with its white label.
TEST_F(TryPage, TheCloseAndTestButtonsArePlainRectangles) {
    // The ASSERT leaves only this lambda, but it does so before the cast, which is valid for a
    // Rect alone.
    auto plain = [](engine::Node& n, float x, float y) {
        ASSERT_EQ(n.kind(), engine::NodeKind::Rect);
        auto& r = static_cast<engine::Rect&>(n);
        EXPECT_FLOAT_EQ(r.width, 100);
        EXPECT_FLOAT_EQ(r.height, 50);
        EXPECT_FLOAT_EQ(r.cornerRadius, 0);
        EXPECT_EQ(r.stroke.kind, engine::Fill::Kind::None);
        EXPECT_FLOAT_EQ(r.x, x);
        EXPECT_FLOAT_EQ(r.y, y);
    };
    {
        // Half of 896 is 448 and half of 560 is 280, so the button is expected at (1148, 55).
        SCOPED_TRACE("close");
        // The board panel: 896 x 560 centred at (640, 310).
        plain(find("board_close"), 640 + 448 + 60, 310 - 280 + 25);
        int labels = 0;
        for (const auto& child : static_cast<engine::Group&>(find("boardGroup")).children())
            labels += child->kind() == engine::NodeKind::Text;
        EXPECT_EQ(labels, 0);  // the closed board holds no text at all
    }
    struct Case {
        const char* name;
        float y;
        engine::Color color;
    };
    for (const Case& c : {Case{"size", 700, {1, 0, 0, 1}}, Case{"board", 600, {0, 1, 0, 1}},
                          Case{"lan", 500, {0, 0, 1, 1}}}) {
        SCOPED_TRACE(c.name);
        engine::Node& button = find(c.name);
        plain(button, 1210, c.y);
        const auto& fill = static_cast<engine::Rect&>(button).fill;
        EXPECT_EQ(fill.kind, engine::Fill::Kind::Solid);
        EXPECT_FLOAT_EQ(fill.color.r, c.color.r);
        EXPECT_FLOAT_EQ(fill.color.g, c.color.g);
        EXPECT_FLOAT_EQ(fill.color.b, c.color.b);
        EXPECT_FLOAT_EQ(fill.color.a, 1);
        auto& label = static_cast<engine::Text&>(find(std::string(c.name) + "_label"));
        EXPECT_EQ(label.text(), c.name);
        EXPECT_FLOAT_EQ(label.x, 1210);
        EXPECT_FLOAT_EQ(label.y, c.y);
        EXPECT_FLOAT_EQ(label.fontSize, 23);
        // White: with no channel above 1, the sum reaches 3 only if all three are 1.
        EXPECT_FLOAT_EQ(label.fill.color.r + label.fill.color.g + label.fill.color.b, 3);
    }
}

}  // namespace
