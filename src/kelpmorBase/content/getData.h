// `getData`: a progress screen with no transfer behind it: the backdrop, the
// transfer skeleton played once and the text "download_1". 1000 ms after it shows it runs `native_copy`, which
// does nothing (the place where copying content from the app's package would
// start). The scene stays until another is entered.
#pragma once

namespace fablorin {
struct Hub;
}

namespace fablorin::getData {

inline constexpr const char* kSceneName = "kelpmorBase.getData";
// The progress skeletons among the app's resources (path prefixes).
inline constexpr const char* kDownSkeleton = "rigsel/progressAni_down";
inline constexpr const char* kSetupSkeleton = "rigsel/progressAni_setup";

void registerScene(Hub& hub);

}  // namespace fablorin::getData
