// Interfaces of the services that start-up wires and later subsystems fill
// in: the overlay controller and its operations, the popup service, and the
// modules start-up prepares with the hub. The hub holds them; the app binary
// wires the real ones, tests wire fakes.
#pragma once
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Display.h"
#include "platform/Physics.h"

namespace fablorin {
struct Hub;
struct PageFuncs;
struct PageVars;
class PageScenes;
namespace contentInstall {
class Installer;
}
namespace myRigsel {
class Rigsel;
}
}  // namespace fablorin

namespace fablorin::services {

// Where the overlay's bottom bar is.
enum class BarPlace { Up, Down };

// The overlay's operations (hub `ui`).
class OverlayUi {
public:
    virtual ~OverlayUi() = default;
    // The exit question; its OK closes the app, its Cancel closes the popup.
    virtual void exit() = 0;
    // The leave-book question; its OK returns to the home page.
    virtual void first_cont() = 0;
    // Opens the book-opening cover.
    virtual void shalve_cover_out() = 0;
    // Shows the menu button group and the away button.
    virtual void showUi() = 0;
    // Closes the bottom bar (its `upDown` becomes Down).
    virtual void bar_down() = 0;
    // `upDown` of the bottom bar's group `group_bar`: Up while the bar is open, else Down.
    BarPlace group_bar_upDown() const { return group_bar.upDown; }

    // ---- page frame ----
    // Refreshes the overlay's controls for `curPage`.
    virtual void prepare() = 0;
    // The end-of-book question; its OK reads the book again.
    virtual void close_cont() = 0;

    // Controls and tables the page frame reads and sets; the overlay fills them when built.
    std::shared_ptr<engine::Text> push_page, push_readStyle;  // the bar's page and title labels
    std::shared_ptr<engine::Node> push_line;                  // the line between them
    struct Bar {
        std::shared_ptr<engine::Group> group;
        BarPlace upDown = BarPlace::Down;  // Up while the bar is raised
    } group_bar;
    // The three mode buttons (read by myself, read to me, auto play), each with its label.
    struct ModeButton {
        std::shared_ptr<engine::Node> button;
        std::shared_ptr<engine::Text> name;
    };
    std::array<ModeButton, 3> readStyle;
    // Mode labels: readStyle_names[i - 1][language] for mode i (1 to 3).
    std::array<std::map<std::string, std::string>, 3> readStyle_names;
    // Book titles by language (title index from 1 at [0]); book_order[position - 1] is the
    // title index of the book at shelf position 4 x (shelf - 1) + slot.
    std::map<std::string, std::vector<std::string>> book_names;
    std::vector<int> book_order;
    std::shared_ptr<engine::Group> recin_g_2;       // the recording panel
    std::shared_ptr<engine::Group> voiceAndText_g;  // the text and narration language pickers

    // ---- shelf, narration player ----
    // Hides the menu button group and the away button, and closes the bar when it is up.
    virtual void hideUi() {}
    // Closes the book-opening cover over the screen (whole after 1300 ms).
    virtual void shalve_cover_in() {}
    // Starts auto play at the open book's fourth page (the narration player's repeats).
    virtual void readStyle_3_act() {}
    // The repeat column's thumbnails of the shelf, the open book's lit.
    virtual void autoRead_3_boxFill(int /*shelf*/) {}
    // A language forced on the button of setting "voice" or "text": records the
    // change (before, now), writes the setting and redraws the button's badges.
    virtual void forceLanguage(const std::string& /*setting*/, const std::string& /*before*/,
                               const std::string& /*now*/) {}
    // Asked by a narration box on every touch on a line; no overlay offers anything here.
    virtual void control_avail() {}
    // Every named object of the overlay; the popup's objects among them.
    std::map<std::string, engine::NodePtr> layer;
    std::shared_ptr<engine::Group> btn_code_g;  // the menu button and its labels
};

// The modal popup service (hub `pop`). A caller sets the hub's `pop_style`,
// `pop_act` and `pop_cancel_act` first; each form points `onKeyEvent_act`.
class PopupService {
public:
    virtual ~PopupService() = default;
    virtual void pop_show() = 0;    // OK and Cancel; back key: `pop_cancel_act`
    virtual void pop_say() = 0;     // no button; back key: `pop_hide`
    virtual void pop_say_ok() = 0;  // one OK; back key: `pop_act`
    virtual void pop_hide() = 0;    // back key: `ui.exit` on page 1, else `ui.first_cont`
    // Page N is shown: a popup asked on another page closes with no action.
    virtual void pop_newScreen(int) {}
};

// The overlay controller (`UC`).
class OverlayController {
public:
    virtual ~OverlayController() = default;
    // Builds the overlay into group, anew at every call; sets the hub's `ui`
    // and `pop` (the popup service).
    virtual void move(Hub& hub, engine::Group& group) = 0;
};

// A module that start-up prepares once with the hub: the narration player
// (`soundBasket`), the per-line style sets (`insertTextSet`) and the effect
// sounds (`sounds_target`). Preparing installs its fields and operations.
class HubModule {
public:
    virtual ~HubModule() = default;
    virtual void prepare(Hub& hub) = 0;
};

// ---- page frame ----

// Sound playback on numbered channels, as the page frame and the retell use
// it: background music, page-turn and click sounds, clip lengths. Paths are
// absolute. Meant to be backed by the engine's audio.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Plays the file on the channel, repeated `loops` more times (-1 forever),
    // fading in over fadeInMs; a volume (0 to 1) given becomes the channel's.
    // False when the file does not load; the channel then stays as it was.
    virtual bool play(int channel, const std::string& path, int loops, std::optional<float> volume,
                      int fadeInMs) = 0;
    virtual void stop(int channel) = 0;
    virtual bool isChannelPlaying(int channel) const = 0;
    // The clip's length in ms; nothing when the file does not load.
    virtual std::optional<double> getDuration(const std::string& path) = 0;
    // Loads the file ahead of its first play; false when it does not load.
    virtual bool preload(const std::string& path) { return getDuration(path).has_value(); }
};

