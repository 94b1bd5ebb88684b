/*
 * Shows a status line and a column of buttons, and runs an action when a button is tapped. Labels
 * and actions sit in two arrays matched by index, and a tap writes the label to the status line
 * before its action runs. The actions work through the hub's runtime and finish later in
 * callbacks, so these hold no pointer to the scene itself. The scene controller gets a factory
 * that makes a new scene object on each call.
 */
#include "board.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "config.h"
#include "kelpmorBase/content/contentInstall.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/shell/resourceStores.h"
#include "platform/Log.h"

namespace fablorin {
namespace {

// Rows are 110 apart and buttons 100 high, which leaves 10 between them: the five rows sit at y =
// 200, 310, 420, 530 and 640.
struct buttons_data {
    static constexpr float buttonW = 300, buttonH = 100;
    static constexpr float buttonXS = 200, buttonYS = 200;
    static constexpr float buttonG = 110;
    static constexpr std::array<const char*, 5> explain = {
        "unZip on resourceDirectory", "copy effect.zip to resource folder", "delete effect.zip in resource",
        "open the book reader at page 4", "check directory size"};
};

class Board final : public engine::Scene {
public:
    explicit Board(Hub& hub) : hub_(hub) {}

    void show(engine::Group& view, engine::Phase phase) override {
        // show runs for more than one phase; building in Did alone keeps the objects from being
        // made twice.
        if (phase != engine::Phase::Did) return;
        engine::Runtime& rt = hub_.rt;
        const float w = config::screenW;
        screen_ = engine::newText(&view, "board is ready.", w / 2, 50, w * 0.7f, rt.system().fontFile, 30,
                                  engine::Text::Align::Center);
        screen_->name = "screen";
        screen_->setFillColor(1, 0, 0, 1);
        engine::newLine(&view, {{50, 100}, {w - 50, 100}}, 1, {1, 1, 1, 1});

        using Action = std::function<void()>;
        // Entry i belongs to explain[i], so both arrays must keep the same order and length.
        const std::array<Action, 5> actions = {[this] { button_act_1(); }, [] {}, [] {},
                                               [this] { button_act_4(); }, [] {}};
        for (std::size_t i = 0; i < buttons_data::explain.size(); ++i) {
            const float y = buttons_data::buttonYS + buttons_data::buttonG * static_cast<float>(i);
            auto button = engine::newRect(&view, buttons_data::buttonXS, y, buttons_data::buttonW, buttons_data::buttonH);
            button->name = "button_" + std::to_string(i + 1);
            auto message = engine::newText(&view, buttons_data::explain[i], w / 2, y - buttons_data::buttonH / 2,
                                           w * 0.45f, hub_.texts.fontChoose, 23, engine::Text::Align::Left);
            // With the anchor at its top left corner, the text starts at the button's top edge:
            // for the first row 200 - 50 = 150.
            message->anchorX = 0;
            message->anchorY = 0;
            message->setFillColor(1, 1, 1, 1);
            const std::string label = buttons_data::explain[i];
            const Action act = actions[i];
            // Label and action are captured by value, because the actions array is gone once show
            // returns.
            button->addTapListener([this, label, act](const engine::TapEvent&) {
                if (screen_) screen_->setText(label);
                act();
                return true;
            });
        }
    }

    void hide(engine::Group&, engine::Phase phase) override {
        if (phase == engine::Phase::Will) cancelAllTimers(hub_);
    }

private:
    void button_act_1() {
        // Held weakly because the extraction can outlast the scene: once the text is gone, the
        // callback still logs but writes no status.
        std::weak_ptr<engine::Text> screen = screen_;
        // The whole-content archive: it writes nothing but the content tree.
        engine::UnzipOptions options = contentInstall::unzipOptions(contentInstall::contentTree(hub_.book));
        hub_.rt.zip().extract(kBoardArchive, hub_.rt.files().dir(engine::Folder::Documents),
                              [screen](const engine::UnzipEvent& e) {
                                  auto s = screen.lock();
                                  if (e.phase == engine::UnzipEvent::Phase::Error) {
                                      engine::logLine("", "Unzip error");
                                      if (s) s->setText("Unzip error");
                                  } else if (e.phase == engine::UnzipEvent::Phase::Done) {
                                      if (s) s->setText("unzip has been ended");
                                      engine::logLine("", "event.name:unzip");
                                      engine::logLine("", "event.type:extract");
                                      for (const auto& entry : e.entries) engine::logLine("", entry);
                                  }
                              },
                              std::move(options));
    }

    // A plain timer: leaving the bench does not cancel it.
    void button_act_4() {
        Hub& hub = hub_;
        // Captures the hub and not the scene, so the callback stays valid if the scene is
        // destroyed within the 1000 ms.
        hub_.rt.timers().after(1000, [&hub] {
            if (!hub.app.uiDone) {
                if (hub.services.UC && hub.uiGroup) hub.services.UC->move(hub, *hub.uiGroup);
                // Set even when UC or the group is absent, so a later run with the flag still set
                // skips the move.
                hub.app.uiDone = true;
            }
            hub.rt.scenes().gotoScene("page_4");
        });
    }

    Hub& hub_;
    std::shared_ptr<engine::Text> screen_;
};

}  // namespace

void registerBoard(Hub& hub) {
    hub.rt.scenes().registerScene("board", [&hub](const std::string&) { return std::make_unique<Board>(hub); });
}

}  // namespace fablorin
