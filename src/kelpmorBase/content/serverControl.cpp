/*
 * Chains a download into an installation without any screen. The request is completed with
 * address, folder and name, the transfer's end hands the file to the hub's shared installer, and
 * the installer's event leads to the caller's callback. Each failure is logged and ends the chain
 * there, so a caller learns only of success.
 */
#include "kelpmorBase/content/serverControl.h"

#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/content/contentInstall.h"
#include "kelpmorBase/services/appEngine.h"
#include "platform/Log.h"

namespace fablorin::serverControl {
namespace {

void say(const std::string& message) { engine::logLine("serverControl", message); }

// The name is used inside the temporary folder, so anything that could lead elsewhere is refused:
// "a.zip" passes, while "x/a.zip", ".." and an empty name do not.
bool plainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace

void zipHandle(Hub& hub, engine::DownloadRequest options, const std::string& address, const std::string& fileName,
               std::function<void()> done) {
    if (!plainFileName(fileName)) {
        say("not a plain file name: \"" + fileName + "\"");
        return;
    }
    if (!options.progress) options.progress = true;
    // Zero counts as unset; a caller's own bound is kept.
    if (options.maxBytes == 0) options.maxBytes = contentInstall::Needs{}.maxBytes;  // what it installs with
    options.url = address;
    options.folder = hub.rt.files().dir(engine::Folder::Temporary);
    options.fileName = fileName;
    options.userAgent = services::kUserAgent;
    hub.rt.http().download(std::move(options), [&hub, done = std::move(done)](const engine::DownloadEvent& e) {
        using P = engine::DownloadEvent::Phase;
        if (e.phase == P::Error) {
            say(e.status ? "Network error - download failed " + std::to_string(e.status)
                         : std::string("Network error - download failed"));
        } else if (e.phase == P::Began) {
            say("Progress Phase: began");
        } else if (e.phase == P::Ended) {
            // An HTTP error also arrives as an ended transfer, with a body that is not the
            // archive, so the status is checked before installing.
            if (e.status >= 400) {
                say("Network error - download failed " + std::to_string(e.status));
                return;
            }
            // `done` is copied into the listener, which can run after this download callback has
            // returned.
            contentInstall::installer(hub).start(e.path, [done](const contentInstall::InstallEvent& ev) {
                if (!ev.ok) {
                    say("Unzip error");
                    return;
                }
                say("event.name:unzip");
                say("event.type:extract");
                // The callback sits in the pass for the last entry, so an empty list never reaches
                // it.
                for (std::size_t i = 0; i < ev.entries.size(); ++i) {
                    say(ev.entries[i]);
                    if (i + 1 == ev.entries.size()) {
                        say("all zip is upZipped");
                        if (done) done();
                    }
                }
            });
        }
    });
}

}  // namespace fablorin::serverControl
