// Book 1's pages driven headless with their text and narration: taps, long
// presses, swipes and drags on sentences, the reading modes, the retell
// hand-over, and what the narration player leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "kelpmorBase/narration/soundBasket.h"
#include "kelpmorBase/page/pageFrame.h"
#include "kelpmorBase/shell/bookModel.h"
#include "kelpmorBase/shell/useJson.h"
#include "kelpmorBase/text/insertText.h"
#include "kelpmorBase/text/insertTextSet.h"
#include "platform/ImageCache.h"
#include "platform/Log.h"
#include "platform/render/Fonts.h"
#include "platform/audio/WavWriter.h"
#include "support/recording_ui.h"
#include "support/page_app.h"
#include "kelpmorBase/text/textLines.h"

using engine::TouchEvent;
using nlohmann::json;

namespace {

constexpr int kStory = 5;    // book 1, page 4: frame 1 holds sentences 1 and 2, frame 2 sentence 3
constexpr int kRetell = 18;  // book 1, page 17
const char* kBook = "qm_r_b01";

json frames4(const json& frames, const json& rooms = nullptr) {
    json ts;
    for (const char* lan : {"en", "ko", "ch", "vn"}) ts[lan] = frames;
    if (!rooms.is_null()) ts["rooms"] = rooms;
    return {{"fontSize", 23}, {"gapLeft", 6}, {"gapTop", 4}, {"textSource", ts}};
}

json group(std::initializer_list<const char*> lines) { return {{"lines", json(lines)}}; }

struct TextPage : ::testing::Test {
    testsupport::PageApp a;
    fablorin::Hub& hub = a.hub;

    TextPage() {
        a.readyForText();
        fablorin::openBook(hub, 1);
        a.pictures({kStory, kStory + 1, kStory + 2, kRetell});
        // Sentence 1 has two lines of their own colours; frame 2's sentence 3 has three lines.
        writeText(4, frames4(json::array({json::array({group({"One a", "One b"}), group({"Two"})}),
                                          json::array({group({"Three a", "Three b", "Three c"})})}),
                             json::array({json::array({json::array(
                                 {"colors", json::array({{200, 0, 0}, {0, 0, 200}, {0, 100, 0}})})})})));
        clip(4, 1, 1000);
        clip(4, 2, 1500);
        clip(4, 3, 800);
    }

    std::string docs() const { return a.docs(); }
    void writeText(int k, const json& file) {
        testsupport::writeFile(docs() + "/" + fablorin::insertText::textFile(kBook, k), file.dump());
    }
    // A silent clip of ms under its narration name.
    void clip(int k, int n, int ms) {
        const std::string path = docs() + "/effect/" + kBook + "/p" + std::to_string(k) + "_en_" + std::to_string(n) +
                                 ".mp3";
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        engine::WavWriter w;
        ASSERT_TRUE(w.open(path, 8000).ok());
        w.appendSilence(static_cast<std::uint64_t>(ms) * 8);
        ASSERT_TRUE(w.finish().ok());
    }
    void enter(int N, const std::string& mode = "by") {
        hub.reading.readStyle = fablorin::readStyleNames.parse(mode).value();
        hub.reading.autoRead_rock = mode == "auto";
        hub.reading.whereFrom = N - 1;
        a.enter(N);
        a.rt().frame();
    }
    void wait(double ms) { a.rt().advance(ms); }
    fablorin::PageVars& vars() { return hub.handOver[hub.reading.curPage].vars; }
    std::shared_ptr<engine::Text> sentence(int n) { return vars().all_texts.at(static_cast<std::size_t>(n - 1)); }
    std::shared_ptr<engine::Text> line(int n, int i) {
        if (i == 1) return sentence(n);
        return std::static_pointer_cast<engine::Text>(sentence(n)->ensureExt<fablorin::SentenceLine>().with.at(i - 2).lock());
    }
    // The centre of the cover of sentence n's line i.
    engine::Vec2 at(int n, int i = 1) {
        auto cover = line(n, i)->ensureExt<fablorin::SentenceLine>().haveCover.lock();
        return cover ? cover->localToContent({0, 0}) : engine::Vec2{-1, -1};
    }
    void touch(TouchEvent::Phase phase, engine::Vec2 p) {
        a.rt().touch(phase, p.x, p.y);
        a.rt().frame();
    }
    void tap(int n) {
        touch(TouchEvent::Phase::Began, at(n));
        touch(TouchEvent::Phase::Ended, at(n));
    }
    void drag(int n, float dx, float dy) { drag(at(n), dx, dy); }
    void drag(engine::Vec2 p, float dx, float dy) {
        touch(TouchEvent::Phase::Began, p);
        for (int i = 1; i <= 4; ++i) touch(TouchEvent::Phase::Moved, {p.x + dx * i / 4, p.y + dy * i / 4});
        touch(TouchEvent::Phase::Ended, {p.x + dx, p.y + dy});
    }
    // The clip on the narration channel ("" when silent).
    std::string narrating() {
        for (const auto& c : a.rt().audio().activeChannels())
            if (c.channel == 15) return c.file.substr(c.file.find_last_of('/') + 1);
        return "";
    }
    int playsOf(const std::string& clipName) {
        int n = 0;
        for (const auto& c : a.rt().audio().calls())
            n += c.rfind("play 15 ", 0) == 0 && c.find(clipName) != std::string::npos;
        return n;
    }
    static std::vector<float> rgba(const engine::Text& t) {
        return {t.fill.color.r, t.fill.color.g, t.fill.color.b, t.fill.color.a};
    }
};

const std::vector<float> kMagenta{1, 0, 1, 1};

}  // namespace

