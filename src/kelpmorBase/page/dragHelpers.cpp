/*
 * Turns finger movement into goals for the step animator and builds a matching exercise on top of
 * that. The player drags a cover; a 10 ms tick copies the cover's displacement to its box and text
 * group. The release first sets home as the goal, then the answer check may redirect it to the
 * target. Covers must be made, and their first positions noted, before they are prepared, followed
 * or shifted, because the tick measures from those positions.
 */
#include "kelpmorBase/page/dragHelpers.h"

#include <cmath>
#include <string>

#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/animation/aniTouchData.h"
#include "kelpmorBase/services/transitionBox_target.h"
#include "kelpmorBase/page/commonFuncs_pageHelpers.h"
#include "kelpmorBase/page/commonFuncs_touch.h"
#include "kelpmorBase/animation/stepAnimator.h"
#include "platform/Log.h"

namespace fablorin::commonFuncs {

namespace {

constexpr double kFollowTickMs = 10;

// The touch point in the space the object's position is in.
engine::Vec2 touchIn(const engine::Node& object, const engine::TouchEvent& e) {
    // The grab offset is added to the object's own x and y, so the touch has to be in the parent's
    // space; an object without a parent uses the event's coordinates unchanged.
    if (const engine::Group* parent = object.parent()) return parent->contentToLocal({e.x, e.y});
    return {e.x, e.y};
}

// The absolute scale keeps the size positive for a mirrored object with negative xScale.
float width(const engine::Node& n) { return n.localBox().width() * std::fabs(n.xScale); }
float height(const engine::Node& n) { return n.localBox().height() * std::fabs(n.yScale); }

// Stores the reference point the follow tick measures from. Calling it again after the node has
// moved would shift that reference and with it everything that follows.
void noteFirst(engine::Node& n) {
    DragItemState& d = n.ensureExt<DragItemState>();
    d.follow_firstX = n.x;
    d.follow_firstY = n.y;
}

}  // namespace

void planet_drag(const std::shared_ptr<StepAnimator>& animator, engine::Node& object) {
    AniTouchState& d = object.ensureExt<AniTouchState>();
    d.touchAvail = true;
    d.forceBegan = [](engine::Node& self, const engine::TouchEvent& e) {
        StepAnimatorState& sAnim = self.ensureExt<StepAnimatorState>();
        DragItemState& sDrag = self.ensureExt<DragItemState>();
        const engine::Vec2 p = touchIn(self, e);
        sAnim.status = AnimatorStatus::Away;
        // Object at x 200 and touch at 230 give an offset of -30; a later move to 300 sets the
        // goal to 270. At the press itself the goal equals the object's own position, so grabbing
        // causes no jump.
        sDrag.forceStartX = self.x - p.x;
        sDrag.forceStartY = self.y - p.y;
        sAnim.blockR = sAnim.blockA = sAnim.blockXS = sAnim.blockYS = true;
        sAnim.target_forceX = p.x + sDrag.forceStartX;
        sAnim.target_forceY = p.y + sDrag.forceStartY;
    };
    // The hook is stored in the object's record, so a shared pointer here would keep the animator
    // alive as long as the object.
    std::weak_ptr<StepAnimator> weak = animator;
    d.forceMove = [weak](engine::Node& self, const engine::TouchEvent& e) {
        StepAnimatorState& sAnim = self.ensureExt<StepAnimatorState>();
        DragItemState& sDrag = self.ensureExt<DragItemState>();
        sAnim.status = AnimatorStatus::Force;
        auto a = weak.lock();
        if (!a) return;
        const engine::Vec2 p = touchIn(self, e);
        ForceOptions o;
        o.delay = 30;
        o.speed = 0.3;
        o.x = p.x + sDrag.forceStartX;
        o.y = p.y + sDrag.forceStartY;
        a->forceCont(self, e, o);
    };
    // The release leaves the goal as it is; for drag items endedAct below chooses the new one.
    d.forceEnd = [](engine::Node&, const engine::TouchEvent&) {};
}

void aniTouchAway() {}

// The functions installed here hold hub, vars, funcs and pageObjects by reference, so all four
// must outlive every later call to them.
void dragItems(Hub& hub, PageVars& vars, PageFuncs& funcs, PageObjects& pageObjects,
               const std::shared_ptr<StepAnimator>& animator, const std::shared_ptr<dragData>& data) {
    // Returns before anything is installed, so funcs keeps whatever it held.
    if (!vars.g_textBox || !vars.g_emitter) {
        engine::logLine("dragItems", "the page has no textBox or emitter group");
        return;
    }
    for (std::size_t i = 0; i < data->hitTest_targets.size(); ++i) {
        // Numbers start at 1 and are compared with the cover's dragNum, so target i and box i must
        // stand at the same index.
        data->hitTest_targets[i]->ensureExt<DragItemState>().hitNum = static_cast<int>(i) + 1;
        data->hitTest_targets[i]->isVisible = false;
    }
    std::weak_ptr<dragData> weakData = data;
    std::weak_ptr<StepAnimator> weakAnimator = animator;

    // The page's funcs keep the data; hooks on objects and the tick hold it weakly.
    funcs.hitTest_box_cover_make = [&vars, &pageObjects, d = data](int i) {
        if (i < 1 || i > static_cast<int>(d->hitTest_box.size())) return;
        engine::Node& box = *d->hitTest_box[i - 1];
        auto cover = engine::newRect(vars.g_textBox.get(), box.x, box.y, width(box), height(box));
        cover->alpha = 0.01f;
        cover->name = "hitTest_box_cover_" + std::to_string(i);
        // The list only grows, so making item 1 again replaces its own entry and leaves the others
        // alone.
        if (static_cast<int>(d->hitTest_box_cover.size()) < i) d->hitTest_box_cover.resize(i);
        d->hitTest_box_cover[i - 1] = cover;
        DragItemState& c = cover->ensureExt<DragItemState>();
        // With before_group_howMany 4, item 1 carries "ani_5G". If that group is missing,
        // follow_item stays empty and the tick moves just the box.
        const std::string group = "ani_" + std::to_string(i + d->before_group_howMany) + "G";
        auto item = pageObjects.find(group);
        if (item != pageObjects.end() && item->second) {
            c.follow_item = item->second;
            noteFirst(*item->second);
        } else {
            engine::logLine("dragItems", "no " + group);
        }
        c.follow_back = d->hitTest_box[i - 1];
        vars.g_textBox->insert(cover);
        noteFirst(*cover);
        noteFirst(box);
    };
    // Looks the maker up in funcs for each item, so a replacement set by the page is used, and the
    // copy in make stays valid while it runs.
    funcs.hitTest_box_cover_makes = [&funcs](int n) {
        for (int i = 1; i <= n; ++i)
            if (auto make = funcs.hitTest_box_cover_make) make(i);
    };

    funcs.drag_prepare = [&hub, &funcs, weakData, weakAnimator](engine::Rect& cover) {
        auto a = weakAnimator.lock();
        planet_drag(a, cover);
        AniTouchState& c = cover.ensureExt<AniTouchState>();
        c.beganAni = SelfFn{};
        c.endedAni = SelfFn{};
        c.dragItem = true;
        c.beganAct = [](engine::Node& self, const engine::TouchEvent&) {
            StepAnimatorState& sAnim = self.ensureExt<StepAnimatorState>();
            DragItemState& sDrag = self.ensureExt<DragItemState>();
            sAnim.speed_force = 0.1;
            // The cover goes to the front last, so it ends above its own box instead of being
            // covered by it.
            if (auto box = sDrag.follow_back.lock()) box->toFront();
            if (auto item = sDrag.follow_item.lock()) item->toFront();
            self.toFront();
        };
        c.endedAct = [&funcs, weakData](engine::Node& self, const engine::TouchEvent&) {
            StepAnimatorState& sAnim = self.ensureExt<StepAnimatorState>();
            TweenBoxState& sTween = self.ensureExt<TweenBoxState>();
            sAnim.speed_force = 0.1;
            // Home is set as the goal before the answer is checked, because check_answer
            // overwrites it on a match; the other way round a correct item would spring home.
            // Without a stored first position the goal is the drop point.
            sAnim.forceX = sTween.firstX.value_or(self.x);
            sAnim.forceY = sTween.firstY.value_or(self.y);
            auto d = weakData.lock();
            // The cast holds because this hook is set only in drag_prepare, which takes a Rect.
            if (d && funcs.check_answer) funcs.check_answer(static_cast<engine::Rect&>(self), d->hitTest_targets);
        };
        // Static because the listener keeps a pointer to it and runs long after this function has
        // returned.
        static const AniTouchHooks none{[] {}, [] {}};
        // The page's own aniTouch: the animator, no press or release hooks.
        cover.addTouchListener([&hub, animator = weakAnimator.lock()](const engine::TouchEvent& e) {
            return aniTouch(hub, e, animator, &none);
        });
    };

    funcs.drag_prepare_all = [&vars, &funcs, d = data] {
        for (std::size_t i = 0; i < d->hitTest_box_cover.size(); ++i) {
            engine::Rect& cover = *d->hitTest_box_cover[i];
            if (auto prepare = funcs.drag_prepare) prepare(cover);
            cover.ensureExt<DragItemState>().dragNum = static_cast<int>(i) + 1;
            vars.g_textBox->insert(d->hitTest_box[i]);
            // Each box in turn goes to the very back, so with three items box 3 ends behind box 2
            // and box 2 behind box 1, all of them below the covers.
            d->hitTest_box[i]->toBack();
        }
    };

    funcs.hitTest_box_cover_follow = [&hub, &vars, weakData] {
        auto tick = [weakData] {
            auto d = weakData.lock();
            if (!d) return;
            for (const auto& cover : d->hitTest_box_cover) {
                const DragItemState& c = cover->ensureExt<DragItemState>();
                // A cover first at 100 and now at 160 gives dx -60, so a text group first at 400
                // is put at 460. Positions are computed from the first ones, not added up, so
                // repeated ticks cannot drift.
                const float dx = c.follow_firstX.value_or(cover->x) - cover->x;
                const float dy = c.follow_firstY.value_or(cover->y) - cover->y;
                for (const auto& weak : {c.follow_back, c.follow_item}) {
                    auto n = weak.lock();
                    if (!n) continue;
                    const DragItemState& f = n->ensureExt<DragItemState>();
                    n->x = f.follow_firstX.value_or(n->x) - dx;
                    n->y = f.follow_firstY.value_or(n->y) - dy;
                }
            }
        };
        hub.timerStash.put("followsID", hub.rt.timers().every(kFollowTickMs, tick, 0, vars.g_textBox));
    };

    funcs.check_answer = [&hub, &vars, &funcs, d = data](engine::Rect& cover,
                                                         const std::vector<engine::NodePtr>& targets) {
        DragItemState& cDrag = cover.ensureExt<DragItemState>();
        AniTouchState& cTouch = cover.ensureExt<AniTouchState>();
        StepAnimatorState& cAnim = cover.ensureExt<StepAnimatorState>();
        for (const auto& target : targets) {
            const int hitNum = target->ensureExt<DragItemState>().hitNum;
            // Overlap alone is not enough: cover 2 lying over targets 1 and 2 skips target 1 by
            // its number and still matches target 2.
            if (!hitTest(&cover, target.get()) || cDrag.dragNum != hitNum) continue;
            engine::logLine("check_answer", std::to_string(cDrag.dragNum) + " on " + std::to_string(hitNum));
            cTouch.touchAvail = false;
            cAnim.forceX = target->x;
            cAnim.forceY = target->y;
            std::vector<std::shared_ptr<particleDesigner::Emitter>> made;
            emitterMake(hub, made, "emitter_mark", target->x, target->y, *vars.g_emitter);
            vars.emitters.insert(vars.emitters.end(), made.begin(), made.end());
            // The follow tick does not look at isVisible, so the hidden cover still brings its box
            // and text group onto the target.
            cover.isVisible = false;
            if (hitNum >= 1 && hitNum <= static_cast<int>(d->hitTest_text.size()) && funcs.call_ment)
                funcs.call_ment(d->hitTest_text[hitNum - 1]);
            return true;
        }
        return false;
    };

    // The covers come first because the other two steps work on the list this one fills.
    funcs.hitTest_box_cover_makes(static_cast<int>(data->hitTest_box.size()));
    funcs.drag_prepare_all();
    funcs.hitTest_box_cover_follow();

    // Only the covers are moved; their noted first positions stay at the boxes. For a box at 100
    // and a target at 500 the next tick sees dx -400 and sets the box to 500 too.
    if (hub.reading.readStyle != ReadStyle::By) {
        for (std::size_t i = 0; i < data->hitTest_box_cover.size() && i < data->hitTest_targets.size(); ++i) {
            engine::Rect& cover = *data->hitTest_box_cover[i];
            cover.x = data->hitTest_targets[i]->x;
            cover.y = data->hitTest_targets[i]->y;
            cover.isVisible = false;
        }
    }
}

}  // namespace fablorin::commonFuncs
