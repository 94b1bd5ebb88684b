// The covers' text panel through the real page scenes, page frame and page
// text: language buttons, the hidden English panel, book 15's own files, the
// level-1 covers without a panel, and the drag of the entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelpmorBase/covers/coverText.h"
#include "kelpmorBase/covers/coverTexts.h"
#include "kelpmorBase/narration/soundBasket.h"
#include "kelpmorBase/page/pageFrame.h"
#include "kelpmorBase/text/textLines.h"
#include "kelpmorBase/shell/bookModel.h"
#include "kelpmorBase/shell/useJson.h"
#include "kelpmorBase/text/insertText.h"
#include "kelpmorBase/text/insertTextSet.h"
#include "kelpmorBase/text/pickText.h"
#include "platform/ImageCache.h"
#include "platform/Log.h"
#include "platform/render/Fonts.h"
#include "support/page_app.h"
#include "support/shell_fakes.h"

using engine::TouchEvent;
using nlohmann::json;
namespace coverText = fablorin::coverText;
namespace coverTexts = fablorin::coverTexts;

namespace {

constexpr int kFront1 = 3, kBack1 = 19;      // book 1
constexpr int kFront15 = 257, kBack15 = 269;  // book 15
constexpr int kFront37 = 798, kBack37 = 811;  // book 37, level 1

// Every language's list: a title and a body entry naming the language and the file.
json coverFile(const std::string& tag, int bodies = 1) {
    json file;
    for (const char* lan : {"en", "ko", "ch", "vn"}) {
        json list = json::array({{{"text", tag + " " + lan}, {"style", "title"}}});
        for (int i = 1; i <= bodies; ++i) list.push_back({{"text", tag + " " + lan + " body " + std::to_string(i)}});
        file[lan] = list;
    }
    return file;
}

struct Covers : ::testing::Test {
    testsupport::PageApp a;
    fablorin::Hub& hub = a.hub;

    Covers() {
        coverTexts::forget(hub);
        a.readyForText();
        a.pictures({kFront1, kBack1, kFront15, kBack15, kFront37, kBack37});
        write("qm_r_b01/front.json", coverFile("front1").dump());
        write("qm_r_b01/end.json", coverFile("end1").dump());
        write("qm_r_b15/insertText_2.json", coverFile("front15").dump());
        write("qm_r_b15/insertText_14.json", coverFile("end15").dump());
        write("qm_r_b15/front.json", coverFile("wrong").dump());
    }
    ~Covers() override {
        a.rt().scenes().removeAll();
        coverTexts::forget(hub);
    }

