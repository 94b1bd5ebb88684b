// The overlay's variants on the real app: the demo build's overlay, built
// directly over the reading app's start-up, and the earlier overlay. Each is
// the one overlay with its own profile.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/overlay_app.h"

namespace {

using fablorin::services::BarPlace;
using testsupport::OverlayApp;

constexpr int kDemoBook = fablorin::overlay::kDemoBook, kLevelOne = 37;
constexpr float kOkX = 516, kButtonY = 477;

struct Placed {
    const char* name;
    float x, y;
    bool visible;
    float alpha;
};

// Each named object at its place, shown or hidden, at its alpha.
void expectPlaced(OverlayApp& a, const Placed& p) {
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
    OverlayApp a;
    void SetUp() override {
        a.profile = fablorin::overlay::demoProfile();
        a.install(kDemoBook);
        a.start();
    }
    int first() const { return a.hub.book.getGap(kDemoBook - 1) + 1; }
};

TEST_F(DemoOverlay, PlacesItsControlsAndTakesEveryPictureFromTheAppsResources) {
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
    EXPECT_EQ(a.ui().layer.count("btn_delete"), 0u);
    EXPECT_EQ(a.ui().layer.count("btn_delete_message"), 0u);
    EXPECT_FLOAT_EQ(a.ui().push_readStyle->x, 289);

    const std::string resources = a.rt().files().dir(engine::Folder::Resource);
    int pictures = 0;
    for (const auto& [name, node] : a.ui().layer) {
        const auto* img = dynamic_cast<const engine::Image*>(node.get());
        if (!img) continue;
        ++pictures;
        EXPECT_EQ(img->file.rfind(resources, 0), 0u) << name << " : " << img->file;
    }
    EXPECT_GT(pictures, 40);
}

TEST_F(DemoOverlay, TheFirstPageQuestionIsTheExitQuestionAndItsOkClosesTheApp) {
    a.enterBook(kDemoBook, 1);
    a.wait(1500);
    a.drag(300, 200, 1000, 200);  // backwards from the book's first page
    a.wait(800);
    ASSERT_TRUE(a.pop().isOpen());
    EXPECT_EQ(a.pop().message()->text(), a.hub.overlay.pop_messages.at("alert_exit"));
    a.back();  // Cancel: nothing else happens
    a.wait(400);
    EXPECT_FALSE(a.pop().isOpen());
    EXPECT_FALSE(a.rt().system().closeRequested());

    a.enterBook(kDemoBook, 5);
    a.back();  // the back key on a book page asks the same
    a.wait(800);
    ASSERT_TRUE(a.pop().isOpen());
    EXPECT_EQ(a.pop().message()->text(), a.hub.overlay.pop_messages.at("alert_exit"));
    a.tap(kOkX, kButtonY);
    EXPECT_TRUE(a.rt().system().closeRequested());
    EXPECT_EQ(a.scene(), "page_" + std::to_string(first() + 4));
}

TEST_F(DemoOverlay, TheLastPageQuestionsOkReadsTheBookAgainByMyselfWithoutARepeat) {
    a.enterBook(kDemoBook, 17);
    a.hub.reading.autoRead_repeat = "repeat_one";
    a.drag(1000, 200, 300, 200);
    a.wait(800);
    ASSERT_TRUE(a.pop().isOpen());
    EXPECT_EQ(a.pop().message()->text(), a.hub.overlay.pop_messages.at("alert_lastPage"));
    a.tap(kOkX, kButtonY);
    a.wait(400);
    EXPECT_EQ(a.scene(), "page_" + std::to_string(first()));
    EXPECT_EQ(first(), 82);
    EXPECT_EQ(a.hub.reading.readStyle, "by");
    EXPECT_EQ(a.hub.reading.autoRead_repeat, "repeat_none");
    EXPECT_FALSE(a.pop().isOpen());
}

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
    a.hub.reading.readStyle = "auto";
    a.ui().bar_down();
    a.wait(300);
    ASSERT_TRUE(a.ui().autoRead_bar->isVisible);
    a.tap(1207, 193);  // where the hidden shelf choice lies
    a.wait(400);
    EXPECT_FALSE(a.pop().isOpen());
    EXPECT_EQ(a.hub.reading.autoRead_repeat, "repeat_none");
    a.tapOn("autoRead_2");
    EXPECT_EQ(a.hub.reading.autoRead_repeat, "repeat_one");
    a.tapOn("autoRead_close");
    a.wait(400);
    EXPECT_EQ(a.scene(), "page_" + std::to_string(first()));
    EXPECT_EQ(a.hub.reading.readStyle, "by");
    EXPECT_EQ(a.hub.reading.autoRead_repeat, "repeat_none");
    for (int k : {1, 3, 4, 9}) {
        a.enterBook(kDemoBook, k);
        EXPECT_FALSE(a.layer("away").isVisible) << k;
    }
}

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
    ASSERT_FLOAT_EQ(a.layer("lan_en_2").alpha, 1);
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

}  // namespace
