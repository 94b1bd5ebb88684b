// The card matching game driven by injected swipes on the virtual clock: the
// deal, short swipes, new and repeated pairs with their emitters, gallery
// flights and sounds, the record at the eighth pair, and the flip counters.
#include <gtest/gtest.h>

#include <random>

#include "kelpmorBase/activities/cards.h"
#include "kelpmorBase/activities/counter.h"
#include "kelpmorBase/animation/flashAniAutoTarget.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/activities/activityItems.h"
#include "kelpmorBase/animation/aniTouchData.h"
#include "kelpmorBase/shell/useJson.h"
#include "platform/Particles.h"
#include "support/test_support.h"

namespace cards = fablorin::cards;
using Phase = engine::TouchEvent::Phase;

namespace {

// The sequences differ by name alone, so the tests tell which face a sprite shows by comparing
// sequence names.
std::vector<engine::SpriteSequence> sequences(const std::string& prefix, std::vector<std::string> names) {
    std::vector<engine::SpriteSequence> out;
    for (auto& n : names) out.push_back({prefix + n, 1, 1, 1000, 1, {}, false});
    return out;
}

// Returns a draw from 0 to n - 1, so n must be at least 1. The engine sits behind a shared_ptr:
// copies of the callable go on with one stream instead of each restarting it, and the non-mutable
// lambda can still advance it.
cards::Random seeded(unsigned seed) {
    auto rng = std::make_shared<std::mt19937>(seed);
    return [rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(*rng); };
}

// One recorded makeSound call. Equality covers the delay too, so {6, 300} does not match a sound 6
// played with no delay, and an absent delay differs from a delay of 0.
struct Sound {
    int n;
    std::optional<double> delay;
    bool operator==(const Sound&) const = default;
};

// Fixture that builds a playable card game by hand on a headless app. Member order matters: hub is
// built from app and animator from hub, and destruction runs in reverse. The fixture shares its
// name with the game type, so the latter is written cards::CardGame.
struct CardGame : ::testing::Test {
    static constexpr int N = 566;
    testsupport::HeadlessApp app;
    fablorin::Hub hub{*app};
    std::shared_ptr<fablorin::flashAniAutoTarget> animator = std::make_shared<fablorin::flashAniAutoTarget>(hub);
    std::shared_ptr<cards::CardGame> game = std::make_shared<cards::CardGame>();
    std::vector<Sound> sounds;

