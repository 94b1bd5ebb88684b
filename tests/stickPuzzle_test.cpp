// The slide puzzle and its page hooks: the shuffle, the slot geometry, the
// slot map through drags of real touches, solving, the lock, the fly-in's
// touch gate, the capped celebration, and a whole game on its host page.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "combine/stickPuzzle.h"
#include "kelpmorBase/activities/stickPuzzle.h"
#include "kelpmorBase/animation/flashAniAutoTarget.h"
#include "kelpmorBase/page/pageHooks.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/animation/stepAnimator.h"
#include "support/overlay_app.h"
#include "support/test_support.h"
#include "kelpmorBase/animation/aniTouchData.h"

namespace sp = fablorin::stickPuzzle;
using Phase = engine::TouchEvent::Phase;

namespace {

// Works on its own sorted copy, so the caller's order is untouched. Sorted, value i + 1 must stand
// at index i: {3,1,2} passes, while {1,1,3} fails at index 1, where 2 is due. An empty vector
// passes.
bool isPermutation(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    for (std::size_t i = 0; i < v.size(); ++i)
        if (v[i] != static_cast<int>(i) + 1) return false;
    return true;
}

// The slot map agrees with every piece's own slot.
bool consistent(const sp::Puzzle& p) {
    // A duplicate or missing number fails here, before the pieces are compared one by one.
    if (!isPermutation(p.slicesBox_new)) return false;
    for (const auto& piece : p.slices) {
        const fablorin::PuzzlePiece& d = piece->ensureExt<fablorin::PuzzlePiece>();
        // Slots count from 1 and the vector from 0. Entry stepName - 1 must hold the piece's own
        // number, boxName: piece 7 in slot 2 needs slicesBox_new[1] == 7.
        if (p.slicesBox_new[static_cast<std::size_t>(d.stepName - 1)] != d.boxName) return false;
    }
    return true;
}

// Drags the piece in slot `from` to the centre of slot `to`: one move there,
// time for the spring, a second move that finds the slot, the release.
template <class Advance>
void dragSlot(engine::Runtime& rt, const sp::Puzzle& p, int from, int to, Advance wait) {
    const engine::Vec2 a = p.geometry.slotCentre(from), b = p.geometry.slotCentre(to);
    rt.touch(Phase::Began, a.x, a.y);
    wait(20);
    rt.touch(Phase::Moved, b.x, b.y);
    wait(300);
    rt.touch(Phase::Moved, b.x, b.y);
    wait(20);
    rt.touch(Phase::Ended, b.x, b.y);
    wait(300);
}

// Puts every piece home by exchanges, slot 1 first.
template <class Advance>
void solve(engine::Runtime& rt, const sp::Puzzle& p, Advance wait) {
    // Once step k is done, slots 1 to k hold their own pieces, so a later piece is always fetched
    // from a higher slot. From {2,3,1}, k = 1 exchanges slots 3 and 1 to give {1,3,2}, k = 2
    // exchanges slots 3 and 2 to give {1,2,3}, and k = 3 has nothing to do.
    for (int k = 1; k <= p.geometry.n; ++k) {
        // A reference to the live map, not a copy: each step must see the exchanges that the drags
        // before it made.
        const auto& here = p.slicesBox_new;
        if (here[static_cast<std::size_t>(k - 1)] == k) continue;
        const int from = static_cast<int>(std::find(here.begin(), here.end(), k) - here.begin()) + 1;
        dragSlot(rt, p, from, k, wait);
    }
}

TEST(StickPuzzleShuffle, IsAPermutationAndNeverTheSolvedOrder) {
    std::mt19937 random(1);
    // Two pieces are the hardest case: {2,1} is the only order allowed, and a plain shuffle would
    // give the solved one about every second round. The fixed seed above keeps a failure
    // repeatable.
    for (int n : {2, 3, 4, 9, 16}) {
        std::vector<int> solved(static_cast<std::size_t>(n));
        std::iota(solved.begin(), solved.end(), 1);
        for (int round = 0; round < 300; ++round) {
            const auto order = sp::shuffle(n, random);
            ASSERT_TRUE(isPermutation(order));
            ASSERT_NE(order, solved) << n << " pieces, round " << round;
        }
    }
    // A single piece has no order but the solved one, so the rule gives way here and the call must
    // still return.
    EXPECT_EQ(sp::shuffle(1, random), std::vector<int>{1});
}

TEST(StickPuzzleGeometry, SlotCentresOfARowAColumnAndAGrid) {
    sp::Geometry g;
    // The two pitches differ so that mixed-up axes show. In a grid of side 3, slot 4 starts the
    // second row at (100, 50 + 60), and slot 9 is two steps along both ways, at (100 + 160, 50 +
    // 120).
    g.firstX = 100, g.firstY = 50, g.pitchX = 80, g.pitchY = 60;
    struct Case {
        const char* way;
        int side, k;
        float x, y;
    };
    for (const Case& c : {Case{"X", 1, 3, 260, 50}, Case{"Y", 1, 3, 100, 170}, Case{"XY", 3, 1, 100, 50},
                          Case{"XY", 3, 3, 260, 50}, Case{"XY", 3, 4, 100, 110}, Case{"XY", 3, 9, 260, 170}}) {
        g.way = c.way, g.side = c.side;
        const engine::Vec2 at = g.slotCentre(c.k);
        EXPECT_FLOAT_EQ(at.x, c.x) << c.way << " slot " << c.k;
        EXPECT_FLOAT_EQ(at.y, c.y) << c.way << " slot " << c.k;
    }
}

// A puzzle on a page with the hook block, pieces 100 x 100 at ratio 1.
struct Puzzle : ::testing::Test {
    // Declared first, so that it is built before the hub and the scene, which refer to it, and
    // destroyed after them.
    testsupport::HeadlessApp app;
    fablorin::Hub hub{*app};
    fablorin::PageState state;
    std::shared_ptr<engine::Group> scene = engine::newGroup(&app->stage());
    std::shared_ptr<fablorin::flashAniAutoTarget> animator;
    std::shared_ptr<sp::Puzzle> puzzle;
    int bingos = 0, locks = 0, sounds = 0;

