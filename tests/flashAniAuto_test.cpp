// Keyframe timelines: what compiling gives (times, values, marks, pivots,
// sub-animations) and how the player moves a group through its ranges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelpmorBase/animation/findAnchorXY.h"
#include "kelpmorBase/animation/flashAniAuto.h"
#include "kelpmorBase/shell/Hub.h"
#include "support/test_support.h"
#include "kelpmorBase/services/transitionBox_target.h"

namespace fa = fablorin::flashAniAuto;
using fa::Keyframe;

namespace {

// An unset t differs from a later 0: it compiles to time 0 and makes the keyframe direct, so its
// values are set at once without a motion.
Keyframe kf(std::optional<double> t, std::optional<float> x = {}) {
    Keyframe k;
    k.t = t;
    k.x = x;
    return k;
}

struct Timeline : ::testing::Test {
    testsupport::HeadlessApp app;
    fablorin::Hub hub{*app};
    std::shared_ptr<fa::Owner> owner = std::make_shared<fa::Owner>();
    std::vector<std::shared_ptr<engine::Rect>> items;

    std::shared_ptr<engine::Rect> item(float x, float y, float w = 100) {
        auto r = engine::newRect(&app->stage(), x, y, w, w);
        r->name = "item_" + std::to_string(items.size() + 1);
        items.push_back(r);
        return r;
    }
    // One group of one item with these keyframes, compiled.
    fa::KeyframeLead& one(const std::vector<Keyframe>& frames, bool addXY = false) {
        items.clear();
        fa::GroupDesc g;
        g.items = {item(300, 400)};
        g.keyframes = {frames};
        desc = {g};
        owner->name = "owner";
        owner->addXY = addXY;
        fa::moveAllMaker(*owner, desc);
        return *fa::leadOf(*items[0]);
    }
    // Groups and items count from 1 here, as in the functions under test, while moveAll is indexed
    // from 0.
    std::vector<double> times(int g = 1, int j = 1) {
        std::vector<double> out;
        for (const auto& k : owner->moveAll[g - 1][j - 1]) out.push_back(k.t);
        return out;
    }
    fa::KeyframeDesc desc;
};

// ---- compiling ----

TEST_F(Timeline, KeyframeTimesRunOnFromTheLastGivenTime) {
    struct Case {
        std::vector<std::optional<double>> t;
        std::vector<double> compiled;
    };
    // Given times are lengths that add up: 500 and then 300 more is 800, with the unset one
    // between compiled to 0 and left out of the sum. A later 0 adds nothing but keeps the sum, so
    // {200, 0} gives 200 twice.
    const Case cases[] = {{{500, {}, 300}, {500, 0, 800}}, {{0, 400}, {0, 400}}, {{200, 0}, {200, 200}}};
    for (const auto& c : cases) {
        std::vector<Keyframe> frames;
        for (auto t : c.t) frames.push_back(kf(t));
        one(frames);
        EXPECT_EQ(times(), c.compiled);
    }
}

TEST_F(Timeline, LaterItemsTakeTheFirstItemsPlaceAndOtherwiseTheRestValues) {
    fa::GroupDesc g;
    g.items = {item(100, 100), item(200, 200)};
    Keyframe first = kf(300, 40);
    first.y = 50, first.r = 10, first.a = 0.5f;
    Keyframe second = kf(300);
    second.xS = 2;
    // The second item names no place, so it gets 40, 50 from the first item's keyframe. Rotation
    // and alpha do not carry over: they fall back to 0 and 1, not to 10 and 0.5. Its own x of 200
    // is still kept as firstX.
    g.keyframes = {{first}, {second}};
    fa::moveAllMaker(*owner, {g});
    const fa::CompiledKeyframe& c = owner->moveAll[0][1][0];
    EXPECT_EQ(c.x, 40);
    EXPECT_EQ(c.y, 50);
    EXPECT_EQ(c.r, 0);
    EXPECT_EQ(c.a, 1);
    EXPECT_EQ(c.xS, 2);
    EXPECT_EQ(c.ani, "n");
    EXPECT_EQ(*items[1]->ext<fablorin::TweenBoxState>()->firstX, 200);
    EXPECT_EQ(owner->aniItems_aff[0].size(), 2u);
}

TEST_F(Timeline, MarksEasingSetAndDelay) {
    std::vector<Keyframe> frames(9, kf(100));
    // The three range names run up to the keyframe before the next range, or to the last one: 1 to
    // 3, 4 to 6, 7 to 9. Another key such as bell marks its own keyframe alone and does not cut
    // the range it lies in.
    frames[0].key = "stream", frames[3].key = "repeat", frames[6].key = "touch", frames[4].key = "bell";
    frames[0].e = "oq", frames[2].e = "l";
    frames[5].delayAdd = 40;
    const fa::KeyframeLead& L = one(frames);
    const std::pair<const char*, int> marks[] = {{"stream_s", 1}, {"stream_e", 3}, {"repeat_s", 4}, {"repeat_e", 6},
                                                 {"touch_s", 7},  {"touch_e", 9},  {"bell", 5}};
    for (const auto& [name, k] : marks) EXPECT_EQ(L.mark(name), k) << name;
    ASSERT_EQ(L.easingSet.size(), 9u);
    EXPECT_EQ(L.easingSet[0], (std::pair<int, std::string>{1, "oq"}));
    EXPECT_EQ(L.easingSet[1], (std::pair<int, std::string>{2, ""}));
    EXPECT_EQ(L.easingSet[2], (std::pair<int, std::string>{3, "l"}));
    EXPECT_EQ(L.delayAdd, 40);
}

TEST_F(Timeline, PivotMarkersSetTheAnchorsAndHide) {
    fa::GroupDesc g;
    g.items = {item(300, 400), item(600, 400)};
    auto marker = engine::newRect(&app->stage(), 325, 400, 2, 2);
    // The marker lies 75 px from the first item's left edge at 250, which gives 0.75 of its 100
    // px. An item without a marker goes back to the centre anchor, whatever it had before.
    g.centers = std::vector<engine::NodePtr>{marker, nullptr};
    items[1]->anchorX = 0;
    g.keyframes = {{kf(100)}, {kf(100)}};
    fa::moveAllMaker(*owner, {g});
    EXPECT_FLOAT_EQ(items[0]->anchorX, 0.75f);
    EXPECT_FLOAT_EQ(items[0]->anchorY, 0.5f);
    EXPECT_FALSE(marker->isVisible);
    EXPECT_FLOAT_EQ(items[1]->anchorX, 0.5f);
    EXPECT_EQ(items[0]->x, 300);
}

TEST_F(Timeline, SubAnimationsPairTheirKeyframesAndTakeTheirStartFromAnisMore) {
    struct Case {
        const char* name;
        std::vector<int> at;           // keyframes carrying the name
        std::vector<int> more;         // of those, the ones with anisMore {r = 2}
        int sameSE;                    // keyframe with sameSE 1, or 0
        std::optional<std::pair<int, int>> plays;
        int passes;
        double delay;
    };
    // go is set when the last two keyframes with the name form a pair whose second one carries
    // anisMore; its r is the number of passes. A keyframe with sameSE starts and ends on itself
    // for one pass. With keyframes 2, 5 and 7 the later pair wins.
    const std::vector<Case> cases = {
        {"pair", {2, 5}, {5}, 0, {{2, 5}}, 2, 10},
        {"no anisMore", {2, 5}, {}, 0, {}, 0, 0},
        {"three", {2, 5, 7}, {5, 7}, 0, {{5, 7}}, 2, 10},
        {"alone", {3}, {}, 3, {{3, 3}}, 1, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        owner->anis = {"wave"};
        std::vector<Keyframe> frames(8, kf(100));
        for (int k : c.at) frames[k - 1].anis = "wave";
        for (int k : c.more) frames[k - 1].anisMore = fa::AnisMore{2, {}};
        if (c.sameSE) frames[c.sameSE - 1].sameSE = 1;
        // owner->anis does not list this name, so it gets no record at all.
        frames[7].anis = "unknown";
        fa::KeyframeLead& L = one(frames);
        EXPECT_EQ(L.anis.count("unknown"), 0u);
        ASSERT_EQ(L.anis.count("wave"), 1u);
        const fa::SubAni& rec = L.anis.at("wave");
        EXPECT_EQ(static_cast<bool>(rec.go), c.plays.has_value());
        // A listed name without a range has a record with an empty go, and calling an empty
        // std::function throws.
        if (!c.plays) continue;
        rec.go();
        EXPECT_EQ(L.order.startAni, c.plays->first);
        EXPECT_EQ(L.order.endAni, c.plays->second);
        EXPECT_EQ(L.order.howRepeat, c.passes);
        EXPECT_EQ(L.order.delay, c.delay);
        EXPECT_EQ(*L.status_fAA, "play");
        EXPECT_EQ(L.order.ease, L.easingSet);
    }
}

TEST_F(Timeline, PickSoundSetsOneKeyframesSound) {
    one({kf(100), kf(100)});
    fa::pickSound(owner->moveAll, 1, 1, 2, 9);
    EXPECT_EQ(owner->moveAll[0][0][1].s, 9);
    EXPECT_EQ(owner->moveAll[0][0][0].s, 0);
    fa::pickSound(owner->moveAll, 1, 1, 7, 9);  // no such keyframe: nothing
}

// ---- pivots and groups ----

TEST_F(Timeline, GroupsMakeBuildsGroupsAboutTheirMarkersOrTheirContent) {
    auto marker = engine::newRect(&app->stage(), 300, 200, 4, 4);
    auto lonely = engine::newRect(&app->stage(), 900, 600, 4, 4);
    item(350, 260, 40);
    item(100, 100, 20);
    item(140, 100, 20);
    // The three lists belong together by index: name, marker and objects of one group.
    owner->groups.name = {"wheel", "pair", "empty"};
    owner->groups.center = {marker, nullptr, lonely};
    owner->groups.entries = {{items[0]}, {items[1], items[2]}, {}};
    fa::groupsMake(*owner);

    struct Case {
        const char* name;
        std::shared_ptr<engine::Rect> marker;
        std::size_t children;
        float x, y;  // where the group stands and pivots
    };
    // Six children are one item, four rectangles and the marker; without items five are left. The
    // pair has no marker and pivots on the middle of its content: x from 90 to 150 gives 120.
    for (const Case& c : {Case{"wheel", marker, 6, 300, 200}, Case{"pair", nullptr, 2, 120, 100},
                          Case{"empty", lonely, 5, 900, 600}}) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(owner->groups.made.count(c.name), 1u);
        const auto& g = owner->groups.made.at(c.name);
        ASSERT_EQ(g->numChildren(), c.children);
        EXPECT_FLOAT_EQ(g->x, c.x);
        EXPECT_FLOAT_EQ(g->y, c.y);
        EXPECT_FLOAT_EQ(g->pivot.x, c.x);  // the content stays where it was drawn
        EXPECT_FLOAT_EQ(g->pivot.y, c.y);
        if (!c.marker) continue;
        // The four hidden rectangles 2000 px around the marker, then the hidden marker, last.
        EXPECT_EQ(g->children().back(), c.marker);
        EXPECT_FALSE(c.marker->isVisible);
        const auto& d = c.marker->ensureExt<fablorin::PivotMarkers>();
        const std::shared_ptr<engine::Rect> around[] = {d.up.lock(), d.down.lock(), d.left.lock(), d.right.lock()};
        const float dx[] = {0, 0, -2000, 2000}, dy[] = {-2000, 2000, 0, 0};
        for (int k = 0; k < 4; ++k) {
            ASSERT_TRUE(around[k]);
            EXPECT_EQ(around[k]->parent(), g.get());
            EXPECT_FALSE(around[k]->isVisible);
            EXPECT_FLOAT_EQ(around[k]->x, c.x + dx[k]);
            EXPECT_FLOAT_EQ(around[k]->y, c.y + dy[k]);
            EXPECT_FLOAT_EQ(around[k]->width, 10);
        }
    }
    EXPECT_EQ(items[0]->parent(), owner->groups.made.at("wheel").get());
    EXPECT_FLOAT_EQ(items[0]->x, 350);  // the objects keep their own coordinates
}

TEST_F(Timeline, FindCenterAnchorsOnVisibleMarkersAndFindCenterGroupLeavesTheGroupsPlace) {
    item(100, 100, 200);
    auto marker = engine::newRect(&app->stage(), 150, 60, 4, 4);
    fa::findCenter({items[0]}, {marker});
    // The item's edges run from 0 to 200 on both axes, so the marker gives 150 / 200 and 60 / 200.
    EXPECT_FLOAT_EQ(items[0]->anchorX, 0.75f);
    EXPECT_FLOAT_EQ(items[0]->anchorY, 0.3f);
    EXPECT_FLOAT_EQ(items[0]->x, 100);
    EXPECT_TRUE(marker->isVisible);

    auto group = engine::newGroup(&app->stage());
    group->x = 7, group->y = 9;
    // Unlike groupsMake, this moves the pivot to the marker and leaves the group at 7, 9.
    fa::findCenterGroup(*group, items[0], marker);
    EXPECT_FLOAT_EQ(group->x, 7);
    EXPECT_FLOAT_EQ(group->y, 9);
    EXPECT_FLOAT_EQ(group->pivot.x, 150);
    EXPECT_FLOAT_EQ(group->pivot.y, 60);
    ASSERT_EQ(group->numChildren(), 6u);
    EXPECT_EQ(group->children().front(), items[0]);
    EXPECT_EQ(group->children().back(), marker);
    EXPECT_FALSE(marker->isVisible);
}

// ---- playing ----

// Ticks group 1 from `from` to `to` ms, every 10 ms.
struct Player : Timeline {
    void run(double from, double to) {
        // Both ends are included. A motion measures from the tick on which it started, so the
        // calls for one range have to go on from each other.
        for (double t = from; t <= to + 1e-9; t += 10) fa::makeMove(*owner, 1, t);
    }
};

TEST_F(Player, ADirectFirstKeyframeThenEasedMotionsOfTheirOwnLength) {
    Keyframe k1 = kf(0, 0), k2 = kf(500, 100), k3 = kf(300, 200);
    fa::KeyframeLead& L = one({k1, k2, k3});
    fa::RangeOrder o;
    o.startAni = 1, o.endAni = 3, o.delay = 0;
    o.ease = {{1, "l"}, {2, "l"}, {3, "l"}};
    fa::valueGet(*items[0], o);
    // A value that no keyframe has, so the next check can tell that the direct keyframe wrote x.
    items[0]->x = 999;
    fa::makeMove(*owner, 1, 0);
    EXPECT_EQ(items[0]->x, 0);  // keyframe 1 at once
    fa::makeMove(*owner, 1, 10);
    EXPECT_EQ(items[0]->x, 0);  // the tick after does nothing
    fa::makeMove(*owner, 1, 20);  // the motion into 2 starts
    // The motion began at 20, so 270 is half of its 500 ms and 520 its exact end.
    run(30, 270);
    EXPECT_NEAR(items[0]->x, 50, 0.5);
    run(280, 520);
    EXPECT_NEAR(items[0]->x, 100, 0.5);
    run(530, 900);
    // The last tick measured past keyframe 3's time, and the finished range leaves the
    // items there: at most one 10 ms tick of its 300 ms motion beyond the keyframe.
    EXPECT_GT(items[0]->x, 200);
    EXPECT_LE(items[0]->x, 200 + 100.0f * 10 / 300 + 1e-3f);
    EXPECT_EQ(*L.status_fAA, "away");
    EXPECT_EQ(L.autoRepeat, 1);
}

TEST_F(Player, AMotionEndsOnTheTickAfterOneThatMeasuredMoreThanItsTime) {
    fa::KeyframeLead& L = one({kf(500, 100), kf(500, 0)});
    fa::RangeOrder o;
    o.startAni = 1, o.endAni = 2, o.delay = 0;
    fa::valueGet(*items[0], o);
    fa::makeMove(*owner, 1, 0);
    run(10, 500);
    // 500 is not more than 500, so the motion goes on. The tick at 510 measures the excess, and
    // the one at 520 moves the turn on.
    EXPECT_EQ(L.autoTurn, 1);
    fa::makeMove(*owner, 1, 510);  // measures 510
    EXPECT_EQ(L.autoTurn, 1);
    fa::makeMove(*owner, 1, 520);
    EXPECT_EQ(L.autoTurn, 2);
}

TEST_F(Player, SegmentEndsRunOnTheLastPassOrOnEveryPassWithoutEnd) {
    for (int passes : {2, 0}) {
        SCOPED_TRACE(passes);
        one({kf(100), kf(100), kf(100), kf(100), kf(100)});
        std::vector<int> ran;
        // All five keyframes get a function though the range is 2 to 4, so a call for 1 or 5 would
        // show. Two passes then give three calls, not six.
        owner->moveAllFuncs = {std::vector<std::function<void()>>(5)};
        for (int k = 1; k <= 5; ++k) owner->moveAllFuncs[0][k - 1] = [&ran, k] { ran.push_back(k); };
        fa::RangeOrder o;
        o.startAni = 2, o.endAni = 4, o.howRepeat = passes, o.delay = 0;
        fa::valueGet(*items[0], o);
        run(0, 2000);
        if (passes == 2) {
            EXPECT_EQ(ran, (std::vector<int>{2, 3, 4}));
        } else {
            ASSERT_GE(ran.size(), 9u);
            EXPECT_EQ((std::vector<int>(ran.begin(), ran.begin() + 6)), (std::vector<int>{2, 3, 4, 2, 3, 4}));
        }
    }
}

TEST_F(Player, AHoldKeyframeKeepsItsValuesForItsWholeMotion) {
    one({kf(100, 70), kf(600, 0)});
    fa::RangeOrder o;
    // The same start and end make a hold: x goes to 70 at once and does not head for keyframe 2.
    o.startAni = 1, o.endAni = 1, o.delay = 0;
    fa::valueGet(*items[0], o);
    fa::makeMove(*owner, 1, 0);
    EXPECT_EQ(items[0]->x, 70);
    fa::makeMove(*owner, 1, 50);
    EXPECT_EQ(items[0]->x, 70);
}

TEST_F(Player, GetMoveEasesWithoutAddXYAndWaitsItsDelay) {
    one({kf(300, 100), kf(300, 0), kf(300, 50)});
    fa::getMove(*owner, 1, 1, 3);
    const fa::KeyframeLead& L = *fa::leadOf(*items[0]);
    EXPECT_EQ(L.order.ease, (fa::EaseList{{1, "oba"}, {2, "oba"}, {3, "oba"}}));
    EXPECT_EQ(L.order.delay, 10);
    const fa::EaseList eases = {{2, "oq"}, {3, "l"}};
    fa::getMove(*owner, 1, 1, 3, {}, &eases);
    // A keyframe missing from the given list, here 1, falls back to "l". "oba" is used when there
    // is no list at all.
    EXPECT_EQ(L.order.ease, (fa::EaseList{{1, "l"}, {2, "oq"}, {3, "l"}}));
    // addXY has three states: one() set it to false, which still plays, while unset stops getMove
    // before it changes the order.
    owner->addXY.reset();
    fa::getMove(*owner, 1, 2, 2);
    EXPECT_EQ(L.order.startAni, 1);  // nothing happens without addXY
}

TEST_F(Player, AKeyframeAfterADirectOneMovesForItsWholeCompiledTime) {
    // The times compile to 500, 0 and 800. A motion lasts from the compiled time of the keyframe
    // before to its own, so after the direct keyframe 2 the motion into 3 takes 800 ms, not the
    // given 300.
    fa::KeyframeLead& L = one({kf(500, 100), kf({}, 0), kf(300, 300)});
    fa::RangeOrder o;
    o.startAni = 2, o.endAni = 3, o.delay = 0;
    o.ease = {{1, "l"}, {2, "l"}, {3, "l"}};
    fa::valueGet(*items[0], o);
    fa::makeMove(*owner, 1, 0);  // keyframe 2 direct
    EXPECT_EQ(items[0]->x, 0);
    fa::makeMove(*owner, 1, 10);
    fa::makeMove(*owner, 1, 20);
    run(30, 420);
    EXPECT_NEAR(items[0]->x, 150, 1);  // half of 800 ms
    run(430, 840);
    EXPECT_EQ(*L.status_fAA, "away");
    EXPECT_GT(items[0]->x, 300);  // one tick of the 800 ms motion past keyframe 3
    EXPECT_LE(items[0]->x, 300 + 300.0f * 10 / 800 + 1e-3f);
}

TEST_F(Player, ADirectKeyframeReachedAtAMotionsEndStillSoundsAndResets) {
    auto with = [](Keyframe k, int sound) {
        k.s = sound;
        k.ani = "a" + std::to_string(sound);
        return k;
    };
    // Times 0, 300, 0 (direct), 600.
    const std::vector<Keyframe> frames = {with(kf(0, 0), 1), with(kf(300, 100), 2), with(kf({}, 50), 3),
                                          with(kf(300, 200), 4)};
    struct Case {
        int passes;
        std::vector<int> sounds;  // the range's first keyframe, direct, sounds only when a pass wraps to it
    };
    for (const Case& c : {Case{1, {2, 3, 4}}, Case{2, {2, 3, 4, 1, 2, 3, 4}}}) {
        SCOPED_TRACE(c.passes);
        fa::KeyframeLead& L = one(frames);
        std::vector<int> sounds;
        std::vector<std::string> anis;
        int resets = 0;
        owner->makeSound = [&sounds](int s) { sounds.push_back(s); };
        owner->makeAni = [&anis](engine::Node&, const std::string& a) { anis.push_back(a); };
        // Has to follow one(), which makes a new item for each case; the function is kept on the
        // item, not on the owner.
        items[0]->ensureExt<fablorin::KeyframeState>().keyframeMotion.resetting = [&resets](engine::Node&) { ++resets; };
        fa::RangeOrder o;
        o.startAni = 1, o.endAni = 4, o.howRepeat = c.passes, o.delay = 0;
        fa::valueGet(*items[0], o);
        run(0, 3000);
        EXPECT_EQ(sounds, c.sounds);
        // An ASSERT, because the loop below indexes c.sounds by the size of anis.
        ASSERT_EQ(anis.size(), c.sounds.size());
        for (std::size_t i = 0; i < anis.size(); ++i) EXPECT_EQ(anis[i], "a" + std::to_string(c.sounds[i]));
        EXPECT_EQ(resets, static_cast<int>(c.sounds.size()));
        EXPECT_EQ(*L.status_fAA, "away");
        EXPECT_EQ(L.autoRepeat, c.passes);  // each pass counted once
    }
}

TEST_F(Player, PausedTimeShortensMotionsUntilOneEnds) {
    one({kf(500, 100), kf(500, 0)});
    owner->pausedTime = 200;
    fa::RangeOrder o;
    o.startAni = 1, o.endAni = 2, o.delay = 0;
    o.ease = {{1, "l"}, {2, "l"}};
    fa::valueGet(*items[0], o);
    fa::makeMove(*owner, 1, 0);
    // The pause is taken off the measured time: 450 - 200 = 250, half of 500 ms, so x is 200.
    run(10, 450);
    EXPECT_NEAR(items[0]->x, 300 + (100 - 300) * (250.0 / 500), 1);
    run(460, 800);
    // Cleared when the motion ends, so the next motion is not charged for the same pause.
    EXPECT_EQ(owner->pausedTime, 0);
}

TEST_F(Player, TheMarksChainStreamRepeatAndATappedTouchRange) {
    std::vector<Keyframe> frames;
    for (int k = 1; k <= 9; ++k) frames.push_back(kf(100, 10.0f * k));
    frames[0].key = "stream", frames[3].key = "repeat", frames[6].key = "touch";
    fa::GroupDesc g;
    g.items = {item(300, 400)};
    g.keyframes = {frames};
    owner->name = "chain";
    owner->addXY = true;
    fa::moveAllMaker(*owner, {g});
    owner->moveAllFuncs = fa::moveAllFuncsMaker(owner, {g});
    fa::KeyframeLead& L = *fa::leadOf(*items[0]);
    int after = 0;
    L.addFuncs = [&after] { ++after; };
    // Puts the owner's tick on the app's timers under a key built from its name, so app->advance
    // drives the player from here on. getMoveAuto then starts the stream range.
    fa::update(hub, owner);
    fa::getMoveAuto(*owner);
    EXPECT_EQ(L.order.startAni, 1);
    EXPECT_EQ(L.order.endAni, 3);
    // Three motions of 100 ms and the ticks between them fit well into 600 ms. The repeat range
    // that follows has 0 passes and runs without end.
    app->advance(600);
    EXPECT_EQ(L.order.startAni, 4);  // the repeat range took over
    EXPECT_EQ(L.order.howRepeat, 0);
    app->advance(1500);
    EXPECT_EQ(*L.status_fAA, "play");
    EXPECT_GE(L.autoTurn, 4);
    EXPECT_LE(L.autoTurn, 6);
    // The item is moving, so the tap aims at its present place. It starts 7 to 9; when that range
    // is over, addFuncs has run once and the repeat range is back.
    app->touch(engine::TouchEvent::Phase::Began, items[0]->x, items[0]->y);
    app->touch(engine::TouchEvent::Phase::Ended, items[0]->x, items[0]->y);
    EXPECT_EQ(L.order.startAni, 7);
    app->advance(500);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(L.order.startAni, 4);
    EXPECT_TRUE(hub.timerStash.has("flashAniAutoUpdate_chain_ID"));
}

TEST_F(Player, ResetPutsTheItemsAtKeyframe1AndFollowModeChasesItsTargets) {
    one({kf(300, 20), kf(300, 90)}, true);
    fa::putItems(*owner, nullptr);  // no thisUpdate yet: nothing
    owner->thisUpdate = {1};
    fa::putItems(*owner);
    // putItems alone is not enough for the check; this tick follows it. With addXY true the
    // keyframe's x is an offset: 300 + 20 = 320.
    fa::makeMove(*owner, 1, 0);
    EXPECT_EQ(items[0]->x, 320);
    EXPECT_EQ(*fa::leadOf(*items[0])->status_fAA, "away");

    fa::KeyframeLead& L = *fa::leadOf(*items[0]);
    fa::RangeOrder follow;
    // Keyframes count from 1, so a start of 0 is free to select follow mode.
    follow.startAni = 0;
    fa::valueGet(*items[0], follow);
    fa::makeMove(*owner, 1, 10);  // no followValues: nothing moves
    EXPECT_EQ(items[0]->x, 320);
    L.followValues = fa::FollowValues{};
    L.followValues->x = 420;
    // Half of the remaining 100 px per tick: 320 + 50 = 370. y has no target and stays.
    L.followValues->speed = 0.5f;
    fa::makeMove(*owner, 1, 20);
    EXPECT_EQ(items[0]->x, 370);
    EXPECT_EQ(items[0]->y, 400);
}

}  // namespace