TEST_F(TextPage, TheTextOfThePageStandsInItsFramesAsSentenceObjects) {
    enter(kStory);
    ASSERT_EQ(vars().all_texts.size(), 3u);
    auto& objects = a.objects(kStory);
    EXPECT_EQ(objects.at("text_1_en"), sentence(1));
    EXPECT_EQ(sentence(1)->text(), "One a");
    EXPECT_EQ(line(1, 2)->text(), "One b");
    EXPECT_EQ(line(3, 3)->text(), "Three c");
    EXPECT_FALSE(objects.at("frame_1")->isVisible);
    // Frame 1's lines in group 1, frame 2's in group 2, covers over every line.
    EXPECT_EQ(sentence(2)->parent(), objects.at("ani_1G").get());
    EXPECT_EQ(line(3, 2)->parent(), objects.at("ani_2G").get());
    for (int n : {1, 2, 3}) EXPECT_TRUE(sentence(n)->ensureExt<fablorin::SentenceLine>().haveCover.lock()) << n;
    // Leaving removes the sentence names.
    enter(kStory + 1);
    EXPECT_FALSE(objects.count("text_1_en"));
}

// A page's lines are shaped in the page's text language, by its tag.
TEST_F(TextPage, ThePagesLinesCarryTheTagOfTheTextLanguage) {
    const std::pair<const char*, const char*> cases[] = {{"en", "en"}, {"ko", "ko"}, {"ch", "zh-Hans"}, {"vn", "vi"}};
    for (const auto& [lan, tag] : cases) {
        fablorin::useJson::put(hub, "text", lan);
        enter(kStory);
        ASSERT_EQ(vars().all_texts.size(), 3u) << lan;
        EXPECT_EQ(sentence(1)->language, tag);
        EXPECT_EQ(line(3, 3)->language, tag);
        enter(kStory + 1);
    }
}

// A sentence under a million combining marks on one letter (it hung its page) stands on the
// page with a bounded cluster, and one line says how many marks were left out.
TEST_F(TextPage, ASentenceOfAMillionMarksStandsAndSaysOnceWhatWasLeftOut) {
    std::string marks = "a";
    for (int i = 0; i < 1000000; ++i) marks += "\xCC\x81";
    writeText(4, frames4(json::array({json::array({group({marks.c_str()})})})));
    engine::forgetLayouts();
    engine::LogCapture log;
    enter(kStory);
    wait(1000);
    ASSERT_EQ(vars().all_texts.size(), 1u);
    EXPECT_EQ(sentence(1)->text(), marks);
    EXPECT_GT(sentence(1)->measuredHeight(), 0);
    const auto said = std::count_if(log.lines().begin(), log.lines().end(), [](const std::string& l) {
        return l.find("text : 999968 combining marks left out") == 0;
    });
    EXPECT_EQ(said, 1);
}

// The lines the renderer was handed to draw ahead, taken.
std::vector<std::shared_ptr<const engine::Text>> takeWanted() {
    std::vector<std::shared_ptr<const engine::Text>> out;
    while (auto t = engine::takeTextWantedSoon()) out.push_back(std::move(t));
    return out;
}

TEST_F(TextPage, ANeighboursLinesAreDrawnAheadAsItsVisitMakesThem) {
    for (const bool prefetching : {true, false}) {
        SCOPED_TRACE(prefetching ? "prefetching" : "not prefetching");
        engine::ImageCache::instance().setPrefetching(prefetching);
        enter(kStory - 1);
        takeWanted();
        wait(1000);  // still frames: the neighbours are asked for
        const auto wanted = takeWanted();
        engine::ImageCache::instance().setPrefetching(true);
        if (!prefetching) {
            EXPECT_TRUE(wanted.empty());
            continue;
        }
        enter(kStory);
        ASSERT_EQ(wanted.size(), 6u);
        for (const auto& [n, i] : std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {2, 1}, {3, 1}, {3, 2}, {3, 3}}) {
            const engine::Text& shown = *line(n, i);
            const auto same = std::find_if(wanted.begin(), wanted.end(), [&](const auto& w) {
                return w->text() == shown.text() && w->fontFile == shown.fontFile && w->fontSize == shown.fontSize &&
                       w->wrapWidth == shown.wrapWidth && w->align == shown.align && rgba(*w) == rgba(shown);
            });
            EXPECT_NE(same, wanted.end()) << shown.text();
        }
    }
}

