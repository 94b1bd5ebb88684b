// What the narration player, the page text and the recording panel share:
// reading constants, channels and the player's state.
#pragma once
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/Runtime.h"
#include "platform/Timers.h"
#include "platform/audio/Audio.h"

namespace fablorin {

// A count that goes up by one at every frame's timer step, worked out from the
// timers' clock when read, so no timer has to run for it.
class FrameTicks {
public:
    explicit FrameTicks(int count) : count_(count) {}
    int read(const engine::Timers& clock) const {
        return count_ + static_cast<int>(std::lround((clock.now() - from_) / engine::Runtime::kFrameMs));
    }
    void set(const engine::Timers& clock, int count) {
        count_ = count;
        from_ = clock.now();
    }

private:
    int count_;
    double from_ = 0;  // the clock when the count was count_
};

struct NarrationState {
    // Highlight colour of a sentence being read.
    float soundPick_1 = 1, soundPick_2 = 0, soundPick_3 = 1, soundPick_4 = 1;
    bool audioAPIuse = true;
    int soundPlayHowmany = 0;

    // Reading constants (the narration player's prepare sets them).
    int pageTurnAvail = 25;            // px of sideways travel that turn the page
    double autoPlay_gap = 2000;        // ms from the end of one clip to the start of the next
    int autoPlayBox_order = 1;         // the next sentence the narration player reads
    double pageContDelay_time = 500;   // ms from a page's start of reading to its first step
    int speak_channel = 15;            // narration
    int rec_channel = 16;              // recordings
    int basket_pastTimeLimit = 50;     // re-tap guard, ticks
    float autoPlay_part_gapX = 25;     // px sideways on text that turn the page
    float autoPlay_part_gapY = 25;     // px up or down on text below which a release is a tap
    float commonFontSize = 23;         // reference size of the line placement

    // Player state.
    bool callAnotherSound = false;  // a sequence reads another page's clips
    int anotherSound = 0;           // that page, within the open book
    std::optional<std::vector<std::string>> commonSounds;  // the page's own clips by sentence (from 1 at [0])
    FrameTicks basket_pastTime{51};  // ticks since the last tapped sentence started
    engine::SoundId sound_basket;   // the clip loaded last
    int sound_basket_play = 0;      // the channel it plays on; 0: none
    engine::TimerHandle sound_basket_emptyID, sound_basket_autoID;
    // Retell: the one-shot timer that starts a row's clips.
    engine::TimerHandle retellTheStoryDelay_timer;

    // Recording.
    std::string recordFileStyle = ".wav";
    bool record_avail = false;
    int recordAvailHowmany = 0;

    // Sound names that soundTag looks up (nothing fills the list).
    struct SoundsPack {
        std::vector<std::string> etcSound;
    } soundsPack;
};

}  // namespace fablorin
