// The hub: the one process-wide table of the app's shared state and services.
// Plain data members for state; module objects for services; std::function
// members only where an operation is swapped at run time.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "kelpmorBase/shell/List1.h"
#include "kelpmorBase/shell/TimerStash.h"
#include "kelpmorBase/shell/handOver.h"
#include "kelpmorBase/services/transitionBox_moveDatas.h"
#include "kelpmorBase/services/transitionBox_target.h"
#include "platform/Timers.h"
#include "kelpmorBase/services/Services.h"
#include "kelpmorBase/services/appEngine.h"
#include "kelpmorBase/shell/styleSet.h"
#include "kelpmorBase/shell/textRoom.h"
#include "platform/Physics.h"
#include "platform/audio/Audio.h"
#include "platform/Records.h"
#include "platform/Runtime.h"

namespace fablorin {

namespace contentInstall {
class Installer;
}
namespace myRigsel {
class Rigsel;
}
class PageScenes;

// One preloaded sound of the earlier sound module.
struct AudioStashEntry {
    int handle = 0;  // 0: freed
    std::string path;
    int kind = 0;  // 1 stream, 0 sound
    int channel = 0;
    float volume = 1;
};

// Playable sound entries of the earlier sound module, by entry number.
struct SoundAll {
    std::map<int, double> seek;      // start offsets, ms
    std::map<int, double> duration;  // play lengths, ms
};

// The font files of one language's roles.
struct FontRoles {
    std::string normal, title, common, cover;
};

struct Hub {
    explicit Hub(engine::Runtime& runtime) : rt(runtime), timerStash(runtime.timers()), timerStash_main(runtime.timers()) {
        rt.input().onTilt = [this](engine::Vec2 g) { xGravity = g.x, yGravity = g.y; };
        rt.audio().setReservedChannels(services::reservedChannels());
    }
    Hub(const Hub&) = delete;
    Hub& operator=(const Hub&) = delete;

    engine::Runtime& rt;

    // ---- start-up, book model, settings, texts, exit and back key ----

    // Scenes, the key listener and the app-wide timers use the hub: they go
    // before it does (the runtime may run on without it).
    ~Hub() {
        rt.scenes().removeAll();
        rt.input().onTilt = nullptr;
        if (keyListener) rt.input().removeListener(keyListener);
        timerStash.cancelAll();
        timerStash_main.cancelAll();
        for (engine::TimerHandle t : {holdBtn_addID, retellTheStoryDelay_timer, delete_askID, delete_doneID})
            rt.timers().cancel(t);
    }

    // Build switches and system facts, fixed at start-up.
    std::string dataWhere = "server";
    bool isDemo = false;
    bool getNativeAlert = false;
    bool isSimulator = false;
    double kAutoPlay = 0;
    std::optional<int> kBookmark;
    std::optional<bool> kBidi;
    float backgroundVolume = 0.3f;
    std::string allSound = "play", allSound_background = "play";
    bool setIdleTimer_check = false;
    bool uiDone = false;
    bool codeReady = true;

    // Display groups above the scenes: the curtain's masks, then the overlay.
    std::shared_ptr<engine::Group> mainGroup, uiGroup;

    // Settings mirror: every key of the settings file, plus keys only it holds.
    nlohmann::ordered_json jsonData = nlohmann::ordered_json::object();

    // Languages, texts, fonts.
    std::string deviceLan = "en";
    std::map<std::string, std::map<std::string, std::string>> multiTexts;
    styleSet SS;
    std::map<std::string, FontRoles> font_family;
    std::string fontChoose;  // font of popups and plain labels
    std::string cover_lan = "en";

    // Services of later subsystems (absent until built).
    std::shared_ptr<services::OverlayController> UC;
    std::shared_ptr<services::HubModule> soundBasket;
    std::shared_ptr<services::OverlayUi> ui;
    std::shared_ptr<services::PopupService> pop;
    std::string pop_style;
    std::function<void()> pop_act, pop_cancel_act;
    // The popup texts by key, in the device language; filled when the popup service is built.
    std::map<std::string, std::string> pop_messages;
    // The back key's action, run on the key's release.
    std::function<void()> onKeyEvent_act;
    engine::ListenerId keyListener = 0;

    // Navigation and page numbering.
    int curPage = 1;
    int whereFrom = 1;
    std::string autoTurnWay = "next";
    int reLoad_page = 855;
    int reLoadPage = 1;
    std::function<bool(const engine::TouchEvent&)> goPage;
    std::optional<int> jumpPage;
    bool towardHome = false;
    std::function<void()> comeAlongAct;