    void write(const std::string& name, const std::string& content) {
        testsupport::writeFile(a.docs() + "/text_data/" + name, content);
    }
    void enter(int N) {
        fablorin::openBook(hub, fablorin::bookOfPage(hub, N));
        hub.reading.whereFrom = N - 1;
        a.enter(N);
        a.rt().advance(1000);  // past the page turn and the opening lock
    }
    engine::Group* items() { return hub.handOver[hub.reading.curPage].vars.g_items.get(); }
    engine::NodePtr find(const std::string& name) {
        engine::Group* g = items();
        return g ? g->findByName(name, true) : nullptr;
    }
    std::shared_ptr<engine::Group> entries() {
        return std::static_pointer_cast<engine::Group>(find("coverText_entries"));
    }
    std::string firstText() {
        auto t = std::dynamic_pointer_cast<engine::Text>(find("coverText_1"));
        return t ? t->text() : "";
    }
    void touch(TouchEvent::Phase phase, float x, float y) {
        a.rt().touch(phase, x, y);
        a.rt().frame();
    }
    void press(engine::Vec2 p, float dx, float dy) {
        touch(TouchEvent::Phase::Began, p.x, p.y);
        for (int i = 1; i <= 4; ++i) touch(TouchEvent::Phase::Moved, p.x + dx * i / 4, p.y + dy * i / 4);
        touch(TouchEvent::Phase::Ended, p.x + dx, p.y + dy);
    }
    engine::Vec2 buttonAt(const std::string& lan) { return find("lan_" + lan)->localToContent({0, 0}); }
    engine::Vec2 firstEntryAt() { return find("coverText_1")->localToContent({20, 10}); }
};

// Each button rebuilds the cover in its language, lit, with the panel hidden for English.
TEST_F(Covers, EachLanguageButtonRebuildsTheCoverInThatLanguage) {
    struct Case {
        int page;
        const char* lan;
        const char* first;
    } cases[] = {{kFront1, "ko", "front1 ko"}, {kFront1, "ch", "front1 ch"}, {kBack1, "vn", "end1 vn"},
                 {kBack1, "en", "end1 en"},    {kFront1, "en", "front1 en"}, {kBack1, "ko", "end1 ko"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.page) + " " + c.lan);
        enter(c.page);
        auto before = find("coverText");
        ASSERT_TRUE(before);
        const engine::Vec2 p = buttonAt(c.lan);
        press(p, 0, 0);
        a.rt().frame();
        EXPECT_EQ(fablorin::coverText::coverState(hub).cover_lan, c.lan);
        EXPECT_EQ(hub.reading.curPage, c.page);
        auto after = find("coverText");
        ASSERT_TRUE(after);
        EXPECT_NE(before, after);  // built again
        EXPECT_EQ(firstText(), c.first);
        EXPECT_EQ(find("coverText_panel")->isVisible, std::string(c.lan) != "en");
        for (const char* lan : {"ch", "en", "ko", "vn"})
            EXPECT_FLOAT_EQ(find(std::string("lan_") + lan)->alpha, std::string(lan) == c.lan ? 1.f : 0.2f);
        // The entries start at rest, the ball at the top of the track.
        EXPECT_FLOAT_EQ(find("coverText_1")->localToContent({0, 0}).y, 35);
        EXPECT_FLOAT_EQ(find("dot_line_cover")->y, coverText::kScrollTop);
    }
}

// A cover rebuilt by its language button keeps the new panel's operations; a cover left
// lets go of its own (they hold its entries' texts) once the frame is over.
TEST_F(Covers, ACoverLetsGoOfItsPanelOperationsWhenLeftAndKeepsThemWhenRebuilt) {
    const auto operations = [this](int page) {
        const fablorin::PageFuncs& f = hub.handOver[page].funcs;
        return static_cast<bool>(f.putText) + static_cast<bool>(f.reload_page) + static_cast<bool>(f.pick_text);
    };
    enter(kFront1);
    ASSERT_EQ(operations(kFront1), 3);
    press(buttonAt("ko"), 0, 0);
    a.rt().advance(1000);
    ASSERT_EQ(firstText(), "front1 ko");
    EXPECT_EQ(operations(kFront1), 3);

    enter(kBack1);
    EXPECT_EQ(operations(kFront1), 0);
    EXPECT_EQ(operations(kBack1), 3);
    EXPECT_EQ(firstText(), "end1 ko");
}

TEST_F(Covers, TheCoverLanguageHoldsFromCoverToCoverAndADriftedPressChangesNothing) {
    enter(kFront1);
    EXPECT_FALSE(find("coverText_panel")->isVisible);  // "en" at start: only the buttons
    press(buttonAt("ko"), 120, 0);
    EXPECT_EQ(fablorin::coverText::coverState(hub).cover_lan, "en");
    press(buttonAt("ko"), 40, 0);
    EXPECT_EQ(fablorin::coverText::coverState(hub).cover_lan, "ko");
    enter(kBack1);
    EXPECT_TRUE(find("coverText_panel")->isVisible);
    EXPECT_EQ(firstText(), "end1 ko");
}

TEST_F(Covers, BookFifteenShowsTheTextsOfItsOwnFiles) {
    fablorin::coverText::coverState(hub).cover_lan = "vn";
    enter(kFront15);
    EXPECT_EQ(firstText(), "front15 vn");
    enter(kBack15);
    EXPECT_EQ(firstText(), "end15 vn");
}

