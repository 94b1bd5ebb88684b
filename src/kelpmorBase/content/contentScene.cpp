/*
 * Starts a scene's work once it is shown and, as hiding begins, ends its jobs and timers before
 * its state is dropped.
 */
#include "kelpmorBase/content/contentScene.h"

#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/shell/resourceStores.h"

namespace fablorin::contentScene {

void ContentScene::show(engine::Group& view, engine::Phase phase) {
    if (phase == engine::Phase::Did) enter(view);
}

void ContentScene::hide(engine::Group&, engine::Phase phase) {
    if (phase != engine::Phase::Will) return;
    stopOwnJobs();
    stopInstall();
    cancelAllTimers(hub_);
    forget();
}

void ContentScene::startInstall(const std::string& archive, contentInstall::InstallListener listener,
                                contentInstall::Needs needs) {
    install_ = contentInstall::installer(hub_).start(archive, std::move(listener), std::move(needs));
}

void ContentScene::stopInstall() {
    // The null check keeps a scene that installed nothing from creating an installer just to
    // cancel; 0 means no job.
    if (install_ && hub_.services.installer) hub_.services.installer->cancel(install_);
    install_ = 0;
}

}  // namespace fablorin::contentScene