    // Book model.
    List1<int, 40> pageGaps{{18, 16, 16, 17, 13, 17, 17, 24, 11, 26, 18, 26, 17, 18, 14, 14, 16, 16, 17, 18,
                             24, 25, 23, 21, 28, 26, 27, 32, 32, 31, 27, 26, 30, 30, 33, 31, 15, 14, 15, 14}};
    List1<std::string, 40> bookGaps{{"qm_r_b01", "qm_r_b02", "qm_r_b03", "qm_r_b04", "qm_r_b05", "qm_r_b06",
                                     "qm_r_b07", "qm_r_b08", "qm_r_b09", "qm_r_b10", "qm_r_b11", "qm_r_b12",
                                     "qm_r_b13", "qm_r_b14", "qm_r_b15", "qm_r_b16", "qm_r_b17", "qm_r_b18",
                                     "qm_r_b19", "qm_r_b20", "qm_r_b21", "qm_r_b22", "qm_r_b23", "qm_r_b24",
                                     "qm_r_b25", "qm_r_b26", "qm_r_b27", "qm_r_b28", "qm_r_b29", "qm_r_b30",
                                     "qm_r_b31", "qm_r_b32", "qm_r_b33", "qm_r_b34", "qm_r_b35", "qm_r_b36",
                                     "qm_r_0_1_b37", "qm_r_0_2_b38", "qm_r_0_3_b39", "qm_r_0_4_b40"}};
    // Shelf (1 to 10) and slot (1 to 4) to book number.
    List1<List1<int, 4>, 10> shalve_map{{{{{37, 38, 39, 40}},
                                          {{15, 16, 9, 5}},
                                          {{7, 18, 13, 4}},
                                          {{3, 2, 14, 1}},
                                          {{20, 6, 17, 19}},
                                          {{11, 10, 12, 8}},
                                          {{21, 22, 23, 24}},
                                          {{25, 26, 27, 28}},
                                          {{29, 30, 31, 32}},
                                          {{33, 34, 35, 36}}}}};
    // The last global page of book k; getGap(0) (or below) is 1, the home page.
    int getGap(int k) const {
        int sum = 1;
        for (int i = 1; i <= k && i <= pageGaps.size(); ++i) sum += pageGaps[i];
        return sum;
    }

    // The open book (the values at start describe no single book).
    int shelveNum = 1;
    std::string bookGap = "qm_r_b01";
    int pageGap = 19;
    int allPage = 35;
    int findBookNum_1 = 1, findBookNum_2 = 1;

    // Reading state.
    std::string readStyle = "by";  // "by", "to", "auto"
    std::string autoRead_repeat = "repeat_none";
    bool autoRead_rock = false;
    bool menuShow_rock = false;
    int retellTheStory = 0;
    int retellTheStory_order = 0;
    int retellTheStory_howMany = 0;
    std::function<void()> retellTheStory_show;
    bool autoCheck = false;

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
    // Stops a channel and frees a sound handle of the earlier sound module (absent: no audio yet).
    std::function<void(const AudioStashEntry&)> releaseStashedSound;

    // Touch constants (the tap gaps are with the touch listeners below).
    int aniTouch_holdTime = 0;
    int aniTouch_holdTime_limit = 10;

    // Narration and recording.
    float soundPick_1 = 1, soundPick_2 = 0, soundPick_3 = 1, soundPick_4 = 1;
    bool audioAPIuse = true;
    int soundPlayHowmany = 0;
    std::string recordFileStyle = ".wav";
    bool record_avail = false;
    int recordAvailHowmany = 0;

    // The device tilt, as gravity along x and y (1: a whole screen for the item swipe).
    float xGravity = 0, yGravity = 0;

    // Content and download.
    std::string imgDir = "images/";
    std::string projectName = "kelpmor";
    std::string domain;  // the content server's base address, ending in "/"
    std::string dataFrom_split;
    std::string download_qm_r_all_data;
    std::optional<std::string> dataDownloadEach;
    bool download_qm_r_all = false;  // the download scene fetches the whole-content archive
    std::shared_ptr<contentInstall::Installer> installer;  // made on first use
    std::shared_ptr<myRigsel::Rigsel> myRigsel;            // the skeleton player, made on first use
    std::shared_ptr<engine::PhysicsWorld> physics;          // the physics world, made on first use

    // Page-curl constants.
    int beforePage = 0;
    int actToShowNext = 200;
    int waitToShowNext = 0;
    int coverOutGap = -50;
    int coverPage = 20;
    int backPage = 20;
    bool coverBack_page = false;
    bool holdMovedPageTurn = true;
    bool reLoad = true;  // the cover-page curl controller clears it once a turn is done

    // ---- tween box, touch listeners, hold button, page helpers ----

    // Tween box (with the stash cancel operations) and its presets.
    transitionBox_target TBT{rt};
    MovePresets moveData = transitionBox_moveDatas::presets();

    // Page touches and the page swipe are allowed; false at start and while a page opens.
    bool touchAvail = false;
    int awayActGap = 16;               // moved events after which a press is no tap
    float aniTouchBaseAvailGap = 100;  // px a tap may slide sideways

