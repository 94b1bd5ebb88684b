/*
 * Registers a scene factory and runs a small playground of round bodies that can be dragged. The
 * background is made in create, while the push line, the walls and the items live in a layer that
 * a completed show builds and a starting hide drops. Bodies are made from the items only after the
 * walls, and the push gets the same item list last. Between calls the scene keeps nothing but its
 * hub and that layer.
 */
#include "kelpmorBase/activities/physicsScene.h"

#include <array>
#include <memory>
#include <vector>

#include "kelpmorBase/animation/commonPhysics.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/shell/resourceStores.h"
#include "platform/Display.h"
#include "platform/Scenes.h"

namespace fablorin::physicsScene {

namespace {

struct Item {
    float x, y;
    engine::Color color;
};
// Five items across the screen, some above the push line and some below it.
constexpr std::array<Item, 5> kItems{{{240, 200, {0.9f, 0.3f, 0.3f, 1}},
                                      {440, 600, {0.95f, 0.7f, 0.2f, 1}},
                                      {640, 300, {0.3f, 0.75f, 0.4f, 1}},
                                      {840, 650, {0.3f, 0.5f, 0.9f, 1}},
                                      {1040, 250, {0.7f, 0.4f, 0.85f, 1}}}};
constexpr float kRadius = 50;  // the radius of a listed item's body

class PhysicsScene final : public engine::Scene {
public:
    explicit PhysicsScene(Hub& hub) : hub_(hub) {}

    void create(engine::Group& view) override {
        // Placed by its centre and put in the view, not in the layer, so it outlives the
        // rebuilding in show.
        auto background = engine::newRect(&view, 640, 400, 1280, 800);
        background->name = "commonPhysics_background";
        background->setFillColor(0.93f, 0.95f, 0.98f, 1);
    }

    void show(engine::Group& view, engine::Phase phase) override {
        // Acting on one phase only keeps a single entry from building the layer twice.
        if (phase != engine::Phase::Did) return;
        // Every show builds the walls and the items anew.
        if (layer_) layer_->removeSelf();
        layer_ = engine::newGroup(&view);
        layer_->name = "commonPhysics_items";

        // Drawn at y = 300 + 100 = 400, so the items listed at y 600 and 650 start below it.
        auto line = engine::newLine(layer_.get(), {{0, kPushLine + kPushGap}, {1280, kPushLine + kPushGap}}, 2,
                                    {0, 0, 0, 0.15f});
        line->name = "commonPhysics_pushLine";
        commonPhysics::makeWalls(hub_, *layer_);

        std::vector<engine::NodePtr> items;
        for (std::size_t i = 0; i < kItems.size(); ++i) {
            const Item& spec = kItems[i];
            auto item = engine::newCircle(layer_.get(), spec.x, spec.y, kRadius);
            item->name = "commonPhysics_item_" + std::to_string(i + 1);
            item->fill = engine::Fill::solid(spec.color);
            item->alpha = 0.5f;
            item->addTouchListener([this](const engine::TouchEvent& e) { return commonPhysics::dragBody(hub_, e); });
            items.push_back(item);
        }
        commonPhysics::makePhysicsItems(hub_, items);
        commonPhysics::changeGravity(hub_);
        commonPhysics::pushBalloon(hub_, items, kPushLine, kPushGap);
    }

    void hide(engine::Group&, engine::Phase phase) override {
        if (phase != engine::Phase::Will) return;
        cancelAllTimers(hub_);  // the gravity stays as last drawn
        // Resetting the pointer as well lets the next show find it empty and skip its own removal.
        if (layer_) layer_->removeSelf();
        layer_.reset();
    }

private:
    Hub& hub_;
    std::shared_ptr<engine::Group> layer_;
};

}  // namespace

void registerScene(Hub& hub) {
    // The factory keeps a reference to the hub, which must outlive the registration.
    hub.rt.scenes().registerScene(kSceneName, [&hub](const std::string&) { return std::make_unique<PhysicsScene>(hub); });
}

}  // namespace fablorin::physicsScene
