#include "codes/pageRoles.h"

namespace fablorin {
namespace {

struct Counts {
    int made, placed;
};

// Story pages: 40 text groups unless a book or page below says otherwise.
constexpr Counts kStory{40, 40};
// Retell pages: 50 unless the book says otherwise.
constexpr Counts kRetell{50, 50};

struct BookCounts {
    int book;
    Counts story;
};
// The level-1 books' story pages all make 50 and place 40, as their pages 799 and 806 do.
constexpr BookCounts kBookStory[] = {{23, {50, 40}}, {24, {50, 40}}, {25, {50, 50}}, {37, {50, 40}},
                                     {38, {50, 40}},  {39, {50, 40}}, {40, {50, 40}}};

struct PageCounts {
    int page;
    Counts counts;
};
constexpr PageCounts kPageStory[] = {{22, {30, 30}},  {396, {50, 40}}, {397, {50, 40}}, {534, {50, 40}},
                                     {794, {50, 40}}, {799, {50, 40}}, {806, {50, 40}}};

// Story pages with the page hooks, as book and page within the book; the
// pages that host an activity follow the first three.
constexpr struct {
    int book, k;
} kStoryHooks[] = {{1, 10}, {2, 3}, {15, 3}, {26, 5}, {26, 6}, {27, 6}, {29, 10}, {30, 10}, {31, 10},
                     {32, 9},  {33, 9},  {34, 9},  {35, 10}};
// Covers with the page hooks: book 37's front cover hosts the cover-page curl controller.
constexpr struct {
    int book, k;
} kCoverHooks[] = {{37, 2}};

bool hasHookBlock(PageRole role, int book, int k) {
    if (role == PageRole::Retell) return book <= 36;
    if (role == PageRole::FrontCover)
        for (const auto& p : kCoverHooks)
            if (p.book == book && p.k == k) return true;
    if (role != PageRole::Story) return false;
    for (const auto& p : kStoryHooks)
        if (p.book == book && p.k == k) return true;
    return false;
}

Counts retellCounts(int book) {
    if (book == 2) return {40, 40};
    if (book >= 37) return {50, 40};
    return kRetell;
}

Counts storyCounts(int book, int page) {
    for (const auto& p : kPageStory)
        if (p.page == page) return p.counts;
    for (const auto& b : kBookStory)
        if (b.book == book) return b.story;
    return kStory;
}

}  // namespace

PageConfig pageConfig(int book, int k, int pagesInBook, int page) {
    PageConfig c;
    c.book = book;
    Counts counts{0, 50};  // opening pages and covers make none; the loop looks for 50
    if (k == 1) c.role = PageRole::Opening;
    else if (k == 2) c.role = PageRole::FrontCover;
    else if (k == pagesInBook) c.role = PageRole::BackCover;
    else if (k == pagesInBook - 1) c.role = PageRole::Retell, counts = retellCounts(book);
    else c.role = PageRole::Story, counts = storyCounts(book, page);
    c.textGroupsMade = counts.made;
    c.textGroupsPlaced = counts.placed;
    c.coverText = (c.role == PageRole::FrontCover || c.role == PageRole::BackCover) && book <= 36;
    c.hookBlock = hasHookBlock(c.role, book, k);
    return c;
}

const char* roleName(PageRole role) {
    switch (role) {
        case PageRole::Opening: return "opening";
        case PageRole::FrontCover: return "front_cover";
        case PageRole::Story: return "story";
        case PageRole::Retell: return "retell";
        case PageRole::BackCover: return "back_cover";
    }
    return "?";
}

}  // namespace fablorin
