// A four-way swipe box: a box with four balls hidden behind it. A swipe sends
// out the ball of its direction (the others fade back), a swipe toward the
// side where the ball already lies bumps it; previews show the coming
// direction while the finger moves. Only the box named kReactingBox reacts to
// swipes; another box takes the touch and counts its moves, and its host sends
// its balls. The companion check takes every ball back 51 ticks after boxes 1
// and 2 both have one out.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/Display.h"

namespace fablorin {

struct Hub;
class flashAniAutoTarget;

namespace swipeBox {

// The one box name that swipes move (names are unique on a page).
inline constexpr const char* kReactingBox = "items_02_01";

// Items [1..9]: 1 the box; 2-5 the balls sent left, down, right, up; 6-9 the
// previews of a rightward, upward, leftward and downward swipe.
using Box = std::array<std::shared_ptr<engine::Node>, 10>;

// The boxes the check watches, and its state.
struct Boxes {
    std::vector<Box> boxes;
    bool ready = false;  // boxes 1 and 2 both have a ball out
    int count = 0;       // ticks since then
};

// The box "wait"; every item prepared; the previews (6 and on) transparent.
void init(flashAniAutoTarget& animator, Box& box);
// Step tables and ticks of items 1-5, the box behind its balls, the listener.
void move(Hub& hub, const std::shared_ptr<flashAniAutoTarget>& animator, Box& box);
// Sends the box's ball to side ("right", "left", "bottom" or "top"), as a
// swipe on a reacting box does: a bump when that ball is out already.
void sendBall(flashAniAutoTarget& animator, const Box& box, const std::string& side);
// Starts the check, a 10 ms timer under "checkCardsID" that holds the list.
void compareAct(Hub& hub, const std::shared_ptr<flashAniAutoTarget>& animator, const std::shared_ptr<Boxes>& boxes);

}  // namespace swipeBox
}  // namespace fablorin
