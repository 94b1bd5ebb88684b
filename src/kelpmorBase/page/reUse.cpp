/*
 * Replaces or duplicates displayed objects with page pictures. Both routes reduce an object to a
 * PictureModel, from which makeItems builds the image and appends it to a PictureStore. The store
 * is the memory between calls: its newest item is what the next reuse replaces, and its item count
 * sets how far the next duplicate is shifted.
 */
#include "kelpmorBase/page/reUse.h"

#include <cstdio>

#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/shell/contentFolder.h"
#include "platform/Log.h"
#include "platform/Runtime.h"

namespace fablorin::reUse {

namespace {
// Size, place, look and name of any display object, as a picture model.
PictureModel noteOf(const engine::Node& n) {
    PictureModel m;
    if (const auto* s = dynamic_cast<const engine::Shape*>(&n)) {
        m.width = s->width;
        m.height = s->height;
        m.corners = s->path;
    } else {
        const engine::Bounds b = n.localBox();
        m.width = b.width();
        m.height = b.height();
    }
    m.x = n.x;
    m.y = n.y;
    m.alpha = n.alpha;
    m.name = n.name;
    return m;
}

std::string twoDigits(int page) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", page);
    return buf;
}
}  // namespace

void makeItems(Hub& hub, const PictureModel& model, PictureStore& store, const std::string& prefix, int page,
               const ItemSpec* spec) {
    store.callScreen = page;
    std::string stem = spec && spec->name ? *spec->name : model.name;
    // Drops the last two characters, which the page's digits replace: "pic_03" with page 7 gives
    // the stem "pic_" and the file part "pic_07a". A name of two characters or fewer leaves an
    // empty stem.
    stem = stem.size() > 2 ? stem.substr(0, stem.size() - 2) : std::string();

    std::string file = "images/p" + std::to_string(page) + "_pagein.png";
    if (spec && spec->small && *spec->small == "a")
        file = "imgAdd/p" + prefix + "_" + stem + twoDigits(page) + "a.png";

    float w = model.width, h = model.height, x = model.x, y = model.y;
    engine::CornerOffsets corners = model.corners;
    if (spec) {
        w = spec->w.value_or(w);
        h = spec->h.value_or(h);
        x = spec->x.value_or(x);
        y = spec->y.value_or(y);
        // Any spec, even one with no field set, drops the corner offsets.
        corners = {};
    }
    auto group = store.thisG.lock();
    if (!group) engine::logLine("reUse", "no group for " + file);
    // A missing picture gives a transparent item of the same size (printed by the engine).
    auto img = engine::newImageRect(group.get(), contentPath(hub, file), w, h);
    img->x = x;
    img->y = y;
    img->alpha = model.alpha;
    img->path = corners;
    img->name = model.name;
    store.items.push_back(img);
}

void reUseItems(Hub& hub, const engine::NodePtr& first, PictureStore& store, const std::string& prefix, int page,
                const ItemSpec* spec) {
    engine::NodePtr current;
    if (store.atFirst.empty()) {
        store.atFirst = "done";
        current = first;
    } else {
        // When the first call only hid the picture, the store is still empty and first is used
        // again.
        current = store.items.empty() ? first : engine::NodePtr(store.items.back());
    }
    if (!current) {
        engine::logLine("reUse", "no picture to reuse");
        return;
    }
    if (page == 0) {
        current->isVisible = false;
        return;
    }
    // Noted before the removal; current keeps the object alive after its group lets go of it.
    const PictureModel note = noteOf(*current);
    current->removeSelf();
    makeItems(hub, note, store, prefix, page, spec);
}

void duplicateItem(Hub& hub, const std::string& key, engine::Node& model, engine::Group& group, float gapX,
                   float gapY, int page) {
    PictureTwins& d = model.ensureExt<PictureTwins>();
    auto found = d.twins.find(key);
    if (found == d.twins.end()) {
        PictureStore s;
        // Set once per key: later calls with another group still add to this one.
        s.thisG = std::static_pointer_cast<engine::Group>(group.shared_from_this());
        found = d.twins.emplace(key, std::move(s)).first;
    }
    PictureStore& store = found->second;
    const auto n = static_cast<float>(store.items.size() + 1);
    PictureModel note = noteOf(model);
    note.corners = {};
    // With width 100 and gapX 10 the step is 60: the first duplicate lies 60 right of the model,
    // the second 120.
    note.x = model.x + (gapX + note.width / 2) * n;
    note.y = model.y + gapY;
    makeItems(hub, note, store, "", page);
}

}  // namespace fablorin::reUse
