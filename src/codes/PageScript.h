// The one interface of page scripts: the page scene's show calls init once per visit.
#pragma once

#include "kelpmorBase/shell/handOver.h"

namespace fablorin {

struct Hub;

class PageScript {
public:
    virtual ~PageScript() = default;
    // N: the global page number; sceneGroup: the scene's view, which already
    // holds the page's layout objects and what its before hook added.
    virtual void init(Hub& hub, PageObjects& pageObjects, int N, engine::Group& sceneGroup) = 0;
};

}  // namespace fablorin
