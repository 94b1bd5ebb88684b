// The page scripts by page: the home page (code_1), the reload page
// (code_855) and every book page, found by book id and page within the book.
#pragma once
#include <memory>
#include <string>

#include "codes/PageScript.h"

namespace fablorin {
struct Hub;
}

namespace fablorin::codes {

std::unique_ptr<PageScript> code_1();
std::unique_ptr<PageScript> code_855();
// Page k of the book with that id; null when the book model has no such page.
std::unique_ptr<PageScript> bookPage(const Hub& hub, const std::string& bookId, int k);
// What page N's script opens that is not in its layout, made ready while another page is read:
// an activity's pictures and masks, the cover-text panel's fonts.
void prefetch(Hub& hub, int N);

}  // namespace fablorin::codes
