/*
 * Plays swipes on boxes whose balls slide out from behind them. init and move prepare the items
 * and hang listen on item 1; from then on a swipe (through listen) or the host (through sendBall)
 * picks a kWays entry and hands it to send, which starts the streams built by boxTable and
 * ballTable. What ties these together is haveBall on item 1: "wait", or the side of the ball that
 * is out. send writes it, preview reads it, and the timer of compareAct sets it back to "wait".
 * Call init before compareAct, because the check takes whatever differs from "wait" as a ball out.
 */
#include "kelpmorBase/activities/swipeBox.h"

#include <cmath>

#include "kelpmorBase/activities/stepMaking.h"
#include "kelpmorBase/animation/flashAniAutoTarget.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/activities/activityItems.h"
#include "kelpmorBase/animation/aniTouchData.h"
#include "kelpmorBase/animation/stepAnimator.h"
#include "platform/Log.h"

namespace fablorin::swipeBox {
namespace {

using Phase = engine::TouchEvent::Phase;
using steps::eased;
using steps::stream;
using WeakBox = std::array<std::weak_ptr<engine::Node>, 10>;

AniDataPtr boxTable() {
    auto data = std::make_shared<AniData>();
    AniStep hide = eased("oba", 10);
    hide.a = 0;
    AniStep small = eased("oba", 500);
    small.xs = small.ys = 0.5f;
    data->steps = {hide, eased("oba", 300), small, eased("oba", 500)};
    data->aniStream = {{"hideAni", stream(1, 1)}, {"returnAni", stream(2, 2)}, {"moveAni", stream(3, 4)}};
    return data;
}

// Ball k (2 to 5): out by 209 px, a bump back to 159 px.
AniDataPtr ballTable(int k) {
    // Index k - 2 gives the direction, with y growing downwards: k = 3 yields (0, 1), so its
    // "moveAni" ends at y = 209. The steps without x and y bring the ball back to its rest place.
    static const float dx[] = {-1, 0, 1, 0}, dy[] = {0, 1, 0, -1};
    const float ux = dx[k - 2], uy = dy[k - 2];
    auto at = [&](const char* e, double ms, float reach) {
        AniStep s = eased(e, ms);
        s.x = ux * reach;
        s.y = uy * reach;
        return s;
    };
    auto data = std::make_shared<AniData>();
    AniStep hide = eased("oba", 10);
    hide.a = 0;
    AniStep back = eased("oba", 300);
    back.a = 0;
    data->steps = {hide, back, at("oba", 500, 209), at("oq", 200, 159), at("ob", 300, 209)};
    data->aniStream = {{"hideAni", stream(1, 1)},
                       {"returnAni", stream(2, 2)},
                       {"moveAni", stream(3, 3, 1, 100)},
                       {"blockAni", stream(4, 5)}};
    return data;
}

// The listener sits on box[1] itself, so a strong copy of the box in its capture would keep that
// node alive through its own listener.
WeakBox weakOf(const Box& box) {
    WeakBox w;
    for (std::size_t i = 0; i < box.size(); ++i) w[i] = box[i];
    return w;
}

void play(flashAniAutoTarget& animator, const WeakBox& box, int item, const char* stream) {
    if (auto n = box[item].lock()) animator.readyGo(*n, stream);
}

void alpha(const WeakBox& box, int item, float a) {
    if (auto n = box[item].lock()) n->alpha = a;
}

// Each ball (2 sent left, 3 down, 4 right, 5 up), the side haveBall names for
// it (opposite the swipe), and the preview of its swipe.
struct Way {
    int ball = 0;
    const char* side = "";
    int preview = 0;
};
constexpr Way kWays[] = {{2, "right", 8}, {4, "left", 6}, {5, "bottom", 7}, {3, "top", 9}};

// The swipe's way; none without travel. Equal travel counts as vertical.
Way wayOf(float dx, float dy) {
    if (std::fabs(dx) > std::fabs(dy)) return dx > 0 ? kWays[0] : kWays[1];
    if (dy > 0) return kWays[2];
    if (dy < 0) return kWays[3];
    return {};
}

// Without travel this returns before the loop, so the previews keep their last state. A side whose
// ball is already out lights none, since the swipe would only bump that ball.
void preview(const WeakBox& box, const SwipeBoxState& d, float dx, float dy) {
    const Way w = wayOf(dx, dy);
    if (!w.ball) return;
    for (int k = 6; k <= 9; ++k) alpha(box, k, k == w.preview && d.haveBall != w.side ? 1.0f : 0.0f);
}

// With haveBall "right", an upward swipe (ball 5, "bottom") plays "returnAni" on 2, 3 and 4 and
// "moveAni" on 5, and stores "bottom". A second one plays "blockAni" on 5 and leaves haveBall as
// it is.
void send(flashAniAutoTarget& animator, const WeakBox& box, SwipeBoxState& d, const Way& w) {
    if (!w.ball) return;
    play(animator, box, 1, "moveAni");
    for (int k = 2; k <= 5; ++k) {
        if (k != w.ball) play(animator, box, k, "returnAni");
        else if (d.haveBall == w.side) play(animator, box, k, "blockAni");
        else {
            play(animator, box, k, "moveAni");
            d.haveBall = w.side;
        }
    }
}

bool listen(Hub& hub, const std::weak_ptr<flashAniAutoTarget>& weakAnimator, const WeakBox& box,
            const engine::TouchEvent& e) {
    auto self = box[1].lock();
    auto animator = weakAnimator.lock();
    if (!self || !animator) return true;
    TouchFocus& dFocus = self->ensureExt<TouchFocus>();
    AniTouchState& dTouch = self->ensureExt<AniTouchState>();
    SwipeBoxState& dBox = self->ensureExt<SwipeBoxState>();
    // Start minus current position, so the signs run against the finger: from x = 300 to 200 gives
    // dx = 100, which picks kWays[0] and sends ball 2 left.
    const float dx = e.xStart - e.x, dy = e.yStart - e.y;
    const bool reacts = self->name == kReactingBox;
    if (e.phase == Phase::Began) {
        hub.rt.input().setFocus(self, e.id);
        dFocus.isFocus = true;
        dTouch.buttonCheck = 0;
    } else if (dFocus.isFocus && e.phase == Phase::Moved) {
        dTouch.buttonCheck = dTouch.buttonCheck.value_or(0) + 1;
        if (reacts) preview(box, dBox, dx, dy);
    } else if (dFocus.isFocus) {
        if (reacts) {
            if (dBox.haveBall.empty()) dBox.haveBall = "wait";
            send(*animator, box, dBox, wayOf(dx, dy));
            for (int k = 6; k <= 9; ++k) alpha(box, k, 0);
        }
        hub.rt.input().releaseFocus(e.id);
        dFocus.isFocus = false;
    }
    return true;
}

}  // namespace

void init(flashAniAutoTarget& animator, Box& box) {
    if (box[1]) box[1]->ensureExt<SwipeBoxState>().haveBall = "wait";
    for (int k = 1; k <= 9; ++k) {
        if (!box[k]) continue;
        animator.init(*box[k]);
        if (k >= 6) box[k]->alpha = 0;
    }
}

void move(Hub& hub, const std::shared_ptr<flashAniAutoTarget>& animator, Box& box) {
    for (int k = 1; k <= 5; ++k) {
        if (!box[k]) continue;
        box[k]->ensureExt<StepAnimatorState>().aniIn = k == 1 ? boxTable() : ballTable(k);
        animator->follow(*box[k]);
        animator->readyGo(*box[k], k == 1 ? "returnAni" : "hideAni");
    }
    if (!box[1]) return;
    std::weak_ptr<flashAniAutoTarget> weak = animator;
    const WeakBox w = weakOf(box);
    box[1]->addTouchListener([&hub, weak, w](const engine::TouchEvent& e) { return listen(hub, weak, w, e); });
    engine::logLine("swipeBox", "aniItems_dragCont");
}

void sendBall(flashAniAutoTarget& animator, const Box& box, const std::string& side) {
    if (!box[1]) return;
    for (const Way& w : kWays)
        if (side == w.side) send(animator, weakOf(box), box[1]->ensureExt<SwipeBoxState>(), w);
}

void compareAct(Hub& hub, const std::shared_ptr<flashAniAutoTarget>& animator, const std::shared_ptr<Boxes>& boxes) {
    std::weak_ptr<flashAniAutoTarget> weakAnimator = animator;
    auto out = [](const Box& b) { return b[1] && b[1]->ensureExt<SwipeBoxState>().haveBall != "wait"; };
    hub.timerStash.put("checkCardsID", hub.rt.timers().every(10, [weakAnimator, list = boxes, out] {
        auto animator = weakAnimator.lock();
        if (!list || !animator || list->boxes.size() < 2) return;
        if (out(list->boxes[0]) && out(list->boxes[1])) list->ready = true;
        // ready stays set until the balls are taken back, and the tick that sets it already counts
        // as 1. Ticks 1 to 50 return below and tick 51 resets, about 500 ms after the first.
        if (list->ready) ++list->count;
        if (list->count <= 50) return;
        // The first two boxes alone trigger the reset, but it covers every box in the list.
        for (auto& b : list->boxes) {
            if (b[1]) b[1]->ensureExt<SwipeBoxState>().haveBall = "wait";
            for (int k = 1; k <= 5; ++k)
                if (b[k]) animator->readyGo(*b[k], "returnAni");
        }
        list->ready = false;
        list->count = 0;
    }));
}

}  // namespace fablorin::swipeBox
