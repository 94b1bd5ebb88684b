// The cover-page curl controller: turns the pages of a book shown as page
// pictures in layers its caller gives. A sideways swipe on its touch area
// is a forward ("next") or backward ("prev") turn; past the turn threshold
// it prepares the pictures of the two pages and asks its autoTurn for the
// page change, or runs a curl offset to the screen's edge and swaps the
// pictures in place. A page's movement steps can be replayed one a swipe
// before the page is left.
//
// It is installed for one page: its hub operations (autoTurn, click_sound)
// replace the hub's while that page is shown and the hub's come back when
// the page is left; its timers are the page's. Its autoTurn enters a
// prepared turn's page, and otherwise hands over to the hub's.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelpmorBase/animation/aniTouchData.h"
#include "kelpmorBase/page/reUse.h"
#include "platform/Display.h"
#include "platform/Records.h"

namespace fablorin {

struct Hub;

namespace pageCurl_main {

// The cover-page curl's constants and flags (the run's one record of the cover curl).
struct CoverCurlState : engine::Record {
    int actToShowNext = 200;
    int waitToShowNext = 0;
    int coverOutGap = -50;
    int coverPage = 20;
    int backPage = 20;
    bool coverBack_page = false;
    bool holdMovedPageTurn = true;
    bool reLoad = true;  // the controller clears it once a turn is done
};
CoverCurlState& coverCurlState(Hub& hub);

constexpr float kW = 1280, kH = 800;

// The caller's layers and markers.
struct Layers {
    std::shared_ptr<engine::Group> shadow, masked, back, front, cover;
    engine::NodePtr guide, controls;
};

// A page's movement steps: step k (from 1) runs on the k-th forward swipe.
struct PageMove {
    int step = 0;                                 // the last step run
    std::vector<std::function<void()>> data;      // the steps
    std::vector<engine::Vec2> data_convert;       // the first point is where the cover layer zooms
    std::optional<int> jump;                      // auto play's page, before hub.reading.pageGap is added
};

// One sound operation: stops its channel, plays its sound there once.
struct Sound {
    std::string file;
    int channel;
};
// slide 22, page turn 23, click 24, alert 25 (reserved: never handed out as free).
const std::map<std::string, Sound>& sounds();

struct Controller {
    Hub* hub = nullptr;
    Layers layers;
    std::map<int, PageMove> pageMoves;
    bool havePageMove = false;           // true: a swipe replays the page's movement steps
    std::function<void()> recordClose;   // before a turn is prepared
    PictureStore backPictures, frontPictures;
    std::shared_ptr<engine::Rect> area;  // the touch area
    std::shared_ptr<engine::Image> backPicture, frontPicture;

    float offset = 0;  // px: 0 the page at rest, about -W turned
    float stepPerTick = 6;
    std::string direction = "return";
    float offsetBase = 0;
    bool returning = true;
    std::optional<int> prepared;  // the page a swipe's turn was prepared for
    // Touch area state.
    int wayCheck = 0, reverseCheck = 0;
    bool wayCheckDone = false;
    float reverseCheckWith = 0;

    std::function<void()> autoTurnBefore;  // the hub's, given back on leaving
    std::map<std::string, std::function<void()>> soundsBefore;  // the hub's sound operations, by name

    // Operations (public for the page and the tests).
    void play(const std::string& sound) const;
    void autoTurn();
    void change_pic(int frontPage, int backPage);
    void coverScale_check(const std::string& way);
    void ready_next();
    void ready_prev();
    void go_next();
    void go_prev();
    void pageCurl_auto_check(const engine::TouchEvent& e);
    void pageCurl_auto_move();
    void pageCurl_guide();
    void pageCurl_act(float) {}  // draws nothing: the offset only times the controller
    void beganAct(const engine::TouchEvent& e);
    void movedAct(const engine::TouchEvent& e);
    void endedAct(const engine::TouchEvent& e);
    bool listener(const engine::TouchEvent& e);
    void pauseAutoMove(bool paused);
    void pauseGuide(bool paused);
    void touchBack();  // touch on again; the controls shown
    // A swipe that leaves the movement steps: the turn is prepared as a released drag's
    // is, so that autoTurn enters its page ("next" or "prev").
    void turnAway(const std::string& way);
};

// Builds the controller on page N and installs it for that page.
std::shared_ptr<Controller> move(Hub& hub, int N, const Layers& layers);

}  // namespace pageCurl_main

}  // namespace fablorin
