// The hub: the one process-wide table of the app's shared state and services,
// in named groups: book constants, reading state, narration state, overlay
// state, services and the operations swapped at run time; then the stores and
// services that live with the runtime.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "kelpmorBase/services/Services.h"
#include "kelpmorBase/services/appEngine.h"
#include "kelpmorBase/services/contentState.h"
#include "kelpmorBase/services/narrationState.h"
#include "kelpmorBase/services/overlayState.h"
#include "kelpmorBase/services/transitionBox_moveDatas.h"
#include "kelpmorBase/services/transitionBox_target.h"
#include "kelpmorBase/shell/TimerStash.h"
#include "kelpmorBase/shell/appFacts.h"
#include "kelpmorBase/shell/bookModel.h"
#include "kelpmorBase/shell/handOver.h"
#include "kelpmorBase/shell/hubOps.h"
#include "kelpmorBase/shell/multiLan.h"
#include "kelpmorBase/shell/readingState.h"
#include "kelpmorBase/shell/textRoom.h"
#include "platform/Records.h"
#include "platform/Runtime.h"
#include "platform/Timers.h"
#include "platform/audio/Audio.h"

namespace fablorin {

// One preloaded sound of the earlier sound module.
struct AudioStashEntry {
    int handle = 0;  // 0: freed
    std::string path;
    int kind = 0;  // 1 stream, 0 sound
    int channel = 0;
    float volume = 1;
};

// One playable sound of a page of the earlier sound module.
struct SoundAllEntry {
    std::function<void()> play;
    int handle = 0;  // of its store entry; 0: none
    int channel = 0;
    float volume = 1;
    std::weak_ptr<engine::Node> target;  // expired: none
    std::optional<int> value;            // the fill element's own value, kept when it names no target
};

// Playable sound entries of the earlier sound module, by entry number (entry i at [i - 1]).
struct SoundAll {
    std::vector<SoundAllEntry> entries;
    std::map<int, double> seek;      // start offsets, ms
    std::map<int, double> duration;  // play lengths, ms
};

struct Hub {
    explicit Hub(engine::Runtime& runtime) : rt(runtime), timerStash(runtime.timers()), timerStash_main(runtime.timers()) {
        rt.input().onTilt = [this](engine::Vec2 g) { app.xGravity = g.x, app.yGravity = g.y; };
        rt.audio().setReservedChannels(fablorin::services::reservedChannels());
    }
    Hub(const Hub&) = delete;
    Hub& operator=(const Hub&) = delete;

    engine::Runtime& rt;

    // Scenes, the key listener and the app-wide timers use the hub: they go
    // before it does (the runtime may run on without it).
    ~Hub() {
        rt.scenes().removeAll();
        rt.input().onTilt = nullptr;
        if (keyListener) rt.input().removeListener(keyListener);
        timerStash.cancelAll();
        timerStash_main.cancelAll();
        for (engine::TimerHandle t :
             {holdBtn_addID, narration.retellTheStoryDelay_timer, content.delete_askID, content.delete_doneID})
            rt.timers().cancel(t);
    }

    // ---- the named groups (services and ops below) ----
    AppFacts app;              // build switches and system facts
    BookConstants book;        // the forty books and the shelf
    ReadingState reading;      // the page shown, the open book, the reading mode
    NarrationState narration;  // reading constants and the narration player's state
    OverlayState overlay;      // popup and overlay texts
    ContentState content;      // content source and book deletion
    TextsState texts;          // languages, texts, fonts

    // Display groups above the scenes: the curtain's masks, then the overlay.
    std::shared_ptr<engine::Group> mainGroup, uiGroup;

    // Settings mirror: every key of the settings file, plus keys only it holds.
    nlohmann::ordered_json jsonData = nlohmann::ordered_json::object();

    engine::ListenerId keyListener = 0;

    // Per-page stores: state records, clean-up operations by page and name, and the pages' own operations.
    std::map<int, PageState> handOver;
    std::map<int, std::map<std::string, std::function<void()>>> removeBox;
    std::map<int, std::function<void()>> ok_cont_with;
    std::map<int, std::function<void()>> textBox_use_go;
    // State records of the scenes outside the page numbering, by key ("shadowQuiz"); each
    // scene's module owns its record's type.
    std::map<std::string, std::shared_ptr<void>> handOverNamed;

    // Resource stores.
    TimerStash timerStash;       // timers of the current page
    TimerStash timerStash_main;  // timers that outlive a page
    std::vector<AudioStashEntry> audioStashIn;
    SoundAll soundAll;

    // Touch constants.
    int aniTouch_holdTime = 0;
    int aniTouch_holdTime_limit = 10;
    int awayActGap = 16;               // moved events after which a press is no tap
    float aniTouchBaseAvailGap = 100;  // px a tap may slide sideways

    // Tween box (with the stash cancel operations) and its presets.
    transitionBox_target TBT{rt};
    MovePresets moveData = transitionBox_moveDatas::presets();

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

    // The line-style sets by name (insertTextSet's prepare fills it).
    std::map<std::string, TextRoom> insertTextSet;

    // The app's one random source (shuffles, sounds, emitter places, physics pushes); tests seed it.
    std::mt19937 randomSource{std::random_device{}()};

    // What modules above the hub keep for the run, one record of each type; it outlives the
    // services, whose ends may still use it (the settings store's).
    engine::Records moduleStates;

    // Service objects, and the operations installed at wiring time or swapped at
    // run time; they go before the stores they use.
    fablorin::services::HubServices services;
    HubOps ops;
};

}  // namespace fablorin
