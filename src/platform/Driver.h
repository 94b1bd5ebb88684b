// Headless driver: runs steps separated by ";" against a runtime.
//   wait MS | tap X Y | drag X1 Y1 X2 Y2 MS | press X Y MS | back | shot FILE.png
//   pinch X Y D1 D2 MS | dump FILE.txt | wait-audio [MS] | wait-decodes [MS] | dump-audio FILE.txt | wait-log MS TEXT | flush
//   | memory [reset] | quit
// The app registers further steps with addStep.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/Result.h"

namespace engine {

class Runtime;
class Node;
class SceneController;

class Driver {
public:
    explicit Driver(Runtime& rt);
    using Step = std::function<Status(const std::vector<std::string>& args)>;
    void addStep(const std::string& name, Step step);
    // Runs every step in order; stops at quit. Fails, saying which step and why,
    // on an unknown step (before any runs), a step that fails, or steps left
    // when the app ends by itself (it exits, or asks to close).
    Status run(const std::string& steps);
    bool quitRequested() const { return quit_; }

    static std::vector<std::string> splitSteps(const std::string& steps);
    static std::vector<std::string> splitWords(const std::string& step);

private:
    // Frames for ms, or until the app ends.
    void runFor(double ms);

    Runtime& rt_;
    std::map<std::string, Step> steps_;
    bool quit_ = false;
};

// One line per object, indented by depth: kind, name, geometry, alpha, visibility, text, colour.
// With the scene controller, a scene's view line starts with "scene" and the scene's name.
std::string dumpTree(const Node& root, const SceneController* scenes = nullptr);

}  // namespace engine
