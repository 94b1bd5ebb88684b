/*
 * Eases an item toward a target that a finger, the tilt or a leader sets. init takes the item's
 * present place as the origin of its limits, start gets the timer going, swiping moves the target,
 * tick closes part of the gap, and swipeEnd pulls the target inside the limits. The calls share
 * the SwipeItem kept in the node's extension, where swipeGo gates the ticks. Followers have to be
 * prepared and started as well, since swipingFollow sets their target and leaves the moving to
 * their own tick.
 */
#include "kelpmorBase/activities/itemSwipe.h"

#include <algorithm>

#include "kelpmorBase/page/commonFuncs_pageHelpers.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/activities/activityItems.h"
#include "kelpmorBase/animation/aniTouchData.h"
#include "kelpmorBase/animation/keyframeData.h"

namespace fablorin::itemSwipe {
namespace {

constexpr float kScreenW = 1280, kScreenH = 800;
// The order x1, y1 to x4, y4 is that of smoothCorners and targets, which are walked with the same
// index.
constexpr float engine::CornerOffsets::*kCorner[8] = {
    &engine::CornerOffsets::x1, &engine::CornerOffsets::y1, &engine::CornerOffsets::x2, &engine::CornerOffsets::y2,
    &engine::CornerOffsets::x3, &engine::CornerOffsets::y3, &engine::CornerOffsets::x4, &engine::CornerOffsets::y4};

activities::SwipeItem& dataOf(engine::Node& item) { return item.ensureExt<SwipeItemState>().swipe; }

void run(const std::function<void()>& f) {
    // The call runs on a copy, so a callback that replaces the item's stored functions, by calling
    // init for one, does not destroy itself while running.
    if (auto copy = f) copy();
}

// Keeps the targets within the drag bounds (limits plus spaces).
void clampDrag(activities::SwipeItem& s) {
    // With all four spaces 0 a drag has no bounds, and the limits apply at the release alone.
    if (s.noSpace) return;
    // Spaces are added with their sign: from first place 100, limitXL -50 and leftSpace -30 put
    // the left bound at 20.
    s.smoothX = std::clamp(s.smoothX, s.swipeFirstX + s.limitXL + s.leftSpace, s.swipeFirstX + s.limitXR + s.rightSpace);
    s.smoothY = std::clamp(s.smoothY, s.swipeFirstY + s.limitYL + s.topSpace, s.swipeFirstY + s.limitYR + s.bottomSpace);
}

void clampRelease(activities::SwipeItem& s) {
    s.smoothX = std::clamp(s.smoothX, s.swipeFirstX + s.limitXL, s.swipeFirstX + s.limitXR);
    s.smoothY = std::clamp(s.smoothY, s.swipeFirstY + s.limitYL, s.swipeFirstY + s.limitYR);
}

}  // namespace

void init(engine::Node& item, const std::optional<Options>& options) {
    activities::SwipeItem& s = dataOf(item);
    // The whole state is replaced, followLimit included, so a caller that still needs a value must
    // save it first.
    s = activities::SwipeItem{};
    if (options) {
        const Options& o = *options;
        s.limitXL = o.limitX[0], s.limitXR = o.limitX[1];
        s.limitYL = o.limitY[0], s.limitYR = o.limitY[1];
        const std::array<float, 4> spaces = o.spaces.value_or(std::array<float, 4>{1, 1, 0, 0});
        s.leftSpace = spaces[0], s.rightSpace = spaces[1], s.topSpace = spaces[2], s.bottomSpace = spaces[3];
        s.anotherItems = o.anotherItems;
        s.showItems = o.showItems;
        s.startFuncs = o.startFuncs, s.addFuncs = o.addFuncs, s.endFuncs = o.endFuncs;
        s.accHave = o.accHave, s.acc = o.acc, s.moreXY = o.moreXY;
        if (o.targets) s.targets = *o.targets;
        s.catchTimeline = o.catchTimeline;
    }
    s.noSpace = s.leftSpace == 0 && s.rightSpace == 0 && s.topSpace == 0 && s.bottomSpace == 0;
    s.swipeGo = false;
    s.swipeStartX = s.swipeStartX_acc = s.swipeFirstX = item.x;
    s.swipeStartY = s.swipeStartY_acc = s.swipeFirstY = item.y;
    s.smoothX = item.x, s.smoothY = item.y;
    // Two zero limits lock an axis: tick then does not move the item along it.
    s.holdX = s.limitXL == 0 && s.limitXR == 0;
    s.holdY = s.limitYL == 0 && s.limitYR == 0;
    if (s.accHave) s.acc = s.swipeGo = true;
}

void tick(Hub& hub, engine::Node& item) {
    activities::SwipeItem& s = dataOf(item);
    if (!s.swipeGo) return;
    if (s.swipeSpeed == 0) s.swipeSpeed = 0.05f;
    if (s.acc && s.accHave) {
        // The tilt counts from where init or the last release left the item: xGravity 0.1 puts the
        // target 128 px to the left.
        s.smoothX = s.swipeStartX_acc - hub.app.xGravity * kScreenW;
        s.smoothY = s.swipeStartY_acc - hub.app.yGravity * kScreenH;
        s.smoothCorners = {};
    }
    // Runs before the clamp, so that a target set by the callback is bounded too.
    run(s.addFuncs);
    clampDrag(s);
    // Each tick closes a fixed share of the gap: at 0.05 an item at 100 with target 200 goes to
    // 105, then to 109.75, and slows as it nears.
    if (!s.holdX) item.x += s.swipeSpeed * (s.smoothX - item.x);
    if (!s.holdY) item.y += s.swipeSpeed * (s.smoothY - item.y);
    item.rotation += s.swipeSpeed * (s.smoothR - item.rotation);
    if (auto* shape = dynamic_cast<engine::Shape*>(&item); shape && s.moreXY)
        for (int i = 0; i < 8; ++i) {
            float& c = shape->path.*kCorner[i];
            c += s.swipeSpeed * (s.smoothCorners[i] - c);
        }
}

void start(Hub& hub, engine::Node& item) {
    SwipeItemState& dSwipe = item.ensureExt<SwipeItemState>();
    KeyframeState& dKey = item.ensureExt<KeyframeState>();
    activities::SwipeItem& s = dSwipe.swipe;
    // The finger takes over from the tilt until swipeEnd sets acc again.
    s.acc = false;
    s.preGotItemNum = 0;
    if (s.catchTimeline && dKey.keyframeLead && dKey.keyframeLead->status_fAA == "play") dKey.keyframeLead->status_fAA = "away";
    // startFuncs run before the start place is read, so a shift they make is part of it.
    run(s.startFuncs);
    s.swipeGo = true;
    s.swipeStartX = s.smoothX = item.x;
    s.swipeStartY = s.smoothY = item.y;
    s.smoothR = item.rotation;
    if (auto* shape = dynamic_cast<engine::Shape*>(&item); shape && s.moreXY)
        for (int i = 0; i < 8; ++i) s.smoothCorners[i] = shape->path.*kCorner[i];
    const std::string key = "smoothFollow" + item.name + "ID";
    // There is one timer per item name. A second item with the same name would find this one
    // active and get no ticks, so names must differ.
    if (hub.rt.timers().isActive(hub.timerStash.get(key))) return;
    std::weak_ptr<engine::Node> weak = item.shared_from_this();
    hub.timerStash.put(key, hub.rt.timers().every(
                                10,
                                [&hub, weak] {
                                    if (auto n = weak.lock()) tick(hub, *n);
                                },
                                0, item.shared_from_this()));
}

void swiping(const engine::TouchEvent& e, engine::Node& item) {
    SwipeItemState& dSwipe = item.ensureExt<SwipeItemState>();
    AniTouchState& dTouch = item.ensureExt<AniTouchState>();
    activities::SwipeItem& s = dSwipe.swipe;
    if (!s.anotherItems.empty()) {
        for (auto& w : s.showItems)
            if (auto n = w.lock()) n->alpha = 0.5f;
        for (std::size_t i = 0; i < s.anotherItems.size(); ++i) {
            auto target = s.anotherItems[i].lock();
            if (target && CF::hitTest(target.get(), &item)) {
                s.preGotItemNum = static_cast<int>(i) + 1;
                if (i < s.showItems.size())
                    if (auto n = s.showItems[i].lock()) n->alpha = 1;
                dTouch.buttonCheck = 0;
            } else if (dTouch.buttonCheck.value_or(0) > 5) {
                // A hit is not forgotten at the first miss: it lasts until buttonCheck, which goes
                // to 0 at each hit, has passed 5.
                s.preGotItemNum = 0;
            }
        }
    }
    run(s.addFuncs);
    if (!s.swipeGo) return;
    // The target is the start place plus the finger's whole way, not a sum of single moves, so a
    // clamped move leaves no error behind. From 100, a finger going from 400 to 430 gives 130.
    s.smoothX = s.swipeStartX + (e.x - e.xStart);
    s.smoothY = s.swipeStartY + (e.y - e.yStart);
    clampDrag(s);
}

void swipingFollow(engine::Node& follower, const engine::Node& leader, float fx, float fy) {
    activities::SwipeItem& s = dataOf(follower);
    if (!s.swipeGo) return;
    const SwipeItemState* l = leader.ext<SwipeItemState>();
    const float startX = l ? l->swipe.swipeStartX : leader.x, startY = l ? l->swipe.swipeStartY : leader.y;
    // fx scales the leader's own eased way, not the finger's: a leader gone from 200 to 260 with
    // fx 0.5 takes a follower's target from 40 to 70.
    s.smoothX = s.swipeStartX + (leader.x - startX) * fx;
    s.smoothY = s.swipeStartY + (leader.y - startY) * fy;
    clampDrag(s);
}

void swipeEnd(engine::Node& item, bool stop) {
    activities::SwipeItem& s = dataOf(item);
    if (stop) s.swipeGo = false;
    clampRelease(s);
    s.smoothR = 0;
    run(s.endFuncs);
    if (s.accHave) s.acc = true;
    // The item's present place, which may lag behind the target, becomes the centre for the tilt.
    s.swipeStartX_acc = item.x;
    s.swipeStartY_acc = item.y;
}

void followReady(Hub& hub, const std::vector<std::shared_ptr<engine::Node>>& items, bool tilt, bool corners) {
    for (const auto& item : items) {
        if (!item) continue;
        Options o;
        if (tilt) {
            o.limitX = {-1, 1};
            o.limitY = {-1, 1};
            o.accHave = true;
        } else {
            const auto& f = dataOf(*item).followLimit;
            o.limitX = {f[0], f[1]};
            o.limitY = {f[2], f[3]};
            o.moreXY = corners;
        }
        // init wipes followLimit, so it is carried over for the next call of this function.
        const auto keep = dataOf(*item).followLimit;
        init(*item, o);
        dataOf(*item).followLimit = keep;
        start(hub, *item);
    }
}

void firstXY(const std::vector<std::shared_ptr<engine::Node>>& items) {
    for (const auto& item : items) {
        if (!item) continue;
        activities::SwipeItem& s = dataOf(*item);
        // Recorded once: a later call keeps the first place even when the item has moved since.
        if (!s.firstX) s.firstX = item->x, s.firstY = item->y;
    }
}

void moveShow(const Show& show) {
    auto leader = show.draw.lock();
    if (!leader) return;
    activities::SwipeItem& l = dataOf(*leader);
    for (std::size_t i = 0; i < show.follow.size(); ++i) {
        auto f = show.follow[i].lock();
        if (!f) continue;
        activities::SwipeItem& s = dataOf(*f);
        if (!s.firstX) s.firstX = f->x, s.firstY = f->y;
        if (l.moreXY) {
            // A leader 75 px left of its first place gives 0.5, so a corner target of 40 becomes
            // 20; to the right the sign turns.
            const float bend = (l.firstX.value_or(leader->x) - leader->x) / 150;
            for (int k = 0; k < 8; ++k) s.smoothCorners[k] = s.targets[k] * bend;
        } else {
            swipingFollow(*f, *leader, i < show.speedX.size() ? show.speedX[i] : 0,
                          i < show.speedY.size() ? show.speedY[i] : 0);
        }
    }
}

void endShow(const Show& show) {
    auto leader = show.draw.lock();
    if (!leader || !dataOf(*leader).moreXY) return;
    for (const auto& w : show.follow)
        if (auto f = w.lock()) dataOf(*f).smoothCorners = {};
}

}  // namespace fablorin::itemSwipe
