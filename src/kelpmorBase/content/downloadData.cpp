/*
 * Downloads a content archive, hands it to the installer and moves on to the next scene, with a
 * progress box meanwhile. Entering the scene picks the archive and starts the transfer; the
 * transfer and install callbacks then advance `vars_.status`, and a 10 ms poll compares it with
 * `status_current` and runs the matching display handler. Failures do not pass through that poll:
 * they raise an alert whose hub timer outlives the scene and chooses where to go next. The free
 * functions at the end register the download and update scenes and hold the failure and page-entry
 * steps, which need only the hub.
 */
#include "kelpmorBase/content/downloadData.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "kelpmorBase/animation/myRigsel.h"
#include "kelpmorBase/content/getData.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/services/appEngine.h"
#include "kelpmorBase/services/transitionBox_target.h"
#include "kelpmorBase/shell/appLeave.h"
#include "kelpmorBase/shell/bookModel.h"
#include "kelpmorBase/page/commonFuncs_pageHelpers.h"
#include "kelpmorBase/page/overlayParts.h"
#include "kelpmorBase/content/contentInstall.h"
#include "kelpmorBase/content/contentScene.h"
#include "kelpmorBase/shell/multiLan.h"
#include "kelpmorBase/shell/startUp.h"
#include "kelpmorBase/shell/useJson.h"
#include "platform/Files.h"
#include "platform/Log.h"

namespace fablorin::downloadData {
namespace {

constexpr float kBarW = 477, kBarH = 27;

void say(const std::string& message) { engine::logLine("downloadData", message); }

// Made without a parent: the caller has to insert the image into a group.
std::shared_ptr<engine::Image> resourceImage(Hub& hub, const std::string& file, float w, float h, float x, float y,
                                             float alpha = 1) {
    auto img = engine::newImageRect(nullptr, hub.rt.files().path(file, engine::Folder::Resource), w, h);
    img->x = x;
    img->y = y;
    img->alpha = alpha;
    return img;
}

std::string englishNormalFont(const Hub& hub) {
    auto it = hub.texts.font_family.find("en");
    return it != hub.texts.font_family.end() ? it->second.normal : hub.texts.fontChoose;
}

using overlay::play;

// The download scene, or the update scene: the same progress box with
// skeletons in place of the blinking pictures, a fixed English text during
// the transfer, the update archive and `upDateDownloaded`, and one exit, the
// home page (also after a failure).
class DownloadScene final : public contentScene::ContentScene {
public:
    DownloadScene(Hub& hub, Options options, Variant variant)
        : ContentScene(hub), options_(options), update_(variant == Variant::Update) {}
    // Needed besides the base destructor: by the time that one runs, this class's override can no
    // longer be called, and a running transfer would keep a callback holding a dead `this`. The
    // base then stops the install.
    ~DownloadScene() override { stopOwnJobs(); }

