// Smoothed, bounded dragging of page items: the item eases toward a target
// every 10 ms; the target follows the finger within drag bounds around the
// item's first place and is pulled back inside its limits at the release.
// Followers move with a leader or bend their corners with it; an item can
// follow the tilt instead; an item dragged over a drop target lights it.
//
// Published as itemSwipe (the sprite-set module keeps its own name).
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Display.h"

namespace fablorin {

struct Hub;

namespace itemSwipe {

struct Options {
    std::array<float, 2> limitX{}, limitY{};  // {left, right}, {top, bottom}: offsets from the first place
    // Drag bounds beyond the limits; absent: left 1, right 1, top 0, bottom 0.
    std::optional<std::array<float, 4>> spaces;  // left, right, top, bottom
    std::vector<std::weak_ptr<engine::Node>> anotherItems, showItems;
    std::function<void()> startFuncs, addFuncs, endFuncs;
    bool accHave = false, acc = false, moreXY = false;
    std::optional<std::array<float, 8>> targets;
    bool catchTimeline = false;  // a swipe's start stops the item's running keyframe timeline
};

// A leader and the followers that move with it.
struct Show {
    std::weak_ptr<engine::Node> draw;
    std::vector<std::weak_ptr<engine::Node>> follow;
    std::vector<float> speedX, speedY;
};

void init(engine::Node& item, const std::optional<Options>& options = std::nullopt);
// The touch starts: the smoothing tick runs from now on.
void start(Hub& hub, engine::Node& item);
// A move of the touch.
void swiping(const engine::TouchEvent& event, engine::Node& item);
void swipingFollow(engine::Node& follower, const engine::Node& leader, float fx, float fy);
// The release; stop freezes the item where it is.
void swipeEnd(engine::Node& item, bool stop);
// Prepares and starts a list of items, to follow the tilt or their followLimit.
void followReady(Hub& hub, const std::vector<std::shared_ptr<engine::Node>>& items, bool tilt, bool corners);
void firstXY(const std::vector<std::shared_ptr<engine::Node>>& items);
void moveShow(const Show& show);
void endShow(const Show& show);

// One smoothing tick (the timer runs it every frame; tests call it directly).
void tick(Hub& hub, engine::Node& item);

}  // namespace itemSwipe
}  // namespace fablorin
