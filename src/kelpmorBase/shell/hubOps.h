// The operations the app installs on the hub at wiring time or swaps while it
// runs. Each slot knows its name; `verifyInstalled` names the ones the
// composition root must have filled.
#pragma once
#include <string>
#include <vector>

#include "kelpmorBase/services/Op.h"
#include "kelpmorBase/shell/handOver.h"

namespace fablorin {

struct Hub;
struct AudioStashEntry;

struct HubOps {
    // ---- installed once at wiring time ----
    // The page frame that every page script's `prepare_common` runs; the frame's module installs it.
    Op<void(Hub&, PageVars&, PageFuncs&, int N, engine::Group& sceneGroup, PageObjects&)> prepare_common_2{
        "prepare_common_2"};
    // The page text step of every page script's `prepare_private`; the page text's module installs it.
    Op<void(Hub&, PageVars&, PageFuncs&, PageObjects&, int N, engine::Group& sceneGroup)> pageCont{"pageCont"};
    // Turns the page by itself in auto play; start-up installs it (the cover curl stands in for it).
    Op<void()> autoTurn{"autoTurn"};
    // The page swipe; the page frame installs a placeholder, a page's frame its own.
    Op<bool(const engine::TouchEvent&)> goPage{"goPage"};
    // Interface sounds: the click of pressed items, the page turn, the slide and the
    // alert. The page frame installs them; a page's controller may stand in for them.
    Op<void()> click_sound{"click_sound"}, pageTurn_sound{"pageTurn_sound"}, slide_sound{"slide_sound"},
        alertShow_sound{"alertShow_sound"};

    // ---- swapped while the app runs (empty when nothing stands there) ----
    Op<void()> pop_act{"pop_act"}, pop_cancel_act{"pop_cancel_act"};
    // The back key's action, run on the key's release.
    Op<void()> onKeyEvent_act{"onKeyEvent_act"};
    Op<void()> comeAlongAct{"comeAlongAct"};
    Op<void()> retellTheStory_show{"retellTheStory_show"};
    // Stops a channel and frees a sound handle of the earlier sound module (absent: no audio yet).
    Op<void(const AudioStashEntry&)> releaseStashedSound{"releaseStashedSound"};
    // The narration player's resets; its prepare installs them (absent until then).
    Op<void()> autoPlay_reset_timer{"autoPlay_reset_timer"}, rec_play_reset{"rec_play_reset"},
        retellTheStory_reset{"retellTheStory_reset"};
    // Page hooks: hide and show the page built last among those with the hook block.
    Op<void()> hide{"hide"}, show{"show"};
    // The recording panel's operations; absent until it is built.
    Op<void()> clearRecord{"clearRecord"};
    Op<void(int book)> resetRecord{"resetRecord"};
    // The home page's refresh of its covers.
    Op<void()> check_source{"check_source"};
};

// The names of the wiring-time operations still empty (none once the app is wired).
std::vector<std::string> missingOps(const HubOps& ops);

}  // namespace fablorin
