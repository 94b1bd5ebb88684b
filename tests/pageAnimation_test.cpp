// The step animator on pages: the page hook block of the real page scripts,
// an item pressed and released through the page's aniTouch, and the
// sentence-linked and drag items moved by the real animator, read back from
// the display tree mid-motion and at rest.
#include <gtest/gtest.h>

#include <sstream>

#include "codes/pageRoles.h"
#include "kelpmorBase/animation/flashAniAutoTarget.h"
#include "kelpmorBase/page/dragHelpers.h"
#include "kelpmorBase/text/sentenceItems.h"
#include "platform/Driver.h"
#include "support/frame_fakes.h"
#include "support/page_app.h"

using Phase = engine::TouchEvent::Phase;
using testsupport::FrameApp;
using testsupport::PageApp;

namespace {

// The display-tree line of the object of that name.
std::string dumpLine(engine::Runtime& rt, const std::string& name) {
    // Walks the whole tree dump and returns the first match. The name is searched with a space on
    // both sides, so item_0 does not match the line of item_07. An empty string means the stage
    // holds no object of that name, and field() then answers with its fallback.
    std::istringstream in(engine::dumpTree(rt.stage()));
    for (std::string line; std::getline(in, line);)
        if (line.find(" name=" + name + " ") != std::string::npos) return line;
    return "";
}

// A number the dump line gives ("xs", "a", "x" ...), or the fallback when the dump leaves it out.
float field(const std::string& line, const std::string& key, float fallback) {
    // The leading space and the equals sign keep "x" from matching inside " xs=". The number
    // starts key.size() + 2 further on: for " xs=0.9" that skips four characters. Callers choose
    // the fallback so that a missing value means the default, or fails the check where the value
    // must be printed.
    const auto at = line.find(" " + key + "=");
    if (at == std::string::npos) return fallback;
    return std::stof(line.substr(at + key.size() + 2));
}

// ---- the hook block ----

TEST(PageHooks, WhichPagesCarryTheHookBlock) {
    struct Case {
        int book, k, pages;
        bool hooks;
    };
    // Position alone does not decide the result: page 17 of 18 in book 1 and page 30 of 31 in book
    // 36 carry the block, while page 14 of 15 in book 37, also next to last, does not.
    const Case cases[] = {
        {1, 10, 18, true},  {1, 11, 18, false}, {1, 3, 18, false},   {2, 3, 16, true},   {15, 3, 14, true},
        {28, 10, 32, false}, {36, 29, 31, false}, {37, 3, 15, false}, {37, 10, 15, false}, {1, 17, 18, true},
        {36, 30, 31, true}, {37, 14, 15, false}, {40, 13, 14, false}, {1, 1, 18, false},  {1, 2, 18, false},
        {1, 18, 18, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fablorin::pageConfig(c.book, c.k, c.pages, 0).hookBlock, c.hooks) << c.book << " " << c.k;
}

class HookPage : public ::testing::Test, public PageApp {
protected:
    // The scenes go while the PageApp base, and the hub in it, still exists, so clean-up run by
    // leaving a page can still reach the hub.
    void TearDown() override { rt().scenes().removeAll(); }
};

TEST_F(HookPage, TheHooksLiveOnTheFuncsAndTheHubShowsThePageBuiltLast) {
    enter(11);  // book 1, page 10
    fablorin::PageFuncs& funcs = hub.handOver[11].funcs;
    ASSERT_TRUE(funcs.aniTouch && funcs.makeSound && funcs.soundTag);
    EXPECT_TRUE(hub.handOver[11].vars.animator);

    // "pop" is listed twice on purpose: tags count from 1 and the first match wins, so "pop" gives
    // 1 and not 3, and "bell" gives 2. An unknown name gives no tag.
    hub.narration.soundsPack.etcSound = {"pop", "bell", "pop"};
    EXPECT_EQ(funcs.soundTag("bell"), 2);
    EXPECT_EQ(funcs.soundTag("pop"), 1);
    EXPECT_EQ(funcs.soundTag("drum"), std::nullopt);
    // Neither call is followed by an expectation: they only have to return, once for no tag and
    // once for 3, the last sound in the list.
    funcs.makeSound(std::nullopt);
    funcs.makeSound(3);

    hub.ops.hide();
    EXPECT_FALSE(view(11).isVisible);
    hub.ops.show();
    EXPECT_TRUE(view(11).isVisible);

    enter(12);  // no hook block: the hub's hooks stay with page 11, now gone
    EXPECT_FALSE(hub.handOver[12].funcs.aniTouch);
    // Only has to return: the hooks still belong to a page that has been removed.
    hub.ops.hide();

    enter(18);  // the retell page
    ASSERT_TRUE(hub.handOver[18].funcs.aniTouch);
    // Hidden by hand first, so the check after show() can pass only if the hub's hook now reaches
    // page 18.
    view(18).isVisible = false;
    hub.ops.show();
    EXPECT_TRUE(view(18).isVisible);
}

TEST_F(HookPage, APressedItemShrinksAndTheReleaseSpringsItBack) {
    enter(11);
    hub.reading.touchAvail = true;  // no page frame here to give it back
    fablorin::PageState& s = hub.handOver[11];
    auto item = engine::newRect(s.vars.g_items.get(), 400, 300, 100, 100);
    item->name = "item_07";
    item->addTouchListener(s.funcs.aniTouch);

    rt().touch(Phase::Began, 400, 300);
    // 150 ms is chosen to land inside the shrink: the scale must be close to 0.9 but not there
    // yet, which a jump straight to the goal would fail.
    rt().advance(150);
    const float pressed = field(dumpLine(rt(), "item_07"), "xs", 1);
    EXPECT_LT(pressed, 0.93f);
    EXPECT_GT(pressed, 0.9f);
    rt().advance(300);
    EXPECT_EQ(field(dumpLine(rt(), "item_07"), "xs", 1), 0.9f);
    EXPECT_EQ(field(dumpLine(rt(), "item_07"), "ys", 1), 0.9f);

    rt().touch(Phase::Ended, 400, 300);
    float highest = 0;
    // Sampled frame by frame because the overshoot is brief and a single look could miss it.
    for (int i = 0; i < 18; ++i) {
        rt().frame();
        highest = std::max(highest, field(dumpLine(rt(), "item_07"), "xs", 1));
    }
    EXPECT_GT(highest, 1.005f);  // out-back passes its goal
    rt().advance(200);
    const std::string rest = dumpLine(rt(), "item_07");
    // A scale of exactly 1 is left out of the dump, so a spring that stopped slightly off its goal
    // would show up here as a printed xs.
    EXPECT_EQ(rest.find(" xs="), std::string::npos) << rest;
    EXPECT_NE(rest.find(" x=400 y=300 "), std::string::npos) << rest;
}

TEST_F(HookPage, LeavingThePageMidStreamLeavesNoTick) {
    enter(11);
    hub.reading.touchAvail = true;
    fablorin::PageState& s = hub.handOver[11];
    auto item = engine::newRect(s.vars.g_items.get(), 400, 300, 100, 100);
    item->name = "item_08";
    auto animator = std::dynamic_pointer_cast<fablorin::flashAniAutoTarget>(s.vars.animator);
    ASSERT_TRUE(animator);
    int moves = 0;
    auto table = std::make_shared<fablorin::AniData>();
    fablorin::AniStep slow;
    // The step must outlast the test: 500 ms run before the page is left and 2000 ms after it, so
    // at 2500 of 5000 ms a surviving tick would still be calling onm.
    slow.e = "l", slow.t = 5000, slow.x = 200;
    slow.onm = [&moves](engine::Node&) { ++moves; };
    table->steps = {slow};
    table->aniStream["slow"] = {1, 1, 0, 0};
    animator->init(*item);
    animator->follow(*item);
    animator->readyGo(*item, table, "slow");
    rt().advance(500);
    // Without this the later comparison would also hold for an animation that never started.
    ASSERT_GT(moves, 0);
    // The handle is copied now because leaving the page drops the stash entry, and the timer
    // itself could not be asked about afterwards.
    const engine::TimerHandle tick = hub.timerStash.get("item_08");
    enter(12);
    // Counted after the page change, so moves made during the change itself do not matter.
    const int before = moves;
    rt().advance(2000);
    EXPECT_EQ(moves, before);
    EXPECT_FALSE(rt().timers().isActive(tick));
    EXPECT_FALSE(hub.timerStash.has("item_08"));
}

// ---- sentence-linked and drag items with the real animator ----

constexpr int kPage = 6;

// Member order matters: members are built from top to bottom, so the folder exists and the emitter
// file is in it before the app opens that path, and the animator gets a hub that is already built.
// They are destroyed in reverse, the animator before the app.
struct RealAnimator : ::testing::Test {
    testsupport::TempDir resources;
    // The comma expression writes the file and yields true; the flag exists only to run the write
    // at this point in the construction.
    bool emitterFile = (testsupport::writeFile(resources.file("emitter_mark.json"), R"({"maxParticles": 20})"), true);
    FrameApp a{resources.path()};
    std::shared_ptr<fablorin::flashAniAutoTarget> animator = std::make_shared<fablorin::flashAniAutoTarget>(a.hub);
    std::function<void(fablorin::PageState&, fablorin::PageObjects&, engine::Group&)> build;

    void SetUp() override {
        a.openBook(1);
        a.script = [this](fablorin::Hub&, fablorin::PageState& s, fablorin::PageObjects& objects, int N,
                          engine::Group& view) {
            // A test sets build before calling open(). Other pages, and tests that set none, are
            // skipped, since calling an empty std::function throws.
            if (N == kPage && build) build(s, objects, view);
        };
    }
    void open(const std::string& readStyle = "by") {
        // Set before entering, so the page is built under this style.
        a.hub.reading.readStyle = fablorin::readStyleNames.parse(readStyle).value();
        a.enter(kPage, kPage - 1);
        a.settle();
    }
    std::string line(const std::string& name) { return dumpLine(a.rt(), name); }
};

TEST_F(RealAnimator, ASpeechItemPopsUpFromItsMarkerAndItsLineFollowsASecondLater) {
    std::shared_ptr<engine::Rect> area;
    build = [&](fablorin::PageState& s, fablorin::PageObjects& objects, engine::Group& view) {
        auto picture = engine::newRect(&view, 300, 300, 100, 100);
        picture->name = "item_03_01";
        auto marker = engine::newRect(&view, 330, 340, 4, 4);
        marker->name = "item_03_01c";
        objects[picture->name] = picture;
        // The marker is not among the items handed to sayThis; it can be reached only through this
        // map, under the picture's name with a "c" added.
        objects[marker->name] = marker;
        area = engine::newRect(s.vars.g_items.get(), 300, 300, 140, 140);
        auto text = engine::newText(&view, "sentence", 300, 500, 0, "", 20);
        text->name = "text_1_en";
        fablorin::sayItems items;
        items.moveItems = {picture};
        items.touchItems = {area};
        items.textItems = {text};
        items.nums = {4};
        fablorin::commonFuncs::sayThis(a.hub, s.vars, s.funcs, objects, animator, items);
        area->addTouchListener([&s](const engine::TouchEvent& e) {
            // Only the press starts the reading; reacting to the release as well would ask for it
            // twice, and one read is expected below.
            if (e.phase == Phase::Began) s.funcs.call_text(e);
            return true;
        });
    };
    open("by");
    EXPECT_EQ(field(line("item_03_01"), "xs", 1), 0.1f);
    // With a fallback of 1, a missing line or alpha fails here instead of passing as invisible.
    EXPECT_EQ(field(line("item_03_01"), "a", 1), 0);
    EXPECT_EQ(field(line("text_1_en"), "a", 1), 0);

    a.rt().touch(Phase::Began, 300, 300);
    a.rt().touch(Phase::Ended, 300, 300);
    a.rt().advance(200);
    const std::string mid = line("item_03_01");
    EXPECT_GT(field(mid, "xs", 1), 0.1f) << mid;
    EXPECT_LT(field(mid, "xs", 1), 1) << mid;
    EXPECT_GT(field(mid, "a", 0), 0) << mid;
    EXPECT_EQ(field(line("text_1_en"), "a", 1), 0);  // its delay runs
    EXPECT_NE(mid.find(" x=330 y=340 "), std::string::npos) << mid;  // on its marker

    // Now 1100 ms after the press: the picture is at rest, while the line, held back for a second,
    // is just fading in. The further 800 ms below let it finish.
    a.rt().advance(900);
    const std::string rest = line("item_03_01");
    EXPECT_EQ(rest.find(" xs="), std::string::npos) << rest;
    EXPECT_EQ(field(rest, "a", 0), 1) << rest;
    const float lineAlpha = field(line("text_1_en"), "a", -1);
    EXPECT_GT(lineAlpha, 0);
    EXPECT_LT(lineAlpha, 1);
    ASSERT_EQ(a.narration->reads.size(), 1u);
    EXPECT_EQ(a.narration->reads[0].range.startPoint, 4);

    a.rt().advance(800);
    EXPECT_EQ(field(line("text_1_en"), "a", 0), 1) << line("text_1_en");
}

TEST_F(RealAnimator, ADragItemSpringsAfterTheFingerAndHomeAgainOrOntoItsTarget) {
    std::shared_ptr<fablorin::dragData> data;
    std::vector<int> said;
    build = [&](fablorin::PageState& s, fablorin::PageObjects& objects, engine::Group& view) {
        data = std::make_shared<fablorin::dragData>();
        auto box = engine::newRect(&view, 300, 400, 120, 120);
        box->name = "box_1";
        auto target = engine::newRect(&view, 900, 200, 80, 80);
        auto group = engine::newGroup(&view);
        group->name = "ani_1G";
        objects[group->name] = group;
        // Box, target and sentence number are matched by index, one of each here, so box_1 belongs
        // on the target at 900, 200 and reads sentence 5.
        data->hitTest_box = {box};
        data->hitTest_targets = {target};
        data->hitTest_text = {5};
        s.funcs.call_ment = [&said](int n) { said.push_back(n); };
        fablorin::commonFuncs::dragItems(a.hub, s.vars, s.funcs, objects, animator, data);
    };
    open("by");
    // Presses at the box's home and makes ten moves 50 ms apart, leaving the finger down so the
    // caller decides when to release. Towards x 600 each move is 30 px, and no time passes after
    // the last one, so the item is still behind when it is read.
    auto drag = [&](engine::Vec2 to) {
        a.rt().touch(Phase::Began, 300, 400);
        for (int i = 1; i <= 10; ++i) {
            a.rt().advance(50);
            a.rt().touch(Phase::Moved, 300 + (to.x - 300) * i / 10, 400 + (to.y - 400) * i / 10);
        }
    };
    // Away from its target: mid-drag it trails the finger, after the release it goes home.
    drag({600, 600});
    const std::string trailing = line("hitTest_box_cover_1");
    EXPECT_GT(field(trailing, "x", 0), 450) << trailing;
    EXPECT_LT(field(trailing, "x", 0), 600) << trailing;
    // Lets the item catch up with the resting finger, so the way home starts near 600 and the
    // reading 150 ms after the release falls between both ends.
    a.rt().advance(500);
    a.rt().touch(Phase::Ended, 600, 600);
    a.rt().advance(150);
    const std::string back = line("hitTest_box_cover_1");
    EXPECT_GT(field(back, "x", 0), 310) << back;
    EXPECT_LT(field(back, "x", 0), 590) << back;
    // The box goes with it (its follow tick runs a frame behind).
    EXPECT_NEAR(field(line("box_1"), "x", 0), field(back, "x", 0), 20);
    a.rt().advance(2000);
    EXPECT_NEAR(field(line("hitTest_box_cover_1"), "x", 0), 300, 0.5);
    EXPECT_NEAR(field(line("hitTest_box_cover_1"), "y", 0), 400, 0.5);
    // A drop away from the target must not read the sentence.
    EXPECT_TRUE(said.empty());

    // Onto its target: it lands there and reads its sentence.
    drag({900, 200});
    // The press at 300, 400 found the item only because it had come home; this wait brings it to
    // the finger before the release.
    a.rt().advance(1000);
    a.rt().touch(Phase::Ended, 900, 200);
    a.rt().advance(2000);
    EXPECT_NEAR(field(line("box_1"), "x", 0), 900, 0.5);
    EXPECT_NEAR(field(line("box_1"), "y", 0), 200, 0.5);
    // Exactly one entry: the landing reads the sentence once, not on every tick spent on the
    // target.
    EXPECT_EQ(said, (std::vector<int>{5}));
}

}  // namespace