TEST_F(Covers, LevelOneCoversShowThePictureAlone) {
    for (const char* lan : {"en", "ko"}) {
        fablorin::coverText::coverState(hub).cover_lan = lan;
        for (int page : {kFront37, kBack37}) {
            enter(page);
            EXPECT_FALSE(find("coverText")) << page;
            EXPECT_FALSE(find("lan_ko")) << page;
        }
    }
}

// Auto play on a back cover: a drag of the panel leaves the swipes locked, and
// a language tap rebuilds the page, whose own 500 ms then run to the repeat choice.
TEST_F(Covers, InAutoPlayTheBackCoverKeepsItsLockAndWaitsAgainAfterALanguageTap) {
    auto pop = std::make_shared<testsupport::FakePopup>(hub);
    auto ui = std::make_shared<testsupport::FakeUi>(hub);
    hub.services.pop = pop;
    hub.services.ui = ui;
    fablorin::coverText::coverState(hub).cover_lan = "ko";
    fablorin::openBook(hub, 1);
    hub.reading.autoRead_repeat = fablorin::AutoRepeat::None;
    hub.reading.readStyle = fablorin::ReadStyle::Auto;
    hub.reading.autoRead_rock = true;
    hub.reading.whereFrom = kBack1 - 1;
    a.enter(kBack1);
    a.rt().advance(100);
    press(firstEntryAt(), 0, -60);  // each press takes six frames, 100 ms
    EXPECT_TRUE(hub.reading.autoRead_rock);
    press({150, 600}, 200, 0);  // a swipe back on the picture
    EXPECT_EQ(hub.reading.curPage, kBack1);

    press(buttonAt("vn"), 0, 0);  // 400 ms after the page opened
    EXPECT_FALSE(pop->open);
    EXPECT_EQ(fablorin::coverText::coverState(hub).cover_lan, "vn");
    a.rt().advance(300);
    EXPECT_FALSE(pop->open);  // the first page's wait went with it
    a.rt().advance(250);
    EXPECT_TRUE(pop->open);
    EXPECT_EQ(pop->style, "alert_lastPage");
    EXPECT_EQ(firstText(), "end1 vn");
    EXPECT_TRUE(hub.reading.autoRead_rock);
    hub.services.ui = nullptr;
    hub.services.pop = nullptr;
}

// Titles are 30 px below the entry above, bodies 10 px; the first lies on the top edge.
TEST_F(Covers, EntriesStackWithTheGapOfTheLowerEntry) {
    write("qm_r_b01/front.json", json({{"en", json::array()},
                                       {"ko", json::array({{{"text", "A"}, {"style", "title"}},
                                                           {{"text", "B"}, {"style", "title"}},
                                                           {{"text", "C"}},
                                                           {{"text", "D"}, {"style", "note"}}})},
                                       {"ch", json::array()},
                                       {"vn", json::array()}})
                                     .dump());
    fablorin::coverText::coverState(hub).cover_lan = "ko";
    enter(kFront1);
    std::shared_ptr<engine::Text> t[5];
    for (int i = 1; i <= 4; ++i) t[i] = std::static_pointer_cast<engine::Text>(find("coverText_" + std::to_string(i)));
    EXPECT_FLOAT_EQ(t[1]->y, 0);
    EXPECT_FLOAT_EQ(t[2]->y, t[1]->measuredHeight() + 30);
    EXPECT_FLOAT_EQ(t[3]->y, t[2]->y + t[2]->measuredHeight() + 10);
    EXPECT_FLOAT_EQ(t[4]->y, t[3]->y + t[3]->measuredHeight() + 10);
    EXPECT_FLOAT_EQ(t[1]->fontSize, 30);
    EXPECT_EQ(t[1]->align, engine::Text::Align::Center);
    EXPECT_FLOAT_EQ(t[4]->fontSize, 23);
    EXPECT_FLOAT_EQ(t[4]->fill.color.r, 0.5f);
    EXPECT_FLOAT_EQ(t[1]->fill.color.r, 0);
    EXPECT_FLOAT_EQ(t[1]->wrapWidth, 730);
}

