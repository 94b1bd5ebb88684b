// The app's own fields on display objects, in the engine's one extension slot.
//
// PageObjectData is the app's single extension type: every module that hangs
// behaviour or state on an object adds its fields here, in its own section.
// Hooks get the object as `self` and must not capture its shared_ptr (that
// would keep the object alive through its own extension).
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelpmorBase/services/Services.h"
#include "kelpmorBase/activities/activityItems.h"
#include "kelpmorBase/animation/aniData.h"
#include "kelpmorBase/animation/keyframeData.h"
#include "kelpmorBase/animation/transitionBox_target.h"
#include "platform/Display.h"
#include "platform/Physics.h"
#include "platform/Timers.h"
#include "platform/audio/Audio.h"

namespace fablorin {

using SelfFn = std::function<void(engine::Node& self)>;
using TouchHook = std::function<void(engine::Node& self, const engine::TouchEvent& event)>;

// The picture items made into one store, newest last.
struct PictureStore {
    std::vector<std::shared_ptr<engine::Image>> items;
    std::weak_ptr<engine::Group> thisG;  // where the items go
    int callScreen = 0;                  // page of the last item made
    std::string atFirst;                 // "done" once reUseItems has used the store
};

struct PageObjectData final : engine::NodeExtension {
    // ---- tween box (transitionBox_target) ----
    std::optional<MoveList> moveData;  // the list the next move plays
    FuncData funcData;                 // hooks around every list played
    bool usePath = false;              // steps tween the corner offsets only
    // Absent until the object is prepared (by ready or by a touch listener).
    std::optional<TransitionStash> transitionStash;
    std::optional<TransitionTimerStash> transitionTimerStash;
    std::optional<FuncData> funcStash;
    // Rest state, recorded by the first ready or set by the object's owner.
    std::optional<float> firstX, firstY, firstXS, firstYS, firstR, firstA;
    std::optional<double> delay_all;  // t + d of the last step of the list last played

    // ---- tap and long-press listener (aniTouch_base) ----
    TouchHook touch_began, touch_move, touch_act, touch_away;
    SelfFn longPush_act;
    bool longPush = false;    // the current press has lasted over 500 ms
    double pressStart = 0;    // clock at the current press
    engine::TimerHandle pressCheck_timerID;

    // ---- all three touch listeners ----
    bool isFocus = false;

    // ---- animated page items (aniTouch) ----
    bool touchAvail = true;   // false refuses every press
    bool soundBlock = false;  // true: the caller's began and ended hooks are skipped
    double rapidDelay = 1000; // ms that must pass between accepted presses
    std::optional<double> gotDelay;  // clock at the last press that passed the time test
    double rapidGap = 0;
    bool rapidCanTouchAgain = false;
    std::optional<int> buttonCheck;  // moved events of the current touch; absent before the first event
    bool haveAni = false;            // true: no default press and release animation
    // Press and release animation: absent gets the animator's default; an
    // empty function means none.
    std::optional<SelfFn> beganAni, endedAni;
    TouchHook beganAct, movedAct, endedAct, awayAct;
    TouchHook forceBegan, forceMove, forceEnd;  // spring-drag hooks
    bool dragItem = false;
    float eventMoveGap = 0;  // of a drag item: release x minus start x

    // ---- step animator state ----
    std::string status;  // "away", "play", "force"; empty until the animator prepared the object
    // Spring mode: goals, goals in use, speed (share of the distance per
    // tick), the delay before new goals are taken, blocked properties.
    float forceX = 0, forceY = 0, forceR = 0, forceXS = 1, forceYS = 1, forceA = 1;
    float target_forceX = 0, target_forceY = 0, target_forceR = 0, target_forceXS = 1, target_forceYS = 1,
          target_forceA = 1;
    double speed_force = 0.05, delay_force = 0;
    bool blockX = false, blockY = false, blockR = false, blockXS = false, blockYS = false, blockA = false;
    bool delayCheck_force = false;    // the goals in use have been sampled
    double delayCheckTime_force = 0;  // whole ms of that sampling
    // Streams: true makes x and y of steps and start values offsets from firstX, firstY.
    bool addXY = true;
    AniDataPtr aniIn;  // the object's own step table, played by its press and release hooks
    AniPlay aniPlay;   // the stream being played
    bool delayCheck = false;    // the stream's delay has been stamped
    double delayCheckTime = 0;  // whole ms of that stamp
    int ring = 0;               // sound id of the current step
    bool onEndFinish = false;   // the current step's end function has run
    SelfFn resetPos;            // runs when a finite stream ends
    // Px the object may go from its rest place on each side; 0: no limit.
    float leftSpace = 0, rightSpace = 0, topSpace = 0, bottomSpace = 0;
    // Corners: steps move the four path corners; in "force" they bend by
    // pathSpringX or pathSpringY along pathWay ("", "wayX", "wayY").
    bool moreXY = false;
    std::string pathWay;
    float pathSpringX = 0, pathSpringY = 0, pathSpring = 0;
    Corners targetsFromLeft{}, targetsFromRight{}, targetsFromTop{}, targetsFromBottom{};
    Corners smoothCorners{};  // corner goals of the bend, or the goals a scrubber sets
    bool followCorners = false;  // in "force" without a pathWay the corners chase smoothCorners
    float swipeSpeed = 0.3f;  // share of the distance the corners cover per tick
    AniReveal aniReveal;

