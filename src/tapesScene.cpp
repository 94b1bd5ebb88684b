/*
 * Keeps a factory for the "tapes" scene in the runtime's scene list, and each call of it makes a
 * TapesScene around the shared Hub. Nothing is drawn until show reaches its Did phase, where the
 * recorders are prepared, set up and shown, and the test buttons are added after them. Leaving the
 * scene stops recording at the Will phase of hide. The button taps reach the test recorder through
 * the scene itself, so the scene has to outlive its buttons.
 */
#include "tapesScene.h"

#include <array>
#include <functional>
#include <memory>

#include "kelpmorBase/recording/recorder.h"
#include "kelpmorBase/recording/recorderBox.h"
#include "kelpmorBase/shell/Hub.h"

namespace fablorin {
namespace {

class TapesScene final : public engine::Scene {
public:
    explicit TapesScene(Hub& hub) : hub_(hub), tapes_(hub), test_(hub) {}

    void show(engine::Group& view, engine::Phase phase) override {
        if (phase != engine::Phase::Did) return;
        engine::newRect(&view, 640, 400, 1280, 800)->setFillColor(0.93f, 0.9f, 0.85f, 1);
        for (int i = 0; i < 3; ++i) tapes_.prepare(view, 150.0f * static_cast<float>(i), 0);
        tapes_.setUp();
        tapes_.show(true);
        test_.init();
        struct Button {
            const char* name;
            std::function<void()> act;
        };
        const std::array<Button, 3> buttons{{{"test_record", [this] { test_.recordBtn(); }},
                                             {"test_stop", [this] { test_.recordStopBtn(); }},
                                             {"test_play", [this] { test_.playBtn(); }}}};
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            // Centres fall at x 460, 640 and 820, so the 150 wide buttons stand 30 apart.
            auto b = engine::newRect(&view, 460 + 180.0f * static_cast<float>(i), 640, 150, 70);
            b->name = buttons[i].name;
            b->setFillColor(0.3f, 0.5f, 0.7f, 1);
            engine::newText(&view, buttons[i].name, b->x, b->y, 0, hub_.texts.fontChoose, 22, engine::Text::Align::Center);
            // The action is copied into the listener because the buttons array is gone once show
            // returns.
            b->addTapListener([act = buttons[i].act](const engine::TapEvent&) {
                act();
                return true;
            });
        }
    }

    void hide(engine::Group&, engine::Phase phase) override {
        if (phase == engine::Phase::Will) tapes_.stopRecording();
    }

private:
    Hub& hub_;
    recorderBox::Tapes tapes_;
    recorder::TestRecorder test_;
};

}  // namespace

void registerTapesScene(Hub& hub) {
    hub.rt.scenes().registerScene("tapes", [&hub](const std::string&) { return std::make_unique<TapesScene>(hub); });
}

}  // namespace fablorin
