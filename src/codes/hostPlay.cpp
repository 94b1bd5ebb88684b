// The hosts of the slide puzzle (page 655), the towers game (681), the door
// cover (711) and pinch zoom (742), laid out on the page's layers.
#include "codes/hostPages.h"

#include <algorithm>

#include "combine/stickPuzzle.h"
#include "kelpmorBase/activities/door.h"
#include "kelpmorBase/activities/hanoi.h"
#include "kelpmorBase/activities/pinchZoom.h"
#include "kelpmorBase/animation/flashAniAutoTarget.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/services/transitionBox_target.h"
#include "platform/Log.h"

namespace fablorin::hostPages {

namespace {

constexpr const char* kWho = "hostPages";

std::shared_ptr<engine::Group> group(engine::Group& into, const char* name) {
    auto g = engine::newGroup(&into);
    g->name = name;
    return g;
}

// A layout object of the page moved onto a layer (the page frame's swipe
// catcher lies above the scene's own objects).
engine::NodePtr take(PageObjects& objects, const std::string& name, engine::Group& layer) {
    // Uses find rather than operator[], so asking for a missing name adds no null entry to the
    // page's objects.
    auto it = objects.find(name);
    if (it == objects.end() || !it->second) {
        engine::logLine(kWho, "no " + name + " in the page's layout");
        return nullptr;
    }
    layer.insert(it->second);
    return it->second;
}

}  // namespace

// ---- slide puzzle: a 3 x 3 grid of the pictures "imgAdd/puzzle_NN.png" ----
void slidePuzzle(Hub& hub, PageState& state, PageObjects&, int) {
    auto animator = animatorOf(state);
    if (!animator || !state.vars.g_ui) return;
    PageVars& vars = state.vars;
    // The slices group is made first, so whatever goes into g_bingo draws over the pieces.
    vars.g_slices = group(*vars.g_ui, "g_slices");
    vars.g_bingo = group(*vars.g_ui, "g_bingo");

    stickPuzzle::Settings s;
    s.howManyStick = 9;
    s.stick_way = "XY";
    s.stick_preFix = "puzzle_";
    s.stick_width = s.stick_height = 170;
    s.stick_width_first = 470;
    s.stick_height_first = 300;
    s.stick_ratio = 1;
    s.stick_prepareSlices = std::string("right");
    auto puzzle = combine::stickPuzzle::make(hub, *animator, s, false);
    // The dots go in before the pieces, which therefore lie on top of them.
    for (const auto& dot : puzzle->slices_dot) vars.g_slices->insert(dot);
    // Slots count from 1, and one that gives null is skipped. inSlot returns a raw pointer, so
    // shared_from_this joins the piece's existing ownership; a new shared_ptr made from the raw
    // pointer would delete the piece a second time.
    for (int k = 1; k <= puzzle->geometry.n; ++k)
        if (engine::Image* piece = puzzle->inSlot(k))
            vars.g_slices->insert(std::static_pointer_cast<engine::Node>(piece->shared_from_this()));
    vars.activity = puzzle;
    combine::stickPuzzle::move(hub, vars, state.funcs, animator, puzzle);
    // Both steps are called without a null test, so they have to be set by now; move has been
    // given state.funcs just before.
    state.funcs.slices_appear();
    state.funcs.slices_put_stepByStep();
}

// ---- towers game: the pieces "hanoi_1" (lightest) to "hanoi_4" of the layout ----
void towersGame(Hub& hub, PageState& state, PageObjects& objects, int) {
    auto animator = animatorOf(state);
    if (!animator || !state.vars.g_ui) return;
    engine::Group& ui = *state.vars.g_ui;
    // Taken before the slots and pieces so that they draw over it. If it is missing, that is
    // logged and the game still starts.
    take(objects, "hanoi_towers", ui);
    const hanoi::Layout layout = hanoi::init(*group(ui, "hanoi_slots"));
    std::vector<engine::NodePtr> pieces, buttons;
    // Keeps the layout's order, lightest first. A missing piece leaves no gap: without "hanoi_2",
    // "hanoi_3" would stand at index 1.
    for (int i = 1; i <= 4; ++i)
        if (auto p = take(objects, "hanoi_" + std::to_string(i), ui)) pieces.push_back(p);
    // The buttons are inserted last, which puts them above the pieces.
    for (const auto& b : layout.buttons) {
        ui.insert(b.box);
        buttons.push_back(b.box);
    }
    state.vars.activity = hanoi::cont(hub, animator, layout, pieces, buttons);
}

// ---- door cover: it covers the page at the start; a tap opens it, "door_close" closes it ----
void doorCover(Hub& hub, PageState& state, PageObjects& objects, int) {
    auto animator = animatorOf(state);
    if (!animator || !state.vars.g_ui) return;
    auto cover = std::make_shared<door::Door>();
    cover->touchAvail_auto = true;
    auto g = door::doorMake(hub, *cover);
    // Over the whole page, its text too: above the text layer, with the close button.
    engine::Group* top = state.vars.g_textBox && state.vars.g_textBox->parent() ? state.vars.g_textBox->parent()
                                                                                  : state.vars.g_ui.get();
    top->insert(g);
    door::init(cover, hub, *animator);
    // The listeners hold the door and the animator weakly, so they don't keep either alive, and a
    // tap that comes after one of them is gone does nothing.
    std::weak_ptr<door::Door> weak = cover;
    std::weak_ptr<flashAniAutoTarget> weakAnimator = animator;
    g->addTapListener([weak, weakAnimator](const engine::TapEvent&) {
        auto d = weak.lock();
        auto a = weakAnimator.lock();
        if (d && a) door::open(*d, *a);
        return true;
    });
    // Taken after the cover went in, so the button lies above it. Without a button in the layout,
    // the cover can still be opened by a tap.
    if (auto button = take(objects, "door_close", *top)) {
        button->addTapListener([&hub, weak, weakAnimator](const engine::TapEvent&) {
            auto d = weak.lock();
            auto a = weakAnimator.lock();
            if (d && a) door::close(*d, hub, *a);
            return true;
        });
    }
    // The weak references above need something to own the door once this function returns; the
    // page's record does.
    state.vars.activity = cover;
}

// ---- pinch zoom: the layout's "map" is the surface; the items layer follows its targets ----
namespace {
constexpr double kFollowMs = 10;
// The part of the remaining distance covered at each tick, so the layer slows down as it arrives:
// a gap of 100 becomes 80, then 64, then 51.2, and about 11 after ten ticks.
constexpr float kFollowShare = 0.2f;
}  // namespace

void pinchMap(Hub& hub, PageState& state, PageObjects& objects, int) {
    PageVars& vars = state.vars;
    if (!vars.g_items) return;
    auto map = take(objects, "map", *vars.g_items);
    if (!map) return;
    engine::Group& layer = *vars.g_items;
    TweenBoxState& lTween = layer.ensureExt<TweenBoxState>();
    PinchLayer& lPinch = layer.ensureExt<PinchLayer>();
    // The targets start at the layer's present height and scale, so the follow timer has nothing
    // to move until a target changes.
    lTween.firstY = lPinch.targetY = layer.y;
    lPinch.targetXS = lPinch.targetYS = layer.xScale;
    std::weak_ptr<engine::Group> weakLayer = vars.g_items;
    // Only sets targets; the timer below then glides the layer back to its first height and to
    // scale 1. The x position has no part in this.
    state.funcs.map_return = [weakLayer] {
        auto g = weakLayer.lock();
        if (!g) return;
        PinchLayer& dPinch = g->ensureExt<PinchLayer>();
        TweenBoxState& dTween = g->ensureExt<TweenBoxState>();
        dPinch.targetY = dTween.firstY;
        dPinch.targetXS = dPinch.targetYS = 1;
    };
    hub.timerStash.put("pinchZoom_follow", hub.rt.timers().every(
                                               kFollowMs,
                                               [weakLayer] {
                                                   auto g = weakLayer.lock();
                                                   if (!g) return;
                                                   const PinchLayer& d = g->ensureExt<PinchLayer>();
                                                   // An unset height target leaves the layer where it
                                                   // is, while an unset scale target counts as 1. With
                                                   // y at 100 and a target of 200, successive ticks
                                                   // give 120, 136 and 148.8.
                                                   g->y += kFollowShare * (d.targetY.value_or(g->y) - g->y);
                                                   g->xScale += kFollowShare * (d.targetXS.value_or(1) - g->xScale);
                                                   g->yScale += kFollowShare * (d.targetYS.value_or(1) - g->yScale);
                                               },
                                               0, vars.g_items));
    pinchZoom::prepare(hub, vars);
    vars.activity = pinchZoom::move(hub, vars, state.funcs, objects, *map);
}

}  // namespace fablorin::hostPages
