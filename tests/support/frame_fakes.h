// A headless app with tiny page scenes that run the page frame as a page
// script does, with fakes of the sound channels, the narration player and
// the overlay (its controls are real display objects).
#pragma once
#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/services/transitionBox_target.h"
#include "kelpmorBase/animation/findAnchorXY.h"
#include "kelpmorBase/page/pageFrame.h"
#include "kelpmorBase/animation/stepAnimator.h"
#include "kelpmorBase/shell/resourceStores.h"
#include "kelpmorBase/shell/useJson.h"
#include "support/shell_fakes.h"

namespace testsupport {

// A white PNG of the given size, with its folders.
inline void writePng(const std::string& path, int w, int h) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, 0xFFFFFFFF);
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
}

// Channels as plain state: a play stays until stopped or replaced.
struct FakeSound final : fablorin::services::SoundPlayer {
    struct Play {
        std::string path;
        int loops = 0;
        std::optional<float> volume;
        int fadeInMs = 0;
    };
    std::map<int, Play> channels;
    std::vector<std::pair<int, std::string>> plays;  // every play asked, in order
    std::map<std::string, double> durations;          // clip lengths by absolute path
    std::vector<std::string> missing;                 // paths that do not load

    bool play(int channel, const std::string& path, int loops, std::optional<float> volume, int fadeInMs) override {
        for (const auto& m : missing)
            if (m == path) return false;
        channels[channel] = {path, loops, volume, fadeInMs};
        plays.emplace_back(channel, path);
        return true;
    }
    void stop(int channel) override { channels.erase(channel); }
    bool isChannelPlaying(int channel) const override { return channels.count(channel) != 0; }
    std::vector<std::string> lengthsAsked;  // every getDuration, in order
    std::optional<double> getDuration(const std::string& path) override {
        lengthsAsked.push_back(path);
        auto it = durations.find(path);
        if (it == durations.end()) return std::nullopt;
        return it->second;
    }
    std::vector<std::string> preloaded;  // paths loaded ahead, in order
    bool preload(const std::string& path) override {
        preloaded.push_back(path);
        for (const auto& m : missing)
            if (m == path) return false;
        return true;
    }
    int playsOn(int channel) const {
        int n = 0;
        for (const auto& p : plays) n += p.first == channel;
        return n;
    }
};

// Records the calls; the retell reset clears the hub's retell state as the real one does.
struct FakeNarration final : fablorin::services::NarrationPlayer {
    explicit FakeNarration(fablorin::Hub& h) : hub(h) {}
    fablorin::Hub& hub;
    struct Read {
        fablorin::services::SentenceRange range;
        int k = 0;  // 0: a range of this page
        double at = 0;
    };
    std::vector<std::string> calls;
    std::vector<Read> reads;

    int count(const std::string& c) const {
        int n = 0;
        for (const auto& x : calls) n += x == c;
        return n;
    }
    void autoPlay_reset_timer() override { calls.push_back("autoPlay_reset_timer"); }
    void rec_play_reset() override { calls.push_back("rec_play_reset"); }
    void retellTheStory_reset() override {
        calls.push_back("retellTheStory_reset");
        hub.rt.timers().cancel(hub.narration.retellTheStoryDelay_timer);
        hub.reading.retellTheStory = hub.reading.retellTheStory_order = hub.reading.retellTheStory_howMany = 0;
        hub.ops.retellTheStory_show = nullptr;
    }
    void autoPlay_part(fablorin::PageFuncs&, fablorin::PageVars&,
                       const fablorin::services::SentenceRange& range) override {
        calls.push_back("autoPlay_part");
        reads.push_back({range, 0, hub.rt.now()});
    }
    void autoPlay_part_anotherSound_play(fablorin::PageFuncs&, fablorin::PageVars&,
                                         const fablorin::services::SentenceRange& range, int k) override {
        calls.push_back("anotherSound_play");
        reads.push_back({range, k, hub.rt.now()});
    }
    void autoPlay_part_anotherSound_stop() override { calls.push_back("anotherSound_stop"); }
};

