/*
 * Turns the touch phases on a sentence line's cover into reading, scrolling or a page turn. The
 * press takes the focus, records where the text group and its ball stand and arms the hold; moves
 * scroll from those recorded values; the release springs the group back and then tells a tap from
 * a swipe. The focus flag and scroll start live on the cover, the scroll limits on the group, and
 * the hold itself in the hub. Sentence numbers count from 1 and index vars.all_texts.
 */
#include "kelpmorBase/text/pickText.h"

#include <algorithm>
#include <cmath>

#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/animation/aniTouchData.h"
#include "kelpmorBase/text/textLines.h"
#include "platform/Log.h"

namespace fablorin::pickText {
namespace {

using Phase = engine::TouchEvent::Phase;

constexpr float kHoldStill = 5;  // px up or down beyond which the hold count stands still
constexpr double kSpringMs = 300;

void colourHighlight(Hub& hub, engine::Node& line) {
    if (auto* shape = dynamic_cast<engine::Shape*>(&line))
        shape->setFillColor(hub.narration.soundPick_1, hub.narration.soundPick_2, hub.narration.soundPick_3, hub.narration.soundPick_4);
}

void holdTexts(PageFuncs& funcs) {
    if (funcs.hold_texts) funcs.hold_texts();
}

// The long press: the cover's range, with the sentence's companions coloured; else the tap.
void holdAction(Hub& hub, PageFuncs& funcs, PageVars& vars, std::weak_ptr<engine::Node> coverRef) {
    // The hold fires some time after the press, so the cover may be gone by then; the weak
    // reference turns that into no action.
    auto cover = coverRef.lock();
    if (!cover || !hub.services.narration) return;
    const SentenceLine& c = cover->ensureExt<SentenceLine>();
    const int n = c.num;
    if (!c.start_end) {
        tapSentence(hub, funcs, vars, n);
        return;
    }
    hub.services.narration->autoPlay_part(funcs, vars, {c.start_end->first, c.start_end->second, ""});
    // The range plays whatever n is; only the colouring needs a valid sentence, and companion
    // numbers the page lacks are skipped.
    if (n < 1 || n > static_cast<int>(vars.all_texts.size())) return;
    for (int m : vars.all_texts[n - 1]->ensureExt<SentenceLine>().comeAlong)
        if (m >= 1 && m <= static_cast<int>(vars.all_texts.size())) colourHighlight(hub, *vars.all_texts[m - 1]);
}

}  // namespace

// Works from the rest position the first press recorded. With rest 100, a group 500 high and a
// container of 300 the overflow is 200: y 130 goes back to 100, y -50 stays, and y -130 (230 above
// rest) goes to 100 - 220 - 20 = -140.
void springBack(Hub& hub, engine::Group& group) {
    TextGroupScroll& g = group.ensureExt<TextGroupScroll>();
    if (!g.scrollAvail.value_or(false) || !g.scrollFirstY) return;
    const float off = group.y - *g.scrollFirstY;
    const float overflow = group.localBox().height() - g.container_height;
    auto ball = g.dot_line_cover.lock();
    float target = 0;
    if (off > 0) {
        target = *g.scrollFirstY;
        if (ball) ball->y = g.scrollTop;
    } else if (std::fabs(off) > overflow) {
        target = *g.scrollFirstY - 1.1f * overflow - 20;
        if (ball) ball->y = g.scrollBottom;
    } else {
        return;
    }
    hub.rt.tweens().cancelAll(&group);  // a new spring replaces a running one
    engine::TweenProps props;
    props.y = target;
    engine::TweenOptions options;
    options.time = kSpringMs;
    options.easing = "outQuad";
    hub.rt.tweens().to(std::static_pointer_cast<engine::Node>(group.shared_from_this()), props, options);
}

// Places the group from the press's start values and the whole drag so far, so repeated moves add
// up no error. With an overflow of 200 and a ball track from 0 to 100, a drag of -50 takes the
// ball from 0 to 25.
void scrollBy(engine::Group& group, float scrollStart, float scrollStart_bar, float dy) {
    TextGroupScroll& g = group.ensureExt<TextGroupScroll>();
    if (!g.scrollAvail.value_or(false)) return;
    group.y = scrollStart + dy;
    const float overflow = group.localBox().height() - g.container_height;
    auto ball = g.dot_line_cover.lock();
    if (!ball || overflow <= 0) return;  // nothing overflows: the ball stays
    const float y = scrollStart_bar - (g.scrollBottom - g.scrollTop) * dy / overflow;
    // The ball is held to its track, while the group may be dragged past either end until
    // springBack runs.
    ball->y = std::clamp(y, g.scrollTop, g.scrollBottom);
}

void highlight(Hub& hub, PageVars& vars, int n) {
    if (n < 1 || n > static_cast<int>(vars.all_texts.size())) return;
    const auto& s = vars.all_texts[n - 1];
    colourHighlight(hub, *s);
    for (const auto& w : s->ensureExt<SentenceLine>().with)
        if (auto l = w.lock()) colourHighlight(hub, *l);
}

// The highlight comes after hold_texts, so nothing that call does can undo it. Without a narration
// service the sentence is still coloured.
void tapSentence(Hub& hub, PageFuncs& funcs, PageVars& vars, int n) {
    holdTexts(funcs);
    highlight(hub, vars, n);
    if (!hub.services.narration) return;
    hub.services.narration->autoPlay_reset_timer();
    hub.services.narration->autoPlayBox_reset();
    hub.services.narration->sound_basket_use(n, funcs, vars);
}

bool pick_text(Hub& hub, PageFuncs& funcs, PageVars& vars, const engine::TouchEvent& e) {
    if (!e.target) return true;
    const engine::NodePtr keep = e.target->shared_from_this();  // a turn removes the page under us
    engine::Node& cover = *keep;
    TouchFocus& cFocus = cover.ensureExt<TouchFocus>();
    SentenceLine& cLine = cover.ensureExt<SentenceLine>();
    engine::Input& input = hub.rt.input();
    const bool ends = e.phase == Phase::Ended || e.phase == Phase::Cancelled;
    // When touch is switched off in mid-gesture, the end of that gesture must still give back the
    // focus and stop the hold, or the cover would keep both.
    if (!hub.reading.touchAvail) {
        engine::logLine("pick_text", "pick_text is not avail now");
        if (ends && cFocus.isFocus) {
            input.releaseFocus(e.id);
            cFocus.isFocus = false;
            hub.holdBtn_sleep();
        }
        return true;
    }
    // These resets run for each event that gets here, moves and releases included, before the
    // sentence number is checked.
    if (hub.services.narration) {
        if (hub.reading.retellTheStory_order > 0) hub.services.narration->retellTheStory_reset();
        if (hub.narration.callAnotherSound) hub.services.narration->autoPlay_part_anotherSound_stop();
    }
    if (hub.ops.comeAlongAct) {
        // Calling a copy keeps the callable alive even if the call itself replaces comeAlongAct.
        auto act = hub.ops.comeAlongAct;
        act();
    }
    const int n = cLine.num;
    // A cover without a sentence of this page stops here, before it takes the focus, so it neither
    // scrolls nor reads.
    if (n < 1 || n > static_cast<int>(vars.all_texts.size())) return true;
    auto group = vars.all_texts[n - 1]->ensureExt<SentenceLine>().haveGroup.lock();

    if (e.phase == Phase::Began) {
        input.setFocus(cover.shared_from_this(), e.id);
        cFocus.isFocus = true;
        if (group) {
            TextGroupScroll& g = group->ensureExt<TextGroupScroll>();
            // The rest is recorded once. A later press may find the group already scrolled, and
            // springBack would then measure from the wrong place.
            if (!g.scrollFirstY) g.scrollFirstY = group->y;
            if (g.scrollAvail.value_or(false)) {
                hub.rt.tweens().cancelAll(group.get());  // the finger takes over from the hint or a spring
                cLine.scrollStart = group->y;
                if (auto ball = g.dot_line_cover.lock()) cLine.scrollStart_bar = ball->y;
            }
        }
        if (!hub.reading.autoRead_rock) {
            hub.holdBtn_awake();
            // The action refers to funcs and vars directly, so it must not run after they are
            // gone; the cover is held weakly and checked when the hold fires.
            std::weak_ptr<engine::Node> weak = cover.shared_from_this();
            hub.holdBtn_act = [&hub, &funcs, &vars, weak] { holdAction(hub, funcs, vars, weak); };
            // The addend stays as the last touch left it: 1 after any touch on text, 0 at
            // start-up, so the first touch of a run counts from its first move.
        }
        return true;
    }
    // Moves and releases count only for a cover that saw the press.
    if (!cFocus.isFocus) return true;
    // Counting resumes with each event and a far move stops it again: at dy 8 the count stands
    // still, and back at dy 3 it goes on.
    hub.holdBtn_count_add = 1;
    const float dy = e.y - e.yStart, dx = e.x - e.xStart;

    if (e.phase == Phase::Moved) {
        if (std::fabs(dy) > kHoldStill) hub.holdBtn_count_add = 0;
        if (group) scrollBy(*group, cLine.scrollStart, cLine.scrollStart_bar, dy);
        return true;
    }

    // Released: nothing acts within the re-tap guard, not even the spring-back.
    if (hub.narration.basket_pastTime.read(hub.rt.timers()) > hub.narration.basket_pastTimeLimit) {
        if (group) springBack(hub, *group);
        // A cancelled touch springs the group back but neither reads nor turns. The vertical limit
        // keeps a scroll from counting as a tap.
        if (e.phase == Phase::Ended && std::fabs(dy) < hub.narration.autoPlay_part_gapY && !hub.reading.autoRead_rock) {
            // A swipe passes through here as a tap first. With holdBtn_isOn set the tap is left
            // out, but the sideways test below still applies.
            if (!hub.holdBtn_isOn) tapSentence(hub, funcs, vars, n);
            if (std::fabs(dx) > hub.narration.autoPlay_part_gapX) {
                // A swipe: the clip the tap started stops as the page turns.
                holdTexts(funcs);
                if (hub.services.narration) hub.services.narration->autoPlay_reset_timer();
                if (hub.ops.goPage) {
                    auto go = hub.ops.goPage;
                    go(e);
                }
            }
        }
    }
    // Runs for a release inside the re-tap guard too; otherwise the focus and the hold would
    // outlast the touch.
    input.releaseFocus(e.id);
    cFocus.isFocus = false;
    hub.holdBtn_sleep();
    return true;
}

}  // namespace fablorin::pickText
