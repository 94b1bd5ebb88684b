// Fields the activities keep on their display objects.
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Display.h"

namespace fablorin::activities {

using EventHook = std::function<void(const engine::TouchEvent& event)>;

// A card of the card game, or a swipe item built on the same drag.
struct CardItem {
    std::array<int, 4> hideCards{};  // picture behind each direction: 1 right, 2 left, 3 down, 4 up
    int haveCard = 0;                // picture shown; 0 closed
    int cardShow = 0;                // picture the current swipe reveals; 0 the back
    float gapCard = 50;              // shortest travel along the axis that turns the card
    int resetStyle = 0;              // direction of the current or last swipe; 0 before the first
    std::array<int, 4> matched{};    // 1 once the picture behind that direction is in a found pair
    EventHook forceMove_10, forceMove_20, forceEnd_add;  // optional host hooks
    EventHook forceMove_add;                             // swipe item: every move
    std::function<void()> swipeAct;                      // swipe item: after a swipe
};

// An item that eases toward a dragged, bounded target.
struct SwipeItem {
    float swipeFirstX = 0, swipeFirstY = 0;
    float limitXL = 0, limitXR = 0, limitYL = 0, limitYR = 0;
    float leftSpace = 0, rightSpace = 0, topSpace = 0, bottomSpace = 0;
    bool noSpace = false, holdX = false, holdY = false;
    bool swipeGo = false;
    float swipeStartX = 0, swipeStartY = 0;
    float smoothX = 0, smoothY = 0, smoothR = 0;
    std::array<float, 8> smoothCorners{};  // smoothX1 .. smoothY4
    float swipeSpeed = 0;                  // 0: unset (0.05)
    bool moreXY = false;
    bool accHave = false, acc = false;
    float swipeStartX_acc = 0, swipeStartY_acc = 0;
    std::vector<std::weak_ptr<engine::Node>> anotherItems, showItems;
    int preGotItemNum = 0;
    std::function<void()> startFuncs, addFuncs, endFuncs;
    std::array<float, 8> targets{};
    bool catchTimeline = false;  // the item may be taken from a running keyframe timeline
    std::array<float, 4> followLimit{};
    std::optional<float> firstX, firstY;  // moveShow's record of the rest place
};

}  // namespace fablorin::activities

namespace fablorin {

// A card of the card game, or a swipe item built on the same drag.
struct CardState final : engine::NodeExtension {
    int num = 0;  // the card's number
    activities::CardItem card;
};

// A swipe box.
struct SwipeBoxState final : engine::NodeExtension {
    std::string haveBall;  // "wait", or the side the last ball went to
};

// An item of the item swipe.
struct SwipeItemState final : engine::NodeExtension {
    activities::SwipeItem swipe;
};

}  // namespace fablorin
