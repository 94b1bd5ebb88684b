// Operations of the book model and the open book (the tables live on the hub).
#pragma once
#include <string>
#include <vector>

namespace fablorin {

struct Hub;

// Shelf position 4 x (shelf - 1) + slot, 1 to 40: the index of `read_all`.
inline int shelfPosition(int shelf, int slot) { return 4 * (shelf - 1) + slot; }

// Sets every field of the open book for book b: its pages, id, number, its
// shelf and slot on the home shelf, and its opening page as `jumpPage`.
void openBook(Hub& hub, int b);
// The book (1 to 40) that holds global page N, or 0 for the home and reload pages.
int bookOfPage(const Hub& hub, int N);
// The book (1 to 40) whose id is bookId ("qm_r_b07", a trailing "/" allowed), or 0.
int bookOfId(const Hub& hub, const std::string& bookId);

// A book's marker clip "effect/<id>/p3_en_1.mp3": its presence means the book is installed.
inline constexpr const char* kBookMarkerName = "p3_en_1.mp3";
std::string markerOf(const std::string& bookId);
// The home page's picture.
inline constexpr const char* kHomePicture = "images/p1_pagein.png";
// What a complete install holds: the home picture and every book's marker
// (and so what the whole-content archive must hold), relative to the documents folder.
std::vector<std::string> completeInstallNeeds(const Hub& hub);
// Whether the documents folder holds a complete install.
bool holdsCompleteInstall(const Hub& hub);

// Opens book b at its page k: sets the open book's fields, takes the book-opening cover away and enters the page afresh.
void jumpToBook(Hub& hub, int b, int k);

}  // namespace fablorin
