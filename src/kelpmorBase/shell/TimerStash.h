// A store of named timers. Storing a timer under a name that is taken cancels
// the old timer first, so no timer is ever lost track of.
#pragma once
#include <map>
#include <string>

#include "platform/Timers.h"

namespace fablorin {

class TimerStash {
public:
    explicit TimerStash(engine::Timers& timers) : timers_(&timers) {}

    void put(const std::string& name, engine::TimerHandle timer);
    // The timer under name, or an empty handle.
    engine::TimerHandle get(const std::string& name) const;
    bool has(const std::string& name) const { return entries_.count(name) != 0; }
    // Cancels the timer under name and forgets it; nothing when absent.
    void cancel(const std::string& name);
    // Cancels every timer and forgets them all.
    void cancelAll();
    // Forgets the entry without cancelling it (a timer that has fired).
    void erase(const std::string& name) { entries_.erase(name); }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const std::map<std::string, engine::TimerHandle>& entries() const { return entries_; }
    engine::Timers& timers() const { return *timers_; }

private:
    engine::Timers* timers_;
    std::map<std::string, engine::TimerHandle> entries_;
};

}  // namespace fablorin
