#include "scenes/PageScene.h"

#include <algorithm>

#include "codes/codes.h"
#include "befores/befores.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/shell/bookModel.h"
#include "kelpmorBase/page/commonBottom.h"
#include "kelpmorBase/page/pageFrame.h"
#include "kelpmorBase/page/pageImage.h"
#include "kelpmorBase/shell/resourceStores.h"
#include "platform/ImageCache.h"
#include "platform/Log.h"

namespace fablorin {
namespace {

// What the scene controller holds for one visit: it forwards to the page's instance.
class PageSceneVisit final : public engine::Scene {
public:
    explicit PageSceneVisit(PageScene& page) : page_(page) {}
    void create(engine::Group& view) override { page_.create(view); }
    void show(engine::Group& view, engine::Phase phase) override { page_.show(view, phase); }
    void hide(engine::Group& view, engine::Phase phase) override { page_.hide(view, phase); }
    void destroy(engine::Group& view) override { page_.destroy(view); }

private:
    PageScene& page_;
};

std::string sceneName(int n) { return "page_" + std::to_string(n); }

}  // namespace

PageScene::PageScene(Hub& hub, int number)
    : hub_(hub), n_(number), name_(sceneName(number)), layout_(pageLayouts::forPage(number)),
      kAutoPlay_(hub.app.kAutoPlay) {
}

PageScene::PageScene(Hub& hub, int number, std::string name, PageLayout layout, ScriptMaker script)
    : hub_(hub), n_(number), name_(std::move(name)), ownScript_(std::move(script)), layout_(std::move(layout)),
      kAutoPlay_(hub.app.kAutoPlay) {}

void PageScene::create(engine::Group& view) {
    ++hub_.handOver[n_].visit;
    for (const LayoutEntry& e : layout_.entries) {
        auto image = pageImage::make(hub_, e.file, e.width, e.height);
        image->name = e.name;
        image->x = e.x;
        image->y = e.y + layout_.shift;
        image->alpha = e.alpha;
        pageImage::recordRest(*image);
        if (e.name == "pageIn") view.insert(0, image);
        else view.insert(image);
        objects_[e.name] = image;
    }
    befores::init(hub_, objects_, n_, view);
}

void PageScene::show(engine::Group& view, engine::Phase phase) {
    if (phase != engine::Phase::Did) return;
    engine::SceneController& scenes = hub_.rt.scenes();
    const std::string previous = scenes.previousName();
    if (!previous.empty() && previous != name_ && scenes.getScene(previous)) scenes.removeScene(previous);

    if (hub_.app.kBookmark && *hub_.app.kBookmark == 1) {
        hub_.rt.writer().write(hub_.rt.files().path("book.txt", engine::Folder::Documents), std::to_string(n_) + "\n1",
                               [](const engine::Error& error) { engine::logLine("PageScene", "book.txt: " + error.message); });
    }
    if (hub_.app.kAutoPlay > 0) startTimedTurn();

    // Book pages' frames reveal them from the page left: its picture is decoded meanwhile.
    if (bookOfPage(hub_, n_) != 0) loadRevealPicture(hub_, n_);
    engine::logLine("", "code _ " + std::to_string(n_) + " is loaded");
    runScript(view);
    // Once the turn is drawn: decodes started earlier would slow its frames.
    hub_.rt.whenStill([this] { prefetchNeighbours(); }, view.shared_from_this());
}

void PageScene::prefetchNeighbours() {
    prefetchRevealMask(hub_);
    // The pages a swipe reaches, decoded while this one is read.
    for (const int page : {n_ + 1, n_ - 1}) {
        if (page < 1 || page > hub_.book.reLoad_page) continue;
        const PageLayout layout = pageLayouts::forPage(page);
        for (const LayoutEntry& e : layout.entries) pageImage::prefetch(hub_, e.file, e.width, e.height);
        codes::prefetch(hub_, page);
        if (!engine::ImageCache::instance().prefetching()) continue;
        codes::textAhead(hub_, page, [&layout](int k) -> std::optional<insertTextIn::FrameBox> {
            const std::string name = "frame_" + std::to_string(k);
            for (const LayoutEntry& e : layout.entries)
                if (e.name == name) return insertTextIn::FrameBox{e.x, e.y + layout.shift, e.width, e.height};
            return std::nullopt;
        });
    }
}

void PageScene::runScript(engine::Group& view) {
    script_.reset();
    if (n_ == 1) {
        script_ = codes::code_1();
    } else if (n_ == hub_.book.reLoad_page) {
        script_ = codes::code_855();
    } else if (const int b = bookOfPage(hub_, n_); b != 0) {
        hub_.reading.getNowPath = hub_.book.bookGaps[b];
        hub_.reading.getNowPage = n_ - hub_.book.getGap(b - 1);
        script_ = ownScript_ ? ownScript_() : codes::bookPage(hub_, hub_.reading.getNowPath, hub_.reading.getNowPage);
    }
    if (script_) script_->init(hub_, objects_, n_, view);
    else engine::logLine("PageScene", "no page script for page " + std::to_string(n_));
    commonBottom::init(hub_, objects_, n_, view);
}

void PageScene::startTimedTurn() {
    const double seconds = std::max(kAutoPlay_, hub_.app.kAutoPlay);
    Hub& hub = hub_;
    const int n = n_;
    auto turn = [&hub, n] {
        if (n >= hub.book.reLoad_page) return;
        const bool forward = hub.app.kBidi.has_value() && !*hub.app.kBidi;
        const int target = forward ? n + 1 : n - 1;
        if (target < 1) {
            engine::logLine("PageScene", "no page before page 1 for the timed advance");
            return;
        }
        engine::SceneController& scenes = hub.rt.scenes();
        const std::string name = sceneName(target);
        if (scenes.getScene(name)) scenes.removeScene(name);
        scenes.gotoScene(name, {forward ? "fromRight" : "fromLeft", kTimedTurnSlideMs});
    };
    hub_.timerStash.put("timer_AP", hub_.rt.timers().after(seconds * 1000, turn));
}

void PageScene::hide(engine::Group&, engine::Phase phase) {
    if (phase != engine::Phase::Will) return;
    cancelAllTimers(hub_);
    soundsAway(hub_);
    // The narration's and the retell's timers live on the hub: end them with the page they serve.
    if (hub_.ops.autoPlay_reset_timer) hub_.ops.autoPlay_reset_timer();
    if (hub_.reading.retellTheStory > 0 && hub_.ops.retellTheStory_reset) hub_.ops.retellTheStory_reset();

    auto box = std::move(hub_.removeBox[n_]);
    hub_.removeBox[n_] = {};
    for (auto& [key, fn] : box) {
        if (fn) fn();
        engine::logLine("", key + "\tremoved funcs is activated");
    }
    hub_.removeBox[n_] = {};
}

namespace {
bool inside(const engine::Node& node, const engine::Group& view) {
    for (const engine::Node* n = &node; n; n = n->parent())
        if (n == &view) return true;
    return false;
}
}  // namespace

// A removed page lets go of what its view holds: the entries of its object table in the view
// (a visit makes them anew) and its state record's objects (the record stays in place for the
// operations that refer to it, and so does its step animator, which they use). Entries outside
// the view stay. Its operations (and what they hold) go on a later frame: a page can be left
// from inside one of them. Their callers test them first, so one left behind does nothing.
void PageScene::destroy(engine::Group& view) {
    std::erase_if(objects_, [&view](const auto& entry) { return entry.second && inside(*entry.second, view); });
    if (auto it = hub_.handOver.find(n_); it != hub_.handOver.end()) {
        auto animator = std::move(it->second.vars.animator);
        it->second.vars = PageVars{};
        it->second.vars.animator = std::move(animator);
        Hub& hub = hub_;
        hub_.rt.timers().after(0, [&hub, n = n_, visit = it->second.visit] {
            auto record = hub.handOver.find(n);
            if (record != hub.handOver.end() && record->second.visit == visit) record->second.funcs = PageFuncs{};
        });
    }
}

PageScene& PageScenes::instance(int number) {
    auto& slot = pages_[number];
    if (!slot) slot = std::make_unique<PageScene>(hub_, number);
    return *slot;
}

PageScene* PageScenes::find(int number) const {
    auto it = pages_.find(number);
    return it == pages_.end() ? nullptr : it->second.get();
}

int PageScenes::pageNumber(const std::string& name) {
    const std::string prefix = "page_";
    if (name.compare(0, prefix.size(), prefix) != 0 || name.size() == prefix.size() || name.size() > prefix.size() + 3)
        return 0;
    int n = 0;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return 0;
        n = n * 10 + (name[i] - '0');
    }
    if (name[prefix.size()] == '0' || n < 1 || n > pageLayouts::lastPage) return 0;
    return n;
}

