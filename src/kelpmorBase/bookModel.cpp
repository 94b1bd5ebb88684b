/*
 * Turns page k of book b into a page number counted over the books, stores the book's range, then
 * enters that page.
 */
#include "kelpmorBase/bookModel.h"

#include "kelpmorBase/Hub.h"
#include "kelpmorBase/cleanGo.h"

namespace fablorin {

void jumpToBook(Hub& hub, int b, int k) {
    hub.allPage = hub.getGap(b);
    hub.bookGap = hub.bookGaps[b] + "/";
    hub.pageGap = hub.getGap(b - 1);
    hub.shelveNum = b;
    hub.jumpPage = hub.pageGap + k;
    if (hub.ui) hub.ui->shalve_cover_out();
    cleanGo(hub, *hub.jumpPage, *hub.jumpPage);
}

}  // namespace fablorin