// A step animator reduced to what the shared operations rely on: init takes
// the rest place (onto the pivot marker) and applies the set values; the
// tick, a page timer under the object's name, runs the spring in "force"
// status; "pop" shows the object at its rest state after its delay. Every
// readyGo is recorded.
struct TestAnimator final : fablorin::StepAnimator {
    explicit TestAnimator(fablorin::Hub& h) : hub(h) {}
    fablorin::Hub& hub;
    struct Go {
        std::string name, stream;
        double delay = 0, at = 0;
    };
    std::vector<Go> goes;

    void init(engine::Node& obj) override { init(obj, {}); }
    void init(engine::Node& obj, const fablorin::AnimatorInit& o) override {
        fablorin::StepAnimatorState& dAnim = obj.ensureExt<fablorin::StepAnimatorState>();
        fablorin::TweenBoxState& dTween = obj.ensureExt<fablorin::TweenBoxState>();
        if (o.center) {
            fablorin::findAnchorXY::findAnchor(*o.center, obj);
            obj.x = o.center->x;
            obj.y = o.center->y;
        }
        dAnim.status = fablorin::AnimatorStatus::Away;
        dTween.firstX = dAnim.forceX = dAnim.target_forceX = obj.x;
        dTween.firstY = dAnim.forceY = dAnim.target_forceY = obj.y;
        if (o.set) {
            obj.x = *dTween.firstX + o.set->x.value_or(0);
            obj.y = *dTween.firstY + o.set->y.value_or(0);
            obj.rotation = o.set->r.value_or(0);
            obj.xScale = o.set->xs.value_or(1);
            obj.yScale = o.set->ys.value_or(1);
            obj.alpha = o.set->a.value_or(1);
        }
    }
    void follow(engine::Node& obj) override {
        std::weak_ptr<engine::Node> weak = obj.shared_from_this();
        auto noted = std::make_shared<double>(-1e9);
        engine::Runtime& rt = hub.rt;
        hub.timerStash.put(obj.name, rt.timers().every(10, [weak, noted, &rt] {
            auto n = weak.lock();
            if (!n) return;
            fablorin::StepAnimatorState& d = n->ensureExt<fablorin::StepAnimatorState>();
            if (d.status != fablorin::AnimatorStatus::Force) return;
            if (rt.now() - *noted >= d.delay_force) {
                d.target_forceX = d.forceX;
                d.target_forceY = d.forceY;
                *noted = rt.now();
            }
            if (!d.blockX) n->x += static_cast<float>(d.speed_force) * (d.target_forceX - n->x);
            if (!d.blockY) n->y += static_cast<float>(d.speed_force) * (d.target_forceY - n->y);
        }, 0, obj.shared_from_this()));
    }
    void readyGo(engine::Node& obj, const std::string& stream) override { readyGo(obj, stream, 0); }
    void readyGo(engine::Node& obj, const std::string& stream, double delay) override {
        goes.push_back({obj.name, stream, delay, hub.rt.now()});
        if (stream != "pop") return;
        std::weak_ptr<engine::Node> weak = obj.shared_from_this();
        hub.rt.timers().after(delay, [weak] {
            auto n = weak.lock();
            if (!n) return;
            const fablorin::TweenBoxState& d = n->ensureExt<fablorin::TweenBoxState>();
            n->x = d.firstX.value_or(n->x);
            n->y = d.firstY.value_or(n->y);
            n->xScale = n->yScale = n->alpha = 1;
            n->rotation = 0;
        }, obj.shared_from_this());
    }
};

