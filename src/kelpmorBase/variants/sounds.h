// `sounds`: the earlier sound preloader. It loads a page's sounds into the
// hub's store `audioStashIn` (a book's word streams, its common effects and
// a list of extra sounds, from the documents folder), turns store entries
// into the page's playable table `soundAll`, plays one entry after a delay,
// mutes and unmutes all audio, and starts or stops the background music.
// Both stores are emptied by the page hide (soundsAway).
//
// Channels: the word streams and the first effect share the first channel
// of the preloader's band, every further effect or extra sound takes the
// next one. The band is the engine's channels less the reserved ones (music,
// interface sounds, narration, recordings, slide, demo and pager), so a page
// sound never cuts into them; a sound beyond the band's end gets no channel
// and no handle (a printed line).
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/Display.h"

namespace fablorin {
struct Hub;
}

namespace fablorin::sounds {

struct SoundSet {
    int thisBook = 0;              // the book number in the word and effect file names
    int howManyWords = 0;          // "effect/b<book>_w<i>.mp3", as streams
    int howManyCommonEffect = 0;   // "effect/b<book>_e<i>.mp3"
    std::vector<std::string> etcSound;  // "effect/" + bookGap + name + ".mp3"
};

// One element of a fill list: the store entry (from 1), its target object
// (null: none, ""), or no target at all, when the element's own value is kept.
struct FillElement {
    int index = 0;
    std::optional<engine::NodePtr> target;
    std::optional<int> value;
};

// A page object's entries in soundAll: its first and its next.
struct SoundTarget final : engine::NodeExtension {
    int soundNum = 0, soundNum_2 = 0;
};

// The channels the preloader numbers its entries from, lowest first.
std::vector<int> channelBand(const Hub& hub);

// Fills audioStashIn from entry 1, loads every entry and sets the music for
// the mode: 1 to 3 the main music, 4 the second one, any other or none no music.
void prepareSounds(Hub& hub, const SoundSet& set, std::optional<int> musicMode);
// Builds soundAll from the fill list and marks the targets.
void fillSound(Hub& hub, const std::vector<FillElement>& list);
// Plays soundAll entry index after delay ms (none: 0), in the page's timer store.
void makeSound(Hub& hub, int index, std::optional<double> delay = std::nullopt);
// Pauses every channel and mutes, or resumes every channel and unmutes.
void contAllSound(Hub& hub);
// The kind of music the preloader last started: "main", "play" or "" (none).
const std::string& backgroundColor(Hub& hub);

}  // namespace fablorin::sounds
