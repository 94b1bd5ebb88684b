// Touch and key input: hit testing through the display tree, per-touch focus,
// taps, the back key and several touches at once.
//
// An object takes touches when it and its ancestors are visible and its alpha
// is above 0, or when it is hit-testable (its own invisibility or alpha 0 do
// not matter then, but an invisible ancestor still blocks). Clipped-away
// parts of containers and masked groups take no touch. Listeners are tried
// front to back until one consumes the event. A touch with focus goes only to
// its focus object; focus is released when the touch ends or is cancelled.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Display.h"

namespace engine {

struct KeyEvent {
    std::string keyName;  // "back", ...
    enum class Phase { Down, Up } phase = Phase::Down;
};

class Input {
public:
    explicit Input(Group& root);

    // Feeds one touch event; xStart/yStart and time are filled in here.
    void touch(int id, TouchEvent::Phase phase, float x, float y, double nowMs);
    // Cancels every touch in progress where it last was (the window lost focus).
    void cancelAll(double nowMs);
    void key(const std::string& keyName, KeyEvent::Phase phase);
    // Device tilt, -1 to 1 on each axis (the window's arrow keys, the driver's tilt step).
    void tilt(float x, float y);
    Vec2 gravity() const { return gravity_; }
    std::function<void(Vec2 gravity)> onTilt;  // hears every change

    void setFocus(const NodePtr& node, int touchId);
    void releaseFocus(int touchId);
    Node* focus(int touchId) const;
    bool touchActive(int touchId) const { return touches_.count(touchId) != 0; }
    std::size_t activeTouches() const { return touches_.size(); }

    // Stage-level listeners run when no object consumed the event.
    using TouchListener = std::function<bool(const TouchEvent&)>;
    using KeyListener = std::function<bool(const KeyEvent&)>;
    ListenerId addStageTouchListener(TouchListener l);
    ListenerId addKeyListener(KeyListener l);
    void removeListener(ListenerId id);

    // Objects under the point that can take touches, front to back.
    std::vector<NodePtr> hitList(float x, float y) const;

    // Taps: released within this distance of the press and time.
    float tapDistance = 10;
    double tapTime = 400;

    // The extra root searched before the stage (system alerts); optional.
    Group* overlayRoot = nullptr;

private:
    struct TouchState {
        float xStart = 0, yStart = 0;
        float x = 0, y = 0;  // where it last was
        double began = 0;
        std::weak_ptr<Node> focus;
        bool hasFocus = false;
    };
    void collect(const NodePtr& node, Vec2 p, std::vector<NodePtr>& out) const;
    bool dispatchTo(const std::vector<NodePtr>& nodes, const TouchEvent& e);

    Group& root_;
    Vec2 gravity_;
    std::map<int, TouchState> touches_;
    std::vector<ListenerEntry<TouchListener>> stageTouch_;
    std::vector<ListenerEntry<KeyListener>> keys_;
    ListenerId nextId_ = 1;
    double lastTapTime_ = -1e9;
    Vec2 lastTapAt_;
    int tapCount_ = 0;
};

// Touch ids of a window's fingers: the lowest free id from 1, so never the
// mouse's 0 and never one finger's id for another finger that is down.
class FingerIds {
public:
    int down(std::int64_t finger);
    int idOf(std::int64_t finger) const;  // 0 when the finger is not down
    void up(std::int64_t finger);
    void clear() { ids_.clear(); }

private:
    std::map<std::int64_t, int> ids_;
};

}  // namespace engine
