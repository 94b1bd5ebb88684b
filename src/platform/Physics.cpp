/*
 * Ties display nodes to bodies in a Box2D world, converting between pixels and metres at the
 * border. A frame listener drives step(), which destroys the bodies of nodes that are gone,
 * advances the world by a fixed time and copies the position and angle of dynamic bodies back to
 * their nodes. Bodies are looked up by node address and touch joints by id; both maps must lose an
 * entry when Box2D frees what it points to.
 */
#include "platform/Physics.h"

#include <box2d/box2d.h>

#include <cmath>
#include <vector>

#include "platform/Log.h"
#include "platform/Runtime.h"

namespace engine {
namespace {

constexpr float kPpm = PhysicsWorld::kPixelsPerMeter;
constexpr float kRadToDeg = 180.0f / 3.14159265358979f;
constexpr float kDefaultFrequency = 5, kDefaultDamping = 0.7f;

b2Vec2 meters(Vec2 px) { return {px.x / kPpm, px.y / kPpm}; }
Vec2 pixels(const b2Vec2& m) { return {m.x * kPpm, m.y * kPpm}; }

}  // namespace

PhysicsWorld::PhysicsWorld(Runtime& rt) : rt_(rt), world_(std::make_unique<b2World>(b2Vec2(0, 9.8f))) {
    b2BodyDef def;
    // A default definition makes a static body. It gets no fixture, so nothing collides with it;
    // it serves as the fixed end of touch joints.
    ground_ = world_->CreateBody(&def);
    // The listener ignores the time it is given and steps by kFrameMs. It captures this, so the
    // destructor has to remove it.
    frameListener_ = rt_.addEnterFrame([this](double) { step(Runtime::kFrameMs); });
}

PhysicsWorld::~PhysicsWorld() { rt_.removeEnterFrame(frameListener_); }

void PhysicsWorld::setGravity(float x, float y) {
    const b2Vec2 g(x, y);
    // Setting the same gravity again returns here and leaves sleeping bodies asleep.
    if (g == world_->GetGravity()) return;
    world_->SetGravity(g);
    // Bodies that fell asleep at rest feel the new pull too.
    for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext())
        if (b->GetType() == b2_dynamicBody) b->SetAwake(true);
}

Vec2 PhysicsWorld::gravity() const {
    const b2Vec2 g = world_->GetGravity();
    return {g.x, g.y};
}

b2Body* PhysicsWorld::find(const Node& node) const {
    auto it = bodies_.find(&node);
    // Keys are raw addresses, which a new node may reuse after an old one is freed. An expired
    // entry therefore counts as no body.
    return it != bodies_.end() && !it->second.node.expired() ? it->second.body : nullptr;
}

bool PhysicsWorld::hasBody(const Node& node) const { return find(node) != nullptr; }

bool PhysicsWorld::addBody(const std::shared_ptr<Node>& node, const BodyOptions& o) {
    if (!node || hasBody(*node)) return false;
    float w = o.width, h = o.height;
    if (o.radius <= 0 && (w <= 0 || h <= 0)) {
        const Bounds b = node->localBox();
        // A missing side comes from the node's scaled box; fabs keeps a mirrored node positive, so
        // 50 px at xScale -2 gives 100.
        if (w <= 0) w = b.width() * std::fabs(node->xScale);
        if (h <= 0) h = b.height() * std::fabs(node->yScale);
    }
    if (o.radius <= 0 && (w <= 0 || h <= 0)) {
        logLine("physics", "no body for " + node->name + ": its shape has no area");
        return false;
    }
    b2BodyDef def;
    def.type = o.type == BodyOptions::Type::Dynamic ? b2_dynamicBody : b2_staticBody;
    def.position = meters({node->x, node->y});
    def.angle = node->rotation / kRadToDeg;
    b2Body* body = world_->CreateBody(&def);
    b2CircleShape circle;
    b2PolygonShape box;
    b2FixtureDef fix;
    if (o.radius > 0) {
        circle.m_radius = o.radius / kPpm;
        fix.shape = &circle;
    } else {
        // SetAsBox takes half the width and half the height.
        box.SetAsBox(w / 2 / kPpm, h / 2 / kPpm);
        fix.shape = &box;
    }
    fix.density = o.density;
    fix.friction = o.friction;
    fix.restitution = o.bounce;
    // Box2D clones the shape, so the local circle and box may go out of scope.
    body->CreateFixture(&fix);
    bodies_[node.get()] = Body{node, body};
    return true;
}

