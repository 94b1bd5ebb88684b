// The book model's tables and the operations of the book model and the open book.
#pragma once
#include <string>
#include <vector>

#include "kelpmorBase/shell/List1.h"

namespace fablorin {

struct Hub;

// The forty books: their page counts and ids, and where each stands on the home shelf.
struct BookConstants {
    List1<int, 40> pageGaps{{18, 16, 16, 17, 13, 17, 17, 24, 11, 26, 18, 26, 17, 18, 14, 14, 16, 16, 17, 18,
                             24, 25, 23, 21, 28, 26, 27, 32, 32, 31, 27, 26, 30, 30, 33, 31, 15, 14, 15, 14}};
    List1<std::string, 40> bookGaps{{"qm_r_b01", "qm_r_b02", "qm_r_b03", "qm_r_b04", "qm_r_b05", "qm_r_b06",
                                     "qm_r_b07", "qm_r_b08", "qm_r_b09", "qm_r_b10", "qm_r_b11", "qm_r_b12",
                                     "qm_r_b13", "qm_r_b14", "qm_r_b15", "qm_r_b16", "qm_r_b17", "qm_r_b18",
                                     "qm_r_b19", "qm_r_b20", "qm_r_b21", "qm_r_b22", "qm_r_b23", "qm_r_b24",
                                     "qm_r_b25", "qm_r_b26", "qm_r_b27", "qm_r_b28", "qm_r_b29", "qm_r_b30",
                                     "qm_r_b31", "qm_r_b32", "qm_r_b33", "qm_r_b34", "qm_r_b35", "qm_r_b36",
                                     "qm_r_0_1_b37", "qm_r_0_2_b38", "qm_r_0_3_b39", "qm_r_0_4_b40"}};
    // Shelf (1 to 10) and slot (1 to 4) to book number.
    List1<List1<int, 4>, 10> shalve_map{{{{{37, 38, 39, 40}},
                                          {{15, 16, 9, 5}},
                                          {{7, 18, 13, 4}},
                                          {{3, 2, 14, 1}},
                                          {{20, 6, 17, 19}},
                                          {{11, 10, 12, 8}},
                                          {{21, 22, 23, 24}},
                                          {{25, 26, 27, 28}},
                                          {{29, 30, 31, 32}},
                                          {{33, 34, 35, 36}}}}};
    // The page number of the reload page.
    int reLoad_page = 855;
    // The last global page of book k; getGap(0) (or below) is 1, the home page.
    int getGap(int k) const {
        int sum = 1;
        for (int i = 1; i <= k && i <= pageGaps.size(); ++i) sum += pageGaps[i];
        return sum;
    }
};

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
// A narration clip, "effect/<id>/p<page in book>_<language>_<sentence>.mp3".
std::string narrationClipOf(const std::string& bookId, int pageInBook, const std::string& voice, int sentence);
// The home page's picture.
inline constexpr const char* kHomePicture = "images/p1_pagein.png";
// What a complete install holds: the home picture and every book's marker
// (and so what the whole-content archive must hold), relative to the documents folder.
std::vector<std::string> completeInstallNeeds(const Hub& hub);
// Whether the documents folder holds a complete install.
bool holdsCompleteInstall(const Hub& hub);
// The files the whole-content archive must hold beside its books (the home picture): what
// an install asks of the archive, and all that the start asks of an installed folder.
std::vector<std::string> wholeContentFiles();
// Which of those are gone from the documents folder, for a line; empty when they are all there.
std::vector<std::string> firstContentGone(const Hub& hub);

// Opens book b at its page k: sets the open book's fields, takes the book-opening cover away and enters the page afresh.
void jumpToBook(Hub& hub, int b, int k);

}  // namespace fablorin
