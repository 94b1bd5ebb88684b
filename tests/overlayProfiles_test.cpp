// The overlay's variants on the real app: the demo build's overlay, built
// directly over the reading app's start-up, and the earlier overlay. Each is
// the one overlay with its own profile.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "kelpmorBase/shell/useJson.h"
#include "support/overlay_app.h"
#include "support/overlay_prepare.h"

namespace {

using fablorin::services::BarPlace;
using testsupport::OverlayApp;

// Book 37 is the tests' level-1 book, where "read to me" and auto play ask a question first.
constexpr int kDemoBook = fablorin::overlay::kDemoBook, kLevelOne = 37;
// The centre of the question's OK button. Cancel lies on the same height, so kButtonY serves both.
constexpr float kOkX = 516, kButtonY = 477;

struct Placed {
    const char* name;
    float x, y;
    bool visible;
    float alpha;
};

// Each named object at its place, shown or hidden, at its alpha.
void expectPlaced(OverlayApp& a, const Placed& p) {
    // The trace puts the object's name into a failure. A missing name ends this helper before the
    // iterator is used, and the caller goes on with the next object.
    SCOPED_TRACE(p.name);
    auto it = a.ui().layer.find(p.name);
    ASSERT_NE(it, a.ui().layer.end());
    EXPECT_FLOAT_EQ(it->second->x, p.x);
    EXPECT_FLOAT_EQ(it->second->y, p.y);
    EXPECT_EQ(it->second->isVisible, p.visible);
    EXPECT_FLOAT_EQ(it->second->alpha, p.alpha);
}

// ---- the demo build's overlay ----

struct DemoOverlay : ::testing::Test {
    // The profile has to be set before install() and the app installed before start(), since the
    // overlay is built from both.
    OverlayApp a;
    void SetUp() override {
        a.profile = fablorin::overlay::demoProfile();
        a.install(kDemoBook);
        a.start();
    }
    // The page number of the demo book's first page: 81 pages come before it, so it is 82, and the
    // book's page k is first() + k - 1.
    int first() const { return a.hub.book.getGap(kDemoBook - 1) + 1; }
};

TEST_F(DemoOverlay, PlacesItsControlsAndTakesEveryPictureFromTheAppsResources) {
    // An offset of 1600 parks a control far under the others: btn_list stands at 765 + 1600 =
    // 2365. That is how btn_rec can be marked visible and still be out of reach.
    const float below = 2 * 800;
    const Placed places[] = {
        {"away", 1207, 62, false, 1},
        {"autoRead_1", 1207, 43, true, 1},
        {"autoRead_2", 1207, 108, true, 0.5f},
        {"autoRead_3", 1207, 193, false, 0.5f},
        {"autoRead_close", 1207, 768, true, 0.5f},
        {"btn_exit", 1131, 766, true, 1},
        {"cover_exit", 1131, 758, false, 1},
        {"btn_init", 1025, 765, false, 1},  // hidden on the home page
        {"cover_init", 1025, 758, false, 1},
        {"btn_list", 1025, 765 + below, false, 1},
        {"cover_list", 1025, 758 + below, false, 1},
        {"btn_rec", 760, 754 + below, true, 1},
        {"btn_effect_3", 760, 753, false, 1},
        {"lan_vn", 743, 580, true, 0},
        {"lan_ko_2", 456, 663, true, 0},
    };
    for (const Placed& p : places) expectPlaced(a, p);
    // The demo overlay does not build the delete controls at all, so they are missing from the
    // layer and not merely hidden.
    EXPECT_EQ(a.ui().layer.count("btn_delete"), 0u);
    EXPECT_EQ(a.ui().layer.count("btn_delete_message"), 0u);
    EXPECT_FLOAT_EQ(a.ui().push_readStyle->x, 289);

    const std::string resources = a.rt().files().dir(engine::Folder::Resource);
    int pictures = 0;
    for (const auto& [name, node] : a.ui().layer) {
        const auto* img = dynamic_cast<const engine::Image*>(node.get());
        if (!img) continue;
        ++pictures;
        // rfind with position 0 matches at the start alone, so this tests that the path begins
        // with the resource folder.
        EXPECT_EQ(img->file.rfind(resources, 0), 0u) << name << " : " << img->file;
    }
    // Guards the loop above: if the casts found no images, it would pass without checking a single
    // file.
    EXPECT_GT(pictures, 40);
}

// The same question comes from a drag back at page 1 and from the back key on a page inside the
// book. The back key on the open question first brings it up again, then cancels it.
TEST_F(DemoOverlay, TheFirstPageQuestionIsTheExitQuestionAndItsOkClosesTheApp) {
    a.enterBook(kDemoBook, 1);
    a.wait(1500);
    a.drag(300, 200, 1000, 200);  // backwards from the book's first page
    a.wait(800);
    ASSERT_TRUE(a.pop().isOpen());
    EXPECT_EQ(a.pop().message()->text(), a.hub.overlay.pop_messages.at("alert_exit"));
    a.back();  // the back key asks it again
    a.wait(400);
    ASSERT_TRUE(a.pop().isOpen());
    EXPECT_EQ(a.pop().message()->text(), a.hub.overlay.pop_messages.at("alert_exit"));
    a.back();  // Cancel: nothing else happens
    a.wait(400);
    EXPECT_FALSE(a.pop().isOpen());
    // Cancelling must leave no close request behind, or the check after OK would prove nothing.
    EXPECT_FALSE(a.rt().system().closeRequested());

    a.enterBook(kDemoBook, 5);
    a.back();  // the back key on a book page asks the same
    a.wait(800);
    ASSERT_TRUE(a.pop().isOpen());
    EXPECT_EQ(a.pop().message()->text(), a.hub.overlay.pop_messages.at("alert_exit"));
    a.tap(kOkX, kButtonY);
    EXPECT_TRUE(a.rt().system().closeRequested());
    // OK asks the system to close and moves to no other page: page 5 is 82 + 4 = page_86.
    EXPECT_EQ(a.scene(), "page_" + std::to_string(first() + 4));
}

// The book has 17 pages, so a forward drag on page 17 brings the question.
TEST_F(DemoOverlay, TheLastPageQuestionsOkReadsTheBookAgainByMyselfWithoutARepeat) {
    a.enterBook(kDemoBook, 17);
    // Set to repeat one so that the reset to None after OK can be seen.
    a.hub.reading.autoRead_repeat = fablorin::AutoRepeat::One;
    a.drag(1000, 200, 300, 200);
    a.wait(800);
    ASSERT_TRUE(a.pop().isOpen());
    EXPECT_EQ(a.pop().message()->text(), a.hub.overlay.pop_messages.at("alert_lastPage"));
    a.tap(kOkX, kButtonY);
    a.wait(400);
    EXPECT_EQ(a.scene(), "page_" + std::to_string(first()));
    EXPECT_EQ(first(), 82);
    EXPECT_EQ(a.hub.reading.readStyle, fablorin::ReadStyle::By);
    EXPECT_EQ(a.hub.reading.autoRead_repeat, fablorin::AutoRepeat::None);
    EXPECT_FALSE(a.pop().isOpen());
}

// Goes through the places where the reading app leads to its shelf and checks that each stays
// inside the book here.
TEST_F(DemoOverlay, NoControlLeadsHomeAndTheAwayButtonNeverShows) {
    a.enterBook(kDemoBook, 6);
    a.ui().showUi();
    EXPECT_FALSE(a.layer("away").isVisible);
    a.tapOn("btn_code");
    a.wait(300);
    ASSERT_EQ(a.ui().group_bar.upDown, BarPlace::Up);
    // The read-again button stands where the reading app has its list button.
    a.tap(1025, 758);
    a.wait(400);
    EXPECT_EQ(a.scene(), "page_" + std::to_string(first()));
    EXPECT_EQ(a.hub.reading.autoTurnWay, "back");

    // In auto play the column offers none and one; its close icon reads the book again.
    a.enterBook(kDemoBook, 6);
    // The column of repeat choices opens when the bar goes down in auto play, so the mode has to
    // be set first.
    a.hub.reading.readStyle = fablorin::ReadStyle::Auto;
    a.ui().bar_down();
    a.wait(300);
    ASSERT_TRUE(a.ui().autoRead_bar->isVisible);
    // autoRead_3 is in the layer but hidden. A touch at its place must neither open a question nor
    // change the repeat.
    a.tap(1207, 193);  // where the hidden shelf choice lies
    a.wait(400);
    EXPECT_FALSE(a.pop().isOpen());
    EXPECT_EQ(a.hub.reading.autoRead_repeat, fablorin::AutoRepeat::None);
    a.tapOn("autoRead_2");
    EXPECT_EQ(a.hub.reading.autoRead_repeat, fablorin::AutoRepeat::One);
    // Closing the column also undoes the choice just made: the repeat goes from One to None and
    // the mode to "read by myself".
    a.tapOn("autoRead_close");
    a.wait(400);
    EXPECT_EQ(a.scene(), "page_" + std::to_string(first()));
    EXPECT_EQ(a.hub.reading.readStyle, fablorin::ReadStyle::By);
    EXPECT_EQ(a.hub.reading.autoRead_repeat, fablorin::AutoRepeat::None);
    for (int k : {1, 3, 4, 9}) {
        a.enterBook(kDemoBook, k);
        EXPECT_FALSE(a.layer("away").isVisible) << k;
    }
}

// The button toggles the bar when it is released about where it was pressed. A move of 10 px down
// or 200 px sideways leaves the bar's state alone.
TEST_F(DemoOverlay, TheMenuButtonTogglesTheBarOnlyOnAStillRelease) {
    a.enterBook(kDemoBook, 5);
    a.drag(63, 757, 63, 767);  // 10 px down: the bar keeps its state
    a.wait(300);
    EXPECT_EQ(a.ui().group_bar.upDown, BarPlace::Down);
    a.tapOn("btn_code");
    a.wait(300);
    EXPECT_EQ(a.ui().group_bar.upDown, BarPlace::Up);
    EXPECT_FLOAT_EQ(a.ui().group_bar.group->alpha, 1);
    // A press on the bar closes an open picker and leaves the bar where it is.
    a.tapOn("btn_voice");
    a.wait(800);
    // An open picker is known by the alpha of its icons, not by isVisible, which stays true while
    // the picker is closed.
    ASSERT_FLOAT_EQ(a.layer("lan_en_2").alpha, 1);
    // A free spot of the bar, away from its buttons.
    a.tap(880, 790);
    a.wait(800);
    EXPECT_FLOAT_EQ(a.layer("lan_en_2").alpha, 0);
    EXPECT_EQ(a.ui().group_bar.upDown, BarPlace::Up);
    EXPECT_FLOAT_EQ(a.ui().group_bar.group->y, 0);
    a.drag(63, 757, 263, 757);  // far sideways: nothing
    a.wait(300);
    EXPECT_EQ(a.ui().group_bar.upDown, BarPlace::Up);
    a.tapOn("btn_code");
    a.wait(300);
    EXPECT_EQ(a.ui().group_bar.upDown, BarPlace::Down);
}

TEST_F(DemoOverlay, TheTapeButtonSwapsThePickersForTheTapeSlotsAndNotesThePageOnce) {
    a.enterBook(kDemoBook, 6);
    // Page 6 of the book is 82 + 5, so the key is t_87. Its list is stored beforehand to show that
    // the button does not replace it.
    const std::string page = "t_" + std::to_string(first() + 5);
    fablorin::useJson::put(a.hub, "tapes", nlohmann::json{{page, {2}}});
    ASSERT_TRUE(a.ui().voiceAndText_g->isVisible);
    // The second round starts from what the first left behind, so a toggle that works once and
    // then sticks would fail.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        a.ui().btn_rec_cont();
        EXPECT_FALSE(a.ui().voiceAndText_g->isVisible);
        EXPECT_TRUE(a.layer("btn_effect_3").isVisible);
        a.ui().btn_rec_cont();
        EXPECT_TRUE(a.ui().voiceAndText_g->isVisible);
        EXPECT_FALSE(a.layer("btn_effect_3").isVisible);
    }
    // A page without a list gets an empty one (no tapes in this build); one with a list keeps it.
    a.enterBook(kDemoBook, 4);
    a.ui().btn_rec_cont();
    const nlohmann::json tapes = a.settings()["tapes"];
    // Page 4 had no entry, and the button writes an empty list under t_85.
    EXPECT_EQ(tapes["t_" + std::to_string(first() + 3)], nlohmann::json::array());
    EXPECT_EQ(tapes[page], nlohmann::json::array({2}));
}

