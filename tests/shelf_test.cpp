// The home shelf on the real app: the strip and its arrows, plates and
// badges, opening a book by its cover, the download road, the first shelf's
// languages, and delete mode.
#include <gtest/gtest.h>

#include <cstdlib>

#include "codes/shelf.h"
#include "kelpmorBase/narration/sounds_target.h"
#include "platform/Log.h"
#include "support/overlay_app.h"

namespace {

using testsupport::OverlayApp;

constexpr float kArrowRightX = 892, kArrowLeftX = 391, kArrowY = 620, kCoverY = 460;
// Slot centres from left to right, 249 apart; index 0 is the first cover of whichever shelf is in
// view.
constexpr float kSlotX[4] = {267, 516, 765, 1014};

// The two shelf sounds, made once.
const std::string& soundFolder() {
    // Both statics are set up at the first call and shared by every later test in the process, so
    // the sounds are encoded once and each app gets copies.
    static testsupport::TempDir dir;
    static const bool made = [] {
        for (const char* name : {"shelve_click", "shelve_block"}) {
            const std::string wav = dir.file(std::string(name) + ".wav"), mp3 = dir.file(std::string(name) + ".mp3");
            // Needs sox and lame on the machine: sox synthesises a 0.1 second tone of 440 Hz and
            // lame encodes it as MP3. A failing sox skips lame, and the non-zero result ends the
            // lambda with false.
            const std::string cmd = "sox -n -r 22050 -c 1 " + wav + " synth 0.1 sine 440 >/dev/null 2>&1 && lame -b 64 " +
                                    wav + " " + mp3 + " >/dev/null 2>&1";
            if (std::system(cmd.c_str()) != 0) return false;
        }
        return true;
    }();
    // The first outcome is kept, so after a failed build each later call reports the failure
    // again. The test itself runs on.
    EXPECT_TRUE(made);
    return dir.path();
}

// The app is held by pointer and built in start(), not in SetUp, so that a test can choose its
// settings and books, and can start again with others in a loop.
struct ShelfTest : ::testing::Test {
    std::unique_ptr<OverlayApp> app;
    OverlayApp& a() { return *app; }

