#include "codes/hostPages.h"

namespace fablorin::hostPages {
namespace {

constexpr struct {
    int page;
    Host host;
} kHosts[] = {{476, pageCurl},   {503, scrubber},  {566, cardGame},
              {598, swipeBoxes}, {629, itemSwipes}, {798, coverCurl}};

}  // namespace

Host hostOf(int N) {
    for (const auto& h : kHosts)
        if (h.page == N) return h.host;
    return nullptr;
}

}  // namespace fablorin::hostPages
