// The test bench "board": a status line and five buttons, each running one
// developer step. Nothing in the app's flow enters it; `--scene board` does.
#pragma once

namespace fablorin {

struct Hub;

// Where button 1 looks for the whole-content archive (the app's private folder on a device).
inline constexpr const char* kBoardArchive = "/data/data/com.fablorin.reader/files/qm_r_all/qm_r_all_data.zip";

// Registers the scene "board" with the hub's scene controller.
void registerBoard(Hub& hub);

}  // namespace fablorin
