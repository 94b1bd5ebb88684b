// The home page's script: the page-script frame with a sixth layer group.
// The shelf on it is built by the shelf script.
#include "codes/codes.h"

#include "codes/pageSkeleton.h"
#include "kelpmorBase/shell/Hub.h"

namespace fablorin::codes {
namespace {

class HomePage final : public PageScript {
public:
    void init(Hub& hub, PageObjects& pageObjects, int N, engine::Group& sceneGroup) override {
        PageState& state = pageSkeleton::freshState(hub, N);
        pageSkeleton::readSettings(hub);
        pageSkeleton::makeLayers(state.vars, pageObjects, sceneGroup,
                                 {"emitter", "items", "pageCurl", "ui", "textBox", "box_light"}, {},
                                 {"emitter", "box_light", "items", "pageCurl", "ui", "textBox"});
        pageSkeleton::registerClean(hub, N, [&hub, N] { hub.whereFrom = N; });
        sceneGroup.name = "sceneGroup_" + std::to_string(N);
        state.vars.emitters.clear();

        PageState* st = &state;
        std::weak_ptr<engine::Group> view = std::static_pointer_cast<engine::Group>(sceneGroup.shared_from_this());
        state.funcs.prepare_common = [&hub, &pageObjects, st, N, view] {
            if (auto group = view.lock()) pageSkeleton::runFrame(hub, *st, N, *group, pageObjects);
        };
        state.funcs.prepare_private = [&hub, &pageObjects, st, N, view] {
            if (auto group = view.lock()) pageSkeleton::runPageText(hub, *st, N, *group, pageObjects);
            hub.readStyle = "by";
            hub.autoRead_rock = false;
        };
        state.funcs.prepare_special = [] {};
        pageSkeleton::runSteps(state.funcs, true, true);
    }
};

}  // namespace

PageScript& code_1() {
    static HomePage home;
    return home;
}

}  // namespace fablorin::codes
