/*
 * Builds the scrolling panel of cover texts with its column of language buttons, and gives the
 * page three operations on it. move() makes the nodes, fills the entries through putText and wires
 * two touch paths: a drag on the entries goes through pick_text to scrollTouch(), and a tap on a
 * button goes through reload_page, which stores the language in the hub's CoverState and rebuilds
 * the page. The scroll state sits in extensions on the entries group, so scrollTouch() finds it
 * from the touch target alone. prefetchFonts() and layoutAhead() do the font and measuring work
 * beforehand, without adding nodes to a page.
 */
#include "kelpmorBase/covers/coverText.h"

#include <initializer_list>

#include "kelpmorBase/page/commonFuncs_touch.h"
#include "kelpmorBase/page/pageFrame.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/animation/aniTouchData.h"
#include "kelpmorBase/text/textLines.h"
#include "kelpmorBase/shell/cleanGo.h"
#include "kelpmorBase/text/pickText.h"
#include "platform/Files.h"
#include "platform/render/Fonts.h"

namespace fablorin::coverText {

CoverState& coverState(Hub& hub) { return hub.moduleStates.ensure<CoverState>(); }
namespace {

using Phase = engine::TouchEvent::Phase;

// The panel is placed by its centre, so its edges are derived: x runs from 640 - 375 = 265 to
// 1015, and y from 390 - 355 = 35 to 745.
constexpr float kLeft = kPanelX - kPanelWidth / 2, kRight = kPanelX + kPanelWidth / 2;
constexpr float kTop = kPanelY - kPanelHeight / 2, kBottom = kPanelY + kPanelHeight / 2;
// 730 px, which leaves 10 px at either side of the panel. The left 10 px come from the entries' x
// in move(), so the two numbers must change together.
constexpr float kColumnWidth = kPanelWidth - 20;
constexpr float kTitleSize = 30, kEntrySize = 23;

struct Button {
    const char* lan;
    float y;
    const char* file;
    bool ownResource;  // always from the app's resources
};
// The rows are 90 px apart and a button is 78 px high, which leaves a gap of 12 px between
// neighbours.
constexpr Button kButtons[] = {{"ch", 79, "imgAdd/mainUI/lan_ch.png", false},
                               {"en", 169, "imgAdd/mainUI/lan_en.png", false},
                               {"ko", 259, "imgAdd/mainUI/lan_ko.png", false},
                               {"vn", 349, "imgAdd/main/lan_vn.png", true}};
constexpr float kButtonX = 1061, kButtonW = 84, kButtonH = 78;

std::string imagePath(const Hub& hub, const std::string& name, bool ownResource) {
    if (ownResource) return hub.rt.files().path(name, engine::Folder::Resource);
    return contentPath(hub, name);
}

// Falls back to the general font both when the language has no record and when its cover font is
// empty.
std::string coverFontOf(const Hub& hub, const std::string& lan) {
    auto it = hub.texts.font_family.find(lan);
    if (it != hub.texts.font_family.end() && !it->second.cover.empty()) return it->second.cover;
    return hub.texts.fontChoose;
}

// A missing, non-string or non-object setting leads to the device language. A language without a
// cover font still ends at the general font, so the result needs no check by the caller.
std::string coverFont(const Hub& hub, const useJson::Json& settings) {
    if (settings.is_object() && settings.contains("text") && settings["text"].is_string())
        return coverFontOf(hub, settings["text"].get<std::string>());
    return coverFontOf(hub, hub.texts.deviceLan);
}

// The entries' touch: drags the entries, springs them back at the release.
// It takes every touch that reaches it and turns no page.
bool scrollTouch(Hub& hub, const engine::TouchEvent& e) {
    if (!e.target || !e.target->isGroup()) return true;
    // The strong reference keeps the group alive until the handler returns, whatever the calls
    // below do to the page.
    const engine::NodePtr keep = e.target->shared_from_this();
    auto& group = static_cast<engine::Group&>(*keep);
    TextGroupScroll& gScroll = group.ensureExt<TextGroupScroll>();
    TouchFocus& gFocus = group.ensureExt<TouchFocus>();
    SentenceLine& gLine = group.ensureExt<SentenceLine>();
    CoverTextItem& gCover = group.ensureExt<CoverTextItem>();
    engine::Input& input = hub.rt.input();
    // Unset counts as not scrollable. A touch on a short list still takes the focus and the swipe
    // lock, but moves nothing.
    const bool avail = gScroll.scrollAvail.value_or(false);

    if (e.phase == Phase::Began) {
        input.setFocus(keep, e.id);
        gFocus.isFocus = true;
        // Kept from the first touch only: later touches may begin while the group is displaced,
        // and their y would be a wrong rest position.
        if (!gScroll.scrollFirstY) gScroll.scrollFirstY = group.y;
        if (avail) {
            // A spring back may still be running. It is cancelled before the start position is
            // read, or it would go on moving the group against the finger.
            hub.rt.tweens().cancelAll(&group);
            gLine.scrollStart = group.y;
            auto ball = gScroll.dot_line_cover.lock();
            gLine.scrollStart_bar = ball ? ball->y : gScroll.scrollTop;
        }
        // The lock holds swipes while a finger is down; the value it had before
        // the first finger comes back when the touch ends (auto play keeps its lock).
        if (!gCover.rockBefore) gCover.rockBefore = hub.reading.autoRead_rock;
        hub.reading.autoRead_rock = true;
        return true;
    }
    if (!gFocus.isFocus) return true;
    if (e.phase == Phase::Moved) {
        // Passes the whole travel since the touch began, measured from the saved start positions,
        // so steps don't add up: from y 400 to 340 it is -60, however many moves lie between.
        if (avail) pickText::scrollBy(group, gLine.scrollStart, gLine.scrollStart_bar, e.y - e.yStart);
        return true;
    }
    // Any phase other than began or moved ends the touch here. The spring back depends on the
    // elapsed time and on scrolling being available, while focus and lock are given back in either
    // case.
    if (hub.narration.basket_pastTime.read(hub.rt.timers()) > hub.narration.basket_pastTimeLimit && avail) pickText::springBack(hub, group);
    input.releaseFocus(e.id);
    gFocus.isFocus = false;
    hub.holdBtn_sleep();
    if (gCover.rockBefore) hub.reading.autoRead_rock = *gCover.rockBefore;
    gCover.rockBefore.reset();
    return true;
}

// An entry's text as the panel shows it, wrapped at the column's width.
std::shared_ptr<engine::Text> entryText(const coverTexts::Entry& entry, const std::string& font) {
    // move() and layoutAhead() both build their texts here. Width, font or size set elsewhere
    // would make the measuring done ahead differ from what the panel needs.
    const bool title = entry.isTitle();
    return engine::newText(nullptr, entry.text, 0, 0, kColumnWidth, font, title ? kTitleSize : kEntrySize,
                           title ? engine::Text::Align::Center : engine::Text::Align::Left);
}

std::shared_ptr<engine::Line> border(float y) {
    return engine::newLine(nullptr, {{kLeft, y}, {kRight, y}}, 1, {0.1f, 0.1f, 0.1f, 1});
}

}  // namespace

void prefetchFonts(Hub& hub, const useJson::Json& settings) {
    const std::string font = coverFont(hub, settings);
    // A single space is enough to have the font laid out, once for each of the two sizes
    // entryText() uses.
    for (const float size : {kTitleSize, kEntrySize}) engine::layoutText(*engine::newText(nullptr, " ", 0, 0, 0, font, size));
}

void layoutAhead(Hub& hub, const std::string& bookId, bool front, const useJson::Json& settings) {
    // Uses the cover language of this moment, and leaves the book's file in the cache of
    // coverTexts as a side effect.
    const auto texts = coverTexts::lookUp(hub, bookId, front, coverState(hub).cover_lan);
    if (!texts) return;  // the visit prints why
    const std::string font = coverFont(hub, settings);
    for (const coverTexts::Entry& entry : texts.value()) engine::measureText(*entryText(entry, font));
}

void move(Hub& hub, PageFuncs& funcs, engine::Group& parentGroup, const coverTexts::List& texts,
          const std::string& textLanguage) {
    // 1. Groups and background.
    auto outer = engine::newGroup();
    outer->name = "coverText";
    auto panel = engine::newGroup();
    panel->name = "coverText_panel";
    auto entries = engine::newGroup();
    entries->name = "coverText_entries";
    auto buttons = engine::newGroup();
    buttons->name = "coverText_buttons";
    auto background = engine::newRect(nullptr, kPanelX, kPanelY, kPanelWidth, kPanelHeight);
    background->name = "coverText_background";
    background->setFillColor(1, 1, 1, 1);

    // 2. The language buttons.
    std::vector<std::shared_ptr<engine::Image>> lanButtons;
    for (const Button& b : kButtons) {
        auto button = engine::newImageRect(nullptr, imagePath(hub, b.file, b.ownResource || hub.app.isDemo), kButtonW,
                                           kButtonH);
        button->name = std::string("lan_") + b.lan;
        button->x = kButtonX;
        button->y = b.y;
        // reload_page reads the language back from the touched node, so the button's handler needs
        // no table.
        button->ensureExt<CoverTextItem>().lan = b.lan;
        lanButtons.push_back(button);
    }

    // 3. The clipping container; the entries' origin 10 px inside its top-left corner.
    auto mask = engine::newContainer(nullptr, kPanelWidth, kPanelHeight);
    mask->name = "guageMask";
    mask->x = kPanelX;
    mask->y = kPanelY;
    // Positions in the container count from its centre, so the entries start at x = -375 + 10 =
    // -365 and y = -355, level with the panel's top edge.
    entries->x = -kPanelWidth / 2 + 10;
    entries->y = -kPanelHeight / 2;

    // 4. Track and ball.
    auto track = engine::newLine(nullptr, {{kTrackX, kTrackTop}, {kTrackX, kTrackBottom}}, 6, {0, 0, 0, 0.2f});
    track->name = "dot_line_left";
    auto ball = engine::newImageRect(nullptr, imagePath(hub, "imgAdd/mainUI/scroll_line_ball.png", hub.app.isDemo),
                                     kBallSize, kBallSize);
    ball->name = "dot_line_cover";
    ball->alpha = 0.5f;
    ball->x = kTrackX;
    ball->y = kScrollTop;
    // g refers to the extension on the entries themselves. Step 8 completes it once the entries
    // have their height.
    TextGroupScroll& g = entries->ensureExt<TextGroupScroll>();
    g.scrollTop = kScrollTop;
    g.scrollBottom = kScrollBottom;
    g.container_height = kPanelHeight;
    g.guageMask = mask;
    g.dot_line_left = track;
    g.dot_line_cover = ball;

    // 5. Borders.
    auto top = border(kTop), bottom = border(kBottom);
    top->name = "coverText_top";
    bottom->name = "coverText_bottom";

    // 6. The page operations.
    const std::string font = coverFontOf(hub, textLanguage);
    // Slot i - 1 holds the text of entry i. The list is shared because putText is copied below,
    // and separate copies would lose sight of each other's texts. Its weak references, like
    // entriesRef, keep no display object alive.
    auto made = std::make_shared<std::vector<std::weak_ptr<engine::Text>>>();
    std::weak_ptr<engine::Group> entriesRef = entries;
    funcs.putText = [texts, font, entriesRef, made](int i) {
        if (i < 1 || i > static_cast<int>(texts.size())) return;
        const coverTexts::Entry& entry = texts[i - 1];
        const bool title = entry.isTitle();
        auto text = entryText(entry, font);
        text->name = "coverText_" + std::to_string(i);
        text->anchorX = text->anchorY = 0;
        const float shade = title ? 0.f : 0.5f;
        text->setFillColor(shade, shade, shade, 1);
        // Placed from the measured height of the entry above: if that one is at 0 and 40 px high,
        // a title goes to 70 and a plain entry to 50. The first entry, or one whose predecessor is
        // gone, stays at 0.
        if (i > 1 && static_cast<int>(made->size()) >= i - 1)
            if (auto above = (*made)[i - 2].lock())
                text->y = above->y + above->measuredHeight() + (title ? 30.f : 10.f);
        if (static_cast<int>(made->size()) < i) made->resize(i);
        (*made)[i - 1] = text;
        if (auto group = entriesRef.lock()) group->insert(text);
    };
    funcs.reload_page = [&hub](const engine::TouchEvent& e) {
        const CoverTextItem* d = e.target ? e.target->ext<CoverTextItem>() : nullptr;
        if (!d || d->lan.empty()) return;
        // Stored before cleanGo(), because the new visit reads it for the panel's visibility and
        // the lit button.
        coverState(hub).cover_lan = d->lan;
        cleanGo(hub, hub.reading.curPage, hub.reading.curPage);
    };
    funcs.pick_text = [&hub](const engine::TouchEvent& e) { return scrollTouch(hub, e); };
    // The listener holds a copy, so it doesn't depend on the life of funcs; replacing
    // funcs.pick_text later leaves this listener as it is.
    auto pick = funcs.pick_text;
    entries->addTouchListener([pick](const engine::TouchEvent& e) { return pick(e); });

    // 7. The entries, each below the one before.
    auto put = funcs.putText;
    // Must run in ascending order, since an entry looks up the one above, and before step 8, which
    // measures the filled group.
    for (int i = 1; i <= static_cast<int>(texts.size()); ++i) put(i);

    // 8. Scrolls when at least as tall as the panel.
    g.scrollAvail = entries->localBox().height() - g.container_height >= 0;

    // 9. The buttons' action: switches the language on a release within 100 px sideways.
    auto reload = funcs.reload_page;
    for (const auto& button : lanButtons) {
        button->ensureExt<TapHooks>().touch_act = [reload](engine::Node&, const engine::TouchEvent& e) { reload(e); };
        button->addTouchListener([&hub](const engine::TouchEvent& e) { return CF::aniTouch_base(hub, e); });
    }

    // 10. The panel, bottom to top.
    mask->insert(entries);
    // Insertion order is drawing order: the opaque background has to come first or it would cover
    // the texts, and the ball follows the track to lie on top of it.
    for (const engine::NodePtr& n : std::initializer_list<engine::NodePtr>{background, mask, track, ball, top, bottom})
        panel->insert(n);
    // The buttons have a group of their own, so hiding the panel leaves them on screen to switch
    // the language back.
    for (const auto& button : lanButtons) buttons->insert(button);

    // 11, 12. Hidden in English; the current language's button lit.
    panel->isVisible = coverState(hub).cover_lan != "en";
    for (const auto& button : lanButtons)
        button->alpha = button->ensureExt<CoverTextItem>().lan == coverState(hub).cover_lan ? 1.f : 0.2f;

    // 13.
    outer->insert(panel);
    outer->insert(buttons);
    parentGroup.insert(outer);
}

}  // namespace fablorin::coverText
