// The reader's place: the page shown, the open book, the reading mode and
// whether pages take touches now.
#pragma once
#include <optional>
#include <string>

#include "kelpmorBase/services/readingModes.h"

namespace fablorin {

struct ReadingState {
    // Navigation and page numbering.
    int curPage = 1;
    int whereFrom = 1;
    std::string autoTurnWay = "next";
    int reLoadPage = 1;
    std::optional<int> jumpPage;
    bool towardHome = false;

    // The open book (the values at start describe no single book).
    int shelveNum = 1;
    std::string bookGap = "qm_r_b01";
    int pageGap = 19;
    int allPage = 35;
    int findBookNum_1 = 1, findBookNum_2 = 1;

    // Reading mode.
    ReadStyle readStyle = ReadStyle::By;
    AutoRepeat autoRead_repeat = AutoRepeat::None;
    bool autoRead_rock = false;
    bool menuShow_rock = false;
    int retellTheStory = 0;
    int retellTheStory_order = 0;
    int retellTheStory_howMany = 0;
    bool autoCheck = false;

    // Page touches and the page swipe are allowed; false at start and while a page opens.
    bool touchAvail = false;

    // The shown book page's book id and page within the book, set by every
    // book page's show; pages 1 and 855 leave them as they are.
    std::string getNowPath;
    int getNowPage = 0;
};

}  // namespace fablorin
