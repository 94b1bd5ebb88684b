/*
 * Turns pages by a dragged curl and stands in for the hub's own page turn while its page is shown.
 * move builds the layers, takes over the hub's operations and makes the timers; listener then
 * feeds touches to beganAct, movedAct and endedAct. A release ends in pageCurl_auto_check, which
 * either goes to a page through autoTurn or lets the timer run pageCurl_auto_move until go_next or
 * go_prev ends the curl. prepared, direction and offset carry the turn between these calls. The
 * release turns touch off, so a path that stays on the page has to turn it on again.
 */
#include "kelpmorBase/activities/pageCurl_main.h"

#include <cmath>

#include "kelpmorBase/page/pageFrame.h"
#include "kelpmorBase/page/reUse.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/shell/cleanGo.h"
#include "platform/Files.h"
#include "platform/ImageCache.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "kelpmorBase/animation/aniTouchData.h"

namespace fablorin::pageCurl_main {

CoverCurlState& coverCurlState(Hub& hub) { return hub.moduleStates.ensure<CoverCurlState>(); }

namespace {

using Phase = engine::TouchEvent::Phase;
constexpr const char* kWho = "pageCurl_main";
constexpr double kTickMs = 10;
constexpr const char* kGuide = "pageCurl_guideID";
constexpr const char* kAutoMove = "pageCurl_auto_moveID";
constexpr const char* kHoldTime = "holdTimeCheckID";

void say(const std::string& message) { engine::logLine(kWho, message); }

void show(const engine::NodePtr& n, bool on) {
    if (n) n->isVisible = on;
}

void putMask(Hub& hub, engine::Group& layer) {
    // The mask comes with the app, not with the content.
    const std::string path = hub.rt.files().path("imgAdd/mask.png", engine::Folder::Resource);
    int w = 0, h = 0;
    // A mask that is absent or whose size cannot be read leaves the layer unmasked, and the page
    // is built all the same.
    if (!engine::fileExistsOnDisk(path) || !engine::ImageCache::instance().size(path, w, h)) {
        say("no mask " + path);
        return;
    }
    layer.setMask(path, static_cast<float>(w), static_cast<float>(h));
    layer.mask->x = kW / 2;
    layer.mask->y = kH / 2;
}

std::shared_ptr<engine::Image> pagePicture(Hub& hub, engine::Group& layer, int page) {
    auto img = engine::newImageRect(&layer, contentPath(hub, "images/p" + std::to_string(page) + "_pagein.png"), kW, kH);
    img->x = kW / 2, img->y = kH / 2;
    img->name = "items_01_01";
    return img;
}

// A strip or rectangle whose left corners sit `shift` right and right corners `shift` left: mirrored.
void mirror(engine::Shape& s, float shift) {
    // A full mirror needs a shift equal to the width, which swaps the left and right edges: the
    // strip 50 wide passes 50, the white sheet kW wide passes kW.
    s.path.x1 = s.path.x2 = shift;
    s.path.x3 = s.path.x4 = -shift;
}

// The controller's sounds are the app's own.
std::string appSound(Hub& hub, const std::string& file) { return hub.rt.files().path(file, engine::Folder::Resource); }

// The hub's operation of an interface sound, by its name.
Op<void()>& hubSound(Hub& hub, const std::string& name) {
    if (name == "slide_sound") return hub.ops.slide_sound;
    if (name == "pageTurn_sound") return hub.ops.pageTurn_sound;
    if (name == "alertShow_sound") return hub.ops.alertShow_sound;
    // Any other name falls to click_sound, so a new entry in sounds() needs its own branch here,
    // or move would put it in place of the click.
    return hub.ops.click_sound;
}

}  // namespace

// Each sound has a channel of its own, so play can stop and restart one without cutting off the
// others.
const std::map<std::string, Sound>& sounds() {
    static const std::map<std::string, Sound> table = {
        {"slide_sound", {"effect/slide.mp3", 22}},
        {"pageTurn_sound", {"effect/pageTurn.mp3", 23}},
        {"click_sound", {"effect/ui_open.mp3", 24}},
        {"alertShow_sound", {"effect/alertShow.mp3", 25}},
    };
    return table;
}

void Controller::play(const std::string& name) const {
    const auto it = sounds().find(name);
    if (it == sounds().end() || !hub->services.soundPlayer) return;
    hub->services.soundPlayer->stop(it->second.channel);
    hub->services.soundPlayer->play(it->second.channel, appSound(*hub, it->second.file), 0, std::nullopt, 100);
    say(name + " on channel " + std::to_string(it->second.channel));
}

void Controller::touchBack() {
    hub->reading.touchAvail = true;
    show(layers.controls, true);
}

void Controller::pauseAutoMove(bool paused) {
    const engine::TimerHandle t = hub->timerStash.get(kAutoMove);
    if (paused) hub->rt.timers().pause(t);
    else hub->rt.timers().resume(t);
}

void Controller::pauseGuide(bool paused) {
    const engine::TimerHandle t = hub->timerStash.get(kGuide);
    if (paused) hub->rt.timers().pause(t);
    else hub->rt.timers().resume(t);
}

void Controller::autoTurn() {
    const auto it = pageMoves.find(hub->reading.curPage);
    // The jump comes first: in the Auto style it beats a prepared turn. It alone has pageGap
    // added, so a jump of 5 with a gap of 10 goes to page 15.
    if (it != pageMoves.end() && it->second.jump && hub->reading.readStyle == ReadStyle::Auto) {
        const int page = *it->second.jump + hub->reading.pageGap;
        cleanGo(*hub, page, page);
        return;
    }
    // A swipe's prepared turn goes to its page; anything else is the hub's own page turn.
    if (prepared) {
        // Copied and cleared before cleanGo, so that a later call cannot go to the same page
        // again.
        const int page = *prepared;
        prepared.reset();
        cleanGo(*hub, page, page);
        return;
    }
    touchBack();
    if (autoTurnBefore) autoTurnBefore();
}

void Controller::change_pic(int frontPage, int backPage) {
    if (!backPictures.items.empty()) reUse::reUseItems(*hub, backPictures.items.front(), backPictures, "1", backPage);
    if (!frontPictures.items.empty())
        reUse::reUseItems(*hub, frontPictures.items.front(), frontPictures, "1", frontPage);
}

void Controller::coverScale_check(const std::string& way) {
    engine::Group& cover = *layers.cover;
    if (way == "next") {
        // When the coming page has steps, the cover takes double size and the first place in
        // data_convert, so that page shows up already enlarged. The test for empty lists guards
        // the calls of front().
        const auto it = pageMoves.find(hub->reading.curPage + 1);
        if (it != pageMoves.end() && !it->second.data.empty() && !it->second.data_convert.empty()) {
            cover.xScale = cover.yScale = 2;
            cover.x = it->second.data_convert.front().x;
            cover.y = it->second.data_convert.front().y;
        } else {
            cover.xScale = cover.yScale = 1;
            cover.x = cover.y = 0;
        }
        return;
    }
    for (engine::Group* g : {layers.cover.get(), layers.front.get()}) {
        g->xScale = g->yScale = 1;
        g->x = g->y = 0;
    }
}

namespace {
// The two pages of a forward turn.
std::pair<int, int> nextTargets(const Hub& hub, const std::map<int, PageMove>& moves) {
    // Page 6 gives 7 and 8; in the Auto style a jump to 12 gives 12 and 13. The second number may
    // pass allPage, as the callers check the first alone.
    const auto it = moves.find(hub.reading.curPage);
    if (hub.reading.readStyle == ReadStyle::Auto && it != moves.end() && it->second.jump)
        return {*it->second.jump, *it->second.jump + 1};
    return {hub.reading.curPage + 1, hub.reading.curPage + 2};
}
}  // namespace

void Controller::ready_next() {
    show(layers.shadow, true);
    show(layers.front, true);
    hub->reading.autoTurnWay = "next";
    if (recordClose) recordClose();
    const auto [first, second] = nextTargets(*hub, pageMoves);
    if (first > hub->reading.allPage) {
        say("no page after the last");
        hub->reading.touchAvail = true;
        return;
    }
    direction = "next";
    offsetBase = 0;
    prepared = first;
    change_pic(hub->reading.curPage, first);
    coverScale_check("next");
}

void Controller::ready_prev() {
    show(layers.front, false);
    hub->reading.autoTurnWay = "prev";
    if (recordClose) recordClose();
    if (hub->reading.curPage - 1 == 0) {
        say("no page before the first");
        return;
    }
    direction = "prev";
    // A backward turn starts with the sheet fully turned away, so the drag is counted from -kW
    // instead of 0.
    offsetBase = -kW;
    prepared = hub->reading.curPage - 1;
    // The front gets the page before and the back the present one. That is already the pair to
    // show after the turn, so go_prev leaves the pictures alone unless coverBack_page is set.
    change_pic(hub->reading.curPage - 1, hub->reading.curPage);
    pageCurl_act(-kW);
    coverScale_check("prev");
}

void Controller::go_next() {
    const auto [first, second] = nextTargets(*hub, pageMoves);
    if (first > hub->reading.allPage) {
        say("no page after the last");
        pauseAutoMove(true);
        coverCurlState(*hub).reLoad = false;
        touchBack();
        return;
    }
    pageCurl_act(0);
    // The offset is still past the end of the curl, so a timer left running would call go_next
    // again at its next tick.
    pauseAutoMove(true);
    // coverBack_page holds for one turn: its two pages take the place of the computed ones, then
    // the flag drops.
    if (coverCurlState(*hub).coverBack_page) {
        change_pic(coverCurlState(*hub).coverPage, coverCurlState(*hub).backPage);
        coverCurlState(*hub).coverBack_page = false;
    } else {
        change_pic(first, second);
    }
    coverCurlState(*hub).reLoad = false;
    show(layers.shadow, false);
    if (hub->ops.show) hub->ops.show();
    touchBack();
    if (first != hub->reading.allPage) {
        if (hub->reading.readStyle != ReadStyle::Auto) pauseGuide(false);
        coverCurlState(*hub).waitToShowNext = 0;
    }
}

void Controller::go_prev() {
    pauseAutoMove(true);
    if (hub->reading.curPage - 1 == 0) {
        say("no page before the first");
        hub->reading.touchAvail = true;
        coverCurlState(*hub).reLoad = false;
        return;
    }
    if (coverCurlState(*hub).coverBack_page) {
        change_pic(3, 4);
        coverCurlState(*hub).coverBack_page = false;
    }
    coverCurlState(*hub).reLoad = false;
    if (hub->ops.show) hub->ops.show();
    touchBack();
    pauseGuide(false);
}

void Controller::pageCurl_auto_check(const engine::TouchEvent& e) {
    const float dx = e.x - e.xStart;
    const float turn = static_cast<float>(hub->narration.pageTurnAvail);
    // The two ends of the book are tested first and return, so nothing below starts a turn past
    // them.
    if (hub->reading.curPage == hub->reading.allPage && direction == "next" && std::fabs(dx) > turn) {
        say("the last page: the end-of-book question");
        // The question's popup takes the touches while it is up; its cancel gives none back.
        touchBack();
        if (hub->services.ui) hub->services.ui->close_cont();
        return;
    }
    if (hub->reading.curPage == hub->book.getGap(hub->reading.shelveNum - 1) + 1 && direction == "prev") {
        say("the first page of the book");
        touchBack();
        return;
    }
    if (std::fabs(dx) > turn) {
        returning = false;
    } else {
        if (hub->ops.show) hub->ops.show();
        show(layers.controls, true);
    }
    if (std::fabs(dx) < turn) {
        say("moved " + std::to_string(dx) + ": no turn");
        if (hub->ops.show) hub->ops.show();
        touchBack();
        return;
    }
    if (coverCurlState(*hub).holdMovedPageTurn) {
        // Cleared first, so that an empty prepared after ready_next or ready_prev can only mean a
        // refusal.
        prepared.reset();
        if (direction == "next") ready_next();
        else if (direction == "prev") ready_prev();
        if (!prepared) touchBack();  // refused: there is no page that way
        else if (hub->ops.autoTurn) {
            // The removal function set in move reassigns hub.ops.autoTurn, so the call runs on a
            // copy that outlives such a change.
            auto turnNow = hub->ops.autoTurn;
            turnNow();
        }
        return;
    }
    // The timer carries on from where the finger let go: a forward drag of -200 starts at -200, a
    // backward one of 200 at -kW + 200.
    offset = dx + offsetBase;
    pauseAutoMove(false);
}

void Controller::turnAway(const std::string& way) {
    havePageMove = false;
    hub->reading.autoTurnWay = way;
    direction = way;
    // If ready_next or ready_prev refuses, prepared stays empty and autoTurn falls back to the
    // hub's own turn, unless a jump applies.
    prepared.reset();
    if (way == "next") ready_next();
    else ready_prev();
    autoTurn();
}

void Controller::pageCurl_auto_move() {
    // Forward runs toward -kW and backward toward 0; a return runs the opposite way at a tenth of
    // the speed. With stepPerTick 20 a forward offset of -200 becomes -220, or -198 when
    // returning. Without a direction the offset stands still.
    const float sign = direction == "next" ? 1.f : direction == "prev" ? -1.f : 0.f;
    offset += returning ? sign * stepPerTick / 10 : -sign * stepPerTick;
    // The curl counts as finished coverOutGap short of either end. When returning, reaching an end
    // turns no page: it stops the timer and gives the touch back.
    if (offset < -kW + static_cast<float>(coverCurlState(*hub).coverOutGap)) {
        if (!returning) go_next();
        else {
            hub->reading.touchAvail = true;
            pauseAutoMove(true);
        }
        return;
    }
    if (offset > -static_cast<float>(coverCurlState(*hub).coverOutGap)) {
        if (!returning) go_prev();
        else {
            hub->reading.touchAvail = true;
            pauseAutoMove(true);
        }
        return;
    }
    pageCurl_act(offset);
}

void Controller::pageCurl_guide() {
    // The count stops at actToShowNext, so it cannot grow without end while the timer runs;
    // go_next sets it to 0 again.
    if (coverCurlState(*hub).waitToShowNext < coverCurlState(*hub).actToShowNext) ++coverCurlState(*hub).waitToShowNext;
}

void Controller::beganAct(const engine::TouchEvent&) {
    show(layers.guide, false);
    // Both timers rest during a drag: pageCurl_auto_check wakes the curl, and go_next or go_prev
    // the guide.
    pauseAutoMove(true);
    pauseGuide(true);
    wayCheck = 0;
    wayCheckDone = false;
}

void Controller::movedAct(const engine::TouchEvent& e) {
    const float dx = e.x - e.xStart;
    if (++wayCheck < 2) return;  // the first move of a drag tells nothing
    if (std::fabs(dx) > static_cast<float>(hub->narration.pageTurnAvail - 5)) show(layers.controls, false);
    if (!wayCheckDone) {
        if (dx < 0) direction = "next";
        else if (dx > 0) direction = "prev";
        // The second move fixes the direction for the whole touch; a dx of exactly 0 keeps the one
        // from before.
        wayCheckDone = true;
        reverseCheck = 0;
        reverseCheckWith = e.x;
        return;
    }
    // Every third move is held against the x of three moves ago, so a single jitter passes. In a
    // forward drag with 570 remembered, a third move at 575 counts as turning back.
    if (++reverseCheck > 2) {
        reverseCheck = 0;
        if ((direction == "next" && e.x > reverseCheckWith) || (direction == "prev" && e.x < reverseCheckWith)) {
            say("the drag turned back: let go");
            // Focus goes off before endedAct, so the finger's real release finds no focus and does
            // not end the drag a second time.
            area->ensureExt<TouchFocus>().isFocus = false;
            endedAct(e);
        }
        reverseCheckWith = e.x;
    }
}

void Controller::endedAct(const engine::TouchEvent& e) {
    // Touch is off while the page turns, or a second touch could begin in the middle of it; the
    // paths that finish the curl or refuse the turn give it back.
    hub->reading.touchAvail = false;
    if (hub->reading.curPage != 1) pageCurl_auto_check(e);
    else touchBack();  // nothing turns here: touch stays on
}

bool Controller::listener(const engine::TouchEvent& e) {
    AniTouchState& dTouch = area->ensureExt<AniTouchState>();
    TouchFocus& dFocus = area->ensureExt<TouchFocus>();
    if (!hub->reading.touchAvail || hub->reading.autoRead_rock) {
        say("touch is off");
        return true;
    }
    switch (e.phase) {
        case Phase::Began: {
            hub->aniTouch_holdTime = 0;
            const double now = hub->rt.now();
            bool pass = true;
            // gotDelay moves on for an accepted touch alone, so refused ones do not prolong the
            // wait. After one accepted at 5000 with a delay of 1000, a touch at 5600 is refused
            // and one at 6100 passes.
            if (dTouch.gotDelay) {
                dTouch.rapidGap = now - *dTouch.gotDelay;
                pass = dTouch.rapidGap > dTouch.rapidDelay;
            }
            if (pass) dTouch.gotDelay = now;
            dTouch.rapidCanTouchAgain = pass;
            if (!pass || !dTouch.touchAvail) {
                say("cannot touch this button now " + std::to_string(dTouch.rapidGap));
                return true;
            }
            if (!havePageMove) beganAct(e);
            hub->rt.input().setFocus(area, e.id);
            dFocus.isFocus = true;
            break;
        }
        case Phase::Moved:
            if (dFocus.isFocus && !havePageMove) movedAct(e);
            break;
        case Phase::Ended:
        case Phase::Cancelled: {
            if (!dFocus.isFocus) break;
            const float dx = e.x - e.xStart;
            const float turn = static_cast<float>(hub->narration.pageTurnAvail);
            if (std::fabs(dx) > 10) {
                if (hub->ops.autoPlay_reset_timer) hub->ops.autoPlay_reset_timer();
                hub->narration.autoPlayBox_order = 1;
            }
            say("hold " + std::to_string(hub->aniTouch_holdTime));
            if (!havePageMove) {
                endedAct(e);
            } else if (dx < 0 && std::fabs(dx) > turn) {
                // count is asked first because operator[] would add an empty record for the page.
                PageMove* record = pageMoves.count(hub->reading.curPage) ? &pageMoves[hub->reading.curPage] : nullptr;
                // The chain stops before ++step when the page has no record or was not reached
                // from a lower page. With two entries and step at 0, two swipes run data[0] and
                // data[1]; the third makes step 3 and turns the page.
                const bool stepsLeft = record && hub->reading.whereFrom < hub->reading.curPage &&
                                       ++record->step <= static_cast<int>(record->data.size());
                if (stepsLeft) {
                    if (auto& step = record->data[static_cast<std::size_t>(record->step - 1)]) step();
                } else {
                    say("call next page");
                    turnAway("next");
                }
            } else if (dx > 0 && std::fabs(dx) > turn) {
                turnAway("prev");
            } else {
                say("moved " + std::to_string(dx));
            }
            hub->rt.input().releaseFocus(e.id);
            dFocus.isFocus = false;
            break;
        }
    }
    return true;
}

std::shared_ptr<Controller> move(Hub& hub, int N, const Layers& layers) {
    auto c = std::make_shared<Controller>();
    c->hub = &hub;
    c->layers = layers;

    c->backPicture = pagePicture(hub, *layers.cover, 2);
    c->backPictures.items = {c->backPicture};
    c->backPictures.thisG = layers.cover;
    c->area = engine::newRect(layers.cover.get(), kW / 2, kH / 2, 2 * kW, 2 * kH);
    c->area->name = "rebArea";
    c->area->isVisible = false;  // it only takes touches
    c->area->isHitTestable = true;
    AniTouchState& ad = c->area->ensureExt<AniTouchState>();
    ad.haveAni = true;
    ad.rapidDelay = 1000;
    c->frontPicture = pagePicture(hub, *layers.front, 1);
    c->frontPictures.items = {c->frontPicture};
    c->frontPictures.thisG = layers.front;

    const std::string shadowFile = contentPath(hub, "imgAdd/shadow.png");
    auto strip1 = engine::newImageRect(layers.shadow.get(), shadowFile, 50, kH);
    strip1->x = kW + 20, strip1->y = kH / 2;
    strip1->isVisible = false;
    auto strip2 = engine::newImageRect(layers.shadow.get(), shadowFile, 50, kH);
    strip2->x = kW - 30, strip2->y = kH / 2;
    mirror(*strip2, 50);
    auto white = engine::newRect(layers.back.get(), kW / 2 + kW, kH / 2, kW, kH);
    white->setFillColor(1, 1, 1);
    white->name = "items_01_01";
    mirror(*white, kW);
    putMask(hub, *layers.shadow);
    putMask(hub, *layers.masked);

    // The controller's operations stand in for the hub's while its page is shown.
    std::weak_ptr<Controller> weak = c;
    // Saved before it is overwritten below: autoTurn falls back on it, and the removal function
    // puts it back.
    c->autoTurnBefore = hub.ops.autoTurn.function();
    hub.ops.autoTurn = [weak] {
        if (auto s = weak.lock()) s->autoTurn();
    };
    for (const auto& [name, sound] : sounds()) {
        Op<void()>& op = hubSound(hub, name);
        c->soundsBefore[name] = op.function();
        op = [weak, name = name] {
            if (auto s = weak.lock()) s->play(name);
        };
        // Loaded now, so the first play does not wait for the file.
        if (hub.services.soundPlayer && !hub.services.soundPlayer->preload(appSound(hub, sound.file)))
            say("cannot load " + sound.file);
    }
    // Of the callbacks set here this one alone holds the controller strongly, so the controller
    // lives as long as this entry even if the caller drops the returned pointer. Running it hands
    // the hub back the operations that move saved.
    hub.removeBox[N]["pageCurl_main"] = [&hub, c] {
        hub.ops.autoTurn = c->autoTurnBefore;
        for (const auto& [name, before] : c->soundsBefore) hubSound(hub, name) = before;
        hub.reading.touchAvail = true;
    };

    // The controller owns area and area owns this listener, so a strong pointer here would form a
    // cycle.
    c->area->addTouchListener([weak](const engine::TouchEvent& e) {
        auto s = weak.lock();
        return s ? s->listener(e) : true;
    });

    // Page timers, bound to the touch area: they end with the page.
    engine::Timers& timers = hub.rt.timers();
    // The guide and curl timers are made now but paused at once, so that pauseGuide and
    // pauseAutoMove find them in the stash from the first touch on.
    hub.timerStash.put(kGuide, timers.every(kTickMs, [weak] {
        if (auto s = weak.lock()) s->pageCurl_guide();
    }, 0, c->area));
    timers.pause(hub.timerStash.get(kGuide));
    hub.timerStash.put(kAutoMove, timers.every(kTickMs, [weak] {
        if (auto s = weak.lock()) s->pageCurl_auto_move();
    }, 0, c->area));
    timers.pause(hub.timerStash.get(kAutoMove));
    // Counts ticks of 10 ms without a pause; listener sets it to 0 when a touch begins, so 50 at
    // the release means about half a second held.
    hub.timerStash.put(kHoldTime, timers.every(kTickMs, [&hub] { ++hub.aniTouch_holdTime; }, 0, c->area));
    return c;
}

}  // namespace fablorin::pageCurl_main
