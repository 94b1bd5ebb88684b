// The reload page's script: covers the screen with the picture of the page
// being rebuilt (hub reLoadPage) and enters that page again at once.
#include "codes/codes.h"

#include "codes/pageSkeleton.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/page/pageImage.h"

namespace fablorin::codes {
namespace {

// Its own work is all in prepare_private, which init sets and runSteps is given; the other two
// prepare steps stay empty.
class ReloadPage final : public PageScript {
public:
    void init(Hub& hub, PageObjects& pageObjects, int N, engine::Group& sceneGroup) override {
        PageState& state = pageSkeleton::freshState(hub, N);
        pageSkeleton::readSettings(hub);
        pageSkeleton::makeLayers(state.vars, pageObjects, sceneGroup, {"emitter", "items", "pageCurl", "ui", "textBox"},
                                 {});
        // Leaving stores this page's own number N in whereFrom, not the number of the page being
        // rebuilt.
        pageSkeleton::registerClean(hub, N, [&hub, N] { hub.reading.whereFrom = N; });
        sceneGroup.name = "sceneGroup_" + std::to_string(N);
        state.vars.emitters.clear();
        state.vars.textBoxs.clear();

        PageState* st = &state;
        state.funcs.prepare_common = [] {};
        state.funcs.prepare_private = [&hub, st] {
            // With reLoadPage 12 the picture is p12_pagein.png and the scene is page_12. The
            // number is read when the step runs, not in init.
            const int page = hub.reading.reLoadPage;
            auto back = pageImage::make(hub, "p" + std::to_string(page) + "_pagein.png", 1280, 800);
            back->name = "reLoadPage_back";
            back->x = 640;
            back->y = 400;
            st->vars.g_items->insert(back);
            st->vars.reLoadPage_back = back;
            engine::SceneController& scenes = hub.rt.scenes();
            const std::string name = "page_" + std::to_string(page);
            // The old scene goes first, so that gotoScene enters a rebuilt page rather than the
            // one kept from before; the picture is already in the items layer by then.
            if (scenes.getScene(name)) scenes.removeScene(name);
            scenes.gotoScene(name);
        };
        state.funcs.prepare_special = [] {};
        pageSkeleton::runSteps(state.funcs, hub.app.codeReady, false);
    }
};

}  // namespace

std::unique_ptr<PageScript> code_855() { return std::make_unique<ReloadPage>(); }

}  // namespace fablorin::codes
