/*
 * Shows a static progress picture: a backdrop is prepared when the scene is created, and the text
 * and skeleton are added once it has fully appeared. A one-second timer then calls an empty
 * function, so nothing here moves the app on. Leaving cancels the timers and removes the skeleton.
 */
#include "kelpmorBase/content/getData.h"

#include <memory>

#include "kelpmorBase/animation/myRigsel.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/shell/multiLan.h"
#include "kelpmorBase/shell/resourceStores.h"
#include "kelpmorBase/shell/useJson.h"
#include "platform/Log.h"

namespace fablorin::getData {
namespace {

class PlaceholderScene final : public engine::Scene {
public:
    explicit PlaceholderScene(Hub& hub) : hub_(hub) {}

    // The image is only held here, without a parent; `show` inserts it.
    void create(engine::Group&) override {
        background_ = engine::newImageRect(nullptr, hub_.rt.files().path("sceneBetween.png", engine::Folder::Resource),
                                           1280, 800);
        background_->x = 640;
        background_->y = 400;
        background_->name = "background";
    }

    void show(engine::Group& view, engine::Phase phase) override {
        if (phase != engine::Phase::Did) return;
        (void)useJson::readAfter(hub_, "project", hub_.content.projectName);
        auto it = hub_.texts.font_family.find("en");
        // Uses the normal face of the "en" family, or the currently chosen font when that family
        // is not registered.
        const std::string font = it != hub_.texts.font_family.end() ? it->second.normal : hub_.texts.fontChoose;
        ind_txt_ = engine::newText(nullptr, ML::move(hub_, "download_1"), 640, 800 - 250, 0, font, 50,
                                   engine::Text::Align::Center);
        ind_txt_->name = "ind_txt";
        // The result can be null, so each later use is guarded; the scene then shows just the
        // backdrop and the text.
        indi_down_ = myRigsel::rigsel(hub_).getRigsel("rigselAni_down", kDownSkeleton);
        if (indi_down_) {
            indi_down_->x = 640;
            indi_down_->y = 350;
            indi_down_->play("animation", false, true);
        }
        // Inserted before the group, so the backdrop lies behind the skeleton and the text.
        view.insert(background_);
        auto group = engine::newGroup(&view);
        if (indi_down_) group->insert(indi_down_);
        group->insert(ind_txt_);
        // The timer is given the view as its owner and is also stashed under a name.
        hub_.timerStash.put("native_copyID", hub_.rt.timers().after(1000, [] { native_copy(); }, view.shared_from_this()));
    }

    void hide(engine::Group&, engine::Phase phase) override {
        // Cleans up at the start of leaving and ignores the later phase, so it runs once per exit.
        if (phase != engine::Phase::Will) return;
        cancelAllTimers(hub_);
        // The skeleton updates on its own timer: it ends with the scene.
        if (indi_down_) indi_down_->remove();
    }

private:
    static void native_copy() {}

    Hub& hub_;
    std::shared_ptr<engine::Image> background_;
    std::shared_ptr<engine::Text> ind_txt_;
    std::shared_ptr<myRigsel::RigselGroup> indi_down_;
};

}  // namespace

void registerScene(Hub& hub) {
    // Captures the hub by reference, so the hub must outlive the scene registry's use of this
    // maker.
    hub.rt.scenes().registerScene(kSceneName, [&hub](const std::string&) { return std::make_unique<PlaceholderScene>(hub); });
}

}  // namespace fablorin::getData
