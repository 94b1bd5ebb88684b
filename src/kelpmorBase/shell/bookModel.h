// Operations of the book model and the open book (the tables live on the hub).
#pragma once

namespace fablorin {

struct Hub;

// Shelf position 4 x (shelf - 1) + slot, 1 to 40: the index of `read_all`.
inline int shelfPosition(int shelf, int slot) { return 4 * (shelf - 1) + slot; }

// Sets every field of the open book for book b: its pages, id, number, its
// shelf and slot on the home shelf, and its opening page as `jumpPage`.
void openBook(Hub& hub, int b);
// The book (1 to 40) that holds global page N, or 0 for the home and reload pages.
int bookOfPage(const Hub& hub, int N);

// Opens book b at its page k: sets the open book's fields, takes the book-opening cover away and enters the page afresh.
void jumpToBook(Hub& hub, int b, int k);

}  // namespace fablorin
