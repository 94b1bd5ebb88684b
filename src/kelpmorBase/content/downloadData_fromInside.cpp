/*
 * Installs the content archive that ships among the app's resources, driven by a requested step
 * and a last-run step. A slow repeating poll runs a step's handler when the two numbers differ;
 * the handler does its work and then starts a one-second report that requests the following step.
 * A failed install requests nothing, so the sequence rests at step 2, unless content is being
 * fetched again, in which case an alert leads to the home page. Each of the first three steps must
 * cancel the previous step's report before starting its own.
 */
#include "kelpmorBase/content/downloadData_fromInside.h"

#include <array>
#include <functional>
#include <memory>
#include <utility>

#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/shell/appLeave.h"
#include "kelpmorBase/content/contentInstall.h"
#include "kelpmorBase/content/contentScene.h"
#include "kelpmorBase/content/downloadData.h"
#include "kelpmorBase/shell/useJson.h"
#include "platform/Files.h"
#include "platform/Log.h"

namespace fablorin::downloadData_fromInside {
namespace {

void say(const std::string& message) { engine::logLine("downloadData_fromInside", message); }

constexpr std::array<const char*, 4> kLabels{
    "copy qm_r_all_data.zip to resource folder", "unZip qm_r_all_data.zip on resourceDirectory",
    "delete qm_r_all_data.zip in resource and set dataDownloaded 1", "exit app"};

class InstallerScene final : public contentScene::ContentScene {
public:
    // An empty path is resolved here, so step 2 can use `options_.archive` as it stands.
    InstallerScene(Hub& hub, Options options) : ContentScene(hub), options_(std::move(options)) {
        if (options_.archive.empty()) options_.archive = hub_.rt.files().path(downloadData::kWholeArchive, engine::Folder::Resource);
    }
    // The two report timers capture `this`, so they are cancelled before the object goes.
    ~InstallerScene() override { stopOwnJobs(); }

private:
    void enter(engine::Group& view) override {
        // Puts both step numbers back to 0, so entering the scene again runs the sequence from
        // step 1.
        vars_ = Vars{};
        refetch_ = std::exchange(hub_.content.refetch, false);  // the start's word, taken once
        (void)useJson::readAfter(hub_, "project", hub_.content.projectName);
        if (!hub_.app.isSimulator) say("no native extension on this platform");

        // Built without a parent and inserted after the rows below, which places the status text
        // and the line above them in the group.
        vars_.screen = engine::newText(nullptr, "board is ready.", 640, 50, 1280 * 0.7f, hub_.texts.fontChoose, 30,
                                       engine::Text::Align::Center);
        vars_.screen->name = "screen";
        vars_.screen->setFillColor(1, 0, 0, 1);
        vars_.line = engine::newLine(nullptr, {{50, 100}, {1230, 100}}, 2, {1, 1, 1, 1});
        vars_.line->name = "line";
        for (int i = 0; i < 4; ++i) {
            // Rows are 110 apart: y is 200, 310, 420 and 530. The label's y is half the rect's
            // height less, so 150 for the first row.
            auto rect = engine::newRect(&view, 200, 200 + 110.0f * i, 300, 100);
            rect->name = "button_" + std::to_string(i + 1);
            auto label = engine::newText(&view, kLabels[i], 640, rect->y - 50, 1280 * 0.45f, hub_.texts.fontChoose, 23,
                                         engine::Text::Align::Left);
            label->anchorX = label->anchorY = 0;
            label->setFillColor(1, 1, 1, 1);
            label->name = "message_" + std::to_string(i + 1);
            vars_.buttons[i] = rect;
        }
        view.insert(vars_.screen);
        view.insert(vars_.line);
        // Must follow the loop above, because it dereferences all four buttons.
        auto_install();
        if (hub_.app.getNativeAlert) hub_.rt.system().showAlert("package check", "delete count : ", {"OK"});
    }

    void stopOwnJobs() override { resetTimer_sayThis(); }
    void forget() override { vars_ = Vars{}; }

    struct Vars {
        std::shared_ptr<engine::Text> screen;
        std::shared_ptr<engine::Line> line;
        std::array<std::shared_ptr<engine::Rect>, 4> buttons;
        // The step asked for and the step last run; they differ exactly while a request waits for
        // the poll.
        int auto_install_now = 0, auto_install_before = 0;
    };

    void report(const std::string& text) { vars_.screen->setText(text); }

    // Hides the buttons, since the poll and not a tap starts the steps, and requests step 1. The
    // labels stay visible as a list of what is done.
    void auto_install() {
        for (const auto& b : vars_.buttons) b->isVisible = false;
        hub_.timerStash.put("auto_installInID", hub_.rt.timers().every(kPollMs, [this] { poll(); }, 0, view()));
        vars_.auto_install_now = 1;
    }

