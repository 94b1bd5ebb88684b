// Build switches and system facts, fixed at start-up, and the start-up's own flags.
#pragma once
#include <optional>
#include <string>

namespace fablorin {

struct AppFacts {
    std::string dataWhere = "server";
    bool isDemo = false;
    bool getNativeAlert = false;
    bool isSimulator = false;
    double kAutoPlay = 0;
    std::optional<int> kBookmark;
    std::optional<bool> kBidi;
    float backgroundVolume = 0.3f;
    std::string allSound = "play", allSound_background = "play";
    bool setIdleTimer_check = false;
    bool uiDone = false;
    bool codeReady = true;
    // The device tilt, as gravity along x and y (1: a whole screen for the item swipe).
    float xGravity = 0, yGravity = 0;
};

}  // namespace fablorin