    void SetUp() override {
        engine::Group& stage = app->stage();
        // cards::init and cards::move receive just the hub, N and a sprite, so the game has to be
        // in this slot, with its objects filled in, before the loops at the end of SetUp.
        hub.handOver[N].vars.cardGame = game;
        game->animator = animator;
        // Records the request instead of playing it; the log grows until a test clears it.
        game->makeSound = [this](int n, std::optional<double> d) { sounds.push_back({n, d}); };
        // A fixed seed lets a test work out the expected deal from a fresh seeded(7).
        game->random = seeded(7);
        game->gameName = "cardRecord_test";
        cards::Objects& o = game->objects;
        const engine::SpriteSheet sheet{"", 100, 100, 20, 5};
        // Centres land at x = 160, 480, 800 and 1120. Cards are numbered from 1 in sprites and in
        // allCards.cards, and both hold the same sprite.
        for (int i = 1; i <= 4; ++i) {
            auto card = engine::newSprite(&stage, sheet, sequences("card_", {"0", "1", "2", "3", "4", "5", "6", "7", "8"}));
            card->name = "card_" + std::to_string(i);
            card->x = 160.0f + 320.0f * static_cast<float>(i - 1);
            card->y = 400;
            card->ensureExt<fablorin::CardState>().num = i;
            o.sprites[i] = card;
            game->allCards.cards[i] = card;
        }
        for (int i = 1; i <= 8; ++i) {
            auto s = engine::newSprite(&stage, sheet,
                                       sequences("", {"count_0", "count_1", "count_2", "count_3", "count_4", "count_5", "count_6",
                                                          "count_7", "count_8", "count_9", "count_b", "leftBox_move", "rightBox_move"}));
            s->name = "digit_" + std::to_string(i);
            s->x = 40.0f * static_cast<float>(i);
            s->y = 40;
            o.spritesC[i] = s;
            // The small pictures start at one shared spot, (600, 700), well away from the gallery,
            // so a later position near a slot shows that the flight took place.
            auto pic = engine::newRect(&stage, 600, 700, 80, 80);
            pic->name = "small_" + std::to_string(i);
            o.spritesS[i] = pic;
        }
        // The outer index counts cards from 0 and the inner one counts directions from 1: the
        // light for card 3, direction 2 is lights[2][2].
        o.lights.resize(4);
        for (int i = 1; i <= 4; ++i)
            for (int j = 1; j <= 4; ++j) {
                // Offsets from the card's centre are -45, -15, 15 and 45, so card 1 has lights at
                // 115, 145, 175 and 205. The differing positions let a test tell which light an
                // emitter moved to.
                const float x = o.sprites[i]->x + 30.0f * static_cast<float>(j) - 75, y = 560;
                auto c = engine::newRect(&stage, x, y, 1, 1);
                auto l = engine::newRect(&stage, x, y, 20, 20);
                l->name = "light_" + std::to_string(i) + "_" + std::to_string(j);
                o.lights[i - 1][j] = {l, c};
            }
        o.emitter = engine::newParticleEmitter(&stage, {});
        o.emitter_2 = engine::newParticleEmitter(&stage, {});
        // Card 1 is passed true as the leader, whose init deals for the four cards.
        for (int i = 1; i <= 4; ++i) cards::init(hub, N, *o.sprites[i], i == 1);
        for (int i = 1; i <= 4; ++i) cards::move(hub, N, *o.sprites[i]);
    }

    template <class T>
    T& card(int i) { return game->objects.sprites[i]->ensureExt<T>(); }

    // A drag from the card's centre in direction dir (1 right, 2 left, 3 down, 4 up), in five moves.
    void swipe(int i, int dir, float distance = 120, int moves = 5) {
        // The centre is read once, before the touch begins, so a card that moves during the drag
        // does not shift the later touch points.
        const float cx = game->objects.sprites[i]->x, cy = game->objects.sprites[i]->y;
        const float ux = dir == 1 ? 1.0f : dir == 2 ? -1.0f : 0.0f, uy = dir == 3 ? 1.0f : dir == 4 ? -1.0f : 0.0f;
        app->input().touch(1, Phase::Began, cx, cy, app->now());
        app->frame();
        for (int k = 1; k <= moves; ++k) {
            // With the defaults the touches lie 24, 48, 72, 96 and 120 px from the centre; with
            // moves = 1 there is a single jump to the full distance.
            const float f = distance * static_cast<float>(k) / static_cast<float>(moves);
            app->input().touch(1, Phase::Moved, cx + ux * f, cy + uy * f, app->now());
            app->frame();
        }
        app->input().touch(1, Phase::Ended, cx + ux * distance, cy + uy * distance, app->now());
        // Runs one more frame so that the release is processed before the caller checks anything.
        app->frame();
    }

    // The place (card, direction) of picture p on cards first..first + 1.
    std::pair<int, int> place(int p, int first) {
        // Each half of the deal holds a picture once, so the first match is the sole one.
        // hideCards counts from 0, while the returned direction counts from 1 and can go straight
        // to swipe.
        for (int i = first; i <= first + 1; ++i)
            for (int j = 1; j <= 4; ++j)
                if (card<fablorin::CardState>(i).card.hideCards[j - 1] == p) return {i, j};
        // Reached when p is not on these two cards; {0, 0} is no valid card or direction, so
        // callers pass pictures 1 to 8.
        return {0, 0};
    }

