// Scene controller: named scenes with create / show / hide / destroy events.
//
// Order on a change to a scene: new create (if not cached), old hide "will",
// new show "will", the effect, old hide "did", new show "did". The old scene
// stays cached (its view hidden) until removed. Removing the shown scene
// runs its hide first. A change asked while another is running (from inside
// a scene event) runs right after it; changes from touches and timers are
// safe, since dispatched objects are kept alive.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/Display.h"

namespace engine {

class Tweens;

enum class Phase { Will, Did };

class Scene {
public:
    virtual ~Scene() = default;
    virtual void create(Group& view) { (void)view; }
    virtual void show(Group& view, Phase phase) { (void)view; (void)phase; }
    virtual void hide(Group& view, Phase phase) { (void)view; (void)phase; }
    virtual void destroy(Group& view) { (void)view; }

    const std::string& sceneName() const { return name_; }
    const std::shared_ptr<Group>& view() const { return view_; }

private:
    friend class SceneController;
    std::string name_;
    std::shared_ptr<Group> view_;
};

struct SceneEffect {
    // "none", "fade", "crossFade", "slideLeft", "slideRight", "slideUp", "slideDown",
    // "fromLeft", "fromRight", "fromTop", "fromBottom".
    std::string name = "none";
    double time = 0;
};

class SceneController {
public:
    using Factory = std::function<std::unique_ptr<Scene>(const std::string& name)>;

    SceneController(Group& layer, Tweens& tweens, float screenW, float screenH);

    void registerScene(const std::string& name, Factory factory);
    // Serves every name that starts with prefix (and that has no exact factory).
    void registerPrefix(const std::string& prefix, Factory factory);
    bool hasFactory(const std::string& name) const;

    void gotoScene(const std::string& name, SceneEffect effect = {});
    void removeScene(const std::string& name);
    void removeAll();
    Scene* getScene(const std::string& name) const;
    // The name of the scene whose view this node is; empty when it is none.
    std::string sceneOfView(const Node* node) const;
    const std::string& currentName() const { return current_; }
    const std::string& previousName() const { return previous_; }
    bool changing() const { return changing_ || effectRunning_; }

    // Observers of scene events, for tests and diagnostics: (scene, "create" | "show will" | ...).
    std::function<void(const std::string& scene, const std::string& event)> onEvent;

private:
    struct Pending {
        std::string name;
        SceneEffect effect;
    };
    Factory factoryFor(const std::string& name) const;
    std::shared_ptr<Scene> ensureCreated(const std::string& name);
    std::shared_ptr<Scene> find(const std::string& name) const;
    void runChange(const std::string& name, const SceneEffect& effect);
    void finishChange(const std::string& oldName, const std::string& newName);
    void runPending();
    void emit(const std::string& scene, const char* event);

    Group& layer_;
    Tweens& tweens_;
    float w_, h_;
    std::map<std::string, Factory> factories_;
    std::vector<std::pair<std::string, Factory>> prefixFactories_;
    // Shared so that a scene removed from inside its own or another scene's
    // event stays alive until that event returns.
    std::map<std::string, std::shared_ptr<Scene>> scenes_;
    std::string current_, previous_;
    bool changing_ = false;
    bool effectRunning_ = false;
    std::vector<Pending> pending_;
    std::set<std::string> removing_;  // scenes whose removal is under way
};

}  // namespace engine
