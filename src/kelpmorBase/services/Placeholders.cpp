#include "kelpmorBase/services/Placeholders.h"

#include <string>

#include "platform/Log.h"

namespace fablorin::services {
namespace {

class PlaceholderOverlay final : public OverlayController {
public:
    explicit PlaceholderOverlay(std::string name) : name_(std::move(name)) {}
    // Both arguments are ignored, so the hub's `ui` and `pop` keep what they held before.
    void move(Hub&, engine::Group&) override { engine::logLine(name_, "not built yet: no overlay, no popups"); }

private:
    std::string name_;
};

class PlaceholderModule final : public HubModule {
public:
    explicit PlaceholderModule(std::string name) : name_(std::move(name)) {}
    void prepare(Hub&) override { engine::logLine(name_, "not built yet"); }

private:
    std::string name_;
};

}  // namespace

Services makePlaceholders() {
    Services s;
    s.uiCont_trelk_demo = std::make_shared<PlaceholderOverlay>("uiCont_trelk_demo");
    s.soundBasket_demo = std::make_shared<PlaceholderModule>("soundBasket_demo");
    return s;
}

}  // namespace fablorin::services
