// The shelf's sliding, opening a book by its cover, and delete mode.
#include <memory>

#include "codes/shelf.h"
#include "kelpmorBase/content/bookDelete.h"
#include "kelpmorBase/narration/sounds_target.h"
#include "kelpmorBase/page/overlayParts.h"
#include "kelpmorBase/page/pageFrame.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/services/transitionBox_target.h"
#include "kelpmorBase/shell/bookModel.h"
#include "kelpmorBase/shell/cleanGo.h"
#include "kelpmorBase/shell/startUp.h"
#include "platform/Log.h"

namespace fablorin::codes {

using overlay::play;

namespace {

void say(const std::string& message) { engine::logLine("code_1", message); }

}  // namespace

void Shelf::sound(const std::string& name) {
    // The strip's previous sound stops and is freed; the new one takes a free channel.
    coverStrip->ensureExt<ObjectSound>().haveSound_name = name;
    if (!hub_.services.ST) return;
    hub_.services.ST->sound_ready(*coverStrip);
    hub_.services.ST->sound_show(*coverStrip);
}

// k is the wanted shelf, counted from 1. At shelf 10 a call with 11 plays the block sound and
// returns before book_room changes, so book_room stays within 1 to kShelves. A call with the shelf
// already in view slides nothing but still refreshes the arrows and clicks.
void Shelf::turn_book(int k) {
    if (k > book_room) {
        if (k > kShelves) {
            say("this is last book group");
            sound("shelve_block");
            return;
        }
        to_book("flipToRight", k);
    } else if (k < book_room) {
        if (k < 1) {
            say("this is first book group");
            sound("shelve_block");
            return;
        }
        to_book("flipToLeft", k);
    }
    // Set before check_arow, which reads book_room for the plates and badges.
    book_room = k;
    check_arow(k);
    sound("shelve_click");
}

// Needs k within 1 to kShelves, since it indexes shelve_position; turn_book turns other values
// away first.
void Shelf::to_book(const std::string& preset, int k) {
    for (auto& shelf : book_map)
        for (Cover& c : shelf) {
            if (!c.cover) continue;
            // Set before the play call, as the preset's flip is to use the cover's path.
            c.cover->ensureExt<TweenBoxState>().usePath = true;
            play(hub_, *c.cover, hub_.moveData[preset]);
        }
    play(hub_, *coverStrip, {{.t = 300, .x = shelve_position[k - 1], .e = "outQuad"}});
    // The two plate groups nudge 5 px apart. In each pair the second step's delay equals the first
    // step's time, so it starts just as the first one ends.
    play(hub_, *prevPlates, {{.t = 100, .x = -5.0f, .e = "outQuad"}, {.t = 100, .d = 100, .e = "outQuad"}});
    play(hub_, *nextPlates, {{.t = 100, .x = 5.0f, .e = "outQuad"}, {.t = 100, .d = 100, .e = "outQuad"}});
    play(hub_, *shelfBadges,
         {{.t = 200, .x = -3.0f, .y = 3.0f, .e = "outQuad"}, {.t = 200, .d = 200, .e = "outQuad"}});
    if (engine::NodePtr orn = object("item_03_03"))
        play(hub_, *orn, {{.t = 200, .xs = 0.9f, .ys = 0.9f, .e = "outQuad"}, {.t = 200, .d = 200, .e = "outQuad"}});
}

// The caller must already have set book_room to k, because both are read here. With shelf 4 in
// view, plate 3 shows on the left, the copy of plate 5 on the right, and badge 4.
void Shelf::check_arow(int k) {
    engine::NodePtr left = object("item_04_03"), right = object("item_04_04");
    // An arrow at the end of the row only turns pale. Its touch area still works, and turn_book
    // answers the tap with the block sound.
    if (left) left->alpha = k <= 1 ? 0.2f : 1;
    if (right) right->alpha = k >= kShelves ? 0.2f : 1;
    prevPlates->isVisible = k > 1;
    nextPlates->isVisible = k < kShelves;
    for (int i = 1; i <= kShelves; ++i) {
        if (plates[i - 1]) plates[i - 1]->isVisible = i == book_room - 1;
        if (plateCopies[i - 1]) plateCopies[i - 1]->isVisible = i == book_room + 1;
        if (badges[i - 1]) badges[i - 1]->isVisible = i == book_room;
    }
}

void Shelf::arrow_move(const std::string& way) {
    if (!windowReady_) {
        hub_.TBT.ready(*coverWindow);
        windowReady_ = true;
    }
    const bool right = way == "right";
    turn_book(book_room + (right ? 1 : -1));
    // Reads book_room after the turn, so the window bounces both on arriving at shelf 10 from 9
    // and on a tap refused at 10. The left end works the same way with shelf 1.
    if (right ? book_room >= kShelves : book_room <= 1) {
        const float dx = right ? -5.0f : 5.0f;
        play(hub_, *coverWindow, {{.t = 100, .x = dx}, {.t = 300, .d = 100, .x = 0.0f, .e = "outBounce"}});
        return;
    }
    if (engine::NodePtr arrow = object(right ? "item_04_04" : "item_04_03")) {
        hub_.TBT.ready(*arrow);
        // Measured from the stored rest position where there is one, so quick taps in the middle
        // of a nudge do not push the arrow further each time.
        const float rest = arrow->ensureExt<TweenBoxState>().firstX.value_or(arrow->x);
        play(hub_, *arrow,
             {{.t = 100, .x = rest + (right ? 5.0f : -5.0f), .a = 1.0f, .e = "outQuad"},
              {.t = 100, .d = 100, .a = 1.0f, .e = "outQuad"}});
    }
    hub_.TBT.cancelAllTransitions(*coverWindow);
}

// Swaps the cover for its copy at the same spot and presses the copy in. dropBook swaps them back.
void Shelf::pickBook(int slot) {
    Cover& c = book_map[book_room - 1][slot - 1];
    if (!c.cover) return;
    c.cover->isVisible = false;
    c.copy->isVisible = true;
    play(hub_, *c.copy, {{.t = 150, .xs = 0.95f, .ys = 0.95f, .e = "outQuad"}});
}

void Shelf::dropBook(int slot, float dx) {
    Cover& c = book_map[book_room - 1][slot - 1];
    if (c.cover) {
        engine::Timers& timers = hub_.rt.timers();
        // A timer left from an earlier drop would swap the pictures in the middle of this one.
        timers.cancel(c.showAgainID);
        play(hub_, *c.copy,
             {{.t = 150, .xs = 1.05f, .ys = 1.05f, .e = "outQuad"}, {.t = 150, .d = 150, .e = "outQuad"}});
        std::weak_ptr<engine::Node> cov = c.cover, copy = c.copy;
        c.showAgainID = timers.after(
            250,
            [cov, copy] {
                if (auto n = cov.lock()) n->isVisible = true;
                if (auto n = copy.lock()) n->isVisible = false;
            },
            c.cover);
    }
    // Runs last because it changes book_room, while the cover above belongs to the shelf where the
    // drag began. A dx of 0 turns nothing.
    if (dx < 0) arrow_move("right");
    else if (dx > 0) arrow_move("left");
}

// A tap either opens the book or, in delete mode, asks about removing it. Both ways first save the
// shelf and make the book current through openBook.
void Shelf::findBook(int slot) {
    const int b = bookAt(book_room, slot);
    const bool deleting = shelfState(hub_).delete_on;
    // In delete mode the controls stay, so the mode can be ended.
    if (!deleting && hub_.services.ui) hub_.services.ui->hideUi();
    // privateStep reads this value back, so the next visit to the home page starts at the same
    // shelf.
    useJson::put(hub_, "book_first", book_room);
    openBook(hub_, b);
    say("findBook : " + std::to_string(b) + " " + std::to_string(book_room) + " " + std::to_string(slot));
    if (hub_.ops.resetRecord) hub_.ops.resetRecord(hub_.reading.shelveNum);
    if (deleting) {
        // Nothing opens; the cover stays pressed until a drag from its slot puts it back.
        if (installed(b)) {
            say("ready to remove source of this book.");
            delete_ask(hub_);
        } else {
            delete_not(hub_);
        }
        if (book_room == 1) firstShelfLanguages();
        return;
    }
    if (hub_.services.ui) hub_.services.ui->shalve_cover_in();
    Hub& hub = hub_;
    if (installed(b)) {
        say(hub.reading.bookGap + " : file has been founded");
        // The wait leaves 1300 ms after shalve_cover_in is called. The callback captures only the
        // hub, so it does not depend on the shelf still being there. Both branches use the key
        // goPageID.
        hub.timerStash.put("goPageID", hub.rt.timers().after(1300, [&hub] {
            if (hub.services.ui) hub.services.ui->showUi();
            // Opens at the page to jump to when one is set, otherwise at page 1.
            const int page = hub.reading.jumpPage.value_or(1);
            cleanGo(hub, page, page);
        }));
    } else {
        say(hub.reading.bookGap + " : file has not been founded");
        hub.content.dataDownloadEach = hub.reading.bookGap;
        hub.timerStash.put("goPageID", hub.rt.timers().after(1300, [&hub] {
            engine::SceneController& scenes = hub.rt.scenes();
            // A download scene left from before is removed first, so the visit does not reuse it.
            if (scenes.getScene(sceneName::downloadData)) scenes.removeScene(sceneName::downloadData);
            scenes.gotoScene(sceneName::downloadData);
        }));
    }
    if (book_room == 1) firstShelfLanguages();
}

// Sets both voice and text to English for a book of the first shelf. A setting that is missing or
// not a string counts as the device's language: with no "text" setting and a device in "fr",
// forceLanguage gets "text", "fr", "en".
void Shelf::firstShelfLanguages() {
    for (const char* setting : {"voice", "text"}) {
        const std::string was = settings_.contains(setting) && settings_[setting].is_string()
                                    ? settings_[setting].get<std::string>()
                                    : hub_.texts.deviceLan;
        if (was == "en") continue;
        // The overlay makes the change when there is one; otherwise the setting is written
        // directly.
        if (hub_.services.ui) hub_.services.ui->forceLanguage(setting, was, "en");
        else useJson::put(hub_, setting, "en");
    }
}

// The flag flips first, since the label and badges read it. For each cover only the badge that
// depends on the mode changes; check_source has already hidden the other.
void Shelf::cont_delete() {
    shelfState(hub_).delete_on = !shelfState(hub_).delete_on;
    deleteLabel(shelfState(hub_).delete_on ? "delete_choose" : "delete_ready");
    for (int k = 1; k <= kShelves; ++k)
        for (int j = 1; j <= 4; ++j) {
            Cover& c = book_map[k - 1][j - 1];
            if (!c.cover) continue;
            const bool has = installed(bookAt(k, j));
            if (has) c.del->isVisible = shelfState(hub_).delete_on;
            else c.notReadyToRead->isVisible = !shelfState(hub_).delete_on;
        }
}

void Shelf::blink_delete() {
    engine::NodePtr del = layer("btn_delete");
    if (!del) return;
    std::weak_ptr<engine::Node> weak = del;
    Hub& hub = hub_;
    // Takes the hub and a weak node instead of the shelf, so a tick after the button is gone does
    // nothing.
    auto tick = [&hub, weak] {
        auto n = weak.lock();
        if (!n) return;
        // One blink lasts 500 + 300 = 800 ms, the same as the timer's period below. Outside delete
        // mode the button goes back to full alpha at the next tick.
        if (shelfState(hub).delete_on) play(hub, *n, {{.t = 500, .a = 0.5f, .e = "outQuad"}, {.t = 300, .d = 500, .e = "outQuad"}});
        else n->alpha = 1;
    };
    // The timer first fires after 800 ms, so this call gives the first state at once.
    tick();
    // Bound to the strip: the blink ends with the page.
    hub.timerStash.put("blink_deleteID", hub.rt.timers().every(800, tick, 0, coverStrip));
}

}  // namespace fablorin::codes