// ---- the earlier overlay ----

constexpr int kBook1 = 1;

// The overlay is chosen by the start option here, not by handing over a profile, so the app's own
// selection is tested as well. The option must be set before install(). The settings text is a
// constructor argument so that a derived fixture can start in another language.
struct EarlierOverlay : ::testing::Test {
    OverlayApp a;
    explicit EarlierOverlay(const std::string& settings = R"({"page_1":"","dataDownloaded":1})") : a(settings) {
        a.options.switches.overlay = "earlier";
        a.install(kBook1);
    }
    void SetUp() override { a.start(); }
    fablorin::overlay::Overlay& ui() { return a.ui(); }
    engine::Group& bar() { return *ui().group_bar.group; }
    // The bar and the menu button back at rest, the bar down.
    void rest() {
        // Lowering changes the state but does not bring back a bar that was dragged, so place and
        // alpha are then set by hand for the bar and its button.
        if (ui().group_bar.upDown == BarPlace::Up) ui().bar_down();
        a.wait(300);
        bar().y = 0;
        bar().alpha = 0;
        ui().btn_code_g->y = 0;
    }
};

TEST_F(EarlierOverlay, TheSwitchPicksItAndItPlacesItsControls) {
    EXPECT_EQ(ui().profile().name, "uiCont");
    const Placed places[] = {
        {"away", 1207, 62, true, 1},
        {"autoRead_1", 1236, 43, true, 1},
        {"autoRead_2", 1236, 108, true, 0.5f},
        {"autoRead_close", 1236, 768, true, 0.5f},
        {"btn_exit", 1237, 766, true, 1},
        {"btn_list", 1182, 765, false, 1},  // hidden on the home page
        {"btn_init", 1126, 765, false, 1},
        {"btn_effect_3", 760, 753, false, 1},
        {"btn_code", 63, 757, true, 1},
        {"lan_ch", 653, 663, true, 0},
        {"lan_en", 653, 580, true, 0},
        {"lan_ko", 653, 497, true, 0},
        {"lan_ch_2", 546, 663, true, 0},
        {"lan_ko_2", 546, 497, true, 0},
    };
    for (const Placed& p : places) expectPlaced(a, p);
    // Unlike the demo overlay, this one builds the delete button.
    EXPECT_EQ(ui().layer.count("btn_delete"), 1u);  // the shelf's delete button stays
    // These are missing from the layer, so a lookup by name has to expect that. It has no shelf
    // repeat and no Vietnamese, and its bar buttons have no separate covers.
    for (const char* absent : {"autoRead_3", "lan_vn", "lan_vn_2", "push_vn", "push_vn_2_add", "cover_exit",
                               "cover_list", "cover_init"})
        EXPECT_EQ(ui().layer.count(absent), 0u) << absent;
    EXPECT_FLOAT_EQ(ui().push_readStyle->x, 289);

    // Controls from the content, the repeat column from the app.
    const std::string docs = a.rt().files().dir(engine::Folder::Documents);
    const std::string resources = a.rt().files().dir(engine::Folder::Resource);
    // The cast to a reference throws when the named object is not an image, so a wrong type fails
    // the test at once.
    auto fileOf = [&](const char* name) { return dynamic_cast<engine::Image&>(a.layer(name)).file; };
    for (const char* name : {"bar", "btn_code", "lan_ko", "tale_transition_1", "pop_back"})
        EXPECT_EQ(fileOf(name).rfind(docs, 0), 0u) << name;
    for (const char* name : {"autoRead_1", "autoRead_2", "autoRead_close", "away"}) {
        EXPECT_EQ(fileOf(name).rfind(resources, 0), 0u) << name;
        // The path alone would pass for a picture that is not there, so the file is looked for
        // too.
        EXPECT_TRUE(std::filesystem::exists(fileOf(name))) << name;  // the app carries it
    }
}

