// The narration-language and text-language pickers in the bottom bar.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "kelpmorBase/overlay/Overlay.h"
#include "kelpmorBase/page/overlayParts.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/services/transitionBox_target.h"
#include "kelpmorBase/shell/cleanGo.h"
#include "kelpmorBase/shell/useJson.h"
#include "platform/Log.h"

namespace fablorin::overlay {
namespace {

// The button's press pulse; the glow pulses with it and ends at glowEnd.
void pulseButton(Hub& hub, Overlay::LangButton& b, float glowEnd) {
    play(hub, *b.button,
         {{.t = 100, .xs = 1.1f, .ys = 1.1f, .e = "outQuad"}, {.t = 100, .d = 100, .e = "outQuad"}});
    play(hub, *b.glow,
         {{.t = 100, .xs = 1.1f, .ys = 1.1f, .a = 1.0f, .e = "outQuad"},
          {.t = 100, .d = 100, .a = glowEnd, .e = "outQuad"}});
}

}  // namespace

// Any setting other than "voice" falls to the text button, so slot 0 must stay the voice button
// and slot 1 the text one; subIcons_showHide relies on the same order.
Overlay::LangButton& Overlay::buttonOf(const std::string& setting) {
    return setting == "voice" ? langButtons[0] : langButtons[1];
}

// Sets each button to its closed state: icons and glow invisible, at most one language flagged in
// haveLans, and only that language's badge lit. The languages, pushs, pushs_add and haveLans lists
// are read with the index of icons, so they must be at least as long.
void Overlay::item_prepare() {
    for (LangButton& b : langButtons) {
        const std::string current = languageSetting(b.setting);
        std::fill(b.haveLans.begin(), b.haveLans.end(), 0);
        for (std::size_t i = 0; i < b.icons.size(); ++i) {
            const std::string code = profile_.languages[i];
            // The listener outlives this loop pass, so it takes its own copy of code. It holds b
            // by reference, so the elements of langButtons must not move while the listener is
            // attached.
            onTap(hub_, *b.icons[i], [this, &b, code](const engine::TouchEvent&) { push_chooseLan(b, code); });
            for (const auto& badge : {b.pushs[i], b.pushs_add[i]})
                onTap(hub_, *badge, [this, &b](const engine::TouchEvent&) { push_swipeLan(b); });
            b.pushs_add[i]->alpha = 0;
            if (code == current) b.haveLans[i] = 1;
            b.pushs[i]->alpha = code == current ? 1 : 0;
            b.icons[i]->alpha = 0;
            b.icons[i]->xScale = b.icons[i]->yScale = 0.9f;
        }
        // A stored language that the button does not offer gives 0; the first offered one chosen
        // after it then brings the sum to 1.
        b.haveLansSum = codeIndex(current) >= 0 ? 1 : 0;
        b.glow->alpha = 0;
        b.showIcon = false;
        // A press anywhere on the button toggles its icons; the finger's travel does not matter.
        b.button->addTouchListener([this, &b](const engine::TouchEvent& e) {
            engine::Input& input = hub_.rt.input();
            if (e.phase == engine::TouchEvent::Phase::Began) {
                // Focus is kept per touch id. The release below toggles only if this button holds
                // the focus for that id, so a touch that began elsewhere and ends here does
                // nothing.
                input.setFocus(e.target->shared_from_this(), e.id);
            } else if ((e.phase == engine::TouchEvent::Phase::Ended || e.phase == engine::TouchEvent::Phase::Cancelled) &&
                       input.focus(e.id) == e.target) {
                input.releaseFocus(e.id);
                subIcons_showHide(b, true);
            }
            return true;
        });
    }
}

// Keeps at most two languages in play per button, the current one and the one before it, and
// redraws the badges to match. It reads the stored setting, so callers write the new language
// first; beforeHaveLan and willHaveLan must be set by then too.
void Overlay::haveLans_check(LangButton& b) {
    const std::string current = languageSetting(b.setting);
    const int c = codeIndex(current);
    if (c >= 0) b.haveLans[c] = 1;
    int sum = 0;
    for (int f : b.haveLans) sum += f;
    b.haveLansSum = sum;
    // A third language has joined the pair, so the older one is dropped. With flags 1,1,0 and a
    // change from the second language to the third, the flags become 1,1,1, are cleared, and end
    // as 0,1,1.
    if (sum == 3) {
        std::fill(b.haveLans.begin(), b.haveLans.end(), 0);
        for (const std::string& lan : {b.beforeHaveLan, b.willHaveLan})
            if (const int i = codeIndex(lan); i >= 0) b.haveLans[i] = 1;
        b.haveLansSum = 2;
    }
    const int count = static_cast<int>(b.pushs.size());
    if (b.haveLansSum == 1 && c >= 0) {
        // The first language of the button's own after one it does not offer.
        for (int i = 0; i < count; ++i) b.pushs[i]->alpha = b.pushs_add[i]->alpha = 0;
        b.pushs[c]->alpha = 1;
        return;
    }
    // With no offered language flagged there is nothing to draw, and the badges stay as they are.
    if (b.haveLansSum != 2) return;
    for (int i = 0; i < count; ++i) b.pushs[i]->alpha = b.pushs_add[i]->alpha = 0;
    for (int i = 0; i < count; ++i) {
        if (!b.haveLans[i]) continue;
        // The current language gets its full-size badge in front; the other of the pair shows its
        // pushs_add badge at 0.7, as the one a tap would switch to.
        if (i == c) {
            b.pushs[i]->alpha = 1;
            b.pushs[i]->toFront();
            b.pushs_add[i]->xScale = b.pushs_add[i]->yScale = 1;
        } else {
            b.pushs_add[i]->alpha = 1;
            b.pushs_add[i]->xScale = b.pushs_add[i]->yScale = 0.7f;
        }
    }
}

// At most one button has its icons open: whichever button is passed, the other one is closed. With
// toggle false, b itself is left alone.
void Overlay::subIcons_showHide(LangButton& b, bool toggle) {
    if (toggle) {
        if (b.showIcon) subIcons_hide(b);
        else subIcons_show(b);
    }
    LangButton& voice = langButtons[0];
    LangButton& text = langButtons[1];
    if (&b == &text && voice.showIcon) subIcons_hide(voice);
    if (&b == &voice && text.showIcon) subIcons_hide(text);
}

std::vector<float> Overlay::subIcons_checkBar(const LangButton& b) {
    // The bar's centre line inside its group.
    const float barY = layer["bar"]->y;
    // When the bar's group has moved up by more than 450, the icons are reflected across the bar's
    // centre line. With barY 700 and a rest position of 600, the icon goes to 800.
    const bool mirrored = -group_bar.group->y > 450;
    std::vector<float> gaps;
    for (const auto& icon : b.icons) {
        hub_.TBT.ready(*icon);
        // The remembered first position is used because showing and hiding move icon.y; starting
        // from the current value would let the icons drift with each use.
        const float restY = icon->ensureExt<TweenBoxState>().firstY.value_or(icon->y);
        gaps.push_back(mirrored ? restY + 2 * (barY - restY) : restY);
    }
    return gaps;
}

void Overlay::subIcons_show(LangButton& b) {
    pulseButton(hub_, b, 1);
    const std::vector<float> gaps = subIcons_checkBar(b);
    for (std::size_t i = 0; i < b.icons.size(); ++i) {
        engine::Node& icon = *b.icons[i];
        icon.alpha = 0;
        icon.y = gaps[i] + 5;
        // The icons follow one another, with delays of 100, 200 and 300 for three of them, each
        // sliding 5 units into place.
        play(hub_, icon, {{.t = 300, .d = 100.0 * (i + 1), .y = gaps[i], .a = 1.0f, .e = "outQuad"}});
    }
    b.showIcon = true;
}

void Overlay::subIcons_hide(LangButton& b) {
    pulseButton(hub_, b, 0);
    const std::vector<float> gaps = subIcons_checkBar(b);
    for (std::size_t i = 0; i < b.icons.size(); ++i) {
        engine::Node& icon = *b.icons[i];
        // The order of showing is reversed: three icons wait 300, 200 and 100, so the last to
        // appear leaves first. A fifth icon would get a negative delay.
        play(hub_, icon, {{.t = 300, .d = 400 - 100.0 * (i + 1), .y = gaps[i] + 5, .a = 0.0f, .e = "outQuad"}});
    }
    // The flag changes as the animation starts, so a press during the fade already counts the
    // icons as closed and opens them again.
    b.showIcon = false;
}

// Each call closes the icons of the button it is not given, so the two together close both.
void Overlay::bar_push_check() {
    subIcons_showHide(langButtons[0], false);
    subIcons_showHide(langButtons[1], false);
}

void Overlay::push_chooseLan(LangButton& b, const std::string& lan) {
    const std::string current = languageSetting(b.setting);
    bar_push_check();
    // Choosing the current language, or any language on page 1, only closes the icons and
    // refreshes the mode labels.
    if (lan != current && hub_.reading.curPage != 1) {
        b.beforeHaveLan = current;
        b.willHaveLan = lan;
        useJson::put(hub_, b.setting, lan);
        reLoadPage(hub_, hub_.reading.curPage);
        haveLans_check(b);
    }
    readStyle_checkLan();
}

// Switches back to the previous language, and does nothing until two languages are in play.
void Overlay::push_swipeLan(LangButton& b) {
    if (profile_.controlLines)
        engine::logLine("push_swipeLan", std::to_string(b.haveLans.empty() ? 0 : b.haveLans[0]) + " " +
                                             std::to_string(b.haveLansSum) + " " +
                                             (b.setting == "voice" ? "beforeVoiceChoose" : "beforeTextChoose") + " " +
                                             b.beforeHaveLan + " " + b.willHaveLan);
    if (b.haveLansSum != 2) return;
    useJson::put(hub_, b.setting, b.beforeHaveLan);
    reLoadPage(hub_, hub_.reading.curPage);
    // After the swap beforeHaveLan is again the language just left, so repeated taps alternate.
    // From before "en" and will "fr", "en" is stored and the pair becomes before "fr", will "en".
    std::swap(b.beforeHaveLan, b.willHaveLan);
    haveLans_check(b);
}

// Stores the language and updates the badges without reloading the page; the caller moves to a
// page itself.
void Overlay::forceLanguage(const std::string& setting, const std::string& before, const std::string& now) {
    LangButton& b = buttonOf(setting);
    b.beforeHaveLan = before;
    b.willHaveLan = now;
    useJson::put(hub_, setting, now);
    haveLans_check(b);
}

}  // namespace fablorin::overlay
