/*
 * Connects a slide puzzle to its page through hooks in funcs. The fly-in timer of
 * slices_put_stepByStep releases the pieces and ends by calling slices_move, which hands the
 * puzzle its sound, lock and celebration callbacks. The celebration callback leads to game_bingo,
 * whose timer keeps calling game_bingo_emitter. Hooks reach each other through funcs at call time,
 * so a page can replace one after move, but funcs, vars and hub must outlive the hooks and timers.
 */
#include "combine/stickPuzzle.h"

#include "kelpmorBase/animation/flashAniAutoTarget.h"
#include "kelpmorBase/animation/particleDesigner.h"
#include "kelpmorBase/page/commonFuncs_pageHelpers.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/animation/stepAnimator.h"

namespace fablorin::combine::stickPuzzle {

namespace sp = fablorin::stickPuzzle;

namespace {

constexpr double kFlyInMs = 100;
constexpr double kFlyInSpeed = 0.05;
constexpr double kBingoMs = 500;
constexpr double kFadeDelayMs = 500;
constexpr int kSlideSounds = 5;
constexpr float kBandX = 640, kBandReachX = 300, kBandY = 100;

// Both ends are included: draw(hub, 1, 5) can return 1 and 5.
int draw(Hub& hub, int low, int high) { return std::uniform_int_distribution<int>(low, high)(hub.randomSource); }

}  // namespace

std::shared_ptr<sp::Puzzle> make(Hub& hub, flashAniAutoTarget& animator, const sp::Settings& settings,
                                 bool inDocuments) {
    return sp::make(hub, animator, settings, inDocuments);
}

void move(Hub& hub, PageVars& vars, PageFuncs& funcs, const std::shared_ptr<flashAniAutoTarget>& animator,
          const std::shared_ptr<sp::Puzzle>& puzzle) {
    // Without both groups no hook is installed, so the page has to create them before calling
    // move.
    if (!vars.g_slices || !vars.g_bingo) return;
    AnimatorInit transparent;
    transparent.set = AnimatorSet{};
    // Only the pieces' group starts at alpha 0; the celebration group takes the default init.
    transparent.set->a = 0;
    animator->init(*vars.g_slices, transparent);
    animator->follow(*vars.g_slices);
    animator->init(*vars.g_bingo);
    animator->follow(*vars.g_bingo);

    // The hooks hold the puzzle, the animator and the groups weakly, so the page must keep the
    // puzzle alive itself; a hook whose target is gone returns early.
    std::weak_ptr<sp::Puzzle> weak = puzzle;
    std::weak_ptr<flashAniAutoTarget> weakAnimator = animator;
    std::weak_ptr<engine::Group> slices = vars.g_slices, bingo = vars.g_bingo;

    funcs.drag_lockAll_slices = [weak] {
        // Takes every listener off the pieces, not just the drag one.
        if (auto p = weak.lock())
            for (const auto& piece : p->slices) piece->removeAllListeners();
    };
    funcs.sound_slide = [&hub, &funcs] {
        const std::string name = "slide_" + std::to_string(draw(hub, 1, kSlideSounds));
        if (funcs.makeSound) funcs.makeSound(funcs.soundTag ? funcs.soundTag(name) : std::nullopt);
    };
    funcs.game_bingo_emitter = [&hub, &vars, bingo] {
        auto g = bingo.lock();
        if (!g) return;
        // The oldest bursts go first: the celebration runs until the page is left.
        while (g->numChildren() >= kMaxBingoEmitters) {
            // A burst is held both by the group and by vars.emitters, so it has to leave both. The
            // local pointer keeps the node alive until removeSelf has run. A group of 8 children
            // is cut to 7 before the new burst is made.
            engine::NodePtr oldest = g->children().front();
            std::erase(vars.emitters, oldest);
            oldest->removeSelf();
        }
        std::vector<std::shared_ptr<particleDesigner::Emitter>> made;
        // Bursts land at random in a band near the top: x from 340 to 940, y from 101 to 110.
        const auto x = kBandX + static_cast<float>(draw(hub, -static_cast<int>(kBandReachX), static_cast<int>(kBandReachX)));
        const auto y = kBandY + static_cast<float>(draw(hub, 1, 10));
        CF::emitterMake(hub, made, "bingo", x, y, *g);
        vars.emitters.insert(vars.emitters.end(), made.begin(), made.end());
    };
    funcs.game_bingo = [&hub, &funcs, bingo] {
        auto g = bingo.lock();
        if (!g) return;
        hub.timerStash.put("game_bingoID", hub.rt.timers().every(
                                               kBingoMs,
                                               [&funcs] {
                                                   if (auto f = funcs.game_bingo_emitter) f();
                                               },
                                               0, g));
    };
    funcs.slices_move = [&funcs, weak, weakAnimator] {
        auto p = weak.lock();
        if (!p) return;
        // Each callback goes through funcs and copies the hook before calling it, so a hook that
        // is replaced while it runs stays valid.
        sp::Hooks hooks;
        hooks.soundOut = [&funcs] {
            if (auto f = funcs.sound_slide) f();
        };
        hooks.bingo = [&funcs] {
            if (auto f = funcs.game_bingo) f();
        };
        hooks.drag_lockAll = [&funcs] {
            if (auto f = funcs.drag_lockAll_slices) f();
        };
        auto listener = [&funcs](const engine::TouchEvent& e) { return funcs.aniTouch ? funcs.aniTouch(e) : true; };
        sp::move(p, weakAnimator.lock(), listener, std::move(hooks));
    };
    funcs.slices_put_stepByStep = [&hub, &funcs, weak, slices] {
        auto p = weak.lock();
        auto g = slices.lock();
        if (!p || !g) return;
        for (const auto& piece : p->slices) piece->ensureExt<StepAnimatorState>().speed_force = kFlyInSpeed;
        // Counts down the slots across ticks; it is shared because it must outlive this call. With
        // n = 9 the first nine ticks release slots 9 to 1 and the tenth finds 0 and calls
        // slices_move, hence n + 1 repeats. An empty slot still uses up its tick, so the timing
        // does not depend on which slot is empty.
        auto k = std::make_shared<int>(p->geometry.n);
        hub.timerStash.put("game_bingoID", hub.rt.timers().every(
                                               kFlyInMs,
                                               [&funcs, weak, k] {
                                                   auto pz = weak.lock();
                                                   if (!pz) return;
                                                   if (*k >= 1) {
                                                       if (engine::Image* piece = pz->inSlot(*k))
                                                           piece->ensureExt<StepAnimatorState>().status = AnimatorStatus::Force;
                                                       --*k;
                                                   } else if (auto f = funcs.slices_move) {
                                                       f();
                                                   }
                                               },
                                               p->geometry.n + 1, g));
    };
    funcs.go_1 = [&hub] { hub.rt.scenes().gotoScene("page_1"); };
    funcs.go_2_ready = [weakAnimator, slices, bingo] {
        auto a = weakAnimator.lock();
        if (!a) return;
        // Each group is checked by itself, so one that is gone does not stop the other from
        // fading.
        for (const auto& weakGroup : {slices, bingo})
            if (auto g = weakGroup.lock()) a->readyGo(*g, "disappear", kFadeDelayMs);
    };
    funcs.slices_appear = [weakAnimator, slices] {
        auto a = weakAnimator.lock();
        auto g = slices.lock();
        if (a && g) a->readyGo(*g, "pop");
    };
}

}  // namespace fablorin::combine::stickPuzzle