    // Opens the places of picture pa on cards 1-2 and pb on cards 3-4; waits out the
    // check and the close unless told not to. Returns the two places.
    std::array<std::pair<int, int>, 2> attempt(int pa, int pb, bool wait = true) {
        const auto first = place(pa, 1), second = place(pb, 3);
        swipe(first.first, first.second);
        // Outlasts the 300 ms return of the first card, during which a swipe on another card would
        // be refused.
        app->advance(400);
        swipe(second.first, second.second);
        if (wait) app->advance(1200);
        return {first, second};
    }
    // Picture p lies once in each half, so this always opens two equal pictures and costs two
    // turns.
    void pair(int p) { attempt(p, p); }

    // Searches the whole log regardless of order, so a test that expects silence must clear
    // earlier sounds first.
    bool heard(Sound s) const { return std::find(sounds.begin(), sounds.end(), s) != sounds.end(); }
};

TEST(CardDeal, EveryPictureOnceOnCards1And2AndOnceOn3And4) {
    for (unsigned seed : {1u, 2u, 3u, 99u, 12345u}) {
        SCOPED_TRACE(seed);
        const auto hide = cards::deal(seeded(seed));
        for (int half : {1, 3}) {
            std::vector<int> seen;
            for (int i = half; i <= half + 1; ++i)
                for (int j = 1; j <= 4; ++j) seen.push_back(hide[i][j]);
            // After sorting, a duplicate picture shows up as a mismatch, because it must have
            // displaced another of the eight.
            std::sort(seen.begin(), seen.end());
            EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
        }
    }
    // The same seed deals the same; another seed deals otherwise.
    EXPECT_EQ(cards::deal(seeded(5)), cards::deal(seeded(5)));
    // This holds for these two fixed seeds; it is no promise that any two seeds deal differently.
    EXPECT_NE(cards::deal(seeded(5)), cards::deal(seeded(6)));
}

TEST_F(CardGame, TheLeaderDealsOntoTheCards) {
    // A fresh generator matches the game's deal provided the game drew nothing from its own
    // generator beforehand.
    const auto expected = cards::deal(seeded(7));
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 4; ++j) EXPECT_EQ(card<fablorin::CardState>(i).card.hideCards[j - 1], expected[i][j]);
    EXPECT_EQ(game->answerGet, 0);
    EXPECT_TRUE(game->bigAni && game->record_left && game->lightAni && game->smallAni);
}

