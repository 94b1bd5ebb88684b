// `myRigsel`: a skeletal animation on screen in one call. getRigsel reads a
// skeleton description and its images from the app's resources, and returns
// the skeleton's display group, in its setup pose, which updates itself once
// a frame until it is removed.
//
// Files: the description is folder + "skeleton.json", each image folder +
// attachment name + ".png" (folder is a path prefix, no separator added).
// The update timer is bound to the group: removing the group, or the scene
// it is in, stops it. A second skeleton under a name stops and frees the
// first; `remove` stops a skeleton, leaving the group on the display in its
// last pose and its entry in the table.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Display.h"
#include "platform/Skeleton.h"
#include "platform/Timers.h"

namespace engine {
class Runtime;
}

namespace fablorin {
struct Hub;
}

namespace fablorin::myRigsel {

class Rigsel;

// What the wrapper keeps per skeleton.
struct Entry {
    std::shared_ptr<const engine::SkeletonData> skeletonData;
    std::unique_ptr<engine::Skeleton> skeleton;
    std::string baseFolder;
    std::shared_ptr<engine::AnimationStateData> stateData;
    std::unique_ptr<engine::AnimationState> state;
    engine::TimerHandle timerId;
    double divisor = 1000;  // ms of real time per second of animation
    double lastUpdate = 0;
};

// The skeleton's display group with its playback operations.
class RigselGroup : public engine::Group {
public:
    std::vector<std::string> animationList;  // every animation of the description
    void play(const std::string& animation, bool loop, bool queue);
    void remove();
    void setSpeed(double divisor);
    void reset();
    void setMix(const std::string& from, const std::string& to, double seconds);
    void flipX(bool flag = false);
    void flipY(bool flag = false);
    // The wrapper's entry, null once another skeleton replaced it.
    std::shared_ptr<myRigsel::Entry> entry() const { return entry_.lock(); }

private:
    friend class Rigsel;
    Rigsel* owner_ = nullptr;
    std::string rigName_;  // the skeleton's name in the wrapper
    std::weak_ptr<myRigsel::Entry> entry_;
};

class Rigsel {
public:
    explicit Rigsel(engine::Runtime& rt) : rt_(rt) {}
    ~Rigsel();
    Rigsel(const Rigsel&) = delete;
    Rigsel& operator=(const Rigsel&) = delete;

    // Null, with a printed line, when the description is missing or bad.
    std::shared_ptr<RigselGroup> getRigsel(const std::string& name, const std::string& folder);
    void playAnim(const std::string& name, const std::string& animation, bool loop, bool queue);
    void remove(const std::string& name);
    void reset(const std::string& name);
    // Properties: "x", "y" (the root's origin), "flipX", "flipY" (0 or 1).
    void setProperty(const std::string& name, const std::vector<std::pair<std::string, double>>& list);
    void setMix(const std::string& name, const std::string& from, const std::string& to, double seconds);
    void setSpeed(const std::string& name, double divisor);
    void flip(const std::string& name, bool horizontal, bool flag);

    std::shared_ptr<Entry> find(const std::string& name) const;
    std::size_t size() const { return OBJ.size(); }
    std::size_t running() const;  // entries whose skeleton still updates

private:
    void update(Entry& e);
    void stop(Entry& e);

    engine::Runtime& rt_;
    std::map<std::string, std::shared_ptr<Entry>> OBJ;
};

// The hub's wrapper, made on first use.
Rigsel& rigsel(Hub& hub);

}  // namespace fablorin::myRigsel
