#include "showcase/ShowcaseScene.h"

#include "platform/Runtime.h"

namespace showcase {
namespace {
class Showcase final : public engine::Scene {
public:
    explicit Showcase(engine::Runtime& rt) : rt_(rt) {}
    void create(engine::Group& view) override {
        auto bg = engine::newRect(&view, 640, 400, 1280, 800);
        bg->setFillColor(0.93f, 0.9f, 0.82f);
        auto r = engine::newRect(&view, 200, 200, 200, 120);
        r->name = "rect";
        r->setFillColor(0.8f, 0.2f, 0.2f);
        auto rr = engine::newRoundedRect(&view, 480, 200, 200, 120, 24);
        rr->name = "roundedRect";
        rr->setFillColor(0.2f, 0.6f, 0.3f);
        auto c = engine::newCircle(&view, 760, 200, 60);
        c->name = "circle";
        c->setFillColor(0.2f, 0.3f, 0.8f);
        rt_.tweens().to(r, {.rotation = 360}, {.time = 4000});
    }

private:
    engine::Runtime& rt_;
};
}  // namespace

std::unique_ptr<engine::Scene> makeShowcaseScene(engine::Runtime& rt) { return std::make_unique<Showcase>(rt); }
}  // namespace showcase
