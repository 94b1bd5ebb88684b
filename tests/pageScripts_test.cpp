// Page scripts through the real page scenes: the shared skeleton, the home
// and reload pages, and the navigation operations.
#include <gtest/gtest.h>

#include "codes/codes.h"
#include "codes/pageSkeleton.h"
#include "kelpmorBase/shell/useJson.h"
#include "platform/Log.h"
#include "support/page_app.h"

using fablorin::PageState;
using testsupport::PageApp;

namespace {

// Names come back in child order, so a comparison with a list checks the order of the groups as
// well as which ones exist.
std::vector<std::string> childNames(const engine::Group& g) {
    std::vector<std::string> out;
    for (const auto& c : g.children()) out.push_back(c->name);
    return out;
}

}  // namespace

// Fixture for tests that enter real page scenes. Hooks set by a test capture the fixture or the
// test's locals, and leaving a page can still call them, so the scenes are removed in TearDown,
// before those captures are destroyed.
class PageScripts : public ::testing::Test, public PageApp {
protected:
    // Leave the pages while what the tests' hooks capture still lives.
    void TearDown() override { rt().scenes().removeAll(); }

    // What the page frame and the page text were called with, in order; the resets called.
    std::vector<std::string> calls, resets;
    void installFakes() {
        hub.ops.prepare_common_2 = [this](fablorin::Hub& h, fablorin::PageVars& vars, fablorin::PageFuncs&, int N,
                                      engine::Group& sceneGroup, fablorin::PageObjects& objects) {
            // Compares addresses, not contents: the frame has to work on the page's own record in
            // handOver, or what it stores there would be lost to later steps.
            EXPECT_EQ(&vars, &h.handOver[N].vars);
            EXPECT_EQ(sceneGroup.name, "sceneGroup_" + std::to_string(N));
            // By the time the frame runs, the text group must already exist and hang directly in
            // the scene group.
            EXPECT_TRUE(vars.g_textBox && vars.g_textBox->parent() == &sceneGroup);
            EXPECT_TRUE(objects.count("groupCenter"));
            calls.push_back("frame " + std::to_string(N));
        };
        hub.ops.pageCont = [this](fablorin::Hub&, fablorin::PageVars&, fablorin::PageFuncs&, fablorin::PageObjects&,
                              int N, engine::Group&) { calls.push_back("text " + std::to_string(N)); };
    }
};

TEST_F(PageScripts, ABookPageGetsItsRecordLayerGroupsAndCleanUp) {
    installFakes();
    enter(2);
    PageState& s = hub.handOver[2];
    // pageIn comes first, ahead of the five layer groups; the lines below tie each group name to
    // its field in the record.
    EXPECT_EQ(childNames(view(2)), (std::vector<std::string>{"pageIn", "g_1", "g_2", "g_3", "g_4", "g_5"}));
    EXPECT_EQ(view(2).name, "sceneGroup_2");
    EXPECT_EQ(s.vars.g_emitter->name, "g_1");
    EXPECT_EQ(s.vars.g_items->name, "g_2");
    EXPECT_EQ(s.vars.g_pageCurl->name, "g_3");
    EXPECT_EQ(s.vars.g_ui->name, "g_4");
    EXPECT_EQ(s.vars.g_textBox->name, "g_5");
    EXPECT_TRUE(s.vars.emitters.empty());
    EXPECT_TRUE(s.vars.textBoxs.empty());
    EXPECT_TRUE(s.vars.all_texts.empty());
    // groupCenter: 1 x 1 at the centre, the pivot of every group.
    auto center = std::static_pointer_cast<engine::Rect>(objects(2).at("groupCenter"));
    EXPECT_EQ(center->width, 1);
    EXPECT_EQ(center->x, 640);
    EXPECT_EQ(center->y, 400);
    EXPECT_FALSE(center->isVisible);
    for (auto* g : {s.vars.g_emitter.get(), s.vars.g_items.get(), s.vars.g_textBox.get()}) {
        EXPECT_EQ(g->pivot.x, 640);
        EXPECT_EQ(g->pivot.y, 400);
    }
    EXPECT_TRUE(s.funcs.prepare_common && s.funcs.prepare_private && s.funcs.prepare_special);
    // The frame is called before the text, and each once per entry.
    EXPECT_EQ(calls, (std::vector<std::string>{"frame 2", "text 2"}));
    // One clean-up is registered under the page's number. It runs when the page is left and writes
    // whereFrom, which is why entering page 3 below makes whereFrom 2.
    EXPECT_EQ(hub.removeBox[2].size(), 1u);

    enter(3);
    EXPECT_EQ(hub.reading.whereFrom, 2);
}

