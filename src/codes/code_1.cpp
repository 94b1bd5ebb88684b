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
        auto shelf = std::make_shared<Shelf>(hub, pageObjects);
        shelf->build(state, sceneGroup);
        // The shelf goes with the page: the page's clean-up holds it, its hooks hold it weakly.
        auto& clean = hub.removeBox[N]["clean"];
        clean = [pageClean = clean, shelf]() mutable {
            if (pageClean) pageClean();
            shelf.reset();
        };
    }
};

}  // namespace

std::unique_ptr<PageScript> code_1() { return std::make_unique<HomePage>(); }

}  // namespace fablorin::codes
