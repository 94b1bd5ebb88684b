// Page items tied to the page's narration: choice buttons that read a range
// of sentences and stay lit while it is read, speech items whose picture pops
// up on a tap with its sentence read a second later, and objects that appear
// one after another.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "kelpmorBase/shell/handOver.h"
#include "kelpmorBase/services/Services.h"
#include "platform/Display.h"

namespace fablorin {

struct Hub;
class StepAnimator;

// Choice buttons, numbered from 1 in list order: button i reads
// start_ends[i - 1] of page pages[i - 1] of the open book.
struct chooseButtons {
    std::vector<engine::NodePtr> buttons;
    std::vector<services::SentenceRange> start_ends;
    std::vector<int> pages;
};

// Speech items, numbered together from 1: picture item i (with its pivot
// marker, the page object named like it with "c" appended) reads sentence
// nums[i - 1] when its touch area i is tapped, and sentence line i shows.
struct sayItems {
    std::vector<engine::NodePtr> moveItems;
    std::vector<int> nums;
    std::vector<engine::NodePtr> touchItems;
    std::vector<engine::NodePtr> textItems;  // sentence lines of the page text
};

namespace commonFuncs {

// Dims the buttons (alpha 0.5) and moves them into g_textBox; adds
// funcs.choose_button and funcs.check_channel, and puts check_channel into
// the hub's `comeAlongAct`, so a reset of the reading dims them again.
void chooseBox(Hub& hub, PageVars& vars, PageFuncs& funcs, const std::shared_ptr<chooseButtons>& set);

// Prepares the speech items by reading mode and adds funcs.call_ment (reads
// one sentence of the page) and funcs.call_text (the touch areas' handler).
// In read by myself pictures and lines start hidden; otherwise they show as
// laid out and the touch areas are hidden.
void sayThis(Hub& hub, PageVars& vars, PageFuncs& funcs, PageObjects& pageObjects,
             const std::shared_ptr<StepAnimator>& animator, const sayItems& items);

// The named objects appear one a second, the first after a second, each
// growing from half its size out of its bottom-right corner.
void sayThis_empty(Hub& hub, PageVars& vars, PageObjects& pageObjects, const std::vector<std::string>& names);

}  // namespace commonFuncs

}  // namespace fablorin

namespace fablorin {

// A sentence-linked button or touch area (chooseBox, sayThis).
struct SentenceButton final : engine::NodeExtension {
    int num = 0;      // button or touch-area number
    int sayItem = 0;  // of a touch area: the sentence it reads
};

}  // namespace fablorin
