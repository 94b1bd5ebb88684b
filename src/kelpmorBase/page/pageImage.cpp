#include "kelpmorBase/page/pageImage.h"

#include "config.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/shell/PageObject.h"

namespace fablorin::pageImage {

std::shared_ptr<engine::Image> make(Hub& hub, const std::string& file, float w, float h, engine::Folder folder) {
    const std::string path = hub.rt.files().path(hub.imgDir + file, folder);
    return engine::newImageRect(nullptr, config::imageVariant(path, config::densityOf(hub.rt)), w, h);
}

void recordRest(engine::Node& node) {
    PageObjectData& d = ensurePageData(node);
    d.oldAlpha = node.alpha;
    d.oriX = node.x;
    d.oriY = node.y;
    d.oriXs = node.xScale;
    d.oriYs = node.yScale;
}

}  // namespace fablorin::pageImage
