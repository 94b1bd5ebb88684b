// The reading overlay on the real app: the per-page refresh, the bar, the
// reading-mode choices, the language pickers, the repeat column and the
// ways of leaving or restarting a book.
#include <gtest/gtest.h>

#include <filesystem>

#include "appSteps.h"
#include "kelpmorBase/narration/soundBasket.h"
#include "platform/Driver.h"
#include "platform/Log.h"
#include "support/overlay_app.h"
#include "support/pixels.h"
#include "support/overlay_prepare.h"

namespace {

using testsupport::OverlayApp;

// Book 1 stands on shelf 4, slot 4, and its page n is scene page_(n+1): page 5 is page_6. Book 37
// stands on shelf 1, slot 1; its scenes are numbered from reading.pageGap instead.
constexpr int kBook1 = 1, kLevelOne = 37;

// Starts the app before the test body with no book installed, so a test installs what it needs
// afterwards. Tests that need files or settings in place before start() build their own
// OverlayApp.
struct OverlayTest : ::testing::Test {
    OverlayApp a;
    void SetUp() override { a.start(); }
    bool shown(const engine::NodePtr& n) { return n && n->isVisible; }
    bool shown(const std::string& name) { return a.layer(name).isVisible; }
};

// Every picture the app loads takes its "@2" variant where there is one: the overlay's
// controls, the shelf's cover copies and the picture a turn reveals from.
TEST(HighDensityPictures, EveryPictureTakesItsAt2VariantWhereThereIsOne) {
    // The pictures must be on disk before start(), which is why this test does not use the
    // fixture.
    OverlayApp a;
    auto png = [&a](const std::string& name) {
        std::filesystem::create_directories(std::filesystem::path(a.docs(name)).parent_path());
        testsupport::makePng(a.docs(name), 8, 8, [](int, int) { return testsupport::Rgba{10, 20, 30, 255}; });
    };
    // p5_pagein exists in both forms, to show that the variant wins over the plain file. btn_text
    // has only the plain one, to show the fallback.
    for (const char* name : {"imgAdd/mainUI/btn_code@2.png", "images/p1_items_01_37@2.png", "images/p5_pagein@2.png",
                             "images/p5_pagein.png", "imgAdd/mainUI/btn_text.png"})
        png(name);
    a.install(1);
    a.start();
    // Gives the file name without its folders. With no slash, npos + 1 wraps to 0 and the whole
    // string is kept. A node that is not an Image makes the reference cast throw, which fails the
    // test.
    auto fileOf = [](const engine::Node& n) {
        const std::string& f = dynamic_cast<const engine::Image&>(n).file;
        return f.substr(f.find_last_of('/') + 1);
    };
    EXPECT_EQ(fileOf(a.layer("btn_code")), "btn_code@2.png");
    EXPECT_EQ(fileOf(a.layer("btn_text")), "btn_text.png");  // no variant: the plain file
    const engine::NodePtr copy = a.rt().stage().findByName("items_01_37_cover", true);
    ASSERT_TRUE(copy);
    EXPECT_EQ(fileOf(*copy), "p1_items_01_37@2.png");
    a.enterBook(1, 4);
    // Book page 4 is scene 5, so whereFrom names the scene being left. The turn to scene 6 must
    // then reveal from p5_pagein.
    a.hub.reading.whereFrom = 5;
    fablorin::cleanGo(a.hub, 6, 6);  // a turn forward from page 5
    a.wait(20);
    const engine::NodePtr neighbour = a.rt().stage().findByName("bookCover_topIn", true);
    ASSERT_TRUE(neighbour);
    EXPECT_EQ(fileOf(*neighbour), "p5_pagein@2.png");
}

TEST_F(OverlayTest, PrepareShowsEachControlOnThePagesAndModesItServes) {
    // Each row is a book, page and mode with the seven flags expected there. The third flag holds
    // only at home, the fourth only on page 3 and the last only from page 4 on, whatever the book
    // or mode. Rows that differ in one respect isolate a rule: on page 3, a level-1 book or auto
    // play changes just the fifth flag.
    const testsupport::PrepareCase cases[] = {
        {"home", kBook1, 0, "by", false, false, true, false, true, false, false},
        {"opening", kBook1, 1, "by", false, true, false, false, true, false, false},
        {"front cover", kBook1, 2, "by", true, true, false, false, true, false, false},
        {"third page", kBook1, 3, "by", true, true, false, true, true, true, false},
        {"fourth page", kBook1, 4, "by", true, true, false, false, true, true, true},
        {"later page", kBook1, 9, "to", true, true, false, false, true, true, true},
        {"level-1 third page", kLevelOne, 3, "by", true, true, false, true, false, true, false},
        {"level-1 fourth page", kLevelOne, 4, "to", true, true, false, false, false, false, true},
        {"auto third page", kBook1, 3, "auto", true, true, false, true, false, true, false},
        {"auto later page", kBook1, 6, "auto", true, true, false, false, false, false, true},
    };
    testsupport::checkPrepare(a, cases, true);
}

TEST_F(OverlayTest, TheTapeButtonLiesOffScreenInTheBarWhileTapesAreOff) {
    EXPECT_FALSE(a.hub.narration.record_avail);
    EXPECT_EQ(a.hub.narration.recordAvailHowmany, 0);
    auto& ui = a.ui();
    EXPECT_TRUE(ui.recin_g.empty());
    engine::Node& rec = a.layer("btn_rec");
    EXPECT_FLOAT_EQ(rec.x, 760);
    // 754 is about the height of the menu button, which is pressed at y 757; the added 1600 moves
    // the button out of reach while it stays beside the bar under the same parent.
    EXPECT_FLOAT_EQ(rec.y, 754 + 1600);
    EXPECT_EQ(rec.parent(), a.layer("bar").parent());
    EXPECT_NE(dynamic_cast<engine::Image&>(rec).file.find("imgAdd/mainUI/btn_rec.png"), std::string::npos);
    const auto* box = dynamic_cast<engine::Shape*>(&rec);
    ASSERT_TRUE(box);
    EXPECT_FLOAT_EQ(box->width, 96);
    EXPECT_FLOAT_EQ(box->height, 94);
    engine::LogCapture log;
    // Called directly, since no tap can reach the button where it lies. The capture has to exist
    // before the call to catch its line.
    ui.btn_rec_cont();
    EXPECT_TRUE(log.contains("btn_rec_cont : tapes 0"));
}

TEST_F(OverlayTest, TheMenuButtonRaisesAndLowersTheBarAndTheBarAnswersOnlyWhenUp) {
    a.install(kBook1);
    a.enterBook(kBook1, 5);
    auto& bar = *a.ui().group_bar.group;
    a.tapOn("btn_list");  // the bar is down: its buttons take no touch
    // Long enough for a delayed page change to show: the way home, for one, takes more than 1100
    // ms.
    a.wait(1500);
    EXPECT_EQ(a.scene(), "page_6");
    a.tapOn("btn_code");
    a.wait(300);
    EXPECT_EQ(a.ui().group_bar.upDown, fablorin::services::BarPlace::Up);
    EXPECT_FLOAT_EQ(bar.alpha, 1);
    EXPECT_FLOAT_EQ(a.ui().push_page->alpha, 1);
    // The label counts book pages, not scenes: scene page_6 reads as 5, out of book 1's 18 pages.
    EXPECT_EQ(a.ui().push_page->text(), " 5 / 18 page ( Read by myself )");
    // A press that drags 60 px upwards does nothing.
    a.drag(63, 757, 63, 697);
    a.wait(300);
    EXPECT_EQ(a.ui().group_bar.upDown, fablorin::services::BarPlace::Up);
    a.tapOn("btn_code");
    a.wait(300);
    EXPECT_EQ(a.ui().group_bar.upDown, fablorin::services::BarPlace::Down);
    EXPECT_FLOAT_EQ(bar.alpha, 0);
    EXPECT_FLOAT_EQ(a.ui().push_page->alpha, 0);
}

// The centre of a reading-mode choice's icon.
engine::Bounds iconOf(OverlayApp& a, int i) { return a.ui().readStyle[i - 1].button->contentBounds(); }
// Choices count from 1 (by myself, to me, auto play) while readStyle counts from 0, hence the i -
// 1 in iconOf. The book must be on its third page, where the choices are offered.
void tapChoice(OverlayApp& a, int i) {
    const engine::Bounds b = iconOf(a, i);
    a.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
}

TEST(OverlayModes, ReadToMeSavesEnglishAndReadsFromTheFourthPage) {
    // Text and narration start in two different languages, neither of them English, so that both
    // the switch to English and the two remembered languages can be told apart.
    OverlayApp a(R"({"page_1":"","dataDownloaded":1,"text":"ko","voice":"vn"})");
    a.install(kBook1);
    a.start();
    a.enterBook(kBook1, 3);
    a.wait(800);
    tapChoice(a, 2);
    a.wait(200);
    EXPECT_EQ(a.narration->count("anotherSound_stop"), 1);
    EXPECT_EQ(a.hub.reading.readStyle, fablorin::ReadStyle::To);
    EXPECT_EQ(a.settings()["text"], "en");
    EXPECT_EQ(a.settings()["voice"], "en");
    EXPECT_EQ(a.scene(), "page_5");
    // Book 1 is not a level-1 book, so the mode starts without the notice.
    EXPECT_FALSE(a.pop().isOpen());
    // The badges follow, with the languages used before as the second ones.
    EXPECT_FLOAT_EQ(a.layer("push_en").alpha, 1);
    // Badges without _2 belong to the narration and those with _2 to the text: the old voice, vn,
    // becomes push_vn_add and the old text, ko, becomes push_ko_2_add.
    EXPECT_FLOAT_EQ(a.layer("push_vn_add").alpha, 1);
    EXPECT_FLOAT_EQ(a.layer("push_en_2").alpha, 1);
    EXPECT_FLOAT_EQ(a.layer("push_ko_2_add").alpha, 1);
}

TEST_F(OverlayTest, ReadByMyselfAndAutoPlayEnterTheFourthPage) {
    a.install(kBook1);
    a.enterBook(kBook1, 3);
    a.wait(800);
    tapChoice(a, 1);
    a.wait(200);
    EXPECT_EQ(a.hub.reading.readStyle, fablorin::ReadStyle::By);
    EXPECT_EQ(a.scene(), "page_5");

    // The first choice has turned the page, so the book is entered at its third page again to
    // reach the choices.
    a.enterBook(kBook1, 3);
    a.wait(800);
    a.tapOn("btn_code");  // bar up: auto play lowers it first
    a.wait(300);
    tapChoice(a, 3);
    EXPECT_EQ(a.ui().group_bar.upDown, fablorin::services::BarPlace::Down);
    // The lock is set at the tap, ahead of the delayed turn, so it already holds while page_4 is
    // still showing.
    EXPECT_TRUE(a.hub.reading.autoRead_rock);
    EXPECT_FALSE(a.ui().voiceAndText_g->isVisible);
    EXPECT_EQ(a.scene(), "page_4");  // the page turns 100 ms later
    a.wait(200);
    EXPECT_EQ(a.scene(), "page_5");
    EXPECT_EQ(a.hub.reading.readStyle, fablorin::ReadStyle::Auto);
    EXPECT_TRUE(a.ui().autoRead_bar->isVisible);
    EXPECT_FALSE(a.ui().bookGroupAll->isVisible);
    // With the idle timer off the screen stays on although nobody touches it during auto play;
    // going home turns the timer on again.
    EXPECT_FALSE(a.rt().system().idleTimer());
    // Opening the bar hides the column, closing it shows it again.
    a.tapOn("btn_code");
    EXPECT_FALSE(a.ui().autoRead_bar->isVisible);
    a.wait(300);
    a.tapOn("btn_code");
    EXPECT_TRUE(a.ui().autoRead_bar->isVisible);
}

TEST_F(OverlayTest, LevelOneBooksAskTheNoticeFirstAndItsOkOrTheBackKeyStartsTheMode) {
    a.install(kLevelOne);
    a.enterBook(kLevelOne, 3);
    a.wait(800);
    EXPECT_FALSE(a.ui().readStyle_g[0]->isVisible);  // no reading by myself
    for (int choice : {2, 3}) {
        SCOPED_TRACE(choice);
        a.enterBook(kLevelOne, 3);
        a.wait(800);
        tapChoice(a, choice);
        a.wait(800);
        EXPECT_TRUE(a.pop().isOpen());
        EXPECT_EQ(a.pop().message()->text(), a.hub.overlay.pop_messages.at("alert_level_1"));
        // Still the third page: the mode waits for the notice to be answered.
        EXPECT_EQ(a.scene(), "page_" + std::to_string(a.hub.reading.pageGap + 3));
        // Made anew in each round, after the notice is up, so that it holds just what answering
        // logs.
        engine::LogCapture log;
        a.back();
        a.wait(200);
        EXPECT_FALSE(log.contains("closed unanswered"));  // answered by the back key
        EXPECT_EQ(a.scene(), "page_" + std::to_string(a.hub.reading.pageGap + 4));
        EXPECT_EQ(a.hub.reading.readStyle, choice == 2 ? fablorin::ReadStyle::To : fablorin::ReadStyle::Auto);
        // Undoes by hand what the round left behind, so the next one, and the repeat case after
        // the loop, starts from reading by myself with no lock.
        a.hub.reading.readStyle = fablorin::ReadStyle::By;
        a.hub.reading.autoRead_rock = false;
    }
    // With a repeat chosen, auto play starts at once.
    a.hub.reading.autoRead_repeat = fablorin::AutoRepeat::One;
    a.enterBook(kLevelOne, 3);
    a.wait(800);
    tapChoice(a, 3);
    a.wait(200);
    EXPECT_EQ(a.hub.reading.readStyle, fablorin::ReadStyle::Auto);
    EXPECT_EQ(a.scene(), "page_" + std::to_string(a.hub.reading.pageGap + 4));
}

TEST_F(OverlayTest, LanguageIconsSaveAndRebuildThePageAndTheBadgesSwitchBack) {
    a.install(kBook1);
    a.enterBook(kBook1, 5);
    a.tapOn("btn_code");
    a.wait(300);
    a.tapOn("btn_voice");
    a.wait(800);
    // On the picker icons _2 means narration, the reverse of the badges, where _2 means text:
    // lan_ko_2 saves the voice and lights push_ko.
    for (const char* icon : {"lan_ch_2", "lan_en_2", "lan_ko_2", "lan_vn_2"}) EXPECT_FLOAT_EQ(a.layer(icon).alpha, 1);
    // Opening the text set closes the narration set.
    a.tapOn("btn_text");
    a.wait(800);
    EXPECT_FLOAT_EQ(a.layer("lan_en_2").alpha, 0);
    EXPECT_FLOAT_EQ(a.layer("lan_ko").alpha, 1);
    // The language in use: the sets close, nothing is saved or rebuilt.
    a.tapOn("lan_en");
    a.wait(800);
    EXPECT_FLOAT_EQ(a.layer("lan_ko").alpha, 0);
    EXPECT_EQ(a.settings()["text"], "en");
    // Still the value from before a rebuild; the rebuild below sets it to 6, the scene of book
    // page 5.
    EXPECT_EQ(a.hub.reading.reLoadPage, 1);

    a.tapOn("btn_voice");
    a.wait(800);
    a.tapOn("lan_ko_2");
    a.wait(300);
    EXPECT_EQ(a.settings()["voice"], "ko");
    EXPECT_EQ(a.hub.reading.reLoadPage, 6);
    EXPECT_EQ(a.scene(), "page_6");
    EXPECT_EQ(a.hub.reading.whereFrom, 855);  // rebuilt through the reload page
    EXPECT_GE(a.narration->count("autoPlay_reset_timer"), 1);
    EXPECT_FLOAT_EQ(a.layer("push_ko").alpha, 1);
    EXPECT_FLOAT_EQ(a.layer("push_en_add").alpha, 1);
    // The language in use has the full badge, and the one before it has the _add badge at 0.7 of
    // the size.
    EXPECT_NEAR(a.layer("push_en_add").xScale, 0.7, 1e-5);
    EXPECT_FLOAT_EQ(a.layer("push_en").alpha, 0);

    a.tapOn("push_en_add");  // the second badge switches back
    a.wait(300);
    EXPECT_EQ(a.settings()["voice"], "en");
    EXPECT_FLOAT_EQ(a.layer("push_en").alpha, 1);
    EXPECT_FLOAT_EQ(a.layer("push_ko_add").alpha, 1);

    // A third language drops the oldest.
    a.tapOn("btn_voice");
    a.wait(800);
    a.tapOn("lan_ch_2");
    a.wait(300);
    EXPECT_EQ(a.settings()["voice"], "ch");
    // Before this choice en was in use with ko second. Now ch is in use, en moves to second, and
    // ko loses both its badges.
    EXPECT_FLOAT_EQ(a.layer("push_ch").alpha, 1);
    EXPECT_FLOAT_EQ(a.layer("push_en_add").alpha, 1);
    EXPECT_FLOAT_EQ(a.layer("push_ko_add").alpha, 0);
    EXPECT_FLOAT_EQ(a.layer("push_ko").alpha, 0);
}

TEST_F(OverlayTest, TheRepeatColumnAsksForTheShelfsBooksAndLightsTheOpenBook) {
    a.install(kBook1);
    a.enterBook(kBook1, 5);  // book 1: shelf 4, slot 4
    // Setting the mode and calling autoRead_check brings up the column without going through the
    // third page's choice and its turn.
    a.hub.reading.readStyle = fablorin::ReadStyle::Auto;
    a.ui().autoRead_check();
    a.tapOn("autoRead_3");
    a.wait(800);
    EXPECT_EQ(a.pop().message()->text(), a.hub.overlay.pop_messages.at("alert_download_book"));
    // A refused choice leaves the repeat as it was.
    EXPECT_EQ(a.hub.reading.autoRead_repeat, fablorin::AutoRepeat::None);
    a.back();
    a.wait(400);

    // These complete the four books of shelf 4, so the same tap is now accepted.
    for (int b : {2, 3, 14}) a.install(b);
    a.tapOn("autoRead_3");
    EXPECT_EQ(a.hub.reading.autoRead_repeat, fablorin::AutoRepeat::Level);
    EXPECT_TRUE(a.ui().bookGroupAll->isVisible);
    EXPECT_TRUE(a.ui().bookGroup[3]->isVisible);
    EXPECT_FALSE(a.ui().bookGroup[0]->isVisible);
    // Shelves and slots count from 0 here: books[3] is shelf 4 and thumbs[3] its slot 4, the open
    // book. The other books of the shelf are dimmed to 0.2.
    const auto& thumbs = a.ui().books[3];
    EXPECT_FLOAT_EQ(thumbs[3]->alpha, 1);
    EXPECT_FLOAT_EQ(thumbs[0]->alpha, 0.2f);
    EXPECT_EQ(thumbs[0]->name, "p1_items_01_09.png");
    EXPECT_EQ(static_cast<engine::Image&>(a.layer("autoRead_3")).filter, engine::FilterKind::Sepia);
    EXPECT_FLOAT_EQ(a.layer("autoRead_1").alpha, 0.5f);

    a.tapOn("autoRead_2");
    EXPECT_EQ(a.hub.reading.autoRead_repeat, fablorin::AutoRepeat::One);
    EXPECT_FALSE(a.ui().bookGroupAll->isVisible);

    // The first shelf's thumbnails are the home page's covers 37 to 40.
    a.hub.reading.findBookNum_1 = 1;
    // The argument counts shelves from 1 but fills books[0]. Slot 1 gets cover 37 and slot 4 cover
    // 40.
    a.ui().autoRead_3_boxFill(1);
    EXPECT_EQ(a.ui().books[0][0]->name, "p1_items_01_37.png");
    EXPECT_EQ(a.ui().books[0][3]->name, "p1_items_01_40.png");
}

TEST_F(OverlayTest, GoingHomeStopsReadingResetsTheModeAndEntersTheShelfBehindTheCover) {
    a.install(kBook1);
    a.enterBook(kBook1, 6);
    a.hub.reading.readStyle = fablorin::ReadStyle::Auto;
    a.hub.reading.autoRead_rock = true;
    a.hub.reading.autoRead_repeat = fablorin::AutoRepeat::One;
    a.narration->calls.clear();
    a.tapOn("btn_code");
    // Set again after the bar's tap, so that the return to By below can only come from the home
    // button.
    a.hub.reading.readStyle = fablorin::ReadStyle::Auto;
    a.wait(300);
    a.tapOn("cover_list");
    for (const char* reset : {"autoPlay_reset_timer", "rec_play_reset", "retellTheStory_reset"})
        EXPECT_EQ(a.narration->count(reset), 1) << reset;
    EXPECT_EQ(a.hub.reading.readStyle, fablorin::ReadStyle::By);
    EXPECT_FALSE(a.hub.reading.autoRead_rock);
    EXPECT_EQ(a.hub.reading.autoRead_repeat, fablorin::AutoRepeat::None);
    EXPECT_TRUE(a.hub.reading.towardHome);
    EXPECT_TRUE(a.rt().system().idleTimer());
    // At 1100 ms the cover is closed but the old page is still there; the scene changes behind it
    // in the next 300 ms, and the home page then opens the cover.
    a.wait(1100);
    EXPECT_EQ(a.scene(), "page_7");
    EXPECT_FLOAT_EQ(a.layer("shalve_back").alpha, 1);  // closed over the page
    a.wait(300);
    EXPECT_EQ(a.scene(), "page_1");
    a.wait(1400);
    EXPECT_FLOAT_EQ(a.layer("shalve_back").alpha, 0);  // the home page opened it
}

TEST_F(OverlayTest, TheEndOfBookQuestionReadsTheBookAgainFromItsOpeningPage) {
    a.install(kBook1);
    a.enterBook(kBook1, 18);
    a.drag(1000, 200, 300, 200);
    a.wait(800);
    EXPECT_EQ(a.pop().message()->text(), a.hub.overlay.pop_messages.at("alert_lastPage"));
    a.tap(516, 477);
    a.wait(400);
    // Scene page_2 is book page 1, the opening page, not the front cover.
    EXPECT_EQ(a.scene(), "page_2");
    EXPECT_EQ(a.hub.reading.readStyle, fablorin::ReadStyle::By);
    EXPECT_EQ(a.hub.reading.autoTurnWay, "back");
    EXPECT_FALSE(a.pop().isOpen());
}

TEST_F(OverlayTest, TheAwayButtonStopsReadingAndClosesTheAppWithoutAQuestion) {
    a.install(kBook1);
    a.enterBook(kBook1, 6);
    a.hub.reading.readStyle = fablorin::ReadStyle::Auto;
    a.narration->calls.clear();
    a.tapOn("away");
    EXPECT_TRUE(a.rt().system().closeRequested());
    EXPECT_FALSE(a.pop().isOpen());
    EXPECT_EQ(a.narration->count("autoPlay_reset_timer"), 1);
    EXPECT_EQ(a.hub.reading.readStyle, fablorin::ReadStyle::By);
}

TEST_F(OverlayTest, AReadMarkLandsOnTheShelfPlaceOfTheBookReadByTheShelfOrTheDriver) {
    // Book 1's retell page (18) marks book 1's place, shelf 4 slot 4 (position 16), not slot 1's.
    engine::Driver driver(a.rt());
    // The app's steps have to be registered before run() can use them.
    fablorin::addAppSteps(driver, a.hub);
    ASSERT_TRUE(driver.run("page 18"));
    a.wait(300);
    auto marks = a.settings()["read_all"];
    // read_all counts from 0: shelf 4, slot 4 is position (4 - 1) * 4 + 4 = 16, so index 15.
    EXPECT_EQ(marks[15], 1);
    EXPECT_EQ(marks[0], 0);
    // Book 37 (shelf 1, slot 1) by the book model, as the shelf opens it.
    a.enterBook(kLevelOne, 14);  // its retell page (15 pages)
    // Read afresh, as marks holds the state from before book 37. Index 0 was 0 then, so a 1 here
    // comes from this book.
    marks = a.settings()["read_all"];
    EXPECT_EQ(marks[0], 1);
}

}  // namespace

// The still home page, with the narration player and the recording panel in place,
// leaves the loop nothing due for long stretches: it runs a few frames a second.
TEST(HomePage, TheStillHomePageLetsTheLoopSleepBetweenFrames) {
    OverlayApp a;
    a.start();
    fablorin::soundBasket::module()->prepare(a.hub);  // the app's narration player
    // Lets the start-up work settle first, so that only the still page is counted.
    a.wait(2000);
    // 30 frames in 3000 ms is ten a second; a loop running at 60 a second would make 180.
    EXPECT_LE(testsupport::framesRunSleeping(a.rt(), 3000), 30);
}
