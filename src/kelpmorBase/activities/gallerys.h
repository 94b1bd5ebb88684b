// The card game's direction lights, its gallery of found pictures and the
// end animation that hangs on the found pictures' flights.
#pragma once
#include "kelpmorBase/activities/cardGame.h"

namespace fablorin::gallerys {

// Prepares every light (invisible, small, about its marker) and every small
// picture (800 px left of its place, skewed, at 0.4), starts their ticks and
// builds lightAni and smallAni.
void init(Hub& hub, cards::CardGame& game);
// Light j of card i plays a stream of lightAni ("show", "now", "hide").
void light(cards::CardGame& game, int card, int direction, const std::string& stream);
// After the eighth pair: the pictures wobble on at their slots and the cards fly off.
void gameEndAni(cards::CardGame& game);

}  // namespace fablorin::gallerys
