/*
 * Empties the hub's timer and sound stores; each entry is cancelled or released before its store
 * is replaced by an empty one.
 */
#include "kelpmorBase/shell/resourceStores.h"

#include "kelpmorBase/shell/Hub.h"
#include "platform/Log.h"

namespace fablorin {

void cancelAllTimers(Hub& hub) {
    for (const auto& [name, timer] : hub.timerStash.entries()) {
        hub.rt.timers().cancel(timer);
        engine::logLine("cancelAllTimers", name);
    }
    hub.timerStash = TimerStash(hub.rt.timers());
}

void soundsAway(Hub& hub) {
    engine::logLine("soundsAway", std::to_string(hub.audioStashIn.size()));
    // The logged place counts from 1: the entry at index 0 prints "at 1".
    for (std::size_t i = 0; i < hub.audioStashIn.size(); ++i) {
        AudioStashEntry& e = hub.audioStashIn[i];
        engine::logLine("soundsAway", "channel " + std::to_string(e.channel) + " at " + std::to_string(i + 1));
        // With no release operation set, the entry is still zeroed and dropped.
        if (hub.ops.releaseStashedSound) hub.ops.releaseStashedSound(e);
        e.handle = 0;
    }
    hub.audioStashIn = {};
    hub.soundAll = SoundAll{};
}

}  // namespace fablorin