    void create(engine::Group&) override {
        loading_back = resourceImage(hub_, "imgAdd/block/sceneBetween.png", 1280, 800, 640, 400);
        loading_back->name = "loading_back";
        bar_window = resourceImage(hub_, "imgAdd/downloadData/bar_window.png", 602, 364, 642, 401);
        bar_window->name = "bar_window";
        bar_backg = resourceImage(hub_, "imgAdd/downloadData/down_bar.png", kBarW, kBarH, 0, 0);
        bar_backg->name = "bar_backg";
    }

private:
    // Runs at each completed show. `create` must have run before, because the mask is built around
    // its `bar_backg`.
    void enter(engine::Group& view) override {
        vars_ = Vars{};
        const useJson::Json settings = useJson::readAfter(hub_, "project", hub_.content.projectName);
        const char* snapshotKey = update_ ? "upDateDownloaded" : "dataDownloaded";
        // A refetch (the start's word, taken once) fetches the whole content as a first launch does.
        refetch_ = !update_ && std::exchange(hub_.content.refetch, false);
        // A missing key or a value other than 1 counts as not installed, and so does a refetch
        // even if the setting still says 1. The answer is kept for the whole visit: it chooses the
        // archive here and the way out in `failed`.
        installedAtShow_ = !refetch_ && settings.contains(snapshotKey) && settings[snapshotKey] == 1;
        // The type is tested before the conversion, so a number or null under the key falls back
        // to the domain's default path.
        updateAddress_ = settings.contains(kUpdateAddressKey) && settings[kUpdateAddressKey].is_string()
                             ? settings[kUpdateAddressKey].get<std::string>()
                             : hub_.content.domain + kUpdatePath;

        vars_.indiBox = engine::newGroup();
        vars_.indiBox->name = "indiBox";
        vars_.guageMask = CF::containerPut_download(bar_backg, kBarW, kBarH, 400, 472);
        vars_.guageMask->name = "guageMask";
        bar_cover = resourceImage(hub_, "imgAdd/downloadData/bar_cover.png", 516, 64, 641, 486);
        bar_cover->name = "bar_cover";
        // `create` leaves the bar at x 0, which is the full position; with `getData` just reset to
        // 0 this puts it at the empty one before it is shown.
        placeBar();
        vars_.indi_txt = engine::newText(nullptr, "%", bar_cover->x, bar_cover->y + 50, 516, englishNormalFont(hub_), 18,
                                         engine::Text::Align::Center);
        vars_.indi_txt->name = "indi_txt";

        view.insert(loading_back);
        for (const engine::NodePtr& n : {engine::NodePtr(bar_window), engine::NodePtr(vars_.guageMask),
                                         engine::NodePtr(bar_cover), engine::NodePtr(vars_.indi_txt)})
            vars_.indiBox->insert(n);
        view.insert(vars_.indiBox);

        if (update_) {
            haveUpdate();
            return;
        }
        if (installedAtShow_ && hub_.services.ui && hub_.services.ui->group_bar_upDown() == services::BarPlace::Up) hub_.services.ui->bar_down();
        downloadData();
    }

    // Zeroing the id makes a second call do nothing, as when hiding is followed by the destructor.
    void stopOwnJobs() override {
        if (transfer_) hub_.rt.http().cancel(transfer_);
        transfer_ = 0;
    }
    // The skeletons sit inside `indiBox`, so they are removed before `Vars{}` lets go of the box.
    void forget() override {
        removeSkeletons();
        vars_ = Vars{};
    }

    // The state of one visit, replaced whole on entering and leaving. `status` is how far the work
    // has come, `status_current` what the display last handled; it begins as "wait", which
    // `status` never is, so the first poll finds a difference.
    struct Vars {
        std::string status, status_current;
        std::shared_ptr<engine::Group> indiBox;
        std::shared_ptr<engine::Container> guageMask;
        int getData = 0;  // percent of the transfer, 0..100
        std::shared_ptr<engine::Text> indi_txt;
    };

    // The timer is stashed by name so that handlers can cancel it. Its callback holds a bare
    // `this` and so depends on `hide` cancelling the page's timers before the state is forgotten.
    void every(const char* name, double ms, void (DownloadScene::*fn)()) {
        hub_.timerStash.put(name, hub_.rt.timers().every(ms, [this, fn] { (this->*fn)(); }, 0, view()));
    }

    // Slides the bar in from the left by its own width: at 0% x is -477, at 50% -238.5, at 100% 0.
    // The 100.0f matters: integer division would give 0 for each percent below 100.
    void placeBar() { bar_backg->x = -kBarW + vars_.getData / 100.0f * kBarW; }

    // ---- request and listeners ----

    void haveUpdate() {
        vars_.status = "down";
        vars_.status_current = "wait";
        say("haveUpdate is loaded");
        // This way out starts neither a transfer nor the poll, so the box keeps its first look
        // until the timer leaves.
        if (installedAtShow_) {
            // Nothing to fetch: on to the home page.
            say("effect has been upDated");
            hub_.timerStash.put("stage_close_withDelayID",
                                hub_.rt.timers().after(1000, [this] { stage_close_withDelay(); }, view()));
            return;
        }
        say("download progress is about to start");
        const bool fetching = documentsWritable();
        if (fetching) fetch(updateAddress_, kWholeArchive);
        every("watchingID", 10, &DownloadScene::watching);
        // Must follow the start of the poll: `failed` cancels "watchingID" in this scene, and a
        // poll started afterwards would run on behind the alert.
        if (!fetching) failed(Cause::NoRoom);
    }

