/*
 * Each change to the name table is paired with a cancel on the timer service, except when put
 * receives the handle already stored.
 */
#include "kelpmorBase/shell/TimerStash.h"

namespace fablorin {

void TimerStash::put(const std::string& name, engine::TimerHandle timer) {
    auto it = entries_.find(name);
    if (it != entries_.end()) {
        // Storing the same handle again must not cancel it, or the entry would hold a dead timer.
        if (it->second != timer) timers_->cancel(it->second);
        it->second = timer;
        return;
    }
    entries_.emplace(name, timer);
}

engine::TimerHandle TimerStash::get(const std::string& name) const {
    auto it = entries_.find(name);
    // Looking up with find adds no entry for an unknown name.
    return it == entries_.end() ? engine::TimerHandle{} : it->second;
}

void TimerStash::cancel(const std::string& name) {
    auto it = entries_.find(name);
    if (it == entries_.end()) return;
    timers_->cancel(it->second);
    entries_.erase(it);
}

void TimerStash::cancelAll() {
    for (const auto& [name, timer] : entries_) timers_->cancel(timer);
    entries_.clear();
}

}  // namespace fablorin
