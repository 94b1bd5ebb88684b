// What sets one overlay apart from another: the places of the controls that
// move, which controls it has, where its pictures come from and how its bar
// and questions answer. The one `Overlay` reads its profile at build time and
// in the few operations that differ; everything else is shared.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace fablorin {
struct Hub;
}

namespace fablorin::overlay {

// A centre in the 1280 x 800 space.
struct Place {
    float x = 0, y = 0;
};

// Where the controls' pictures come from (bar, pickers, menu button, mode
// icons, cover, popup). The away button, the delete button, the repeat
// column and the "vn" pictures are the app's own in every profile.
enum class Pictures {
    Content,    // the content's folder: the documents folder (the app's resources in the demo build)
    Resources,  // the app's resources
};

// How the menu button and the bar answer touches.
enum class BarTouch {
    // The menu button's image alone; its release toggles the bar unless the
    // finger travelled 50 px or more up or down.
    Fade,
    // The menu button's group and the bar: a press notes their places and
    // closes the pickers; a release within 5 px up or down toggles the bar
    // (menu button only), and every release brings a bar that lies beyond the
    // screen's edges back into it.
    Snap,
    // As Snap, and the finger drags the bar and the menu button up and down;
    // a release far sideways still brings the bar back into the screen.
    Drag,
};

// The repeat column's third choice, the shelf's next book.
enum class LevelRepeat {
    Offered,  // shown; its thumbnails light the open book
    Hidden,   // built and hidden; its thumbnails stay empty
    Absent,   // not built
};

// What OK of the first-page question does.
enum class FirstPageOk { GoHome, CloseApp };

struct Profile {
    std::string name;  // the module's name, for printed lines

    // Pickers: their languages in list order, and each language's icon on
    // the text and the narration column.
    std::vector<std::string> languages;
    std::vector<Place> textIcons, voiceIcons;

    Pictures pictures = Pictures::Content;

    // Bar buttons. The list button and its touch area lie listDrop below
    // their place.
    float exitX = 0, listX = 0, initX = 0, listDrop = 0;
    // Invisible 90 x 90 areas over the exit, list and read-again buttons take
    // their taps; without them the buttons take them.
    bool touchAreas = true;
    bool deleteButton = true;  // the home page's delete button and its label
    // The tape button's ring `btn_effect_3` (hidden), and the button swapping
    // the pickers for the tape slots and back.
    bool tapeRing = false;
    // The press-and-slide picker `pull_cont` is installed (bound to no control).
    bool pressAndSlide = false;
    // A pressed mode choice and a released badge print a line each.
    bool controlLines = false;

    // Repeat column: x; y of the none, one and shelf choices; the close icon.
    float repeatX = 0;
    float repeatY[3] = {0, 0, 0};
    LevelRepeat levelRepeat = LevelRepeat::Offered;
    std::optional<float> closeY;
    // Whether the shelf choice may be taken: every book it repeats is there.
    bool (*levelRepeatReady)(const Hub&) = nullptr;

    // The menu button's title label: its centre x and box width; the line
    // under the page label ends at lineEndX.
    float titleX = 339, titleWidth = 400, lineEndX = 473;

    bool awayShown = true;  // the away button shows (else it never does)
    BarTouch barTouch = BarTouch::Fade;

    // The level-1 question before a reading mode: one OK (the back key runs
    // it too), or OK and Cancel (Cancel and the back key only close it).
    bool levelOneCancel = false;

    std::string firstPageQuestion;  // message key of the first-page question
    FirstPageOk firstPageOk = FirstPageOk::GoHome;
};

// The book the demo build carries.
inline constexpr int kDemoBook = 6;

// The reading app's overlay (`uiCont_trelk`).
Profile liveProfile();
// The demo build's (`uiCont_trelk_demo`): every picture from the app's
// resources; no control leads to the home page (the list button lies below
// the screen, the shelf choice of the repeat column is hidden); no away or
// delete button; the first-page question is the exit question.
Profile demoProfile();
// The earlier overlay (`uiCont`): three languages, each picker one column;
// the bar's buttons at the right edge, answering their own taps; the repeat
// column offers none and one; the bar and the menu button drag up and down.
Profile earlierProfile();

}  // namespace fablorin::overlay