    // The documents folder, where the archive is unpacked, is checked before any byte comes.
    bool documentsWritable() {
        // Whatever the reason for a refusal, callers report it as NoRoom; the reason itself goes
        // to the log.
        const std::string docs = hub_.rt.files().dir(engine::Folder::Documents);
        std::string why;
        if (engine::Files::canCreateIn(docs, why)) return true;
        say("the documents folder " + docs + " is not writable: " + why);
        return false;
    }

    void fetch(const std::string& url, const std::string& file) {
        engine::DownloadRequest req;
        req.url = url;
        // The archive goes to the temporary folder, so a broken transfer leaves no part of it
        // among the documents.
        req.folder = hub_.rt.files().dir(engine::Folder::Temporary);
        req.fileName = file;
        req.connectTimeoutMs = options_.connectTimeoutMs;
        req.stallTimeoutMs = options_.stallTimeoutMs;
        req.lowSpeedBytesPerSecond = options_.lowSpeedBytesPerSecond;
        req.lowSpeedWindowMs = options_.lowSpeedWindowMs;
        req.freeBytes = options_.freeBytes;
        req.maxBytes = needs().maxBytes;  // an archive may be no longer than it may unpack to
        req.userAgent = services::kUserAgent;
        req.progress = true;
        // The id is kept because the callback uses `this`: leaving the scene must be able to
        // cancel the transfer.
        transfer_ = hub_.rt.http().download(std::move(req), [this](const engine::DownloadEvent& e) { onTransfer(e); });
    }

    // Chooses what to fetch. Without installed content it is the whole archive; with it, the book
    // named in `dataDownloadEach`, or the whole archive again if none is named. Reasons not to
    // fetch are collected in `canFetch` and `cause` and acted on at the end.
    void downloadData() {
        vars_.status = "down";
        vars_.status_current = "wait";
        say("downloadData is loaded");
        std::string file = kWholeArchive, url = hub_.content.download_qm_r_all_data + kWholeArchive;
        bool canFetch = true;  // a book of the library, from a known server
        Cause cause = Cause::NoConnection;
        if (!installedAtShow_) {
            // Read again by `go_main` after success: true leads to the home page with a notice,
            // false to a reading page.
            hub_.content.download_qm_r_all = true;
            say("download progress is about to start");
        } else {
            hub_.content.download_qm_r_all = false;
            say("effect has been downloaded");
            say("download progress is about to start");
            if (hub_.content.dataDownloadEach) {
                std::string id = *hub_.content.dataDownloadEach;
                // The id may arrive as "qm_r_0_1_b37/"; without the slash it can be looked up and
                // gives the file name "qm_r_0_1_b37.zip". One slash is cut, and an empty id is
                // left alone, since `back()` needs a character.
                if (!id.empty() && id.back() == '/') id.pop_back();
                canFetch = bookOfId(hub_, id) != 0;
                if (!canFetch) {
                    say("no book " + id);
                    cause = Cause::Server;
                }
                // Must be set before `fetch`, which asks `needs` for the size limit: while this is
                // empty the limit, and later the check on the archive's entries, would be those of
                // the whole content.
                bookId_ = id;
                file = id + ".zip";
                url = hub_.content.dataFrom_split + file;
            }
            // The request is used up here, so a later visit does not fetch the same book again;
            // `id` above is a copy and stays valid.
            hub_.content.dataDownloadEach.reset();
            if (hub_.services.ui) hub_.services.ui->shalve_cover_out();
        }
        // Tested after the book so that it has the last word: an unknown book with no server
        // address is reported as NoConnection, not Server.
        if (hub_.content.domain.empty()) {
            say("no content server address");
            canFetch = false;
            cause = Cause::NoConnection;
        }
        // Asked only while there is still something to fetch, so an earlier cause is not replaced
        // by NoRoom.
        if (canFetch && !documentsWritable()) {
            canFetch = false;
            cause = Cause::NoRoom;
        }
        if (canFetch) fetch(url, file);
        every("watchingID", 10, &DownloadScene::watching);
        // After the poll has started, because a refetch that fails cancels it by name.
        if (!canFetch) failed(cause);
    }

