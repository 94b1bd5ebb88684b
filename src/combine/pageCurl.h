// The page curl: two copies of a page picture and a hidden drag handle laid
// over a page; the handle's travel along x, read by the keyframe scrubber in
// its corner form, bends the copies between two cuts of corner positions,
// each copy clipped by its own mask that follows the bend. Arriving on an
// earlier page than the last curl's it plays the page off in a second and
// removes its pictures; arriving on a later one it swings a little for as
// long as the page is shown.
#pragma once
#include <memory>
#include <string>

#include "kelpmorBase/activities/rubPaper.h"
#include "kelpmorBase/shell/handOver.h"
#include "platform/Display.h"
#include "platform/Records.h"

namespace fablorin {

struct Hub;
class flashAniAutoTarget;

namespace pageCurl {

// The page a curl ran on last (the run's one record of the page curl).
struct CurlState : engine::Record {
    int beforePage = 0;
};
CurlState& curlState(Hub& hub);

constexpr float kW = 1280, kH = 800;
constexpr float kLadder = 300;  // handle travel from cut 1 to cut 2

// How the calling page stands to the page the last curl ran on.
enum class Arrival { First, Earlier, Later, Again };

// What a curl shows and plays, from curlState(hub).beforePage and the caller's page number.
struct Choice {
    Arrival arrival = Arrival::First;
    std::string pictureA;  // the two copies
    std::string pictureB;  // behind them; empty when there is none
    int step = 1;          // the cut everything starts at
    float maskOffset = 0;  // added to both masks' x at the start
};
Choice choose(int beforePage, int page, const std::string& prefix, bool background);

// Corners of both copies at the two cuts (rows 1-4 copy 1, 5-8 copy 2).
const rubPaper::CutTable& cornerTable();

// The pictures and the handle. Each copy stands in a group of its own that
// carries its mask.
struct PictureSet {
    std::shared_ptr<engine::Image> copy1, copy2, prev;
    std::shared_ptr<engine::Group> frame1, frame2;
    std::shared_ptr<engine::Rect> dragBack;
};
PictureSet make(Hub& hub, engine::Group& group, const Choice& choice);
// Asks for the pictures a curl on page would show next, decoded ahead.
void prefetch(Hub& hub, int page, const std::string& prefix, bool background);

// Builds and starts the curl on the calling page; the pictures and the
// handle go into group. Adds the scrubber hooks and pageCurl_end to funcs
// and ani_curl to vars.
void move(Hub& hub, PageVars& vars, PageFuncs& funcs, engine::Group& group,
          const std::shared_ptr<flashAniAutoTarget>& animator, int page, const std::string& prefix, bool background);

}  // namespace pageCurl

}  // namespace fablorin
