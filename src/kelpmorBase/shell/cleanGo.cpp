/*
 * Turns a page number into a scene name and enters that scene, dropping a cached one first.
 * reLoadPage and autoTurn both navigate through cleanGo and differ in what they stop beforehand
 * and how they pick the number. They pass state through hub.reading, where autoTurnWay selects the
 * turn and reLoadPage keeps the page to rebuild.
 */
#include "kelpmorBase/shell/cleanGo.h"

#include <optional>
#include <string>

#include "kelpmorBase/shell/Hub.h"

namespace fablorin {
namespace {

// An empty hook is skipped, as the reset hooks stay empty until the narration player installs
// them.
template <class Fn>
void call(const Fn& fn) {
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
    if (hub.services.narration) {
        hub.services.narration->autoPlay_reset_timer();
        hub.services.narration->rec_play_reset();
        hub.services.narration->retellTheStory_reset();
        return;
    }
    call(hub.ops.autoPlay_reset_timer);
    call(hub.ops.rec_play_reset);
    call(hub.ops.retellTheStory_reset);
}

void reLoadPage(Hub& hub, int page) {
    // No branch of autoTurn matches "reLoad", so an automatic turn that comes in this state moves
    // nothing.
    hub.reading.autoTurnWay = "reLoad";
    stopReading(hub);
    hub.reading.reLoadPage = page;
    cleanGo(hub, hub.book.reLoad_page, hub.book.reLoad_page);
}

void autoTurn(Hub& hub) {
    call(hub.ops.autoPlay_reset_timer);
    std::optional<int> target;
    if (hub.reading.autoTurnWay == "next") {
        if (hub.reading.readStyle == ReadStyle::Auto || hub.reading.readStyle == ReadStyle::To) target = hub.reading.curPage + 1;
    } else if (hub.reading.autoTurnWay == "back") {
        // For book 2, getGap(1) is 1 + 18 = 19, the last page of book 1, so the target is 22.
        target = hub.book.getGap(hub.reading.shelveNum - 1) + 3;
        hub.reading.autoRead_rock = false;
    } else if (hub.reading.autoTurnWay == "home") {
        target = 1;
        hub.reading.autoRead_rock = false;
    }
    if (target) cleanGo(hub, *target, *target);
}

void installAutoTurn(Hub& hub) {
    hub.ops.autoTurn = [&hub] { autoTurn(hub); };
}

}  // namespace fablorin
