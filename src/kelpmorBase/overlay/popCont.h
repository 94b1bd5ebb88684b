// `popCont`: the one modal popup (hub `pop`) and its message catalogue
// (hub `pop_messages`, the texts in the device language).
//
// A caller sets the hub's `pop_style`, `pop_act` and `pop_cancel_act`, then
// shows one of three forms: OK and Cancel, the message alone, or one OK.
// OK and Cancel each take their action from its field, clear the field and
// run it, so an action runs once and an action that opens the next popup
// keeps that popup's action. While open the back key runs the form's own
// action; closing points it back at the exit or leave-book question.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "kelpmorBase/services/Services.h"
#include "platform/Display.h"

namespace fablorin {

struct Hub;

class popCont final : public services::PopupService {
public:
    // appPictures: the popup's pictures are the app's own (else the content's).
    explicit popCont(Hub& hub, bool appPictures = false) : hub_(hub), appPictures_(appPictures) {}

    // Builds the popup (its objects go into layer as "pop_block", "pop_back",
    // "pop_ok", "pop_cancel", "pop_ok_middle" and "Pop_message"), fills the
    // catalogue and returns the outer group, closed.
    std::shared_ptr<engine::Group> prepare(std::map<std::string, engine::NodePtr>& layer);

    void pop_prepare();
    void pop_show() override;
    void pop_say() override;
    void pop_say_ok() override;
    void pop_hide() override;
    void pop_newScreen(int page) override;
    void pop_ok();
    void pop_cancel();

    // From a show until pop_hide.
    bool isOpen() const { return open_; }
    const std::shared_ptr<engine::Text>& message() const { return Pop_message_; }

private:
    enum class Form { TwoButtons, NoButton, OneButton };
    void show(Form form);
    // Runs an answer of the open question; `answering` wraps one for the back key.
    void answer(const std::function<void()>& act);
    std::function<void()> answering(std::function<void()> act);

    Hub& hub_;
    const bool appPictures_;
    bool open_ = false;
    int askedOn_ = 0;  // the page shown when the popup opened
    bool answering_ = false;  // an OK, Cancel or back-key action of the open question runs
    std::shared_ptr<engine::Group> outer_, box_;
    std::shared_ptr<engine::Rect> block_;
    std::shared_ptr<engine::Image> back_, ok_, cancel_, okMiddle_;
    std::shared_ptr<engine::Text> Pop_message_;
};

}  // namespace fablorin
