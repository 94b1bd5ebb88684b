/*
 * Both functions rest on the same isDemo choice, so a resolved path and a bare folder query cannot
 * disagree.
 */
#include "kelpmorBase/shell/contentFolder.h"

#include "kelpmorBase/shell/Hub.h"

namespace fablorin {

engine::Folder contentFolder(const Hub& hub) {
    return hub.app.isDemo ? engine::Folder::Resource : engine::Folder::Documents;
}

std::string contentPath(const Hub& hub, const std::string& name) {
    return hub.rt.files().path(name, contentFolder(hub));
}

}  // namespace fablorin
