/*
 * Builds and plays the digit flips of the card game's two counters. init prepares the sprites and
 * one step table per counter, the setters write the coming faces into pendingFace, and the flips
 * play the tables, whose flattening steps pick those faces up. So init runs first, and faces are
 * set before their flip.
 */
#include "kelpmorBase/activities/counter.h"

#include "kelpmorBase/activities/stepMaking.h"
#include "kelpmorBase/animation/flashAniAutoTarget.h"
#include "kelpmorBase/page/spriteGet.h"
#include "kelpmorBase/animation/stepAnimator.h"

namespace fablorin::counter {
namespace {

// Steps 1, 3, 5 bend (x by digit position, y sign by counter), steps 2, 4, 6
// flatten and show the pending face of the digit they name.
AniDataPtr table(cards::CardGame& game, int firstSprite, double bendMs, float ySign) {
    auto data = std::make_shared<AniData>();
    for (int k = 0; k < 3; ++k) {
        const float dx = 3.0f * static_cast<float>(k + 1), dy = 10 * ySign;
        data->steps.push_back(steps::bent("oq", bendMs, {dx, -dy, dx, dy, -dx, -dy, -dx, dy}));
        AniStep flat = steps::eased("oq", 300);
        const int which = firstSprite + k;
        // The game owns these tables, so the steps hold it weakly. It has to live in a shared_ptr,
        // or this pointer is empty and no face changes.
        std::weak_ptr<cards::CardGame> weak = game.weak_from_this();
        flat.ons = [weak, which](engine::Node&) {
            auto g = weak.lock();
            if (!g) return;
            // The face is read when the flattening starts, so a change made during the bend still
            // shows.
            if (auto& s = g->objects.spritesC[which]) spriteGet::move(*s, g->pendingFace[which]);
        };
        data->steps.push_back(flat);
    }
    data->aniStream = {{"back", steps::stream(1, 2)}, {"back_2", steps::stream(3, 4, 1, 200)},
                       {"back_3", steps::stream(5, 6, 1, 400)}};
    return data;
}

void flip(cards::CardGame& game, int firstSprite, const AniDataPtr& data) {
    static const char* const names[] = {"back", "back_2", "back_3"};
    for (int k = 0; k < 3; ++k)
        if (auto& s = game.objects.spritesC[firstSprite + k]) game.animator->readyGo(*s, data, names[k]);
}

}  // namespace

// For 347, place 1 gives 347 / 10 = 34, then 34 % 10 = 4. Higher digits drop out, so 1000 shows as
// 000.
std::string face(int count, int place) {
    int d = count;
    for (int i = 0; i < place; ++i) d /= 10;
    return "count_" + std::to_string(d % 10);
}

void init(Hub&, cards::CardGame& game) {
    for (int i = 3; i <= 8; ++i) {
        auto& s = game.objects.spritesC[i];
        if (!s) continue;
        game.animator->init(*s);
        s->ensureExt<StepAnimatorState>().moreXY = true;
        game.pendingFace[i] = "count_b";
        game.animator->follow(*s);
    }
    game.record_left = table(game, 3, 300, 1);
    game.record_right = table(game, 6, 500, -1);
}

void set_left(cards::CardGame& game) {
    game.pendingFace[3] = face(game.counter, 2);
    game.pendingFace[4] = face(game.counter, 1);
    game.pendingFace[5] = face(game.counter, 0);
}

void set_right(cards::CardGame& game) {
    // Counts before making the faces: 9 becomes 10, and sprites 6, 7, 8 get 0, 1, 0, units first,
    // the reverse of the left counter.
    ++game.counter;
    game.pendingFace[6] = face(game.counter, 0);
    game.pendingFace[7] = face(game.counter, 1);
    game.pendingFace[8] = face(game.counter, 2);
}

void flip_left(cards::CardGame& game) { flip(game, 3, game.record_left); }
void flip_right(cards::CardGame& game) { flip(game, 6, game.record_right); }

}  // namespace fablorin::counter
