// The narration player and auto-read sequencer: reads a tapped sentence, a
// range of sentences, a whole page in turn, or another page's clips (the
// retell rows) on the narration channel, colouring the sentence being read;
// decides what follows a page and a book in auto play.
//
// Its prepare sets the reading constants, starts the re-tap guard's tick
// and makes the player the hub's `narration`. A sequence is a chain of
// one-shot timers bound to the page it reads, so they die with the page.
#pragma once
#include <memory>

#include "kelpmorBase/services/Services.h"

namespace fablorin::soundBasket {

std::shared_ptr<services::HubModule> module();

}  // namespace fablorin::soundBasket