    // Interface sounds: the click of pressed items, the page turn, the slide and the
    // alert. The page frame installs them; a page's controller may stand in for them.
    std::function<void()> click_sound, pageTurn_sound, slide_sound, alertShow_sound;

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

    // ---- page scenes ----

    // The shown book page's book id and page within the book, set by every
    // book page's show; pages 1 and 855 leave them as they are.
    std::string getNowPath;
    int getNowPage = 0;
    // The page-scene instances, one per page number, kept for the whole run.
    std::shared_ptr<PageScenes> pageScenes;
    // The page frame that every page script's `prepare_common` runs; the frame's module installs it.
    std::function<void(Hub&, PageVars&, PageFuncs&, int N, engine::Group& sceneGroup, PageObjects&)> prepare_common_2;
    // The page text step of every page script's `prepare_private`; the page text's module installs it.
    std::function<void(Hub&, PageVars&, PageFuncs&, PageObjects&, int N, engine::Group& sceneGroup)> pageCont;
    // Turns the page by itself in auto play; start-up installs it.
    std::function<void()> autoTurn;
    // The narration player's resets; its prepare installs them (absent until then).
    std::function<void()> autoPlay_reset_timer, rec_play_reset, retellTheStory_reset;

    // ---- page frame ----

    // (`prepare_common_2` above is installed by installPageFrame.)
    // Sound channels (music 1, page turn 2, click 3) and clip lengths; absent: nothing plays.
    std::shared_ptr<services::SoundPlayer> soundPlayer;
    // The narration player's operations; absent: nothing is read or reset.
    std::shared_ptr<services::NarrationPlayer> narration;
    // Narration constants the frame and the retell read.
    int pageTurnAvail = 25;     // px of sideways travel that turn the page
    double autoPlay_gap = 2000;  // ms from the end of one clip to the start of the next
    int autoPlayBox_order = 1;  // the next sentence the narration player reads
    // Set by the overlay when it is built: the words around the page counter
    // (language + "_1" before, + "_2" after) and the label index of each reading mode.
    std::map<std::string, std::string> page_lan;
    std::map<std::string, int> readStyleNum;

    // Page hooks: hide and show the page built last among those with the hook
    // block; sound names that soundTag looks up (nothing fills the list).
    std::function<void()> hide, show;
    struct SoundsPack {
        std::vector<std::string> etcSound;
    } soundsPack;
    // ---- page text and narration ----
    // Reading constants (the narration player's prepare sets them).
    double pageContDelay_time = 500;  // ms from a page's start of reading to its first step
    int speak_channel = 15;           // narration
    int rec_channel = 16;             // recordings
    int basket_pastTimeLimit = 50;    // re-tap guard, ticks
    float autoPlay_part_gapX = 25;    // px sideways on text that turn the page
    float autoPlay_part_gapY = 25;    // px up or down on text below which a release is a tap
    float commonFontSize = 23;        // reference size of the line placement
    // Player state.
    bool callAnotherSound = false;  // a sequence reads another page's clips
    int anotherSound = 0;           // that page, within the open book
    std::optional<std::vector<std::string>> commonSounds;  // the page's own clips by sentence (from 1 at [0])
    int basket_pastTime = 51;       // ticks since the last tapped sentence started
    engine::SoundId sound_basket;   // the clip loaded last
    int sound_basket_play = 0;      // the channel it plays on; 0: none
    engine::TimerHandle sound_basket_emptyID, sound_basket_autoID, basket_pastTimeID;
    // The line-style sets by name (insertTextSet's prepare fills it).
    std::map<std::string, TextRoom> insertTextSet;
    // Effect sounds of display objects; sounds_target's prepare installs them.
    std::shared_ptr<services::ObjectSounds> ST;
    // The recording panel's operations; absent until it is built.
    std::function<void()> clearRecord;
    std::function<void(int book)> resetRecord;

    // Retell: the one-shot timer that starts a row's clips.
    engine::TimerHandle retellTheStoryDelay_timer;

    // Book deletion. `delete_on` is the home page's delete mode (`delete` is a C++ keyword).
    bool delete_on = false;
    enum class DeleteStatus { Wait, Ing, Done };
    DeleteStatus delete_status = DeleteStatus::Wait;
    engine::TimerHandle delete_askID, delete_doneID;  // hub timers: a page change leaves them running
    std::function<void()> check_source;  // the home page's refresh of its covers

    // ---- activities ----
    // The app's one random source (shuffles, sounds, emitter places, physics pushes); tests seed it.
    std::mt19937 randomSource{std::random_device{}()};

    // ---- what modules above the hub keep for the run, one record of each type ----
    engine::Records moduleStates;
};

}  // namespace fablorin
