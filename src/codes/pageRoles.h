// What the book pages' scripts differ in: the page's role in its book and
// how many text groups its text build makes and its layer group takes.
#pragma once

namespace fablorin {

enum class PageRole { Opening, FrontCover, Story, Retell, BackCover };

struct PageConfig {
    PageRole role = PageRole::Story;
    int book = 0;              // the book's number, 1 to 40
    int textGroupsMade = 0;    // text groups "ani_<i>G" the text build makes
    int textGroupsPlaced = 50; // i = 1 to this are looked for for the "textBox" layer group
    bool coverText = false;    // prepare_special opens the cover-text panel (covers of books 1 to 36)
    bool hookBlock = false;    // the page hooks through which the step animator and activities reach the page

    bool hasSentences() const { return role == PageRole::Story || role == PageRole::Retell; }
};

// Page k of book b (1 to 40), a book of pagesInBook pages; page is the global number.
PageConfig pageConfig(int book, int k, int pagesInBook, int page);

const char* roleName(PageRole role);

}  // namespace fablorin