    void onTransfer(const engine::DownloadEvent& e) {
        using P = engine::DownloadEvent::Phase;
        switch (e.phase) {
            case P::Began:
                if (e.estimated <= 0) say("Download starting, size unknown");
                else say("Download starting, estimated size: " + std::to_string(e.estimated));
                break;
            case P::Progress:
                // With no size known there is nothing to divide by: the percent stays where it was
                // and only the log moves.
                if (e.estimated <= 0) {
                    say("Download progress: " + std::to_string(e.bytes));
                } else {
                    say("Download progress: " + std::to_string(e.bytes) + " of estimated: " + std::to_string(e.estimated));
                    // Rounded up, so the first bytes already show: 1 of 300 gives 1%, and 299 of
                    // 300 gives 100%. The clamp holds the bar in place when more bytes come than
                    // were estimated.
                    const double pct = std::ceil(static_cast<double>(e.bytes) / static_cast<double>(e.estimated) * 100);
                    vars_.getData = static_cast<int>(std::clamp(pct, 0.0, 100.0));
                }
                break;
            case P::Ended:
                transfer_ = 0;
                // A transfer can complete and still carry an error answer, whose body is no
                // archive, so it never reaches the installer.
                if (e.status >= 400) {
                    say("Network error - download failed " + std::to_string(e.status));
                    failed(Cause::Server);
                    break;
                }
                // The listener runs later, from the event loop, so the "setup" set on the next
                // line cannot overwrite its "done".
                startInstall(e.path, [this](const contentInstall::InstallEvent& ev) { onInstall(ev); }, needs());
                vars_.status = "setup";
                say("file transter has been finished");
                break;
            case P::Error:
                transfer_ = 0;
                // In the choice of cause below, an answer from the server comes first, then lack
                // of room; what remains counts as a lost connection.
                say(e.status ? "Network error - download failed " + std::to_string(e.status)
                             : std::string("Network error - download failed"));
                // An answer longer than the archive may be is the server's, not the device's.
                failed(e.status || e.tooLong ? Cause::Server : e.noRoom ? Cause::NoRoom : Cause::NoConnection);
                break;
        }
    }

    // What the archive fetched must be: the book's, or the whole content's.
    contentInstall::Needs needs() const {
        return bookId_.empty() ? contentInstall::wholeArchiveNeeds(hub_) : contentInstall::bookArchiveNeeds(hub_, bookId_);
    }

    void onInstall(const contentInstall::InstallEvent& e) {
        // Clears the id first, so that leaving the scene from here on does not cancel a job that
        // has already ended.
        installEnded();
        say("zipListener is activated");
        if (!e.ok) {  // the installer refuses an archive without the book's marker
            say("Unzip error");
            failed(installFailureCause(e.reason));
            return;
        }
        if (update_) {
            say("event.name:unzip");
            say("event.type:extract");
            for (const auto& entry : e.entries) say(entry);
        }
        // Only the state changes here; the next poll runs `status_done`, which records the success
        // in the settings.
        vars_.status = "done";
    }

    void failed(Cause cause) {
        // The first failure wins: a second one would raise another alert and another departure.
        if (failed_) return;
        failed_ = true;
        if (refetch_) say("the content could not be fetched again; going on with what is here (the next start tries again)");
        if (update_ || refetch_) {
            // The installed content stays as it was: tell the reader and go on to the home page.
            for (const char* id : {"watchingID", "indi_down_2ID", "status_down_barCheckID", "bar_blinkID"})
                hub_.timerStash.cancel(id);
            removeSkeletons();
            // Takes the hub as a parameter and captures nothing of the scene, which may be gone
            // when the alert's time is over.
            showFailure(hub_, cause, [](Hub& hub) { fablorin::go_main(hub); });
            return;
        }
        failureThenLeave(hub_, cause, !installedAtShow_);
    }

    // ---- state poll and handlers ----

    void watching() {
        // Each handler copies its state into `status_current` first, so it runs once per change.
        // The poll sees only the latest state: an install that ends between two ticks goes from
        // "down" straight to "done", and `status_setup` never runs.
        if (vars_.status_current == vars_.status) return;
        if (vars_.status == "down") status_down();
        else if (vars_.status == "setup") status_setup();
        else if (vars_.status == "done") status_done();
    }

