// The page-scene template: every page N (1 home, 2 to 854 the books' pages,
// 855 the reload page) is the scene "page_" + N, an instance of PageScene.
//
// An instance lives for the whole run (its pageObjects and its copy of
// kAutoPlay outlast the visits), while the scene controller makes a new
// scene object and view for every visit: PageScenes keeps the instances and
// gives the controller thin scene objects that forward to them.
//
// Create builds the layout's pictures and runs the before hook; show (did)
// removes the previous scene, picks the page script and runs it and the
// bottom hook; hide (will) stops the page's timers and sounds and runs the
// clean-up the page registered in removeBox[N].
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "codes/PageScript.h"
#include "kelpmorBase/shell/handOver.h"
#include "platform/Scenes.h"
#include "scenes/PageLayout.h"

namespace fablorin {

struct Hub;

class PageScene {
public:
    using ScriptMaker = std::function<std::unique_ptr<PageScript>()>;
    PageScene(Hub& hub, int number);
    // A page scene of its own name: page N's role in its book, with this layout and script.
    PageScene(Hub& hub, int number, std::string sceneName, PageLayout layout, ScriptMaker script);
    PageScene(const PageScene&) = delete;
    PageScene& operator=(const PageScene&) = delete;

    int number() const { return n_; }
    const PageLayout& layout() const { return layout_; }
    PageObjects& pageObjects() { return objects_; }
    double kAutoPlay() const { return kAutoPlay_; }

    void create(engine::Group& view);
    void show(engine::Group& view, engine::Phase phase);
    void hide(engine::Group& view, engine::Phase phase);
    void destroy(engine::Group& view);

    // Ms of the slide of the timed page advance.
    static constexpr double kTimedTurnSlideMs = 400;

private:
    void runScript(engine::Group& view);
    void prefetchNeighbours();
    void startTimedTurn();

    Hub& hub_;
    int n_;
    std::string name_;      // the scene's name
    ScriptMaker ownScript_;  // a named scene's script; empty: the page's by its number
    PageLayout layout_;
    std::unique_ptr<PageScript> script_;  // the visit's page script
    PageObjects objects_;
    double kAutoPlay_;
};

// The page-scene instances by page number, made on the first entry of their scene.
class PageScenes {
public:
    explicit PageScenes(Hub& hub) : hub_(hub) {}
    PageScene& instance(int number);
    PageScene* find(int number) const;

    // The page number of a scene name "page_<1..855>", else 0.
    static int pageNumber(const std::string& sceneName);
    // Makes the hub's instances and serves every "page_" scene name from them.
    static void install(Hub& hub);
    // Serves the scene name from one instance of page N with its own layout and script.
    static void installNamed(Hub& hub, const std::string& sceneName, int number, PageLayout layout,
                             PageScene::ScriptMaker script);

private:
    Hub& hub_;
    std::map<int, std::unique_ptr<PageScene>> pages_;
    std::map<std::string, std::unique_ptr<PageScene>> named_;
};

}  // namespace fablorin
