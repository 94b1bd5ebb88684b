/*
 * Turns the place of a dragged handle on one axis into targets for follower nodes, by blending two
 * neighbouring cuts of a table. ani_init sets the followers to their first cut and
 * follow_data_read builds the padded tables, which must exist before a drag can blend. A drag then
 * runs drag_began, drag_move for its moves and drag_end. They share one Scrub and write forces or
 * corner offsets into the StepAnimatorState of the nodes, without setting a position themselves.
 */
#include "kelpmorBase/activities/rubPaper.h"

#include <algorithm>
#include <cmath>

#include "kelpmorBase/animation/flashAniAutoTarget.h"
#include "kelpmorBase/animation/stepAnimator.h"
#include "kelpmorBase/services/transitionBox_target.h"

namespace fablorin::rubPaper {

namespace {

constexpr double kFollowSpeed = 0.1;

bool onX(const Scrub& s) { return s.drag_way == "X"; }

// The handle's place on its axis and its rest place there.
float place(const Scrub& s, const engine::Node& h) { return onX(s) ? h.x : h.y; }
// Falls back to the present place when no first place was recorded, which makes the handle count
// as being at rest.
float rest(const Scrub& s, engine::Node& h) {
    const TweenBoxState& d = h.ensureExt<TweenBoxState>();
    return onX(s) ? d.firstX.value_or(h.x) : d.firstY.value_or(h.y);
}

// Rest corners 1 to 4 (left top, left bottom, right bottom, right top) as x, y pairs.
Corners restCorners(engine::Node& f) {
    // A box of 100 by 80 centred on 300, 200 gives 250, 160, 250, 240, 350, 240, 350, 160.
    const TweenBoxState& d = f.ensureExt<TweenBoxState>();
    const engine::Bounds box = f.localBox();
    const float x = d.firstX.value_or(f.x), y = d.firstY.value_or(f.y);
    const float w = box.width() / 2, h = box.height() / 2;
    return {x - w, y - h, x - w, y + h, x + w, y + h, x + w, y - h};
}

// Follower i's corner offsets at cut k (1..n) of the table.
Corners cornerOffsets(const Scrub& s, std::size_t i, int k, const Corners& restAt) {
    Corners out{};
    for (int c = 0; c < 4; ++c) {
        // Each follower takes four rows, one per corner, so follower 2 starts at row 8. A missing
        // row or cut leaves the offset at zero, which is the corner's rest place.
        const std::size_t row = 4 * i + static_cast<std::size_t>(c);
        if (row >= s.follow_data.size() || k < 1 || k > static_cast<int>(s.follow_data[row].size())) continue;
        const Cut& cut = s.follow_data[row][k - 1];
        out[2 * c] = cut[0] - restAt[2 * c];
        out[2 * c + 1] = cut[1] - restAt[2 * c + 1];
    }
    return out;
}

void setForce(StepAnimatorState& d, const Cut& c) {
    d.forceX = c[0], d.forceY = c[1], d.forceR = c[2], d.forceXS = c[3], d.forceYS = c[4], d.forceA = c[5];
}

std::size_t followers(const Scrub& s) {
    // A corner follower counts only with all four of its rows: nine rows serve two followers.
    return s.corners ? std::min(s.follow_group.size(), s.follow_data.size() / 4)
                     : std::min(s.follow_group.size(), s.follow_data.size());
}

void moveFollow(Scrub& s, std::size_t i) {
    const int j = s.nowCut, m = s.willCut, n = s.cuts();
    // The padded tables have n + 2 entries, so 0 and n + 1 are valid here; a handle dragged
    // farther out leaves the followers' targets as they were.
    if (j < 0 || j > n + 1 || m < 0 || m > n + 1) return;
    const float t = s.ratio;
    StepAnimatorState& d = s.follow_group[i]->ensureExt<StepAnimatorState>();
    if (!s.corners) {
        if (i >= s.plainCuts.size() || s.plainCuts[i].empty()) return;
        const Cut& a = s.plainCuts[i][j];
        const Cut& b = s.plainCuts[i][m];
        Cut c{};
        // At a ratio of 0.25, values of 100 and 200 give 125.
        for (int k = 0; k < 6; ++k) c[k] = a[k] + (b[k] - a[k]) * t;
        setForce(d, c);
    } else {
        if (i >= s.cornerCuts.size() || s.cornerCuts[i].empty()) return;
        const Corners& a = s.cornerCuts[i][j];
        const Corners& b = s.cornerCuts[i][m];
        for (int k = 0; k < 8; ++k) d.smoothCorners[k] = a[k] + (b[k] - a[k]) * t;
    }
}

}  // namespace

void ani_init(flashAniAutoTarget& animator, Scrub& s, const std::vector<engine::Node*>& markers) {
    for (std::size_t i = 0; i < followers(s); ++i) {
        engine::Node& f = *s.follow_group[i];
        AnimatorInit o;
        if (!s.corners && !s.follow_data[i].empty()) {
            const Cut& c = s.follow_data[i].front();
            o.set = AnimatorSet{};
            o.set->addXY = 0;
            o.set->x = c[0], o.set->y = c[1], o.set->r = c[2], o.set->xs = c[3], o.set->ys = c[4], o.set->a = c[5];
        }
        if (i < markers.size()) o.center = markers[i];
        animator.init(f, o);
        animator.follow(f);
        StepAnimatorState& d = f.ensureExt<StepAnimatorState>();
        // Set after init and follow, so these values have the last word over what the two calls
        // leave in the state.
        d.status = AnimatorStatus::Force;
        d.addXY = false;
        d.moreXY = s.corners;
        if (!s.corners) {
            if (!s.follow_data[i].empty()) setForce(d, s.follow_data[i].front());
        } else {
            d.smoothCorners = cornerOffsets(s, i, 1, restCorners(f));
            d.followCorners = true;  // the corners go where the scrubber points them
        }
        d.speed_force = kFollowSpeed;
        d.swipeSpeed = static_cast<float>(kFollowSpeed);
    }
}

// Builds follower i's table with the real cuts at 1 to n and copies of the end cuts at 0 and n +
// 1, so a blend just past either end holds still. Three cuts give five entries. A plain follower's
// row must hold at least cuts() entries. Corner offsets are taken from the rest place, so they
// need a rebuild if that changes.
void follow_data_read(Scrub& s, std::size_t i) {
    const int n = s.cuts();
    if (i >= s.follow_group.size() || n == 0) return;
    if (!s.corners) {
        if (s.plainCuts.size() <= i) s.plainCuts.resize(i + 1);
        auto& cuts = s.plainCuts[i];
        cuts.assign(static_cast<std::size_t>(n) + 2, Cut{});
        for (int k = 1; k <= n; ++k) cuts[k] = s.follow_data[i][k - 1];
        cuts[0] = cuts[1];
        cuts[n + 1] = cuts[n];
        return;
    }
    if (s.cornerCuts.size() <= i) s.cornerCuts.resize(i + 1);
    auto& cuts = s.cornerCuts[i];
    cuts.assign(static_cast<std::size_t>(n) + 2, Corners{});
    const Corners restAt = restCorners(*s.follow_group[i]);
    for (int k = 1; k <= n; ++k) cuts[k] = cornerOffsets(s, i, k, restAt);
    cuts[0] = cuts[1];
    cuts[n + 1] = cuts[n];
}

void drag_began(Scrub& s) {
    auto h = s.handle.lock();
    if (!h) return;
    // moveGap is where the followers were last updated and scrollStart where the handle was last
    // seen; drag_move measures from both.
    s.moveGap = place(s, *h);
    s.scrollStart = place(s, *h);
    s.ratio_autoMoveAvail = 0.1f;
}

// Returns true only when the direction has changed, and leaves the followers alone on that call.
bool drag_move(Scrub& s) {
    auto h = s.handle.lock();
    // The ladder is the handle's travel per cut and the divisor below, so zero must not pass.
    if (!h || s.drag_ladder <= 0) return false;
    const float p = place(s, *h);
    // On X, with a rest of 500, a ladder of 100 and the handle at 270, q is 2.3: cut 3, with a
    // share of 0.3 toward cut 4.
    const float q = (rest(s, *h) - p) / s.drag_ladder;
    const float whole = std::floor(q);
    const float f = q - whole;
    // The cut the handle is on (at a whole step, that cut itself) and the share toward the next.
    s.nowCut = static_cast<int>(whole) + 1;
    if (!onX(s)) s.nowCut = static_cast<int>(static_cast<float>(s.nowCut) * s.reverseGet);
    s.ratio = f;
    // Going back, the same place is counted from the other side: 2.3 becomes cut 4 with a share of
    // 0.7 toward cut 3, so the blend does not jump.
    if (s.scrollWay_now == "down") {
        s.nowCut += 1;
        s.ratio = 1 - f;
    }
    const float step = onX(s) ? 1 : s.reverseGet;
    const float moved = s.scrollStart - p;
    s.scrollGap = std::fabs(moved);
    if (moved > 0) {
        s.scrollWay_now = "up";
        s.willCut = s.nowCut + static_cast<int>(step);
        s.scrollStart = p;
    } else if (moved < 0) {
        s.scrollWay_now = "down";
        s.willCut = s.nowCut - static_cast<int>(step);
        s.scrollStart = p;
    }
    // On a turn, nowCut was still worked out for the old direction while willCut is for the new
    // one, so blending waits for the next call.
    if (s.scrollWay_before != s.scrollWay_now) {
        s.scrollWay_before = s.scrollWay_now;
        return true;
    }
    // moveGap advances only with an update, so small moves in one direction add up until they
    // reach the threshold.
    if (std::fabs(s.moveGap - p) >= kDragStable) {
        for (std::size_t i = 0; i < followers(s); ++i) moveFollow(s, i);
        s.moveGap = p;
    }
    return false;
}

// With the share at 0.3 and the limit at 0.1 the drag finishes on willCut; at 0.05 it falls back
// to nowCut.
void drag_end(Scrub& s) { drag_end_follow(s, s.ratio > s.ratio_autoMoveAvail ? s.willCut : s.nowCut); }

void drag_end_follow(Scrub& s, int k) {
    const int n = s.cuts();
    if (n == 0) return;
    // A handle released past either end can give 0, n + 1 or beyond, which settles on the nearest
    // real cut.
    k = std::clamp(k, 1, n);
    for (std::size_t i = 0; i < followers(s); ++i) {
        StepAnimatorState& d = s.follow_group[i]->ensureExt<StepAnimatorState>();
        // The raw rows count from 0, hence k - 1, while the padded corner table is indexed by k
        // itself.
        if (!s.corners) setForce(d, s.follow_data[i][k - 1]);
        else if (i < s.cornerCuts.size() && !s.cornerCuts[i].empty()) d.smoothCorners = s.cornerCuts[i][k];
    }
    if (auto h = s.handle.lock()) {
        StepAnimatorState& dAnim = h->ensureExt<StepAnimatorState>();
        TweenBoxState& dTween = h->ensureExt<TweenBoxState>();
        // The handle is sent to the exact place of the chosen cut: on X, cut 3 with a ladder of
        // 100 lies 200 before rest, where drag_move reads q as 2.
        const float to = -(static_cast<float>(k) - 1) * s.drag_ladder;
        if (onX(s)) dAnim.forceX = dTween.firstX.value_or(h->x) + to;
        else dAnim.forceY = dTween.firstY.value_or(h->y) + to;
    }
}

}  // namespace fablorin::rubPaper