TEST_F(PageScripts, WithoutThePageFrameAndTextWiredTheSkeletonPrintsAndGoesOn) {
    // The capture has to start before enter(), since both messages are printed during entry.
    // installFakes() is left out so that both hooks stay unset.
    engine::LogCapture log;
    enter(3);
    EXPECT_TRUE(log.contains("prepare_common : no page frame installed (a wiring error) on page 3"));
    EXPECT_TRUE(log.contains("prepare_private : no page text installed (a wiring error) on page 3"));
    EXPECT_EQ(hub.handOver[3].vars.g_textBox->name, "g_5");
}

// A story page whose text build makes nothing: the text groups are the test's.
class NoTextBuild final : public fablorin::BookPageScript {
public:
    // The arguments are book 1, its page 3, 18 pages in the book, and page number 4 in the whole
    // app. A story page of this book places 40 text groups.
    NoTextBuild() : BookPageScript(fablorin::pageConfig(1, 3, 18, 4)) {}
    void buildText(fablorin::Hub&, PageState&, fablorin::PageObjects&, int, engine::Group&) override {}
};

TEST_F(PageScripts, TheTextGroupsThatExistGoIntoTheTopGroupInRisingOrder) {
    fablorin::PageObjects objects;
    // The groups go in as 5, 1, 3, 2 and number 4 is absent, so the script has to sort by number
    // and pass over the gap instead of stopping at it.
    for (int i : {5, 1, 3, 2}) {
        auto g = engine::newGroup();
        g->name = "ani_" + std::to_string(i) + "G";
        objects[g->name] = g;
    }
    objects["ani_41G"] = engine::newGroup();  // beyond this page's 40
    NoTextBuild script;
    auto view = engine::newGroup();
    // Calls init directly rather than through a scene, so the object table and the view are the
    // test's own; the record still lands in hub.handOver[4].
    script.init(hub, objects, 4, *view);
    const auto& box = *hub.handOver[4].vars.g_textBox;
    std::vector<std::string> names;
    for (const auto& c : box.children())
        if (c->name.rfind("ani_", 0) == 0) names.push_back(c->name);
    EXPECT_EQ(names, (std::vector<std::string>{"ani_1G", "ani_2G", "ani_3G", "ani_5G"}));
}

