// The page frame: what every page script runs first on its page. It plays
// the page-turn reveal from the page just left, keeps touch off while it
// plays, records the page, marks the book read on its retell page, refreshes
// the overlay and the bar's labels, starts or stops the background music,
// points the back key and installs the swipe page turn (a full-screen catcher
// beneath the page's items, and the hub's `goPage`).
#pragma once
#include <string>

#include "kelpmorBase/shell/contentFolder.h"
#include "kelpmorBase/shell/handOver.h"
#include "platform/Display.h"

namespace fablorin {

struct Hub;

// Fixed sound channels.
inline constexpr int kMusicChannel = 1, kPageTurnChannel = 2, kClickChannel = 3, kAlertChannel = 4,
                     kSlideChannel = 22;

// Puts `prepare_common_2` on the hub, seeds `goPage` (each page's frame points
// it at its own turn for swipes that start on text), and gives the hub a
// `click_sound` when the narration player has not.
void installPageFrame(Hub& hub);

// The picture the reveal of page N will sweep off (the page left's), decoded from now on:
// called once the page before is left, ahead of the page's script.
void loadRevealPicture(Hub& hub, int N);

// The mask of the page-turn reveal decoded and made ready ahead of the first turn.
void prefetchRevealMask(Hub& hub);

// Stops channel 2 and plays the page-turn sound on it once.
void pageTurn_sound(Hub& hub);
// Stops the channel and plays the content's file there once, fading in over 100 ms.
void controlSound(Hub& hub, int channel, const std::string& file);
// Stops channel 3 and plays the click sound on it once.
void click_sound(Hub& hub);

namespace commonFuncs {

// Runs the frame for page N. vars must hold the page's five layer groups,
// already in the scene group; pageObjects its full picture `pageIn`.
void prepare_common_2(Hub& hub, PageVars& vars, PageFuncs& funcs, int N, engine::Group& sceneGroup,
                      PageObjects& pageObjects);

// Enters the neighbouring page afresh: "next" curPage + 1, "prev" curPage - 1.
void turnPage(Hub& hub, const std::string& direction);

}  // namespace commonFuncs

}  // namespace fablorin
