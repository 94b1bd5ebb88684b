// The towers game: the layout, every row of its state table through taps on
// the tower buttons, refusals onto lighter pieces, the put-back, and the
// wait that reopens play.
#include <gtest/gtest.h>

#include "kelpmorBase/activities/hanoi.h"
#include "kelpmorBase/animation/flashAniAutoTarget.h"
#include "kelpmorBase/shell/Hub.h"
#include "support/test_support.h"

using Phase = engine::TouchEvent::Phase;
using fablorin::hanoi::Tower;
using Towers = std::map<Tower, std::vector<double>>;

namespace {

struct TowersGame : ::testing::Test {
    testsupport::HeadlessApp app;
    fablorin::Hub hub{*app};
    std::shared_ptr<fablorin::flashAniAutoTarget> animator = std::make_shared<fablorin::flashAniAutoTarget>(hub);
    std::shared_ptr<engine::Group> group = engine::newGroup(&app->stage());
    fablorin::hanoi::Layout layout = fablorin::hanoi::init(*group);
    std::vector<engine::NodePtr> pieces;
    std::shared_ptr<fablorin::hanoi::Game> game;

    void SetUp() override {
        for (int i = 1; i <= 4; ++i) {
            auto p = engine::newRect(&app->stage(), 0, 0, 60.0f + 40 * i, 60);
            p->name = "piece_" + std::to_string(i);
            pieces.push_back(p);
        }
        std::vector<engine::NodePtr> buttons;
        for (const auto& b : layout.buttons) buttons.push_back(b.box);
        game = fablorin::hanoi::cont(hub, animator, layout, pieces, buttons);
    }
    void tap(const std::string& tower) {
        const float x = tower == "left" ? 300 : tower == "middle" ? 550 : 800;
        app->touch(Phase::Began, x, 500);
        app->touch(Phase::Ended, x, 500);
    }
    void wait(double ms) { app->advance(ms); }
    engine::Node& piece(int w) { return *pieces[static_cast<std::size_t>(w - 1)]; }
};

TEST_F(TowersGame, TheLayoutHasFourSlotsATowerAndButtonsOverThem) {
    const std::vector<float> ys{400, 475, 550, 625};
    for (const auto& tower : fablorin::hanoi::kTowers) {
        ASSERT_EQ(layout.frames[tower].size(), 4u);
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(layout.frames[tower][static_cast<std::size_t>(i)].y, ys[static_cast<std::size_t>(i)]);
    }
    ASSERT_EQ(layout.buttons.size(), 3u);
    EXPECT_EQ(layout.buttons[1].box->name, "hanoiButtons_2");
    EXPECT_FLOAT_EQ(layout.buttons[1].x, 550);
    EXPECT_FLOAT_EQ(layout.buttons[1].y, 512.5);
    EXPECT_FLOAT_EQ(layout.buttons[1].box->height, 300);
    for (int w = 1; w <= 4; ++w) {
        EXPECT_FLOAT_EQ(piece(w).x, 300);
        EXPECT_FLOAT_EQ(piece(w).y, ys[static_cast<std::size_t>(w - 1)]);
        EXPECT_EQ(piece(w).ensureExt<fablorin::TowerPiece>().weight, w);
    }
}

// The state table, row by row.
TEST_F(TowersGame, StateTable) {
    // open, none picked + tap on an empty tower: unchanged.
    tap("middle");
    EXPECT_TRUE(game->open);
    EXPECT_EQ(game->picked, 0);
    // open, none picked + tap on a tower with pieces: its top piece picked, play open.
    tap("left");
    EXPECT_TRUE(game->open);
    EXPECT_EQ(game->picked, 1);
    wait(350);
    EXPECT_NEAR(piece(1).xScale, 0.95, 0.01);
    EXPECT_NEAR(piece(1).yScale, 0.9, 0.01);
    // open, piece picked + tap on any tower: closed, still picked (a move).
    tap("right");
    EXPECT_FALSE(game->open);
    EXPECT_EQ(game->picked, 1);
    EXPECT_EQ(game->towers, (Towers{{Tower::Left, {2, 3, 4}}, {Tower::Middle, {}}, {Tower::Right, {1}}}));
    // closed + tap on any tower: closed, none picked.
    tap("left");
    EXPECT_FALSE(game->open);
    EXPECT_EQ(game->picked, 0);
    // the wait service calls back: open, none picked.
    wait(520);
    EXPECT_TRUE(game->open);
    EXPECT_EQ(game->picked, 0);
    wait(100);
    // The piece landed in the right tower's bottom slot, whole again.
    EXPECT_NEAR(piece(1).x, 800, 0.5);
    EXPECT_NEAR(piece(1).y, 625, 0.5);
    EXPECT_NEAR(piece(1).alpha, 1, 0.01);
    EXPECT_NEAR(piece(1).xScale, 1, 0.01);
}

TEST_F(TowersGame, TapsAreRefusedUntilTheWaitServiceCallsBack) {
    tap("left");
    tap("middle");
    wait(400);
    tap("left");  // refused: drops nothing but the pick
    EXPECT_EQ(game->towers.at(Tower::Left).size(), 3u);
    wait(200);
    tap("left");
    EXPECT_EQ(game->picked, 2);
}

TEST_F(TowersGame, APieceOntoALighterOneHopsBackAndTheTowersStay) {
    tap("left"), tap("middle"), wait(600);  // 1 to the middle
    tap("left"), tap("middle");             // 2 onto 1: refused
    EXPECT_FALSE(game->open);
    EXPECT_EQ(game->towers, (Towers{{Tower::Left, {2, 3, 4}}, {Tower::Middle, {1}}, {Tower::Right, {}}}));
    wait(300);
    EXPECT_NEAR(piece(2).y, 475 - 50, 2);  // lifted 50 px
    wait(300);
    EXPECT_NEAR(piece(2).x, 300, 0.5);
    EXPECT_NEAR(piece(2).y, 475, 0.5);
    EXPECT_TRUE(game->open);
}

TEST_F(TowersGame, OntoAHeavierPieceItGoesToTheNextFreeSlotAndItsOwnTowerPutsItBack) {
    tap("left"), tap("right"), wait(600);  // 1 right
    tap("left"), tap("middle"), wait(600);  // 2 middle
    tap("right"), tap("middle"), wait(600);  // 1 onto 2
    EXPECT_EQ(game->towers, (Towers{{Tower::Left, {3, 4}}, {Tower::Middle, {2, 1}}, {Tower::Right, {}}}));
    EXPECT_NEAR(piece(1).y, 550, 0.5);
    tap("middle"), tap("middle"), wait(600);  // put back
    EXPECT_EQ(game->towers.at(Tower::Middle).size(), 2u);
    EXPECT_NEAR(piece(1).x, 550, 0.5);
    EXPECT_NEAR(piece(1).y, 550, 0.5);
    EXPECT_NEAR(piece(1).alpha, 1, 0.01);
}

TEST_F(TowersGame, AllPiecesMovedChangeNothingAndPlayGoesOn) {
    // The shortest solution from left to right.
    const std::pair<const char*, const char*> moves[] = {
        {"left", "middle"}, {"left", "right"}, {"middle", "right"}, {"left", "middle"}, {"right", "left"},
        {"right", "middle"}, {"left", "middle"}, {"left", "right"}, {"middle", "right"}, {"middle", "left"},
        {"right", "left"}, {"middle", "right"}, {"left", "middle"}, {"left", "right"}, {"middle", "right"}};
    for (const auto& [from, to] : moves) tap(from), tap(to), wait(600);
    EXPECT_EQ(game->towers.at(Tower::Right).size(), 4u);
    EXPECT_TRUE(game->open);
    tap("right");
    EXPECT_EQ(game->picked, 1);
}

}  // namespace
