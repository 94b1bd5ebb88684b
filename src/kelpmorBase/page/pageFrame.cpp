/*
 * Prepares a page as it is entered and turns pages on a swipe. Preparation records the page as
 * current, updates overlay, music and back key, then stacks the page's groups into layers and
 * starts a masked reveal of the page. The reveal's direction and picture come from comparing the
 * page with hub.reading.whereFrom, which must still name the page being left. Touches are off from
 * the start of preparation until a timer set by the reveal turns them on again; after that the
 * catcher in the bottom layer handles swipes.
 */
#include "kelpmorBase/page/pageFrame.h"

#include <cmath>
#include <functional>
#include <memory>

#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/shell/cleanGo.h"
#include "kelpmorBase/shell/useJson.h"
#include "platform/ImageCache.h"
#include "platform/Log.h"

namespace fablorin {

namespace {

using Phase = engine::TouchEvent::Phase;
using Json = useJson::Json;

constexpr int kCurlSteps = 10;
constexpr double kCurlTickMs = 10;
constexpr float kShadowWidth = 50;
// Ten steps of 133 px make 1330 px, the page width plus the shadow, so the shadow also leaves the
// page.
constexpr float kStepWidth = (1280 + kShadowWidth) / kCurlSteps;  // 133
// Longer than the ten 10 ms reveal ticks, so touches come back after the reveal's nominal end.
constexpr double kTouchBackMs = 17 * kCurlSteps;                // 170
constexpr float kPictureW = 1280, kPictureH = 800;  // the page picture the reveal shows
constexpr float kStopGap = 10;  // px of sideways travel that stop the reading
constexpr const char* kMusic = "effect/backgroundMusic_main.mp3";

void say(const std::string& message) { engine::logLine("prepare_common_2", message); }

std::string revealMaskPath(Hub& hub) { return contentPath(hub, "imgAdd/mask.png"); }

bool levelOne(const Hub& hub) { return hub.reading.shelveNum >= 37 && hub.reading.shelveNum <= 40; }
// With curPage 45 and pageGap 40 this is page 5 of the book.
int pageInBook(const Hub& hub) { return hub.reading.curPage - hub.reading.pageGap; }

std::string textLanguage(const Json& settings) {
    if (settings.contains("text") && settings["text"].is_string()) return settings["text"].get<std::string>();
    return "en";
}

// The book read mark at the open book's shelf position, written only when not yet set.
void markRead(Hub& hub, const Json& settings) {
    // Four slots per step of findBookNum_1, both numbers counted from 1: 3 and 2 give slot 10,
    // array index 9.
    const int slot = 4 * (hub.reading.findBookNum_1 - 1) + hub.reading.findBookNum_2;
    if (!settings.contains("read_all") || !settings["read_all"].is_array() || slot < 1 ||
        slot > static_cast<int>(settings["read_all"].size())) {
        say("no read_all entry " + std::to_string(slot));
        return;
    }
    // Works on a copy because settings is const and the array is written back as a whole.
    Json marks = settings["read_all"];
    if (marks[slot - 1] == 1) return;
    marks[slot - 1] = 1;
    useJson::put(hub, "read_all", marks);
}

// Modes run from 1 to 3. Any other number, such as the 0 used for a reading style without an
// entry, and any unknown language give an empty name.
std::string modeName(const services::OverlayUi& ui, int mode, const std::string& lan) {
    if (mode < 1 || mode > 3) return "";
    const auto& names = ui.readStyle_names[mode - 1];
    auto it = names.find(lan);
    return it == names.end() ? "" : it->second;
}

std::string lookup(const std::map<std::string, std::string>& table, const std::string& key) {
    auto it = table.find(key);
    return it == table.end() ? "" : it->second;
}

// The bar's labels: the page label hidden on the home page; with the bar up,
// shown at full alpha on book pages, the title label too past page 3.
void barLabels(services::OverlayUi& ui, int N, int k) {
    if (ui.push_page) ui.push_page->isVisible = N != 1;
    if (ui.group_bar.upDown != services::BarPlace::Up || N == 1) return;
    if (ui.push_page) ui.push_page->alpha = 1;
    if (ui.push_line) ui.push_line->alpha = 1;
    if (k > 3 && ui.push_readStyle) ui.push_readStyle->alpha = 1;
}

// Each mode button's label in the text language, starting 10 px right of the button.
void modeLabels(services::OverlayUi& ui, const std::string& lan) {
    for (int i = 1; i <= 3; ++i) {
        auto& mode = ui.readStyle[i - 1];
        if (!mode.button || !mode.name) continue;
        // The text is set first because the measured width below depends on it.
        mode.name->setText(modeName(ui, i, lan));
        const float buttonWidth = mode.button->localBox().width() * std::fabs(mode.button->xScale);
        // The label is placed by its centre: a button at 200 that is 60 wide and a label 80 wide
        // give 280, so the label starts at 240, 10 px past the button's edge at 230.
        mode.name->x = mode.button->x + mode.name->measuredWidth() / 2 + buttonWidth / 2 + 10;
    }
}

// "<before> k / L <after> ( <mode> )" and the open book's title.
void pageAndTitle(Hub& hub, services::OverlayUi& ui, int k, int L, const std::string& lan) {
    if (ui.push_page) {
        auto it = hub.overlay.readStyleNum.find(hub.reading.readStyle);
        const int mode = it == hub.overlay.readStyleNum.end() ? 0 : it->second;
        ui.push_page->setText(lookup(hub.overlay.page_lan, lan + "_1") + " " + std::to_string(k) + " / " +
                              std::to_string(L) + " " + lookup(hub.overlay.page_lan, lan + "_2") + " ( " +
                              modeName(ui, mode, lan) + " )");
    }
    if (ui.push_readStyle) {
        // Two lookups, both counted from 1: the shelf position selects an entry of book_order, and
        // that entry selects the name. Position 6 holding 9 reads the ninth name. A miss in either
        // leaves the title empty.
        const int position = 4 * (hub.reading.findBookNum_1 - 1) + hub.reading.findBookNum_2;
        std::string title;
        auto names = ui.book_names.find(lan);
        if (position >= 1 && position <= static_cast<int>(ui.book_order.size()) && names != ui.book_names.end()) {
            const int index = ui.book_order[position - 1];
            if (index >= 1 && index <= static_cast<int>(names->second.size())) title = names->second[index - 1];
        }
        ui.push_readStyle->setText(title);
        ui.push_readStyle->isVisible = true;
    }
}

// Music on the home page and a book's first three pages: each visit starts it
// anew on channel 1, fading in.
void backgroundMusic(Hub& hub, int N, int k) {
    services::SoundPlayer* sound = hub.services.soundPlayer.get();
    if (!sound) return;
    const bool playing = sound->isChannelPlaying(kMusicChannel);
    if (N == 1 || (k >= 1 && k <= 3)) {
        const std::string path = contentPath(hub, kMusic);
        if (!sound->play(kMusicChannel, path, -1, hub.app.backgroundVolume, 500)) say("no music " + path);
    } else if (playing) {
        // Past page 3 only this channel is stopped, and only if something plays on it.
        sound->stop(kMusicChannel);
    }
}

// Uses services.ui without a test, so call it only where the overlay is known to exist, as
// prepare_common_2 does.
void hidePanels(Hub& hub, int k) {
    services::OverlayUi& ui = *hub.services.ui;
    auto hide = [](const std::shared_ptr<engine::Group>& g) {
        if (g) g->isVisible = false;
    };
    // In a level-1 book past page 2 both panels go; in other books they are left as they are
    // there. On pages 1 and 2, and in Auto mode, only recin_g_2 is hidden.
    if (k > 2 && hub.reading.readStyle != ReadStyle::Auto) {
        if (levelOne(hub)) {
            hide(ui.recin_g_2);
            hide(ui.voiceAndText_g);
        }
    } else {
        hide(ui.recin_g_2);
    }
}

// The back key's action on a book page: the leave-book question.
std::function<void()> askToLeave(Hub& hub) {
    // The overlay is looked up when the key is used, so the action can be installed before the
    // overlay exists.
    return [&hub] {
        if (hub.services.ui) hub.services.ui->first_cont();
    };
}

void levelOneNotice(Hub& hub) {
    hub.overlay.pop_style = "alert_level_1";
    useJson::put(hub, "voice", "en");
    useJson::put(hub, "text", "en");
    if (!hub.services.pop) {
        say("no popup service for alert_level_1");
        // With no popup there is no button to wait for, so the turn happens at once.
        commonFuncs::turnPage(hub, "next");
        return;
    }
    // Both actions are set before the popup is shown, so its buttons find the ones meant for this
    // notice.
    hub.ops.pop_act = [&hub] {
        Hub& h = hub;  // hiding the popup may replace this very function
        if (h.services.pop) h.services.pop->pop_hide();
        commonFuncs::turnPage(h, "next");
    };
    hub.ops.pop_cancel_act = [&hub] {
        if (hub.services.pop) hub.services.pop->pop_hide();
    };
    hub.services.pop->pop_say_ok();
}

// The catcher's release: past 10 px it stops the reading, past 25 px it turns
// the page, but asks at the book's ends and on a level-1 book's third page.
void swipeEnded(Hub& hub, float dx) {
    const int k = pageInBook(hub);
    // The two limits are tested separately: with a turn limit of 25, a swipe of -18 px stops the
    // reading but stays on the page.
    if (std::fabs(dx) > kStopGap) {
        if (services::NarrationPlayer* narration = hub.services.narration.get()) {
            narration->autoPlay_reset_timer();
            narration->rec_play_reset();
            // A retell still waiting for its first row keeps waiting.
            if (hub.reading.retellTheStory > 0) narration->retellTheStory_reset();
        }
        hub.narration.autoPlayBox_order = 1;
    }
    // A swipe of exactly the limit turns no page here, while goPage accepts it.
    if (std::fabs(dx) <= hub.narration.pageTurnAvail) return;
    if (dx < 0) {
        if (hub.reading.curPage == hub.reading.allPage) {
            if (hub.services.ui) hub.services.ui->close_cont();
            return;
        }
        if (levelOne(hub)) {
            // Leaving a page forwards in a level-1 book changes By to To, and the other sound is
            // stopped first. This happens before the page 3 test, so it holds even if the notice
            // is then cancelled.
            if (hub.reading.readStyle == ReadStyle::By) {
                if (hub.services.narration) hub.services.narration->autoPlay_part_anotherSound_stop();
                hub.reading.readStyle = ReadStyle::To;
            }
            if (k == 3) {
                levelOneNotice(hub);
                // The turn is left to the notice's own action.
                return;
            }
        }
        commonFuncs::turnPage(hub, "next");
        return;
    }
    if (k == 1) {
        // The back key asks the question again once it is up; its next release cancels.
        if (hub.services.ui) hub.services.ui->first_cont();
        hub.ops.onKeyEvent_act = askToLeave(hub);
        return;
    }
    commonFuncs::turnPage(hub, "prev");
}

// The swipe turn of a swipe that starts on a sentence: from 25 px sideways on,
// with none of the catcher's checks. True when the page turned.
bool goPage(Hub& hub, const engine::TouchEvent& e) {
    const float dx = e.x - e.xStart;
    if (std::fabs(dx) < hub.narration.pageTurnAvail) {
        engine::logLine("goPage", "a swipe of " + std::to_string(static_cast<int>(std::lround(dx))) +
                                      " px turns no page");
        return false;
    }
    commonFuncs::turnPage(hub, dx < 0 ? "next" : "prev");
    return true;
}

// The swipe catcher's listener: consumes every event.
bool bookCover_rubIn_cont(Hub& hub, const engine::TouchEvent& e) {
    if (!e.target) return true;
    engine::Input& input = hub.rt.input();
    // Only a touch that took the focus at its press may turn a page; the end of any other one is
    // consumed without effect.
    const bool focused = input.focus(e.id) == e.target;
    const bool ends = e.phase == Phase::Ended || e.phase == Phase::Cancelled;
    // The focus is given up even while swipes are off. A touch that began before they were
    // switched off would otherwise keep it after its end.
    if (hub.reading.curPage == 1 || !hub.reading.touchAvail || hub.reading.autoRead_rock) {
        if (ends && focused) input.releaseFocus(e.id);
        return true;
    }
    if (e.phase == Phase::Began) {
        input.setFocus(e.target->shared_from_this(), e.id);
        return true;
    }
    if (!ends || !focused) return true;
    // Released before the swipe is acted on, so the focus is gone whichever way swipeEnded
    // returns.
    input.releaseFocus(e.id);
    swipeEnded(hub, e.x - e.xStart);
    return true;
}

// The page whose picture the reveal of page N shows, for the direction of the turn; 0 for none.
int neighbourPage(const Hub& hub, int N, const std::string& direction) {
    // Going back from 8 to 7 shows page 8, which is N + 1. On the way home the jump can be longer,
    // so whereFrom is used instead. Going forward from 6 to 7 shows page 6, but after the home
    // page it shows page 1.
    if (direction == "prev") return hub.reading.towardHome ? hub.reading.whereFrom : N + 1;
    if (direction == "next") return hub.reading.whereFrom == 1 ? 1 : N - 1;
    return 0;
}

std::string neighbourPicture(const Hub& hub, int page) {
    return page ? contentPath(hub, "images/p" + std::to_string(page) + "_pagein.png") : "";
}

// The direction page N is revealed from; empty for none (a book's first page, the home page).
std::string revealDirection(const Hub& hub, int N) {
    const int k = N - hub.reading.pageGap;
    // Tested first, so reloading a book's first page still counts as a reload and not as a page
    // without a reveal.
    if (hub.reading.whereFrom == hub.book.reLoad_page) return "reLoad";
    if (k == 1 || N == 1) return "";
    if (N < hub.reading.whereFrom) return "prev";
    if (hub.reading.whereFrom < N) return "next";
    return "";
}

void pageCurl(Hub& hub, PageVars& vars, const std::string& direction) {
    std::shared_ptr<engine::Group> masked;
    if (direction == "prev") masked = vars.bookCover_middle;
    else if (direction == "next") masked = vars.bookCover_top;
    // Weak pointers let the layers go while the timer still runs; the tick then returns without
    // doing anything.
    std::weak_ptr<engine::Group> layer = masked, curl = vars.bookCover_curl;
    // Going back, the mask moves right from -640 and uncovers the page; going forward, it moves
    // left from 640 and takes the old picture away.
    const float step = direction == "prev" ? kStepWidth : -kStepWidth;
    // Shared, so every copy of the tick function counts on the same number.
    auto ticks = std::make_shared<int>(0);
    auto tick = [layer, curl, step, ticks, direction] {
        auto g = layer.lock();
        if (!g || !g->mask) return;
        g->mask->x += step;
        // The shadow is anchored at its right edge, so that edge sits half a page width right of
        // the mask's centre. On the first tick back the mask goes from -640 to -507 and the
        // shadow's edge to 133.
        if (auto c = curl.lock()) c->x = g->mask->x + 640;
        // The page shows whole once the reveal is over.
        if (++*ticks == kCurlSteps && direction == "prev") g->mask.reset();
    };
    const engine::NodePtr bound = vars.bookCover_rubIn;
    engine::Timers& timers = hub.rt.timers();
    hub.timerStash.put("pageCurlInID", timers.every(kCurlTickMs, tick, kCurlSteps, bound));
    // Set for every direction, even when there is no mask to move. Without it touchAvail would
    // stay false after prepare_common_2 and the page would take no swipes.
    hub.timerStash.put("pageCurlInAfterID", timers.after(kTouchBackMs, [&hub] { hub.reading.touchAvail = true; }, bound));
}

void buildLayers(Hub& hub, PageVars& vars, PageFuncs& funcs, int N, engine::Group& sceneGroup,
                 PageObjects& pageObjects, const std::string& direction) {
    auto shadow = engine::newImageRect(nullptr, contentPath(hub, "imgAdd/shadow_reverse.png"), kShadowWidth, 800);
    shadow->name = "bookCover_curlIn";
    shadow->anchorX = 1;
    shadow->y = 400;
    vars.bookCover_curlIn = shadow;

    auto pageIn = pageObjects.find("pageIn");
    if (pageIn != pageObjects.end() && pageIn->second && vars.g_items) vars.g_items->insert(0, pageIn->second);
    else say("no pageIn on page " + std::to_string(N));

    auto layer = [](const char* name) {
        auto g = engine::newGroup();
        g->name = name;
        return g;
    };
    vars.bookCover_rub = layer("bookCover_rub");
    vars.bookCover_bottom = layer("bookCover_bottom");
    vars.bookCover_middle = layer("bookCover_middle");
    vars.bookCover_curl = layer("bookCover_curl");
    vars.bookCover_top = layer("bookCover_top");
    vars.bookCover_rubIn = engine::newRect(vars.bookCover_rub.get(), 640, 400, 1280, 800);
    vars.bookCover_rubIn->name = "bookCover_rubIn";
    vars.bookCover_rubIn->alpha = 0.01f;

    // Has to come before towardHome is cleared on the next line, because neighbourPage reads that
    // flag to choose between whereFrom and N + 1.
    const std::string picture = neighbourPicture(hub, neighbourPage(hub, N, direction));
    if (direction == "prev") hub.reading.towardHome = false;
    if (!picture.empty()) {
        auto img = engine::newImageRect(nullptr, picture, kPictureW, kPictureH);
        img->x = 640;
        img->y = 400;
        // Going back, the old page lies under the new one, which is uncovered over it. Going
        // forward, it lies on top and is masked away.
        if (direction == "prev") {
            img->name = "bookCover_bottomIn";
            vars.bookCover_bottom->insert(img);
            vars.bookCover_bottomIn = img;
        } else {
            img->name = "bookCover_topIn";
            vars.bookCover_top->insert(img);
            vars.bookCover_topIn = img;
        }
    }

    // The order is the stacking order, from the emitters at the back to the text at the front. A
    // missing group is logged and the rest are still inserted.
    for (const auto& g : {vars.g_emitter, vars.g_items, vars.g_pageCurl, vars.g_ui, vars.g_textBox}) {
        if (g) vars.bookCover_middle->insert(g);
        else say("a layer group is missing on page " + std::to_string(N));
    }
    vars.bookCover_curl->insert(shadow);
    // The catcher's layer goes in first and so lies lowest, leaving touches to the page's own
    // objects before it; the shadow goes in last and lies above both pages.
    for (const auto& g : {vars.bookCover_rub, vars.bookCover_bottom, vars.bookCover_middle, vars.bookCover_top,
                          vars.bookCover_curl})
        sceneGroup.insert(g);

    funcs.bookCover_middle_mask = [&hub, &vars, &funcs, direction] {
        std::shared_ptr<engine::Group> masked;
        float maskX = 0;
        if (direction == "prev") {
            masked = vars.bookCover_middle;
            // One page width left of the page's centre, so the page starts out hidden; the forward
            // case starts centred with the old picture in full view.
            maskX = 640 - 1280;
        } else if (direction == "next") {
            masked = vars.bookCover_top;
            maskX = 640;
        }
        if (masked) {
            const std::string path = revealMaskPath(hub);
            int w = 0, h = 0;
            if (engine::fileExistsOnDisk(path) && engine::ImageCache::instance().size(path, w, h)) {
                masked->setMask(path, static_cast<float>(w), static_cast<float>(h));
                // The position can only be set after setMask, which gives the group its mask.
                masked->mask->x = maskX;
                masked->mask->y = 400;
            } else {
                // Without the mask the page is shown at once.
                say("no reveal mask " + path);
                if (vars.bookCover_bottomIn) vars.bookCover_bottomIn->isVisible = false;
                if (vars.bookCover_topIn) vars.bookCover_topIn->isVisible = false;
            }
        }
        // Runs without a mask too, because pageCurl also starts the timer that allows touches
        // again.
        if (funcs.pageCurl) funcs.pageCurl(direction);
    };
    funcs.bookCover_middle_mask();
}

}  // namespace

void controlSound(Hub& hub, int channel, const std::string& file) {
    if (!hub.services.soundPlayer) return;
    // Stopping first lets a quickly repeated sound start over on its channel.
    hub.services.soundPlayer->stop(channel);
    hub.services.soundPlayer->play(channel, contentPath(hub, file), 0, std::nullopt, 100);
}

// Call it while whereFrom and towardHome still describe the coming turn. It derives the path just
// as buildLayers does, so the decoded picture is the one the reveal asks for; once buildLayers has
// cleared towardHome the result can differ.
void loadRevealPicture(Hub& hub, int N) {
    const std::string picture = neighbourPicture(hub, neighbourPage(hub, N, revealDirection(hub, N)));
    if (!picture.empty())  // a missing file starts no decode
        engine::ImageCache::instance().loadFirst(picture, engine::PictureLimit::forShownSize(kPictureW, kPictureH));
}

void prefetchRevealMask(Hub& hub) { engine::ImageCache::instance().prefetch(revealMaskPath(hub), {}, true); }

void pageTurn_sound(Hub& hub) { controlSound(hub, kPageTurnChannel, "effect/pageTurn.mp3"); }

void click_sound(Hub& hub) { controlSound(hub, kClickChannel, "effect/ui_open.mp3"); }

// Apart from prepare_common_2, which is always replaced, an operation that is already set is kept.
// The goPage set here turns nothing and serves until the first page is prepared.
void installPageFrame(Hub& hub) {
    hub.ops.prepare_common_2 = commonFuncs::prepare_common_2;
    if (!hub.ops.goPage) hub.ops.goPage = [](const engine::TouchEvent&) { return false; };
    if (!hub.ops.click_sound) hub.ops.click_sound = [&hub] { click_sound(hub); };
    if (!hub.ops.pageTurn_sound) hub.ops.pageTurn_sound = [&hub] { pageTurn_sound(hub); };
    if (!hub.ops.slide_sound) hub.ops.slide_sound = [&hub] { controlSound(hub, kSlideChannel, "effect/slide.mp3"); };
    if (!hub.ops.alertShow_sound)
        hub.ops.alertShow_sound = [&hub] { controlSound(hub, kAlertChannel, "effect/alertShow.mp3"); };
}

namespace commonFuncs {

// Makes no range check: callers such as swipeEnded test for the book's ends first. Any direction
// other than "next" goes back.
void turnPage(Hub& hub, const std::string& direction) {
    const int target = direction == "next" ? hub.reading.curPage + 1 : hub.reading.curPage - 1;
    cleanGo(hub, target, target);
}

void prepare_common_2(Hub& hub, PageVars& vars, PageFuncs& funcs, int N, engine::Group& sceneGroup,
                      PageObjects& pageObjects) {
    const Json settings = useJson::readAfter(hub, "project", hub.content.projectName);
    const std::string lan = textLanguage(settings);

    // Matches any model name that begins with "iPad".
    if (hub.rt.system().info.model.rfind("iPad", 0) == 0) {
        // For a group at the origin, scaling by 1.2 moves the page centre from (640, 400) to (768,
        // 480); the shift brings it back to (641, 400).
        sceneGroup.xScale = sceneGroup.yScale = 1.2f;
        sceneGroup.x -= 127;
        sceneGroup.y -= 80;
    }
    hub.reading.touchAvail = false;
    // The home page and a reload make no page-turn sound.
    if (N != 1 && hub.reading.whereFrom != hub.book.reLoad_page) {
        if (auto turn = hub.ops.pageTurn_sound) turn();
        else pageTurn_sound(hub);
    }

    funcs.pageCurl = [&hub, &vars](const std::string& direction) { fablorin::pageCurl(hub, vars, direction); };
    funcs.bookCover_middle_mask_mask_ready = [&hub, &vars, &funcs, N, &sceneGroup,
                                              &pageObjects](const std::string& direction) {
        buildLayers(hub, vars, funcs, N, sceneGroup, pageObjects, direction);
    };

    // Set before pageInBook is called, since that reads curPage.
    hub.reading.curPage = N;
    const int k = pageInBook(hub);
    const int L = hub.reading.allPage - hub.reading.pageGap;
    // True on the last page but one: in a book with L 20 the mark is set on page 19.
    if (L - k == 1) markRead(hub, settings);

    services::OverlayUi* ui = hub.services.ui.get();
    if (ui) {
        ui->prepare();  // sees the reading mode of the page before
        barLabels(*ui, N, k);
    } else {
        say("no overlay");
    }
    // A book's third page always starts in By. The change comes after the overlay has seen the old
    // mode and before the page label below is written with the new one.
    if (k == 3) hub.reading.readStyle = ReadStyle::By;
    backgroundMusic(hub, N, k);

    if (hub.services.pop) hub.services.pop->pop_newScreen(N);
    if (N == 1) hub.ops.onKeyEvent_act = [&hub] {
        if (hub.services.ui) hub.services.ui->exit();
    };
    else hub.ops.onKeyEvent_act = askToLeave(hub);
    if (ui) {
        if (k == 3) modeLabels(*ui, lan);
        pageAndTitle(hub, *ui, k, L, lan);
        hidePanels(hub, k);
    }

    // Erased first, so a page visited again without this hook does not keep the one from its
    // earlier visit.
    hub.ok_cont_with.erase(N);
    if (funcs.ok_cont_with) hub.ok_cont_with[N] = funcs.ok_cont_with;

    hub.ops.goPage = [&hub](const engine::TouchEvent& e) { return fablorin::goPage(hub, e); };

    const std::string direction = revealDirection(hub, N);
    if (direction == "reLoad") {
        hub.reading.autoTurnWay = "reLoad";
    } else if (k == 1 || N == 1) {
        if (hub.services.ui) hub.services.ui->shalve_cover_out();
    } else if (direction == "prev") {
        // In Auto mode the automatic turn goes on forwards even when this page was reached by
        // going back.
        hub.reading.autoTurnWay = hub.reading.readStyle == ReadStyle::Auto ? "next" : "prev";
    } else if (direction == "next") {
        hub.reading.autoTurnWay = "next";
    }
    // Creates the layers and bookCover_rubIn, so it must run before the listener is added below.
    funcs.bookCover_middle_mask_mask_ready(direction);

    vars.bookCover_rubIn->addTouchListener([&hub](const engine::TouchEvent& e) { return bookCover_rubIn_cont(hub, e); });
}

}  // namespace commonFuncs

}  // namespace fablorin
