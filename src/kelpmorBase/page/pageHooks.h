// The page hook block: the operations through which the step animator and
// the activities reach a page. On the page's funcs: aniTouch (the shared
// animated touch listener with the page's own step animator), makeSound
// (plays nothing on these pages) and soundTag (a sound name's place in the
// hub's soundsPack); on the hub: hide and show of the page's scene group,
// bound to the page that made them last.
#pragma once
#include "kelpmorBase/shell/handOver.h"

namespace fablorin {

struct Hub;

namespace pageHooks {

void make(Hub& hub, PageState& state, engine::Group& sceneGroup);

}  // namespace pageHooks

}  // namespace fablorin