    void status_down() {
        vars_.status_current = "down";
        if (update_) {
            indi_down = skeleton("rigselAni_down", getData::kDownSkeleton, 640, 350);
            // Called once directly so that text and bar are right before the first tick of the
            // timer.
            status_down_barCheck();
            every("status_down_barCheckID", 10, &DownloadScene::status_down_barCheck);
            return;
        }
        indi_down_1 = resourceImage(hub_, "imgAdd/downloadData/downAni_1.png", 150, 173, loading_back->x,
                                    loading_back->y - 50, 0.5f);
        indi_down_1->name = "indi_down_1";
        indi_down_2 = resourceImage(hub_, "imgAdd/downloadData/downAni_2.png", 150, 173, loading_back->x,
                                    loading_back->y - 50, 0);
        indi_down_2->name = "indi_down_2";
        vars_.indiBox->insert(indi_down_1);
        vars_.indiBox->insert(indi_down_2);
        indi_down_1_blink();
        // One run of the blink ends after 1500 ms (last delay 1000 plus 500), so a period of 1610
        // lets it finish before the next begins.
        every("indi_down_2ID", 1610, &DownloadScene::indi_down_1_blink);
        status_down_barCheck();
        every("status_down_barCheckID", 10, &DownloadScene::status_down_barCheck);
    }

    // Delays count from the call, not from the step before, so each step starts as the previous
    // one ends: 250 + 250 gives the third its 500. The picture fades in, out, in, out and in
    // again, over the steady `indi_down_1`.
    void indi_down_1_blink() {
        play(hub_, *indi_down_2,
             {{.t = 250, .a = 0.5f, .e = "outQuad"},
              {.t = 250, .d = 250, .a = 0.0f, .e = "outQuad"},
              {.t = 250, .d = 500, .a = 0.5f, .e = "outQuad"},
              {.t = 250, .d = 750, .a = 0.0f, .e = "outQuad"},
              {.t = 500, .d = 1000, .a = 0.5f, .e = "outQuad"}});
    }

    // The transfer callback stores just the number; this timer handler turns it into the bar's
    // place and a text ending such as " (42%)".
    void status_down_barCheck() {
        placeBar();
        const std::string percent = " (" + std::to_string(vars_.getData) + "%)";
        if (update_) vars_.indi_txt->setText("Books are being updated." + percent);
        else vars_.indi_txt->setText(ML::move(hub_, "download_1") + percent);
    }

    // A progress skeleton in the box, playing its animation in a loop.
    std::shared_ptr<myRigsel::RigselGroup> skeleton(const std::string& name, const char* prefix, float x, float y) {
        auto g = myRigsel::rigsel(hub_).getRigsel(name, prefix);
        // Without a rig the box simply has no animation, which is why users of `indi_down` and
        // `indi_setup` test them first.
        if (!g) return nullptr;
        g->x = x;
        g->y = y;
        vars_.indiBox->insert(g);
        g->play("animation", true, true);
        return g;
    }

    void removeSkeletons() {
        for (auto* g : {&indi_down, &indi_setup})
            if (*g) {
                (*g)->remove();
                // Emptying the pointer lets `before_leave`, `failed` and `forget` all call this in
                // one visit without removing a skeleton twice.
                g->reset();
            }
    }

    // The down state's display ends: its blink and its refresh.
    void endDown() {
        hub_.timerStash.cancel("indi_down_2ID");
        hub_.timerStash.cancel("status_down_barCheckID");
        // Shows the bar full whatever the last percent was; after a transfer of unknown size that
        // was still 0.
        bar_backg->x = 0;
    }

    void status_setup() {
        vars_.status_current = "setup";
        if (update_) {
            if (indi_down) indi_down->isVisible = false;
            indi_setup = skeleton("rigselAni_setup", getData::kSetupSkeleton, 640, 360);
            // The bar stays at the last percent shown.
            hub_.timerStash.cancel("status_down_barCheckID");
            vars_.indi_txt->setText(ML::move(hub_, "download_2"));
            bar_blink();
            every("bar_blinkID", 800, &DownloadScene::bar_blink);
            return;
        }
        // The third picture starts invisible and at one and a half times its size, then shrinks to
        // normal while it fades in and the first two fade out.
        indi_down_3 = resourceImage(hub_, "imgAdd/downloadData/downAni_3.png", 150, 173, loading_back->x,
                                    loading_back->y - 50, 0);
        indi_down_3->name = "indi_down_3";
        indi_down_3->xScale = indi_down_3->yScale = 1.5f;
        vars_.indiBox->insert(indi_down_3);
        // The two are null if the poll never got to show the down state.
        for (const auto& img : {indi_down_1, indi_down_2})
            if (img) play(hub_, *img, {{.t = 500, .a = 0.0f, .e = "outQuad"}});
        play(hub_, *indi_down_3, {{.t = 500, .xs = 1.0f, .ys = 1.0f, .a = 0.5f, .e = "outBounce"}});
        endDown();
        vars_.indi_txt->setText(ML::move(hub_, "download_2"));
        bar_blink();
        every("bar_blinkID", 800, &DownloadScene::bar_blink);
    }