// A page as a page script builds it: pageIn and an item in the view, then
// the state record, the five layer groups in the view, the clean-up and the
// frame; the test's script hook runs after the frame. Hide does what the
// page scene's hide does.
struct TinyPage final : engine::Scene {
    using Script = std::function<void(fablorin::Hub&, fablorin::PageState&, fablorin::PageObjects&, int N,
                                      engine::Group& view)>;
    TinyPage(fablorin::Hub& h, int n, Script before, Script after)
        : hub(h), N(n), before_(std::move(before)), after_(std::move(after)) {}
    fablorin::Hub& hub;
    int N;
    fablorin::PageObjects objects;

    void create(engine::Group& view) override {
        auto pageIn = engine::newRect(&view, 640, 400, 1280, 800);
        pageIn->name = "pageIn";
        objects["pageIn"] = pageIn;
        auto item = engine::newRect(&view, 200, 200, 80, 80);
        item->name = "item_01";
        objects["item_01"] = item;
    }
    void show(engine::Group& view, engine::Phase phase) override {
        if (phase != engine::Phase::Did) return;
        engine::SceneController& scenes = hub.rt.scenes();
        const std::string previous = scenes.previousName();
        if (!previous.empty() && previous != sceneName() && scenes.getScene(previous)) scenes.removeScene(previous);

        fablorin::PageState& state = hub.handOver[N];
        state = fablorin::PageState{};
        fablorin::PageVars& v = state.vars;
        std::shared_ptr<engine::Group>* groups[] = {&v.g_emitter, &v.g_items, &v.g_pageCurl, &v.g_ui, &v.g_textBox};
        const char* names[] = {"g_emitter", "g_items", "g_pageCurl", "g_ui", "g_textBox"};
        for (int i = 0; i < 5; ++i) {
            *groups[i] = engine::newGroup(&view);
            (*groups[i])->name = names[i];
        }
        hub.removeBox[N]["clean"] = [h = &hub, n = N] {
            h->reading.whereFrom = n;
            h->ops.comeAlongAct = nullptr;
        };
        if (before_) before_(hub, state, objects, N, view);
        hub.ops.prepare_common_2(hub, v, state.funcs, N, view, objects);
        if (after_) after_(hub, state, objects, N, view);
    }
    void hide(engine::Group&, engine::Phase phase) override {
        if (phase != engine::Phase::Will) return;
        fablorin::cancelAllTimers(hub);
        fablorin::soundsAway(hub);
        auto box = std::move(hub.removeBox[N]);
        hub.removeBox.erase(N);
        for (auto& [name, fn] : box)
            if (fn) fn();
    }

private:
    Script before_, after_;
};

struct FrameApp {
    HeadlessApp app;
    fablorin::Hub hub{*app.rt};
    std::shared_ptr<FakeOverlay> overlay = std::make_shared<FakeOverlay>();
    std::shared_ptr<FakeSound> sound = std::make_shared<FakeSound>();
    std::shared_ptr<FakeNarration> narration = std::make_shared<FakeNarration>(hub);
    TinyPage::Script before, script;  // run on every page around the frame
    std::shared_ptr<engine::Text> pushPage, pushTitle;
    std::shared_ptr<engine::Rect> pushLine;

    explicit FrameApp(const std::string& resourceDir = FABLORIN_RESOURCE_DIR) : app(resourceDir) {
        app.rt->system().info.model = "Linux";
        hub.texts.deviceLan = "en";
        fablorin::useJson::writeDefaults(hub, fablorin::useJson::read(hub));
        overlay->move(hub, rt().stage());
        fillOverlay();
        hub.services.soundPlayer = sound;
        hub.services.narration = narration;
        fablorin::installPageFrame(hub);
        rt().scenes().registerPrefix("page_", [this](const std::string& name) {
            return std::make_unique<TinyPage>(hub, std::stoi(name.substr(5)), before, script);
        });
    }
    engine::Runtime& rt() { return *app.rt; }
    FakeUi& ui() { return *overlay->ui; }
    FakePopup& pop() { return *overlay->pop; }
    std::string docs(const std::string& name) const { return app.docs.file(name); }

