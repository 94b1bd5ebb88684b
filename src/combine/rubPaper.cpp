/*
 * Turns a handle node into the drag control of a keyframe scrubber. A touch goes from the handle
 * to the page's aniTouch; the force callbacks that planet_drag stores in the handle's
 * AniTouchState aim a spring at the finger and run the drag hooks, which work on the shared scrub.
 * ani_init brings followers and handle to the starting cut. The hooks keep references to vars and
 * funcs, so both must stay in place while a hook or the handle's listener can still run.
 */
#include "combine/rubPaper.h"

#include "kelpmorBase/animation/flashAniAutoTarget.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/animation/aniTouchData.h"
#include "kelpmorBase/animation/stepAnimator.h"
#include "kelpmorBase/services/transitionBox_target.h"
#include "kelpmorBase/page/dragHelpers.h"

namespace fablorin::combine::rubPaper {

namespace {

constexpr float kPinned = 0.1f;  // a limit of 0 means none: an axis is pinned 0.1 px wide
constexpr double kDragDelay = 30;
constexpr double kDragSpeed = 0.3;

// The handle's x and y are in its parent's content space, so the touch must be converted there
// before the two can be subtracted.
engine::Vec2 touchIn(const engine::Node& object, const engine::TouchEvent& e) {
    if (const engine::Group* parent = object.parent()) return parent->contentToLocal({e.x, e.y});
    return {e.x, e.y};
}

}  // namespace

void move(Hub&, PageVars& vars, PageFuncs& funcs, const std::shared_ptr<flashAniAutoTarget>& animator,
          const std::shared_ptr<engine::Node>& handle, const std::shared_ptr<fablorin::rubPaper::Scrub>& scrub) {
    namespace rp = fablorin::rubPaper;
    scrub->handle = handle;
    animator->init(*handle);
    animator->follow(*handle);

    std::weak_ptr<rp::Scrub> weakScrub = scrub;
    std::weak_ptr<flashAniAutoTarget> weakAnimator = animator;
    // These three own the scrub and keep it alive as long as funcs holds them; the later hooks
    // hold weak pointers and skip whatever is gone.
    funcs.drag_began = [scrub] { rp::drag_began(*scrub); };
    funcs.drag_move = [scrub] { return rp::drag_move(*scrub); };
    funcs.drag_end = [scrub] { rp::drag_end(*scrub); };

    funcs.planet_drag = [&funcs, weakScrub, weakAnimator] {
        auto s = weakScrub.lock();
        auto h = s ? s->handle.lock() : nullptr;
        if (!h) return;
        AniTouchState& d = h->ensureExt<AniTouchState>();
        d.touchAvail = true;
        d.forceBegan = [&funcs, weakScrub](engine::Node& self, const engine::TouchEvent& e) {
            auto sc = weakScrub.lock();
            if (!sc) return;
            StepAnimatorState& hdAnim = self.ensureExt<StepAnimatorState>();
            DragItemState& hdDrag = self.ensureExt<DragItemState>();
            hdAnim.status = AnimatorStatus::Away;
            const engine::Vec2 p = touchIn(self, e);
            // Stores the grip offset so the handle does not jump under the finger: handle at x 500
            // and touch at 520 give -20, and a move to 480 then aims at 460.
            hdDrag.forceStartX = self.x - p.x;
            hdDrag.forceStartY = self.y - p.y;
            hdAnim.blockR = hdAnim.blockA = hdAnim.blockXS = hdAnim.blockYS = true;
            // Travel runs towards negative x or y, one ladder per step, with one pixel per step
            // the other way: a ladder of 300 and 2 steps allow 600 px left and 2 px right.
            const float reach = sc->drag_ladder * static_cast<float>(sc->howManyStep);
            const auto back = static_cast<float>(sc->howManyStep);
            if (sc->drag_way == "X") {
                hdAnim.leftSpace = reach, hdAnim.rightSpace = back, hdAnim.topSpace = kPinned, hdAnim.bottomSpace = kPinned;
            } else {
                hdAnim.leftSpace = kPinned, hdAnim.rightSpace = kPinned, hdAnim.topSpace = reach, hdAnim.bottomSpace = back;
            }
            hdAnim.target_forceX = p.x + hdDrag.forceStartX;
            hdAnim.target_forceY = p.y + hdDrag.forceStartY;
            if (auto f = funcs.drag_began) f();
        };
        d.forceMove = [&funcs, weakAnimator](engine::Node& self, const engine::TouchEvent& e) {
            StepAnimatorState& hdAnim = self.ensureExt<StepAnimatorState>();
            DragItemState& hdDrag = self.ensureExt<DragItemState>();
            const engine::Vec2 p = touchIn(self, e);
            hdAnim.status = AnimatorStatus::Force;
            if (auto a = weakAnimator.lock()) {
                ForceOptions o;
                o.delay = kDragDelay;
                o.speed = kDragSpeed;
                o.x = p.x + hdDrag.forceStartX;
                o.y = p.y + hdDrag.forceStartY;
                a->forceCont(self, e, o);
            }
            if (auto f = funcs.drag_move) f();
        };
        d.forceEnd = [&funcs](engine::Node&, const engine::TouchEvent&) {
            if (auto f = funcs.drag_end) f();
        };
    };

    funcs.ani_init = [weakScrub, weakAnimator](engine::Node&) {
        auto s = weakScrub.lock();
        auto a = weakAnimator.lock();
        auto h = s ? s->handle.lock() : nullptr;
        if (!s || !a || !h) return;
        rp::ani_init(*a, *s);
        for (std::size_t i = 0; i < s->follow_group.size(); ++i) rp::follow_data_read(*s, i);
        if (!s->corners) return;
        // Cuts count from 1. A step of 0 with a ladder of 300 would put the handle at +300.1,
        // outside the travel.
        if (s->step < 1) s->step = 1;
        for (std::size_t i = 0; i < s->follow_group.size() && i < s->cornerCuts.size(); ++i) {
            if (s->cornerCuts[i].size() <= static_cast<std::size_t>(s->step)) continue;
            const Corners& at = s->cornerCuts[i][s->step];
            StepAnimatorState& fd = s->follow_group[i]->ensureExt<StepAnimatorState>();
            fd.smoothCorners = at;
            if (auto* shape = dynamic_cast<engine::Shape*>(s->follow_group[i].get()))
                shape->path = {at[0], at[1], at[2], at[3], at[4], at[5], at[6], at[7]};
        }
        // 0.1 px short of the cut, never on a whole step.
        const TweenBoxState& hd = h->ensureExt<TweenBoxState>();
        // Step 2 with a ladder of 300 gives -299.9, measured from the recorded first place, or
        // from the current one if none was recorded.
        const float to = -s->drag_ladder * static_cast<float>(s->step - 1) + kPinned;
        if (s->drag_way == "X") h->x = hd.firstX.value_or(h->x) + to;
        else h->y = hd.firstY.value_or(h->y) + to;
    };

    funcs.dragBack_auto = [&vars, weakScrub, weakAnimator] {
        auto s = weakScrub.lock();
        auto a = weakAnimator.lock();
        auto h = s ? s->handle.lock() : nullptr;
        // ani_drag is read when the hook runs, so the page may set it after move; without one
        // nothing plays.
        if (a && h && vars.ani_drag) a->readyGo(*h, vars.ani_drag, "go");
    };

    handle->ensureExt<AniTouchState>().haveAni = true;
    // Looks aniTouch up at each touch, so the page can install it later; until then the answer is
    // true.
    handle->addTouchListener([&funcs](const engine::TouchEvent& e) { return funcs.aniTouch ? funcs.aniTouch(e) : true; });
}

}  // namespace fablorin::combine::rubPaper