TEST_F(EarlierOverlay, PrepareShowsEachControlOnThePagesAndModesItServes) {
    // Each row gives a book, a page in it (0 for home) and a mode, followed by the flags expected.
    // The level-1 book's third page in "by" expects the same flags as the ordinary book's third
    // page in "auto".
    const testsupport::PrepareCase cases[] = {
        {"home", kBook1, 0, "by", false, false, true, false, true, false, false},
        {"opening", kBook1, 1, "by", false, true, false, false, true, false, false},
        {"third page", kBook1, 3, "by", true, true, false, true, true, true, false},
        {"fourth page", kBook1, 4, "by", true, true, false, false, true, true, true},
        {"later page", kBook1, 9, "to", true, true, false, false, true, true, true},
        {"level-1 third page", kLevelOne, 3, "by", true, true, false, true, false, true, false},
        {"level-1 fourth page", kLevelOne, 4, "to", true, true, false, false, false, false, true},
        {"auto third page", kBook1, 3, "auto", true, true, false, true, false, true, false},
        {"auto later page", kBook1, 6, "auto", true, true, false, false, false, false, true},
    };
    testsupport::checkPrepare(a, cases, false);
}

// A dropped bar is held between -692 and 0. A drop at -300 stays there, one at -700 goes to -692
// and one at 20 or 150 goes back to 0, also when it is released 150 px to the side.
TEST_F(EarlierOverlay, TheDroppedBarSnapsBackIntoTheScreenAndASidewaysReleaseNoLongerStrandsIt) {
    a.enterBook(kBook1, 5);
    struct Drop {
        const char* what;
        float dx, dy, ends;
    };
    const Drop drops[] = {
        {"20 px below its rest", 0, 20, 0},
        {"past the top", 0, -700, -692},
        {"within the screen", 0, -300, -300},
        {"below its rest, released far sideways", 150, 150, 0},
        {"past the top, released far sideways", -150, -720, -692},
    };
    for (const Drop& d : drops) {
        SCOPED_TRACE(d.what);
        // Each drop starts from rest, because the bar keeps the place where the last one left it
        // and the offsets would add up.
        rest();
        a.drag(63, 757, 63 + d.dx, 757 + d.dy);
        a.wait(300);
        EXPECT_FLOAT_EQ(bar().y, d.ends);
        EXPECT_FLOAT_EQ(ui().btn_code_g->y, d.ends);
        // No toggle: a snapped bar is opaque but stays down.
        EXPECT_EQ(ui().group_bar.upDown, BarPlace::Down);
        // ends equals dy when the bar stayed where it was dropped, and then its alpha is still 0.
        // A snapped bar is brought to alpha 1.
        EXPECT_FLOAT_EQ(bar().alpha, d.ends == d.dy ? 0 : 1);
    }
    // The next still tap raises it (no visible change), the one after lowers it.
    rest();
    // Dropped 20 px low, the bar snaps to 0 and turns opaque while its state is still Down.
    a.drag(63, 757, 63, 777);
    a.wait(300);
    ASSERT_FLOAT_EQ(bar().alpha, 1);
    a.tapOn("btn_code");
    a.wait(300);
    EXPECT_EQ(ui().group_bar.upDown, BarPlace::Up);
    EXPECT_FLOAT_EQ(bar().alpha, 1);
    a.tapOn("btn_code");
    a.wait(300);
    EXPECT_EQ(ui().group_bar.upDown, BarPlace::Down);
    EXPECT_FLOAT_EQ(bar().alpha, 0);
}