    // The overlay's controls and tables, as the overlay sets them up.
    void fillOverlay() {
        FakeUi& u = ui();
        engine::Group& layer = *engine::newGroup(&rt().stage());
        pushPage = engine::newText(&layer, "", 0, 0, 0, "", 20);
        pushTitle = engine::newText(&layer, "", 0, 0, 0, "", 20);
        pushLine = engine::newRect(&layer, 0, 0, 2, 20);
        for (auto& n : std::initializer_list<engine::Node*>{pushPage.get(), pushTitle.get(), pushLine.get()}) n->alpha = 0;
        u.push_page = pushPage;
        u.push_readStyle = pushTitle;
        u.push_line = pushLine;
        for (int i = 0; i < 3; ++i) {
            u.readStyle[i].button = engine::newRect(&layer, 100, 100 + 100.0f * i, 60, 60);
            u.readStyle[i].name = engine::newText(&layer, "", 0, 0, 0, "", 20);
        }
        u.readStyle_names = {{{{"en", "Read by myself"}, {"vn", "Read by myself"}, {"ko", "내가 읽기"}, {"ch", "我来读"}},
                              {{"en", "Read to me"}, {"vn", "Read to me"}, {"ko", "읽어 주기"}, {"ch", "读给我"}},
                              {{"en", "Auto play"}, {"vn", "Auto play"}, {"ko", "자동 재생"}, {"ch", "自动播放"}}}};
        u.recin_g_2 = engine::newGroup(&layer);
        u.voiceAndText_g = engine::newGroup(&layer);
        hub.overlay.readStyleNum = {{fablorin::ReadStyle::By, 1}, {fablorin::ReadStyle::To, 2}, {fablorin::ReadStyle::Auto, 3}};
        hub.overlay.page_lan = {{"en_1", ""}, {"vn_1", ""}, {"ko_1", ""}, {"ch_1", "第"},
                        {"en_2", "page"}, {"vn_2", "page"}, {"ko_2", "페이지"}, {"ch_2", "页"}};
    }

    // Makes book b (1 to 40) the open book, as the shelf does.
    void openBook(int b) {
        hub.reading.allPage = hub.book.getGap(b);
        hub.reading.bookGap = hub.book.bookGaps[b] + "/";
        hub.reading.pageGap = hub.book.getGap(b - 1);
        hub.reading.shelveNum = b;
        for (int s = 1; s <= 10; ++s)
            for (int t = 1; t <= 4; ++t)
                if (hub.book.shalve_map[s][t] == b) {
                    hub.reading.findBookNum_1 = s;
                    hub.reading.findBookNum_2 = t;
                }
        hub.reading.jumpPage = hub.reading.pageGap + 1;
    }
    // Enters page N afresh, as if coming from page `from` (the page shown is
    // left first, so its clean-up does not overwrite `whereFrom`).
    void enter(int N, int from) {
        const std::string shown = rt().scenes().currentName();
        if (!shown.empty()) rt().scenes().removeScene(shown);
        hub.reading.whereFrom = from;
        rt().scenes().gotoScene("page_" + std::to_string(N));
    }
    fablorin::PageState& state() { return hub.handOver[hub.reading.curPage]; }
    fablorin::PageVars& vars() { return state().vars; }
    // A swipe on the catcher: press, one move, release dx px to the side.
    void swipe(float dx, float x = 640, float y = 400) {
        rt().touch(engine::TouchEvent::Phase::Began, x, y);
        rt().touch(engine::TouchEvent::Phase::Moved, x + dx / 2, y);
        rt().touch(engine::TouchEvent::Phase::Ended, x + dx, y);
    }
    // Past the reveal: touch is back.
    void settle() { rt().advance(200); }
    int shownPage() const {
        const std::string& name = app.rt->scenes().currentName();
        return name.rfind("page_", 0) == 0 ? std::stoi(name.substr(5)) : 0;
    }
};

}  // namespace testsupport
