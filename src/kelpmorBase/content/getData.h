// `getData`: a progress screen with no transfer behind it: the backdrop and
// the text "download_1". 1000 ms after it shows it runs `native_copy`, which
// does nothing (the place where copying content from the app's package would
// start). The scene stays until another is entered.
#pragma once

namespace fablorin {
struct Hub;
}

namespace fablorin::getData {

inline constexpr const char* kSceneName = "getData";

void registerScene(Hub& hub);

}  // namespace fablorin::getData