// Sentences named 1, 2 and 4: the page's sentences end before 3. The lines of all three are
// drawn (on every visit), 1 and 2 numbered, covered and read on a tap, 4 none of these.
TEST_F(TextPage, ALineOfASentenceAfterAGapIsDrawnButNeitherNumberedNorRead) {
    json packs;
    for (const char* lan : {"en", "ko", "ch", "vn"}) {
        const std::string l = lan;
        packs[l] = {{"frame_howMany", 1},
                    {"frame_1",
                     {{"lines", {"One", "Two", "Four"}},
                      {"drive", {{0, 0, 640, 70, 800, 0, 23, "center", 40, 40, 40, 0},
                                 {0, 0, 640, 70, 800, 0, 23, "center", 40, 40, 40, 35},
                                 {0, 0, 640, 70, 800, 0, 23, "center", 40, 40, 40, 35}}},
                      {"with", {"text_1_" + l, "text_2_" + l, "text_4_" + l}},
                      {"withG", {"ani_1G", "ani_1G", "ani_1G"}}}}};
    }
    writeText(4, json{{"textPacks", packs}});
    clip(4, 4, 800);
    engine::LogCapture log;
    for (int visit = 1; visit <= 2; ++visit) {
        SCOPED_TRACE("visit " + std::to_string(visit));
        enter(kStory);
        EXPECT_FALSE(log.contains("refused"));
        ASSERT_EQ(vars().all_texts.size(), 2u);
        auto& objects = a.objects(kStory);
        auto group = std::dynamic_pointer_cast<engine::Group>(objects.at("ani_1G"));
        ASSERT_TRUE(group);
        std::map<std::string, std::shared_ptr<engine::Text>> shown;  // by text
        for (const auto& child : group->children())
            if (auto t = std::dynamic_pointer_cast<engine::Text>(child); t && t->isVisible) shown[t->text()] = t;
        ASSERT_EQ(shown.size(), 3u);
        const auto frame = std::dynamic_pointer_cast<engine::Shape>(objects.at("frame_1"));
        for (const auto& [text, line] : shown)  // inside the frame, which they do not overflow
            EXPECT_LT(std::abs(line->localToContent({0, 0}).y - frame->y), frame->height / 2) << text;
        const engine::Node* root = group.get();
        for (; root->parent(); root = root->parent()) EXPECT_TRUE(root->isVisible);
        EXPECT_EQ(root, &a.rt().stage());
        EXPECT_EQ(shown.at("One"), sentence(1));
        EXPECT_EQ(shown.at("Two"), sentence(2));
        const fablorin::SentenceLine& four = shown.at("Four")->ensureExt<fablorin::SentenceLine>();
        EXPECT_EQ(four.num, 0);
        EXPECT_FALSE(four.haveCover.lock());
        EXPECT_EQ(shown.at("Four")->name, "text_4_en");
        EXPECT_GT(shown.at("Four")->y, sentence(2)->y);

        wait(1000);
        const engine::Vec2 atFour = shown.at("Four")->localToContent({0, 0});
        touch(TouchEvent::Phase::Began, atFour);
        touch(TouchEvent::Phase::Ended, atFour);
        EXPECT_EQ(narrating(), "");
        wait(1000);
        EXPECT_EQ(playsOf("p4_en_"), 0);
        tap(1);
        EXPECT_EQ(narrating(), "p4_en_1.mp3");
        wait(1100);
        tap(2);
        EXPECT_EQ(narrating(), "p4_en_2.mp3");
        wait(1600);
        EXPECT_EQ(playsOf("p4_en_4"), 0);
        enter(kStory + 1);
        a.rt().audio().clearCalls();
    }
}

TEST_F(TextPage, ATextFileChangedOnDiskIsReadAgain) {
    enter(kStory);
    EXPECT_EQ(sentence(1)->text(), "One a");
    enter(kStory + 1);
    writeText(4, frames4(json::array({json::array({group({"Another first line"})})})));
    enter(kStory);
    ASSERT_EQ(vars().all_texts.size(), 1u);
    EXPECT_EQ(sentence(1)->text(), "Another first line");
}

