// Page navigation outside the page frame's own swipe: every visit enters the
// scene "page_" + N anew, removing a cached scene of that name first, so the
// page is built from its layout and script once more. No transition effect.
#pragma once

namespace fablorin {

struct Hub;

// Removes a cached scene "page_" + pageToRemove, then enters "page_" + pageToEnter.
void cleanGo(Hub& hub, int pageToRemove, int pageToEnter);

// Stops narration, recording playback and the retell: the narration
// player's resets, or the hub's reset hooks when no player is set.
void stopReading(Hub& hub);

// Rebuilds the page by way of the reload page (hub reLoad_page): stops
// reading, records the page in hub reLoadPage and enters the reload page.
void reLoadPage(Hub& hub, int page);

// Turns the page by itself, by hub autoTurnWay and readStyle: "next" in modes
// "auto" and "to" to the following page, "back" to the open book's third
// page, "home" to the home page; otherwise the page stays, its narration stopped.
void autoTurn(Hub& hub);
// Installs autoTurn as the hub's operation.
void installAutoTurn(Hub& hub);

}  // namespace fablorin
