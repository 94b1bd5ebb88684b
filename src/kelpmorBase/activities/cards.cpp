/*
 * Runs a four-card matching game on touch drags and step animations, and lends the same drag to a
 * single swipe item. Touches enter through listen, which filters them and calls the hooks that
 * move installed: a press clears the last drag, the second move event fixes axis and picture, and
 * the release decides whether the card turned. The second open card leads to returnAct, which
 * compares the pictures, credits a new pair and starts the closing that unlocks the cards. The
 * state between these calls sits in CardGame and on the cards, so init comes before move, and both
 * before the first touch.
 */
#include "kelpmorBase/activities/cards.h"

#include <cmath>

#include "kelpmorBase/activities/counter.h"
#include "kelpmorBase/activities/gallerys.h"
#include "kelpmorBase/activities/stepMaking.h"
#include "kelpmorBase/animation/flashAniAutoTarget.h"
#include "kelpmorBase/page/spriteGet.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/activities/activityItems.h"
#include "kelpmorBase/animation/aniTouchData.h"
#include "platform/Log.h"
#include "platform/Particles.h"

namespace fablorin::cards {
namespace {

using Phase = engine::TouchEvent::Phase;
using steps::bent;
using steps::eased;
using steps::stream;

void say(const std::string& line) { engine::logLine("cards", line); }

std::shared_ptr<CardGame> gameOf(Hub& hub, int N) { return hub.handOver[N].vars.cardGame; }

void show(engine::Sprite& card, int picture) { spriteGet::move(card, "card_" + std::to_string(picture)); }

// Steps 1 and 2: the return to rest; the hooks of step 1 keep every card
// still while it runs (the game's table only).
std::vector<AniStep> returnSteps(const std::weak_ptr<CardGame>& weak) {
    AniStep first = eased("oba", 300);
    // An expired pointer, as swipe passes, gives the same steps without hooks. The hooks hold the
    // game weakly because the game owns the table; a shared pointer would form a cycle.
    if (!weak.expired()) {
        first.onm = [weak](engine::Node&) {
            if (auto g = weak.lock()) g->allCards.moving = true;
        };
        first.one = [weak](engine::Node&) {
            if (auto g = weak.lock()) g->allCards.moving = false;
        };
    }
    return {first, eased("oba", 300)};
}

// Builds fourteen steps, which the streams count from 1: 1 and 2 return to rest, 3 to 10 are a
// bend and a flattening for each direction, 11 to 14 fly out. The push order has to match the
// stream numbers.
AniDataPtr cardTable(const std::weak_ptr<CardGame>& weak) {
    auto data = std::make_shared<AniData>();
    data->steps = returnSteps(weak);
    const std::array<std::array<float, 8>, 4> wobble = {{{30, -10, 30, 10, -30, -10, -30, 10},
                                                         {30, 10, 30, -10, -30, 10, -30, -10},
                                                         {-10, 30, 10, -30, -10, -30, 10, 30},
                                                         {10, 30, -10, -30, 10, -30, -10, 30}}};
    for (const auto& w : wobble) {
        data->steps.push_back(bent("oq", 500, w));
        data->steps.push_back(eased("ob", 500));
    }
    for (int k = 0; k < 4; ++k) {
        AniStep fly = bent("iba", 1000, {0, -20, 0, 20, 0, -20, 0, 20});
        fly.x = k % 2 == 0 ? -500.0f : 500.0f;
        fly.a = 0;
        data->steps.push_back(fly);
    }
    data->aniStream = {{"back", stream(1, 2)}};
    for (int dir = 1; dir <= 4; ++dir) {
        // Direction 3 gives steps 7 and 8, the third wobble pair. returnAct uses the same 2 * dir
        // + 1 to hook the first of them.
        data->aniStream["reset_" + std::to_string(dir)] = stream(2 * dir + 1, 2 * dir + 2);
        data->aniStream["ready_" + std::to_string(dir)] = stream(10 + dir, 10 + dir);
    }
    return data;
}

// haveCard is set at the second move event, so a card still under the finger counts as open until
// a short release puts it back to 0.
int openCards(const CardGame& game) {
    int n = 0;
    for (int i = 1; i <= 4; ++i)
        if (auto& c = game.allCards.cards[i]; c && c->ensureExt<CardState>().card.haveCard != 0) ++n;
    return n;
}

// Travel along the fixed axis since the press; 0 before the axis is fixed.
float travel(const engine::Node& obj, const engine::TouchEvent& e) {
    const StepAnimatorState* d = obj.ext<StepAnimatorState>();
    if (!d) return 0;
    // The distance has no sign: 60 px either way along the fixed axis is a travel of 60, and
    // movement across it counts for nothing.
    if (d->pathWay == "wayX") return std::fabs(e.x - e.xStart);
    if (d->pathWay == "wayY") return std::fabs(e.y - e.yStart);
    return 0;
}

// The listener of cards and swipe items: focus, move count, and the item's
// drag hooks. A card also refuses touches while any card is moving.
bool listen(Hub& hub, const std::weak_ptr<CardGame>& weak, const engine::TouchEvent& e) {
    if (!e.target) return true;
    engine::Node& obj = *e.target;
    const engine::NodePtr keep = obj.shared_from_this();
    TouchFocus& dFocus = obj.ensureExt<TouchFocus>();
    AniTouchState& dTouch = obj.ensureExt<AniTouchState>();
    const bool ends = e.phase == Phase::Ended || e.phase == Phase::Cancelled;
    auto refuse = [&](const char* line) {
        say(line);
        // A locked card skips its hooks, but an end event still has to give back a focus taken
        // before the lock, or isFocus would stay set after the finger is gone.
        if (ends && dFocus.isFocus) {
            hub.rt.input().releaseFocus(e.id);
            dFocus.isFocus = false;
        }
        return true;
    };
    if (!dTouch.touchAvail) return refuse("cannot touch this card now");
    if (auto g = weak.lock(); g && g->allCards.moving) return refuse("card is moving dont interupt now");
    auto call = [&](const TouchHook& h) {
        // Calls a copy, so a hook may replace or clear itself in the item's state while it runs.
        if (TouchHook copy = h) copy(obj, e);
    };
    if (e.phase == Phase::Began) {
        hub.rt.input().setFocus(keep, e.id);
        dFocus.isFocus = true;
        dTouch.buttonCheck = 0;
        call(dTouch.forceBegan);
    } else if (dFocus.isFocus && e.phase == Phase::Moved) {
        dTouch.buttonCheck = dTouch.buttonCheck.value_or(0) + 1;
        call(dTouch.forceMove);
    } else if (dFocus.isFocus && ends) {
        call(dTouch.forceEnd);
        hub.rt.input().releaseFocus(e.id);
        dFocus.isFocus = false;
    }
    return true;
}

// Clears what the last drag left: with pathWay empty travel gives 0, and with cardShow 0 a release
// before the second move event shows the back.
void pressed(engine::Node& obj) {
    StepAnimatorState& d = obj.ensureExt<StepAnimatorState>();
    d.status = AnimatorStatus::Away;
    d.moreXY = true;
    d.pathWay.clear();
    obj.ensureExt<CardState>().card.cardShow = 0;
    d.targetsFromLeft = {30, -10, 30, 10, -30, -10, -30, 10};
    d.targetsFromRight = {-30, -10, -30, 10, 30, -10, 30, 10};
    d.targetsFromBottom = {-10, -30, 10, 30, -10, 30, 10, -30};
    d.targetsFromTop = {-10, 30, 10, -30, -10, -30, 10, 30};
}

// The bend along the axis fixed at the second move event; returns the
// direction fixed by this event, 0 when none.
int dragged(flashAniAutoTarget& animator, engine::Node& obj, const engine::TouchEvent& e) {
    StepAnimatorState& d = obj.ensureExt<StepAnimatorState>();
    d.blockX = d.blockY = d.blockR = d.blockA = d.blockXS = d.blockYS = true;
    d.status = AnimatorStatus::Force;
    d.pathSpringX = (e.x - e.xStart) / 100;
    d.pathSpringY = (e.y - e.yStart) / 100;
    int fixed = 0;
    // Testing for exactly 2 fixes the direction once per press. A finger 30 px left and 12 px down
    // gives -0.3 and 0.12, so wayX and direction 2; equal distances go to wayY.
    if (obj.ensureExt<AniTouchState>().buttonCheck.value_or(0) == 2) {
        if (std::fabs(d.pathSpringX) > std::fabs(d.pathSpringY)) {
            d.pathWay = "wayX";
            fixed = d.pathSpringX > 0 ? 1 : 2;
        } else {
            d.pathWay = "wayY";
            fixed = d.pathSpringY > 0 ? 3 : 4;
        }
        obj.ensureExt<CardState>().card.resetStyle = fixed;
    }
    ForceOptions o;
    o.delay = 30;
    o.speed = 0.1;
    animator.forceCont(obj, e, o);
    return fixed;
}

// First half of the closing: all four cards, not just the open pair, turn to the back and lose
// their lights. haveCard and the touch locks stay until closeEnd.
void closeStart(CardGame& game) {
    for (int i = 1; i <= 4; ++i) {
        if (auto& c = game.allCards.cards[i]) show(*c, 0);
        for (int j = 1; j <= 4; ++j) gallerys::light(game, i, j, "hide");
    }
}

// Second half: forgets the open pictures and lifts the locks set by forceEndCard. A matched
// direction gets no light back, though it can still be swiped.
void closeEnd(CardGame& game) {
    for (int i = 1; i <= 4; ++i) {
        auto& c = game.allCards.cards[i];
        if (!c) continue;
        show(*c, 0);
        CardState& dCard = c->ensureExt<CardState>();
        AniTouchState& dTouch = c->ensureExt<AniTouchState>();
        dCard.card.haveCard = 0;
        dTouch.touchAvail = true;
        for (int j = 1; j <= 4; ++j) gallerys::light(game, i, j, dCard.card.matched[j - 1] == 0 ? "show" : "hide");
    }
}

// Copies raw x and y, so light and emitter need the same coordinate space.
void putAt(engine::Node* emitter, const engine::Node* light) {
    if (!emitter || !light) return;
    emitter->x = light->x;
    emitter->y = light->y;
    if (auto* p = dynamic_cast<engine::ParticleEmitter*>(emitter)) p->start();
}

// Gives null for card 0 (none chosen), a card without lights or one not yet swiped, and putAt then
// does nothing. Lights count cards from 0 but directions from 1.
engine::Node* lightOf(CardGame& game, int card) {
    if (card < 1 || card > 4 || card > static_cast<int>(game.objects.lights.size())) return nullptr;
    auto& c = game.allCards.cards[card];
    if (!c) return nullptr;
    const int dir = c->ensureExt<CardState>().card.resetStyle;
    return dir >= 1 && dir <= 4 ? game.objects.lights[card - 1][dir].light.get() : nullptr;
}

void newPair(Hub& hub, CardGame& game, int picture) {
    // Marking the picture keeps it from being credited twice, so answerGet reaches 8 only when all
    // eight pictures are found.
    game.allCards.answerMark[picture] = 1;
    putAt(game.objects.emitter.get(), lightOf(game, game.allCards.chooseBox_before));
    putAt(game.objects.emitter_2.get(), lightOf(game, game.allCards.chooseBox_after));
    ++game.answerGet;
    game.makeSound(5, std::nullopt);
    game.makeSound(7, 500);
    if (auto& pic = game.objects.spritesS[picture]) {
        pic->toFront();
        game.animator->readyGo(*pic, game.smallAni, "found_" + std::to_string(game.answerGet));
    }
    if (game.answerGet == 8) {
        game.makeSound(11, 1000);
        gameRecord(hub, game);
    }
}

void showRecord(CardGame& game) {
    game.makeSound(8, std::nullopt);
    // The last move started flip_right 300 ms before this, and its digits bend for 500 ms before
    // they read pendingFace. These faces thus replace the move count in the flip already running,
    // and only the left digits need a new one.
    for (int i = 6; i <= 8; ++i) game.pendingFace[i] = "count_b";
    counter::flip_left(game);
}

// Settles one release. The open cards are counted only after a failed swipe has cleared haveCard,
// or that card would pass for open.
void forceEndCard(Hub& hub, const std::weak_ptr<CardGame>& weak, engine::Node& obj, const engine::TouchEvent& e) {
    auto game = weak.lock();
    if (!game) return;
    auto& card = static_cast<engine::Sprite&>(obj);
    CardState& dCard = obj.ensureExt<CardState>();
    AniTouchState& dTouch = obj.ensureExt<AniTouchState>();
    if (auto hook = dCard.card.forceEnd_add) hook(e);
    const bool turned = travel(obj, e) >= dCard.card.gapCard;
    // A turned card stays locked until closeEnd, while a short swipe unlocks it at once. With
    // gapCard 50, 49 px fails and 50 px turns.
    dTouch.touchAvail = false;
    if (!turned) {
        dCard.card.cardShow = dCard.card.haveCard = 0;
        dTouch.touchAvail = true;
        game->makeSound(4, std::nullopt);
    }
    show(card, dCard.card.cardShow);
    if (turned) {
        // Each turned card is one move, so a pair costs two and a game counted from 0 needs at
        // least 16.
        counter::set_right(*game);
        game->makeSound(8, std::nullopt);
        counter::flip_right(*game);
        for (int j = 1; j <= 4; ++j) gallerys::light(*game, dCard.num, j, j == dCard.card.resetStyle ? "now" : "hide");
    }
    const int open = openCards(*game);
    if (turned && open == 1) game->allCards.chooseBox_before = dCard.num;
    if (turned && open == 2) game->allCards.chooseBox_after = dCard.num;
    if (open == 2) {
        for (int i = 1; i <= 4; ++i)
            if (auto& c = game->allCards.cards[i]) c->ensureExt<AniTouchState>().touchAvail = false;
        AniStep check;
        // Hooked to the start of step 2, the check runs once the 300 ms of step 1 are over.
        check.ons = [&hub, weak](engine::Node&) {
            if (auto g = weak.lock()) returnAct(hub, *g);
        };
        ChangeOptions change;
        change.aniData = game->bigAni;
        change.aniName = "back";
        change.whereData = {2};
        change.toData = {check};
        game->animator->changeValue(obj, change);
    } else {
        game->animator->readyGo(obj, game->bigAni, "back");
    }
}

}  // namespace

// Each half of row is a full shuffle of 1 to 8, so every picture lies once on card 1 or 2 and once
// on card 3 or 4, never twice on one card. That keeps every pair reachable with two open cards.
std::array<std::array<int, 5>, 5> deal(const Random& random) {
    std::array<int, 17> row{};
    for (int half = 0; half < 2; ++half) {
        std::vector<int> left{1, 2, 3, 4, 5, 6, 7, 8};
        for (int p = 1; p <= 8; ++p) {
            // The result is used as an index, so it has to be below left.size(), which shrinks
            // from 8 to 1. Without a random function both halves run 1 to 8 in order.
            const int k = random ? random(static_cast<int>(left.size())) : 0;
            row[half * 8 + p] = left[k];
            left.erase(left.begin() + k);
        }
    }
    std::array<std::array<int, 5>, 5> hide{};
    // Place 6 goes to card (6 + 3) / 4 = 2, direction 5 % 4 + 1 = 2.
    for (int p = 1; p <= 16; ++p) hide[(p + 3) / 4][(p - 1) % 4 + 1] = row[p];
    return hide;
}

// Every call sets gapCard to 50, so a host that wants another value sets it afterwards. The card
// reset leaves hideCards alone, so the leader may come at any place in the order; counter keeps
// its value.
void init(Hub& hub, int N, engine::Sprite& card, bool leader) {
    CardState& dCard = card.ensureExt<CardState>();
    AniTouchState& dTouch = card.ensureExt<AniTouchState>();
    dCard.card.haveCard = 0;
    dCard.card.gapCard = 50;
    dTouch.touchAvail = true;
    dCard.card.resetStyle = 0;
    dCard.card.matched = {};
    if (!leader) return;
    auto game = gameOf(hub, N);
    if (!game) return;
    say("leader card is founded");
    if (!game->replay) {
        counter::init(hub, *game);
        gallerys::init(hub, *game);
    }
    AllCards& all = game->allCards;
    all.chooseBox = all.chooseBox_before = all.chooseBox_after = 0;
    all.answerMark = {};
    all.moving = false;
    game->answerGet = 0;
    const auto hide = deal(game->random);
    for (int i = 1; i <= 4; ++i)
        if (auto& c = all.cards[i])
            for (int j = 1; j <= 4; ++j) c->ensureExt<CardState>().card.hideCards[j - 1] = hide[i][j];
}

void move(Hub& hub, int N, engine::Sprite& card) {
    auto game = gameOf(hub, N);
    if (!game) return;
    // The hooks hold the game weakly and do nothing once it is gone. hub is held by reference and
    // has to outlive the listener.
    std::weak_ptr<CardGame> weak = game;
    game->bigAni = cardTable(weak);
    game->animator->init(card);
    game->animator->follow(card);
    AniTouchState& d = card.ensureExt<AniTouchState>();
    d.forceBegan = [weak](engine::Node& self, const engine::TouchEvent&) {
        auto g = weak.lock();
        if (!g) return;
        g->makeSound(3, std::nullopt);
        pressed(self);
    };
    d.forceMove = [weak](engine::Node& self, const engine::TouchEvent& e) {
        auto g = weak.lock();
        if (!g) return;
        AniTouchState& pdTouch = self.ensureExt<AniTouchState>();
        CardState& pdCard = self.ensureExt<CardState>();
        const int n = pdTouch.buttonCheck.value_or(0);
        if (n == 10 && pdCard.card.forceMove_10) pdCard.card.forceMove_10(e);
        else if (n == 20 && pdCard.card.forceMove_20) pdCard.card.forceMove_20(e);
        // A direction comes once per press, so the picture stays the one chosen at the second move
        // event even if the finger turns back. It is shown at the release.
        if (const int dir = dragged(*g->animator, self, e))
            pdCard.card.cardShow = pdCard.card.haveCard = pdCard.card.hideCards[dir - 1];
    };
    d.forceEnd = [&hub, weak](engine::Node& self, const engine::TouchEvent& e) { forceEndCard(hub, weak, self, e); };
    card.addTouchListener([&hub, weak](const engine::TouchEvent& e) { return listen(hub, weak, e); });
    say("aniItems_dragCont");
}

void returnAct(Hub& hub, CardGame& game) {
    if (openCards(game) != 2) {
        say("act done but dont need to be activated now");
        return;
    }
    AllCards& all = game.allCards;
    std::weak_ptr<CardGame> weak = game.weak_from_this();
    auto wobble = [](int style) { return "reset_" + std::to_string(style); };
    // closeStart and closeEnd each handle all four cards, so only the card opened last carries
    // them, on the first wobble step of its direction.
    if (auto& last = all.cards[all.chooseBox_after]; last && all.chooseBox_after >= 1) {
        const int style = last->ensureExt<CardState>().card.resetStyle;
        AniStep hooks;
        hooks.ons = [weak](engine::Node&) {
            if (auto g = weak.lock()) closeStart(*g);
        };
        hooks.one = [weak](engine::Node&) {
            if (auto g = weak.lock()) closeEnd(*g);
        };
        ChangeOptions change;
        change.aniData = game.bigAni;
        change.aniName = wobble(style);
        change.whereData = {2 * style + 1};
        change.toData = {hooks};
        game.animator->changeValue(*last, change);
    }
    bool found = false;
    std::vector<CardState*> open;
    for (int i = 1; i <= 4; ++i) {
        auto& c = all.cards[i];
        if (!c) continue;
        CardState& d = c->ensureExt<CardState>();
        if (d.card.haveCard == 0) continue;
        open.push_back(&d);
        game.animator->readyGo(*c, game.bigAni, wobble(d.card.resetStyle));
        const int picture = d.card.haveCard;
        // chooseBox holds the picture of the previous open card. With picture 5 on cards 1 and 3,
        // card 1 stores 5 and card 3 finds it equal. Pictures start at 1, so the initial 0 matches
        // none.
        if (all.chooseBox == picture) {
            // A pair found before is no new find: found stays false and sound 6 plays as for a
            // mismatch.
            if (all.answerMark[picture] == 0) {
                found = true;
                newPair(hub, game, picture);
            }
            for (CardState* o : open) o->card.matched[o->card.resetStyle - 1] = 1;
        }
        all.chooseBox = picture;
    }
    if (!found) game.makeSound(6, 300);
    all.chooseBox = 0;
}

// Fewer moves are better and a tie is no record: against a stored 24, 23 replaces it and 24 does
// not. A missing or non-numeric entry is overwritten.
void gameRecord(Hub& hub, CardGame& game) {
    const useJson::Json settings = useJson::readAfter(hub, "project", "tovrelle");
    const auto it = settings.find(game.gameName);
    if (it == settings.end() || !it->is_number()) {
        say("gameRecord : this is first time, there is no record so mark this record anyway");
    } else if (game.counter < it->get<double>()) {
        say("gameRecord : this record is better than record so change topRecord");
        if (auto& box = game.objects.spritesC[1]) spriteGet::move(*box, "leftBox_move");
        if (auto& box = game.objects.spritesC[2]) spriteGet::move(*box, "rightBox_move");
    } else {
        say("this record is not top / this record is : " + it->dump());
        return;
    }
    useJson::put(hub, game.gameName, game.counter);
    counter::set_left(game);
    showRecord(game);
}

// Shares the card's drag but has no game: a swipe does not lock the item, and no pictures are
// compared. Unlike move, it calls neither init nor follow on the animator.
void swipe(Hub& hub, const std::shared_ptr<flashAniAutoTarget>& animator, const MakeSound& makeSound,
           engine::Sprite& item) {
    auto table = cardTable({});
    // Once the animator is gone, a new press gets no axis, so its release counts as no swipe.
    std::weak_ptr<flashAniAutoTarget> weak = animator;
    AniTouchState& d = item.ensureExt<AniTouchState>();
    d.forceBegan = [](engine::Node& self, const engine::TouchEvent&) { pressed(self); };
    d.forceMove = [weak](engine::Node& self, const engine::TouchEvent& e) {
        CardState& pd = self.ensureExt<CardState>();
        if (auto hook = pd.card.forceMove_add) hook(e);
        if (auto a = weak.lock()) dragged(*a, self, e);
    };
    d.forceEnd = [weak, makeSound, table](engine::Node& self, const engine::TouchEvent& e) {
        CardState& pdCard = self.ensureExt<CardState>();
        AniTouchState& pdTouch = self.ensureExt<AniTouchState>();
        if (auto hook = pdCard.card.forceEnd_add) hook(e);
        const bool swiped = travel(self, e) >= pdCard.card.gapCard;
        if (!swiped) {
            pdCard.card.cardShow = pdCard.card.haveCard = 0;
            pdTouch.touchAvail = true;
            makeSound(2, std::nullopt);
        }
        show(static_cast<engine::Sprite&>(self), 0);
        if (swiped) {
            makeSound(1, std::nullopt);
            say("got act " + std::to_string(pdCard.card.resetStyle));
            // The hook gets no direction; resetStyle still holds it here, from 1 to 4.
            if (auto act = pdCard.card.swipeAct) act();
        }
        if (auto a = weak.lock()) a->readyGo(self, table, "back");
    };
    item.addTouchListener([&hub](const engine::TouchEvent& e) { return listen(hub, {}, e); });
}

}  // namespace fablorin::cards
