#include "codes/codes.h"

#include <map>
#include <memory>
#include <utility>

#include "codes/pageSkeleton.h"
#include "kelpmorBase/Hub.h"

namespace fablorin::codes {

PageScript* bookPage(const Hub& hub, const std::string& bookId, int k) {
    static std::map<std::pair<std::string, int>, std::unique_ptr<BookPageScript>> scripts;
    const auto key = std::make_pair(bookId, k);
    if (auto it = scripts.find(key); it != scripts.end()) return it->second.get();
    for (int b = 1; b <= hub.bookGaps.size(); ++b) {
        if (hub.bookGaps[b] != bookId) continue;
        const int pages = hub.pageGaps[b];
        if (k < 1 || k > pages) return nullptr;
        auto& slot = scripts[key];
        slot = std::make_unique<BookPageScript>(pageConfig(b, k, pages, hub.getGap(b - 1) + k));
        return slot.get();
    }
    return nullptr;
}

}  // namespace fablorin::codes
