/*
 * Runs the towers game as a cycle of two taps. init lays out the slots and tap areas, cont binds
 * pieces and buttons to a new Game, and each release on a button goes to tapped, which first picks
 * a piece and then moves, returns or refuses it. The tower lists decide the rules and the nodes
 * only show them, so a move has to change both. After the second tap play is closed until the wait
 * callback set up in cont opens it again.
 */
#include "kelpmorBase/activities/hanoi.h"

#include <algorithm>

#include "kelpmorBase/animation/flashAniAutoTarget.h"
#include "kelpmorBase/page/commonFuncs_pageHelpers.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/animation/aniTouchData.h"
#include "kelpmorBase/animation/stepAnimator.h"
#include "platform/Log.h"

namespace fablorin::hanoi {

namespace {

constexpr const char* kWho = "hanoi";
constexpr float kSlotW = 250, kSlotH = 75;
constexpr float kBottom = 700;
constexpr float kHop = 50;
constexpr int kWaitTicks = 30;
constexpr float kTowerX[3] = {300, 550, 800};

AniDataPtr stepTable() {
    auto data = std::make_shared<AniData>();
    // The first two numbers of a stream are its first and last step, counted from 1. tapped passes
    // the same step numbers to play, so the two places must agree.
    data->aniStream = {{"pick", {1, 1, 1, 0}}, {"moveDrop", {2, 4, 1, 0}}, {"drop", {5, 6, 1, 0}}};
    auto step = [](const char* e, double t) {
        AniStep s;
        s.e = e, s.t = t;
        return s;
    };
    AniStep pick = step("oba", 300), fade = step("oq", 100), carry = step("oba", 100);
    pick.xs = 0.95f, pick.ys = 0.9f;
    fade.a = 0;
    // The change of tower happens unseen: step 2 fades the piece out at the old slot, and step 3
    // takes it to the new one at alpha 0.
    carry.a = 0, carry.xs = 0.7f, carry.ys = 0.7f;
    data->steps = {pick, fade, carry, step("oba", 300), step("o", 300), step("ob", 200),
                   step("o", 200), step("o", 200), step("o", 200)};
    return data;
}

int count(const Game& g, Tower tower) { return static_cast<int>(g.towers.at(tower).size()); }

// Slot i (1 top to 4 bottom) of a tower.
AniStep at(const Game& g, Tower tower, int i, float dy = 0) {
    // The clamp turns slot 5, which topSlot gives for an empty tower, into the bottom slot.
    const Slot& s = g.layout.frames.at(tower)[static_cast<std::size_t>(std::clamp(i, 1, 4) - 1)];
    AniStep step;
    step.x = s.x, step.y = s.y + dy;
    return step;
}

// Pieces fill a tower from the bottom: four of them give slot 1, a single one gives slot 4.
int topSlot(const Game& g, Tower tower) { return 5 - count(g, tower); }

// Weight of the tower's lightest piece; 0 when it is empty.
int topPiece(const Game& g, Tower tower) {
    // No piece comes to lie on a lighter one, so the smallest weight is the top piece and the list
    // needs no order.
    const auto& list = g.towers.at(tower);
    const int i = CF::findMinNum(list);
    return i == 0 ? 0 : static_cast<int>(list[static_cast<std::size_t>(i - 1)]);
}

void play(flashAniAutoTarget& animator, Game& g, int weight, const std::string& stream, std::vector<int> where,
          std::vector<AniStep> to) {
    ChangeOptions o;
    o.aniData = g.aniData;
    o.aniName = stream;
    o.whereData = std::move(where);
    o.toData = std::move(to);
    animator.changeValue(*g.pieces[static_cast<std::size_t>(weight - 1)], o);
}

void carry(Game& g, int weight, Tower from, Tower to) {
    auto& list = g.towers[from];
    // The piece must be on from, as erase cannot take the end iterator. When from and to are the
    // same, it is taken out and put back, and the count stays.
    list.erase(std::find(list.begin(), list.end(), weight));
    g.towers[to].push_back(weight);
}

void tapped(flashAniAutoTarget& animator, Game& g, Tower tower) {
    if (!g.open) {
        engine::logLine(kWho, "hanoiPlayAvail is false now");
        g.picked = 0;
        return;
    }
    if (g.picked == 0) {
        const int w = topPiece(g, tower);
        if (w == 0) return;
        play(animator, g, w, "pick", {1}, {at(g, tower, topSlot(g, tower))});
        g.picked = w;
        // The pick leaves the piece in its tower's list; nowPos tells the second tap where to take
        // it from.
        g.pieces[static_cast<std::size_t>(w - 1)]->ensureExt<TowerPiece>().nowPos = tower;
        return;
    }
    const int w = g.picked;
    const Tower from = g.pieces[static_cast<std::size_t>(w - 1)]->ensureExt<TowerPiece>().nowPos;
    const int top = topPiece(g, tower);
    // The picked piece still counts on from and is its top, so this is its own slot.
    const AniStep here = at(g, from, topSlot(g, from));
    if (top == 0) {
        const AniStep there = at(g, tower, 4);
        play(animator, g, w, "moveDrop", {2, 3, 4}, {here, there, there});
        carry(g, w, from, tower);
        engine::logLine(kWho, "this room is empty");
    } else if (top < w) {
        play(animator, g, w, "drop", {5, 6}, {at(g, from, topSlot(g, from), -kHop), here});
        engine::logLine(kWho, "cannot move here / this is heavy then before");
    } else {
        // A tap on the piece's own tower comes here too, since top then equals w, and lands it
        // where it was. On another tower it goes one slot above the top: with one piece there, 4 -
        // 1 gives slot 3. The count must be read before carry changes it.
        const AniStep there = tower == from ? here : at(g, tower, 4 - count(g, tower));
        play(animator, g, w, "moveDrop", {2, 3, 4}, {here, there, there});
        carry(g, w, from, tower);
    }
    g.open = false;
    g.firstButton->ensureExt<WaitActFlag>().waitActVar = true;
}

}  // namespace

Layout init(engine::Group& group) {
    Layout layout;
    for (int t = 0; t < 3; ++t) {
        auto& slots = layout.frames[kTowers[static_cast<std::size_t>(t)]];
        for (int i = 1; i <= 4; ++i) {
            // Slot 4 lies at 700 - 75 = 625 and slot 1 at 700 - 300 = 400.
            Slot s{kTowerX[t], kBottom - kSlotH * static_cast<float>(5 - i), nullptr};
            s.box = engine::newRect(&group, s.x, s.y, kSlotW, kSlotH);
            s.box->setFillColor(1, 0, 0, 0);
            slots.push_back(s);
        }
        // 700 - 37.5 - 150 = 512.5 is midway between slots 1 and 4, so one area covers the whole
        // tower.
        const float y = kBottom - kSlotH / 2 - kSlotH * 4 / 2;
        Slot b{kTowerX[t], y, engine::newRect(&group, kTowerX[t], y, kSlotW, kSlotH * 4)};
        b.box->name = "hanoiButtons_" + std::to_string(t + 1);
        b.box->setFillColor(0, 0, 1, 0.1f);
        layout.buttons.push_back(b);
    }
    return layout;
}

std::shared_ptr<Game> cont(Hub& hub, const std::shared_ptr<flashAniAutoTarget>& animator, const Layout& layout,
                           const std::vector<std::shared_ptr<engine::Node>>& pieces,
                           const std::vector<std::shared_ptr<engine::Node>>& buttons) {
    auto game = std::make_shared<Game>();
    // A wrong count still returns a game, not null, but one without pieces or listeners.
    if (pieces.size() != 4 || buttons.size() != 3) {
        engine::logLine(kWho, "needs four pieces and three buttons");
        return game;
    }
    game->towers = {{Tower::Left, {1, 2, 3, 4}}, {Tower::Middle, {}}, {Tower::Right, {}}};
    game->aniData = stepTable();
    game->pieces = pieces;
    game->firstButton = buttons.front();
    game->layout = layout;
    for (int i = 1; i <= 4; ++i) {
        engine::Node& piece = *pieces[static_cast<std::size_t>(i - 1)];
        const Slot& s = layout.frames.at(Tower::Left)[static_cast<std::size_t>(i - 1)];
        piece.x = s.x, piece.y = s.y;
        TowerPiece& dTower = piece.ensureExt<TowerPiece>();
        StepAnimatorState& dAnim = piece.ensureExt<StepAnimatorState>();
        dTower.weight = i;
        dTower.nowPos = Tower::Left;
        animator->init(piece);
        dAnim.addXY = false;
        animator->follow(piece);
    }
    for (std::size_t t = 0; t < 3; ++t) {
        TowerButton& d = buttons[t]->ensureExt<TowerButton>();
        d.type = "hanoiPlay";
        d.pos = kTowers[t];
    }
    // The game owns the first button and the button owns its listener, so strong pointers in the
    // callbacks would form a cycle. The caller must hold the returned game: once it is gone, taps
    // no longer reach the towers.
    std::weak_ptr<Game> weak = game;
    std::weak_ptr<flashAniAutoTarget> weakAnimator = animator;
    CF::waitAct(hub, *buttons.front(), kWaitTicks, [weak] {
        if (auto g = weak.lock()) g->open = true, g->picked = 0;
    });
    for (const auto& button : buttons) {
        button->addTouchListener([&hub, weakAnimator, weak](const engine::TouchEvent& e) {
            using P = engine::TouchEvent::Phase;
            if (!e.target) return true;
            engine::Node& self = *e.target;
            TouchFocus& dFocus = self.ensureExt<TouchFocus>();
            AniTouchState& dTouch = self.ensureExt<AniTouchState>();
            TowerButton& dTowerBtn = self.ensureExt<TowerButton>();
            if (e.phase == P::Began) {
                hub.rt.input().setFocus(self.shared_from_this(), e.id);
                dFocus.isFocus = true;
                dTouch.buttonCheck = 0;
            } else if (e.phase == P::Moved) {
                if (dFocus.isFocus) dTouch.buttonCheck = dTouch.buttonCheck.value_or(0) + 1;
            } else if (dFocus.isFocus) {
                auto g = weak.lock();
                auto a = weakAnimator.lock();
                if (g && a && dTowerBtn.type == "hanoiPlay") tapped(*a, *g, dTowerBtn.pos);
                hub.rt.input().releaseFocus(e.id);
                dFocus.isFocus = false;
            }
            return true;
        });
    }
    return game;
}

}  // namespace fablorin::hanoi
