#include "kelpmorBase/shell/bookModel.h"

#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/shell/cleanGo.h"

namespace fablorin {

void openBook(Hub& hub, int b) {
    hub.allPage = hub.getGap(b);
    hub.bookGap = hub.bookGaps[b] + "/";
    hub.pageGap = hub.getGap(b - 1);
    hub.shelveNum = b;
    for (int shelf = 1; shelf <= hub.shalve_map.size(); ++shelf)
        for (int slot = 1; slot <= hub.shalve_map[shelf].size(); ++slot)
            if (hub.shalve_map[shelf][slot] == b) {
                hub.findBookNum_1 = shelf;
                hub.findBookNum_2 = slot;
            }
    hub.jumpPage = hub.pageGap + 1;
}

int bookOfPage(const Hub& hub, int N) {
    for (int b = 1; b <= hub.bookGaps.size(); ++b)
        if (hub.getGap(b - 1) < N && N <= hub.getGap(b)) return b;
    return 0;
}

int bookOfId(const Hub& hub, const std::string& bookId) {
    std::string id = bookId;
    if (!id.empty() && id.back() == '/') id.pop_back();
    for (int b = 1; b <= hub.bookGaps.size(); ++b)
        if (hub.bookGaps[b] == id) return b;
    return 0;
}

std::string markerOf(const std::string& bookId) { return "effect/" + bookId + "/" + kBookMarkerName; }

std::vector<std::string> completeInstallNeeds(const Hub& hub) {
    std::vector<std::string> needs{kHomePicture};
    for (const std::string& id : hub.bookGaps) needs.push_back(markerOf(id));
    return needs;
}

bool holdsCompleteInstall(const Hub& hub) {
    for (const std::string& path : completeInstallNeeds(hub))
        if (!hub.rt.files().exists(path, engine::Folder::Documents)) return false;
    return true;
}

void jumpToBook(Hub& hub, int b, int k) {
    openBook(hub, b);
    hub.jumpPage = hub.pageGap + k;
    if (hub.ui) hub.ui->shalve_cover_out();
    cleanGo(hub, *hub.jumpPage, *hub.jumpPage);
}

}  // namespace fablorin
