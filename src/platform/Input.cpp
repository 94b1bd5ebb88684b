/*
 * Turns raw touches, keys and tilt into calls on display objects and listeners. Each touch keeps
 * its state from press to release; an event goes to the focus object if one is set, otherwise
 * through a fresh front-to-back hit list and then to the stage listeners until one consumes it. A
 * release close enough to its press, in place and time, is then offered as a tap, after the
 * touch's state is gone. Listeners may change the tree, the focus or the listener lists while they
 * run, so dispatch works on copies.
 */
#include "platform/Input.h"

#include <algorithm>
#include <cmath>

namespace engine {

Input::Input(Group& root) : root_(root) {}

namespace {
// True when p (stage space) falls on the node's own drawn area.
bool hitsSelf(const Node& n, Vec2 p) {
    // Testing in the node's own space lets a circle's plain radius and a shape's quad serve under
    // any scale or rotation of its ancestors.
    const Vec2 local = n.stageTransform().inverse().apply(p);
    if (n.kind() == NodeKind::Circle) {
        const auto& c = static_cast<const Circle&>(n);
        return local.x * local.x + local.y * local.y <= c.radius * c.radius;
    }
    if (const auto* s = dynamic_cast<const Shape*>(&n)) {
        if (n.kind() == NodeKind::Line) return s->localBox().contains(local.x, local.y);
        Vec2 q[4];
        s->quad(q);
        return pointInQuad(q, local);
    }
    // Unlike the shapes above, a group's bounds are compared with the stage point, not the local
    // one.
    if (n.isGroup()) return n.contentBounds().contains(p.x, p.y);
    return false;
}

bool insideClip(const Group& g, Vec2 p) {
    const Vec2 local = g.stageTransform().inverse().apply(p);
    if (g.kind() == NodeKind::Container) {
        if (!static_cast<const Container&>(g).clipBox().contains(local.x, local.y)) return false;
    }
    if (g.mask) {
        const auto& m = *g.mask;
        // The mask is centred on its x and y. fabs keeps a flipped mask usable: width 100 at
        // xScale -0.5 gives a half width of 25, where -25 would reject every point.
        const float hw = m.width * std::fabs(m.xScale) / 2, hh = m.height * std::fabs(m.yScale) / 2;
        if (local.x < m.x - hw || local.x > m.x + hw || local.y < m.y - hh || local.y > m.y + hh) return false;
    }
    return true;
}
}  // namespace

void Input::collect(const NodePtr& node, Vec2 p, std::vector<NodePtr>& out) const {
    if (!node->alive()) return;
    // An invisible ancestor blocks even hit-testable children; a group of
    // alpha 0 blocks too unless it is hit-testable itself.
    if (node->isGroup()) {
        const auto& g = static_cast<const Group&>(*node);
        if (!node->isVisible) return;
        if (node->alpha <= 0 && !node->isHitTestable) return;
        if (!insideClip(g, p)) return;
        const auto& kids = g.children();
        // Later children are in front, so they are walked in reverse; the group itself follows its
        // children and gets only what they leave unconsumed.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) collect(*it, p, out);
        if ((node->hasTouchListeners() || node->hasTapListeners()) && hitsSelf(*node, p)) out.push_back(node);
        return;
    }
    const bool takes = (node->isVisible && node->alpha > 0) || node->isHitTestable;
    if (!takes) return;
    if (hitsSelf(*node, p)) out.push_back(node);
}

std::vector<NodePtr> Input::hitList(float x, float y) const {
    std::vector<NodePtr> out;
    const Vec2 p{x, y};
    if (overlayRoot) {
        std::vector<NodePtr> top;
        collect(std::static_pointer_cast<Node>(overlayRoot->shared_from_this()), p, top);
        out.insert(out.end(), top.begin(), top.end());
    }
    collect(std::static_pointer_cast<Node>(root_.shared_from_this()), p, out);
    return out;
}

bool Input::dispatchTo(const std::vector<NodePtr>& nodes, const TouchEvent& base) {
    for (const auto& n : nodes) {
        // The list was built before any listener ran, so an earlier one may have removed this node
        // since.
        if (!n->alive() || !n->hasTouchListeners()) continue;
        TouchEvent e = base;
        e.target = n.get();
        if (n->dispatchTouch(e)) return true;
    }
    // A copy, since a listener may add or remove listeners while this loop runs; one removed
    // meanwhile still hears this event.
    auto listeners = stageTouch_;
    for (auto& l : listeners) {
        TouchEvent e = base;
        e.target = nullptr;
        if (l.fn(e)) return true;
    }
    return false;
}

void Input::touch(int id, TouchEvent::Phase phase, float x, float y, double nowMs) {
    using P = TouchEvent::Phase;
    if (phase == P::Began) touches_[id] = TouchState{x, y, x, y, nowMs, {}, false};
    auto it = touches_.find(id);
    if (it == touches_.end()) return;  // moves of a touch we never saw begin
    it->second.x = x;
    it->second.y = y;
    TouchEvent e;
    e.phase = phase;
    e.id = id;
    e.x = x;
    e.y = y;
    e.xStart = it->second.xStart;
    e.yStart = it->second.yStart;
    e.time = nowMs;
    const bool ending = phase == P::Ended || phase == P::Cancelled;
    // Copied before dispatch: focus set by a listener applies from the next event, and the tap
    // test below needs the start values after the entry is erased.
    const TouchState state = it->second;

    if (state.hasFocus) {
        // When the focus object is gone the event is dropped, not passed on to other objects or
        // the stage listeners.
        NodePtr f = state.focus.lock();
        if (f && f->alive()) {
            e.target = f.get();
            f->dispatchTouch(e);
        }
    } else {
        dispatchTo(hitList(x, y), e);
    }

    if (ending) {
        touches_.erase(id);  // releases focus, whatever the listeners did
        if (phase == P::Ended && std::hypot(x - state.xStart, y - state.yStart) <= tapDistance &&
            nowMs - state.began <= tapTime) {
            // Each tap is measured from the one before: taps at 1000, 1200 and 1450 ms in one
            // place count 1, 2, 3, while a gap of exactly 300 ms starts again at 1.
            const bool again = nowMs - lastTapTime_ < 300 && std::hypot(x - lastTapAt_.x, y - lastTapAt_.y) < 20;
            tapCount_ = again ? tapCount_ + 1 : 1;
            lastTapTime_ = nowMs;
            lastTapAt_ = {x, y};
            TapEvent t{x, y, tapCount_, nullptr};
            // Searched again because the touch listeners may have changed the tree.
            for (const auto& n : hitList(x, y)) {
                if (!n->alive() || !n->hasTapListeners()) continue;
                t.target = n.get();
                if (n->dispatchTap(t)) break;
            }
        }
    }
}

void Input::cancelAll(double nowMs) {
    // touch() erases from touches_, so the ids and places are gathered first.
    std::vector<std::pair<int, Vec2>> active;
    for (const auto& [id, t] : touches_) active.push_back({id, {t.x, t.y}});
    for (const auto& [id, at] : active) touch(id, TouchEvent::Phase::Cancelled, at.x, at.y, nowMs);
}

void Input::key(const std::string& keyName, KeyEvent::Phase phase) {
    KeyEvent e{keyName, phase};
    auto listeners = keys_;
    for (auto& l : listeners)
        if (l.fn(e)) return;
}

void Input::tilt(float x, float y) {
    gravity_ = {std::clamp(x, -1.0f, 1.0f), std::clamp(y, -1.0f, 1.0f)};
    if (auto hear = onTilt) hear(gravity_);
}

void Input::setFocus(const NodePtr& node, int touchId) {
    auto it = touches_.find(touchId);
    if (it == touches_.end()) return;
    it->second.focus = node;
    // Kept apart from the weak pointer, so that a focus object that died differs from no focus at
    // all.
    it->second.hasFocus = node != nullptr;
}

void Input::releaseFocus(int touchId) { setFocus(nullptr, touchId); }

Node* Input::focus(int touchId) const {
    auto it = touches_.find(touchId);
    if (it == touches_.end() || !it->second.hasFocus) return nullptr;
    auto n = it->second.focus.lock();
    return n ? n.get() : nullptr;
}

ListenerId Input::addStageTouchListener(TouchListener l) {
    // Both listener lists draw on one counter, so an id names one listener in either.
    stageTouch_.push_back({nextId_, std::move(l)});
    return nextId_++;
}

ListenerId Input::addKeyListener(KeyListener l) {
    keys_.push_back({nextId_, std::move(l)});
    return nextId_++;
}

void Input::removeListener(ListenerId id) {
    std::erase_if(stageTouch_, [id](const auto& e) { return e.id == id; });
    std::erase_if(keys_, [id](const auto& e) { return e.id == id; });
}

int FingerIds::down(std::int64_t finger) {
    if (int id = idOf(finger)) return id;
    auto taken = [this](int id) {
        for (const auto& [f, used] : ids_)
            if (used == id) return true;
        return false;
    };
    // With 1 and 3 in use, a new finger gets 2.
    int id = 1;
    while (taken(id)) ++id;
    ids_[finger] = id;
    return id;
}

int FingerIds::idOf(std::int64_t finger) const {
    auto it = ids_.find(finger);
    return it == ids_.end() ? 0 : it->second;
}

void FingerIds::up(std::int64_t finger) { ids_.erase(finger); }

}  // namespace engine
