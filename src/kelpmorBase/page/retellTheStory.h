// The retell page's sequence: its pictures "items_01_" + kk each stand for a
// row of narrated sentences of an earlier page, joined by arrows "items_02_"
// + kk. A tap on a picture reads its row and then reveals the next arrow and
// picture; in read to me and auto play the narration player steps through
// the rows itself through the hub's `retellTheStory_show`.
#pragma once
#include <string>
#include <vector>

#include "kelpmorBase/shell/handOver.h"
#include "kelpmorBase/shell/bookModel.h"
#include "kelpmorBase/page/retellRows.h"
#include "kelpmorBase/services/Services.h"
#include "platform/Display.h"

namespace fablorin {

struct Hub;

namespace commonFuncs {

// Prepares the pictures and arrows of the page's rows, gives the pictures
// their tap action and installs the automatic step. The page's clean-up ends
// the sequence's timer and step with the page.
void retellTheStory_move(Hub& hub, PageVars& vars, PageFuncs& funcs, PageObjects& pageObjects, int N,
                         const std::vector<RetellRow>& retellRows);

}  // namespace commonFuncs

// Ends what the retell keeps on the hub: cancels the delay timer, clears the
// automatic step and sets the sequence's counters to 0.
void retellTheStory_clear(Hub& hub);

// "01" to "09", then "10" and up.
std::string twoDigits(int i);

}  // namespace fablorin

namespace fablorin {

// A retell picture (retellTheStory_move).
struct RetellPicture final : engine::NodeExtension {
    int haveNum = 0;           // row number
    int haveAnotherSound = 0;  // page within the book whose clips the row reads
    services::SentenceRange haveStartEnd;
    double total_sound_time = 0;            // ms: the row's clips plus the gaps between them, at the last tap
    std::weak_ptr<engine::Node> haveArrow;  // the arrow revealed with this picture
};

}  // namespace fablorin
