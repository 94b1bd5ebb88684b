// The pages that host an activity or feature (docs/host-pages.md): each runs
// its host after the page frame, with its pictures from the page's layout.
#pragma once
#include "kelpmorBase/shell/handOver.h"

#include <memory>

namespace fablorin {
struct Hub;
class flashAniAutoTarget;
}

namespace fablorin::hostPages {

using Host = void (*)(Hub& hub, PageState& state, PageObjects& pageObjects, int N);

// The host of page N, or null when the page hosts nothing.
Host hostOf(int N);
// Asks for the pictures page N's host shows beyond the page's layout, decoded ahead.
void prefetch(Hub& hub, int N);

// The hosts, by activity.
void cardGame(Hub& hub, PageState& state, PageObjects& pageObjects, int N);
void swipeBoxes(Hub& hub, PageState& state, PageObjects& pageObjects, int N);
void itemSwipes(Hub& hub, PageState& state, PageObjects& pageObjects, int N);
// The page curl over the page, bent by a drag from its right edge.
void pageCurl(Hub& hub, PageState& state, PageObjects& pageObjects, int N);
void pageCurlPictures(Hub& hub, int N);  // its prefetch
// A picture that follows a knob dragged along the bottom of the page.
void scrubber(Hub& hub, PageState& state, PageObjects& pageObjects, int N);
// The cover-page curl controller over a front cover, for that page only.
void coverCurl(Hub& hub, PageState& state, PageObjects& pageObjects, int N);
// The slide puzzle, the towers game, the door cover and pinch zoom.
void slidePuzzle(Hub& hub, PageState& state, PageObjects& pageObjects, int N);
void towersGame(Hub& hub, PageState& state, PageObjects& pageObjects, int N);
void doorCover(Hub& hub, PageState& state, PageObjects& pageObjects, int N);
void pinchMap(Hub& hub, PageState& state, PageObjects& pageObjects, int N);
// One drag item and one speech item (the page's first sentence line), which no
// page hosts by number: the scene kDragAndSayScene shows them.
void dragAndSay(Hub& hub, PageState& state, PageObjects& pageObjects, int N);
inline constexpr const char* kDragAndSayScene = "kelpmorBase.dragAndSay";
// Its objects' names.
inline constexpr const char* kSayPicture = "sayItem_1";
inline constexpr const char* kSayArea = "sayItem_1_area";
inline constexpr const char* kDragBox = "dragItem_1";
inline constexpr const char* kDragTarget = "dragItem_1_target";

// The page's step animator (pages with the hook block), or null.
std::shared_ptr<flashAniAutoTarget> animatorOf(PageState& state);

}  // namespace fablorin::hostPages