// A short list does not move and its ball stays put; the drag gives back the lock it found.
TEST_F(Covers, AShortListStaysAndTheDragRestoresTheReadingLock) {
    fablorin::coverText::coverState(hub).cover_lan = "ko";
    enter(kFront1);
    EXPECT_FALSE(*entries()->ensureExt<fablorin::TextGroupScroll>().scrollAvail);
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked);
        hub.reading.autoRead_rock = locked;
        const float y = entries()->y;
        const engine::Vec2 p = firstEntryAt();
        touch(TouchEvent::Phase::Began, p.x, p.y);
        EXPECT_TRUE(hub.reading.autoRead_rock);
        touch(TouchEvent::Phase::Moved, p.x, p.y - 200);
        EXPECT_FLOAT_EQ(entries()->y, y);
        EXPECT_FLOAT_EQ(find("dot_line_cover")->y, coverText::kScrollTop);
        touch(TouchEvent::Phase::Ended, p.x, p.y - 200);
        a.rt().advance(400);
        EXPECT_FLOAT_EQ(entries()->y, y);
        EXPECT_EQ(hub.reading.autoRead_rock, locked);
        EXPECT_EQ(hub.reading.curPage, kFront1);  // a swipe on an entry turns no page
    }
    // Two fingers on the entries, lifted in either order: the lock still comes back.
    for (bool locked : {false, true})
        for (int firstUp : {0, 1}) {
            SCOPED_TRACE(std::to_string(locked) + " " + std::to_string(firstUp));
            hub.reading.autoRead_rock = locked;
            const engine::Vec2 p = firstEntryAt();
            a.rt().touch(TouchEvent::Phase::Began, p.x, p.y, 0);
            a.rt().touch(TouchEvent::Phase::Began, p.x + 30, p.y, 1);
            a.rt().touch(TouchEvent::Phase::Ended, p.x, p.y, firstUp);
            a.rt().touch(TouchEvent::Phase::Ended, p.x + 30, p.y, 1 - firstUp);
            a.rt().frame();
            EXPECT_EQ(hub.reading.autoRead_rock, locked);
        }
    // A swipe on the panel below the entries is the page's: back to the opening page.
    hub.reading.autoRead_rock = false;
    press({640, 650}, 200, 0);
    a.rt().advance(100);
    EXPECT_EQ(hub.reading.curPage, kFront1 - 1);
}

// A long list follows the finger, springs back from below its rest and from past its end.
TEST_F(Covers, ALongListFollowsTheFingerAndSpringsBack) {
    write("qm_r_b01/front.json", coverFile("long", 60).dump());
    fablorin::coverText::coverState(hub).cover_lan = "ch";
    enter(kFront1);
    auto g = entries();
    auto& d = g->ensureExt<fablorin::TextGroupScroll>();
    ASSERT_TRUE(*d.scrollAvail);
    const float rest = g->y;
    const float overflow = g->localBox().height() - coverText::kPanelHeight;
    ASSERT_GT(overflow, 0);
    auto ball = find("dot_line_cover");

    const engine::Vec2 q = firstEntryAt();  // pulled down: the text follows the finger
    touch(TouchEvent::Phase::Began, q.x, q.y);
    touch(TouchEvent::Phase::Moved, q.x, q.y + 80);
    EXPECT_FLOAT_EQ(g->y, rest + 80);
    touch(TouchEvent::Phase::Ended, q.x, q.y + 80);
    a.rt().advance(400);
    EXPECT_FLOAT_EQ(g->y, rest);
    EXPECT_FLOAT_EQ(ball->y, coverText::kScrollTop);

    press(firstEntryAt(), 0, -100);  // in between: stays, ball moved against the text
    a.rt().advance(400);
    EXPECT_FLOAT_EQ(g->y, rest - 100);
    EXPECT_NEAR(ball->y, coverText::kScrollTop + (coverText::kScrollBottom - coverText::kScrollTop) * 100 / overflow, 0.01);

    const engine::Vec2 p{640, 300};
    touch(TouchEvent::Phase::Began, p.x, p.y);
    touch(TouchEvent::Phase::Moved, p.x, p.y - overflow);
    touch(TouchEvent::Phase::Ended, p.x, p.y - overflow);
    a.rt().advance(400);
    EXPECT_NEAR(g->y, rest - 1.1f * overflow - 20, 0.01);
    EXPECT_FLOAT_EQ(ball->y, coverText::kScrollBottom);

    // While the re-tap guard runs the text stays where the drag left it.
    hub.narration.basket_pastTime.set(hub.rt.timers(), 10);
    press({640, 300}, 0, 50);
    a.rt().advance(400);
    EXPECT_NEAR(g->y, rest - 1.1f * overflow - 20 + 50, 0.01);
}

