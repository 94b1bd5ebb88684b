// What the app tells the engine about itself: the audio channels it plays
// only by number, and the user agent of its downloads.
#pragma once
#include <set>

namespace fablorin::services {

// 1 music, 2 page turn, 3 click, 4 alert, 15 narration, 16 recordings,
// 22 slide, 23-25 the demo's, the word pager's and the cover curl's sounds (never
// at the same time): never handed out as free channels.
inline std::set<int> reservedChannels() { return {1, 2, 3, 4, 15, 16, 22, 23, 24, 25}; }

inline constexpr const char* kUserAgent = "fablorin";

}  // namespace fablorin::services