    // The two steps take 500 + 300 ms, exactly the 800 ms period of the timer, so the pulse
    // repeats without a gap.
    void bar_blink() {
        play(hub_, *bar_backg, {{.t = 500, .a = 0.5f, .e = "outQuad"}, {.t = 300, .d = 500, .a = 1.0f, .e = "outQuad"}});
    }

    void status_done() {
        vars_.status_current = "done";
        if (update_) {
            // Written only after a successful install. The next show of this scene reads it and
            // goes to the home page without fetching.
            useJson::put(hub_, "upDateDownloaded", 1);
            if (indi_setup) indi_setup->isVisible = false;
            hub_.timerStash.cancel("bar_blinkID");
            hub_.timerStash.cancel("status_down_barCheckID");
            vars_.indi_txt->setText(ML::move(hub_, "download_3"));
            before_leave();
            hub_.timerStash.put("stage_close_withDelayID",
                                hub_.rt.timers().after(1000, [this] { stage_close_withDelay(); }, view()));
            return;
        }
        // Written after a single book's install too, where it was already 1. A failed install
        // never gets here, so a first launch that failed fetches everything again.
        useJson::put(hub_, "dataDownloaded", 1);
        hub_.timerStash.cancel("bar_blinkID");
        // Also when the setup state was never shown: its refresh would write over the text.
        endDown();
        vars_.indi_txt->setText(ML::move(hub_, "download_3"));
        before_leave();
        hub_.timerStash.put("go_mainID", hub_.rt.timers().after(1000, [this] { check_update(); }, view()));
    }

    // The fade lasts 1000 ms, as long as the timers that leave the scene wait, so the box has
    // vanished when the scene changes.
    void before_leave() {
        say("before leave is activated");
        removeSkeletons();
        play(hub_, *vars_.indiBox, {{.t = 1000, .a = 0.0f, .e = "outQuad"}});
    }

    // The scene is left here: nothing of it is touched afterwards.
    void stage_close_withDelay() { fablorin::go_main(hub_); }

    // A pending update takes precedence over the normal way out, so the "Book is ready." notice
    // and the jump to a page are then skipped.
    void check_update() {
        if (check_haveUpdate(hub_)) go_getUpdate(hub_);
        else go_main();
    }

    // The scene may be destroyed by the next scene's show: nothing of it is
    // touched after the scene change.
    void go_main() {
        // The hub is taken into a local because `hub_` is a member, and the alert below is raised
        // after the scene change.
        Hub& hub = hub_;
        if (hub.content.download_qm_r_all) {
            fablorin::go_main(hub);
            hub.rt.system().showAlert("Hollowmere", "Book is ready.", {"OK"});
            return;
        }
        enterWithOverlay(hub, hub.reading.jumpPage.value_or(1));
    }

