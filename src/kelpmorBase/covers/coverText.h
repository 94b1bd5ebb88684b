// The cover-text panel of the front and back covers of books 1 to 36: a white
// panel of the cover texts in the cover language (coverState(hub).cover_lan), dragged up
// and down with a scroll ball on its left, and four language buttons to its
// right. A button sets the cover language and builds the page again; while
// the language is "en" the panel is hidden and only the buttons show.
#pragma once
#include <memory>
#include <string>

#include "kelpmorBase/covers/coverTexts.h"
#include "kelpmorBase/shell/handOver.h"
#include "kelpmorBase/shell/useJson.h"
#include "platform/Records.h"
#include "platform/Display.h"

namespace fablorin {
struct Hub;
}

namespace fablorin::coverText {

// The cover language the panel shows (the run's one record of the cover texts).
struct CoverState : engine::Record {
    std::string cover_lan = "en";
};
CoverState& coverState(Hub& hub);

// Panel geometry on the 1280 x 800 page.
constexpr float kPanelWidth = 750, kPanelHeight = 710;  // screen height less 90
constexpr float kPanelX = 640, kPanelY = 390;
// The scroll track: 0.7 of the panel's height, centred on it, 5 px inside its
// left edge. The ball's centre runs from the track's top (at rest) to its bottom.
constexpr float kTrackX = 270;
constexpr float kTrackLength = 0.7f * kPanelHeight;  // 497
constexpr float kTrackTop = kPanelY - kTrackLength / 2, kTrackBottom = kPanelY + kTrackLength / 2;
constexpr float kBallSize = 10;
constexpr float kScrollTop = kTrackTop, kScrollBottom = kTrackBottom;

// Builds the panel and its buttons into parentGroup (the page's "items" layer)
// and adds putText, reload_page and pick_text to funcs. textLanguage (the settings' "text"
// as the visit reads it) picks the entries' font.
void move(Hub& hub, PageFuncs& funcs, engine::Group& parentGroup, const coverTexts::List& texts,
          const std::string& textLanguage);
// The panel's fonts opened ahead, as move() would open them: the first text in a font
// collection picks its face, which takes longer than a frame.
void prefetchFonts(Hub& hub, const useJson::Json& settings);
// The entries of a book's front or end panel in the cover language laid out ahead, as move()
// measures them: a visit then lays out none.
void layoutAhead(Hub& hub, const std::string& bookId, bool front, const useJson::Json& settings);

}  // namespace fablorin::coverText

namespace fablorin {

// An item of the cover-text panel.
struct CoverTextItem final : engine::NodeExtension {
    std::string lan;                 // of a language button: its cover language
    std::optional<bool> rockBefore;  // of the entries: hub.reading.autoRead_rock before a touch on them began
};

}  // namespace fablorin
