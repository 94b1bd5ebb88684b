// The narration player and auto-read sequencer: reads a tapped sentence, a
// range of sentences, a whole page in turn, or another page's clips (the
// retell rows) on the narration channel, colouring the sentence being read;
// decides what follows a page and a book in auto play.
//
// Its prepare sets the reading constants, starts the re-tap guard's tick
// and makes the player the hub's `narration`. A sequence is a chain of
// one-shot timers bound to the page it reads, so they die with the page.
// Clips are read from the content folder.
#pragma once
#include <memory>
#include <optional>

#include "kelpmorBase/services/Services.h"

namespace fablorin::soundBasket {

// Channels of the page-turn, click and alert sounds.
struct InterfaceSounds {
    int pageTurn = 23, click = 24, alert = 25;
};

// What differs between the builds' players.
struct Profile {
    // The player's own interface sounds, installed on the hub over the page
    // frame's (which play on 2, 3 and 4); none: the page frame's stay.
    std::optional<InterfaceSounds> interfaceSounds;
    // The sequencer prints its steps ("autoPlayBox : n", how a page or a range
    // ends, the retell's hand-over).
    bool sequencerLines = false;
};

// The demo build's: page turn, click and alert on 23, 24 and 25.
Profile demoProfile();

std::shared_ptr<services::HubModule> module(Profile profile = {});

}  // namespace fablorin::soundBasket
