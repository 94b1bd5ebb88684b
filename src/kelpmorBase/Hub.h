// The hub: the one process-wide table of the app's shared state and services.
// Plain data members for state; module objects for services; std::function
// members only where an operation is swapped at run time.
#pragma once
#include <functional>

#include "kelpmorBase/transitionBox_moveDatas.h"
#include "kelpmorBase/transitionBox_target.h"
#include "platform/Timers.h"

namespace engine {
class Runtime;
}

namespace fablorin {

struct Hub {
    explicit Hub(engine::Runtime& runtime) : rt(runtime) {}
    Hub(const Hub&) = delete;
    Hub& operator=(const Hub&) = delete;

    engine::Runtime& rt;

    // ---- start-up, book model, settings, texts, exit and back key ----

    // ---- tween box, touch listeners, hold button, page helpers ----

    // Tween box (with the stash cancel operations) and its presets.
    transitionBox_target TBT{rt};
    MovePresets moveData = transitionBox_moveDatas::presets();

    // Page touches and the page swipe are allowed; false at start and while a page opens.
    bool touchAvail = false;
    int awayActGap = 16;               // moved events after which a press is no tap
    float aniTouchBaseAvailGap = 100;  // px a tap may slide sideways

    // Click sound of pressed items; the narration player installs it.
    std::function<void()> click_sound;

    // Hold-button service: one paused repeating 10 ms timer that counts how
    // long a finger rests on a sentence, in timer ticks.
    int holdBtn_count = 0;
    int holdBtn_howMuch = 30;   // the hold fires once the count is greater
    int holdBtn_count_add = 0;  // added at every tick; the page text sets it
    bool holdBtn_isOn = false;  // the hold fired since the last holdBtn_awake
    std::function<void()> holdBtn_act;  // cleared by holdBtn_awake
    engine::TimerHandle holdBtn_addID;
    void holdBtn();        // makes the service (paused); start-up calls it once
    void holdBtn_awake();  // arms it for a new press
    void holdBtn_sleep();  // pauses it; the count stays
};

}  // namespace fablorin
