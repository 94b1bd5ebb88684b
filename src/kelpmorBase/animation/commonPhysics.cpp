/*
 * Gives a page its physics: the functions that touch bodies, joints or gravity go through world,
 * which creates the one PhysicsWorld in the hub's services on demand, so no setup call has to come
 * first. State per item (push flag, current joint) lives in PhysicsItem on the node, and dragBody
 * keeps its focus flag in TouchFocus. The timers of changeGravity and pushBalloon capture the hub
 * by reference, so it must outlive them.
 */
#include "kelpmorBase/animation/commonPhysics.h"

#include <random>

#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/animation/aniTouchData.h"
#include "platform/Log.h"

namespace fablorin::commonPhysics {
namespace {

constexpr float kW = 1280, kH = 800;

// Both ends are included, so (-10, 10) draws from 21 values; from must not exceed to.
int randomWhole(Hub& hub, int from, int to) { return std::uniform_int_distribution<int>(from, to)(hub.randomSource); }

void makeRound(Hub& hub, const engine::NodePtr& item, float radius) {
    engine::BodyOptions o;
    o.type = engine::BodyOptions::Type::Dynamic;
    o.density = 0.3f;
    o.friction = 0.3f;
    o.bounce = 0.3f;
    o.radius = radius;
    world(hub).addBody(item, o);
}

}  // namespace

engine::PhysicsWorld& world(Hub& hub) {
    if (!hub.services.physics) {
        hub.services.physics = std::make_shared<engine::PhysicsWorld>(hub.rt);
        hub.services.physics->setGravity(0, 0);
    }
    return *hub.services.physics;
}

void changeGravity(Hub& hub) {
    world(hub);  // made now, with its gravity (0, 0), should no item have made it
    hub.timerStash.put("changeGravityInID", hub.rt.timers().every(1000, [&hub] {
        engine::logLine("", "changeGravityIn");
        world(hub).setGravity(static_cast<float>(randomWhole(hub, -10, 10)), static_cast<float>(randomWhole(hub, -10, 10)));
    }));
}

std::vector<std::shared_ptr<engine::Rect>> makeWalls(Hub& hub, engine::Group& group) {
    // Each wall's inner face lies on its screen edge; its thickness lies outside.
    struct Wall {
        const char* col;
        float x, y, w, h;
    };
    // The rectangles are placed by their centres: "blockTop" is centred at y = -20 with height 40
    // and covers -40 to 0. Top and bottom are 1280 + 80 = 1360 wide, which closes the corners.
    const float t = kWallThickness;
    const Wall walls[] = {{"blockTop", kW / 2, -t / 2, kW + 2 * t, t},
                          {"blockBot", kW / 2, kH + t / 2, kW + 2 * t, t},
                          {"blockLeft", -t / 2, kH / 2, t, kH},
                          {"blockRight", kW + t / 2, kH / 2, t, kH}};
    std::vector<std::shared_ptr<engine::Rect>> out;
    for (const Wall& w : walls) {
        auto r = engine::newRect(&group, w.x, w.y, w.w, w.h);
        r->name = w.col;
        r->isVisible = false;
        r->ensureExt<PhysicsItem>().col = w.col;
        engine::BodyOptions o;
        o.type = engine::BodyOptions::Type::Static;
        world(hub).addBody(r, o);
        out.push_back(r);
    }
    return out;
}

bool dragBody(Hub& hub, const engine::TouchEvent& event, const DragOptions& opts) {
    engine::Node* target = event.target;
    if (!target) return true;
    TouchFocus& dFocus = target->ensureExt<TouchFocus>();
    PhysicsItem& dPhysics = target->ensureExt<PhysicsItem>();
    engine::PhysicsWorld& w = world(hub);
    using P = engine::TouchEvent::Phase;
    if (event.phase == P::Began) {
        target->alpha = 1;
        hub.rt.input().setFocus(target->shared_from_this(), event.id);
        dFocus.isFocus = true;
        // A joint left over from a press whose end never arrived would go on pulling the body once
        // its id is overwritten below.
        if (dPhysics.tempJoint) w.removeJoint(dPhysics.tempJoint);
        const engine::Vec2 anchor = opts.center ? engine::Vec2{target->x, target->y} : engine::Vec2{event.x, event.y};
        dPhysics.tempJoint = w.newTouchJoint(*target, anchor);
        if (opts.maxForce) w.setMaxForce(dPhysics.tempJoint, *opts.maxForce);
        // One of the two values is enough, as the other then takes 5 or 0.7. With neither given,
        // the joint keeps the spring it was made with.
        if (opts.frequency || opts.dampingRatio)
            w.setSpring(dPhysics.tempJoint, opts.frequency.value_or(5), opts.dampingRatio.value_or(0.7f));
    } else if (dFocus.isFocus) {
        if (event.phase == P::Moved) {
            w.setTarget(dPhysics.tempJoint, {event.x, event.y});
        } else {
            hub.rt.input().releaseFocus(event.id);
            dFocus.isFocus = false;
            w.removeJoint(dPhysics.tempJoint);
            dPhysics.tempJoint = {};
            target->alpha = 0.5f;
        }
    }
    return true;
}

void makePhysicsItems(Hub& hub, const std::vector<engine::NodePtr>& list) {
    for (const engine::NodePtr& item : list) {
        makeRound(hub, item, 50);
        world(hub).setAngularDamping(*item, 50);
    }
}

void makePhysicsItem(Hub& hub, const engine::NodePtr& item) {
    makeRound(hub, item, item->localBox().width() / 2);
}

void pushBalloon(Hub& hub, std::vector<engine::NodePtr> list, float line, float gap) {
    hub.timerStash.put("pushBalloonID", hub.rt.timers().every(10, [&hub, list = std::move(list), line, gap] {
        // Drawn once per tick for the whole list: k is -1 or 0, so the impulse is -0.52 or -0.5.
        // With y growing downwards, a negative value pushes up.
        const int k = randomWhole(hub, -1, 0);
        for (std::size_t i = 0; i < list.size(); ++i) {
            engine::Node& item = *list[i];
            PhysicsItem& d = item.ensureExt<PhysicsItem>();
            // The flag has three states. Unset, the item joins the push on the first tick; set to
            // false beforehand, it is never pushed and gets no ballNum here.
            if (!d.gotPulse) {
                d.gotPulse = true;
                d.ballNum = static_cast<int>(i) + 1;
            }
            if (item.y > line + gap && *d.gotPulse)
                world(hub).applyLinearImpulse(item, {0, -0.5f + static_cast<float>(k) / 50}, {item.x, item.y});
        }
    }));
}

}  // namespace fablorin::commonPhysics
