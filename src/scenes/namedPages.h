// Page scenes served under a name of their own rather than "page_" + N: the
// word-by-word prototype page, on book 36's fourth page with a layout of four frames, and
// the drag-and-say page, on book 28's eighth page with its own layout.
#pragma once

namespace fablorin {

struct Hub;

void installNamedPages(Hub& hub);

}  // namespace fablorin
