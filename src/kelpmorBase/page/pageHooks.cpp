/*
 * Binds one page's hooks: the hub's hide and show act on the page's scene group, while the page's
 * funcs get the sound lookup and the touch listener that drives a new step animator. The animator
 * is kept alive through the page's vars; the hooks hold it and the group weakly, so they prolong
 * neither's life.
 */
#include "kelpmorBase/page/pageHooks.h"

#include <algorithm>

#include "kelpmorBase/animation/flashAniAutoTarget.h"
#include "kelpmorBase/page/commonFuncs_touch.h"
#include "kelpmorBase/shell/Hub.h"

namespace fablorin::pageHooks {

void make(Hub& hub, PageState& state, engine::Group& sceneGroup) {
    std::weak_ptr<engine::Node> view = sceneGroup.shared_from_this();
    hub.ops.hide = [view] {
        if (auto g = view.lock()) g->isVisible = false;
    };
    hub.ops.show = [view] {
        if (auto g = view.lock()) g->isVisible = true;
    };

    PageFuncs& funcs = state.funcs;
    funcs.makeSound = [](std::optional<int>) {};
    funcs.soundTag = [&hub](const std::string& name) -> std::optional<int> {
        const auto& list = hub.narration.soundsPack.etcSound;
        auto it = std::find(list.begin(), list.end(), name);
        if (it == list.end()) return std::nullopt;
        // Places count from 1: the third name gives 3, and a repeated name gives its first place.
        return static_cast<int>(it - list.begin()) + 1;
    };
    // The funcs record stays in place for the run (hub.handOver); the ticks end with the page.
    auto animator = std::make_shared<flashAniAutoTarget>(hub, [&funcs](int sound) {
        // Looked up at each call, so a makeSound set later is the one used.
        if (auto f = funcs.makeSound) f(sound);
    });
    state.vars.animator = animator;
    std::weak_ptr<flashAniAutoTarget> weak = animator;
    funcs.aniTouch = [&hub, weak](const engine::TouchEvent& e) {
        static const commonFuncs::AniTouchHooks none{[] {}, [] {}};
        return commonFuncs::aniTouch(hub, e, weak.lock(), &none);
    };
}

}  // namespace fablorin::pageHooks
