// What the two download scenes share: the hub, the install job (cancelled
// when the scene leaves or goes), the page's timers cancelled on leaving, and
// their work starting once the scene is shown.
#pragma once
#include <string>

#include "kelpmorBase/content/contentInstall.h"
#include "platform/Scenes.h"

namespace fablorin {
struct Hub;
}

namespace fablorin::contentScene {

class ContentScene : public engine::Scene {
public:
    explicit ContentScene(Hub& hub) : hub_(hub) {}
    ~ContentScene() override { stopInstall(); }

    void show(engine::Group& view, engine::Phase phase) final;
    void hide(engine::Group& view, engine::Phase phase) final;

protected:
    // The scene's work, once it is shown.
    virtual void enter(engine::Group& view) = 0;
    // Ends what the scene runs besides the install job and its page timers.
    virtual void stopOwnJobs() {}
    // Forgets the scene's state after it has stopped.
    virtual void forget() {}

    void startInstall(const std::string& archive, contentInstall::InstallListener listener, contentInstall::Needs needs);
    void stopInstall();
    // Marks the install job as ended (its listener ran).
    void installEnded() { install_ = 0; }

    Hub& hub_;

private:
    engine::JobId install_ = 0;
};

}  // namespace fablorin::contentScene
