/*
 * Moves node fields from sampled start values to targets as the clock advances. A tween is queued
 * by to, sampled by start and written by apply on each update until its time is up. Cancelling
 * only marks an entry, and update removes marked ones after its loop. Both callbacks may add
 * tweens, so the code holds no entry reference across them.
 */
#include "platform/Tweens.h"

#include <algorithm>

#include "platform/Display.h"

namespace engine {

TweenHandle Tweens::to(const std::shared_ptr<Node>& target, const TweenProps& props, TweenOptions options) {
    if (!target || !target->alive()) return {};
    Entry e;
    e.id = nextId_++;
    e.node = target;
    // Kept for comparing addresses in cancelAll and liveCountFor; the node itself is reached
    // through the weak pointer.
    e.raw = target.get();
    e.props = props;
    e.startAt = now_ + std::max(0.0, options.delay);
    e.time = std::max(0.0, options.time);
    e.ease = easingByName(options.easing);
    e.onStart = std::move(options.onStart);
    e.onComplete = std::move(options.onComplete);
    const TweenHandle handle{e.id};
    entries_.push_back(std::move(e));
    // start() runs onStart, which may add tweens and move the list: index, not reference.
    if (options.delay <= 0) start(entries_.size() - 1, *target);
    return handle;
}

// Each requested property becomes a channel: a pointer into the node, its value now and its
// target. Properties left empty get no channel, so other code can change them freely meanwhile.
void Tweens::start(std::size_t index, Node& n) {
    Entry& e = entries_[index];
    e.started = true;
    auto add = [&e](float* field, const std::optional<float>& to) {
        if (to) e.channels.push_back({field, *field, *to});
    };
    add(&n.x, e.props.x);
    add(&n.y, e.props.y);
    add(&n.xScale, e.props.xScale);
    add(&n.yScale, e.props.yScale);
    add(&n.rotation, e.props.rotation);
    add(&n.alpha, e.props.alpha);
    // Corner targets are ignored for a node that is not a Shape.
    if (auto* s = dynamic_cast<Shape*>(&n)) {
        add(&s->path.x1, e.props.x1);
        add(&s->path.y1, e.props.y1);
        add(&s->path.x2, e.props.x2);
        add(&s->path.y2, e.props.y2);
        add(&s->path.x3, e.props.x3);
        add(&s->path.y3, e.props.y3);
        add(&s->path.x4, e.props.x4);
        add(&s->path.y4, e.props.y4);
    }
    if (e.onStart) {
        // A copy, because the entry holding the original may move while it runs.
        auto fn = e.onStart;
        fn();  // e may be gone from here on
    }
}

// Computed from the start value, not the current one, so changes made to the field in between are
// overwritten. From 10 to 30 at k = 0.25 gives 15.
void Tweens::apply(Entry& e, double k) {
    for (auto& c : e.channels) *c.field = static_cast<float>(c.from + (c.to - c.from) * k);
}

Tweens::Entry* Tweens::find(std::uint64_t id) {
    for (auto& e : entries_)
        if (e.id == id && !e.cancelled) return &e;
    return nullptr;
}

void Tweens::cancel(TweenHandle h) {
    if (Entry* e = find(h.id)) e->cancelled = true;
}

void Tweens::cancelAll(const Node* target) {
    for (auto& e : entries_)
        if (e.raw == target) e.cancelled = true;
}

void Tweens::cancelEverything() {
    for (auto& e : entries_) e.cancelled = true;
}

void Tweens::pause(TweenHandle h) {
    Entry* e = find(h.id);
    if (!e || e->paused) return;
    e->paused = true;
    e->pausedAt = now_;
}

void Tweens::resume(TweenHandle h) {
    Entry* e = find(h.id);
    if (!e || !e->paused) return;
    e->paused = false;
    // Shifting the start by the pause keeps the elapsed time: paused at 300 and resumed at 500
    // adds 200. A pause during the delay prolongs the delay in the same way.
    e->startAt += now_ - e->pausedAt;
}

bool Tweens::isActive(TweenHandle h) const {
    for (const auto& e : entries_) {
        if (e.id != h.id || e.cancelled) continue;
        auto n = e.node.lock();
        return n && n->alive();
    }
    return false;
}

std::size_t Tweens::liveCount() const {
    std::size_t c = 0;
    for (const auto& e : entries_) {
        auto n = e.node.lock();
        if (!e.cancelled && n && n->alive()) ++c;
    }
    return c;
}

std::size_t Tweens::liveCountFor(const Node* target) const {
    std::size_t c = 0;
    for (const auto& e : entries_) {
        auto n = e.node.lock();
        // The weak pointer must still be alive as well, since an address alone does not prove that
        // the node exists.
        if (!e.cancelled && e.raw == target && n && n->alive()) ++c;
    }
    return c;
}

void Tweens::update(double nowMs) {
    now_ = nowMs;
    const std::uint64_t lastId = nextId_ - 1;
    std::vector<std::function<void()>> completions;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].id > lastId) break;
        if (entries_[i].cancelled || entries_[i].paused) continue;
        // The lock also keeps the node alive while apply writes through the channel pointers.
        auto node = entries_[i].node.lock();
        if (!node || !node->alive()) {
            entries_[i].cancelled = true;
            continue;
        }
        if (!entries_[i].started) {
            if (now_ + 1e-6 < entries_[i].startAt) continue;
            start(i, *node);  // may add tweens: re-index below
        }
        Entry& e = entries_[i];
        // onStart may have cancelled this tween.
        if (e.cancelled) continue;
        // Measured from the planned start, not the frame that noticed it: a delay of 100 first
        // seen at 116 with a time of 200 begins at t = 0.08.
        const double elapsed = now_ - e.startAt;
        const double t = e.time <= 0 ? 1.0 : std::clamp(elapsed / e.time, 0.0, 1.0);
        // The last step uses exactly 1, whatever the easing function would return there.
        apply(e, t >= 1.0 ? 1.0 : e.ease(t));
        if (t >= 1.0) {
            e.cancelled = true;
            if (e.onComplete) completions.push_back(std::move(e.onComplete));
        }
    }
    std::erase_if(entries_, [](const Entry& e) { return e.cancelled; });
    // Run after the removal, so a completion sees no finished tweens and can add new ones, which
    // first move at the next update.
    for (auto& c : completions) c();
}

}  // namespace engine
