// The slide puzzle's page hooks: the page's group of pieces (transparent
// until slices_appear) and its celebration group become animated targets,
// and the page's funcs gain the fly-in that releases the pieces one every
// 100 ms from the last slot and then makes them draggable, the exchange
// sound, the celebration (a burst every 500 ms, the oldest dropped past a
// cap), the lock, the groups' fade-out and pop, and the way home.
#pragma once
#include <memory>

#include "kelpmorBase/activities/stickPuzzle.h"
#include "kelpmorBase/shell/handOver.h"

namespace fablorin {

struct Hub;
class flashAniAutoTarget;

namespace combine::stickPuzzle {

// Bursts kept in the celebration group at most.
constexpr std::size_t kMaxBingoEmitters = 8;

std::shared_ptr<fablorin::stickPuzzle::Puzzle> make(Hub& hub, flashAniAutoTarget& animator,
                                                     const fablorin::stickPuzzle::Settings& settings, bool inDocuments);

// vars.g_slices and vars.g_bingo are the page's; the puzzle is what make returned.
void move(Hub& hub, PageVars& vars, PageFuncs& funcs, const std::shared_ptr<flashAniAutoTarget>& animator,
          const std::shared_ptr<fablorin::stickPuzzle::Puzzle>& puzzle);

}  // namespace combine::stickPuzzle

}  // namespace fablorin
