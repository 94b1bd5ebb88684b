// The book-opening cover, the three navigation questions and the three ways
// of leaving or restarting a book.
#include "kelpmorBase/overlay/Overlay.h"
#include "kelpmorBase/page/overlayParts.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/services/transitionBox_target.h"
#include "kelpmorBase/shell/appLeave.h"
#include "kelpmorBase/shell/cleanGo.h"

namespace fablorin::overlay {

// Each picture is placed from firstY when one is recorded, not from its current y, so opening the
// cover again does not lift it another 30 px. With firstY 400, both title pictures are set to 370
// each time.
void Overlay::shalve_cover_in() {
    for (const char* name : {"tale_transition_1", "tale_transition_2", "tale_transition_3"}) hub_.TBT.ready(*layer[name]);
    play(hub_, *layer["shalve_back"], {{.t = 1000, .a = 1.0f, .e = "outQuad"}});
    for (const char* name : {"tale_transition_1", "tale_transition_2"}) {
        engine::Node& p = *layer[name];
        const float restY = p.ensureExt<TweenBoxState>().firstY.value_or(p.y);
        p.alpha = 0;
        p.y = restY - 30;
        p.xScale = p.yScale = 1;
        play(hub_, p, {{.t = 1000, .d = 300, .a = 1.0f, .e = "outQuad"}});
    }
    play(hub_, *layer["tale_transition_3"], {{.t = 1000, .a = 1.0f, .e = "outQuad"}});
}

// The third picture shrinks away over 800 ms and the first two fade in 500 ms, while the back
// waits 300 ms and is gone only at 1300 ms, so it outlasts all three.
void Overlay::shalve_cover_out() {
    for (const char* name : {"tale_transition_1", "tale_transition_2", "tale_transition_3"}) hub_.TBT.ready(*layer[name]);
    play(hub_, *layer["shalve_back"], {{.t = 1000, .d = 300, .a = 0.0f}});
    play(hub_, *layer["tale_transition_1"], {{.t = 500, .a = 0.0f, .e = "outQuad"}});
    engine::Node& second = *layer["tale_transition_2"];
    const float restY = second.ensureExt<TweenBoxState>().firstY.value_or(second.y);
    play(hub_, second, {{.t = 500, .y = restY - 10, .xs = 1.08f, .ys = 1.08f, .a = 0.0f, .e = "inQuad"}});
    play(hub_, *layer["tale_transition_3"], {{.t = 800, .xs = 0.1f, .ys = 0.1f, .a = 0.0f, .e = "inQuad"}});
}

// All the questions share the one pair of hooks in hub_.ops, so each question sets its style and
// both answers before pop_show; otherwise OK would still run the answer of the question before.
void Overlay::close_cont() {
    hub_.overlay.pop_style = "alert_lastPage";
    hub_.ops.pop_act = [this] { goToReadAgain(); };
    hub_.ops.pop_cancel_act = [this] { pop_->pop_hide(); };
    pop_->pop_show();
}

void Overlay::first_cont() {
    hub_.overlay.pop_style = profile_.firstPageQuestion;
    if (profile_.firstPageOk == FirstPageOk::CloseApp) hub_.ops.pop_act = [this] { app_leave(hub_); };
    else hub_.ops.pop_act = [this] { goToHome(); };
    hub_.ops.pop_cancel_act = [this] { pop_->pop_hide(); };
    pop_->pop_show();
}

void Overlay::level_1_cont() {
    hub_.overlay.pop_style = "alert_level_1";
    hub_.ops.pop_act = [this] { goToHome(); };
    hub_.ops.pop_cancel_act = [this] { pop_->pop_hide(); };
    pop_->pop_show();
}

void Overlay::exit() {
    hub_.overlay.pop_style = "alert_exit";
    hub_.ops.pop_act = [this] { exitIn(); };
    hub_.ops.pop_cancel_act = [this] { pop_->pop_hide(); };
    pop_->pop_show();
}

void Overlay::exitIn() { app_leave_toMain(hub_); }

// showPickers only turns the pickers on; false leaves them as they are.
void Overlay::resetReading(bool showPickers) {
    hub_.rt.system().setIdleTimer(true);
    hub_.reading.autoRead_rock = false;
    hub_.reading.readStyle = ReadStyle::By;
    if (showPickers) voiceAndText_g->isVisible = true;
    stopReading(hub_);
    hub_.narration.autoPlayBox_order = 1;
}

void Overlay::goToHome() {
    resetReading(false);
    hub_.reading.towardHome = true;
    shalve_cover_in();
    // The page change waits for the slowest part of the cover: the title pictures start after 300
    // ms and fade for 1000 ms, so 1300 ms hides the page before it is replaced.
    hub_.timerStash.put("goPageID", hub_.rt.timers().after(1300, [this] { cleanGo(hub_, 1, 1); }));
    autoRead_check();
    autoRead_reset();
    pop_->pop_hide();
}

// The page changes at once, without the cover. The target is one past pageGap, so a pageGap of 20
// leads to page 21.
void Overlay::goToReadAgain() {
    resetReading(true);
    hub_.reading.autoTurnWay = "back";
    cleanGo(hub_, hub_.reading.pageGap + 1, hub_.reading.pageGap + 1);
    autoRead_check();
    autoRead_reset();
    pop_->pop_hide();
}

// Prepares as goToHome does, but leaves the app at once instead of waiting for the cover and
// changing page.
void Overlay::awayAct() {
    resetReading(false);
    hub_.reading.towardHome = true;
    shalve_cover_in();
    autoRead_check();
    autoRead_reset();
    app_leave_toMain(hub_);
}

}  // namespace fablorin::overlay
