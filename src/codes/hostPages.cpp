/*
 * Looks up a page's host function in a fixed table by global page number, and compares the same
 * function pointer to decide which pictures to request ahead of the page.
 */
#include "codes/hostPages.h"

#include "kelpmorBase/animation/flashAniAutoTarget.h"
#include "kelpmorBase/shell/Hub.h"
#include "platform/ImageCache.h"

namespace fablorin::hostPages {
namespace {

constexpr struct {
    int page;
    Host host;
} kHosts[] = {{476, pageCurl},   {477, pageCurl},  {503, scrubber},  {566, cardGame},
              {598, swipeBoxes}, {629, itemSwipes}, {655, slidePuzzle},
              {681, towersGame}, {711, doorCover}, {742, pinchMap},
              {798, coverCurl}};

}  // namespace

// Gives null both when the page has no animator and when its animator is of another type, so
// callers must test the result.
std::shared_ptr<flashAniAutoTarget> animatorOf(PageState& state) {
    return std::dynamic_pointer_cast<flashAniAutoTarget>(state.vars.animator);
}

Host hostOf(int N) {
    for (const auto& h : kHosts)
        if (h.page == N) return h.host;
    return nullptr;
}

void prefetch(Hub& hub, int N) {
    const Host host = hostOf(N);
    if (host == &pageCurl) pageCurlPictures(hub, N);
    // Both curls draw through the app's own mask.
    if (host == &pageCurl || host == &coverCurl)
        engine::ImageCache::instance().prefetch(hub.rt.files().path("imgAdd/mask.png", engine::Folder::Resource), {}, true);
}

}  // namespace fablorin::hostPages
