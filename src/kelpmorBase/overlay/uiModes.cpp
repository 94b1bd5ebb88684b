// The reading-mode choices and the auto-play repeat column.
#include <cstdio>

#include "kelpmorBase/overlay/Overlay.h"
#include "kelpmorBase/page/overlayParts.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/services/transitionBox_target.h"
#include "kelpmorBase/shell/cleanGo.h"
#include "platform/Log.h"

namespace fablorin::overlay {
namespace {

bool levelOne(const Hub& hub) { return hub.reading.shelveNum >= 37 && hub.reading.shelveNum <= 40; }

}  // namespace

// ---- reading modes ----

void Overlay::readStyle_show() {
    // The modes fade in one after another, with delays of 0, 200 and 400.
    for (int i = 0; i < 3; ++i) {
        engine::Group& g = *readStyle_g[i];
        hub_.TBT.ready(g);
        play(hub_, g, {{.t = 200, .d = 200.0 * i, .a = 1.0f, .e = "outQuad"}});
    }
}

void Overlay::readStyle_hide() {
    for (const auto& g : readStyle_g) {
        hub_.TBT.ready(*g);
        // The target is measured from the remembered position, so hiding twice does not push the
        // group 20 units left.
        const float rest = g->ensureExt<TweenBoxState>().firstX.value_or(0);
        play(hub_, *g, {{.t = 200, .x = rest - 10, .a = 0.0f, .e = "outQuad"}});
    }
}

void Overlay::readStyle_checkLan() {
    const std::string lan = labelLanguage();
    for (int i = 0; i < 3; ++i) {
        auto& mode = readStyle[i];
        mode.name->setText(readStyle_names[i][lan]);
        // The text is set first because the width depends on it. Adding half the width keeps the
        // label's left edge 65.5 from the button's x in every language, if x is the label's
        // centre.
        mode.name->x = mode.button->x + 55.5f + 10 + mode.name->measuredWidth() / 2;
    }
}

void Overlay::readStyle_1_act() {
    if (hub_.services.narration) hub_.services.narration->autoPlay_part_anotherSound_stop();
    hub_.reading.readStyle = ReadStyle::By;
    cleanGo(hub_, hub_.reading.pageGap + 4, hub_.reading.pageGap + 4);
}

// Only the narration stops at once. The rest waits in start, so cancelling the question leaves the
// languages and the reading mode unchanged.
void Overlay::readStyle_2_act() {
    if (hub_.services.narration) hub_.services.narration->autoPlay_part_anotherSound_stop();
    auto start = [this] {
        // English for text and narration, with the language buttons' badges.
        for (const char* setting : {"voice", "text"}) {
            const std::string was = languageSetting(setting);
            // This comes before cleanGo so that the page is opened with the settings already in
            // English.
            if (was != "en") forceLanguage(setting, was, "en");
        }
        hub_.reading.readStyle = ReadStyle::To;
        cleanGo(hub_, hub_.reading.pageGap + 4, hub_.reading.pageGap + 4);
        pop_->pop_hide();
    };
    startAfterLevelOneConfirm(levelOne(hub_), start);
}

void Overlay::readStyle_3_act() {
    if (hub_.services.narration) hub_.services.narration->autoPlay_part_anotherSound_stop();
    autoRead_3_boxFill(hub_.reading.findBookNum_1);
    if (hub_.reading.autoRead_repeat != AutoRepeat::Level) bookGroupAll->isVisible = false;
    auto start = [this] {
        hub_.reading.autoRead_rock = true;
        hub_.reading.readStyle = ReadStyle::Auto;
        voiceAndText_g->isVisible = false;
        recin_g_2->isVisible = false;
        if (group_bar.upDown == services::BarPlace::Up) bar_down();
        // The page move waits 100 ms, and the two reading fields are set again right before it, so
        // that it sees auto mode whatever changed in between.
        hub_.timerStash.put("cleanGoInID", hub_.rt.timers().after(100, [this] {
            hub_.reading.autoRead_rock = true;
            hub_.reading.readStyle = ReadStyle::Auto;
            cleanGo(hub_, hub_.reading.pageGap + 4, hub_.reading.pageGap + 4);
        }));
        // Called after the mode is set and the bar is sent down, since the column's visibility
        // depends on both.
        autoRead_check();
        pop_->pop_hide();
    };
    // A repeat restarts auto play without the question.
    const bool repeating = hub_.reading.autoRead_repeat == AutoRepeat::One ||
                           (hub_.reading.autoRead_repeat == AutoRepeat::Level && profile_.levelRepeat != LevelRepeat::Absent);
    startAfterLevelOneConfirm(levelOne(hub_) && !repeating, start);
}

// Runs start at once, or parks it in pop_act for the popup to call later. The closures hold this,
// so the overlay must still exist when the popup is answered.
void Overlay::startAfterLevelOneConfirm(bool ask, std::function<void()> start) {
    if (!ask) {
        start();
        return;
    }
    hub_.overlay.pop_style = "alert_level_1";
    hub_.ops.pop_act = std::move(start);
    hub_.ops.pop_cancel_act = [this] { pop_->pop_hide(); };
    if (profile_.levelOneCancel) pop_->pop_show();
    else pop_->pop_say_ok();
}

// ---- repeat column ----

void Overlay::setAutoReadLook(int selected) {
    for (int n = 1; n <= 3; ++n) {
        auto found = layer.find("autoRead_" + std::to_string(n));
        // An icon absent from the layer is skipped; one that is present must be an Image, because
        // the cast is unchecked.
        if (found == layer.end()) continue;
        auto* icon = static_cast<engine::Image*>(found->second.get());
        const bool on = n == selected;
        icon->filter = on ? engine::FilterKind::Sepia : engine::FilterKind::None;
        icon->filterIntensity = 1;
        icon->alpha = on ? 1 : 0.5f;
    }
}

void Overlay::autoRead_check() {
    autoRead_bar->isVisible = hub_.reading.readStyle == ReadStyle::Auto && group_bar.upDown == services::BarPlace::Down;
}

// Gives the look and repeat state of autoRead_cont(1), but leaves the visibility of bookGroupAll
// alone.
void Overlay::autoRead_reset() {
    setAutoReadLook(1);
    hub_.reading.autoRead_repeat = AutoRepeat::None;
}

// A profile without a levelRepeatReady callback counts as not ready, so choice 3 then leads to the
// download alert.
bool Overlay::check_download_book() const {
    return profile_.levelRepeatReady && profile_.levelRepeatReady(hub_);
}

void Overlay::alert_download_book() {
    hub_.overlay.pop_style = "alert_download_book";
    hub_.ops.pop_act = [this] { goToHome(); };
    hub_.ops.pop_cancel_act = [this] { pop_->pop_hide(); };
    pop_->pop_show();
}

void Overlay::autoRead_cont(int autoNum) {
    // The check precedes every change, so a refused choice keeps the previous icon look and repeat
    // mode.
    if (autoNum == 3 && !check_download_book()) {
        alert_download_book();
        return;
    }
    setAutoReadLook(autoNum);
    if (autoNum == 1) {
        hub_.reading.autoRead_repeat = AutoRepeat::None;
        bookGroupAll->isVisible = false;
    } else if (autoNum == 2) {
        hub_.reading.autoRead_repeat = AutoRepeat::One;
        bookGroupAll->isVisible = false;
    } else {
        hub_.reading.autoRead_repeat = AutoRepeat::Level;
        autoRead_3_boxFill(hub_.reading.findBookNum_1);
        bookGroupAll->isVisible = true;
    }
}

// Shows the four covers of shelf s, counted from 1 to 10. They are created on the first visit
// only, with bookMark recording which shelves are filled.
void Overlay::autoRead_3_boxFill(int s) {
    if (profile_.levelRepeat != LevelRepeat::Offered) return;
    if (s < 1 || s > 10) {
        engine::logLine(profile_.name, "no shelf " + std::to_string(s));
        return;
    }
    const int idx = s - 1;
    if (bookMark[idx] == 0) {
        for (int i = 1; i <= 4; ++i) {
            // Numbering is shifted by one shelf and wraps at 40: shelf 2 gives 1 to 4, shelf 10
            // gives 33 to 36, and shelf 1 gives -3 to 0, which become 37 to 40.
            int nn = 4 * (s - 2) + i;
            if (nn <= 0) nn += 40;
            char name[32];
            std::snprintf(name, sizeof name, "images/p1_items_01_%02d.png", nn);
            auto img = docImage(hub_, name, 65, 65, 1207, 366 + 69.0f * (i - 1));
            // Skips the seven characters of "images/", leaving a name such as p1_items_01_37.png.
            img->name = name + 7;
            books[idx][i - 1] = img;
            bookGroup[idx]->insert(img);
        }
        bookMark[idx] = 1;
    }
    for (const auto& g : bookGroup) g->isVisible = false;
    bookGroup[idx]->isVisible = true;
    // Done on every call, not just when the covers are created, so the bright cover follows the
    // current book.
    for (int i = 1; i <= 4; ++i) books[idx][i - 1]->alpha = i == hub_.reading.findBookNum_2 ? 1 : 0.2f;
}

}  // namespace fablorin::overlay