// In each language a long list scrolls until its last entry is wholly in the panel, and the
// ball runs the whole track, 497 px centred on the panel: at rest its centre is on the
// track's top at y 141.5, at the end on the track's bottom at y 638.5.
TEST_F(Covers, TheLastEntryScrollsIntoViewAndTheBallRunsTheTrackCentredOnThePanel) {
    constexpr float kTop = coverText::kPanelY - coverText::kPanelHeight / 2;
    constexpr float kBottom = coverText::kPanelY + coverText::kPanelHeight / 2;
    write("qm_r_b01/end.json", coverFile("end", 24).dump());
    for (const char* lan : {"ko", "ch", "vn"}) {
        SCOPED_TRACE(lan);
        fablorin::coverText::coverState(hub).cover_lan = lan;
        enter(kBack1);
        auto track = std::dynamic_pointer_cast<engine::Line>(find("dot_line_left"));
        auto ball = find("dot_line_cover");
        ASSERT_TRUE(track && ball);
        const float trackTop = track->localToContent(track->points.front()).y;
        const float trackBottom = track->localToContent(track->points.back()).y;
        auto top = [&](const engine::NodePtr& n) { return n->localToContent({0, n->localBox().yMin}).y; };
        auto bottom = [&](const engine::NodePtr& n) { return n->localToContent({0, n->localBox().yMax}).y; };
        EXPECT_FLOAT_EQ(trackTop, 141.5f);
        EXPECT_FLOAT_EQ(trackBottom, 638.5f);
        EXPECT_FLOAT_EQ(track->localToContent(track->points.front()).x, 270);
        auto centre = [](const engine::NodePtr& n) { return n->localToContent({0, 0}).y; };
        EXPECT_FLOAT_EQ(centre(ball), 141.5f);

        int n = 0;
        while (find("coverText_" + std::to_string(n + 1))) ++n;
        ASSERT_EQ(n, 25);
        const engine::NodePtr last = find("coverText_" + std::to_string(n));
        ASSERT_GT(bottom(last), kBottom);  // the list overflows
        // Pushed up, drag after drag, each from an entry in view, to the end.
        auto inView = [&]() -> engine::Vec2 {
            for (int i = 1; i <= n; ++i)
                if (const engine::NodePtr e = find("coverText_" + std::to_string(i)); top(e) > kTop + 300)
                    return e->localToContent({20, 10});
            return find("coverText_" + std::to_string(n))->localToContent({20, 10});
        };
        for (int k = 0; k < 6; ++k) {
            press(inView(), 0, -250);
            a.rt().advance(400);
        }
        EXPECT_LE(bottom(last), kBottom);
        EXPECT_GE(top(last), kTop);
        EXPECT_FLOAT_EQ(centre(ball), 638.5f);
        a.rt().scenes().removeAll();
    }
}

// Entries exactly as tall as the panel overflow by nothing: the text follows
// the finger, the ball stays where it is, and a push up springs 20 px above rest.
TEST_F(Covers, WithNoOverflowTheBallStaysStill) {
    auto g = engine::newGroup();
    engine::newRect(g.get(), 365, coverText::kPanelHeight / 2, 730, coverText::kPanelHeight);
    auto ball = engine::newImageRect(nullptr, "", 10, 10);
    ball->y = coverText::kScrollTop;
    auto& d = g->ensureExt<fablorin::TextGroupScroll>();
    d.scrollAvail = true;
    d.container_height = coverText::kPanelHeight;
    d.scrollTop = coverText::kScrollTop;
    d.scrollBottom = coverText::kScrollBottom;
    d.dot_line_cover = ball;
    d.scrollFirstY = 0;
    ASSERT_FLOAT_EQ(g->localBox().height(), coverText::kPanelHeight);
    for (float dy : {-60.f, 0.f, 45.f}) {
        fablorin::pickText::scrollBy(*g, 0, coverText::kScrollTop, dy);
        EXPECT_FLOAT_EQ(g->y, dy);
        EXPECT_FLOAT_EQ(ball->y, coverText::kScrollTop);
    }
    g->y = -5;
    fablorin::pickText::springBack(hub, *g);
    a.rt().advance(400);
    EXPECT_FLOAT_EQ(g->y, -20);
    EXPECT_FLOAT_EQ(ball->y, coverText::kScrollBottom);
}

