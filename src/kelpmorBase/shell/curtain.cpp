/*
 * Builds the masks around the screen and runs delayed completions, with or without a flash. The
 * two parts share no objects: init only fills the group it is given, while movieStart works on the
 * stage, the tweens and the timers of the hub. The pending timer is kept in timerStash under
 * "mainID", and its callback cleans up whatever movieStart created.
 */
#include "kelpmorBase/shell/curtain.h"

#include "config.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/shell/startUp.h"

namespace fablorin::curtain {

void init(engine::Group& group) {
    const float w = config::screenW, h = config::screenH;
    const engine::Color black{0, 0, 0, 1}, clear{0, 0, 0, 0};
    using Dir = engine::Fill::Direction;

    // Each mask is a full screen in size and shifted by one whole screen, so its inner edge meets
    // the screen's edge without covering it.
    auto top = engine::newRect(&group, w / 2, -h / 2, w, h);
    top->name = "curtain_top";
    top->fill = engine::Fill::gradient(black, clear, Dir::Up);
    auto bottom = engine::newRect(&group, w / 2, h + h / 2, w, h);
    bottom->name = "curtain_bottom";
    bottom->fill = engine::Fill::gradient(black, clear, Dir::Down);
    auto left = engine::newRect(&group, -w / 2, h / 2, w, h);
    left->name = "curtain_left";
    left->fill = engine::Fill::solid(black);
    auto right = engine::newRect(&group, w + w / 2, h / 2, w, h);
    right->name = "curtain_right";
    right->fill = engine::Fill::solid(black);
}

void movieStart(Hub& hub, std::function<void()> completion, std::optional<double> d) {
    const double duration = d.value_or(0);
    engine::Runtime& rt = hub.rt;

    std::shared_ptr<engine::Rect> flash;
    engine::TweenHandle in, out;
    if (d) {
        flash = engine::newRect(&rt.stage(), config::screenW / 2, config::screenH / 2, config::screenW,
                                config::screenH);
        flash->name = "curtainFlash";
        flash->alpha = 0;
        engine::TweenProps on, off;
        on.alpha = 1;
        off.alpha = 0;
        in = rt.tweens().to(flash, on, {.time = duration / 2});
        // With d = 400 the flash fades in until 200, holds until 400 and is gone at 600; the
        // callback follows at 640, after both tweens have run out.
        out = rt.tweens().to(flash, off, {.time = duration / 2, .delay = duration});
    }

    Hub* h = &hub;
    // The callback needs its own timer's handle, which exists only once after() has returned, so
    // both share this cell and it is filled by the assignment.
    auto self = std::make_shared<engine::TimerHandle>();
    *self = rt.timers().after(duration * 1.6, [h, self, completion = std::move(completion), flash, in, out] {
        if (h->app.getNativeAlert && check_hasExtraData(*h) != "noData")
            h->rt.system().showAlert("check_hasExtraData", "no extra data", {"OK"});
        if (completion) completion();
        if (flash) flash->removeSelf();
        // The completion may have called movieStart again and put a newer timer under "mainID";
        // the comparison keeps that one from being cancelled here.
        if (h->timerStash.get("mainID") == *self) h->timerStash.cancel("mainID");
        h->rt.tweens().cancel(in);
        h->rt.tweens().cancel(out);
    });
    hub.timerStash.put("mainID", *self);
}

}  // namespace fablorin::curtain