TEST_F(CardGame, ASwipeUnder50PxOrWithOneMoveLeavesTheCardClosed) {
    struct Case {
        float distance;
        int moves;
        bool turns;
    };
    // 49 and 50 px pin the threshold from both sides, and 120 px in one move shows that distance
    // alone is not enough. The turning case stays last, since it leaves card 2 open and an open
    // card refuses swipes.
    const Case cases[] = {{49, 5, false}, {120, 1, false}, {50, 5, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        sounds.clear();
        const int before = game->counter;
        swipe(2, 1, c.distance, c.moves);
        EXPECT_EQ(game->counter, before + (c.turns ? 1 : 0));
        EXPECT_EQ(card<fablorin::CardState>(2).card.haveCard != 0, c.turns);
        EXPECT_EQ(heard({4, std::nullopt}), !c.turns);
        EXPECT_EQ(heard({8, std::nullopt}), c.turns);
        // A right swipe is direction 1, so it reveals hideCards[0]; a refused swipe leaves face
        // card_0.
        EXPECT_EQ(game->objects.sprites[2]->sequence(),
                  "card_" + std::to_string(c.turns ? card<fablorin::CardState>(2).card.hideCards[0] : 0));
        app->advance(400);
    }
    // The open card refuses a further swipe.
    const int count = game->counter;
    // The preceding 400 ms wait has ended the movement, so the refusal here comes from the card
    // being open.
    swipe(2, 2);
    EXPECT_EQ(game->counter, count);
}

TEST_F(CardGame, AMatchingPairBurstsAtItsLightsAndFliesToTheGallery) {
    // Does not wait, so the test can look at the state between the second release and the check.
    const auto [first, second] = attempt(3, 3, false);
    const auto [a, da] = first;
    const auto [b, db] = second;
    // The four cards stay locked until the check and the close are over.
    EXPECT_FALSE(card<fablorin::AniTouchState>(1).touchAvail || card<fablorin::AniTouchState>(2).touchAvail || card<fablorin::AniTouchState>(3).touchAvail || card<fablorin::AniTouchState>(4).touchAvail);
    auto* e1 = static_cast<engine::ParticleEmitter*>(game->objects.emitter.get());
    // Stopped by hand so that emitting() being true later proves the check started it.
    e1->stop();
    app->advance(400);  // the check, 300 ms after the release
    EXPECT_EQ(game->answerGet, 1);
    EXPECT_TRUE(e1->emitting());
    const auto& la = game->objects.lights[a - 1][da].light;
    const auto& lb = game->objects.lights[b - 1][db].light;
    EXPECT_FLOAT_EQ(game->objects.emitter->x, la->x);
    EXPECT_FLOAT_EQ(game->objects.emitter->y, la->y);
    EXPECT_FLOAT_EQ(game->objects.emitter_2->x, lb->x);
    EXPECT_TRUE(heard({5, std::nullopt}));
    EXPECT_TRUE(heard({7, 500}));
    // Sound 6 after 300 ms belongs to repeated and differing pairs, so a new pair must not ask for
    // it.
    EXPECT_FALSE(heard({6, 300}));
    app->advance(1200);  // the flight to gallery slot 1, and the close
    EXPECT_NEAR(game->objects.spritesS[3]->x, 70, 0.5);
    EXPECT_NEAR(game->objects.spritesS[3]->y, 100, 0.5);
    EXPECT_EQ(card<fablorin::CardState>(a).card.matched[da - 1], 1);
    EXPECT_EQ(card<fablorin::CardState>(b).card.matched[db - 1], 1);
    // After the close the cards are face down and accept touches again, ready for the next
    // attempt.
    for (int i = 1; i <= 4; ++i) {
        EXPECT_TRUE(card<fablorin::AniTouchState>(i).touchAvail);
        EXPECT_EQ(card<fablorin::CardState>(i).card.haveCard, 0);
        EXPECT_EQ(game->objects.sprites[i]->sequence(), "card_0");
    }
    EXPECT_LT(la->alpha, 0.05);  // dark: its pair is found
}

TEST_F(CardGame, ARepeatedPairPlaysItsSoundAndAddsNoPair) {
    pair(5);
    ASSERT_EQ(game->answerGet, 1);
    // Drops the first pair's sounds; its sound 5 would otherwise break the check below.
    sounds.clear();
    pair(5);
    EXPECT_EQ(game->answerGet, 1);
    EXPECT_TRUE(heard({6, 300}));
    EXPECT_FALSE(heard({5, std::nullopt}));
    // Two attempts of two turns each: a repeated pair still counts towards the turns.
    EXPECT_EQ(game->counter, 4);
}

TEST_F(CardGame, DifferentPicturesCloseWithoutMarking) {
    // Opens picture 1 on cards 1-2 and picture 2 on cards 3-4; [0] keeps the first place. The
    // binding copies the pair, so it outlives the temporary array.
    const auto [a, da] = attempt(1, 2)[0];
    EXPECT_EQ(game->answerGet, 0);
    EXPECT_TRUE(heard({6, 300}));
    EXPECT_EQ(card<fablorin::CardState>(a).card.matched, (std::array<int, 4>{}));
    EXPECT_GT(game->objects.lights[a - 1][da].light->alpha, 0.4);  // shows again: still unfound
}

TEST_F(CardGame, TheEighthPairStoresTheRecordAndEndsTheGame) {
    // Plants a different value, so that the check below sees a real write and not a leftover.
    fablorin::useJson::put(hub, "project", "ours");
    for (int p = 1; p <= 8; ++p) pair(p);
    EXPECT_EQ(game->answerGet, 8);
    // Eight pairs without a miss take 8 x 2 = 16 turns.
    EXPECT_EQ(game->counter, 16);
    EXPECT_TRUE(heard({11, 1000}));
    const auto settings = fablorin::useJson::read(hub);
    EXPECT_EQ(settings.value("cardRecord_test", 0), 16);
    EXPECT_EQ(settings.value("project", ""), "tovrelle");  // written before the record is read
    app->advance(4000);                                  // the left counter flips to the best: 0, 1, 6
    EXPECT_EQ(game->objects.spritesC[3]->sequence(), "count_0");
    EXPECT_EQ(game->objects.spritesC[4]->sequence(), "count_1");
    EXPECT_EQ(game->objects.spritesC[5]->sequence(), "count_6");
    for (int i = 1; i <= 4; ++i) EXPECT_LT(game->objects.sprites[i]->alpha, 0.05);  // flown off
}

TEST_F(CardGame, TheRecordChecksAgainstTheStoredBest) {
    struct Case {
        int stored, count;
        bool stores;
    };
    // Fewer turns are better: 16 beats 20 and is stored, an equal 16 is not, and neither is 16
    // against a best of 10.
    for (const Case c : {Case{20, 16, true}, Case{16, 16, false}, Case{10, 16, false}}) {
        SCOPED_TRACE(c.stored);
        fablorin::useJson::put(hub, "cardRecord_test", c.stored);
        game->counter = c.count;
        // Puts both boxes back on a neutral face, so a box movement left by an earlier case cannot
        // count for this one.
        game->objects.spritesC[1]->setSequence("count_b");
        game->objects.spritesC[2]->setSequence("count_b");
        cards::gameRecord(hub, *game);
        EXPECT_EQ(fablorin::useJson::read(hub).value("cardRecord_test", 0), c.stores ? c.count : c.stored);
        EXPECT_EQ(game->objects.spritesC[1]->sequence() == "leftBox_move", c.stores);
        EXPECT_EQ(game->objects.spritesC[2]->sequence() == "rightBox_move", c.stores);
        EXPECT_EQ(game->pendingFace[5] == "count_6", c.stores);
        // Clears the faces, or the first case's count_6 would still be there when the next case
        // expects none.
        game->pendingFace = {};
    }
}

TEST(FlipCounters, FacesAreTheLastThreeDigits) {
    struct Case {
        int count;
        const char *h, *t, *u;
    };
    // 7 is padded to 0, 0, 7, while 1234 loses its thousands and shows 2, 3, 4.
    for (const Case c : {Case{7, "count_0", "count_0", "count_7"}, Case{1234, "count_2", "count_3", "count_4"}}) {
        cards::CardGame g;
        g.counter = c.count;
        fablorin::counter::set_left(g);
        EXPECT_EQ(g.pendingFace[3], c.h);
        EXPECT_EQ(g.pendingFace[4], c.t);
        EXPECT_EQ(g.pendingFace[5], c.u);
        // set_left leaves the counter alone, whereas set_right below raises it by one before
        // choosing faces.
        EXPECT_EQ(g.counter, c.count);
    }
    cards::CardGame g;
    // 9 becomes 10, which tests the carry: slots 6 to 8 get 0, 1, 0.
    g.counter = 9;
    fablorin::counter::set_right(g);
    EXPECT_EQ(g.counter, 10);
    EXPECT_EQ(g.pendingFace[6], "count_0");
    EXPECT_EQ(g.pendingFace[7], "count_1");
    EXPECT_EQ(g.pendingFace[8], "count_0");
}

}  // namespace