    void start(const std::string& settings = R"({"page_1":"","dataDownloaded":1})", std::vector<int> books = {}) {
        // On a repeated start the new app is built before the assignment destroys the earlier one.
        // References taken from the earlier app are dead after this line.
        app = std::make_unique<OverlayApp>(settings);
        for (const char* name : {"shelve_click", "shelve_block"})
            testsupport::writeFile(app->docs(std::string("effect/") + name + ".mp3"),
                                   testsupport::readFile(soundFolder() + "/" + name + ".mp3"));
        // Sounds and books are put in place before the app starts, so that start-up already finds
        // them.
        for (int b : books) app->install(b);
        app->start();
        fablorin::sounds_target::module()->prepare(app->hub);  // the shelf plays through hub ST
    }
    // Looks a node up by name on the whole stage at every call, so it follows nodes that are
    // rebuilt. A missing name fails the test without ending it.
    engine::Node& node(const std::string& name) {
        engine::NodePtr n = a().rt().stage().findByName(name, true);
        if (!n) ADD_FAILURE() << "no " << name;
        static auto none = engine::newRect(nullptr, 0, 0, 1, 1);
        return n ? *n : *none;
    }
    engine::Group& strip() { return static_cast<engine::Group&>(node("coverStrip")); }
    // Counts the plays of one sound since the app was started. The number is never reset between
    // steps, so later expectations in a test are running totals. Only log entries that begin with
    // "play " count.
    int sounds(const std::string& name) {
        int n = 0;
        for (const auto& c : a().rt().audio().calls()) n += c.rfind("play ", 0) == 0 && c.find(name + ".mp3") != std::string::npos;
        return n;
    }
    void right() { a().tap(kArrowRightX, kArrowY); }
    void left() { a().tap(kArrowLeftX, kArrowY); }
};

TEST_F(ShelfTest, TheStripStartsAtTheShelfLastUsedWithItsArrowsPlatesAndBadge) {
    struct Case {
        int book_first;
        float x, left, right;
        const char *prev, *next, *badge;
    };
    // Shelves are 995 apart, so shelf n rests at -(n - 1) * 995: shelf 4 at -2985 and shelf 10 at
    // -8955. The names follow the same number: shelf 4 shows badge 03, previous plate 02 and next
    // plate 04. At either end the missing neighbour has no plate and its arrow is dimmed to 0.2.
    for (const Case& c : {Case{1, 0, 0.2f, 1, nullptr, "item_06_01_next", "item_05_00"},
                          Case{10, -8955, 1, 0.2f, "item_06_08", nullptr, "item_05_09"},
                          Case{4, -2985, 1, 1, "item_06_02", "item_06_04_next", "item_05_03"}}) {
        SCOPED_TRACE(c.book_first);
        start(R"({"page_1":"","dataDownloaded":1,"book_first":)" + std::to_string(c.book_first) + "}");
        EXPECT_FLOAT_EQ(strip().x, c.x);
        EXPECT_FLOAT_EQ(node("item_04_03").alpha, c.left);
        EXPECT_FLOAT_EQ(node("item_04_04").alpha, c.right);
        EXPECT_EQ(node("prevPlates").isVisible, c.prev != nullptr);
        EXPECT_EQ(node("nextPlates").isVisible, c.next != nullptr);
        for (int k = 0; k < 10; ++k) {
            const std::string plate = "item_06_0" + std::to_string(k), badge = "item_05_0" + std::to_string(k);
            // The null test has to come first, since comparing a std::string with a null pointer
            // is undefined. Going through all ten names also proves that no other plate is left
            // showing.
            EXPECT_EQ(node(plate).isVisible, c.prev && plate == c.prev) << plate;
            EXPECT_EQ(node(plate + "_next").isVisible, c.next && plate + "_next" == c.next) << plate;
            EXPECT_EQ(node(badge).isVisible, badge == c.badge) << badge;
        }
        EXPECT_FLOAT_EQ(node("shelfBadges").alpha, 1);
        EXPECT_FLOAT_EQ(node("item_03_03").alpha, 1);
        EXPECT_NEAR(node("item_03_03").anchorX, 0.0442, 1e-3);
        EXPECT_NEAR(node("item_03_03").anchorY, 0.8308, 1e-3);
    }
}

TEST_F(ShelfTest, ArrowsSlideTheStripWithTheirSoundsAndStopAtTheEnds) {
    start(R"({"page_1":"","dataDownloaded":1,"book_first":9})");
    right();
    a().wait(500);
    EXPECT_FLOAT_EQ(strip().x, -8955);
    EXPECT_EQ(sounds("shelve_click"), 1);
    EXPECT_FLOAT_EQ(node("item_04_04").alpha, 0.2f);
    EXPECT_FLOAT_EQ(node("coverWindow").x, 0);  // bumped and back
    // The strip's sound, played through hub ST, is freed when it ends.
    const fablorin::ObjectSound& stripSound = strip().ensureExt<fablorin::ObjectSound>();
    EXPECT_EQ(stripSound.haveSound_name, "shelve_click");
    EXPECT_GT(stripSound.haveSound_channel, 0);
    // The name and channel remain as a trace of what was played; haveSound is the field that tells
    // the sound is over.
    EXPECT_FALSE(stripSound.haveSound);
    // The strip is already on shelf 10, so this tap plays the block sound and leaves the click
    // count at 1.
    right();
    a().wait(500);
    EXPECT_FLOAT_EQ(strip().x, -8955);
    EXPECT_EQ(sounds("shelve_block"), 1);
    EXPECT_EQ(sounds("shelve_click"), 1);

    // Three quick taps: the shelf changes at each tap; the strip ends at the last.
    for (int i = 0; i < 7; ++i) left();
    a().wait(500);
    // Seven taps from shelf 10 lead to shelf 3, at -1990, although no tap waited for the slide
    // before it.
    EXPECT_FLOAT_EQ(strip().x, -995 * 2);
    for (int i = 0; i < 3; ++i) left();  // the third finds no shelf beyond the first
    a().wait(500);
    EXPECT_FLOAT_EQ(strip().x, 0);
    EXPECT_EQ(sounds("shelve_block"), 2);
    // From shelf 1 three taps reach shelf 4, which is 3 * 995 = 2985 to the left.
    for (int i = 0; i < 3; ++i) right();
    a().wait(500);
    EXPECT_FLOAT_EQ(strip().x, -2985);
    // A slide that starts on an arrow does nothing.
    a().drag(kArrowRightX, kArrowY, kArrowRightX - 200, kArrowY);
    a().wait(500);
    EXPECT_FLOAT_EQ(strip().x, -2985);
}

TEST_F(ShelfTest, ATapOnAnInstalledCoverOpensTheBookBehindTheCover) {
    // Shelf 2, second slot, holds book 16, which has to be installed or the tap would lead to the
    // download scene. The two findBookNum values are that shelf and slot, and jumpPage is pageGap
    // + 1: 269 + 1 = 270.
    start(R"({"page_1":"","dataDownloaded":1,"book_first":2})", {16});
    a().tap(kSlotX[1], kCoverY);
    fablorin::Hub& hub = a().hub;
    EXPECT_EQ(hub.reading.allPage, 283);
    EXPECT_EQ(hub.reading.pageGap, 269);
    EXPECT_EQ(hub.reading.jumpPage, 270);
    EXPECT_EQ(hub.reading.shelveNum, 16);
    EXPECT_EQ(hub.reading.findBookNum_1, 2);
    EXPECT_EQ(hub.reading.findBookNum_2, 2);
    EXPECT_EQ(hub.reading.bookGap, "qm_r_b16/");
    EXPECT_EQ(a().settings()["book_first"], 2);
    EXPECT_FALSE(a().ui().btn_code_g->isVisible);
    EXPECT_FALSE(a().layer("away").isVisible);
    // The opening is checked from both sides: at 1100 the shelf is still the current scene, 200
    // later the book's page is. The controls hidden at the tap are back by then.
    a().wait(1100);
    EXPECT_EQ(a().scene(), "page_1");
    a().wait(200);
    EXPECT_EQ(a().scene(), "page_270");
    EXPECT_TRUE(a().ui().btn_code_g->isVisible);
}

TEST_F(ShelfTest, ABookWithoutContentGoesToTheDownloadSceneAndAFailedDownloadReturnsToTheShelf) {
    start();
    a().tap(kSlotX[0], kCoverY);  // book 37
    // Compared as an optional, so an unset value fails the check and is not dereferenced.
    EXPECT_EQ(a().hub.content.dataDownloadEach, std::optional<std::string>("qm_r_0_1_b37/"));
    a().wait(1400);
    EXPECT_EQ(a().scene(), fablorin::sceneName::downloadData);
    // No content server here: the no-connection message, then the shelf again.
    EXPECT_FALSE(a().rt().system().alerts().empty());
    a().wait(3500);
    EXPECT_EQ(a().scene(), "page_1");
    // 797 is the page book 37 opens at when it is installed; a failed download must not leave the
    // reader there.
    EXPECT_NE(a().hub.reading.curPage, 797);
}

TEST_F(ShelfTest, TheFirstShelfReadsInEnglishAndTheLanguageButtonsFollow) {
    struct Case {
        const char *text, *voice;
    };
    // The first case replaces both languages. In the second the text is English already, so only
    // the voice has an earlier language to remember.
    for (const Case& c : {Case{"ko", "vn"}, Case{"en", "ko"}}) {
        SCOPED_TRACE(std::string(c.text) + c.voice);
        start(std::string(R"({"page_1":"","dataDownloaded":1,"text":")") + c.text + R"(","voice":")" + c.voice + "\"}",
              {37});
        a().tap(kSlotX[0], kCoverY);
        EXPECT_EQ(a().settings()["text"], "en");
        EXPECT_EQ(a().settings()["voice"], "en");
        const auto& voice = a().ui().langButtons[0];
        const auto& text = a().ui().langButtons[1];
        EXPECT_EQ(voice.beforeHaveLan, c.voice);
        EXPECT_EQ(voice.willHaveLan, "en");
        // An empty beforeHaveLan means that the language was not changed: "en" gives "", while
        // "ko" gives "ko".
        EXPECT_EQ(text.beforeHaveLan, std::string(c.text) == "en" ? "" : c.text);
        EXPECT_FLOAT_EQ(a().layer("push_en").alpha, 1);
        a().wait(1400);
        EXPECT_EQ(a().scene(), "page_797");
    }
}

TEST_F(ShelfTest, ADragFromACoverSlidesTheShelfAndPutsTheCoverBack) {
    // Book 7 is installed, so a drag mistaken for a tap would open it; the scene check at the end
    // rules that out. The strip goes from shelf 3 at -1990 to shelf 4 at -2985.
    start(R"({"page_1":"","dataDownloaded":1,"book_first":3})", {7});
    a().drag(kSlotX[0], kCoverY, kSlotX[0] - 150, kCoverY);
    // Straight after the drag the cover is still hidden and its _cover copy shows in its place;
    // the two swap back during the wait below.
    EXPECT_FALSE(node("items_01_05").isVisible);
    EXPECT_TRUE(node("items_01_05_cover").isVisible);
    a().wait(300);
    EXPECT_TRUE(node("items_01_05").isVisible);
    EXPECT_FALSE(node("items_01_05_cover").isVisible);
    EXPECT_FLOAT_EQ(strip().x, -2985);
    EXPECT_EQ(a().scene(), "page_1");
    EXPECT_TRUE(a().ui().btn_code_g->isVisible);
}

TEST_F(ShelfTest, BadgesShowTheReadMarkAndWhatNeedsDownloading) {
    std::string marks = "[";
    // Builds 40 marks, as many as the store's default read_all has. Positions count from 1, so the
    // single 1 at 13 is the first slot of shelf 4: 3 * 4 + 1.
    for (int i = 1; i <= 40; ++i) marks += std::string(i == 1 ? "" : ",") + (i == 13 ? "1" : "0");
    start(R"({"page_1":"","dataDownloaded":1,"read_all":)" + marks + "]}", {3});
    // Position 13 is shelf 4, slot 1: its cover is items_01_09 (book 3); slot 2 holds book 2.
    EXPECT_TRUE(node("items_01_09_done").isVisible);
    EXPECT_FALSE(node("items_01_10_done").isVisible);
    EXPECT_FALSE(node("items_01_09_notReadyToRead").isVisible);
    EXPECT_TRUE(node("items_01_10_notReadyToRead").isVisible);
    EXPECT_FALSE(node("items_01_09_delete").isVisible);
    EXPECT_TRUE(a().layer("btn_delete").isVisible);

    // Nothing installed: no delete button, and delete mode cannot stay on.
    start();
    // The flag is forced on by hand because the button that would set it is hidden; check_source
    // then has to clear it when no book is installed.
    fablorin::codes::shelfState(a().hub).delete_on = true;
    a().hub.ops.check_source();
    EXPECT_FALSE(a().layer("btn_delete").isVisible);
    EXPECT_FALSE(a().layer("btn_delete_message").isVisible);
    EXPECT_FALSE(fablorin::codes::shelfState(a().hub).delete_on);
}

TEST_F(ShelfTest, DeleteModeAsksKeepsTheControlsAndDeletesTheBookAndTheFirstShelfStillTurnsEnglish) {
    start(R"({"page_1":"","dataDownloaded":1,"text":"ko","voice":"ko"})", {37});
    auto& label = static_cast<engine::Text&>(a().layer("btn_delete_message"));
    EXPECT_EQ(label.text(), a().hub.overlay.pop_messages.at("delete_ready"));
    a().tapOn("btn_code");
    a().wait(300);
    a().tapOn("btn_delete");
    EXPECT_TRUE(fablorin::codes::shelfState(a().hub).delete_on);
    EXPECT_EQ(label.text(), a().hub.overlay.pop_messages.at("delete_choose"));
    // Delete mode swaps the badges: the installed book 37 gets its delete mark, and the download
    // mark of book 38 disappears.
    EXPECT_TRUE(node("items_01_37_delete").isVisible);
    EXPECT_FALSE(node("items_01_38_notReadyToRead").isVisible);
    a().wait(500);
    EXPECT_LT(a().layer("btn_delete").alpha, 1);  // it blinks

    // A book without content: only the message.
    a().tap(kSlotX[1], kCoverY);
    a().wait(800);
    EXPECT_EQ(a().pop().message()->text(), a().hub.overlay.pop_messages.at("delete_not"));
    EXPECT_EQ(a().hub.reading.shelveNum, 38);
    // The first shelf's rule holds in delete mode too.
    EXPECT_EQ(a().settings()["text"], "en");
    EXPECT_EQ(a().settings()["voice"], "en");
    // The settings already say "en" here, so the button's record is what still knows the reader's
    // own choice.
    EXPECT_EQ(a().ui().langButtons[1].beforeHaveLan, "ko");
    EXPECT_EQ(a().ui().langButtons[1].willHaveLan, "en");
    a().back();
    a().wait(400);
    // The tapped cover stays pressed; a drag from its slot puts it back (the first shelf stays).
    EXPECT_FALSE(node("items_01_38").isVisible);
    EXPECT_TRUE(node("items_01_38_cover").isVisible);
    a().drag(kSlotX[1], kCoverY, kSlotX[1] + 150, kCoverY);
    a().wait(300);
    EXPECT_TRUE(node("items_01_38").isVisible);
    EXPECT_FALSE(node("items_01_38_cover").isVisible);

    a().tap(kSlotX[0], kCoverY);
    a().wait(800);
    EXPECT_EQ(a().pop().message()->text(), a().hub.overlay.pop_messages.at("delete_ask"));
    EXPECT_TRUE(a().ui().btn_code_g->isVisible);
    EXPECT_FALSE(node("items_01_37").isVisible);  // pressed: the lift copy stands in for it
    EXPECT_TRUE(node("items_01_37_cover").isVisible);
    EXPECT_FLOAT_EQ(node("items_01_37_cover").xScale, 0.95f);
    EXPECT_EQ(a().settings()["text"], "en");
    EXPECT_EQ(a().settings()["voice"], "en");
    // Confirms the question. The point lies close to a tap on the second cover, so the message has
    // to be open first, which the checks above establish.
    a().tap(516, 477);
    EXPECT_EQ(a().pop().message()->text(), a().hub.overlay.pop_messages.at("delete_ing"));
    a().wait(1500);
    EXPECT_EQ(a().pop().message()->text(), a().hub.overlay.pop_messages.at("delete_done"));
    // One sound file stands for the whole book; its folder is the name the download road uses for
    // book 37.
    EXPECT_FALSE(engine::Files::existsAt(a().docs("effect/qm_r_0_1_b37/p3_en_1.mp3")));
    // The only book is gone: delete mode ends and every cover needs its download.
    EXPECT_FALSE(fablorin::codes::shelfState(a().hub).delete_on);
    EXPECT_FALSE(a().layer("btn_delete").isVisible);
    EXPECT_EQ(label.text(), a().hub.overlay.pop_messages.at("delete_ready"));
    EXPECT_TRUE(node("items_01_37_notReadyToRead").isVisible);
    a().tap(628, 477);
    a().wait(400);
    EXPECT_FALSE(a().pop().isOpen());
}

}  // namespace
