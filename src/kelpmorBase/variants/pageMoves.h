// The per-page settings of the earlier narration (`pageMoves`), kept for
// the run: a page that hosts the narration box makes its entry.
#pragma once
#include <map>
#include <set>
#include <string>

#include "platform/Records.h"

namespace fablorin {
struct Hub;
}

namespace fablorin::variants {

struct PageMove {
    bool ui_info_hide = false;            // the page is English only
    bool auto_private = false;            // the page starts its own automatic reading
    std::set<std::string> readSlowBlock;  // narration languages read without a pause
};

struct PageMoves final : engine::Record {
    std::map<int, PageMove> pages;
};

// Which narration reads the pages that have cue times: the earlier box
// (--narration box) or, by default, the sentence player.
struct NarrationChoice final : engine::Record {
    bool box = false;
};

// The entry of page N, or null.
const PageMove* pageMove(Hub& hub, int N);
// The entry of page N, made when missing.
PageMove& ensurePageMove(Hub& hub, int N);

}  // namespace fablorin::variants