TEST(PageRoles, RolesAndTextGroupCountsFollowTheBookModel) {
    struct Case {
        int book, k, pages, page;
        fablorin::PageRole role;
        int made, placed;
        bool cover;
    };
    using R = fablorin::PageRole;
    // The page number is the count of pages before the book plus k. Book 1 starts after the home
    // page, so its page 10 is 11; its 18 pages end at 19, so book 2's page 3 is 19 + 3 = 22. In
    // these rows the last page is the back cover, the one before it the retell page, and k = 2 the
    // front cover. Covers make no text groups yet still place up to 50.
    for (const Case c : {Case{1, 1, 18, 2, R::Opening, 0, 50, false}, Case{1, 2, 18, 3, R::FrontCover, 0, 50, true},
                         Case{1, 10, 18, 11, R::Story, 40, 40, false}, Case{1, 17, 18, 18, R::Retell, 50, 50, false},
                         Case{1, 18, 18, 19, R::BackCover, 0, 50, true}, Case{2, 3, 16, 22, R::Story, 30, 30, false},
                         Case{2, 15, 16, 34, R::Retell, 40, 40, false}, Case{23, 5, 23, 404, R::Story, 50, 40, false},
                         Case{25, 4, 28, 447, R::Story, 50, 50, false}, Case{37, 3, 15, 799, R::Story, 50, 40, false},
                         Case{37, 14, 15, 810, R::Retell, 50, 40, false},
                         Case{37, 15, 15, 811, R::BackCover, 0, 50, false},
                         Case{36, 2, 31, 767, R::FrontCover, 0, 50, true},
                         // pages laid out by the project: level-1 story pages as 799, the others 40 / 40
                         Case{38, 5, 14, 816, R::Story, 50, 40, false}, Case{40, 12, 14, 853, R::Story, 50, 40, false},
                         Case{3, 12, 16, 47, R::Story, 40, 40, false}, Case{4, 3, 17, 54, R::Story, 40, 40, false},
                         Case{30, 12, 31, 600, R::Story, 40, 40, false}, Case{25, 20, 28, 463, R::Story, 50, 50, false},
                         Case{30, 30, 31, 618, R::Retell, 50, 50, false}}) {
        const fablorin::PageConfig p = fablorin::pageConfig(c.book, c.k, c.pages, c.page);
        // The page number is printed on failure, as the loop would not otherwise tell which row
        // broke.
        EXPECT_EQ(p.role, c.role) << c.page;
        EXPECT_EQ(p.textGroupsMade, c.made) << c.page;
        EXPECT_EQ(p.textGroupsPlaced, c.placed) << c.page;
        EXPECT_EQ(p.coverText, c.cover) << c.page;
    }
}

// A story page whose text build made two sentences in the visit's language.
class TwoSentences final : public fablorin::BookPageScript {
public:
    TwoSentences() : BookPageScript(fablorin::pageConfig(1, 5, 18, 6)) {}
    void buildText(fablorin::Hub&, PageState& state, fablorin::PageObjects& objects, int, engine::Group&) override {
        // Each sentence is registered twice: in the object table under a name ending in the
        // language, and in all_texts as one of this visit's sentences.
        for (int n = 1; n <= 2; ++n) {
            auto t = engine::newText(nullptr, "s", 0, 0, 0, "", 20);
            t->name = "text_" + std::to_string(n) + "_" + state.vars.textLanguage;
            objects[t->name] = t;
            state.vars.all_texts.push_back(t);
        }
    }
};

TEST_F(PageScripts, ASentencePagesCleanUpRemovesItsSentencesInTheLanguageOfItsVisit) {
    // The language must be set before init, which copies it into the page's record; the clean-up
    // then uses that copy.
    fablorin::useJson::put(hub, "text", "ko");
    TwoSentences script;
    auto group = engine::newGroup();
    fablorin::PageObjects objects;
    // This name fits the pattern but is never added to all_texts, so the clean-up must leave it
    // alone.
    objects["text_3_ko"] = engine::newRect(nullptr, 0, 0, 1, 1);  // not one of this visit's sentences
    script.init(hub, objects, 6, *group);
    EXPECT_EQ(hub.handOver[6].vars.textLanguage, "ko");
    ASSERT_TRUE(objects.count("text_1_ko") && objects.count("text_2_ko"));
    fablorin::useJson::put(hub, "text", "en");  // a later change does not matter
    // Filled with an empty function only so that the clean-up can be seen to clear it.
    hub.ops.comeAlongAct = [] {};
    // Runs the registered clean-up by hand; no scene is left here.
    hub.removeBox[6]["clean"]();
    EXPECT_FALSE(objects.count("text_1_ko"));
    EXPECT_FALSE(objects.count("text_2_ko"));
    EXPECT_TRUE(objects.count("text_3_ko"));
    EXPECT_FALSE(hub.ops.comeAlongAct);
    EXPECT_EQ(hub.reading.whereFrom, 6);
}