TEST_F(EarlierOverlay, ABarDraggedHighOpensItsPickersBelowIt) {
    a.enterBook(kBook1, 5);
    a.tapOn("btn_code");
    a.wait(300);
    a.drag(63, 757, 63, 257);  // 500 px up: it stays there
    a.wait(300);
    ASSERT_FLOAT_EQ(bar().y, -500);
    // The text button moved up with the bar, from 754 to 254, so the tap has to follow it.
    a.tap(653, 754 - 500);
    // The picker needs this time to open before its places are read.
    a.wait(800);
    // Mirrored about the bar's centre line (756): 663 -> 849, 497 -> 1015.
    EXPECT_FLOAT_EQ(a.layer("lan_ch").y, 849);
    EXPECT_FLOAT_EQ(a.layer("lan_ko").y, 1015);
    EXPECT_FLOAT_EQ(a.layer("lan_ko").alpha, 1);
}

// Two languages are chosen one after the other. The last is the main one with the full badge, and
// the one before it keeps a small badge at 0.7 of the size.
TEST_F(EarlierOverlay, KoThenChLeavesChFullAndKoSmallAndTheBarButtonsTakeTheirOwnTaps) {
    a.enterBook(kBook1, 5);
    a.tapOn("btn_code");
    a.wait(300);
    for (const char* icon : {"lan_ko", "lan_ch"}) {
        a.tapOn("btn_text");
        a.wait(800);
        a.tapOn(icon);
        a.wait(300);
    }
    EXPECT_EQ(a.settings()["text"], "ch");
    EXPECT_FLOAT_EQ(a.layer("push_ch_2").alpha, 1);
    EXPECT_FLOAT_EQ(a.layer("push_ko_2_add").alpha, 1);
    EXPECT_NEAR(a.layer("push_ko_2_add").yScale, 0.7, 1e-5);
    // Each language has a full and a small badge, so the four left over must be clear, or two
    // would lie on top of each other.
    for (const char* off : {"push_en_2", "push_ko_2", "push_en_2_add", "push_ch_2_add"})
        EXPECT_FLOAT_EQ(a.layer(off).alpha, 0) << off;

    // The three buttons stand about 55 px apart, at 1126, 1182 and 1237. Each is tapped by
    // position to show that a neighbour does not take the touch.
    a.tap(1126, 765);  // read again
    a.wait(400);
    // page_1 is the home page, so book 1 begins at page_2.
    EXPECT_EQ(a.scene(), "page_2");
    a.enterBook(kBook1, 5);
    a.tap(1237, 766);  // exit
    a.wait(800);
    EXPECT_EQ(a.pop().message()->text(), a.hub.overlay.pop_messages.at("alert_exit"));
    // The exit question must be closed before the shelf button can be tapped.
    a.back();
    a.wait(400);
    a.tap(1182, 765);  // the shelf
    a.wait(1400);
    EXPECT_EQ(a.scene(), "page_1");
}

