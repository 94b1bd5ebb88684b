// The home page's script: the library shelf (codes/shelf.h), built afresh on every visit.
#include <memory>

#include "codes/codes.h"
#include "codes/pageSkeleton.h"
#include "codes/shelf.h"
#include "kelpmorBase/shell/Hub.h"

namespace fablorin::codes {
namespace {

class HomePage final : public PageScript {
public:
    void init(Hub& hub, PageObjects& pageObjects, int N, engine::Group& sceneGroup) override {
        PageState& state = pageSkeleton::freshState(hub, N);
        shelf_ = std::make_shared<Shelf>(hub, pageObjects);
        shelf_->build(state, sceneGroup);
        // The shelf goes with the page; its hooks hold it weakly.
        auto& clean = hub.removeBox[N]["clean"];
        clean = [pageClean = clean, this] {
            if (pageClean) pageClean();
            shelf_.reset();
        };
    }

private:
    std::shared_ptr<Shelf> shelf_;  // the visit's shelf; its hooks hold it weakly
};

}  // namespace

PageScript& code_1() {
    static HomePage home;
    return home;
}

}  // namespace fablorin::codes
