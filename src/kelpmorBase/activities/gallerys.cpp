/*
 * Builds the step tables for the direction lights and the small pictures, and plays their streams
 * through the game's animator. init must run first, as it fills lightAni and smallAni and starts
 * the ticks that light and gameEndAni rely on. Each flight of a small picture carries a callback
 * into gameEndAni, which does its work when answerGet is 8.
 */
#include "kelpmorBase/activities/gallerys.h"

#include "kelpmorBase/activities/stepMaking.h"
#include "kelpmorBase/animation/flashAniAutoTarget.h"
#include "kelpmorBase/animation/stepAnimator.h"
#include "platform/Log.h"

namespace fablorin::gallerys {
namespace {

using steps::bent;
using steps::eased;
using steps::stream;

AniDataPtr lightTable() {
    auto data = std::make_shared<AniData>();
    auto step = [](const char* e, float a, float scale) {
        AniStep s = eased(e, 500);
        s.a = a;
        s.xs = s.ys = scale;
        return s;
    };
    // Streams name steps by number from 1: show is step 1, now runs from 2 to 3, hide is step 4.
    // Inserting a step shifts these numbers.
    data->steps = {step("oba", 0.5f, 1), step("oq", 0.2f, 0.8f), step("oq", 0.5f, 1), step("oba", 0, 0.1f)};
    data->aniStream = {{"show", stream(1, 1)}, {"now", stream(2, 3, 0)}, {"hide", stream(4, 4)}};
    return data;
}

AniDataPtr smallTable(const std::shared_ptr<cards::CardGame>& game) {
    auto data = std::make_shared<AniData>();
    // The game holds this table in smallAni and the table holds the callbacks, so a shared pointer
    // caught here would keep the game alive for good.
    std::weak_ptr<cards::CardGame> weak = game;
    auto small = [](AniStep s) {
        s.xs = s.ys = 0.4f;
        return s;
    };
    for (int k = 1; k <= 8; ++k) {
        // Step k puts picture k at x = 70 * k, so picture 3 goes to 210. It must stay the k-th
        // step pushed, since found_k names it by that number.
        AniStep s = small(eased("oba", 1000));
        s.x = 70.0f * static_cast<float>(k);
        s.y = 100;
        s.one = [weak](engine::Node&) {
            if (auto g = weak.lock()) gameEndAni(*g);
        };
        data->steps.push_back(s);
        data->aniStream["found_" + std::to_string(k)] = stream(k, k);
    }
    data->steps.push_back(small(bent("oq", 500, {30, -10, 30, 10, -30, -10, -30, 10})));
    data->steps.push_back(small(eased("oq", 1000)));
    data->steps.push_back(small(bent("oq", 500, {30, 10, 30, -10, -30, 10, -30, -10})));
    data->steps.push_back(small(eased("oq", 1000)));
    AniStep away = small(bent("oba", 1000, {0, -20, 0, 20, 0, -20, 0, 20}));
    away.x = -300;
    away.y = 100;
    data->steps.push_back(away);
    // The eight flights come first, so the wobble is steps 9 to 12 and the way out is step 13.
    data->aniStream["gameEnd"] = stream(9, 12, 0);
    data->aniStream["away"] = stream(13, 13);
    return data;
}

}  // namespace

void init(Hub&, cards::CardGame& game) {
    flashAniAutoTarget& animator = *game.animator;
    for (auto& row : game.objects.lights)
        for (int j = 1; j <= 4; ++j) {
            auto& l = row[j];
            if (!l.light) continue;
            AnimatorInit o;
            o.center = l.c.get();
            o.set = AnimatorSet{};
            o.set->a = 0;
            o.set->xs = o.set->ys = 0.1f;
            animator.init(*l.light, o);
            animator.follow(*l.light);
        }
    game.lightAni = lightTable();
    game.smallAni = smallTable(game.shared_from_this());
    for (int k = 1; k <= 8; ++k) {
        auto& pic = game.objects.spritesS[k];
        if (!pic) continue;
        AnimatorInit o;
        o.set = AnimatorSet{};
        o.set->x = -800;
        o.set->corners = {0, -20, 0, 20, 0, -20, 0, 20};
        o.set->xs = o.set->ys = 0.4f;
        animator.init(*pic, o);
        animator.follow(*pic);
        StepAnimatorState& d = pic->ensureExt<StepAnimatorState>();
        d.moreXY = true;
        d.addXY = false;
    }
}

void light(cards::CardGame& game, int card, int direction, const std::string& name) {
    // Cards count from 1 but rows from 0: card 1 reads lights[0]. direction must be one of the
    // slots 1 to 4 that init prepares.
    if (card < 1 || card > static_cast<int>(game.objects.lights.size())) return;
    if (auto& l = game.objects.lights[card - 1][direction].light) game.animator->readyGo(*l, game.lightAni, name);
}

void gameEndAni(cards::CardGame& game) {
    engine::logLine("gallerys", "gameEndAni is activated");
    // The callback of each flight lands here, so a call made before the eighth pair must leave the
    // pictures alone.
    if (game.answerGet != 8) return;
    for (int k = 1; k <= 8; ++k) {
        auto& pic = game.objects.spritesS[k];
        if (!pic) continue;
        game.animator->init(*pic);
        pic->ensureExt<StepAnimatorState>().moreXY = true;
        // Without a random source n is 1 and each picture gets 500; a draw of 3 gives n = 4 and
        // 2000.
        const int n = 1 + (game.random ? game.random(5) : 0);
        game.animator->readyGo(*pic, game.smallAni, "gameEnd", 500.0 * n);
    }
    for (int i = 1; i <= 4; ++i)
        if (auto& card = game.objects.sprites[i])
            game.animator->readyGo(*card, game.bigAni, "ready_" + std::to_string(i), std::nullopt);
}

}  // namespace fablorin::gallerys
