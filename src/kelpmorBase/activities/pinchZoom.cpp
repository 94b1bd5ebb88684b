/*
 * Turns touches on one surface into a vertical target and scale targets for a layer, which it
 * never moves itself. The listener that move installs sends a press to pressed, a drag to moved
 * and whatever else to released, all working on one shared Surface. Its table of last events per
 * finger tells a pan from a pinch and gives the distance between fingers. The targets stay in the
 * layer's PinchLayer after the gesture.
 */
#include "kelpmorBase/activities/pinchZoom.h"

#include <cmath>

#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/services/transitionBox_target.h"
#include "platform/Log.h"

namespace fablorin::pinchZoom {

namespace {

constexpr const char* kWho = "pinchZoom";
using Phase = engine::TouchEvent::Phase;

// Counts the event's own finger once, whether or not the table holds it: with fingers 1 and 2
// remembered, an event of 2 gives 1 + 2 - 1 = 2 and a new finger 3 gives 3.
int fingers(const Surface& s, const engine::TouchEvent& e) {
    return 1 + s.numPreviousTouches - (s.previousTouches.count(e.id) ? 1 : 0);
}

std::optional<float> spread(const Surface& s, const engine::TouchEvent& e) {
    const auto delta = calculateDelta(s.previousTouches, e);
    if (!delta) return std::nullopt;
    return std::hypot(delta->first, delta->second);
}

void remember(Surface& s, const engine::TouchEvent& e) {
    // Counting new ids only keeps numPreviousTouches equal to the table's size.
    if (!s.previousTouches.count(e.id)) ++s.numPreviousTouches;
    s.previousTouches[e.id] = e;
}

void pressed(Hub& hub, Surface& s, engine::Node& surface, engine::Group& layer, const engine::TouchEvent& e) {
    PinchLayer& l = layer.ensureExt<PinchLayer>();
    l.gotLimit = false;
    s.moveCount = 0;
    if (!s.isFocus) {
        s.isFocus = true;
        s.previousTouches.clear();
        s.numPreviousTouches = 0;
    } else if (!s.distance && fingers(s, e) >= 2) {
        // The distance later becomes a divisor in moved, so a zero is not stored.
        if (auto d = spread(s, e); d && *d > 0) {
            s.distance = *d;
            s.xScaleOriginal = layer.xScale;
            s.yScaleOriginal = layer.yScale;
            engine::logLine(kWho, "distance = " + std::to_string(*d));
        }
    }
    hub.rt.input().setFocus(surface.shared_from_this(), e.id);
    remember(s, e);
    // Taken at every press, so a pan goes on from where the layer stands instead of jumping.
    l.thisStartGap = layer.y;
}

void moved(Surface& s, engine::Group& layer, const engine::TouchEvent& e) {
    PinchLayer& l = layer.ensureExt<PinchLayer>();
    ++s.moveCount;
    const int n = fingers(s, e);
    if (n == 1) {
        l.targetY = l.thisStartGap + (e.y - e.yStart);
    } else if (s.distance && n >= 2) {
        if (auto d = spread(s, e)) {
            // The factor applies to the scales saved when the pinch began, so successive moves do
            // not compound: fingers going from 200 to 300 px apart give 1.5, and an original scale
            // of 1.2 becomes 1.8.
            const float f = *d / *s.distance;
            engine::logLine(kWho, "newDistance(" + std::to_string(*d) + ") / distance(" + std::to_string(*s.distance) +
                                      ") = scale(" + std::to_string(f) + ")");
            if (f > 0) {
                l.targetXS = s.xScaleOriginal.value_or(1) * f;
                l.targetYS = s.yScaleOriginal.value_or(1) * f;
            }
        }
    }
    remember(s, e);
}

void released(Hub& hub, Surface& s, PageFuncs& funcs, engine::Group& layer, float pictureHeight,
              const engine::TouchEvent& e) {
    TweenBoxState& lTween = layer.ensureExt<TweenBoxState>();
    PinchLayer& lPinch = layer.ensureExt<PinchLayer>();
    if (s.moveCount == 0 && funcs.map_return) {
        // The copy keeps the function alive even if the call replaces or clears map_return.
        auto back = funcs.map_return;
        back();
    }
    const float firstY = lTween.firstY.value_or(layer.y);
    lPinch.targetY = panReach(lPinch.targetY.value_or(firstY), firstY, pictureHeight, lPinch.targetYS.value_or(layer.yScale));
    if (s.previousTouches.erase(e.id)) --s.numPreviousTouches;
    hub.rt.input().releaseFocus(e.id);
    // One finger of several lifted: the pinch ends, the others go on.
    s.distance.reset();
    // While a finger remains, isFocus stays true and its moves still count; a new pinch needs
    // another press, as only pressed sets the distance.
    if (s.numPreviousTouches > 0) return;
    s.isFocus = false;
    s.xScaleOriginal.reset();
    s.yScaleOriginal.reset();
    s.previousTouches.clear();
    s.numPreviousTouches = 0;
}

}  // namespace

void prepare(Hub&, PageVars& vars) { vars.PZ_calculateDelta = calculateDelta; }

std::optional<std::pair<float, float>> calculateDelta(const std::map<int, engine::TouchEvent>& touches,
                                                      const engine::TouchEvent& event) {
    for (const auto& [id, other] : touches)
        if (id != event.id) return std::make_pair(other.x - event.x, other.y - event.y);
    return std::nullopt;
}

// With a height of 800 and a scale of 1.5 the reach is |600 - 400| = 200. From a firstY of 400, a
// target of 640 goes back to 600, while 620 stays, being inside the margin.
float panReach(float targetY, float firstY, float pictureHeight, float targetYS) {
    const float reach = std::fabs(pictureHeight / 2 * targetYS - kHalfScreen);
    if (targetY >= firstY + reach + kReachMargin) return firstY + reach;
    if (targetY <= firstY - reach - kReachMargin) return firstY - reach;
    return targetY;
}

std::shared_ptr<Surface> move(Hub& hub, PageVars& vars, PageFuncs& funcs, const PageObjects& objects,
                              engine::Node& surface) {
    auto state = std::make_shared<Surface>();
    std::weak_ptr<engine::Group> layer = vars.g_items;
    float height = 800;
    if (auto it = objects.find("pageIn"); it != objects.end() && it->second) height = it->second->localBox().height();
    // The layer is held weakly, so the listener does not keep it alive; hub and funcs are held by
    // reference and must outlive the listener. The picture's height is read once, at installation.
    surface.addTouchListener([&hub, &funcs, layer, s = state, height](const engine::TouchEvent& e) {
        auto g = layer.lock();
        if (!g || !e.target) return true;
        if (e.phase == Phase::Began) pressed(hub, *s, *e.target, *g, e);
        else if (!s->isFocus) return true;
        else if (e.phase == Phase::Moved) moved(*s, *g, e);
        else released(hub, *s, funcs, *g, height, e);
        return true;
    });
    return state;
}

}  // namespace fablorin::pinchZoom