// The pack the page's text file was laid out into is handed again while its inputs stay: the
// file on disk, the language, the frames and the common font size.
TEST_F(TextPage, ALaidOutPackIsKeptUntilOneOfItsInputsChanges) {
    enter(kStory);
    auto& objects = a.objects(kStory);
    const std::string path = docs() + "/" + fablorin::insertText::textFile(kBook, 4);
    auto load = [&](const std::string& lan = "en") { return fablorin::insertText::loadPack(hub, objects, kBook, 4, lan); };
    const auto first = load();
    ASSERT_TRUE(first);
    EXPECT_EQ(load(), first);
    EXPECT_EQ(first->frames.at(0).lines.at(0), "One a");

    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const std::vector<Change> changes = {
        {"the language", [&] { EXPECT_TRUE(load("ko")); }},
        {"the common font size", [&] { hub.narration.commonFontSize += 2; }},
        {"a frame moved", [&] { objects.at("frame_1")->x += 40; }},
        {"the file rewritten, same size and time", [&] {
             const auto time = std::filesystem::last_write_time(path);
             writeText(4, frames4(json::array({json::array({group({"One z", "One b"}), group({"Two"})}),
                                               json::array({group({"Three a", "Three b", "Three c"})})}),
                                  json::array({json::array({json::array(
                                      {"colors", json::array({{200, 0, 0}, {0, 0, 200}, {0, 100, 0}})})})})));
             std::filesystem::last_write_time(path, time);
         }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        const auto before = load();
        const float frameX = before->frames.at(0).drive.at(0).x;
        c.make();
        const auto after = load();
        ASSERT_TRUE(after);
        EXPECT_NE(after, before);
        EXPECT_EQ(load(), after);
        if (std::string(c.what) == "a frame moved") {
            EXPECT_EQ(after->frames.at(0).drive.at(0).x, frameX + 40);
        }
    }
    EXPECT_EQ(load()->frames.at(0).lines.at(0), "One z");
}

TEST_F(TextPage, ATapReadsTheSentenceAndEveryLineTakesItsOwnColourBack) {
    enter(kStory);
    wait(300);
    tap(1);
    EXPECT_EQ(narrating(), "p4_en_1.mp3");
    EXPECT_EQ(rgba(*line(1, 1)), kMagenta);
    EXPECT_EQ(rgba(*line(1, 2)), kMagenta);
    wait(1100);
    EXPECT_EQ(narrating(), "");
    EXPECT_EQ(rgba(*line(1, 1)), (std::vector<float>{200.f / 255, 0, 0, 1}));
    EXPECT_EQ(rgba(*line(1, 2)), (std::vector<float>{0, 0, 200.f / 255, 1}));
}

TEST_F(TextPage, ASecondTapWithinFiftyFramesIsRefused) {
    enter(kStory);
    wait(300);
    tap(1);
    wait(20 * 1000.0 / 60);
    tap(2);
    EXPECT_EQ(narrating(), "p4_en_1.mp3");
    EXPECT_NE(rgba(*sentence(2)), kMagenta);
    wait(40 * 1000.0 / 60);
    tap(2);
    EXPECT_EQ(narrating(), "p4_en_2.mp3");
}

TEST_F(TextPage, ALongPressOnAFrameOfSeveralSentencesReadsTheRange) {
    enter(kStory);
    wait(300);
    touch(TouchEvent::Phase::Began, at(2));
    touch(TouchEvent::Phase::Moved, {at(2).x, at(2).y + 1});  // the first touch of a run counts from a move
    wait(700);
    EXPECT_EQ(narrating(), "p4_en_1.mp3");
    touch(TouchEvent::Phase::Ended, at(2));
    EXPECT_EQ(narrating(), "p4_en_1.mp3");  // the release after a long press is no tap
    wait(1000 + 2000);
    EXPECT_EQ(narrating(), "p4_en_2.mp3");
    EXPECT_EQ(rgba(*sentence(2)), kMagenta);
    wait(1500 + 2000 + 200);
    EXPECT_EQ(narrating(), "");
    EXPECT_EQ(playsOf("p4_en_3.mp3"), 0);
    EXPECT_EQ(hub.narration.autoPlayBox_order, 1);
}

// The hold count's addend is what the last touch on text left: 0 at start-up, so the
// run's first still finger does not count until it moves; after that touch it is 1.
TEST_F(TextPage, TheFirstTouchOfARunCountsItsHoldFromItsFirstMove) {
    enter(kStory);
    wait(1200);
    const double frame = 1000.0 / 60;
    touch(TouchEvent::Phase::Began, at(1));
    wait(60 * frame);
    EXPECT_FALSE(hub.holdBtn_isOn);
    touch(TouchEvent::Phase::Moved, {at(1).x, at(1).y + 1});
    wait(25 * frame);
    EXPECT_FALSE(hub.holdBtn_isOn);
    wait(10 * frame);
    EXPECT_TRUE(hub.holdBtn_isOn);
    EXPECT_EQ(narrating(), "p4_en_1.mp3");  // the hold has read
    touch(TouchEvent::Phase::Ended, {at(1).x, at(1).y + 1});
    EXPECT_EQ(playsOf("p4_en_1.mp3"), 1);

    wait(1200);
    touch(TouchEvent::Phase::Began, at(1));
    wait(35 * frame);
    EXPECT_TRUE(hub.holdBtn_isOn);  // a still finger counts from the start now
    touch(TouchEvent::Phase::Ended, at(1));
    EXPECT_EQ(playsOf("p4_en_1.mp3"), 2);
}

// Read to me stops on the page; auto play turns it 2000 ms after the last clip.
void readsThePage(TextPage& f, const std::string& mode) {
    engine::LogCapture log;
    f.enter(kStory, mode);
    f.wait(400);
    EXPECT_EQ(f.narrating(), "");
    f.wait(200);  // 500 ms after entry
    EXPECT_EQ(f.narrating(), "p4_en_1.mp3");
    EXPECT_EQ(TextPage::rgba(*f.sentence(1)), kMagenta);
    f.wait(1000 + 2000);
    EXPECT_EQ(f.narrating(), "p4_en_2.mp3");
    EXPECT_NE(TextPage::rgba(*f.sentence(1)), kMagenta);
    f.wait(1500 + 2000);
    EXPECT_EQ(f.narrating(), "p4_en_3.mp3");
    f.wait(800 + 1700);
    EXPECT_EQ(f.hub.reading.curPage, kStory);
    f.wait(500);
    EXPECT_EQ(f.hub.reading.curPage, mode == "to" ? kStory : kStory + 1);
    EXPECT_EQ(f.hub.narration.autoPlayBox_order, 1);
    EXPECT_EQ(f.playsOf("p4_en_3.mp3"), 1);
    // The narration log: a line per clip played, in order.
    std::vector<std::string> narrated;
    for (const auto& l : log.lines())
        if (l.rfind("narration : ", 0) == 0) narrated.push_back(l);
    const std::string at = "narration : page " + std::to_string(kStory) + " plays effect/qm_r_b01/p4_en_";
    EXPECT_EQ(narrated, (std::vector<std::string>{at + "1.mp3", at + "2.mp3", at + "3.mp3"}));
}

TEST_F(TextPage, ReadToMeReadsThePageWithTwoSecondGapsAndStops) { readsThePage(*this, "to"); }
TEST_F(TextPage, AutoPlayReadsThePageWithTwoSecondGapsAndTurns) { readsThePage(*this, "auto"); }

TEST_F(TextPage, AutoPlayEndsOnAPageWithoutSentencesThatIsNotTheLast) {
    enter(kStory + 1, "auto");  // book 1, page 5 has no text file
    EXPECT_TRUE(vars().all_texts.empty());
    wait(500 + 10000);
    EXPECT_EQ(hub.reading.curPage, kStory + 1);
    EXPECT_FALSE(a.rt().timers().isActive(hub.narration.sound_basket_autoID));
    EXPECT_EQ(narrating(), "");
}

// The re-tap guard counts a frame at a time from the release that read: a release
// 50 frames after it is ignored, one 51 frames after it reads.
TEST_F(TextPage, TheReTapGuardLastsFiftyFramesFromTheReleaseThatRead) {
    enter(kStory);
    wait(1200);
    for (const long frames : {50L, 51L, 50L}) {
        SCOPED_TRACE(frames);
        wait(1000);  // past the guard
        const int first = playsOf("p4_en_1.mp3"), second = playsOf("p4_en_2.mp3");
        tap(1);  // released, then a frame
        ASSERT_EQ(playsOf("p4_en_1.mp3"), first + 1);
        for (long f = 1; f < frames - 1; ++f) a.rt().frame();
        touch(TouchEvent::Phase::Began, at(2));
        a.rt().touch(TouchEvent::Phase::Ended, at(2).x, at(2).y);
        EXPECT_EQ(playsOf("p4_en_2.mp3"), second + (frames > 50 ? 1 : 0));
        a.rt().frame();
    }
}

TEST_F(TextPage, ASwipeOnTextStartsAndStopsItsClipAndTheNextPageWaitsOutTheGuard) {
    writeText(5, frames4(json::array({json::array({group({"Five"})})})));
    clip(5, 1, 1000);
    enter(kStory);
    wait(300);
    drag(1, -80, 10);
    EXPECT_EQ(hub.reading.curPage, kStory + 1);
    EXPECT_EQ(playsOf("p4_en_1.mp3"), 1);  // started by the tap the swipe begins with
    EXPECT_EQ(narrating(), "");            // and stopped as the page turned
    // 20 frames after the swipe the next page's text is past its curl, but not past the guard.
    wait(20 * 1000.0 / 60);
    ASSERT_TRUE(hub.reading.touchAvail);
    tap(1);
    EXPECT_EQ(playsOf("p5_en_1.mp3"), 0);
    wait(35 * 1000.0 / 60);
    tap(1);
    EXPECT_EQ(narrating(), "p5_en_1.mp3");

    // A swipe with more vertical travel neither reads nor turns.
    enter(kStory);
    wait(1200);
    drag(1, -80, 30);
    EXPECT_EQ(hub.reading.curPage, kStory);
    EXPECT_EQ(playsOf("p4_en_1.mp3"), 1);
}

TEST_F(TextPage, NarrationEndsWithItsPageAndAMissingClipCountsNothing) {
    std::filesystem::remove(docs() + "/effect/qm_r_b01/p4_en_2.mp3");
    enter(kStory, "to");
    wait(600);
    const engine::SoundId first = hub.narration.sound_basket;
    EXPECT_EQ(narrating(), "p4_en_1.mp3");
    wait(1000 + 2000);  // step 2: no clip, 0 ms, the previous handle released
    EXPECT_EQ(narrating(), "");
    EXPECT_EQ(a.rt().audio().fileOf(first), "");
    wait(2000);
    EXPECT_EQ(narrating(), "p4_en_3.mp3");

    // Leaving mid-sequence: nothing of the page is read afterwards.
    hub.reading.readStyle = fablorin::ReadStyle::By;
    enter(kStory + 1, "by");
    EXPECT_FALSE(a.rt().timers().isActive(hub.narration.sound_basket_autoID));
    wait(10000);
    EXPECT_EQ(playsOf("p4_en_3.mp3"), 1);
    EXPECT_EQ(narrating(), "");
}

TEST_F(TextPage, AGroupTallerThanItsFrameScrollsAndSpringsBack) {
    enter(kStory);
    wait(1200);  // after the hint
    auto& g = *std::static_pointer_cast<engine::Group>(a.objects(kStory).at("ani_2G"));
    fablorin::TextGroupScroll& d = g.ensureExt<fablorin::TextGroupScroll>();
    ASSERT_TRUE(d.scrollAvail.value_or(false));
    ASSERT_TRUE(d.guageMask.lock());
    auto ball = d.dot_line_cover.lock();
    ASSERT_TRUE(ball);
    const float rest = g.y, overflow = g.localBox().height() - 44;
    ASSERT_GT(overflow, 40);

    drag(3, 0, -40);
    wait(400);
    EXPECT_NEAR(g.y, rest - 40, 0.5);
    EXPECT_NEAR(ball->y, d.scrollTop + (d.scrollBottom - d.scrollTop) * 40 / overflow, 0.5);

    // Past the end it settles a tenth of the overflow and 20 px beyond; the ball at the bottom.
    // (Only what shows inside the frame takes touches: line 3 is in it now.)
    drag(at(3, 3), 0, -(overflow + 10 - 40));
    wait(400);
    EXPECT_NEAR(g.y, rest - 1.1f * overflow - 20, 0.5);
    EXPECT_FLOAT_EQ(ball->y, d.scrollBottom);

    // Pulled 10 px below its rest right after a tap (inside the re-tap guard) it stays there,
    // until a release once the guard has passed puts it back.
    tap(1);
    const engine::Vec2 bottom = at(3, 3);
    const float pulled = rest + 10 - g.y;
    drag({bottom.x, bottom.y + 10}, 0, pulled);  // from the sliver of line 3 still inside the frame
    wait(300);
    EXPECT_NEAR(g.y, rest + 10, 0.5);
    EXPECT_FLOAT_EQ(ball->y, d.scrollTop);  // the drag took it to the top already
    wait(600);
    tap(3);
    wait(400);
    EXPECT_NEAR(g.y, rest, 0.5);
    EXPECT_FLOAT_EQ(ball->y, d.scrollTop);
}

// With one sentence, sentence 3 is never due: the page is read and the rows wait for a tap.
TEST_F(TextPage, TheRetellPageHandsOverToItsPicturesWhenSentenceThreeIsDue) {
    for (int sentences : {3, 2, 1}) {
        SCOPED_TRACE(sentences);
        const int rowPlays = playsOf("p5_en_1.mp3");
        json frames = json::array();
        for (int n = 1; n <= 3; ++n)
            if (n <= sentences) frames.push_back(json::array({group({"Retold"})}));
        writeText(17, frames4(frames));
        for (int n = 1; n <= sentences; ++n) clip(17, n, 1000);
        clip(5, 1, 600);  // row 1 reads page 5's sentence 1
        enter(kRetell, "to");
        wait(600);
        EXPECT_EQ(hub.reading.retellTheStory, 1);
        EXPECT_EQ(narrating(), "p17_en_1.mp3");
        if (sentences >= 2) {
            wait(3000);
            EXPECT_EQ(narrating(), "p17_en_2.mp3");
        }
        EXPECT_EQ(hub.reading.retellTheStory_order, 0);
        wait(3000);
        EXPECT_EQ(hub.reading.retellTheStory_order, sentences >= 2 ? 1 : 0);
        EXPECT_EQ(narrating(), sentences >= 2 ? "p5_en_1.mp3" : "");
        EXPECT_EQ(playsOf("p17_en_3.mp3"), 0);
        if (sentences == 1) {
            wait(10000);
            EXPECT_EQ(playsOf("p5_en_1.mp3"), rowPlays);
            EXPECT_EQ(hub.narration.autoPlayBox_order, 1);
        }
        hub.services.narration->retellTheStory_reset();
        enter(kRetell - 1, "by");
    }
}

namespace {

using testsupport::RecordingUi;

}  // namespace

TEST_F(TextPage, TheBackCoverInAutoPlayAppliesTheRepeatChoice) {
    struct Case {
        const char* repeat;
        int closed, chosen, book;
    };
    for (const Case& c : {Case{"repeat_none", 1, 0, 1}, Case{"repeat_one", 0, 1, 1}, Case{"repeat_level", 0, 1, 3}}) {
        SCOPED_TRACE(c.repeat);
        auto ui = std::make_shared<RecordingUi>();
        hub.services.ui = ui;
        fablorin::openBook(hub, 1);
        hub.reading.findBookNum_1 = 4;  // book 1 stands in slot 4 of shelf 4; the next slot is slot 1, book 3
        hub.reading.findBookNum_2 = 4;
        hub.reading.autoRead_repeat = fablorin::autoRepeatNames.parse(c.repeat).value();
        enter(19, "auto");
        wait(400);
        EXPECT_EQ(ui->closed + ui->autoPlayChosen, 0);
        wait(200);
        EXPECT_EQ(ui->closed, c.closed);
        EXPECT_EQ(ui->autoPlayChosen, c.chosen);
        EXPECT_EQ(hub.reading.shelveNum, c.book);
        if (c.book == 3) {
            EXPECT_EQ(hub.reading.findBookNum_2, 1);
            EXPECT_EQ(hub.reading.allPage, hub.book.getGap(3));
            EXPECT_EQ(ui->filledShelf, 4);
        }
        enter(18, "by");
        hub.services.ui = nullptr;
    }
}

TEST_F(TextPage, ALevelOneThirdPageReadsItsFirstSentenceUncoloured) {
    const int page = hub.book.getGap(36) + 3;  // book 37, page 3
    json packs;
    for (const char* lan : {"en", "ko", "ch", "vn"}) {
        const std::string l = lan;
        packs[l] = {{"frame_howMany", 1},
                    {"frame_1",
                     {{"lines", {"I like the duck."}},
                      {"drive", {{0, 0, 640, 700, 1100, 0, 30, "center", 40, 40, 40, 0}}},
                      {"with", {"text_1_" + l}},
                      {"withG", {"ani_1G"}}}}};
    }
    testsupport::writeFile(docs() + "/" + fablorin::insertText::textFile("qm_r_0_1_b37", 3),
                           json{{"textPacks", packs}}.dump());
    const std::string clipPath = docs() + "/effect/qm_r_0_1_b37/p3_en_1.mp3";
    std::filesystem::create_directories(std::filesystem::path(clipPath).parent_path());
    std::filesystem::copy_file(docs() + "/effect/qm_r_b01/p4_en_1.mp3", clipPath);
    fablorin::openBook(hub, 37);
    enter(page, "by");
    ASSERT_EQ(vars().all_texts.size(), 1u);
    // The 5 x 5 holder makes the text taller than its frame: level-1 text is hidden, not scrolled.
    EXPECT_FALSE(a.objects(page).at("ani_1G")->isVisible);
    wait(150);
    EXPECT_EQ(narrating(), "p3_en_1.mp3");
    EXPECT_NE(rgba(*sentence(1)), kMagenta);
}

TEST_F(TextPage, APagesOwnClipListNamesItsClipsUntilAPageWithoutOne) {
    json file = frames4(json::array({json::array({group({"One"}), group({"Two"})})}));
    file["commonSounds"] = {"effect/qm_r_b01/p4_en_3.mp3", "effect/qm_r_b01/p4_en_1.mp3"};
    writeText(5, file);
    enter(kStory + 1);
    wait(1200);  // after the scroll hint of its frame, which its two lines overflow
    tap(1);
    EXPECT_EQ(narrating(), "p4_en_3.mp3");
    enter(kStory);
    EXPECT_FALSE(hub.narration.commonSounds);
    wait(1000);
    tap(1);
    EXPECT_EQ(narrating(), "p4_en_1.mp3");
}

TEST_F(TextPage, ATapOnASentenceWithoutAnEntryInThePagesClipListChangesNothing) {
    json file = frames4(json::array({json::array({group({"One"}), group({"Two"})})}));
    file["commonSounds"] = {"effect/qm_r_b01/p4_en_3.mp3", "effect/qm_r_b01/p4_en_1.mp3"};
    writeText(5, file);
    enter(kStory + 1);
    wait(1200);
    // A text file's list names a clip for every sentence (else the file is refused): a list
    // that lacks one is the player's own case.
    ASSERT_TRUE(hub.narration.commonSounds);
    hub.narration.commonSounds->pop_back();
    const std::vector<float> before = rgba(*sentence(1));
    engine::LogCapture log;
    tap(2);
    EXPECT_TRUE(log.contains("sound_basket_use : it has no sound."));
    const std::vector<float> tapped = rgba(*sentence(2));  // as the touch coloured it
    wait(3000);
    EXPECT_EQ(narrating(), "");
    EXPECT_EQ(playsOf("p4_en_"), 0);
    EXPECT_EQ(rgba(*sentence(2)), tapped);
    EXPECT_EQ(rgba(*sentence(1)), before);
}

TEST_F(TextPage, TheDemoPlayerPrintsItsSequencerStepsAndTheReadingAppsDoesNot) {
    for (bool demo : {false, true}) {
        SCOPED_TRACE(demo);
        fablorin::soundBasket::module(demo ? fablorin::soundBasket::demoProfile() : fablorin::soundBasket::Profile{})
            ->prepare(hub);
        engine::LogCapture log;
        enter(kStory, "to");
        wait(500 + 3000 + 3500 + 2500 + 500);
        std::vector<std::string> steps;
        for (const auto& l : log.lines())
            if (l.rfind("autoPlayBox : ", 0) == 0) steps.push_back(l);
        const std::vector<std::string> demoSteps{"autoPlayBox : 1", "autoPlayBox : 2", "autoPlayBox : 3",
                                                 "autoPlayBox : autoPlayBox is finished without start_end"};
        EXPECT_EQ(steps, demo ? demoSteps : std::vector<std::string>{});
        enter(kStory + 1, "by");
    }
}

TEST_F(TextPage, AShortSwipeOnTheRetellPageBeforeItsRowsLeavesThemToBeRead) {
    writeText(17, frames4(json::array({json::array({group({"One"})}), json::array({group({"Two"})}),
                                       json::array({group({"Three"})})})));
    for (int n = 1; n <= 3; ++n) clip(17, n, 1000);
    clip(5, 1, 600);  // row 1 reads page 5's sentence 1
    enter(kRetell, "to");
    wait(250);
    a.rt().touch(TouchEvent::Phase::Began, 700, 700);
    wait(30);
    a.rt().touch(TouchEvent::Phase::Ended, 720, 700);
    EXPECT_EQ(hub.reading.curPage, kRetell);
    wait(500 + 3000 + 3000 + 1500);
    EXPECT_EQ(playsOf("p5_en_1.mp3"), 1);  // the first row
    EXPECT_EQ(hub.reading.retellTheStory_order, 1);
}

TEST_F(TextPage, InAutoPlayTextNeitherReadsNorTurnsButStillScrolls) {
    enter(kStory, "auto");
    wait(100);  // before the page's reading starts
    hub.timerStash.cancel("pageContDelayID");  // no reading: only the lock is tested
    wait(1200);
    tap(2);
    drag(1, -80, 5);
    EXPECT_EQ(hub.reading.curPage, kStory);
    EXPECT_EQ(playsOf("p4_en_"), 0);
    auto& g = *a.objects(kStory).at("ani_2G");
    const float rest = g.y;
    drag(3, 0, -30);
    EXPECT_NEAR(g.y, rest - 30, 0.5);
}

// Book 2's page 3 (22) shows the book's title as its title picture in place of sentence 1's line.
TEST_F(TextPage, AHaveImgLineShowsTheTitlePictureInPlaceOfItsText) {
    const int page = 22;
    a.pictures({page});
    fablorin::openBook(hub, 2);
    const json marker = {{"name", "haveImg"}, {"img_w", 248}, {"img_h", 164}, {"img_x", 677}, {"img_y", 100}};
    json file = frames4(json::array({json::array({group({"The Title"})}), json::array({group({"Once."})})}),
                        json::array({json::array({json::array({"dot", json::array({marker})}),
                                                  json::array({"positions", {"center"}})})}));
    testsupport::writeFile(docs() + "/" + fablorin::insertText::textFile("qm_r_b02", 3), file.dump());
    enter(page);
    ASSERT_EQ(vars().all_texts.size(), 2u);
    EXPECT_FALSE(sentence(1)->isVisible);
    auto picture = sentence(1)->ensureExt<fablorin::SentenceLine>().haveDot.lock();
    ASSERT_TRUE(picture);
    auto* image = dynamic_cast<engine::Image*>(picture.get());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->file.substr(image->file.find_last_of('/') + 1), "p22_title.png");
    EXPECT_EQ(std::vector<float>({image->x, image->y, image->width, image->height}),
              (std::vector<float>{677, 100, 248, 164}));
    EXPECT_EQ(picture->parent(), sentence(1)->parent());
    EXPECT_TRUE(sentence(2)->isVisible);

    // Without img_x the picture stands at the line's centre, whatever img_y says.
    json centred = marker;
    centred.erase("img_x");
    file = frames4(json::array({json::array({group({"The Title"})}), json::array({group({"Once."})})}),
                   json::array({json::array({json::array({"dot", json::array({centred})}),
                                             json::array({"positions", {"center"}})})}));
    testsupport::writeFile(docs() + "/" + fablorin::insertText::textFile("qm_r_b02", 3), file.dump());
    enter(page - 1);
    enter(page);
    ASSERT_EQ(vars().all_texts.size(), 2u);
    auto& line = *sentence(1);
    auto* at = dynamic_cast<engine::Image*>(line.ensureExt<fablorin::SentenceLine>().haveDot.lock().get());
    ASSERT_TRUE(at);
    const engine::Bounds lb = line.contentBounds(), pb = at->contentBounds();
    EXPECT_NEAR((pb.xMin + pb.xMax) / 2, (lb.xMin + lb.xMax) / 2, 0.5);
    EXPECT_NEAR((pb.yMin + pb.yMax) / 2, (lb.yMin + lb.yMax) / 2, 0.5);
    EXPECT_FLOAT_EQ(at->width, 248);
}

