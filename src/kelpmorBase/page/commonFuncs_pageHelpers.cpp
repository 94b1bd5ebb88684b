/*
 * Groups, clips, compares and picks display objects, and adds a polling wait, text splitting and
 * emitters. The functions are independent and keep no state of their own: results go into the
 * objects, their extensions, the caller's spec or list, or the hub's timer stash. Both container
 * functions share putIn and differ only in the offsets they pass. Positions given to or returned
 * from these functions count from 1, while the vectors behind them count from 0.
 */
#include "kelpmorBase/page/commonFuncs_pageHelpers.h"

#include <cmath>

#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/animation/findAnchorXY.h"
#include "platform/Log.h"
#include "platform/Runtime.h"

namespace fablorin::commonFuncs {

namespace {
// Invisible, but still part of the group's content, which is what lets it fix the content's
// extent.
std::shared_ptr<engine::Rect> hiddenMarker(engine::Group& g, float x, float y) {
    auto r = engine::newRect(&g, x, y, 10, 10);
    r->isVisible = false;
    return r;
}

// The container is made without a parent, so the caller has to insert it somewhere. The object's
// own anchor and position are overwritten, and its place inside the container is kept in
// ContainerPlace.
std::shared_ptr<engine::Container> putIn(const engine::NodePtr& object, float width, float height, float x, float y,
                                         float objectY) {
    auto c = engine::newContainer(nullptr, width, height);
    object->anchorX = 0;
    object->anchorY = 0;
    object->x = 0;
    object->y = objectY;
    ContainerPlace& d = object->ensureExt<ContainerPlace>();
    d.startCX = 0;
    d.startCY = objectY;
    c->insert(object);
    c->x = x;
    c->y = y;
    c->anchorX = 0;
    c->anchorY = 0;
    return c;
}

void show(engine::Node& n, bool useVisible) {
    if (useVisible) n.isVisible = true;
    else n.alpha = 1;
}
}  // namespace

void groupsMake(groupSpec& spec) {
    for (std::size_t i = 0; i < spec.lists.size(); ++i) {
        // Running out of names ends the whole build, but groups already made stay in spec.groups.
        // A missing centre or a null object is simply passed over.
        if (i >= spec.name.size()) {
            engine::logLine("groupsMake", "no name for group " + std::to_string(i + 1));
            return;
        }
        auto g = engine::newGroup();
        spec.groups[spec.name[i]] = g;
        const engine::NodePtr centre = i < spec.center.size() ? spec.center[i] : nullptr;
        for (const auto& obj : spec.lists[i])
            if (obj) g->insert(obj);
        if (!centre) continue;

        engine::logLine("groupsMake", "group " + std::to_string(i + 1));
        const float cx = centre->x, cy = centre->y;
        PivotMarkers& d = centre->ensureExt<PivotMarkers>();
        // Opposite markers lie equally far from the centre, so their middle is the centre whatever
        // the objects' sizes: for a centre y of 400 they sit at -9600 and 10400.
        auto up = hiddenMarker(*g, cx, cy - kGroupMarkerReach);
        auto down = hiddenMarker(*g, cx, cy + kGroupMarkerReach);
        auto left = hiddenMarker(*g, cx - kGroupMarkerReach, cy);
        auto right = hiddenMarker(*g, cx + kGroupMarkerReach, cy);
        d.up = up, d.down = down, d.left = left, d.right = right;
        centre->isVisible = false;
        g->insert(centre);
        // The markers make the content's middle the centre: pivot there.
        g->pivot = {cx, cy};
        // Position equals pivot, so nothing shifts: with both at x 640, an object at x 700 is
        // still drawn at 700.
        g->x = cx;
        g->y = cy;
    }
}

std::shared_ptr<engine::Container> containerPut_download(const engine::NodePtr& object, float width, float height,
                                                         float x, float y) {
    if (!object) return nullptr;
    return putIn(object, width, height, x, y, 0);
}

std::shared_ptr<engine::Container> containerPut(const engine::NodePtr& object, float width, float height, float x,
                                                float y) {
    if (!object) return nullptr;
    // The height is read before putIn moves the object. With h 50 and y 100, the container's top
    // is at 150 and the object's at -50 inside it, which puts the object at 100, just above the
    // window.
    const float h = object->localBox().height();
    return putIn(object, width, height, x, y + h, -h);
}

bool hitTest(const engine::Node* a, const engine::Node* b) {
    if (!a || !b) return false;
    const engine::Bounds p = a->contentBounds(), q = b->contentBounds();
    return p.xMin < q.xMax && p.xMax > q.xMin && p.yMin < q.yMax && p.yMax > q.yMin;
}

int findMinNum(const std::vector<double>& list) {
    // Values are tried in rising order, so the smallest wins and equal entries give the first: {5,
    // 3, 3} returns 2. Fractions, zero and values above 100 never match.
    for (int v = 1; v <= 100; ++v)
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i] == v) return static_cast<int>(i) + 1;
    return 0;
}