// On the first page a drag back asks whether to leave the book, and OK leads home. In the second
// part the level-1 book asks before auto play, unless one book is set to repeat.
TEST_F(EarlierOverlay, TheFirstPageQuestionLeavesTheBookAndOnlyRepeatOneSkipsTheLevelOneQuestion) {
    a.enterBook(kBook1, 1);
    a.wait(1500);
    a.drag(300, 200, 1000, 200);
    a.wait(800);
    ASSERT_TRUE(a.pop().isOpen());
    EXPECT_EQ(a.pop().message()->text(), a.hub.overlay.pop_messages.at("alert_firstPage"));
    a.tap(kOkX, kButtonY);
    a.wait(1400);
    EXPECT_EQ(a.scene(), "page_1");

    a.install(kLevelOne);
    for (const char* repeat : {"repeat_level", "repeat_one"}) {
        SCOPED_TRACE(repeat);
        // The round before may have left auto play on, so the mode is set back before the book is
        // entered.
        a.hub.reading.readStyle = fablorin::ReadStyle::By;
        a.enterBook(kLevelOne, 3);
        a.wait(800);
        a.hub.reading.autoRead_repeat = fablorin::autoRepeatNames.parse(repeat).value();
        // The centre is taken from the button's present bounds on the screen, so the tap does not
        // depend on fixed places.
        const engine::Bounds b = ui().readStyle[2].button->contentBounds();
        a.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
        a.wait(300);
        const bool asked = std::string(repeat) == "repeat_level";  // the earlier overlay has no shelf repeat
        EXPECT_EQ(a.pop().isOpen(), asked);
        // While the question is open the mode is unchanged. Without a question auto play starts
        // with the tap.
        EXPECT_EQ(a.hub.reading.readStyle, asked ? fablorin::ReadStyle::By : fablorin::ReadStyle::Auto);
        if (asked) a.back();
        a.wait(400);
    }
}