    // If step 1 runs at time t, its report requests step 2 at about t + 2 s, and the poll picks
    // that up at t + 10 s. A repeated request for the step last run is ignored, which lets the
    // reports go on repeating harmlessly.
    void poll() {
        if (vars_.auto_install_before == vars_.auto_install_now) return;
        // Copied before the handler runs, so a request made inside the handler would not be
        // recorded as already done.
        const int step = vars_.auto_install_now;
        switch (step) {
            case 1: button_act_1(); break;
            case 2: button_act_2(); break;
            case 3: button_act_3(); break;
            case 4: button_act_4(); break;
        }
        vars_.auto_install_before = step;
    }

    // Cancels both the one-shot delay and the repeating report, then clears the handles.
    void resetTimer_sayThis() {
        hub_.rt.timers().cancel(sayThisID_);
        hub_.rt.timers().cancel(sayThisInID_);
        sayThisID_ = sayThisInID_ = {};
    }

    // Every second: the status line says text and the next step is asked for.
    void reportEverySecond(const char* text, int next) {
        // The handle is overwritten, so an earlier report has to be cancelled first. Two live
        // reports would request different steps in turn, and the poll could then run a finished
        // step again.
        sayThisInID_ = hub_.rt.timers().every(
            1000,
            [this, text, next] {
                report(text);
                vars_.auto_install_now = next;
            },
            0, view());
    }

    // Steps count from 1 and the button array from 0. Cancelling comes before the new status text,
    // otherwise the last step's report would write over it within a second.
    void startStep(int i) {
        vars_.buttons[i - 1]->isVisible = false;
        resetTimer_sayThis();
        report("button_act_" + std::to_string(i) + " is activated");
    }

    void button_act_1() {
        startStep(1);
        // One second of delay, then the first report one second later: step 2 is requested about 2
        // s after this step starts.
        sayThisID_ = hub_.rt.timers().after(1000, [this] { reportEverySecond("data is copied all : ", 2); }, view());
    }

    void button_act_2() {
        startStep(2);
        // Checked ahead of the install so that the log names the absent path. Returning without a
        // report leaves the requested step at 2, equal to the last run, and the poll idles.
        if (!engine::Files::existsAt(options_.archive)) {
            say(options_.archive + ": no such archive among the app's resources");
            unzipError(downloadData::Cause::Server);
            return;
        }
        startInstall(options_.archive, [this](const contentInstall::InstallEvent& e) {
            installEnded();
            // The reason text decides which message the reader may get: no room on the device, or
            // an archive that cannot be installed.
            if (!e.ok) {
                unzipError(downloadData::installFailureCause(e.reason));
                return;
            }
            reportEverySecond("unzip has been ended", 3);
            say("event.name:unzip");
            say("event.type:extract");
            for (const auto& entry : e.entries) say(entry);
        }, contentInstall::wholeArchiveNeeds(hub_));
    }

    // On a first install the failure shows only on the status line and the scene stays.
    // `dataDownloaded` is not written on this path.
    void unzipError(downloadData::Cause cause) {
        say("Unzip error");
        report("Unzip error");
        if (!refetch_) return;
        // Content that was installed once: the reader is told and goes on with what is there.
        say("the content could not be installed again; going on with what is here (the next start tries again)");
        // The callback works on the hub it is handed and captures nothing of the scene, so it does
        // not depend on the scene still existing.
        downloadData::showFailure(hub_, cause, [](Hub& hub) { fablorin::go_main(hub); });
    }

    // Reached only through the report of a successful install, so `dataDownloaded` becomes 1 only
    // after the content is in place. The write itself waits one more second.
    void button_act_3() {
        startStep(3);
        sayThisID_ = hub_.rt.timers().after(
            1000,
            [this] {
                useJson::put(hub_, "dataDownloaded", 1);
                reportEverySecond("data is deleted all : ", 4);
            },
            view());
    }

    // Does not go through `startStep`, so step 3's report may still repeat; its request for 4
    // matches the step last run and starts nothing.
    void button_act_4() {
        vars_.auto_install_now = 4;
        vars_.buttons[3]->isVisible = false;
        if (hub_.app.getNativeAlert)
            hub_.rt.system().showAlert("getNative alert", "deleted count in QM/qm_r_all/ : ", {"OK"});
        else
            say("no native extension: the archive stays where it is");
        app_leave(hub_);
    }

    Options options_;
    Vars vars_;
    bool refetch_ = false;  // content installed once is fetched again: a failure goes on to the home page
    engine::TimerHandle sayThisID_, sayThisInID_;  // outside the timer stash, bound to the view
};

}  // namespace

void registerScene(Hub& hub, Options options) {
    // The options are captured by value and copied for each scene made; the hub is captured by
    // reference and must outlive the registration.
    downloadData::registerModuleScene(hub, kSceneName, [&hub, options] { return std::make_unique<InstallerScene>(hub, options); });
}

}  // namespace fablorin::downloadData_fromInside