// Ticks count only while the flag is set, so 5 ticks mean about 50 ms from the request. The timer
// holds the object weakly, and its stash key comes from the object's name, so objects of the same
// name use the same key.
void waitAct(Hub& hub, engine::Node& obj, int ticks, std::function<void()> callback) {
    constexpr double kTickMs = 10;
    auto count = std::make_shared<int>(0);
    std::weak_ptr<engine::Node> weak = obj.shared_from_this();
    hub.timerStash.put("waitAct_" + obj.name, hub.rt.timers().every(
                                                  kTickMs,
                                                  [weak, count, ticks, callback = std::move(callback)] {
                                                      auto n = weak.lock();
                                                      WaitActFlag* d = n ? n->ext<WaitActFlag>() : nullptr;
                                                      if (!d || !d->waitActVar) return;
                                                      if (++*count < ticks) return;
                                                      *count = 0;
                                                      // Cleared before the callback, so the callback can
                                                      // ask for another wait by setting it again.
                                                      d->waitActVar = false;
                                                      if (callback) callback();
                                                  },
                                                  0, obj.shared_from_this()));
}

// Everything is hidden before the picks are shown, so an empty choice hides the whole list. A
// position outside the list or a null entry is logged and skipped.
void pickThis(const std::vector<engine::NodePtr>& list, const PickWhich& which, bool useVisible) {
    for (const auto& n : list) {
        if (!n) continue;
        if (useVisible) n->isVisible = false;
        else n->alpha = 0;
    }
    auto pick = [&](int k) {
        if (k >= 1 && static_cast<std::size_t>(k) <= list.size() && list[k - 1]) show(*list[k - 1], useVisible);
        else engine::logLine("pickThis", "no entry " + std::to_string(k));
    };
    if (const int* k = std::get_if<int>(&which)) pick(*k);
    else if (const auto* ks = std::get_if<std::vector<int>>(&which))
        for (int k : *ks) pick(k);
}

std::vector<std::string> split(const std::string& text, const std::string& separator) {
    // An empty separator would be found at the same place over and over, and the loop below would
    // never end.
    if (separator.empty()) return {text};
    std::vector<std::string> out;
    std::size_t pos = 0;
    for (std::size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, pos)) {
        out.push_back(text.substr(pos, at - pos));
        pos = at + separator.size();
    }
    // The rest after the last separator is added even when empty, so "a,,b" gives "a", "", "b",
    // and an empty text gives one empty piece.
    out.push_back(text.substr(pos));
    return out;
}

void emitterMake(Hub& hub, std::vector<std::shared_ptr<particleDesigner::Emitter>>& list, const std::string& name,
                 float x, float y, engine::Group& group) {
    auto e = particleDesigner::newEmitter(hub.rt, name + ".json");
    // If no emitter could be made, the list and the group stay as they were.
    if (!e) return;
    list.push_back(e);
    e->x = x;
    e->y = y;
    e->blend = engine::BlendMode::Multiply;
    group.insert(e);
}

}  // namespace fablorin::commonFuncs
