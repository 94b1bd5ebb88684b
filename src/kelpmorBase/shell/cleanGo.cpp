#include "kelpmorBase/shell/cleanGo.h"

#include <optional>
#include <string>

#include "kelpmorBase/shell/Hub.h"

namespace fablorin {
namespace {

void call(const std::function<void()>& fn) {
    if (fn) fn();
}

}  // namespace

void cleanGo(Hub& hub, int pageToRemove, int pageToEnter) {
    engine::SceneController& scenes = hub.rt.scenes();
    const std::string removeName = "page_" + std::to_string(pageToRemove);
    if (scenes.getScene(removeName)) scenes.removeScene(removeName);
    scenes.gotoScene("page_" + std::to_string(pageToEnter));
}

void stopReading(Hub& hub) {
    if (hub.narration) {
        hub.narration->autoPlay_reset_timer();
        hub.narration->rec_play_reset();
        hub.narration->retellTheStory_reset();
        return;
    }
    call(hub.autoPlay_reset_timer);
    call(hub.rec_play_reset);
    call(hub.retellTheStory_reset);
}

void reLoadPage(Hub& hub, int page) {
    hub.autoTurnWay = "reLoad";
    stopReading(hub);
    hub.reLoadPage = page;
    cleanGo(hub, hub.reLoad_page, hub.reLoad_page);
}

void autoTurn(Hub& hub) {
    call(hub.autoPlay_reset_timer);
    std::optional<int> target;
    if (hub.autoTurnWay == "next") {
        if (hub.readStyle == "auto" || hub.readStyle == "to") target = hub.curPage + 1;
    } else if (hub.autoTurnWay == "back") {
        target = hub.getGap(hub.shelveNum - 1) + 3;
        hub.autoRead_rock = false;
    } else if (hub.autoTurnWay == "home") {
        target = 1;
        hub.autoRead_rock = false;
    }
    if (target) cleanGo(hub, *target, *target);
}

void installAutoTurn(Hub& hub) {
    hub.autoTurn = [&hub] { autoTurn(hub); };
}

}  // namespace fablorin
