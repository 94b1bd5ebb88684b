/*
 * Switches between named scenes, building each on first use and keeping it cached with its own
 * view group. gotoScene queues a request or hands it to runChange, which hides the old scene,
 * shows the new one and may start an effect; finishChange then sends the "did" events, at once or
 * when the new view's tween ends. changing_ covers the event parts of a change and effectRunning_
 * the tweens; while either is set, requests wait in pending_. Events may remove scenes, so scenes
 * are looked up again by name after them.
 */
#include "platform/Scenes.h"

#include "platform/Log.h"
#include "platform/Tweens.h"

namespace engine {

SceneController::SceneController(Group& layer, Tweens& tweens, float screenW, float screenH)
    : layer_(layer), tweens_(tweens), w_(screenW), h_(screenH) {}

// Registering a name again replaces its factory, but a scene already cached stays as it is.
void SceneController::registerScene(const std::string& name, Factory factory) { factories_[name] = std::move(factory); }

void SceneController::registerPrefix(const std::string& prefix, Factory factory) {
    prefixFactories_.emplace_back(prefix, std::move(factory));
}

// An exact name wins over prefixes. Among prefixes the first registered match wins, not the
// longest: with "level" registered before "level1", "level12" gets the "level" factory.
SceneController::Factory SceneController::factoryFor(const std::string& name) const {
    auto it = factories_.find(name);
    if (it != factories_.end()) return it->second;
    for (const auto& [prefix, f] : prefixFactories_)
        if (name.compare(0, prefix.size(), prefix) == 0) return f;
    return nullptr;
}

bool SceneController::hasFactory(const std::string& name) const { return factoryFor(name) != nullptr; }

void SceneController::emit(const std::string& scene, const char* event) {
    if (onEvent) onEvent(scene, event);
}

std::shared_ptr<Scene> SceneController::find(const std::string& name) const {
    auto it = scenes_.find(name);
    return it == scenes_.end() ? nullptr : it->second;
}

// The pointer does not own the scene, so it must not be kept past the scene's removal.
Scene* SceneController::getScene(const std::string& name) const { return find(name).get(); }

// Only the view itself matches; a node deeper inside a scene's view gives an empty name.
std::string SceneController::sceneOfView(const Node* node) const {
    if (!node) return {};
    for (const auto& [name, scene] : scenes_)
        if (scene->view_.get() == node) return name;
    return {};
}

std::shared_ptr<Scene> SceneController::ensureCreated(const std::string& name) {
    if (auto s = find(name)) return s;
    Factory f = factoryFor(name);
    if (!f) {
        logLine("scene", "no scene named " + name);
        return nullptr;
    }
    std::shared_ptr<Scene> scene = f(name);
    if (!scene) return nullptr;
    scene->name_ = name;
    scene->view_ = newGroup(&layer_);
    scene->view_->name = name;
    scene->view_->isVisible = false;
    // Stored before create runs, so getScene and sceneOfView already find the scene from inside
    // its own create.
    scenes_[name] = scene;
    emit(name, "create");
    scene->create(*scene->view_);
    return scene;
}

void SceneController::gotoScene(const std::string& name, SceneEffect effect) {
    if (changing_ || effectRunning_) {
        pending_.push_back({name, effect});
        return;
    }
    runChange(name, effect);
    // Runs what the events above asked for. If an effect has started this does nothing, and the
    // tween's completion drains the queue.
    runPending();
}

void SceneController::runPending() {
    while (!pending_.empty() && !changing_ && !effectRunning_) {
        // Copied and erased before it runs, because events in runChange may add to pending_ and
        // move its elements.
        Pending p = pending_.front();
        pending_.erase(pending_.begin());
        runChange(p.name, p.effect);
    }
}

// Scenes are held by shared_ptr across their events and looked up again
// after each one: any event may remove any scene, the old one included.
void SceneController::runChange(const std::string& name, const SceneEffect& effect) {
    changing_ = true;
    std::shared_ptr<Scene> next = ensureCreated(name);
    if (!next) {
        changing_ = false;
        return;
    }
    const std::string oldName = current_;
    // Null on the first change and when a scene changes to itself, which then gets its show events
    // again with no hide and no effect.
    auto oldScene = [&] { return (oldName.empty() || oldName == name) ? nullptr : find(oldName); };
    if (auto old = oldScene()) {
        emit(oldName, "hide will");
        old->hide(*old->view_, Phase::Will);
    }
    next = find(name);  // a hide may have removed scenes
    if (!next) {
        changing_ = false;
        return;
    }
    next->view_->toFront();
    next->view_->isVisible = true;
    next->view_->x = 0;
    next->view_->y = 0;
    next->view_->alpha = 1;
    emit(name, "show will");
    next->show(*next->view_, Phase::Will);

    const auto old = oldScene();  // the show may have removed the old scene
    next = find(name);
    const bool animated = effect.time > 0 && effect.name != "none" && old && next;
    if (!animated) {
        finishChange(oldName, name);
        return;
    }
    // Effect: the new view moves or fades in; the old moves or fades out.
    auto newView = next->view_;
    auto oldView = old->view_;
    TweenProps in, out;
    const std::string& e = effect.name;
    if (e == "fade" || e == "crossFade") {
        // The start state is set on the new view and the tween leads it to rest. With a width of
        // 320, "slideLeft" moves the new view from 320 to 0 and the old from 0 to -320;
        // "fromRight" leaves the old view in place.
        newView->alpha = 0;
        in.alpha = 1;
        out.alpha = 0;
    } else if (e == "slideLeft" || e == "fromRight") {
        newView->x = w_;
        in.x = 0;
        if (e == "slideLeft") out.x = -w_;
    } else if (e == "slideRight" || e == "fromLeft") {
        newView->x = -w_;
        in.x = 0;
        if (e == "slideRight") out.x = w_;
    } else if (e == "slideUp" || e == "fromBottom") {
        newView->y = h_;
        in.y = 0;
        if (e == "slideUp") out.y = -h_;
    } else if (e == "slideDown" || e == "fromTop") {
        newView->y = -h_;
        in.y = 0;
        if (e == "slideDown") out.y = h_;
    }
    effectRunning_ = true;
    changing_ = false;
    TweenOptions oo;
    oo.time = effect.time;
    tweens_.to(oldView, out, oo);
    TweenOptions io;
    io.time = effect.time;
    // The names are captured by value, since this runs after runChange and its caller have
    // returned.
    io.onComplete = [this, oldName, name] {
        effectRunning_ = false;
        // Set again so that a change asked from "hide did" is queued until finishChange is over.
        changing_ = true;
        finishChange(oldName, name);
        runPending();
    };
    // A view removed during the effect ends its tween without completion: finish anyway.
    if (!tweens_.to(newView, in, io)) io.onComplete();
}

void SceneController::finishChange(const std::string& oldName, const std::string& newName) {
    // The new scene is current from here: the old one's hide did may remove the old one.
    if (!oldName.empty() && oldName != newName) previous_ = oldName;
    current_ = newName;
    if (auto old = (oldName.empty() || oldName == newName) ? nullptr : find(oldName)) {
        const std::shared_ptr<Group> view = old->view_;
        emit(oldName, "hide did");
        old->hide(*view, Phase::Did);
        // Reset after "hide did", so that the event still sees the view where the effect left it.
        view->isVisible = false;
        view->x = 0;
        view->y = 0;
        view->alpha = 1;
    }
    changing_ = false;
    if (auto next = find(newName)) {
        changing_ = true;
        emit(newName, "show did");
        next->show(*next->view_, Phase::Did);
        changing_ = false;
    }
}

void SceneController::removeScene(const std::string& name) {
    std::shared_ptr<Scene> s = find(name);
    if (!s || removing_.count(name)) return;  // asked again from its own hide or destroy
    removing_.insert(name);
    struct Done {
        std::set<std::string>& set;
        std::string name;
        ~Done() { set.erase(name); }
    } done{removing_, name};
    if (name == current_) {
        emit(name, "hide will");
        s->hide(*s->view_, Phase::Will);
        emit(name, "hide did");
        s->hide(*s->view_, Phase::Did);
        previous_ = current_;
        current_.clear();
    }
    auto it = scenes_.find(name);  // hide may have changed the table
    if (it == scenes_.end() || it->second != s) return;
    // Out of the table before destroy, so lookups by name no longer find it; s keeps the scene
    // alive until the end.
    scenes_.erase(it);
    emit(name, "destroy");
    s->destroy(*s->view_);
    s->view_->removeSelf();
}

void SceneController::removeAll() {
    // The names are collected first because removeScene erases from scenes_, which would
    // invalidate the iteration.
    std::vector<std::string> names;
    for (auto& [n, s] : scenes_) names.push_back(n);
    for (auto& n : names) removeScene(n);
}

}  // namespace engine
