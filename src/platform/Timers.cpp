/*
 * Keeps timers in a list in id order and fires the due ones from update, which also sets the clock
 * that the other methods measure against. Cancelling only marks an entry; update removes marked
 * entries after its loop, so callbacks can add, cancel, pause or resume timers without shifting
 * the positions being walked.
 */
#include "platform/Timers.h"

#include <algorithm>
#include <limits>

#include "platform/Display.h"

namespace engine {

TimerHandle Timers::after(double delayMs, Fn fn, const std::shared_ptr<Node>& boundTo) {
    return every(delayMs, std::move(fn), 1, boundTo);
}

TimerHandle Timers::every(double intervalMs, Fn fn, int count, const std::shared_ptr<Node>& boundTo) {
    Entry e;
    e.id = nextId_++;
    // A negative interval becomes 0, which is due at every update.
    e.interval = std::max(0.0, intervalMs);
    e.dueAt = now_ + e.interval;
    // A negative count becomes 0 and so repeats forever.
    e.count = std::max(0, count);
    e.bound = boundTo != nullptr;
    e.node = boundTo;
    e.fn = std::make_shared<Fn>(std::move(fn));
    entries_.push_back(std::move(e));
    return TimerHandle{entries_.back().id};
}

Timers::Entry* Timers::find(std::uint64_t id) {
    for (auto& e : entries_)
        if (e.id == id && !e.cancelled) return &e;
    return nullptr;
}

const Timers::Entry* Timers::find(std::uint64_t id) const {
    for (const auto& e : entries_)
        if (e.id == id && !e.cancelled) return &e;
    return nullptr;
}

// An unbound timer has an empty weak pointer, which would look like a dead node, so the flag is
// tested first.
bool Timers::nodeGone(const Entry& e) const {
    if (!e.bound) return false;
    auto n = e.node.lock();
    return !n || !n->alive();
}

void Timers::cancel(TimerHandle h) {
    if (Entry* e = find(h.id)) e->cancelled = true;
}

void Timers::pause(TimerHandle h) {
    Entry* e = find(h.id);
    if (!e || e->paused) return;
    e->paused = true;
    // Due at 100 and paused at 40 keeps 60; a resume at 200 then makes it due at 260.
    e->remainingWhenPaused = std::max(0.0, e->dueAt - now_);
}

void Timers::resume(TimerHandle h) {
    Entry* e = find(h.id);
    if (!e || !e->paused) return;
    e->paused = false;
    e->dueAt = now_ + e->remainingWhenPaused;
}

void Timers::resumeNow(TimerHandle h) {
    Entry* e = find(h.id);
    if (!e || !e->paused) return;
    e->paused = false;
    e->dueAt = now_;
}

bool Timers::isActive(TimerHandle h) const {
    const Entry* e = find(h.id);
    return e && !nodeGone(*e);
}

bool Timers::isPaused(TimerHandle h) const {
    const Entry* e = find(h.id);
    return e && e->paused;
}

// Looks at cancelled entries too, unlike find, so a timer's last callback can still read its full
// count. After that update the entry is gone and the result is 0.
int Timers::firedCount(TimerHandle h) const {
    for (const auto& e : entries_)
        if (e.id == h.id) return e.fired;
    return 0;
}

double Timers::remaining(TimerHandle h) const {
    const Entry* e = find(h.id);
    if (!e) return -1;
    return e->paused ? e->remainingWhenPaused : std::max(0.0, e->dueAt - now_);
}

void Timers::cancelAll() {
    for (auto& e : entries_) e.cancelled = true;
}

std::size_t Timers::liveCount() const {
    std::size_t n = 0;
    for (const auto& e : entries_)
        if (!e.cancelled && !nodeGone(e)) ++n;
    return n;
}

double Timers::nextDue() const {
    double due = std::numeric_limits<double>::infinity();
    for (const auto& e : entries_)
        if (!e.cancelled && !e.paused && !nodeGone(e)) due = std::min(due, e.dueAt);
    return due;
}

void Timers::update(double nowMs) {
    now_ = nowMs;
    // Only timers that exist now are looked at; ones added by callbacks wait.
    const std::uint64_t lastId = nextId_ - 1;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        // Ids grow along the list, so the first newer one ends the walk.
        if (e.id > lastId) break;
        if (e.cancelled || e.paused) continue;
        if (nodeGone(e)) {
            e.cancelled = true;
            continue;
        }
        // The small tolerance keeps rounding in the sums from delaying a tick by a frame.
        if (e.dueAt > now_ + 1e-6) continue;
        ++e.fired;
        const bool last = e.count > 0 && e.fired >= e.count;
        if (last) {
            // Marked before the call, so the timer is already inactive inside its last callback.
            e.cancelled = true;
        } else {
            // Counted from this update, not from the old due time, so missed ticks are not made
            // up: an interval of 100 due at 100 but reached at 116 is next due at 216.
            e.dueAt = now_ + e.interval;
        }
        auto fn = e.fn;  // entries_ may grow during the call
        if (fn && *fn) (*fn)();
    }
    std::erase_if(entries_, [](const Entry& e) { return e.cancelled; });
}

}  // namespace engine