TEST_F(PageScripts, ThePageScriptsReadTheSettingsWritingTheProjectFirst) {
    enter(2);
    const auto settings = fablorin::useJson::read(hub);
    EXPECT_EQ(settings["project"], "kelpmor");
}

TEST_F(PageScripts, TheHomePageHasSixLayerGroupsAndReturnsToReadingByMyself) {
    installFakes();
    // Both settings start away from what the home page sets, so the checks below show that its
    // script changed them.
    hub.reading.readStyle = fablorin::ReadStyle::Auto;
    hub.reading.autoRead_rock = true;
    enter(1);
    const auto names = childNames(view(1));
    // Only the last six children are compared, so others may stand before them. The page must have
    // at least six, or the iterator would run off the front.
    const std::vector<std::string> groups(names.end() - 6, names.end());
    // emitter, box_light, items, pageCurl, ui, textBox
    EXPECT_EQ(groups, (std::vector<std::string>{"g_1", "g_6", "g_2", "g_3", "g_4", "g_5"}));
    EXPECT_EQ(hub.handOver[1].vars.g_box_light->name, "g_6");
    EXPECT_EQ(calls, (std::vector<std::string>{"frame 1", "text 1"}));
    EXPECT_EQ(hub.reading.readStyle, fablorin::ReadStyle::By);
    EXPECT_FALSE(hub.reading.autoRead_rock);
    enter(2);
    EXPECT_EQ(hub.reading.whereFrom, 1);
}

TEST_F(PageScripts, ReloadShowsThePagePictureWithoutAFrameAndBuildsThePageAgain) {
    // Page 4's picture has to exist on disk, or the reload page's image would count as missing.
    pictures({4});
    installFakes();
    hub.ops.autoPlay_reset_timer = [this] { resets.push_back("narration"); };
    hub.ops.rec_play_reset = [this] { resets.push_back("recording"); };
    hub.ops.retellTheStory_reset = [this] { resets.push_back("retell"); };
    enter(4);
    hub.reading.curPage = 4;
    // Drops what the first entry recorded, so that only the reload's own calls and resets are
    // compared.
    calls.clear();
    resets.clear();
    std::string backFile;
    bool backInItems = false;
    // The reload page is destroyed before reLoadPage returns, so its picture can only be examined
    // on the way. Page 4's second create is a good moment: page 855 is still shown and its groups
    // are alive.
    rt().scenes().onEvent = [&](const std::string& scene, const std::string& event) {
        events.push_back(scene + " " + event);
        if (scene == "page_4" && event == "create" && hub.handOver[855].vars.reLoadPage_back) {
            auto back = hub.handOver[855].vars.reLoadPage_back;
            backFile = back->file.substr(back->file.find_last_of('/') + 1);
            backInItems = back->parent() == hub.handOver[855].vars.g_items.get() && back->alive() && !back->missing;
        }
    };
    events.clear();
    // The whole round trip, page 4 to 855 and back to 4, finishes inside this call; no frame has
    // to be advanced.
    fablorin::reLoadPage(hub, 4);

    // The reload's own resets, then the hides of page 4 and of the reload page.
    EXPECT_EQ(resets, (std::vector<std::string>{"narration", "recording", "retell", "narration", "narration"}));
    EXPECT_EQ(hub.reading.reLoadPage, 4);
    EXPECT_EQ(backFile, "p4_pagein.png");
    EXPECT_TRUE(backInItems);
    EXPECT_EQ(calls, (std::vector<std::string>{"frame 4", "text 4"}));  // page 855 runs no frame
    EXPECT_EQ(current(), "page_4");
    EXPECT_EQ(scene(855), nullptr);
    EXPECT_EQ(hub.reading.whereFrom, 855);
    EXPECT_EQ(hub.reading.autoTurnWay, "reLoad");
    EXPECT_EQ(hub.reading.curPage, 4);
    const std::vector<std::string> order = {"page_855 create", "page_4 hide will", "page_855 show will",
                                            "page_4 hide did", "page_855 show did", "page_4 destroy",
                                            "page_4 create",   "page_855 hide will", "page_4 show will",
                                            "page_855 hide did", "page_4 show did",   "page_855 destroy"};
    // Page 4 is destroyed before it is created again, so it is truly rebuilt and not shown from a
    // kept copy.
    EXPECT_EQ(events, order);
    rt().scenes().onEvent = nullptr;  // it captures this test's locals
}

