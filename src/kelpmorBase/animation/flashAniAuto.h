// Keyframe timelines on groups of page items: a page describes each group's
// keyframes, compiles them once (moveAllMaker) and plays ranges of them.
// One repeating tick per owner drives all of the owner's groups; every group
// plays on its own from the range order on its lead item. Range orders only
// write fields, so any handler may give one; the next tick acts on it.
//
// Groups and keyframes are numbered from 1 in every operation.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelpmorBase/animation/keyframeData.h"

namespace fablorin {

struct Hub;

namespace flashAniAuto {

// moveAllFuncs[g - 1][k - 1]: runs when the motion into keyframe k of group g ends.
using MoveAllFuncs = std::vector<std::vector<std::function<void()>>>;

// The groups groupsMake builds: group i named name[i] with the objects of
// entries[i], about center[i] (null: a group without a marker).
struct GroupSpec {
    std::vector<std::string> name;
    std::vector<engine::NodePtr> center;
    std::vector<std::vector<engine::NodePtr>> entries;
    std::map<std::string, std::shared_ptr<engine::Group>> made;  // filled by groupsMake, by name
};

// One set of groups, made by the page.
struct Owner {
    std::string name;  // names the tick timer: owners on one page differ
    std::vector<std::vector<engine::NodePtr>> aniItems_aff;  // group g's items, the lead first
    MoveAll moveAll;
    MoveAllFuncs moveAllFuncs;
    std::vector<std::string> anis;  // sub-animation names keyframes may carry
    std::optional<bool> addXY;      // true: keyframe x, y are offsets from the laid-out place
    double pausedTime = 0;          // ms taken off every motion until one ends
    std::function<void(int sound)> makeSound;
    std::function<void(engine::Node& item, const std::string& ani)> makeAni;
    std::vector<int> thisUpdate;  // the groups the tick drives
    GroupSpec groups;             // what groupsMake builds
};

// The lead item's marks and play state; null before compiling.
KeyframeLead* leadOf(engine::Node& lead);

// Compiles the description into the owner's aniItems_aff and moveAll, sets
// the pivots and rest places of the items and the marks on each lead item.
void moveAllMaker(Owner& owner, const KeyframeDesc& desc);

// Markers of a group about a marker lie this far above, below, left and right of it.
constexpr float kGroupReach = 2000;

// Builds the owner's groups. A group about a marker holds the entry's objects,
// then four hidden 10 x 10 rectangles kGroupReach around the marker (kept on
// the marker as up, down, left, right) and the hidden marker; it stands at the
// marker and turns and scales about the middle of its content, which the
// rectangles make the marker. A group without a marker pivots on the middle of
// its content, where it stands.
void groupsMake(Owner& owner);
// Moves each item's anchor onto its marker; the markers stay visible, nothing moves.
void findCenter(const std::vector<engine::NodePtr>& items, const std::vector<engine::NodePtr>& markers);
// Puts obj into group with the four hidden rectangles around the marker and the
// hidden marker, and pivots the group on the middle of its content; the group's
// x and y stay.
void findCenterGroup(engine::Group& group, const engine::NodePtr& obj, const engine::NodePtr& marker);

// Writes a range order onto a lead item; group g's lead with the second form.
void valueGet(engine::Node& lead, const RangeOrder& order);
void valueGet(Owner& owner, int g, const RangeOrder& order);

// Sets the sound of keyframe k of item j of group g.
void pickSound(MoveAll& moveAll, int g, int j, int k, int sound);

// ---- the player ----

// The tick timer's name in the hub's timer stash.
std::string timerName(const Owner& owner);

// Makes groups 1 to count (all without count) the owner's thisUpdate, ticks
// them once and then every frame, as a page timer.
void update(Hub& hub, const std::shared_ptr<Owner>& owner, std::optional<int> count = std::nullopt);

// One tick of group g at the clock reading nowMs.
void makeMove(Owner& owner, int g, double nowMs);

// The segment-end operations of the marked ranges, and the tap listeners of
// the touch ranges (built once per lead item).
MoveAllFuncs moveAllFuncsMaker(const std::shared_ptr<Owner>& owner, const KeyframeDesc& desc);

struct MoveOptions {
    int data = 0;  // 0: the group itself
    int gapsI = 0;
    float gapsX = 0, gapsY = 0;
    int howRepeat = 1;
};
// Plays keyframes first to last on group g.
void getMove(Owner& owner, int g, int first, int last, const MoveOptions& options = {}, const EaseList* eases = nullptr);
// Every group's stream range (keyframe 1 alone for a group without one).
void getMoveAuto(Owner& owner);
// Puts groups at their first keyframe and leaves them idle.
struct PutItem {
    int data = 1, gapsI = 0;
    float gapsX = 0, gapsY = 0;
};
void putItems(Owner& owner, const std::vector<PutItem>* list = nullptr);
// Starts the named sub-animation in every group that has a start for it.
void handOverMainAniGo(Owner& owner, const std::string& name);

}  // namespace flashAniAuto

}  // namespace fablorin
