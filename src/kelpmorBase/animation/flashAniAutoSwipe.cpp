/*
 * Turns a drag on a pad into motion between keyframes. The pad's listener measures the drag
 * direction, picks a target keyframe and writes goal poses into add; the timer calls chase, which
 * moves the items towards those goals. Both work on one Scrub, whose start, destin and add run
 * parallel to items. After setup the items stay put until a step is decided, and a release only
 * rewrites the goals, so the ticks finish the motion.
 */
#include "kelpmorBase/animation/flashAniAutoSwipe.h"

#include <algorithm>
#include <cmath>

#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/services/transitionBox_target.h"
#include "platform/Log.h"

namespace fablorin::flashAniAutoSwipe {

namespace {

using Phase = engine::TouchEvent::Phase;

constexpr const char* kWho = "flashAniAutoSwipe";
constexpr double kTickMs = 10;
constexpr float kChaseShare = 0.1f;
constexpr int kWindow = 4;       // move events that measure a direction
constexpr int kChaseAfter = 3;   // move events of a step before the items chase

Pose poseOf(const engine::Node& n) { return {n.x, n.y, n.rotation, n.xScale, n.yScale, n.alpha}; }

// k counts from 1. An item without that keyframe gives nullopt and so has no goal, and chase
// passes over it.
std::optional<Pose> keyframe(const Scrub& s, std::size_t i, int k) {
    if (i >= s.group.size() || k < 1 || k > static_cast<int>(s.group[i].size())) return std::nullopt;
    const CompiledKeyframe& v = s.group[i][k - 1];
    return Pose{v.x, v.y, v.r, v.xS, v.yS, v.a};
}

// std::clamp needs startSwipeAni <= endSwipeAni, so a caller's startAni must not exceed its
// endAni.
int clampWay(const Scrub& s, int k) { return std::clamp(k, s.startSwipeAni, s.endSwipeAni); }

void settleOn(Scrub& s, int k) {
    for (std::size_t i = 0; i < s.items.size(); ++i) s.add[i] = keyframe(s, i, k);
    s.wayTarget = k;
}

// The first item stands at the range's last keyframe (to whole numbers).
bool atTheEnd(const Scrub& s) {
    const auto end = keyframe(s, 0, s.endSwipeAni);
    if (!end || s.items.empty()) return false;
    const Pose p = poseOf(*s.items.front());
    // Each tick covers only a share of the remaining gap, so an exact match may not come; x at
    // 199.6 against 200 already counts as arrived.
    auto same = [](float a, float b) { return std::round(a) == std::round(b); };
    return same(p.x, end->x) && same(p.y, end->y) && same(p.r, end->r) && same(p.xs, end->xs) &&
           same(p.ys, end->ys) && same(p.a, end->a);
}

// A step is decided on the sixth move event: the second and fifth supply wayStart and wayEnd, the
// sixth compares them. Until then each event resets the start point and poses, so the drag
// distance counts from the deciding event, not from the touch.
void moved(Scrub& s, const engine::TouchEvent& e) {
    const bool onX = s.options.swipeDirect != "y";
    const float p = onX ? e.x : e.y;
    if (!s.checking) {
        s.startX = e.x, s.startY = e.y;
        s.wayChangeDelay = 0;
        for (std::size_t i = 0; i < s.items.size(); ++i) s.start[i] = poseOf(*s.items[i]);
        s.wayTarget = clampWay(s, s.wayTarget);
        s.fromWay = s.wayTarget;
    }
    ++s.wayChangeDelay;
    if (s.checkingNum <= kWindow) {
        if (s.checkingNum == 1) s.wayStart = p;
        if (s.checkingNum == kWindow) s.wayEnd = p;
        ++s.checkingNum;
    } else {
        const float sign = (s.wayEnd > s.wayStart) - (s.wayEnd < s.wayStart);
        // With thisReverse -1, a drag towards smaller coordinates gives 1 and heads for a later
        // keyframe.
        const int dir = static_cast<int>(sign * s.options.thisReverse);
        if (!s.checking) {
            if (s.options.directChangible || s.changeHowMany == 0) {
                s.wayTarget += dir;
                if (!s.options.directChangible) s.changeHowMany = 1;
            }
            // Caps the upper end only; clampWay bounds thisWay below. With 5 as the last keyframe,
            // 5 + 1 falls back to 5, so the goal stays there while a full drag can still reach the
            // continue action.
            s.wayTarget = std::min(s.wayTarget, s.endSwipeAni);
            s.checking = true;
        }
        s.thisWay = clampWay(s, s.wayTarget);
        s.nextWay = s.thisWay;
        // A short release goes back where the step came from.
        s.prevWay = s.fromWay;
        s.decided = true;
        for (std::size_t i = 0; i < s.items.size(); ++i) s.destin[i] = keyframe(s, i, s.thisWay);
        // A changed direction closes the step, and the next move event starts from its target:
        // after heading from 2 to 3, turning back heads from 3 to 2. Equal samples give 0 and
        // count as a change too. Dragging on in the same direction opens no further step.
        if (s.way != 0 && dir != s.way) {
            s.way = dir;
            s.checking = false;
        } else if (s.way == 0) {
            s.way = dir;
        }
        s.checkingNum = 0;
    }
    const float from = onX ? s.startX : s.startY;
    float t = std::fabs(p - from);
    bool continued = false;
    if (t > s.options.thisD) {
        t = s.options.thisD;
        continued = static_cast<bool>(s.options.continueAct) && atTheEnd(s);
    }
    bool targeted = false;
    for (std::size_t i = 0; i < s.items.size(); ++i) {
        if (!s.destin[i]) continue;
        targeted = true;
        const Pose& a = s.start[i];
        const Pose& b = *s.destin[i];
        // With thisD 100, a drag of 25 puts the goal of an item going from x 100 to 300 at 150.
        const float k = t / s.options.thisD;
        s.add[i] = Pose{a.x + (b.x - a.x) * k,     a.y + (b.y - a.y) * k,     a.r + (b.r - a.r) * k,
                        a.xs + (b.xs - a.xs) * k, a.ys + (b.ys - a.ys) * k, a.a + (b.a - a.a) * k};
    }
    if (targeted) s.t = t;
    // Once per move event, however many items follow.
    if (targeted && continued) {
        // The copy stays whole even if the action replaces continueAct while it runs.
        auto act = s.options.continueAct;
        act();
    }
}

void ended(Scrub& s) {
    if (!s.t || !s.decided) {
        engine::logLine(kWho, "dropped cont is not ready now");
        return;
    }
    // Exactly half goes back: with thisD 100, 50 settles on prevWay and 51 on nextWay.
    if (*s.t > s.options.thisD / 2) settleOn(s, s.nextWay);
    else settleOn(s, std::max(s.prevWay, s.startSwipeAni));
}

}  // namespace

void chase(Scrub& s) {
    // The count is 1 on the deciding event, so chasing begins with the third event after it. A
    // release leaves both values alone, which lets the ticks go on to the settled pose.
    if (!s.checking || s.wayChangeDelay <= kChaseAfter) return;
    for (std::size_t i = 0; i < s.items.size(); ++i) {
        if (!s.add[i]) continue;
        engine::Node& n = *s.items[i];
        const Pose& g = *s.add[i];
        n.x += kChaseShare * (g.x - n.x);
        n.y += kChaseShare * (g.y - n.y);
        n.rotation += kChaseShare * (g.r - n.rotation);
        n.xScale += kChaseShare * (g.xs - n.xScale);
        n.yScale += kChaseShare * (g.ys - n.yScale);
        n.alpha += kChaseShare * (g.a - n.alpha);
    }
}

std::shared_ptr<Scrub> chaseCont(Hub& hub, std::vector<std::shared_ptr<engine::Node>> chaseItems,
                                 const MoveAll& moveAll, engine::Node& pad, const std::string& label,
                                 Options options) {
    auto s = std::make_shared<Scrub>();
    s->items = std::move(chaseItems);
    if (!moveAll.empty()) s->group = moveAll.front();
    s->options = std::move(options);
    // moved divides by thisD, so zero cannot stand.
    if (s->options.thisD <= 0) s->options.thisD = 100;
    const int last = s->group.empty() ? 1 : static_cast<int>(s->group.front().size());
    s->startSwipeAni = 1, s->endSwipeAni = std::max(1, last);
    if (s->options.startAni && s->options.endAni) {
        s->startSwipeAni = *s->options.startAni;
        s->endSwipeAni = *s->options.endAni;
    }
    const std::size_t n = s->items.size();
    s->start.assign(n, Pose{});
    s->destin.assign(n, std::nullopt);
    s->add.assign(n, std::nullopt);
    for (std::size_t i = 0; i < n; ++i) {
        engine::Node& item = *s->items[i];
        if (auto p = keyframe(*s, i, 1)) {
            item.x = p->x, item.y = p->y, item.rotation = p->r;
            item.xScale = p->xs, item.yScale = p->ys, item.alpha = p->a;
        }
        // Read after the placement above, so these hold keyframe 1's values, or the item's own
        // where it has no keyframe.
        TweenBoxState& d = item.ensureExt<TweenBoxState>();
        d.firstX = item.x, d.firstY = item.y, d.firstR = item.rotation, d.firstA = item.alpha;
    }
    engine::logLine(kWho, "scrub ready : " + label);

    // The pad's listener owns the scrub; the timer holds it weakly, so a tick does nothing once
    // the scrub is gone.
    std::weak_ptr<Scrub> weak = s;
    hub.timerStash.put("chansingID", hub.rt.timers().every(kTickMs, [weak] {
        if (auto scrub = weak.lock()) chase(*scrub);
    }, 0, pad.shared_from_this()));

    engine::Input& input = hub.rt.input();
    pad.addTouchListener([s, &input](const engine::TouchEvent& e) {
        Scrub& sc = *s;
        switch (e.phase) {
            case Phase::Began:
                sc.changeHowMany = 0;
                if (e.target) input.setFocus(e.target->shared_from_this(), e.id);
                sc.isFocus = true;
                sc.checking = false;
                sc.checkingNum = 0;
                // 0 means no target yet; the first move event turns it into startSwipeAni.
                sc.wayTarget = sc.wayTarget == 0 ? 0 : clampWay(sc, sc.wayTarget);
                sc.way = 0;
                sc.wayStart = sc.wayEnd = 0;
                sc.wayChangeDelay = 0;
                break;
            case Phase::Moved:
                if (sc.isFocus) moved(sc, e);
                break;
            case Phase::Ended:
            case Phase::Cancelled:
                if (!sc.isFocus) break;
                input.releaseFocus(e.id);
                sc.isFocus = false;
                ended(sc);
                break;
        }
        return true;
    });
    return s;
}

}  // namespace fablorin::flashAniAutoSwipe
