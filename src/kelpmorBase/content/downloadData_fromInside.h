// `downloadData_fromInside`: the installer of a build whose content archive
// comes with the app (`dataWhere` "inside"). Four steps, each started by a
// 10 s poll and reported on a status line: (1) a wait, (2) installing the
// archive into the documents folder (contentInstall), (3) writing
// `dataDownloaded` 1, (4) asking the system to close the app. The next start
// goes to the home page.
//
// The archive is "qm_r_all_data.zip" at the top of the app's resources (not in
// the repository; put it there for such a build). A missing or broken archive
// stops the installer at step 2 with "Unzip error" on the status line.
#pragma once
#include <string>

#include "kelpmorBase/shell/startUp.h"

namespace fablorin {
struct Hub;
}

namespace fablorin::downloadData_fromInside {

inline constexpr const char* kSceneName = sceneName::downloadData_fromInside;
inline constexpr double kPollMs = 10000;

struct Options {
    std::string archive;  // absolute path; empty: downloadData::kWholeArchive among the app's resources
};

// Registers the scene under kSceneName. Its first creation in a run switches
// the idle timer off.
void registerScene(Hub& hub, Options options = {});

}  // namespace fablorin::downloadData_fromInside