TEST_F(TextPage, ATouchOnTextDuringTheRetellEndsIt) {
    writeText(17, frames4(json::array({json::array({group({"Retold"})}), json::array({group({"Twice"})})})));
    clip(17, 1, 1000);
    clip(17, 2, 1000);
    enter(kRetell, "to");
    wait(600 + 3000 + 3000);  // sentences 1 and 2, then the first row
    ASSERT_EQ(hub.reading.retellTheStory_order, 1);
    tap(1);
    EXPECT_EQ(hub.reading.retellTheStory, 0);
    EXPECT_EQ(hub.reading.retellTheStory_order, 0);
    EXPECT_FALSE(hub.ops.retellTheStory_show);
    EXPECT_EQ(narrating(), "p17_en_1.mp3");
}

TEST_F(TextPage, TheSoakTestPagesAlternateWhileTheSwitchIsOn) {
    hub.reading.autoCheck = true;
    fablorin::openBook(hub, 36);
    enter(794);
    wait(4900);
    EXPECT_EQ(hub.reading.curPage, 794);
    wait(200);
    EXPECT_EQ(hub.reading.curPage, 795);
    wait(120000);
    EXPECT_EQ(hub.reading.curPage, 794);
    hub.reading.autoCheck = false;
    enter(793);
    wait(10000);
    EXPECT_EQ(hub.reading.curPage, 793);
}