// A cover next to the page read has its entries laid out in that page's still frames: its visit
// lays out none of them, and they stand where a visit laying them out puts them.
TEST_F(Covers, ACoverNextToThePageReadHasItsEntriesLaidOutAhead) {
    constexpr int kEntries = 4;
    write("qm_r_b01/front.json", coverFile("front1", kEntries - 1).dump());
    write("qm_r_b01/end.json", coverFile("end1", kEntries - 1).dump());
    coverText::coverState(hub).cover_lan = "ko";
    a.pictures({kFront1 + 1, kBack1 - 1});
    struct Case {
        int from, cover;
        const char* first;
    } cases[] = {{kFront1 + 1, kFront1, "front1 ko"}, {kBack1 - 1, kBack1, "end1 ko"}};
    engine::ImageCache& cache = engine::ImageCache::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cover);
        std::size_t laidOut[2] = {};  // by the cover's visit, without and with prefetching
        std::vector<float> ys[2];
        for (const bool prefetching : {false, true}) {
            cache.setPrefetching(prefetching);
            engine::forgetLayouts();
            enter(c.from);
            const std::size_t before = engine::cachedLayoutCount();
            hub.reading.whereFrom = c.from;
            a.enter(c.cover);
            laidOut[prefetching] = engine::cachedLayoutCount() - before;
            EXPECT_EQ(firstText(), c.first);
            for (int i = 1; i <= kEntries; ++i) ys[prefetching].push_back(find("coverText_" + std::to_string(i))->y);
        }
        cache.setPrefetching(true);
        EXPECT_EQ(laidOut[0] - laidOut[1], static_cast<std::size_t>(kEntries));
        EXPECT_EQ(ys[0], ys[1]);
    }
}

TEST_F(Covers, AMissingOrRefusedFileGivesAnEmptyPanelAndALine) {
    struct Case {
        const char* content;  // nullptr: no file
        const char* line;
    } cases[] = {{nullptr, "text_data/qm_r_b01/front.json : no such file"},
                 {"{oops", "text_data/qm_r_b01/front.json : not valid JSON"},
                 {R"({"en":[],"ko":[],"ch":[]})", "no \"vn\""},
                 {R"({"en":[],"ko":[],"ch":[],"vn":[],"fr":[]})", "unknown key \"fr\""},
                 {R"({"en":[],"ko":[{"text":"a","size":3}],"ch":[],"vn":[]})", "ko entry 1: unknown key \"size\""},
                 {R"({"en":[],"ko":[{"style":"title"}],"ch":[],"vn":[]})", "ko entry 1: no \"text\""},
                 {R"({"en":[],"ko":[{"text":5}],"ch":[],"vn":[]})", "\"text\": not a string"}};
    fablorin::coverText::coverState(hub).cover_lan = "ko";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        coverTexts::forget(hub);
        const std::string path = a.docs() + "/text_data/qm_r_b01/front.json";
        std::remove(path.c_str());
        if (c.content) write("qm_r_b01/front.json", c.content);
        engine::LogCapture log;
        enter(kFront1);
        EXPECT_TRUE(log.contains(c.line));
        ASSERT_TRUE(find("coverText_panel"));
        EXPECT_FALSE(find("coverText_1"));
        EXPECT_FALSE(*entries()->ensureExt<fablorin::TextGroupScroll>().scrollAvail);
        EXPECT_TRUE(find("lan_vn"));
    }
}

}  // namespace
