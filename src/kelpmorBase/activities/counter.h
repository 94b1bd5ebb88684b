// The card game's two flip counters: the best record (left) and the move
// count (right). A digit flips by bending its corners, switching to its
// pending face and flattening again; the three digits follow one another.
#pragma once
#include "kelpmorBase/activities/cardGame.h"

namespace fablorin::counter {

// Prepares the six digit sprites (pending face "count_b"), starts their ticks
// and builds record_left and record_right.
void init(Hub& hub, cards::CardGame& game);
// The left digits' pending faces from the count (the count is kept).
void set_left(cards::CardGame& game);
// Adds one to the count; the right digits' pending faces from the new count.
void set_right(cards::CardGame& game);
// Starts the flip of the left (3, 4, 5) or right (6, 7, 8) digits.
void flip_left(cards::CardGame& game);
void flip_right(cards::CardGame& game);

// "count_" and the digit: hundreds (place 2), tens (1) or units (0) of count.
std::string face(int count, int place);

}  // namespace fablorin::counter
