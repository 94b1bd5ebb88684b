/*
 * Looks up and creates per-page settings in the hub's module state; pageMove adds no page entry,
 * while ensurePageMove inserts a default one.
 */
#include "kelpmorBase/variants/pageMoves.h"

#include "kelpmorBase/shell/Hub.h"

namespace fablorin::variants {

const PageMove* pageMove(Hub& hub, int N) {
    const auto& pages = hub.moduleStates.ensure<PageMoves>().pages;
    auto it = pages.find(N);
    return it == pages.end() ? nullptr : &it->second;
}

PageMove& ensurePageMove(Hub& hub, int N) { return hub.moduleStates.ensure<PageMoves>().pages[N]; }

}  // namespace fablorin::variants
