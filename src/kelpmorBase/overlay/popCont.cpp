/*
 * Builds one dimming block and one box, then serves all three popup forms from them by fading
 * buttons in or out. The callers' actions live in hub_.ops; show sets the message and notes the
 * page, and the form's method then points the back key at an action. Button and back-key answers
 * run through answer, whose flag lets pop_newScreen tell a page change made by an answer from one
 * that leaves the question open.
 */
#include "kelpmorBase/overlay/popCont.h"

#include <utility>

#include "kelpmorBase/page/commonFuncs_touch.h"
#include "kelpmorBase/page/overlayParts.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/animation/aniTouchData.h"
#include "kelpmorBase/shell/multiLan.h"
#include "platform/Log.h"

namespace fablorin {
namespace {

// The box's content is laid out here; the box is anchored on the panel's
// centre and stands at the screen centre.
constexpr float kPanelX = 677, kPanelY = 400;
constexpr float kMessageY = 340, kMessageDrop = 50;
// A long message takes a smaller size so that it stays above the buttons.
constexpr float kMessageSize = 30, kMessageMinSize = 16, kMessageMaxHeight = 170;

using overlay::play;

std::shared_ptr<engine::Image> picture(Hub& hub, bool app, const std::string& file, float w, float h, float x,
                                       float y) {
    return app ? overlay::appImage(hub, file, w, h, x, y) : overlay::docImage(hub, file, w, h, x, y);
}

// The pulse hangs on the press and the action on the tap, so a press that never becomes a tap
// pulses without acting.
void onRelease(Hub& hub, engine::Node& obj, std::function<void()> act, bool pulse) {
    if (pulse)
        obj.ensureExt<TapHooks>().touch_began = [&hub](engine::Node& self, const engine::TouchEvent&) {
            overlay::pulse(hub, self);
        };
    overlay::onTap(hub, obj, [act = std::move(act)](const engine::TouchEvent&) { act(); });
}

}  // namespace

std::shared_ptr<engine::Group> popCont::prepare(std::map<std::string, engine::NodePtr>& layer) {
    hub_.ops.pop_act = nullptr;
    hub_.overlay.pop_style = "exit";

    outer_ = engine::newGroup();
    outer_->name = "pop_g";
    box_ = engine::newGroup();
    box_->name = "pop_box";

    // Centred at 640 and 2560 wide, the block spans x -640 to 1920, so it also covers 640 px on
    // either side of the 1280 px layout.
    block_ = engine::newRect(nullptr, 640, 400, 2560, 800);
    block_->name = "pop_block";
    block_->setFillColor(0, 0, 0, 0.7f);
    back_ = picture(hub_, appPictures_, "imgAdd/mainUI/pop_back.png", 550, 328, kPanelX, kPanelY);
    back_->name = "pop_back";
    ok_ = picture(hub_, appPictures_, "imgAdd/mainUI/pop_ok.png", 200, 89, 553, 477);
    ok_->name = "pop_ok";
    cancel_ = picture(hub_, appPictures_, "imgAdd/mainUI/pop_cancel.png", 200, 89, 800, 477);
    cancel_->name = "pop_cancel";
    // Lies between OK and Cancel and overlaps OK's right and Cancel's left edge, so show never
    // fades it in together with them.
    okMiddle_ = picture(hub_, appPictures_, "imgAdd/mainUI/pop_ok.png", 200, 89, 665, 477);
    okMiddle_->name = "pop_ok_middle";
    Pop_message_ =
        engine::newText(nullptr, "", 693, kMessageY, 480, hub_.texts.fontChoose, kMessageSize, engine::Text::Align::Left);
    Pop_message_->name = "Pop_message";

    for (const engine::NodePtr& n : {engine::NodePtr(back_), engine::NodePtr(ok_), engine::NodePtr(cancel_),
                                     engine::NodePtr(okMiddle_), engine::NodePtr(Pop_message_)}) {
        box_->insert(n);
        hub_.TBT.ready(*n);
    }
    // The children keep their own layout coordinates; with the pivot at 677 placed on 640 they
    // appear 37 px further left, the message at 656 instead of 693.
    box_->pivot = {kPanelX, kPanelY};
    box_->x = 640;
    box_->y = 400;
    hub_.TBT.ready(*box_);
    outer_->insert(block_);
    outer_->insert(box_);
    hub_.TBT.ready(*block_);

    layer["pop_block"] = block_;
    layer["pop_back"] = back_;
    layer["pop_ok"] = ok_;
    layer["pop_cancel"] = cancel_;
    layer["pop_ok_middle"] = okMiddle_;
    layer["Pop_message"] = Pop_message_;

    // Filled here, so code that reads the catalogue, such as the bar's delete label, has to run
    // after prepare.
    hub_.overlay.pop_messages.clear();
    for (const auto& entry : ML::texts()) hub_.overlay.pop_messages[entry.first] = ML::move(hub_, entry.first);

    onRelease(hub_, *ok_, [this] { pop_ok(); }, true);
    onRelease(hub_, *cancel_, [this] { pop_cancel(); }, true);
    onRelease(hub_, *okMiddle_, [this] { pop_ok(); }, false);
    block_->addTouchListener([this](const engine::TouchEvent& e) { return CF::aniTouch_base_block(hub_, e); });

    // Sets the closed look directly; unlike pop_hide, this leaves the back key's action untouched.
    block_->alpha = 0;
    okMiddle_->alpha = 0;
    box_->alpha = 0;
    box_->xScale = box_->yScale = 0.9f;
    open_ = false;
    return outer_;
}

// A pop_style without a catalogue entry is itself shown as the message, so a caller can pass
// finished text.
void popCont::pop_prepare() {
    auto it = hub_.overlay.pop_messages.find(hub_.overlay.pop_style);
    Pop_message_->setText(it == hub_.overlay.pop_messages.end() ? hub_.overlay.pop_style : it->second);
    float size = kMessageSize;
    Pop_message_->setFontSize(size);
    // The text object is reused, so the size restarts at 30 for each message and falls in steps of
    // 2. At 16 the loop stops even if the text is still taller than 170.
    while (Pop_message_->measuredHeight() > kMessageMaxHeight && size > kMessageMinSize) {
        size -= 2;
        Pop_message_->setFontSize(size);
    }
}

void popCont::show(Form form) {
    pop_prepare();
    open_ = true;
    answering_ = false;  // a question asked by an answer is a question of its own
    askedOn_ = hub_.reading.curPage;
    // With NoButton both flags are false, so all three buttons fade out.
    const bool two = form == Form::TwoButtons, one = form == Form::OneButton;
    play(hub_, *block_, {{.t = 300, .a = 1.0f, .e = "outQuad"}});
    play(hub_, *box_, {{.t = 500, .d = 200, .xs = 1.0f, .ys = 1.0f, .a = 1.0f, .e = "outElastic"}});
    play(hub_, *okMiddle_, {{.t = 300, .a = one ? 1.0f : 0.0f, .e = "outQuad"}});
    for (const auto& button : {ok_, cancel_}) play(hub_, *button, {{.t = 300, .a = two ? 1.0f : 0.0f, .e = "outQuad"}});
    // The one-button form leaves the message where the last popup put it.
    if (!one) {
        const float y = form == Form::NoButton ? kMessageY + kMessageDrop : kMessageY;
        play(hub_, *Pop_message_, {{.t = 300, .y = y, .e = "outQuad"}});
    }
}

void popCont::pop_show() {
    show(Form::TwoButtons);
    // The back key gets a copy of the action as it is now, so pop_cancel_act has to be set before
    // pop_show; a later change does not reach the key.
    hub_.ops.onKeyEvent_act = answering(hub_.ops.pop_cancel_act.function());
}

void popCont::pop_say() {
    show(Form::NoButton);
    // This form has no answer to give, so the back key only closes it.
    hub_.ops.onKeyEvent_act = [this] { pop_hide(); };
}

void popCont::pop_say_ok() {
    show(Form::OneButton);
    hub_.ops.onKeyEvent_act = answering(hub_.ops.pop_act.function());
}

// An empty action gives an empty result; wrapping it would make answer call an empty
// std::function, which throws.
std::function<void()> popCont::answering(std::function<void()> act) {
    if (!act) return nullptr;
    return [this, act = std::move(act)] { answer(act); };
}

// The flag covers only the run of act itself. If act opens another popup, show has already cleared
// it, so that new question counts as unanswered.
void popCont::answer(const std::function<void()>& act) {
    answering_ = true;
    act();
    answering_ = false;
}

void popCont::pop_hide() {
    open_ = false;
    play(hub_, *block_, {{.t = 300, .a = 0.0f, .e = "outQuad"}});
    play(hub_, *box_, {{.t = 300, .xs = 0.9f, .ys = 0.9f, .a = 0.0f, .e = "outQuad"}});
    Hub& hub = hub_;
    // The key's action is called long after this returns, so it captures the hub rather than the
    // popup and looks up ui at the key press, when it may be null.
    if (hub.reading.curPage == 1) hub.ops.onKeyEvent_act = [&hub] {
        if (hub.services.ui) hub.services.ui->exit();
    };
    else hub.ops.onKeyEvent_act = [&hub] {
        if (hub.services.ui) hub.services.ui->first_cont();
    };
}

// A question belongs to the page it was asked on: on another it no longer fits.
void popCont::pop_newScreen(int page) {
    if (!open_ || askedOn_ == page) return;
    // An answer that leaves the page closes its question itself.
    if (!answering_) engine::logLine("popCont", hub_.overlay.pop_style + " was asked on page " + std::to_string(askedOn_) +
                                   "; closed unanswered on page " + std::to_string(page));
    // Both actions are dropped so that a question from the old page cannot be answered on the new
    // one.
    hub_.ops.pop_act = nullptr;
    hub_.ops.pop_cancel_act = nullptr;
    pop_hide();
}

// Neither button closes the popup by itself: the action has to call pop_hide, and with no action
// set a press does nothing.
void popCont::pop_ok() {
    // Cleared before it runs: an action that opens the next popup sets that popup's action.
    std::function<void()> act = hub_.ops.pop_act.function();
    hub_.ops.pop_act = nullptr;
    if (act) answer(act);
}

void popCont::pop_cancel() {
    std::function<void()> act = hub_.ops.pop_cancel_act.function();
    hub_.ops.pop_cancel_act = nullptr;
    if (act) answer(act);
}

}  // namespace fablorin