// Both modes are tried with both ways of saying no, and each must leave page, mode and languages
// as they were. The last part answers OK to show that the same question can start the mode.
TEST_F(EarlierOverlay, TheLevelOneQuestionOffersCancelAndCancelOrTheBackKeyOnlyClosesIt) {
    a.install(kLevelOne);
    constexpr float kCancelX = 763;
    struct Way {
        const char* what;
        int choice;  // 2 read to me, 3 auto play
        bool byBackKey;
    };
    const Way ways[] = {
        {"read to me, back key", 2, true},
        {"read to me, Cancel", 2, false},
        {"auto play, back key", 3, true},
        {"auto play, Cancel", 3, false},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.what);
        a.hub.reading.readStyle = fablorin::ReadStyle::By;
        // Repeat one would skip the question, so it is ruled out here.
        a.hub.reading.autoRead_repeat = fablorin::AutoRepeat::None;
        a.enterBook(kLevelOne, 3);
        a.wait(800);
        // 796 pages come before the book, so its third page is page_799.
        const std::string third = "page_" + std::to_string(a.hub.reading.pageGap + 3);
        ASSERT_EQ(third, "page_799");
        const auto settingsBefore = a.settings();
        // choice counts from 1 as the modes do, the buttons from 0.
        const engine::Bounds b = ui().readStyle[w.choice - 1].button->contentBounds();
        a.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
        a.wait(400);
        ASSERT_TRUE(a.pop().isOpen());
        EXPECT_FLOAT_EQ(a.layer("pop_cancel").alpha, 1);  // OK and Cancel
        // The count is taken with the question open, so a reading started by the answer would
        // raise it.
        const size_t readsBefore = a.narration->reads.size();
        if (w.byBackKey) a.back();
        else a.tap(kCancelX, kButtonY);
        a.wait(1000);
        EXPECT_FALSE(a.pop().isOpen());
        EXPECT_EQ(a.scene(), third);
        EXPECT_EQ(a.hub.reading.readStyle, fablorin::ReadStyle::By);
        // A lock left on would keep the reader from touching the page after the question has gone.
        EXPECT_FALSE(a.hub.reading.autoRead_rock);
        EXPECT_EQ(a.narration->reads.size(), readsBefore);  // nothing reads
        EXPECT_EQ(a.settings()["voice"], settingsBefore["voice"]);
        EXPECT_EQ(a.settings()["text"], settingsBefore["text"]);
    }
    // OK starts the mode.
    a.enterBook(kLevelOne, 3);
    a.wait(800);
    const engine::Bounds b = ui().readStyle[1].button->contentBounds();
    a.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    a.wait(400);
    a.tap(kOkX, kButtonY);
    a.wait(400);
    // OK starts "read to me" and moves on from page_799 to the next page.
    EXPECT_EQ(a.scene(), "page_800");
    EXPECT_EQ(a.hub.reading.readStyle, fablorin::ReadStyle::To);
}