// A range of sentences read by the narration player, with the optional language of its clips.
struct SentenceRange {
    int startPoint = 1, endPoint = 1;
    std::string lanPoint;  // empty: the narration language setting
};

// The narration player's operations that the page frame, the retell and the
// sentence-linked items call. The narration player's `prepare` sets the hub's
// `narration` to its own.
class NarrationPlayer {
public:
    virtual ~NarrationPlayer() = default;
    // Cancels the pending narration timers and stops the narration channel.
    virtual void autoPlay_reset_timer() = 0;
    // Ends recording and recording playback.
    virtual void rec_play_reset() = 0;
    // Ends the retell sequence and any reading of another page's clips.
    virtual void retellTheStory_reset() = 0;
    // Reads sentences of this page, each highlighted while its clip plays.
    virtual void autoPlay_part(PageFuncs& funcs, PageVars& vars, const SentenceRange& range) = 0;
    // Reads the clips of sentences of page k of the open book, highlighting none.
    virtual void autoPlay_part_anotherSound_play(PageFuncs& funcs, PageVars& vars, const SentenceRange& range,
                                                 int k) = 0;
    virtual void autoPlay_part_anotherSound_stop() = 0;

    // ---- page text ----
    // One step of a sequence: the next sentence of the page, or of the range when one is given.
    virtual void autoPlayBox(PageFuncs&, PageVars&, const std::optional<SentenceRange>&) {}
    // The next sequence starts at sentence 1.
    virtual void autoPlayBox_reset() {}
    // Plays tapped sentence n once (the re-tap guard may refuse it).
    virtual void sound_basket_use(int /*n*/, PageFuncs&, PageVars&) {}
};

// Effect sounds of display objects (hub `ST`), by the object's sound fields:
// the file "effect/" + haveSound_path + haveSound_name + haveSound_style.
class ObjectSounds {
public:
    virtual ~ObjectSounds() = default;
    // Loads the object's sound on a free channel (an earlier one is cancelled first).
    virtual void sound_ready(engine::Node& obj) = 0;
    // Plays the ready sound once at the object's volume; its end cancels it.
    virtual void sound_show(engine::Node& obj) = 0;
    // Stops the object's channel and releases its sound.
    virtual void sound_cancel(engine::Node& obj) = 0;
};

// What start-up picks from; the demo variants replace the overlay
// controller and the narration player when `isDemo` is set.
struct Services {
    std::shared_ptr<OverlayController> uiCont_trelk, uiCont_trelk_demo;
    // The earlier overlay controller, in place of uiCont_trelk when the switch picks it.
    std::shared_ptr<OverlayController> uiCont;
    std::shared_ptr<HubModule> soundBasket, soundBasket_demo;
    std::shared_ptr<HubModule> insertTextSet, sounds_target;
};

// The service objects the hub holds (absent until wired or first used).
struct HubServices {
    std::shared_ptr<OverlayController> UC;
    std::shared_ptr<HubModule> soundBasket;
    std::shared_ptr<OverlayUi> ui;
    std::shared_ptr<PopupService> pop;
    // Effect sounds of display objects; sounds_target's prepare installs them.
    std::shared_ptr<ObjectSounds> ST;
    // Sound channels (music 1, page turn 2, click 3) and clip lengths; absent: nothing plays.
    std::shared_ptr<SoundPlayer> soundPlayer;
    // The narration player's operations; absent: nothing is read or reset.
    std::shared_ptr<NarrationPlayer> narration;
    // Made on first use.
    std::shared_ptr<contentInstall::Installer> installer;
    std::shared_ptr<myRigsel::Rigsel> myRigsel;     // the skeleton player
    std::shared_ptr<engine::PhysicsWorld> physics;  // the physics world
    // The page-scene instances, one per page number, kept for the whole run.
    std::shared_ptr<PageScenes> pageScenes;
};

}  // namespace fablorin::services