void PhysicsWorld::destroyBody(std::unordered_map<const Node*, Body>::iterator it) {
    b2Body* body = it->second.body;
    for (auto j = joints_.begin(); j != joints_.end();) {
        // Checking body B is enough, since joints made here have ground_ as body A. The entries
        // must go before DestroyBody, or the map would keep pointers to freed joints.
        if (j->second->GetBodyB() == body) j = joints_.erase(j);  // Box2D destroys it with the body
        else ++j;
    }
    world_->DestroyBody(body);
    bodies_.erase(it);
}

void PhysicsWorld::removeBody(const Node& node) {
    auto it = bodies_.find(&node);
    if (it != bodies_.end()) destroyBody(it);
}

void PhysicsWorld::setAngularDamping(const Node& node, float damping) {
    if (b2Body* b = find(node)) b->SetAngularDamping(damping);
}

void PhysicsWorld::applyLinearImpulse(const Node& node, Vec2 impulse, Vec2 pointPx) {
    // Only the point is converted from pixels; the impulse goes to Box2D in its own units. The
    // last argument wakes a sleeping body.
    if (b2Body* b = find(node)) b->ApplyLinearImpulse({impulse.x, impulse.y}, meters(pointPx), true);
}

Vec2 PhysicsWorld::linearVelocity(const Node& node) const {
    const b2Body* b = find(node);
    return b ? pixels(b->GetLinearVelocity()) : Vec2{};
}

float PhysicsWorld::mass(const Node& node) const {
    const b2Body* b = find(node);
    return b ? b->GetMass() : 0;
}

void PhysicsWorld::setSpringOf(b2MouseJoint* j, float frequencyHz, float dampingRatio) {
    float stiffness = 0, damping = 0;
    // Stiffness and damping depend on the body's mass, so the same frequency feels alike on light
    // and heavy bodies.
    b2LinearStiffness(stiffness, damping, frequencyHz, dampingRatio, j->GetBodyA(), j->GetBodyB());
    j->SetStiffness(stiffness);
    j->SetDamping(damping);
}

JointId PhysicsWorld::newTouchJoint(const Node& node, Vec2 anchorPx) {
    b2Body* b = find(node);
    if (!b || b->GetType() != b2_dynamicBody) return {};
    b2MouseJointDef def;
    def.bodyA = ground_;
    def.bodyB = b;
    def.target = meters(anchorPx);
    // Scaled by mass so that the pull can reach the same acceleration on each body: 2 kg allows
    // 2000 N, 1 kg allows 1000 N.
    def.maxForce = 1000.0f * b->GetMass();
    b->SetAwake(true);
    auto* j = static_cast<b2MouseJoint*>(world_->CreateJoint(&def));
    setSpringOf(j, kDefaultFrequency, kDefaultDamping);
    const JointId id{nextJoint_++};
    joints_[id.id] = j;
    return id;
}

void PhysicsWorld::setTarget(JointId joint, Vec2 targetPx) {
    auto it = joints_.find(joint.id);
    // An id whose joint was destroyed along with its body is no longer in the map and is ignored.
    if (it != joints_.end()) it->second->SetTarget(meters(targetPx));
}

void PhysicsWorld::setMaxForce(JointId joint, float newtons) {
    auto it = joints_.find(joint.id);
    if (it != joints_.end()) it->second->SetMaxForce(newtons);
}

void PhysicsWorld::setSpring(JointId joint, float frequencyHz, float dampingRatio) {
    auto it = joints_.find(joint.id);
    if (it != joints_.end()) setSpringOf(it->second, frequencyHz, dampingRatio);
}

void PhysicsWorld::removeJoint(JointId joint) {
    auto it = joints_.find(joint.id);
    if (it == joints_.end()) return;
    world_->DestroyJoint(it->second);
    joints_.erase(it);
}

void PhysicsWorld::step(double ms) {
    // Bodies whose object is gone go first.
    std::vector<const Node*> gone;
    // Keys are collected first because destroyBody() erases from bodies_, which would invalidate
    // this loop's iterator.
    for (const auto& [key, b] : bodies_) {
        auto n = b.node.lock();
        if (!n || !n->alive()) gone.push_back(key);
    }
    for (const Node* key : gone) destroyBody(bodies_.find(key));
    world_->Step(static_cast<float>(ms / 1000.0), 8, 3);
    for (const auto& [key, b] : bodies_) {
        // Static bodies keep the place addBody() gave them; moving their node later does not move
        // the body.
        if (b.body->GetType() != b2_dynamicBody) continue;
        auto n = b.node.lock();
        const Vec2 p = pixels(b.body->GetPosition());
        // Overwrites x, y and rotation set on the node since the last step. The pointer needs no
        // null test because entries without a live node were dropped before the step.
        n->x = p.x;
        n->y = p.y;
        n->rotation = b.body->GetAngle() * kRadToDeg;
    }
}

}  // namespace engine
