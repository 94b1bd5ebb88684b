/*
 * Converts between book numbers, book ids and app-wide page numbers, and checks the Documents
 * folder for the files that stand for installed content. openBook writes the reading state that
 * jumpToBook builds on, and the lookups only read the hub's book table.
 */
#include "kelpmorBase/shell/bookModel.h"

#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/shell/cleanGo.h"

namespace fablorin {

// Page numbers run on across books: if getGap(2) is 20 and getGap(3) is 32, opening book 3 sets
// pageGap 20, allPage 32 and jumpPage 21.
void openBook(Hub& hub, int b) {
    hub.reading.allPage = hub.book.getGap(b);
    hub.reading.bookGap = hub.book.bookGaps[b] + "/";
    hub.reading.pageGap = hub.book.getGap(b - 1);
    hub.reading.shelveNum = b;
    for (int shelf = 1; shelf <= hub.book.shalve_map.size(); ++shelf)
        for (int slot = 1; slot <= hub.book.shalve_map[shelf].size(); ++slot)
            if (hub.book.shalve_map[shelf][slot] == b) {
                hub.reading.findBookNum_1 = shelf;
                hub.reading.findBookNum_2 = slot;
            }
    hub.reading.jumpPage = hub.reading.pageGap + 1;
}

int bookOfPage(const Hub& hub, int N) {
    // The lower bound is exclusive and the upper inclusive, so with gaps 20 and 32 page 20 is
    // still book 2 and page 21 is book 3. A page outside every range gives 0.
    for (int b = 1; b <= hub.book.bookGaps.size(); ++b)
        if (hub.book.getGap(b - 1) < N && N <= hub.book.getGap(b)) return b;
    return 0;
}

int bookOfId(const Hub& hub, const std::string& bookId) {
    std::string id = bookId;
    // openBook stores bookGap with a trailing slash, so one is dropped to let that form match too.
    if (!id.empty() && id.back() == '/') id.pop_back();
    for (int b = 1; b <= hub.book.bookGaps.size(); ++b)
        if (hub.book.bookGaps[b] == id) return b;
    return 0;
}

std::string markerOf(const std::string& bookId) { return "effect/" + bookId + "/" + kBookMarkerName; }

std::string narrationClipOf(const std::string& bookId, int pageInBook, const std::string& voice, int sentence) {
    return "effect/" + bookId + "/p" + std::to_string(pageInBook) + "_" + voice + "_" + std::to_string(sentence) + ".mp3";
}

std::vector<std::string> completeInstallNeeds(const Hub& hub) {
    std::vector<std::string> needs{kHomePicture};
    for (const std::string& id : hub.book.bookGaps) needs.push_back(markerOf(id));
    return needs;
}

// Stops at the first missing path; one marker file answers for a whole book.
bool holdsCompleteInstall(const Hub& hub) {
    for (const std::string& path : completeInstallNeeds(hub))
        if (!hub.rt.files().exists(path, engine::Folder::Documents)) return false;
    return true;
}

std::vector<std::string> wholeContentFiles() { return {kHomePicture}; }

std::vector<std::string> firstContentGone(const Hub& hub) {
    std::vector<std::string> gone;
    for (const std::string& path : wholeContentFiles())
        if (!hub.rt.files().exists(path, engine::Folder::Documents)) gone.push_back(path);
    return gone;
}

void jumpToBook(Hub& hub, int b, int k) {
    openBook(hub, b);
    // Must follow openBook, which sets pageGap and points jumpPage at the first page; k counts
    // from 1, so pageGap 20 and k 3 give page 23.
    hub.reading.jumpPage = hub.reading.pageGap + k;
    if (hub.services.ui) hub.services.ui->shalve_cover_out();
    cleanGo(hub, *hub.reading.jumpPage, *hub.reading.jumpPage);
}

}  // namespace fablorin
