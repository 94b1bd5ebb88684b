/*
 * Moves groups of page items through keyframe lists on a 10 ms timer. moveAllMaker compiles a
 * description into owner.moveAll and gives the first item of a group, its lead, a KeyframeLead.
 * valueGet writes a RangeOrder there, and makeMove, called by the timer that update starts,
 * carries it out tick by tick. Functions in moveAllFuncs run at the end of a motion and may write
 * the next order, which is how stream, repeat and touch ranges chain. Groups, items and keyframes
 * are numbered from 1 and stored at n - 1. Compile first, because the later calls look for the
 * leads.
 */
#include "kelpmorBase/animation/flashAniAuto.h"

#include <algorithm>
#include <cmath>

#include "kelpmorBase/animation/findAnchorXY.h"
#include "kelpmorBase/animation/moveCals.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/animation/keyframeData.h"
#include "kelpmorBase/services/transitionBox_target.h"
#include "platform/Log.h"

namespace fablorin::flashAniAuto {

namespace {

constexpr const char* kWho = "flashAniAuto";
constexpr double kTickMs = 10;
constexpr double kHoldTime = 100;   // a compiled time of exactly this holds the keyframe's values
constexpr double kLateTick = 100;   // a tick this late past a motion's end closes it
constexpr double kRangeDelay = 10;  // ms before the ranges that the marks chain
constexpr double kSubAniDelay = 10;

float width(const engine::Node& n) { return n.localBox().width(); }
float height(const engine::Node& n) { return n.localBox().height(); }

// An order of the form the marks and taps give: {false, "play", s, e, passes, delay, 0, 0, 0, true, g, moveT, ease}.
RangeOrder chained(int s, int e, int passes, double delay, int g, std::pair<int, double> moveT) {
    // moveT names one keyframe and the ms its motion lasts in place of the compiled time. {1, 10}
    // gives keyframe 1 a motion of 10 ms; {0, 500} matches no keyframe, since they count from 1. A
    // passes value of 0 repeats without end.
    RangeOrder o;
    o.startAni = s, o.endAni = e, o.howRepeat = passes, o.delay = delay, o.data = g, o.moveT = moveT;
    return o;
}

// Writes the order with the lead item's easing set, read when it runs.
std::function<void()> orderWithEasingSet(const engine::NodePtr& lead, RangeOrder order) {
    // The function may be kept in the lead's own record (the go of a sub-animation), so a strong
    // pointer would form a cycle. The easing set is fetched at call time because subAni builds
    // orders while moveAllMaker is still filling it.
    std::weak_ptr<engine::Node> weak = lead;
    return [weak, order]() mutable {
        auto l = weak.lock();
        if (!l) return;
        if (KeyframeLead* L = leadOf(*l)) order.ease = L->easingSet;
        valueGet(*l, order);
    };
}

// A key also closes the range before it. With 12 keyframes, "stream" on 1, "repeat" on 5 and
// "touch" on 9 give stream 1 to 4, repeat 5 to 8 and touch 9 to 12. Other keys, such as
// "touch_s_l", are stored under their own name alone. A key met again on a later item overwrites
// the earlier mark.
void setMarks(KeyframeLead& L, const std::string& key, int k, int listSize) {
    L.marks[key] = k;
    if (key == "stream") {
        L.marks["stream_s"] = k;
    } else if (key == "repeat") {
        L.marks["stream_e"] = k - 1;
        L.marks["repeat_s"] = k;
    } else if (key == "repeat_e") {
        L.marks["repeat_e"] = k;
    } else if (key == "touch") {
        L.marks["repeat_e"] = k - 1;
        L.marks["touch_s"] = k;
        L.marks["touch_e"] = listSize;
    }
}

// The first keyframe with a name opens its range; the next one closes it and opens another. A name
// on 3 and 7, with anisMore on 7, gets a go that plays 3 to 7; without anisMore only the bounds
// are noted. sameSE 1 makes a range of that keyframe alone. Names missing from owner.anis are
// ignored.
void subAni(const Owner& owner, const engine::NodePtr& lead, KeyframeLead& L, int g, int k, const Keyframe& kf) {
    const std::string& name = *kf.anis;
    bool known = false;
    for (const auto& a : owner.anis) known = known || a == name;
    if (!known) return;
    engine::logLine(kWho, "sub-animation " + name + " at keyframe " + std::to_string(k));
    SubAni& rec = L.anis[name];
    const int passes = kf.anisMore ? kf.anisMore->r.value_or(1) : 1;
    const double delay = kf.anisMore ? kf.anisMore->d.value_or(kSubAniDelay) : kSubAniDelay;
    if (rec.s) {
        rec.e = k;
        if (kf.anisMore) rec.go = orderWithEasingSet(lead, chained(*rec.s, k, passes, delay, g, {0, 500}));
    }
    rec.s = k;
    if (kf.sameSE == 1) {
        engine::logLine(kWho, "sub-animation " + name + " of keyframe " + std::to_string(k) + " alone");
        rec.go = orderWithEasingSet(lead, chained(k, k, passes, delay, g, {0, 500}));
    }
}

void put(engine::Node& item, const CompiledKeyframe& v, float x, float y) {
    item.x = x, item.y = y;
    item.rotation = v.r, item.xScale = v.xS, item.yScale = v.yS, item.alpha = v.a;
}

// The curve of keyframe k by the order's ease list.
moveCals::Curve curveFor(const EaseList& ease, int k) {
    static const moveCals::Curve inOut = moveCals::curveOf("io"), linear = moveCals::curveOf("l");
    // The list is read by position, and entry k - 1 must also name k, so it has to be filled
    // without gaps from keyframe 1. Past its end the curve is linear; a wrong name or an unknown
    // code gives "io".
    if (ease.empty()) return inOut;
    if (k > static_cast<int>(ease.size())) return linear;
    const auto& [named, code] = ease[k - 1];
    if (named != k) return inOut;
    moveCals::Curve c = moveCals::curveOf(code);
    return c ? c : inOut;
}

// The anchor that puts the item's pivot on the marker.
void anchorOn(engine::Node& item, const engine::Node& marker) {
    // An item without width or height would divide by zero, so it is anchored at its middle. The
    // formula takes the item's x and y as the place of its middle.
    if (width(item) > 0 && height(item) > 0) {
        item.anchorX = 0.5f + (marker.x - item.x) / width(item);
        item.anchorY = 0.5f + (marker.y - item.y) / height(item);
    } else {
        item.anchorX = item.anchorY = 0.5f;
    }
}

// The four hidden rectangles around the marker, then the hidden marker, into the group.
void surround(engine::Group& g, const engine::NodePtr& marker) {
    const float cx = marker->x, cy = marker->y;
    auto rect = [](float x, float y) {
        auto r = engine::newRect(nullptr, x, y, 10, 10);
        r->isVisible = false;
        return r;
    };
    // The four rectangles lie equally far from the marker. As long as the content stays within
    // kGroupReach, they alone set the group's bounds, and anchorChildren finds the middle exactly
    // at the marker.
    auto up = rect(cx, cy - kGroupReach), down = rect(cx, cy + kGroupReach);
    auto left = rect(cx - kGroupReach, cy), right = rect(cx + kGroupReach, cy);
    PivotMarkers& d = marker->ensureExt<PivotMarkers>();
    d.up = up, d.down = down, d.left = left, d.right = right;
    marker->isVisible = false;
    for (const auto& r : {up, down, left, right}) g.insert(r);
    g.insert(marker);
}

// Children anchored with the group at its middle: the group turns and scales
// there. Hidden children count, as the marker rectangles must.
void anchorChildren(engine::Group& g) {
    bool any = false;
    engine::Bounds b;
    for (const engine::NodePtr& c : g.children()) {
        const engine::Bounds cb = c->localBox();
        const engine::Affine m = c->localTransform();
        // All four corners are transformed, because the extremes of a turned child can come from
        // any of them.
        for (engine::Vec2 p : {engine::Vec2{cb.xMin, cb.yMin}, engine::Vec2{cb.xMax, cb.yMin},
                               engine::Vec2{cb.xMin, cb.yMax}, engine::Vec2{cb.xMax, cb.yMax}}) {
            p = m.apply(p);
            if (!any) b = {p.x, p.y, p.x, p.y};
            b.xMin = std::min(b.xMin, p.x), b.yMin = std::min(b.yMin, p.y);
            b.xMax = std::max(b.xMax, p.x), b.yMax = std::max(b.yMax, p.y);
            any = true;
        }
    }
    g.pivot = {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
}

}  // namespace

KeyframeLead* leadOf(engine::Node& lead) {
    KeyframeState* d = lead.ext<KeyframeState>();
    return d ? d->keyframeLead.get() : nullptr;
}

void moveAllMaker(Owner& owner, const KeyframeDesc& desc) {
    owner.aniItems_aff.clear();
    owner.moveAll.clear();
    for (std::size_t gi = 0; gi < desc.size(); ++gi) {
        const int g = static_cast<int>(gi) + 1;
        const GroupDesc& gd = desc[gi];
        // Added even for a group without items, so that index g - 1 means the same group in both
        // tables.
        owner.aniItems_aff.emplace_back();
        owner.moveAll.emplace_back();
        if (gd.items.empty()) continue;
        const engine::NodePtr& lead = gd.items.front();
        KeyframeState& leadData = lead->ensureExt<KeyframeState>();
        // A fresh record drops the marks, the order and the once-only flags of an earlier compile.
        // Pointers obtained from leadOf before this are no longer valid.
        leadData.keyframeLead = std::make_unique<KeyframeLead>();
        KeyframeLead& L = *leadData.keyframeLead;
        for (std::size_t j = 0; j < gd.items.size(); ++j) {
            engine::Node& item = *gd.items[j];
            owner.aniItems_aff[gi].push_back(gd.items[j]);
            if (gd.centers) {
                const engine::NodePtr marker = j < gd.centers->size() ? (*gd.centers)[j] : nullptr;
                if (marker) {
                    anchorOn(item, *marker);
                    marker->isVisible = false;
                } else {
                    item.anchorX = item.anchorY = 0.5f;
                }
            }
            if (gd.touchThis) L.touchThis = gd.touchThis;
            TweenBoxState& d = item.ensureExt<TweenBoxState>();
            // The laid-out place, to which makeMove adds the keyframe's x and y when owner.addXY
            // is true.
            d.firstX = item.x;
            d.firstY = item.y;

            std::vector<CompiledKeyframe> list;
            const std::vector<Keyframe> none;
            const auto& frames = j < gd.keyframes.size() ? gd.keyframes[j] : none;
            double running = 0;
            for (std::size_t ki = 0; ki < frames.size(); ++ki) {
                const Keyframe& kf = frames[ki];
                const int k = static_cast<int>(ki) + 1;
                // A later item without x or y takes the lead's value at the same keyframe. The
                // lead's list is complete by then, as it is pushed at the end of the first round;
                // the lead itself falls back to 0.
                const CompiledKeyframe* first =
                    j > 0 && ki < owner.moveAll[gi].front().size() ? &owner.moveAll[gi].front()[ki] : nullptr;
                CompiledKeyframe c;
                if (kf.t) {
                    // Times become a running sum, and makeMove gets a motion's length back by
                    // subtraction: 200 and 300 are stored as 200 and 500, and 500 - 200 = 300.
                    running += *kf.t;
                    c.t = running;
                }
                c.x = kf.x.value_or(first ? first->x : 0);
                c.y = kf.y.value_or(first ? first->y : 0);
                c.r = kf.r.value_or(0);
                c.xS = kf.xS.value_or(1);
                c.yS = kf.yS.value_or(1);
                c.a = kf.a.value_or(1);
                c.s = kf.s.value_or(0);
                c.ani = kf.ani.value_or("n");
                list.push_back(c);
                // The lead's easing serves the whole group. Each of its keyframes adds an entry,
                // with or without a code, which keeps the positions that curveFor relies on.
                if (j == 0) L.easingSet.emplace_back(k, kf.e.value_or(""));
                if (kf.key) setMarks(L, *kf.key, k, static_cast<int>(frames.size()));
                if (kf.delayAdd) L.delayAdd = kf.delayAdd;
                if (kf.anis) subAni(owner, lead, L, g, k, kf);
            }
            owner.moveAll[gi].push_back(std::move(list));
        }
    }
}

void groupsMake(Owner& owner) {
    GroupSpec& spec = owner.groups;
    for (std::size_t i = 0; i < spec.entries.size(); ++i) {
        if (i >= spec.name.size()) {
            engine::logLine(kWho, "no name for group " + std::to_string(i + 1));
            return;
        }
        auto g = engine::newGroup();
        spec.made[spec.name[i]] = g;
        const engine::NodePtr marker = i < spec.center.size() ? spec.center[i] : nullptr;
        for (const engine::NodePtr& obj : spec.entries[i])
            if (obj) g->insert(obj);
        if (marker) {
            engine::logLine(kWho, "group " + spec.name[i] + " about its marker");
            surround(*g, marker);
        }
        anchorChildren(*g);
        // At the marker; without one, where its content's middle is (nothing moves on the screen).
        g->x = marker ? marker->x : g->pivot.x;
        g->y = marker ? marker->y : g->pivot.y;
    }
}

void findCenter(const std::vector<engine::NodePtr>& items, const std::vector<engine::NodePtr>& markers) {
    for (std::size_t i = 0; i < items.size() && i < markers.size(); ++i)
        if (items[i] && markers[i]) anchorOn(*items[i], *markers[i]);
}

void findCenterGroup(engine::Group& group, const engine::NodePtr& obj, const engine::NodePtr& marker) {
    // Without a marker nothing happens, not even the insertion of obj. With one, the group's x and
    // y are still left to the caller.
    if (!marker) return;
    if (obj) group.insert(obj);
    surround(group, marker);
    anchorChildren(group);
}

// Replaces a running order at once, wherever its motion stands. Setting delayCheck to "start"
// makes the next playing tick of makeMove restart the delay clock and set autoTurn to startAni,
// and autoCount 0 makes the next motion start from the items' present pose.
void valueGet(engine::Node& lead, const RangeOrder& order) {
    KeyframeState& d = lead.ensureExt<KeyframeState>();
    if (!d.keyframeLead) d.keyframeLead = std::make_unique<KeyframeLead>();
    KeyframeLead& L = *d.keyframeLead;
    L.order = order;
    L.status_fAA = order.status_fAA;
    L.autoCount = 0;
    L.autoRepeat = 0;
    L.delayCheck = "start";
}

void valueGet(Owner& owner, int g, const RangeOrder& order) {
    if (g < 1 || g > static_cast<int>(owner.aniItems_aff.size()) || owner.aniItems_aff[g - 1].empty()) {
        engine::logLine(kWho, "no group " + std::to_string(g) + " : " + owner.name);
        return;
    }
    valueGet(*owner.aniItems_aff[g - 1].front(), order);
}

// Changes the compiled table, so it has to follow moveAllMaker. Numbers out of range are ignored,
// and sound 0 silences the keyframe.
void pickSound(MoveAll& moveAll, int g, int j, int k, int sound) {
    if (g < 1 || g > static_cast<int>(moveAll.size())) return;
    auto& items = moveAll[g - 1];
    if (j < 1 || j > static_cast<int>(items.size())) return;
    auto& frames = items[j - 1];
    if (k < 1 || k > static_cast<int>(frames.size())) return;
    frames[k - 1].s = sound;
}

// ---- the player ----

std::string timerName(const Owner& owner) { return "flashAniAutoUpdate_" + owner.name + "_ID"; }

// The first tick runs at once instead of 10 ms later. The timer holds the owner weakly and does
// nothing once it is gone.
void update(Hub& hub, const std::shared_ptr<Owner>& owner, std::optional<int> count) {
    const int n = count.value_or(static_cast<int>(owner->moveAll.size()));
    owner->thisUpdate.clear();
    for (int g = 1; g <= n; ++g) owner->thisUpdate.push_back(g);
    std::weak_ptr<Owner> weak = owner;
    engine::Runtime& rt = hub.rt;
    auto tick = [weak, &rt] {
        auto o = weak.lock();
        if (!o) return;
        // Copied, because a function run by makeMove may change thisUpdate during the loop.
        const std::vector<int> groups = o->thisUpdate;
        for (int g : groups) makeMove(*o, g, rt.now());
    };
    tick();
    hub.timerStash.put(timerName(*owner), rt.timers().every(kTickMs, tick));
}

void makeMove(Owner& owner, int g, double now) {
    if (g < 1 || g > static_cast<int>(owner.aniItems_aff.size()) || owner.aniItems_aff[g - 1].empty()) return;
    const std::vector<engine::NodePtr> items = owner.aniItems_aff[g - 1];  // kept for the tick
    engine::Node& lead = *items.front();
    KeyframeLead* Lp = leadOf(lead);
    if (!Lp) return;
    // L, O and K below refer into records that moveAllMaker rebuilds, so a function called during
    // the tick must not compile this owner again.
    KeyframeLead& L = *Lp;
    RangeOrder& O = L.order;

    // 1. Follow mode.
    if (O.startAni == 0) {
        if (!L.followValues) {
            engine::logLine(kWho, "no followValues");
            return;
        }
        const FollowValues& f = *L.followValues;
        // Each tick closes the share speed of the gap: with speed 0.2, a value of 100 heading for
        // 200 goes to 120, then 136. A missing target leaves the value alone. Only the lead moves,
        // until another order replaces this one.
        auto chase = [&f](float& v, const std::optional<float>& target) { v += f.speed * (target.value_or(v) - v); };
        chase(lead.x, f.x), chase(lead.y, f.y), chase(lead.rotation, f.r);
        chase(lead.xScale, f.xs), chase(lead.yScale, f.ys), chase(lead.alpha, f.a);
        return;
    }
    const int D = O.data;
    if (D < 1 || D > static_cast<int>(owner.moveAll.size()) || owner.moveAll[D - 1].empty()) {
        engine::logLine(kWho, "no keyframes of group " + std::to_string(D) + " : " + owner.name);
        L.status_fAA = "away";
        return;
    }
    const auto& K = owner.moveAll[D - 1];
    const int keyframes = static_cast<int>(K.front().size());
    // D may name another group than g, so the number of lists and items can differ: 5 lists, gapsI
    // 2 and 4 items give min(3, 4) = 3, and the first three items move.
    const int n = std::min(static_cast<int>(K.size()) - O.gapsI, static_cast<int>(items.size()));
    // The lead's list times the whole group. There is no range check here, hence the test of
    // autoTurn before the first use.
    auto T = [&K](int k) { return K.front()[k - 1].t; };
    auto valueOf = [&K](int i, int k) -> const CompiledKeyframe* {
        return i < static_cast<int>(K.size()) && k >= 1 && k <= static_cast<int>(K[i].size()) ? &K[i][k - 1] : nullptr;
    };
    // Keyframe 1 at its laid-out place (reset, place mode).
    auto putAtFirst = [&] {
        for (int i = 0; i < n; ++i) {
            const CompiledKeyframe* v = valueOf(i, 1);
            if (!v) continue;
            engine::Node& item = *items[i];
            const TweenBoxState* d = item.ext<TweenBoxState>();
            float x = item.x, y = item.y;
            // addXY has three states: unset keeps the item where it is and changes only turn,
            // scales and alpha, false takes the keyframe's coordinates, and true adds the laid-out
            // place to them.
            if (owner.addXY) {
                x = v->x + O.gapsX + (*owner.addXY && d && d->firstX ? *d->firstX : 0);
                y = v->y + O.gapsY + (*owner.addXY && d && d->firstY ? *d->firstY : 0);
            }
            put(item, *v, x, y);
        }
    };

    // 2. Place mode.
    if (O.startAni == -1) {
        putAtFirst();
        O.startAni = 1;
        return;
    }
    // 3. Reset.
    if (O.resetPosi) {
        putAtFirst();
        O.resetPosi = false;
        L.status_fAA = "away";
        return;
    }
    // 4. Unticked group.
    if (!L.status_fAA) {
        L.status_fAA = "away";
        O.startAni = O.endAni = L.autoTurn = 1;
        L.beganT = 0;
    }
    // 5. Status and delay.
    if (*L.status_fAA == "away") return;
    if (L.holdMove_fAA) {
        L.holdMove_fAA = false;
        return;
    }
    if (*L.status_fAA == "play") {
        if (L.delayCheck == "start") {
            L.delayStartTime = now;
            L.autoTurn = O.startAni;
            L.delayCheck = "done";
        }
        if (now - L.delayStartTime < O.delay) {
            // Tells step 8 to restart the motion clock once the delay is over; otherwise the
            // waiting would count as motion time.
            L.delayBeganT = "checked";
            return;
        }
    }
    if (L.autoTurn < 1 || L.autoTurn > keyframes) {
        engine::logLine(kWho, "no keyframe " + std::to_string(L.autoTurn) + " in group " + std::to_string(D));
        L.status_fAA = "away";
        return;
    }
    // 6. Direct keyframe: put at once; it counts as a pass begun when it opens the range.
    if (T(L.autoTurn) == 0) {
        for (int i = 0; i < n; ++i)
            if (const CompiledKeyframe* v = valueOf(i, L.autoTurn)) put(*items[i], *v, v->x + O.gapsX, v->y + O.gapsY);
        if (L.autoTurn == O.startAni) ++L.autoRepeat;
        ++L.autoTurn;
        L.autoCount = 0;
        L.holdMove_fAA = true;
        return;
    }
    // 7. Duration of the motion into k.
    auto duration = [&](int k) {
        if (k == O.moveT.first) return O.moveT.second;
        return k > 1 ? T(k) - T(k - 1) : T(1);
    };
    double d = duration(L.autoTurn);
    // 8. Clock start.
    if (L.autoCount == 0 || L.delayBeganT == "checked") {
        L.gapT = 0;
        L.beganT = now;
        L.delayBeganT = "done";
    }
    // 9. Motion end.
    if (!L.autoCount) {
        L.autoCount = 0;
        L.beganT = now;
        L.gapT = 0;
    } else if (d < L.gapT) {
        const int k = L.autoTurn;
        // Step 10 subtracts the pause while the motion lasts. The next motion takes a new beganT,
        // so a pause carried over would be deducted from time it does not belong to.
        if (owner.pausedTime > 0) owner.pausedTime = 0;
        // The keyframe's function runs in the last pass only, or in every pass of an endless
        // range.
        if (O.howRepeat == L.autoRepeat || O.howRepeat == 0) {
            const auto& F = owner.moveAllFuncs;
            if (D <= static_cast<int>(F.size()) && k <= static_cast<int>(F[D - 1].size()))
                if (std::function<void()> f = F[D - 1][k - 1]) f();
        }
        // The function may have written a new order, and O shows it here already. After a touch
        // range 9 to 12 it can order 5 to 8 without end: 12 >= 8 holds, howRepeat 0 does not stop,
        // and autoTurn becomes 4, then 5.
        if (k >= O.endAni) {
            if (O.howRepeat != 0 && O.howRepeat == L.autoRepeat) {
                L.status_fAA = "away";
                return;
            }
            L.autoTurn = O.startAni - 1;
        }
        ++L.autoTurn;
        L.autoCount = 0;
        L.beganT = now;
        L.gapT = 0;
        if (L.autoTurn < 1 || L.autoTurn > keyframes) {
            engine::logLine(kWho, "past the last keyframe of group " + std::to_string(D));
            L.status_fAA = "away";
            return;
        }
        d = duration(L.autoTurn);
    }
    // 10. Elapsed time.
    L.autoCount = *L.autoCount + 1;
    // With 300 ms since beganT and a pausedTime of 120, the motion stands at 180 ms.
    L.gapT = now - (L.beganT + owner.pausedTime);
    if (L.gapT > d + kLateTick) {
        L.gapT = d;
        L.beganT = now;
    }
    // 11. Items. A direct keyframe next gets its first-tick work (sound, `ani`,
    // `resetting`) now; the next tick puts it in place.
    const int k = L.autoTurn;
    const bool direct = T(k) == 0;
    const moveCals::Curve curve = curveFor(O.ease, k);
    for (int i = 0; i < n; ++i) {
        const CompiledKeyframe* v = valueOf(i, k);
        if (!v) continue;
        engine::Node& item = *items[i];
        KeyframeState& pdKey = item.ensureExt<KeyframeState>();
        TweenBoxState& pdTween = item.ensureExt<TweenBoxState>();
        KeyframeMotion& m = pdKey.keyframeMotion;
        if (*L.autoCount == 1) {
            // A pass opening with a direct keyframe is counted when it is put (step 6).
            if (i == 0 && k == O.startAni && !direct) ++L.autoRepeat;
            // offX is the way from the anchor back to the middle. An item 200 wide, laid out at x
            // = 300 with anchorX 0.75, has offX = -50, so a range from keyframe 1 starts at 350,
            // the anchor's place. With addXY true, a keyframe x of 0 also ends at 0 + 300 + 50 =
            // 350, and the item does not jump. Ranges that start later take item.x as it stands.
            const float w = width(item), h = height(item);
            const float offX = w * (0.5f - item.anchorX), offY = h * (0.5f - item.anchorY);
            m.startX = O.startAni == 1 ? item.x - offX : item.x;
            m.startY = O.startAni == 1 ? item.y - offY : item.y;
            m.startR = item.rotation, m.startXS = item.xScale, m.startYS = item.yScale, m.startA = item.alpha;
            // Runs after the start values are stored and before the differences are taken, so a
            // hook that moves the item does not shift where the motion ends.
            if (auto f = m.resetting) f(item);
            if (owner.addXY.value_or(false)) {
                m.destinX = v->x + O.gapsX - m.startX + pdTween.firstX.value_or(0) - offX;
                m.destinY = v->y + O.gapsY - m.startY + pdTween.firstY.value_or(0) - offY;
            } else {
                m.destinX = v->x + O.gapsX - m.startX;
                m.destinY = v->y + O.gapsY - m.startY;
            }
            // The destin values are changes, not end values, because ease takes a start and a
            // change: turning from 30 to 90 stores 60.
            m.destinR = v->r - m.startR, m.destinXS = v->xS - m.startXS;
            m.destinYS = v->yS - m.startYS, m.destinA = v->a - m.startA;
            if (v->s != 0 && owner.makeSound) owner.makeSound(v->s);
            if (v->ani != "n" && owner.makeAni && D <= static_cast<int>(owner.aniItems_aff.size()) &&
                i < static_cast<int>(owner.aniItems_aff[D - 1].size()))
                owner.makeAni(*owner.aniItems_aff[D - 1][i], v->ani);
        }
        if (direct) continue;  // at elapsed time 0 the items keep their start values
        if (T(k) == kHoldTime) {
            put(item, *v, v->x + O.gapsX, v->y + O.gapsY);
            continue;
        }
        // At the measured elapsed time: a motion's last tick lies past its end, by up to one tick
        // (a later tick closes the motion at its end values).
        const double t = L.gapT;
        // A motion of length 0 goes straight to its end value, which avoids dividing by d.
        auto at = [&](float b, float c) { return static_cast<float>(d > 0 ? moveCals::ease(curve, t, b, c, d) : b + c); };
        item.x = at(m.startX, m.destinX);
        item.y = at(m.startY, m.destinY);
        item.rotation = at(m.startR, m.destinR);
        item.xScale = at(m.startXS, m.destinXS);
        item.yScale = at(m.startYS, m.destinYS);
        item.alpha = at(m.startA, m.destinA);
    }
}

// Call this after moveAllMaker, whose marks it reads. makeMove looks for the functions in
// owner.moveAllFuncs, so the returned table takes effect only once it is stored there.
MoveAllFuncs moveAllFuncsMaker(const std::shared_ptr<Owner>& owner, const KeyframeDesc& desc) {
    MoveAllFuncs F(desc.size());
    for (std::size_t gi = 0; gi < desc.size(); ++gi) {
        const int g = static_cast<int>(gi) + 1;
        std::size_t longest = 0;
        for (const auto& frames : desc[gi].keyframes) longest = std::max(longest, frames.size());
        F[gi].resize(longest);
        if (desc[gi].items.empty()) continue;
        const engine::NodePtr lead = desc[gi].items.front();
        KeyframeLead* L = leadOf(*lead);
        if (!L) continue;
        // Gives null for a missing mark or one below 1, as when "repeat" stands on keyframe 1 and
        // stream_e is 0. The pointer holds only until the next call, since a resize may move the
        // functions.
        auto slot = [&F, gi](std::optional<int> k) -> std::function<void()>* {
            if (!k || *k < 1) return nullptr;
            if (static_cast<std::size_t>(*k) > F[gi].size()) F[gi].resize(*k);
            return &F[gi][*k - 1];
        };
        const auto repeat_s = L->mark("repeat_s"), repeat_e = L->mark("repeat_e"), stream_e = L->mark("stream_e");
        // The end of the stream starts the repeat range, which with passes 0 runs until another
        // order replaces it.
        if (repeat_s && !L->repeatFuncDone) {
            L->repeatFuncDone = true;
            if (auto* f = slot(stream_e))
                *f = orderWithEasingSet(lead, chained(*repeat_s, repeat_e.value_or(*repeat_s), 0, kRangeDelay, g, {1, 10}));
        }
        const auto touch_s = L->mark("touch_s"), touch_e = L->mark("touch_e");
        if (touch_s && touch_e && !L->touchFuncDone) {
            L->touchFuncDone = true;
            // A copy of the function at the stream's end, so that the group falls back into its
            // repeat range when the touch range is over.
            std::function<void()> back = repeat_s && slot(stream_e) ? *slot(stream_e) : std::function<void()>{};
            std::weak_ptr<engine::Node> weakLead = lead;
            if (auto* f = slot(touch_e)) {
                *f = [back, weakLead] {
                    if (back) back();
                    auto l = weakLead.lock();
                    if (KeyframeLead* lp = l ? leadOf(*l) : nullptr)
                        if (auto after = lp->addFuncs) after();
                };
            }
            // valueGet replaces the order at once, so a tap breaks into the repeat range even in
            // mid-motion. The touchFuncDone flag keeps a second call from adding the listeners
            // again.
            auto touchOrder = orderWithEasingSet(lead, chained(*touch_s, *touch_e, 1, kRangeDelay, g, {1, 10}));
            const auto touch_s_l = L->mark("touch_s_l");
            if (touch_s_l) {
                auto second =
                    orderWithEasingSet(lead, chained(*touch_s_l, L->mark("touch_e_l").value_or(*touch_s_l), 1,
                                                     kRangeDelay, g, {1, 10}));
                lead->addTapListener([second](const engine::TapEvent&) {
                    second();
                    return true;
                });
            }
            engine::NodePtr tapped = L->touchThis.lock();
            (tapped ? tapped : lead)->addTapListener([touchOrder](const engine::TapEvent&) {
                touchOrder();
                return true;
            });
        }
    }
    (void)owner;
    return F;
}

void getMove(Owner& owner, int g, int first, int last, const MoveOptions& o, const EaseList* eases) {
    if (!owner.addXY) return;
    if (g < 1 || g > static_cast<int>(owner.aniItems_aff.size()) || owner.aniItems_aff[g - 1].empty()) return;
    engine::Node& lead = *owner.aniItems_aff[g - 1].front();
    KeyframeLead* L = leadOf(lead);
    if (!L) return;
    RangeOrder order;
    order.startAni = first, order.endAni = last, order.howRepeat = o.howRepeat;
    order.delay = L->delayAdd.value_or(kRangeDelay);
    order.gapsI = o.gapsI, order.gapsX = o.gapsX, order.gapsY = o.gapsY;
    // A data value of 0 stands for the group's own keyframes.
    order.data = o.data ? o.data : g;
    order.moveT = {0, 500};
    if (*owner.addXY) {
        order.ease = L->easingSet;
    } else {
        // Filled from keyframe 1 even if first is higher, because curveFor reads by position. With
        // eases naming only keyframe 3 as "oba" and last 4, the codes are l, l, oba, l; without
        // eases each is "oba".
        for (int k = 1; k <= last; ++k) {
            std::string code = eases ? "l" : "oba";
            if (eases)
                for (const auto& [named, c] : *eases)
                    if (named == k) code = c;
            order.ease.emplace_back(k, code);
        }
    }
    valueGet(lead, order);
}

// Plays each group's opening range. A "stream" mark without a later "repeat" has no stream_e and
// plays one keyframe; a group without the mark plays keyframe 1.
void getMoveAuto(Owner& owner) {
    for (std::size_t gi = 0; gi < owner.aniItems_aff.size(); ++gi) {
        if (owner.aniItems_aff[gi].empty()) continue;
        const int g = static_cast<int>(gi) + 1;
        KeyframeLead* L = leadOf(*owner.aniItems_aff[gi].front());
        const auto s = L ? L->mark("stream_s") : std::nullopt;
        if (s) getMove(owner, g, *s, L->mark("stream_e").value_or(*s));
        else getMove(owner, g, 1, 1);
    }
}

void putItems(Owner& owner, const std::vector<PutItem>* list) {
    // resetPosi makes the next tick put the items at keyframe 1 and end the order, before any
    // delay or motion is looked at. Without a list the groups come from thisUpdate, so update must
    // have run first.
    auto order = [](int data, int gapsI, float gapsX, float gapsY) {
        RangeOrder o;
        o.resetPosi = true;
        o.delay = kRangeDelay;
        o.gapsI = gapsI, o.gapsX = gapsX, o.gapsY = gapsY;
        o.data = data;
        o.moveT = {1, 10};
        o.ease = {{1, "l"}};
        return o;
    };
    if (list) {
        for (std::size_t i = 0; i < list->size(); ++i) {
            const PutItem& p = (*list)[i];
            valueGet(owner, static_cast<int>(i) + 1, order(p.data, p.gapsI, p.gapsX, p.gapsY));
        }
        return;
    }
    for (int g : owner.thisUpdate) valueGet(owner, g, order(g, 0, 0, 0));
}

void handOverMainAniGo(Owner& owner, const std::string& name) {
    for (std::size_t gi = 0; gi < owner.aniItems_aff.size(); ++gi) {
        if (owner.aniItems_aff[gi].empty()) continue;
        KeyframeLead* L = leadOf(*owner.aniItems_aff[gi].front());
        if (!L) continue;
        auto it = L->anis.find(name);
        // A name whose range was opened but never given a go has nothing to play, so the group
        // keeps its present order.
        if (it == L->anis.end() || !it->second.go) continue;
        engine::logLine(kWho, "group " + std::to_string(gi + 1) + " plays " + name);
        auto go = it->second.go;
        go();
    }
}

}  // namespace fablorin::flashAniAuto
