// The press-and-slide language picker: press a picker button, hold it until
// its rows show, slide away from the bar to a row and let go.
#include <cmath>

#include "kelpmorBase/overlay/Overlay.h"
#include "kelpmorBase/page/overlayParts.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/shell/cleanGo.h"
#include "kelpmorBase/shell/useJson.h"

namespace fablorin::overlay {
namespace {

constexpr double kRevealMs = 500;
// Rows count from 1. "en" is second in every profile's list, so this is the fallback when no
// language is known.
constexpr int kEnRow = 2;
// Above this the bar is raised far enough for the rows to open below it.
constexpr float kMirrorRise = 450;

using Phase = engine::TouchEvent::Phase;

}  // namespace

// Clears running tweens so that a new press or a newly chosen row does not compete with the last
// animation over the same scale and alpha.
void Overlay::pullCancelTweens(LangButton& b) {
    hub_.TBT.cancelAllTransitions(*b.button);
    hub_.TBT.cancelAllTransitions(*b.glow);
    for (const auto& icon : b.icons) hub_.TBT.cancelAllTransitions(*icon);
}

// The chosen row swells and settles at full alpha while the others dim to 0.6. A row outside the
// list dims them all.
void Overlay::pullPulseRow(LangButton& b, int row) {
    for (std::size_t i = 0; i < b.icons.size(); ++i) {
        engine::Node& icon = *b.icons[i];
        if (static_cast<int>(i) + 1 == row)
            play(hub_, icon,
                 {{.t = 100, .xs = 1.1f, .ys = 1.1f, .a = 1.0f, .e = "outQuad"},
                  {.t = 100, .d = 100, .xs = 1.0f, .ys = 1.0f, .e = "outQuad"}});
        else
            play(hub_, icon, {{.t = 100, .xs = 1.0f, .ys = 1.0f, .a = 0.6f, .e = "outQuad"}});
    }
}

// pushNum carries the state of a press: empty while the rows are hidden, 0 once they show with
// none chosen, then the row's number. Setting 0 also keeps the press timer from revealing them
// again.
void Overlay::pullReveal(LangButton& b) {
    b.longPush = true;
    for (const auto& n : {b.button, b.glow})
        play(hub_, *n,
             {{.t = 100, .xs = 1.1f, .ys = 1.1f, .a = 1.0f, .e = "outQuad"},
              {.t = 100, .d = 100, .xs = 1.0f, .ys = 1.0f, .e = "outQuad"}});
    pullPulseRow(b, b.pushNum_before.value_or(kEnRow));
    b.pushNum = 0;
}

bool Overlay::pull_cont(LangButton& b, const engine::TouchEvent& e) {
    if (!profile_.pressAndSlide) return false;
    engine::Input& input = hub_.rt.input();
    engine::Timers& timers = hub_.rt.timers();
    const float rise = -group_bar.group->y;  // how far the bar lies above its rest
    const int rows = static_cast<int>(b.icons.size());

    if (e.phase == Phase::Began) {
        input.setFocus(b.button, e.id);
        b.longPush = b.swipeActivated = false;
        pullCancelTweens(b);
        // The row shown is the language set; the badges may have changed it since.
        if (const int set = codeIndex(languageSetting(b.setting)); set >= 0) b.pushNum_before = set + 1;
        else if (!b.pushNum_before) b.pushNum_before = kEnRow;
        const std::vector<float> gaps = subIcons_checkBar(b);
        for (int i = 0; i < rows; ++i) b.icons[i]->y = gaps[i];
        b.menu_upDown = rise > kMirrorRise ? services::BarPlace::Down : services::BarPlace::Up;
        if (timers.isActive(b.pressCheck_timerID)) {
            timers.resume(b.pressCheck_timerID);
        } else {
            // The callback holds b by reference, so the LangButton must stay at its address as
            // long as this timer exists. Later presses resume the same timer rather than add
            // another.
            b.pressCheck_timerID = timers.every(
                10,
                [this, &b] {
                    if (!b.pushNum && hub_.rt.now() - b.pressStart > kRevealMs) pullReveal(b);
                },
                0, b.button);
        }
        // Emptying pushNum and restarting the clock arm the timer's reveal check for this press.
        b.pushNum.reset();
        b.pressStart = hub_.rt.now();
        return true;
    }
    if (input.focus(e.id) != b.button.get()) return true;

    if (e.phase == Phase::Moved) {
        // d is how far the finger lies above the button, with the bar's rise taken into account. A
        // button 77 high gives steps of 70, so a finger 150 px above it gives n = 2; within the
        // first step n is 0 and chooses nothing.
        const float d = b.button->y - rise - e.y;
        const int n = static_cast<int>(std::floor(std::fabs(d) / (b.button->height - 7)));
        const bool away = b.menu_upDown == services::BarPlace::Up ? d >= 0 : d <= 0;
        if (!away || d == 0) return true;
        // Sliding away before the hold time is over reveals the rows at once; a row can be chosen
        // only from the next move on.
        if (!b.pushNum) {
            pullReveal(b);
        } else if (n >= 1 && n <= rows && n != *b.pushNum) {
            pullCancelTweens(b);
            pullPulseRow(b, n);
            b.pushNum = n;
        }
        return true;
    }

    // Ended or cancelled.
    for (const auto& icon : b.icons)
        play(hub_, *icon, {{.t = 200, .xs = 0.9f, .ys = 0.9f, .a = 0.0f, .e = "outQuad"}});
    ChoiceHistory& history = b.setting == "voice" ? beforeVoiceChoose : beforeTextChoose;
    // A short tap switches between the last two languages without showing the rows. With a history
    // ending in 2, 3 and count at 0, the first tap takes row 2 and the next takes row 3.
    if (!b.longPush && history.rows.size() >= 2) {
        ++history.count;
        const std::size_t last = history.rows.size() - 1;
        b.pushNum = history.rows[history.count % 2 == 1 ? last - 1 : last];
        b.swipeActivated = true;
    }
    for (const auto& badge : b.pushs) badge->alpha = 0;
    const int before = b.pushNum_before.value_or(kEnRow);
    // Only a real change is stored. Choosing the same row, or none, falls through to lighting the
    // old badge again, since all badges were just cleared.
    if (b.pushNum && *b.pushNum >= 1 && *b.pushNum <= rows && *b.pushNum != before) {
        const int row = *b.pushNum;
        // The setting is written before the reload so that the page is built with the new
        // language. Page 1 is not reloaded.
        useJson::put(hub_, b.setting, profile_.languages[row - 1]);
        if (hub_.reading.curPage != 1) reLoadPage(hub_, hub_.reading.curPage);
        engine::Node& badge = *b.pushs[row - 1];
        badge.alpha = 1;
        // Taps leave the history alone, or they would change the pair they switch between.
        // Otherwise the last entry is first corrected to the language really in use: going from 2
        // to 3 gives 2, 3, and then to 1 gives 2, 3, 1.
        if (!b.swipeActivated) {
            if (history.rows.empty()) history.rows.push_back(before);
            else history.rows.back() = before;
            history.rows.push_back(row);
        }
        play(hub_, badge,
             {{.t = 100, .xs = 1.3f, .ys = 1.3f, .e = "outQuad"},
              {.t = 100, .d = 100, .xs = 1.0f, .ys = 1.0f, .e = "outQuad"}});
        b.pushNum_before = row;
        readStyle_checkLan();
    } else if (before >= 1 && before <= rows) {
        b.pushs[before - 1]->alpha = 1;
    }
    hub_.TBT.cancelAllTransitions(*b.glow);
    b.glow->alpha = 0;
    timers.pause(b.pressCheck_timerID);
    input.releaseFocus(e.id);
    return true;
}

}  // namespace fablorin::overlay