    Options options_;
    const bool update_;
    std::string updateAddress_;
    Vars vars_;
    bool installedAtShow_ = false;
    bool refetch_ = false;
    bool failed_ = false;
    std::string bookId_;  // the book whose archive is fetched; empty for the whole archive
    engine::JobId transfer_ = 0;
    // The module's display objects, made anew by create, show and the handlers.
    std::shared_ptr<engine::Image> loading_back, bar_window, bar_backg, bar_cover, indi_down_1, indi_down_2,
        indi_down_3;
    std::shared_ptr<myRigsel::RigselGroup> indi_down, indi_setup;  // the update scene's skeletons
};

}  // namespace

// Registers a factory that turns the idle timer off when it first makes its scene, not at
// registration. The flag is shared through a pointer because a `std::function` can be copied, and
// all copies must agree that the first time is over. The hub is captured by reference and must
// outlive the registration.
void registerModuleScene(Hub& hub, const std::string& name, std::function<std::unique_ptr<engine::Scene>()> make) {
    auto loaded = std::make_shared<bool>(false);
    hub.rt.scenes().registerScene(name, [&hub, make = std::move(make), loaded](const std::string&) {
        if (!*loaded) {
            *loaded = true;
            hub.rt.system().setIdleTimer(false);
        }
        return make();
    });
}

void registerScene(Hub& hub, Options options) {
    // `options` is captured by value, so each scene made later starts with the settings given
    // here.
    registerModuleScene(hub, kSceneName,
                        [&hub, options] { return std::make_unique<DownloadScene>(hub, options, Variant::Download); });
}

void registerUpdateScene(Hub& hub, Options options) {
    registerModuleScene(hub, kUpdateSceneName,
                        [&hub, options] { return std::make_unique<DownloadScene>(hub, options, Variant::Update); });
}

// An install failure carries only text, so the cause is found by searching it. A reason containing
// the system's message for a full disk or an exceeded quota gives NoRoom; anything else, such as
// an archive that is not content, gives Server. Rewording "not enough free space" where it is
// produced would silently turn that case into Server.
Cause installFailureCause(const std::string& reason) {
    // Out of room: the free-space check before it, or a write.
    for (const std::string& mark : {std::string("not enough free space"), std::string(std::strerror(ENOSPC)),
                                    std::string(std::strerror(EDQUOT))})
        if (reason.find(mark) != std::string::npos) return Cause::NoRoom;
    return Cause::Server;
}

// The returned keys are looked up in the text tables and must match them letter for letter. The
// switch has no default, so compilers can warn about a new Cause without a case; the last return
// covers values outside the enumeration.
const char* messageKey(Cause cause) {
    switch (cause) {
        case Cause::NoConnection: return "noWifi";
        case Cause::Server: return "severProblem";
        case Cause::NoRoom: return "space_alert";
    }
    return "noWifi";
}

// The alert has no buttons, so the timer is what closes it, after `kAlertMs`, and then runs
// `then`.
void showFailure(Hub& hub, Cause cause, std::function<void(Hub&)> then) {
    const int alert = hub.rt.system().showAlert(ML::move(hub, "qm_r_all_name"), ML::move(hub, messageKey(cause)), {});
    // A hub timer: the download scene's leaving cancels the page's timers, not this one.
    hub.timerStash_main.put("noWifiID", hub.rt.timers().after(kAlertMs, [&hub, alert, then = std::move(then)] {
        // The entry goes before `then` runs, so that `then` could show another failure under the
        // same name without losing its timer. `then` comes last because it may change the scene or
        // leave the app.
        hub.timerStash_main.erase("noWifiID");
        hub.rt.system().cancelAlert(alert);
        then(hub);
    }));
}

// After a failed first launch there is no content to return to, so the app is left; otherwise the
// reader goes back to the shelf.
void failureThenLeave(Hub& hub, Cause cause, bool firstLaunch) {
    showFailure(hub, cause, [firstLaunch](Hub& h) {
        if (firstLaunch) app_away(h);
        else backToShelf(h);
    });
}

void enterWithOverlay(Hub& hub, int page) {
    // The overlay is moved in once per run of the app; later entries only show it again.
    if (!hub.app.uiDone) {
        if (hub.services.UC && hub.uiGroup) hub.services.UC->move(hub, *hub.uiGroup);
        else engine::logLine("downloadData", "no overlay controller");
        hub.app.uiDone = true;
    }
    if (hub.services.ui) hub.services.ui->showUi();
    const std::string name = "page_" + std::to_string(page);
    engine::SceneController& scenes = hub.rt.scenes();
    // A scene of this page left from an earlier visit is dropped, so it is built anew and can use
    // the files just installed.
    if (scenes.getScene(name)) scenes.removeScene(name);
    // With no factory registered for the page the change is given up, and the current scene stays.
    if (!scenes.hasFactory(name)) {
        engine::logLine("downloadData", "no scene " + name + " yet");
        return;
    }
    scenes.gotoScene(name);
}

void backToShelf(Hub& hub) { enterWithOverlay(hub, 1); }

}  // namespace fablorin::downloadData
