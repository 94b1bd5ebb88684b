// The start-up pass and the start decision.
//
// startUp runs once, to its end, before any timer, touch or key is handled:
// it fixes the switches, prepares the settings, gives the hub its fields and
// services, draws the backdrop and starts the curtain. The curtain's
// completion, on the first timer tick, runs the start decision
// `check_dataIn`: the download scene while the content is not installed,
// else the overlay and the home page "page_1".
//
// The scenes (content, pages, bench) and the page frame are registered by the
// composition root before startUp runs.
#pragma once
#include <optional>
#include <string>

#include "config.h"
#include "kelpmorBase/services/Services.h"

namespace fablorin {

struct Hub;

// Names of the scenes the start decision enters.
namespace sceneName {
inline constexpr const char* downloadData = "kelpmorBase.downloadData";
inline constexpr const char* downloadData_fromInside = "kelpmorBase.downloadData_fromInside";
inline constexpr const char* haveUpdate = "kelpmorBase.haveUpdate";
}  // namespace sceneName

void startUp(Hub& hub, const config::StartOptions& options, const services::Services& services);

// The start decision, from the settings' `dataDownloaded`.
void check_dataIn(Hub& hub);
// An offered update enters the update scene, else `go_main`.
void check_update(Hub& hub);
// Whether an update is offered: never in this build.
bool check_haveUpdate(Hub& hub);
// Extra data to report: none in this build.
std::optional<std::string> check_hasExtraData(Hub& hub);
// Builds the overlay into `uiGroup`, marks it built and enters "page_1".
void go_main(Hub& hub);
void go_downloadData(Hub& hub);
void go_downloadData_fromInside(Hub& hub);
void go_getUpdate(Hub& hub);

}  // namespace fablorin
