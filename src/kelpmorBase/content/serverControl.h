// `serverControl`: fetching an archive and installing it into the documents
// folder for any caller, without a screen.
#pragma once
#include <functional>
#include <string>

#include "platform/net/Http.h"

namespace fablorin {
struct Hub;
}

namespace fablorin::serverControl {

// GETs address into the temporary folder as fileName (a plain file name), with
// the request's timeouts and headers (and, unless it sets one, the whole
// archive's bound on its length), then installs it (contentInstall). done
// runs once, after the last installed entry has been printed, and only when at
// least one entry was installed. Failures print their line and call nothing;
// the downloaded file stays in the temporary folder.
void zipHandle(Hub& hub, engine::DownloadRequest options, const std::string& address, const std::string& fileName,
               std::function<void()> done);

}  // namespace fablorin::serverControl