// The mode button prints its line when the touch begins, without waiting for a release.
TEST_F(EarlierOverlay, ItsModeChoicesAndBadgesPrintALineAndACancelledTouchStillOpensAPicker) {
    a.enterBook(kBook1, 3);
    a.wait(800);
    engine::LogCapture log;
    const engine::Bounds b = ui().readStyle[0].button->contentBounds();
    a.rt().touch(engine::TouchEvent::Phase::Began, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    a.wait(50);
    EXPECT_TRUE(log.contains("readStyle_began : readStyle_began is activated"));
    a.rt().touch(engine::TouchEvent::Phase::Cancelled, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    a.wait(50);

    a.enterBook(kBook1, 5);
    a.tapOn("btn_code");
    a.wait(300);
    // A touch the system cancels: the picker opens all the same and lets the touch go.
    const engine::Bounds t = a.layer("btn_text").contentBounds();
    const float x = (t.xMin + t.xMax) / 2, y = (t.yMin + t.yMax) / 2;
    a.rt().touch(engine::TouchEvent::Phase::Began, x, y);
    a.wait(50);
    a.rt().touch(engine::TouchEvent::Phase::Cancelled, x, y);
    a.wait(800);
    // Entry 1 of langButtons belongs to the text picker, which was opened by the touch on
    // btn_text.
    EXPECT_TRUE(ui().langButtons[1].showIcon);
    // A touch that kept the focus would swallow the next taps, such as the one on lan_ko.
    EXPECT_FALSE(a.rt().input().focus(0));
    a.tapOn("lan_ko");
    a.wait(300);
    // Clears what the choice of a language printed, so the line found below comes from the badge.
    log.clear();
    a.tapOn("push_ko_2");
    a.wait(300);
    EXPECT_TRUE(log.contains("push_swipeLan : 0 2 beforeTextChoose en ko")) << (log.lines().empty() ? "" : log.lines().front());
    // Korean was chosen just before, and the tap on its badge swaps the text back to the earlier
    // language, English.
    EXPECT_EQ(a.settings()["text"], "en");
}

// Starts with both settings on "vn", a language for which this overlay has no icons or badges.
struct EarlierOverlayInVietnamese : EarlierOverlay {
    EarlierOverlayInVietnamese() : EarlierOverlay(R"({"page_1":"","dataDownloaded":1,"text":"vn","voice":"vn"})") {}
};

TEST_F(EarlierOverlayInVietnamese, TheLabelsFallBackToEnglishUntilALanguageOfItsOwnIsChosen) {
    a.enterBook(kBook1, 3);
    a.wait(800);
    EXPECT_EQ(ui().readStyle[0].name->text(), "Read by myself");
    EXPECT_EQ(ui().readStyle[2].name->text(), "Auto play");
    // With a language it does not know, each badge stays clear and none is lit as a substitute,
    // although the labels fall back to English.
    for (const char* badge : {"push_ch", "push_en", "push_ko", "push_ch_2", "push_en_2", "push_ko_2"})
        EXPECT_FLOAT_EQ(a.layer(badge).alpha, 0) << badge;
    // No badge claims "vn"; the first language chosen shows alone.
    a.tapOn("btn_code");
    a.wait(300);
    a.tapOn("btn_text");
    a.wait(800);
    a.tapOn("lan_ko");
    a.wait(300);
    // Choosing a known language replaces "vn" in the settings, and from then on its badge can
    // show.
    EXPECT_EQ(a.settings()["text"], "ko");
    EXPECT_FLOAT_EQ(a.layer("push_ko_2").alpha, 1);
}

}  // namespace
