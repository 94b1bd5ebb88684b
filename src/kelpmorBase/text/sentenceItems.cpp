/*
 * Ties page items to the narration by putting handlers into the page's function table. chooseBox
 * has a button play its range and dims the set again through the hub's comeAlongAct; sayThis
 * prepares its items by reading mode, and its call_text pops the picture at once, then the line
 * and the voice together; sayThis_empty queues a staggered appearance through hub.TBT. Items
 * belong together by their position in parallel lists, and a button or touch area carries that
 * position, counted from 1, in its SentenceButton. The handlers keep their own hold on the lists,
 * since they run long after the set-up call has returned.
 */
#include "kelpmorBase/text/sentenceItems.h"

#include <cmath>

#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/animation/aniTouchData.h"
#include "kelpmorBase/services/transitionBox_target.h"
#include "kelpmorBase/text/textLines.h"
#include "kelpmorBase/animation/stepAnimator.h"
#include "platform/Log.h"

namespace fablorin::commonFuncs {

namespace {

// Used both for the reading timer and for the line's pop, so that text and voice start together.
constexpr double kSayDelayMs = 1000;

void say(const char* who, const std::string& message) { engine::logLine(who, message); }

// Looks up by number from 1 and gives null outside the list, so a touch area without a picture or
// a line is simply passed over.
engine::NodePtr at(const std::vector<engine::NodePtr>& list, int i) {
    return i >= 1 && i <= static_cast<int>(list.size()) ? list[i - 1] : nullptr;
}

// The line holds its cover weakly; once the cover is gone this does nothing.
void setCover(engine::Node& line, bool visible) {
    if (auto cover = line.ensureExt<SentenceLine>().haveCover.lock()) cover->isVisible = visible;
}

}  // namespace

void chooseBox(Hub& hub, PageVars& vars, PageFuncs& funcs, const std::shared_ptr<chooseButtons>& set) {
    for (std::size_t i = 0; i < set->buttons.size(); ++i) {
        engine::Node& b = *set->buttons[i];
        b.alpha = 0.5f;
        SentenceButton& dButton = b.ensureExt<SentenceButton>();
        AniTouchState& dTouch = b.ensureExt<AniTouchState>();
        dButton.num = static_cast<int>(i) + 1;
        dTouch.haveAni = true;
        if (vars.g_textBox) vars.g_textBox->insert(set->buttons[i]);
    }
    // Dims the whole set before lighting the tapped button, so at most one is lit. The number must
    // fit both lists: with three ranges but two pages, button 3 is logged and plays nothing.
    funcs.choose_button = [&hub, &vars, &funcs, set](const engine::TouchEvent& e) {
        if (!e.target) return;
        for (const auto& b : set->buttons) b->alpha = 0.5f;
        e.target->alpha = 1;
        const int num = e.target->ensureExt<SentenceButton>().num;
        if (num < 1 || num > static_cast<int>(set->start_ends.size()) || num > static_cast<int>(set->pages.size())) {
            say("chooseBox", "no range for button " + std::to_string(num));
            return;
        }
        if (hub.services.narration)
            hub.services.narration->autoPlay_part_anotherSound_play(funcs, vars, set->start_ends[num - 1], set->pages[num - 1]);
    };
    // A copy of check_channel goes to the hub. With a weak reference that copy does not keep the
    // buttons alive, and it does nothing once they are gone.
    std::weak_ptr<chooseButtons> weak = set;
    funcs.check_channel = [weak] {
        if (auto s = weak.lock())
            for (const auto& b : s->buttons) b->alpha = 0.5f;
    };
    // The hub has a single slot for this, so the set prepared last is the one that a reset dims.
    hub.ops.comeAlongAct = funcs.check_channel;
}

void sayThis(Hub& hub, PageVars& vars, PageFuncs& funcs, PageObjects& pageObjects,
             const std::shared_ptr<StepAnimator>& animator, const sayItems& items) {
    if (!vars.g_textBox) {
        say("sayThis", "the page has no textBox group");
        return;
    }
    // The marker is looked up by name among the page objects: an item named "cat" needs "catc". A
    // missing one is logged and given as null, which leaves the animator without a centre.
    auto marker = [&pageObjects](const engine::Node& item) -> engine::NodePtr {
        auto it = pageObjects.find(item.name + "c");
        if (it != pageObjects.end() && it->second) return it->second;
        say("sayThis", "no pivot marker " + item.name + "c");
        return nullptr;
    };
    const std::size_t n = items.moveItems.size();
    if (hub.reading.readStyle == ReadStyle::By) {
        for (std::size_t i = 0; i < n; ++i) {
            if (i < items.touchItems.size()) {
                engine::Node& area = *items.touchItems[i];
                area.alpha = 0.01f;
                SentenceButton& a = area.ensureExt<SentenceButton>();
                a.num = static_cast<int>(i) + 1;
                // A touch area past the end of nums gets 0, which is no sentence number, as
                // sentences count from 1.
                a.sayItem = i < items.nums.size() ? items.nums[i] : 0;
            }
            const engine::NodePtr& item = items.moveItems[i];
            vars.g_textBox->insert(item);
            AnimatorInit o;
            // The picture starts invisible at a tenth of its size, with the marker as its centre,
            // and waits for the pop that call_text starts.
            o.set = AnimatorSet{};
            o.set->a = 0;
            o.set->xs = o.set->ys = 0.1f;
            engine::NodePtr center = marker(*item);
            o.center = center.get();
            animator->init(*item, o);
            animator->follow(*item);
        }
        for (std::size_t i = 0; i < items.textItems.size(); ++i) {
            const engine::NodePtr& line = items.textItems[i];
            // The cover is hidden along with its line; call_text shows it again when the line is
            // due.
            setCover(*line, false);
            vars.g_textBox->insert(line);
            AnimatorInit hidden;
            hidden.set = AnimatorSet{};
            hidden.set->a = 0;
            animator->init(*line, hidden);
            animator->follow(*line);
            const auto companions = line->ensureExt<SentenceLine>().with;
            for (std::size_t j = 0; j < companions.size(); ++j) {
                engine::NodePtr c = companions[j].lock();
                if (!c) continue;
                vars.g_textBox->insert(c);
                setCover(*c, false);
                // The animator keys each tick by name: names must be unique on the page.
                c->name = "itemWith_" + std::to_string(i + 1) + "_" + std::to_string(j + 1);
                // The name is changed before init and follow, so the animator meets the node under
                // its final name: the first companion of the second line is itemWith_2_1.
                animator->init(*c, hidden);
                animator->follow(*c);
            }
        }
    } else {
        // No animator is involved in this mode: pictures keep their laid-out state, and the
        // markers are merely hidden.
        for (const auto& item : items.moveItems) {
            if (engine::NodePtr m = marker(*item)) m->isVisible = false;
            vars.g_textBox->insert(item);
        }
        for (std::size_t i = 0; i < items.touchItems.size(); ++i) {
            items.touchItems[i]->isVisible = false;
            if (i < items.textItems.size()) vars.g_textBox->insert(items.textItems[i]);
        }
    }

    funcs.call_ment = [&hub, &vars, &funcs](int sentence) {
        if (hub.services.narration) hub.services.narration->autoPlay_part(funcs, vars, {sentence, sentence, ""});
    };
    // The handler owns this copy of the lists, while the animator is held weakly: without it the
    // sentence is still read and the covers still shown, only the pops are left out.
    auto set = std::make_shared<sayItems>(items);
    std::weak_ptr<StepAnimator> weakAnimator = animator;
    // Returns true when it leaves the touch alone and false once it has acted on it.
    funcs.call_text = [&hub, &funcs, set, weakAnimator](const engine::TouchEvent& e) {
        if (!e.target) return true;
        AniTouchState& areaTouch = e.target->ensureExt<AniTouchState>();
        SentenceButton& areaButton = e.target->ensureExt<SentenceButton>();
        if (!areaTouch.touchAvail || hub.reading.menuShow_rock) return true;
        auto a = weakAnimator.lock();
        const int n = areaButton.num;
        if (engine::NodePtr picture = at(set->moveItems, n); picture && a) a->readyGo(*picture, "pop");
        const int sentence = areaButton.sayItem;
        // call_ment is looked up when the timer fires, not when it is set, so an emptied entry
        // means silence and a replaced one is used.
        auto read = [&funcs, sentence] {
            if (funcs.call_ment) funcs.call_ment(sentence);
        };
        // The area's number in the key keeps the timers of different areas apart.
        hub.timerStash.put("sayThis_timer_" + std::to_string(n),
                           hub.rt.timers().after(kSayDelayMs, read, e.target->shared_from_this()));
        if (engine::NodePtr line = at(set->textItems, n)) {
            if (a) a->readyGo(*line, "pop", kSayDelayMs);
            for (const auto& weak : line->ensureExt<SentenceLine>().with) {
                engine::NodePtr c = weak.lock();
                if (!c) continue;
                setCover(*c, true);
                if (a) a->readyGo(*c, "pop", kSayDelayMs);
            }
            setCover(*line, true);
        }
        // An area answers one tap; it stays deaf until other code sets touchAvail again.
        areaTouch.touchAvail = false;
        return false;
    };
}

void sayThis_empty(Hub& hub, PageVars& vars, PageObjects& pageObjects, const std::vector<std::string>& names) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto it = pageObjects.find(names[i]);
        if (it == pageObjects.end() || !it->second) {
            say("sayThis_empty", "no " + names[i]);
            continue;
        }
        engine::Node& obj = *it->second;
        if (vars.g_items) vars.g_items->insert(it->second);
        auto m = pageObjects.find(names[i] + "c");
        if (m != pageObjects.end() && m->second) m->second->isVisible = false;
        // Reference point to the bottom-right corner, the object staying where it is.
        const engine::Bounds box = obj.localBox();
        // The shift must use the scale the object still has, so it comes before the halving below.
        // An object 100 wide, centred on x 200 at scale 1, has xMax 50: x becomes 250, its right
        // edge, and with anchor 1 it covers the same place.
        obj.x += box.xMax * obj.xScale;
        obj.y += box.yMax * obj.yScale;
        obj.anchorX = obj.anchorY = 1;
        obj.xScale = obj.yScale = 0.5f;
        obj.alpha = 0;
        MoveStep step;
        step.t = 1000;
        step.e = "outElastic";
        // The delay follows the place in names, and a missing object leaves its second empty: the
        // third name still starts after 3000 ms.
        step.d = 1000.0 * static_cast<double>(i + 1);
        // The move list must be on the object before move is called with nothing but the object.
        obj.ensureExt<TweenBoxState>().moveData = MoveList{step};
        hub.TBT.move(obj);
    }
}

}  // namespace fablorin::commonFuncs