    void wait(double ms) { app->advance(ms); }

    void make(const char* way, int n, int seed = 3) {
        // Seeded before the puzzle is made, so that each run of a test starts from the same state
        // of the random source.
        hub.randomSource.seed(static_cast<unsigned>(seed));
        hub.reading.touchAvail = true;
        // Must come before the next line, which takes the animator from state.vars, and before
        // moveNow, whose touches go through state.funcs.aniTouch.
        fablorin::pageHooks::make(hub, state, *scene);
        animator = std::dynamic_pointer_cast<fablorin::flashAniAutoTarget>(state.vars.animator);
        sp::Settings s;
        s.howManyStick = n;
        s.stick_way = way;
        s.stick_preFix = "piece_";
        s.stick_width = s.stick_height = 100;
        // The centre of slot 1. With pieces 100 wide, a row of four has its centres at x = 200,
        // 300, 400 and 500, and the centre slot of a 3 x 3 grid is at (300, 300). The coordinates
        // in the tests below rest on this.
        s.stick_width_first = 200, s.stick_height_first = 200;
        puzzle = sp::make(hub, *animator, s, false);
        state.vars.g_slices = engine::newGroup(scene.get());
        state.vars.g_slices->name = "g_slices";
        for (const auto& piece : puzzle->slices) state.vars.g_slices->insert(piece);
    }
    // Draggable at once, counting the hooks.
    void moveNow() {
        sp::Hooks h;
        h.bingo = [this] { ++bingos; };
        h.drag_lockAll = [this] {
            EXPECT_EQ(bingos, 1);  // bingo first
            ++locks;
            // The fixture's own lock: with the listeners gone, later touches no longer reach the
            // pieces.
            for (const auto& piece : puzzle->slices) piece->removeAllListeners();
        };
        h.soundOut = [this] { ++sounds; };
        // The lambda refers to the fixture's state, not to this local name, so it stays valid
        // after moveNow returns and looks aniTouch up at each touch.
        auto& funcs = state.funcs;
        sp::move(puzzle, animator, [&funcs](const engine::TouchEvent& e) { return funcs.aniTouch(e); }, h);
    }
    bool home(int p) {
        // Slices are indexed by the piece's own number, not by the slot it lies in; inSlot() is
        // the lookup by slot.
        const fablorin::PuzzlePiece& d = puzzle->slices[static_cast<std::size_t>(p - 1)]->ensureExt<fablorin::PuzzlePiece>();
        return d.stepName == d.boxName;
    }
};

TEST_F(Puzzle, MakeLaysThePiecesOutInTheShuffledSlotsInSepiaAndMoveShowsTheHomeOnesInColour) {
    make("XY", 9);
    // Before any drag the live map is still the shuffled order.
    EXPECT_EQ(puzzle->slicesBox_new, puzzle->suffle);
    EXPECT_EQ(puzzle->slices_dot.size(), 9u);
    for (int k = 1; k <= 9; ++k) {
        engine::Image* piece = puzzle->inSlot(k);
        ASSERT_NE(piece, nullptr);
        const fablorin::PuzzlePiece& dPiece = piece->ensureExt<fablorin::PuzzlePiece>();
        const fablorin::StepAnimatorState& dAnim = piece->ensureExt<fablorin::StepAnimatorState>();
        EXPECT_EQ(dPiece.stepName, k);
        EXPECT_EQ(dAnim.status, fablorin::AnimatorStatus::Away);
        EXPECT_EQ(piece->name, "slices_" + std::to_string(dPiece.boxName));
        EXPECT_EQ(piece->filter, engine::FilterKind::Sepia);
        EXPECT_FLOAT_EQ(piece->x, puzzle->geometry.slotCentre(k).x);
        // A quarter of the piece's width. This radius sets how far a piece must travel before it
        // exchanges, as the grid test below works out.
        EXPECT_FLOAT_EQ(puzzle->slices_dot[static_cast<std::size_t>(k - 1)]->radius, 25);
    }
    EXPECT_FALSE(puzzle->solved());
    moveNow();
    int homes = 0;
    for (int k = 1; k <= 9; ++k) {
        engine::Image* piece = puzzle->inSlot(k);
        const bool home = piece->ensureExt<fablorin::PuzzlePiece>().boxName == k;
        homes += home;
        EXPECT_EQ(piece->filter, home ? engine::FilterKind::None : engine::FilterKind::Sepia);
    }
    EXPECT_GT(homes, 0);  // the shuffle leaves a piece at home, which make showed in sepia
}

TEST_F(Puzzle, TheSlotMapStaysAPermutationThroughAnyDrag) {
    for (const char* way : {"X", "Y", "XY"}) {
        SCOPED_TRACE(way);
        // Each way gets a fresh page state, which make() fills again.
        state = {};
        // The one-letter ways have their terminator at index 1, so "X" and "Y" get 5 pieces and
        // "XY" gets 9.
        make(way, way[1] ? 9 : 5);
        moveNow();
        std::mt19937 random(11);
        // The range goes past the pieces on both sides: the row of five covers 150 to 650 and the
        // grid 150 to 450, so some moves pull a piece against its limits.
        std::uniform_real_distribution<float> at(120, 700);
        for (int drag = 0; drag < 25; ++drag) {
            // Slots 1 to 5 exist in all three layouts.
            const engine::Vec2 from = puzzle->geometry.slotCentre(1 + static_cast<int>(random() % 5));
            app->touch(Phase::Began, from.x, from.y);
            for (int step = 0; step < 12; ++step) {
                app->touch(Phase::Moved, at(random), at(random));
                // One frame between moves leaves the piece still on its way to the finger, so the
                // map is checked in mid-drag and not only at rest.
                app->frame();
                ASSERT_TRUE(consistent(*puzzle)) << "drag " << drag << " step " << step;
            }
            app->touch(Phase::Ended, at(random), at(random));
            wait(400);
            ASSERT_TRUE(consistent(*puzzle));
            // A solved puzzle is locked, so further drags would test nothing.
            if (puzzle->solved()) break;
        }
        // The next round lays its pieces over the same place, so these must leave the stage or
        // they could take its touches.
        for (const auto& piece : puzzle->slices) piece->removeSelf();
    }
}

TEST_F(Puzzle, ExchangesFollowThePieceAndColourShowsHome) {
    make("X", 4);
    moveNow();
    // Copied before the drag, since the exchange rewrites both entries.
    const int p = puzzle->slicesBox_new[0], q = puzzle->slicesBox_new[1];
    dragSlot(*app, *puzzle, 1, 2, [this](double ms) { wait(ms); });
    EXPECT_EQ(puzzle->slicesBox_new[0], q);
    EXPECT_EQ(puzzle->slicesBox_new[1], p);
    EXPECT_EQ(sounds, 1);
    // The displaced piece springs into the slot the dragged one left; each shows home or not.
    EXPECT_NEAR(puzzle->slices[static_cast<std::size_t>(q - 1)]->x, 200, 1);
    EXPECT_NEAR(puzzle->slices[static_cast<std::size_t>(p - 1)]->x, 300, 1);
    for (int piece : {p, q})
        EXPECT_EQ(puzzle->slices[static_cast<std::size_t>(piece - 1)]->filter,
                  home(piece) ? engine::FilterKind::None : engine::FilterKind::Sepia);
}

// In a grid the highest-numbered marker under the piece wins: a higher
// neighbour's slot is taken after a quarter of the piece's width, a lower
// one's only after three quarters.
TEST_F(Puzzle, GridExchangesAfterAQuarterTowardsHigherSlotsAndThreeQuartersTowardsLower) {
    struct Case {
        float dx, dy;
        int slot;  // where the centre piece is after the move
    };
    // The piece reaches 50 px either side of its centre, the markers 25 px either side of theirs.
    // Moved by 26, its right edge is at 376, past 375 where marker 6 begins, and 6 beats 5; by 24
    // it ends at 374. Moved by -74, it still reaches 276, over marker 5, which begins at 275 and
    // beats 4; at -76 it ends at 274 and only marker 4 is left. The vertical cases work alike with
    // slots 8 and 2.
    for (const Case& c : {Case{24, 0, 5}, Case{26, 0, 6}, Case{-74, 0, 5}, Case{-76, 0, 4}, Case{0, 26, 8},
                          Case{0, -74, 5}, Case{0, -76, 2}}) {
        state = {};
        make("XY", 9);
        moveNow();
        engine::Image* centre = puzzle->inSlot(5);
        fablorin::AniTouchState& dTouch = centre->ensureExt<fablorin::AniTouchState>();
        fablorin::PuzzlePiece& dPiece = centre->ensureExt<fablorin::PuzzlePiece>();
        // The piece is placed by hand and forceMove called directly, so no spring or finger lag
        // blurs the one or two pixels that decide each case.
        centre->x = 300 + c.dx, centre->y = 300 + c.dy;
        engine::TouchEvent e;
        e.phase = Phase::Moved, e.x = centre->x, e.y = centre->y, e.target = centre;
        dTouch.forceMove(*centre, e);
        EXPECT_EQ(dPiece.stepName, c.slot) << c.dx << "," << c.dy;
        EXPECT_TRUE(consistent(*puzzle));
        for (const auto& piece : puzzle->slices) piece->removeSelf();
    }
}

TEST_F(Puzzle, TheDraggedPieceStaysInsideTheGridAndOnItsRow) {
    make("X", 4);
    moveNow();
    engine::Image* first = puzzle->inSlot(1);
    app->touch(Phase::Began, 200, 200);
    app->touch(Phase::Moved, -300, 500);
    wait(400);
    // The finger is far outside, yet the piece stops a tenth of a pixel beyond slot 1's centre.
    // The tolerance of 0.05 is tight enough to rule out exactly 200.
    EXPECT_NEAR(first->x, 199.9, 0.05);
    EXPECT_NEAR(first->y, 200, 0.11);
    app->touch(Phase::Moved, 2000, 200);
    wait(400);
    EXPECT_NEAR(first->x, 500, 0.11);  // slot 4's centre, 0.1 px short
    app->touch(Phase::Ended, 2000, 200);
    wait(100);
}

TEST_F(Puzzle, SolvedRunsBingoThenTheLockAndThePiecesTakeNoMoreTouches) {
    make("XY", 9);
    moveNow();
    solve(*app, *puzzle, [this](double ms) { wait(ms); });
    EXPECT_TRUE(puzzle->solved());
    EXPECT_EQ(bingos, 1);
    EXPECT_EQ(locks, 1);
    for (const auto& piece : puzzle->slices) {
        EXPECT_FALSE(piece->hasTouchListeners());
        EXPECT_EQ(piece->filter, engine::FilterKind::None);
    }
    // Kept to show that a drag after the lock changes neither the map nor the count of bingos.
    const std::vector<int> done = puzzle->slicesBox_new;
    dragSlot(*app, *puzzle, 1, 2, [this](double ms) { wait(ms); });
    EXPECT_EQ(puzzle->slicesBox_new, done);
    EXPECT_EQ(bingos, 1);
}

TEST_F(Puzzle, PressesDoNothingWhileThePageTouchIsOff) {
    make("X", 4);
    moveNow();
    // Switched off after the pieces have their listeners, so it is the press itself that must be
    // refused.
    hub.reading.touchAvail = false;
    const std::vector<int> before = puzzle->slicesBox_new;
    dragSlot(*app, *puzzle, 1, 2, [this](double ms) { wait(ms); });
    EXPECT_EQ(puzzle->slicesBox_new, before);
}

// The page hooks on the same puzzle.
struct PuzzleHooks : Puzzle {
    // Call after make(): it needs the puzzle, the animator and the page state. It takes the place
    // of moveNow(), with the page's own hooks instead of the counting ones.
    void hooks() {
        state.vars.g_bingo = engine::newGroup(scene.get());
        state.vars.g_bingo->name = "g_bingo";
        fablorin::combine::stickPuzzle::move(hub, state.vars, state.funcs, animator, puzzle);
    }
};

TEST_F(PuzzleHooks, PiecesTakeTouchesOnlyNPlusOneTimes100MsAfterTheFlyIn) {
    make("XY", 9);
    hooks();
    // The pieces stay hidden until slices_appear().
    EXPECT_FLOAT_EQ(state.vars.g_slices->alpha, 0);
    state.funcs.slices_appear();
    state.funcs.slices_put_stepByStep();
    // Released from the last slot to the first, one every 100 ms.
    wait(110);
    EXPECT_EQ(puzzle->inSlot(9)->ensureExt<fablorin::StepAnimatorState>().status, fablorin::AnimatorStatus::Force);
    EXPECT_EQ(puzzle->inSlot(8)->ensureExt<fablorin::StepAnimatorState>().status, fablorin::AnimatorStatus::Away);
    // With nine pieces, slot 9 is released at 100 ms, slot 1 at 900, and touches begin at 1000.
    // This wait ends between the last two, when every piece has been released but none listens
    // yet.
    wait(865);  // 59 frames: 983 ms
    EXPECT_EQ(puzzle->inSlot(1)->ensureExt<fablorin::StepAnimatorState>().status, fablorin::AnimatorStatus::Force);
    EXPECT_FALSE(puzzle->inSlot(1)->hasTouchListeners());
    const std::vector<int> before = puzzle->slicesBox_new;
    app->touch(Phase::Began, 200, 200);
    app->touch(Phase::Ended, 200, 200);
    // The early press left no trace; the same flag is set once a drag is accepted below.
    EXPECT_FALSE(puzzle->speedReset);
    wait(40);
    for (const auto& piece : puzzle->slices) EXPECT_TRUE(piece->hasTouchListeners());
    dragSlot(*app, *puzzle, 1, 2, [this](double ms) { wait(ms); });
    EXPECT_TRUE(puzzle->speedReset);
    EXPECT_NE(puzzle->slicesBox_new, before);
}

TEST_F(PuzzleHooks, TheCelebrationAddsABurstEvery500MsAndKeepsAtMostTheCap) {
    make("X", 4);
    hooks();
    state.funcs.game_bingo();
    wait(510);
    EXPECT_EQ(state.vars.g_bingo->numChildren(), 1u);
    EXPECT_EQ(state.vars.emitters.size(), 1u);
    // Thirty more bursts fall due. The group and the emitter list must both stop at the cap, so an
    // old burst has to leave the two together.
    wait(500 * 30);
    EXPECT_EQ(state.vars.g_bingo->numChildren(), fablorin::combine::stickPuzzle::kMaxBingoEmitters);
    EXPECT_EQ(state.vars.emitters.size(), fablorin::combine::stickPuzzle::kMaxBingoEmitters);
    for (const auto& e : state.vars.emitters) {
        EXPECT_GE(e->x, 340);
        EXPECT_LE(e->x, 940);
        EXPECT_GE(e->y, 101);
        EXPECT_LE(e->y, 110);
    }
}

TEST_F(PuzzleHooks, SolvingThroughTheHooksCelebratesAndLocks) {
    make("XY", 9);
    hooks();
    state.funcs.slices_appear();
    state.funcs.slices_put_stepByStep();
    // Past the 1000 ms at which nine pieces start to take touches; the drags of solve() would do
    // nothing before that.
    wait(1100);
    solve(*app, *puzzle, [this](double ms) { wait(ms); });
    EXPECT_TRUE(puzzle->solved());
    for (const auto& piece : puzzle->slices) EXPECT_FALSE(piece->hasTouchListeners());
    wait(1000);
    EXPECT_GE(state.vars.g_bingo->numChildren(), 1u);
    EXPECT_FLOAT_EQ(state.vars.g_slices->alpha, 1);
    // Going back to ready hides the pieces again, within the wait below.
    state.funcs.go_2_ready();
    wait(1100);
    EXPECT_FLOAT_EQ(state.vars.g_slices->alpha, 0);
}

// A whole game on the host page (book 32, page 9: page 655) of the started app.
TEST(PuzzlePage, AGameIsPlayedToItsEndOnItsHostPage) {
    testsupport::OverlayApp a;
    a.start();
    a.install(32);
    a.enterBook(32, 9);
    ASSERT_EQ(a.page(), 655);
    // Leaves time for the page's own fly-in, after which the nine pieces can be dragged.
    a.wait(2000);
    // The cast is unchecked: it is right only because the activity on this page is this puzzle.
    auto puzzle = std::static_pointer_cast<sp::Puzzle>(a.hub.handOver[655].vars.activity);
    ASSERT_TRUE(puzzle);
    EXPECT_EQ(puzzle->geometry.n, 9);
    EXPECT_FALSE(puzzle->solved());
    solve(a.rt(), *puzzle, [&a](double ms) { a.wait(ms); });
    EXPECT_TRUE(puzzle->solved());
    EXPECT_EQ(a.page(), 655);  // the drags turned no page
    a.wait(1100);
    // Bursts come every 500 ms, so at least two are due within the 1100 ms.
    EXPECT_GE(a.hub.handOver[655].vars.g_bingo->numChildren(), 2u);
    for (const auto& piece : puzzle->slices) EXPECT_FALSE(piece->hasTouchListeners());
}

}  // namespace