void PageScenes::install(Hub& hub) {
    if (!hub.services.pageScenes) hub.services.pageScenes = std::make_shared<PageScenes>(hub);
    std::weak_ptr<PageScenes> weak = hub.services.pageScenes;
    hub.rt.scenes().registerPrefix("page_", [weak](const std::string& name) -> std::unique_ptr<engine::Scene> {
        const int n = pageNumber(name);
        auto pages = weak.lock();
        if (n == 0 || !pages) {
            engine::logLine("PageScene", "no page scene " + name);
            return nullptr;
        }
        return std::make_unique<PageSceneVisit>(pages->instance(n));
    });
}

void PageScenes::installNamed(Hub& hub, const std::string& name, int number, PageLayout layout,
                              PageScene::ScriptMaker script) {
    if (!hub.services.pageScenes) hub.services.pageScenes = std::make_shared<PageScenes>(hub);
    auto& slot = hub.services.pageScenes->named_[name];
    slot = std::make_unique<PageScene>(hub, number, name, std::move(layout), std::move(script));
    std::weak_ptr<PageScenes> weak = hub.services.pageScenes;
    hub.rt.scenes().registerScene(name, [weak, name](const std::string&) -> std::unique_ptr<engine::Scene> {
        auto pages = weak.lock();
        if (!pages) return nullptr;
        auto it = pages->named_.find(name);
        if (it == pages->named_.end()) return nullptr;
        return std::make_unique<PageSceneVisit>(*it->second);
    });
}

}  // namespace fablorin
