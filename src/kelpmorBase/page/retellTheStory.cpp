/*
 * Sets up a retell page, where picture rows appear one after another and each reads a span of
 * sentences from a page of the book. retellTheStory_move hides the rows, stores each span on its
 * picture and installs two ways forward: a tap reads the tapped row and schedules the reveal of
 * the next, while hub.ops.retellTheStory_show reveals and reads the next row by itself. Both stop
 * the running reading first. The automatic way keeps its place in hub.reading, which
 * retellTheStory_clear resets on a tap during the sequence or through the page's removeBox entry.
 */
#include "kelpmorBase/page/retellTheStory.h"

#include <memory>

#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/shell/contentFolder.h"
#include "kelpmorBase/animation/aniTouchData.h"
#include "kelpmorBase/services/transitionBox_target.h"
#include "kelpmorBase/page/commonFuncs_touch.h"
#include "kelpmorBase/shell/useJson.h"
#include "platform/ImageCache.h"
#include "platform/Log.h"

namespace fablorin {

namespace {

constexpr double kRevealMs = 500;
constexpr double kRowDelayMs = 1000;  // from an automatic step to its row's first clip

using Pictures = std::vector<std::weak_ptr<engine::Node>>;

void say(const std::string& message) { engine::logLine("retellTheStory_move", message); }

// One step to the rest state (alpha 1) after d ms.
void reveal(Hub& hub, engine::Node& obj, double d) {
    MoveStep step;
    step.t = kRevealMs;
    step.e = "outQuad";
    step.d = d;
    obj.ensureExt<TweenBoxState>().moveData = MoveList{step};
    hub.TBT.move(obj);
}

std::string narrationVoice(Hub& hub) {
    const useJson::Json settings = useJson::readAfter(hub, "projectName", "velmora");
    return settings.contains("voice") && settings["voice"].is_string() ? settings["voice"].get<std::string>() : "en";
}

// The row's clips in the narration language, by name within the documents folder.
std::vector<std::string> rowClips(const std::string& bookId, const std::string& voice, const RetellPicture& d) {
    // Both ends count: sentences 3 to 5 give three names, and a start past the end gives none.
    std::vector<std::string> names;
    for (int n = d.haveStartEnd.startPoint; n <= d.haveStartEnd.endPoint; ++n)
        names.push_back(narrationClipOf(bookId, d.haveAnotherSound, voice, n));
    return names;
}

// The row's clips, summed, plus one gap between each two of them; a clip that cannot be
// measured counts 0 ms. Worked out at a tap, once the row's reading has loaded its first
// clip: entering the page reads no clip, it only looks for them (sayMissingClips).
double tellingTime(Hub& hub, const std::string& bookId, const RetellPicture& d) {
    const auto names = rowClips(bookId, narrationVoice(hub), d);
    double total = 0;
    for (const auto& name : names)
        if (hub.services.soundPlayer)
            if (auto ms = hub.services.soundPlayer->getDuration(contentPath(hub, name))) total += *ms;
    // Clips of 2000, 3000 and 1000 ms with a gap of 300 ms give 6000 + 2 x 300 = 6600. The empty
    // case stands apart because its factor would be -1 and the time negative.
    return names.empty() ? 0 : total + hub.narration.autoPlay_gap * (static_cast<double>(names.size()) - 1);
}

void sayMissingClips(Hub& hub, const std::string& bookId, const std::string& voice, const RetellPicture& d) {
    for (const auto& name : rowClips(bookId, voice, d))
        if (!engine::fileExistsOnDisk(contentPath(hub, name))) say("no clip " + name + " : counted as 0 ms");
}

void readRow(Hub& hub, PageVars& vars, PageFuncs& funcs, engine::Node& picture) {
    const RetellPicture& d = picture.ensureExt<RetellPicture>();
    if (hub.services.narration) hub.services.narration->autoPlay_part_anotherSound_play(funcs, vars, d.haveStartEnd, d.haveAnotherSound);
}

void stopOtherPage(Hub& hub) {
    if (hub.services.narration) hub.services.narration->autoPlay_part_anotherSound_stop();
}

}  // namespace

std::string twoDigits(int i) { return (i < 10 ? "0" : "") + std::to_string(i); }

// Cancels the pending clip and also empties the show operation, so the sequence neither reads the
// waiting row nor takes another step through it. With the order back at 0, a newly set up sequence
// begins at row 1.
void retellTheStory_clear(Hub& hub) {
    hub.rt.timers().cancel(hub.narration.retellTheStoryDelay_timer);
    hub.narration.retellTheStoryDelay_timer = {};
    hub.ops.retellTheStory_show = nullptr;
    hub.reading.retellTheStory = 0;
    hub.reading.retellTheStory_order = 0;
    hub.reading.retellTheStory_howMany = 0;
}

namespace commonFuncs {

void retellTheStory_move(Hub& hub, PageVars& vars, PageFuncs& funcs, PageObjects& pageObjects, int N,
                         const std::vector<RetellRow>& retellRows) {
    if (!vars.g_textBox) {
        say("no textBox group on page " + std::to_string(N));
        return;
    }
    const int book = bookOfPage(hub, N);
    const std::string bookId = book ? hub.book.bookGaps[book] : "";
    // Shared by the closures below but weak on the pictures, so the list does not keep them alive
    // once the page is gone.
    auto pictures = std::make_shared<Pictures>();
    auto object = [&](const std::string& name) -> engine::NodePtr {
        auto it = pageObjects.find(name);
        if (it != pageObjects.end() && it->second) return it->second;
        say("no " + name + " on page " + std::to_string(N));
        return nullptr;
    };

    const std::string voice = narrationVoice(hub);
    const int R = static_cast<int>(retellRows.size());
    for (int i = 1; i <= R; ++i) {
        const RetellRow& row = retellRows[i - 1];
        engine::NodePtr picture = object("items_01_" + twoDigits(i));
        // Pushed even when null, so that row i stays at index i - 1.
        pictures->push_back(picture);
        if (!picture) continue;
        vars.g_textBox->insert(picture);
        RetellPicture& d = picture->ensureExt<RetellPicture>();
        d.haveStartEnd = {row.startPoint, row.endPoint, ""};
        d.haveAnotherSound = row.k;
        d.haveNum = i;
        picture->alpha = 0;
        sayMissingClips(hub, bookId, voice, d);

        // Without automatic reading row 1 must show at once, since a tap on it is what reveals row
        // 2; in Auto the first step fades it in.
        if (i == 1 && hub.reading.readStyle != ReadStyle::Auto) picture->alpha = 1;
        if (i > 1) {
            // Arrow numbers run one behind the rows: row 3 gets items_02_02, and row 1 has no
            // arrow.
            if (engine::NodePtr arrow = object("items_02_" + twoDigits(i - 1))) {
                d.haveArrow = arrow;
                vars.g_textBox->insert(arrow);
                arrow->alpha = 0;
            }
        }
    }

    vars.explain_this = [&hub, &vars, &funcs, pictures, bookId](const engine::TouchEvent& e) {
        if (!e.target || hub.reading.autoRead_rock) return;
        engine::Node& picture = *e.target;
        // A tap during the automatic sequence ends it, and the rows then advance by taps.
        if (hub.reading.retellTheStory > 0) {
            if (hub.services.narration) hub.services.narration->retellTheStory_reset();
            retellTheStory_clear(hub);
        }
        stopOtherPage(hub);
        readRow(hub, vars, funcs, picture);
        RetellPicture& d = picture.ensureExt<RetellPicture>();
        d.total_sound_time = tellingTime(hub, bookId, d);
        const int i = d.haveNum;
        // haveNum counts from 1, so used as an index it names the next row; the last row has none
        // to reveal.
        if (i < 1 || i >= static_cast<int>(pictures->size())) return;
        if (auto next = (*pictures)[i].lock()) {
            // After a telling time of 6000 ms the arrow fades in from 6000 to 6500 and the picture
            // from 6500 to 7000.
            reveal(hub, *next, d.total_sound_time + kRevealMs);
            if (auto arrow = next->ensureExt<RetellPicture>().haveArrow.lock()) reveal(hub, *arrow, d.total_sound_time);
        }
    };

    vars.explain_this_to_auto = [&hub, &vars, &funcs, pictures] {
        stopOtherPage(hub);
        const int order = ++hub.reading.retellTheStory_order;
        if (order < 1 || order > static_cast<int>(pictures->size())) {
            say("no row " + std::to_string(order));
            return;
        }
        engine::NodePtr picture = (*pictures)[order - 1].lock();
        if (!picture) return;
        std::weak_ptr<engine::Node> weak = picture;
        engine::Timers& timers = hub.rt.timers();
        // At most one row waits to be read: a new step drops the reading still pending from the
        // step before.
        timers.cancel(hub.narration.retellTheStoryDelay_timer);
        // Bound to the picture: leaving the page ends it too.
        hub.narration.retellTheStoryDelay_timer = timers.after(
            order == 1 ? 0 : kRowDelayMs,
            [&hub, &vars, &funcs, weak] {
                if (auto p = weak.lock()) readRow(hub, vars, funcs, *p);
            },
            picture);
        // From row 2 on, the arrow fades in from 0 to 500 ms and the picture from 500 to 1000, so
        // the reading starts when the picture is fully shown. Row 1 has no delay and is read while
        // its picture is still to appear.
        reveal(hub, *picture, kRevealMs);
        if (auto arrow = picture->ensureExt<RetellPicture>().haveArrow.lock()) reveal(hub, *arrow, 0);
    };

    hub.reading.retellTheStory_howMany = R;
    hub.ops.retellTheStory_show = [&vars] {
        if (vars.explain_this_to_auto) vars.explain_this_to_auto();
    };
    for (const auto& weak : *pictures) {
        engine::NodePtr picture = weak.lock();
        if (!picture) continue;
        // Goes through vars at each tap, so a replaced or emptied explain_this takes effect at
        // once.
        picture->ensureExt<TapHooks>().touch_act = [&vars](engine::Node&, const engine::TouchEvent& e) {
            if (vars.explain_this) vars.explain_this(e);
        };
        picture->addTouchListener([&hub](const engine::TouchEvent& e) { return aniTouch_base(hub, e); });
    }
    // The sequence ends with the page: its delay timer and automatic step go.
    hub.removeBox[N]["retellTheStory"] = [&hub] { retellTheStory_clear(hub); };
}

}  // namespace commonFuncs

}  // namespace fablorin
