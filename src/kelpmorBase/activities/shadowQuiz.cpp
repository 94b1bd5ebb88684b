/*
 * Runs a scene in which one of two boxes can be dragged and tested for overlap with the other.
 * Once registered by name, the scene builds its objects in the Did phase of show and keeps the
 * three drag functions in a State record held by the hub. Copies of them go into the upper box's
 * TapHooks, and its touch listener passes events to CF::aniTouch_base. The start of a drag notes
 * the box's place in TweenBoxState, which the moves then read. Hiding puts an empty record in
 * place of the filled one.
 */
#include "kelpmorBase/activities/shadowQuiz.h"

#include <memory>

#include "kelpmorBase/page/commonFuncs_pageHelpers.h"
#include "kelpmorBase/page/commonFuncs_touch.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/animation/aniTouchData.h"
#include "kelpmorBase/services/transitionBox_target.h"
#include "kelpmorBase/shell/resourceStores.h"
#include "kelpmorBase/shell/useJson.h"
#include "platform/Log.h"

namespace fablorin::shadowQuiz {

namespace {

constexpr const char* kWho = "shadowQuiz";
constexpr float kBoxW = 500, kBoxH = 50, kRadius = 23;

class ShadowQuiz final : public engine::Scene {
public:
    explicit ShadowQuiz(Hub& hub) : hub_(hub) { hub.rt.system().setIdleTimer(false); }

    void create(engine::Group& view) override {
        background_ = engine::newRect(&view, 640, 400, 1280, 800);
        background_->name = "shadowQuiz_background";
    }

    void show(engine::Group& view, engine::Phase phase) override {
        if (phase != engine::Phase::Did) return;
        // Every show builds the text and the boxes anew.
        if (State* old = state(hub_))
            if (old->vars.shadowBox) old->vars.shadowBox->removeSelf();
        // The scene object outlives a single show, so boxes from the last one may still be held
        // here; on the first show both pointers are null.
        for (const engine::NodePtr& old : {engine::NodePtr(box1_), engine::NodePtr(box2_)})
            if (old) old->removeSelf();
        useJson::readAfter(hub_, "project", hub_.content.projectName);

        auto record = std::make_shared<State>();
        hub_.handOverNamed[kStateKey] = record;
        State::Vars& vars = record->vars;
        State::Funcs& funcs = record->funcs;

        vars.shadowBox = engine::newGroup();
        vars.shadowBox->name = "shadowBox";
        const auto fonts = hub_.texts.font_family.find("en");
        const std::string font = fonts != hub_.texts.font_family.end() ? fonts->second.normal : hub_.texts.fontChoose;
        auto text = engine::newText(vars.shadowBox.get(), "hello world!", 640, 400, 640, font, 23,
                                    engine::Text::Align::Center);
        text->setFillColor(0, 0, 0, 1);

        box1_ = engine::newRoundedRect(nullptr, 640, 200, kBoxW, kBoxH, kRadius);
        box1_->name = "shadowQuiz_box_1";
        box1_->setFillColor(0.7f, 0.7f, 0.7f, 1);
        box2_ = engine::newRoundedRect(nullptr, 640, 300, kBoxW, kBoxH, kRadius);
        box2_->name = "shadowQuiz_box_2";
        box2_->setFillColor(0.2f, 0.2f, 0.2f, 1);

        // Held weakly, so the function stored in the record and in the upper box does not keep the
        // lower box alive.
        std::weak_ptr<engine::Rect> other = box2_;
        funcs.drag_began = [](engine::Node& self, const engine::TouchEvent&) {
            engine::logLine(kWho, "drag_began is activated");
            TweenBoxState& bd = self.ensureExt<TweenBoxState>();
            bd.firstX = self.x, bd.firstY = self.y;
        };
        funcs.drag_move = [](engine::Node& self, const engine::TouchEvent& e) {
            engine::logLine(kWho, "drag_move is activated");
            const TweenBoxState& bd = self.ensureExt<TweenBoxState>();
            // The travel counts from the start of the touch, not from the last event, so moves do
            // not add up: a box at 640, touched at 600 and dragged to 650, goes to 690.
            self.x = bd.firstX.value_or(self.x) + (e.x - e.xStart);
            self.y = bd.firstY.value_or(self.y) + (e.y - e.yStart);
        };
        funcs.drag_act = [other](engine::Node& self, const engine::TouchEvent&) {
            engine::logLine(kWho, "drag_act is activated");
            auto b = other.lock();
            engine::logLine(kWho, CF::hitTest(&self, b.get()) ? "true" : "false");
        };
        TapHooks& d = box1_->ensureExt<TapHooks>();
        d.touch_began = funcs.drag_began;
        d.touch_move = funcs.drag_move;
        d.touch_act = funcs.drag_act;
        // The listener captures the scene itself, so it must not be called once the scene is
        // destroyed.
        box1_->addTouchListener([this](const engine::TouchEvent& e) { return CF::aniTouch_base(hub_, e); });

        view.insert(background_);
        view.insert(vars.shadowBox);
        view.insert(box1_);
        view.insert(box2_);
    }

    void hide(engine::Group&, engine::Phase phase) override {
        if (phase != engine::Phase::Will) return;
        cancelAllTimers(hub_);
        hub_.handOverNamed[kStateKey] = std::make_shared<State>();
    }

private:
    Hub& hub_;
    std::shared_ptr<engine::Rect> background_, box1_, box2_;
};

}  // namespace

// The cast is unchecked, so nothing but a State may be stored under this key. The hub owns the
// record: fetch the pointer again after a show or hide, as both replace it.
State* state(Hub& hub) {
    auto it = hub.handOverNamed.find(kStateKey);
    return it != hub.handOverNamed.end() ? static_cast<State*>(it->second.get()) : nullptr;
}

void registerScene(Hub& hub) {
    hub.rt.scenes().registerScene(kSceneName, [&hub](const std::string&) { return std::make_unique<ShadowQuiz>(hub); });
}

}  // namespace fablorin::shadowQuiz
