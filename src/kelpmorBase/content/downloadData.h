// `downloadData`: the download scene. It fetches the whole-content archive
// "qm_r_all_data.zip" on the first launch, or the archive of the book named by
// the hub's `dataDownloadEach`, from the content server into the temporary
// folder, installs it into the documents folder (contentInstall) behind a
// progress box, and then goes to the home page or into the book.
//
// A state machine on a 10 ms poll: the listeners only record the requested
// state ("down", "setup", "done") and the percent; the poll runs the handler
// of a newly requested state once. A failed transfer or installation shows the
// no-connection alert for 3000 ms; then the app ends on the first launch, and
// otherwise the home page "page_1" (the shelf) comes back: also when the whole
// content is fetched again over an install whose first content is gone (the
// hub's `refetch`), with `dataDownloaded` left at 1.
//
// The update scene "kelpmorBase.haveUpdate" is the same progress box for the update
// archive (the settings key "upDateAddress", by default the content server's
// "QM/plivet/qm_r_all_data.zip"): skeletons play during the transfer and the
// extraction, `upDateDownloaded` becomes 1, and it goes on to the home page,
// after a failure too (with the no-connection alert first).
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "kelpmorBase/shell/startUp.h"
#include "platform/FreeSpace.h"

namespace engine {
class Scene;
}

namespace fablorin {
struct Hub;
}

namespace fablorin::downloadData {

inline constexpr const char* kSceneName = sceneName::downloadData;
inline constexpr const char* kWholeArchive = "qm_r_all_data.zip";
inline constexpr double kAlertMs = 3000;
inline constexpr const char* kUpdateSceneName = sceneName::haveUpdate;
inline constexpr const char* kUpdateAddressKey = "upDateAddress";
inline constexpr const char* kUpdatePath = "QM/plivet/qm_r_all_data.zip";

enum class Variant { Download, Update };

struct Options {
    long connectTimeoutMs = 15000;
    long stallTimeoutMs = 30000;  // no byte for this long fails the transfer
    // Fewer bytes a second than this, on average over the window, fail it too.
    long lowSpeedBytesPerSecond = 2048;
    long lowSpeedWindowMs = 30000;
    // Free bytes at a folder (empty: the file system's count).
    engine::FreeBytesProbe freeBytes;
};

// Registers the scene under kSceneName. Its first creation in a run switches
// the idle timer off.
void registerScene(Hub& hub, Options options = {});
// Registers the update scene under kUpdateSceneName.
void registerUpdateScene(Hub& hub, Options options = {});
// Registers a scene of the download modules: the first creation in a run
// switches the idle timer off (the screen stays on while content arrives).
void registerModuleScene(Hub& hub, const std::string& name, std::function<std::unique_ptr<engine::Scene>()> make);

// Why a download failed, and the catalogue key of the message that says so.
enum class Cause {
    NoConnection,  // refused, unreachable, timed out: "noWifi"
    Server,        // an HTTP error status, or an archive that cannot be installed: "severProblem"
    NoRoom,        // the content cannot be stored on the device: "space_alert"
};
const char* messageKey(Cause cause);
// Why an install failed, from its reason: no room, or else an archive that cannot be installed.
Cause installFailureCause(const std::string& reason);

// The failure's alert for 3000 ms, then `then`.
void showFailure(Hub& hub, Cause cause, std::function<void(Hub&)> then);
// The failure's alert for 3000 ms; then the app ends when firstLaunch, else
// the home page comes back (`backToShelf`).
void failureThenLeave(Hub& hub, Cause cause, bool firstLaunch);
// Builds the overlay unless built, shows its controls and enters "page_" + page afresh.
void enterWithOverlay(Hub& hub, int page);
void backToShelf(Hub& hub);

}  // namespace fablorin::downloadData