namespace {

TEST_F(CardGame, TouchesWhileACardReturnsAreRefused) {
    swipe(1, 1);
    ASSERT_EQ(game->counter, 1);
    app->frame();
    // Confirms that the card is still moving; without this the refusal below could pass for
    // another reason.
    ASSERT_TRUE(game->allCards.moving);
    swipe(2, 1);  // within the 300 ms of the first card's return
    EXPECT_EQ(game->counter, 1);
    EXPECT_EQ(card<fablorin::CardState>(2).card.haveCard, 0);
    app->advance(400);
    EXPECT_FALSE(game->allCards.moving);
    // The same swipe now succeeds, so the earlier refusal came from the movement and not from card
    // 2 itself.
    swipe(2, 1);
    EXPECT_EQ(game->counter, 2);
}

TEST_F(CardGame, AReplayDealsAgainButKeepsCountersAndGallery) {
    pair(2);
    // Kept to show that the replay reuses the same counter and gallery animations instead of
    // making new ones.
    const auto counters = game->record_left;
    const auto gallery = game->smallAni;
    game->replay = true;
    // A new seed gives a different deal, so the last check can tell a fresh deal from the old one.
    game->random = seeded(8);
    for (int i = 1; i <= 4; ++i) cards::init(hub, N, *game->objects.sprites[i], i == 1);
    EXPECT_EQ(game->answerGet, 0);
    EXPECT_EQ(game->counter, 2);
    EXPECT_EQ(game->allCards.answerMark, (std::array<int, 9>{}));
    EXPECT_EQ(game->record_left, counters);
    EXPECT_EQ(game->smallAni, gallery);
    const auto expected = cards::deal(seeded(8));
    EXPECT_EQ(card<fablorin::CardState>(3).card.hideCards[0], expected[3][1]);
}

TEST_F(CardGame, ASwipeItemReportsSwipesOf50PxOrMore) {
    auto item = engine::newSprite(&app->stage(), {"", 100, 100, 1, 1}, sequences("card_", {"0"}));
    item->name = "swipeItem";
    item->x = 640, item->y = 150;
    cards::init(hub, N, *item, false);
    animator->init(*item);
    animator->follow(*item);
    std::vector<Sound> itemSounds;
    // The item reports to its own sound callback, not the game's, so itemSounds holds nothing from
    // the cards.
    cards::swipe(hub, animator, [&](int n, std::optional<double> d) { itemSounds.push_back({n, d}); }, *item);
    int acts = 0;
    item->ensureExt<fablorin::CardState>().card.swipeAct = [&] { ++acts; };
    struct Case {
        float dx;
        int acts, sound;
    };
    // The leftward swipe shows that length counts regardless of sign: 30 px gives sound 2 and no
    // action, 60 px gives sound 1 and one action.
    for (const Case c : {Case{30, 0, 2}, Case{-60, 1, 1}}) {
        itemSounds.clear();
        const int before = acts;
        app->input().touch(1, Phase::Began, 640, 150, app->now());
        // Here the frame runs before each move, so the last move and the release come with no
        // frame between them.
        for (int k = 1; k <= 3; ++k) {
            app->frame();
            app->input().touch(1, Phase::Moved, 640 + c.dx * static_cast<float>(k) / 3, 150, app->now());
        }
        app->input().touch(1, Phase::Ended, 640 + c.dx, 150, app->now());
        app->frame();
        EXPECT_EQ(acts - before, c.acts) << c.dx;
        // Comparing the whole list also rules out a second sound for the same swipe.
        EXPECT_EQ(itemSounds, (std::vector<Sound>{{c.sound, std::nullopt}})) << c.dx;
        EXPECT_TRUE(item->ensureExt<fablorin::AniTouchState>().touchAvail);
        app->advance(700);
    }
    EXPECT_EQ(item->ensureExt<fablorin::CardState>().card.resetStyle, 2);
}

}  // namespace
