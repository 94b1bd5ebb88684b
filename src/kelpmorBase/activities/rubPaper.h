// The keyframe scrubber: the travel of a dragged handle along one axis picks
// a place on a row of cuts, and the followers are driven toward the values
// between the two cuts either side of it; a release snaps them, and the
// handle, to one whole cut. The scrubber only writes targets: handle and
// followers are step-animator targets in "force", moved by their own ticks.
//
// Cut k sits at travel (k - 1) x drag_ladder from the handle's rest place;
// travel is positive toward the left (axis "X") or up (axis "Y").
#pragma once
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelpmorBase/animation/aniData.h"
#include "platform/Display.h"

namespace fablorin {

struct Hub;
class flashAniAutoTarget;

namespace rubPaper {

// Plain form: x, y, rotation, x scale, y scale, alpha. Corner form: x, y of one corner.
using Cut = std::array<float, 6>;
// Rows of cuts: one per follower (plain), or four per follower, its corners 1 to 4 (corner form).
using CutTable = std::vector<std::vector<Cut>>;

// Followers move only after the handle has travelled this far since their last update.
constexpr float kDragStable = 10;

// One handle's scrub: its settings, the state that carries over between
// drags, and the followers' cuts 0 to n + 1 (0 repeats 1, n + 1 repeats n).
struct Scrub {
    std::weak_ptr<engine::Node> handle;
    std::vector<std::shared_ptr<engine::Node>> follow_group;
    CutTable follow_data;
    bool corners = false;
    std::string drag_way = "Y";
    float drag_ladder = 100;
    float reverseGet = 1;
    int howManyStep = 10;
    int step = 1;  // corner form: the cut everything starts at
    int nowCut = 1, willCut = 1;
    float ratio = 0;
    std::string scrollWay_now = "up", scrollWay_before = "up";
    float scrollGap = 0, scrollStart = 0, moveGap = 0, ratio_autoMoveAvail = 0.1f;
    std::vector<std::vector<Cut>> plainCuts;      // [follower][cut 0..n+1]
    std::vector<std::vector<Corners>> cornerCuts;  // [follower][cut 0..n+1], offsets from the rest corners

    int cuts() const { return follow_data.empty() ? 0 : static_cast<int>(follow_data.front().size()); }
};

// Prepares the followers (plain: placed at cut 1; corner: cut 1 as targets)
// and starts their ticks; markers, when given, are their pivots.
void ani_init(flashAniAutoTarget& animator, Scrub& scrub, const std::vector<engine::Node*>& markers = {});
// Stores follower i's cuts (from 0).
void follow_data_read(Scrub& scrub, std::size_t i);
// A drag read from the handle's own place.
void drag_began(Scrub& scrub);
bool drag_move(Scrub& scrub);  // true: it stopped at a change of direction
void drag_end(Scrub& scrub);
// Writes the targets of one whole cut (clamped to 1..n) on the followers and the handle.
void drag_end_follow(Scrub& scrub, int cut);

}  // namespace rubPaper

}  // namespace fablorin
