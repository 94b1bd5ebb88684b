/*
 * Drops a cached scene before entering, so that a page given as both arguments is built again
 * instead of shown as left.
 */
#include "kelpmorBase/cleanGo.h"

#include <string>

#include "kelpmorBase/Hub.h"

namespace fablorin {

void cleanGo(Hub& hub, int pageToRemove, int pageToEnter) {
    engine::SceneController& scenes = hub.rt.scenes();
    const std::string removeName = "page_" + std::to_string(pageToRemove);
    if (scenes.getScene(removeName)) scenes.removeScene(removeName);
    scenes.gotoScene("page_" + std::to_string(pageToEnter));
}

}  // namespace fablorin
