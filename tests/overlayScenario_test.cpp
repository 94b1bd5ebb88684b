// A parent's first evening with the app, headless: open book 3 from its
// shelf, choose the reading modes and languages, play it through in auto
// play with a repeat, go home, find its read mark, delete it and fetch it
// again from a content server on 127.0.0.1.
//
// The narration player is a fake: where it would read a page or turn it in
// auto play, the test checks the mode and does what the player does at the
// end of a page (the shell's automatic turn) or of a book (the repeat).
#include <gtest/gtest.h>

#include "codes/shelf.h"
#include "support/content_server.h"
#include "support/overlay_app.h"

namespace {

using testsupport::ContentServer;
using testsupport::OverlayApp;

constexpr float kOkX = 516, kButtonY = 477;

TEST(OverlayScenario, OpenBookThreeReadItPlayItDeleteItAndFetchItAgain) {
    ContentServer server;
    server.set("/base/QM/split/qm_r_all/qm_r_b03.zip",
               {200, testsupport::zipBytes({{"images/p36_pagein.png", "x"}, {"effect/qm_r_b03/p3_en_1.mp3", "x"}})});
    OverlayApp a;
    a.options.server = server.url("/base");
    a.install(3);
    a.start();
    fablorin::Hub& hub = a.hub;
    ASSERT_EQ(a.scene(), "page_1");

    // Shelf 4 with the arrows, then book 3's cover in slot 1.
    for (int i = 0; i < 3; ++i) a.tap(892, 620);
    a.wait(400);
    a.tap(267, 460);
    EXPECT_EQ(hub.reading.shelveNum, 3);
    EXPECT_EQ(hub.reading.findBookNum_1, 4);
    EXPECT_EQ(hub.reading.findBookNum_2, 1);
    a.wait(1300);
    EXPECT_FLOAT_EQ(a.layer("shalve_back").alpha, 1);  // the opening cover closed over the shelf
    a.wait(100);
    EXPECT_EQ(a.scene(), "page_36");  // the opening page, whose frame opens the cover
    a.wait(1400);
    EXPECT_FLOAT_EQ(a.layer("shalve_back").alpha, 0);

    // To page 3 and "Read to me": page 4 is entered in that mode.
    a.drag(1000, 200, 300, 200);
    a.wait(400);
    a.drag(1000, 200, 300, 200);
    a.wait(800);
    ASSERT_EQ(a.scene(), "page_38");
    const engine::Bounds toMe = a.ui().readStyle[1].button->contentBounds();
    a.tap((toMe.xMin + toMe.xMax) / 2, (toMe.yMin + toMe.yMax) / 2);
    a.wait(300);
    EXPECT_EQ(a.scene(), "page_39");
    EXPECT_EQ(hub.reading.readStyle, fablorin::ReadStyle::To);
    EXPECT_EQ(a.settings()["voice"], "en");

    // Narration in Korean: the page is rebuilt through the reload page.
    a.tapOn("btn_code");
    a.wait(300);
    a.tapOn("btn_voice");
    a.wait(800);
    a.narration->calls.clear();
    a.tapOn("lan_ko_2");
    a.wait(300);
    EXPECT_EQ(a.settings()["voice"], "ko");
    EXPECT_EQ(hub.reading.whereFrom, 855);
    EXPECT_EQ(a.scene(), "page_39");
    EXPECT_GE(a.narration->count("autoPlay_reset_timer"), 1);  // the reload and the removed page both stop it

    // Back to page 3, auto play, and the repeat of the same book.
    a.tapOn("btn_code");
    a.wait(300);
    a.drag(300, 400, 1000, 400);
    a.wait(800);
    ASSERT_EQ(a.scene(), "page_38");
    const engine::Bounds autoPlay = a.ui().readStyle[2].button->contentBounds();
    a.tap((autoPlay.xMin + autoPlay.xMax) / 2, (autoPlay.yMin + autoPlay.yMax) / 2);
    a.wait(300);
    EXPECT_EQ(a.scene(), "page_39");
    EXPECT_EQ(hub.reading.readStyle, fablorin::ReadStyle::Auto);
    ASSERT_TRUE(a.ui().autoRead_bar->isVisible);
    a.tapOn("autoRead_2");
    EXPECT_EQ(hub.reading.autoRead_repeat, fablorin::AutoRepeat::One);
    // Swipes are locked; each page turns when its reading ends.
    a.drag(1000, 200, 300, 200);
    a.wait(300);
    EXPECT_EQ(a.scene(), "page_39");
    for (int page = 40; page <= 51; ++page) {
        hub.ops.autoTurn();
        a.wait(300);
        ASSERT_EQ(a.scene(), "page_" + std::to_string(page));
    }
    hub.services.ui->readStyle_3_act();  // the end of the back cover with "the same book again"
    a.wait(300);
    EXPECT_EQ(a.scene(), "page_39");
    EXPECT_EQ(hub.reading.readStyle, fablorin::ReadStyle::Auto);

    // The bar's home button.
    a.tapOn("btn_code");
    a.wait(300);
    a.tapOn("cover_list");
    a.wait(1500);
    ASSERT_EQ(a.scene(), "page_1");
    EXPECT_EQ(hub.reading.readStyle, fablorin::ReadStyle::By);
    EXPECT_EQ(hub.reading.autoRead_repeat, fablorin::AutoRepeat::None);
    a.wait(1400);
    // Book 3 was read to its retell page: its ribbon at shelf 4, slot 1 (position 13).
    EXPECT_EQ(a.settings()["read_all"][12], 1);
    engine::NodePtr ribbon = a.rt().stage().findByName("items_01_09_done", true);
    ASSERT_TRUE(ribbon);
    EXPECT_TRUE(ribbon->isVisible);

    // Delete mode (the bar is still up), the book, OK.
    ASSERT_EQ(a.ui().group_bar.upDown, fablorin::services::BarPlace::Up);
    a.tapOn("btn_delete");
    EXPECT_TRUE(fablorin::codes::shelfState(hub).delete_on);
    a.tap(267, 460);
    a.wait(800);
    EXPECT_EQ(a.pop().message()->text(), hub.overlay.pop_messages.at("delete_ask"));
    a.tap(kOkX, kButtonY);
    a.wait(1500);
    EXPECT_EQ(a.pop().message()->text(), hub.overlay.pop_messages.at("delete_done"));
    EXPECT_FALSE(engine::Files::existsAt(a.docs("effect/qm_r_b03/p3_en_1.mp3")));
    EXPECT_TRUE(a.rt().stage().findByName("items_01_09_notReadyToRead", true)->isVisible);
    a.tap(628, 477);
    a.wait(400);

    // Tapped again, the book is fetched and opens.
    a.tap(267, 460);
    EXPECT_EQ(hub.content.dataDownloadEach, std::optional<std::string>("qm_r_b03/"));
    a.wait(1400);
    EXPECT_EQ(a.scene(), fablorin::sceneName::downloadData);
    ASSERT_TRUE(a.rt().runUntil([&] { return a.scene() == "page_36"; }, 3000)) << a.scene();
    EXPECT_TRUE(engine::Files::existsAt(a.docs("effect/qm_r_b03/p3_en_1.mp3")));
    EXPECT_TRUE(a.ui().btn_code_g->isVisible);
    const auto asked = server.asked();
    EXPECT_NE(std::find(asked.begin(), asked.end(), "/base/QM/split/qm_r_all/qm_r_b03.zip"), asked.end());
}

}  // namespace