// With codeReady off, the reload page neither makes its picture nor goes on, even though
// reLoadPage names page 4 as the target.
TEST_F(PageScripts, ReloadWithTheSwitchOffStaysOnTheReloadPage) {
    hub.app.codeReady = false;
    hub.reading.reLoadPage = 4;
    enter(855);
    EXPECT_EQ(current(), "page_855");
    EXPECT_FALSE(hub.handOver[855].vars.reLoadPage_back);
}

TEST_F(PageScripts, CleanGoEntersTheOtherPageAndRemovesACachedCopyFirst) {
    enter(4);
    rt().scenes().gotoScene("page_7");  // page_7 shown; page_4 removed by its show
    rt().scenes().gotoScene("page_8");
    ASSERT_EQ(scene(7), nullptr);
    events.clear();
    fablorin::cleanGo(hub, 9, 9);
    EXPECT_EQ(current(), "page_9");
    EXPECT_EQ(hub.reading.whereFrom, 8);
    // No copy of page 9 existed, so the first event is its creation and no destroy comes before
    // it.
    EXPECT_EQ(events.front(), "page_9 create");
}

// One row of the turn table. The way and style are setting names as text; rockAfter is the
// expected autoRead_rock, which starts as true in each case.
struct TurnCase {
    const char* way;
    const char* style;
    const char* expect;  // the page then shown
    bool rockAfter;
};

class AutoTurn : public ::testing::TestWithParam<TurnCase>, public PageApp {
protected:
    void TearDown() override { rt().scenes().removeAll(); }
    int resets = 0;
};

TEST_P(AutoTurn, GoesByTheDirectionMarkAndTheReadingMode) {
    const TurnCase c = GetParam();
    hub.ops.autoPlay_reset_timer = [this] { ++resets; };
    enter(25);
    hub.reading.curPage = 25;
    // Page 25 belongs to book 2: 19 pages come before it, so this is its page 6.
    hub.reading.shelveNum = 2;
    hub.reading.autoRead_rock = true;
    hub.reading.autoTurnWay = c.way;
    hub.reading.readStyle = fablorin::readStyleNames.parse(c.style).value();
    // Entering the page may already have called the reset, so counting starts here.
    resets = 0;
    hub.ops.autoTurn();
    // At least one, not exactly one: a turn also hides the old page, and that resets the narration
    // timer again.
    EXPECT_GE(resets, 1);
    EXPECT_EQ(current(), c.expect);
    EXPECT_EQ(hub.reading.autoRead_rock, c.rockAfter);
    // autoTurn leaves the mode alone; the home page's script sets "by".
    EXPECT_EQ(hub.reading.readStyle, std::string(c.expect) == "page_1" ? fablorin::ReadStyle::By : fablorin::readStyleNames.parse(c.style).value());
    EXPECT_EQ(hub.reading.autoTurnWay, c.way);
}

// From page 25, "next" goes to 26 in auto and read-to-me but stays put in "by". "back" goes to 22,
// which is book 2's page 3 (19 + 3), and "home" to page 1; these two also clear autoRead_rock.
// "prev" and "reLoad" turn nothing.
INSTANTIATE_TEST_SUITE_P(Cases, AutoTurn,
                         ::testing::Values(TurnCase{"next", "auto", "page_26", true},
                                           TurnCase{"next", "to", "page_26", true},
                                           TurnCase{"next", "by", "page_25", true},
                                           TurnCase{"back", "auto", "page_22", false},
                                           TurnCase{"home", "to", "page_1", false},
                                           TurnCase{"prev", "auto", "page_25", true},
                                           TurnCase{"reLoad", "auto", "page_25", true}));
