/*
 * Turns a picture's file name into one device-specific path, shared by make and prefetch so that
 * both ask for the same file, and stores a node's rest state on the node itself.
 */
#include "kelpmorBase/page/pageImage.h"

#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/shell/contentFolder.h"
#include "platform/ImageCache.h"

namespace fablorin::pageImage {

std::string path(Hub& hub, const std::string& file) {
    return engine::ImageCache::instance().variant(contentPath(hub, hub.content.imgDir + file));
}

std::shared_ptr<engine::Image> make(Hub& hub, const std::string& file, float w, float h) {
    return engine::newImageRect(nullptr, path(hub, file), w, h);
}

void prefetch(Hub& hub, const std::string& file, float w, float h) {
    const std::string p = path(hub, file);
    engine::ImageCache& cache = engine::ImageCache::instance();
    if (!engine::fileExistsOnDisk(p)) return;
    // Decoding starts only if the header can be read and the picture fits the limit for its shown
    // size.
    auto head = cache.header(p);
    if (head && engine::PictureLimit::forShownSize(w, h).allows(head.value()))
        cache.prefetch(p, engine::PictureLimit::forShownSize(w, h));
}

// A second call overwrites the first record, so call it before anything moves or fades the node.
void recordRest(engine::Node& node) {
    LayoutRest& d = node.ensureExt<LayoutRest>();
    d.oldAlpha = node.alpha;
    d.oriX = node.x;
    d.oriY = node.y;
    d.oriXs = node.xScale;
    d.oriYs = node.yScale;
}

}  // namespace fablorin::pageImage
