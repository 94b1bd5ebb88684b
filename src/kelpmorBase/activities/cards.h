// The swipe card-matching game: four cards, each hiding a picture behind
// each swipe direction (1 right, 2 left, 3 down, 4 up). A swipe of at least
// gapCard px along its axis turns a card; two open cards are compared 300 ms
// after the second release, a new pair bursts particles at its two lights and
// flies its small picture into the gallery, and the eighth pair ends the game
// and stores the best record.
//
// The host fills hub.handOver[N].vars.cardGame (objects, allCards, counter,
// replay, the animator, makeSound, random), calls init for each card (one of
// them the leader), then move for each card.
#pragma once
#include "kelpmorBase/activities/cardGame.h"
#include "kelpmorBase/shell/useJson.h"

namespace fablorin::cards {

// Prepares a card; the leader call also prepares counters and gallery (unless
// replay) and starts the game: the pair state and the deal.
void init(Hub& hub, int N, engine::Sprite& card, bool leader);
// The card step table (bigAni), the card's tick, its drag hooks and listener.
void move(Hub& hub, int N, engine::Sprite& card);
// A single swipe item that bends toward a drag like a card and reports a swipe.
void swipe(Hub& hub, const std::shared_ptr<flashAniAutoTarget>& animator, const MakeSound& makeSound,
           engine::Sprite& item);

// The deal: two draws of the pictures 1 to 8 fill places 1-8 and 9-16;
// place p goes to card ceil(p / 4), direction ((p - 1) mod 4) + 1.
std::array<std::array<int, 5>, 5> deal(const Random& random);

// The pair check 300 ms after the second card's release.
void returnAct(Hub& hub, CardGame& game);
// The record check at the eighth pair.
void gameRecord(Hub& hub, CardGame& game);

}  // namespace fablorin::cards
