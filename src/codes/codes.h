// The page scripts by page: the home page (code_1), the reload page
// (code_855) and every book page, found by book id and page within the book.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "codes/PageScript.h"
#include "codes/hostPages.h"
#include "kelpmorBase/text/insertTextIn.h"

namespace fablorin {
struct Hub;
}

namespace fablorin::codes {

std::unique_ptr<PageScript> code_1();
std::unique_ptr<PageScript> code_855();
// Page k of the book with that id; null when the book model has no such page.
std::unique_ptr<PageScript> bookPage(const Hub& hub, const std::string& bookId, int k);
// Book page N with the page hook block and this host after the page frame, whatever
// page N hosts by number (a named scene's page); null when the book model has no page N.
std::unique_ptr<PageScript> hostedPage(const Hub& hub, int N, hostPages::Host host);
// What page N's script opens that is not in its layout, made ready while another page is read:
// an activity's pictures and masks, the cover-text panel's fonts.
void prefetch(Hub& hub, int N);
// Book page N's sentence lines drawn ahead of a visit, a cover's panel entries laid out;
// frame(k): frame k's box on the page.
void textAhead(Hub& hub, int N, const std::function<std::optional<insertTextIn::FrameBox>(int)>& frame);

}  // namespace fablorin::codes
