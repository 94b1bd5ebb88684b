// Touch on the page's sentence lines: a tap reads the sentence, a long press
// reads the line's sentence range, a vertical drag scrolls a text group
// taller than its frame, a sideways swipe turns the page.
#pragma once
#include "kelpmorBase/shell/handOver.h"
#include "platform/Display.h"

namespace fablorin {

struct Hub;

namespace pickText {

// Gives sentence n's lines the highlight colour.
void highlight(Hub& hub, PageVars& vars, int n);

// The tap action for sentence n: colours it, ends any sequence and plays its clip.
void tapSentence(Hub& hub, PageFuncs& funcs, PageVars& vars, int n);

// A scrolling text group (its scroll fields set): follows a drag of dy from
// the group's y scrollStart; the ball moves against it from scrollStart_bar,
// and stays where it is when nothing overflows.
void scrollBy(engine::Group& group, float scrollStart, float scrollStart_bar, float dy);
// At the release: below its rest the group springs back (ball to the top);
// pushed past its end it springs to 1.1 x the overflow + 20 px above its rest
// (ball to the bottom); in between it stays. 300 ms, y only.
void springBack(Hub& hub, engine::Group& group);

// The touch listener of every line cover; consumes every event.
bool pick_text(Hub& hub, PageFuncs& funcs, PageVars& vars, const engine::TouchEvent& e);

}  // namespace pickText
}  // namespace fablorin