    // ---- keyframe timelines (flashAniAuto) ----
    std::unique_ptr<flashAniAuto::KeyframeLead> keyframeLead;  // on a group's lead item: its marks and play state
    flashAniAuto::KeyframeMotion keyframeMotion;

    // ---- drag items (planet_drag, dragItems) ----
    float forceStartX = 0, forceStartY = 0;  // grab offset: object minus touch at the press
    int dragNum = 0;                         // of a cover: its item number
    int hitNum = 0;                          // of a target: its item number
    std::weak_ptr<engine::Node> follow_back, follow_item;  // of a cover: its box and its text group
    std::optional<float> follow_firstX, follow_firstY;     // position when the item was made

    // ---- sentence-linked items (chooseBox, sayThis) ----
    int num = 0;      // button or touch-area number; a sprite's place in its set
    int sayItem = 0;  // of a touch area: the sentence it reads

    // ---- sentence lines (page text) ----
    std::weak_ptr<engine::Node> haveCover;            // the line's touch cover
    std::vector<std::weak_ptr<engine::Node>> with;    // of a sentence object: its further lines
    // The line's own colour is col_1 .. col_3 (grid boxes, below), 0 to 1.
    std::weak_ptr<engine::Group> haveGroup;  // its text group
    float haveHeight = 0;                     // its font size
    float haveGapX = 0;                       // its left gap
    std::optional<std::pair<int, int>> start_end;  // of a line and its cover: the range a long press reads
    std::vector<int> comeAlong;               // sentences also coloured by a long press on the line
    struct Marker {
        std::string name;  // "dot", "dot_2", "haveImg"
        std::optional<float> img_w, img_h, img_x, img_y;
    };
    std::optional<Marker> dot;
    std::weak_ptr<engine::Node> haveDot;  // the marker's picture
    // Of a cover, during a touch: the group's and the ball's y at its start.
    float scrollStart = 0, scrollStart_bar = 0;

    // ---- text groups (page text scrolling) ----
    float container_height = 0;
    std::optional<bool> scrollAvail;  // unset on a group hidden by the level-1 rule
    std::weak_ptr<engine::Container> guageMask;
    std::weak_ptr<engine::Line> dot_line_left;
    std::weak_ptr<engine::Image> dot_line_cover;  // the scroll ball
    float scrollTop = 0, scrollBottom = 0;        // of the ball
    std::optional<float> scrollFirstY;            // the group's rest y, at the first touch of the visit

    // ---- cover-text panel ----
    std::string lan;  // of a language button: its cover language
    std::optional<bool> rockBefore;  // of the entries: hub.autoRead_rock before a touch on them began

    // ---- effect sounds of objects (hub.ST) ----
    std::string haveSound_name;           // file name without folder and ending
    std::string haveSound_path;           // between "effect/" and the name
    std::string haveSound_style = ".mp3";  // the ending
    std::string haveSound_way = "loadSound";  // or "loadStream"
    float haveSound_volume = 1;
    engine::SoundId haveSound;  // the ready or playing sound; empty otherwise
    int haveSound_channel = 0;  // the channel taken last, kept after the sound ends

    // ---- retell pictures (retellTheStory_move) ----
    int haveNum = 0;           // row number
    int haveAnotherSound = 0;  // page within the book whose clips the row reads
    services::SentenceRange haveStartEnd;
    double total_sound_time = 0;           // ms: the row's clips plus the gaps between them
    std::weak_ptr<engine::Node> haveArrow;  // the arrow revealed with this picture

    // ---- pivot markers (groupsMake, findAnchor_g) ----
    // The four far-out marker rectangles of the last group made about this object.
    std::weak_ptr<engine::Rect> up, down, left, right;

    // ---- clipping containers (containerPut) ----
    std::optional<float> startCX, startCY;  // position inside the container when put in

    // ---- grid boxes (getPosi) ----
    float col_1 = 1, col_2 = 1, col_3 = 1;

    // ---- picture items (reUse) ----
    std::map<std::string, PictureStore> twins;  // key to the store of this object's duplicates

    // ---- layout rest (page layouts and the pictures that stand in for them) ----
    // Rest alpha, position and scale, set once when the object is made; absent on other objects.
    std::optional<float> oldAlpha, oriX, oriY, oriXs, oriYs;

    // ---- sprite sets (spriteGet.makeSet) ----
    // `num` (above) holds a sprite's place in its set's list, from 1.
    int numPosi = 0;  // from its position entry
    std::function<void(const std::string& sequence)> moves;  // plays that sequence on this sprite

    // ---- activities (cards, swipeBox, itemSwipe) ----
    activities::CardItem card;   // a card of the card game, or a swipe item
    std::string haveBall;        // of a swipe box: "wait", or the side the last ball went to
    activities::SwipeItem swipe;  // an item of the item swipe

    // ---- physics items and walls (commonPhysics) ----
    std::string col;                 // of a wall: its side ("blockTop" ...)
    std::optional<bool> gotPulse;    // true: the upward push takes the item; set on the first push
    int ballNum = 0;                 // place in the pushed list, from 1
    engine::JointId tempJoint;       // the touch joint while the item is dragged
};

// The object's app fields, or null when it has none.
inline PageObjectData* pageData(engine::Node& node) { return node.ext<PageObjectData>(); }
inline const PageObjectData* pageData(const engine::Node& node) {
    return dynamic_cast<const PageObjectData*>(node.extension.get());
}
// The object's app fields, made on first use.
inline PageObjectData& ensurePageData(engine::Node& node) { return node.ensureExt<PageObjectData>(); }

}  // namespace fablorin
