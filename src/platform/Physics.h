// A 2D physics world (Box2D) stepped on the frame clock.
//
// Display objects become bodies; each frame the world steps 1/60 s and moves
// every dynamic body's object (x, y, rotation in its parent's space, which is
// taken to be the world's). World units: kPixelsPerMeter px to a metre, y
// down, gravity in m/s^2. A body goes with its object: once the object is
// removed, the next step destroys the body and its joints.
//
// Touch joints pull a body's anchor point towards a target (the finger), with
// a maximum force and a spring of a frequency and damping ratio.
#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/Display.h"

class b2Body;
class b2MouseJoint;
class b2World;

namespace engine {

class Runtime;

struct BodyOptions {
    enum class Type { Static, Dynamic };
    Type type = Type::Dynamic;
    float density = 1, friction = 0.3f, bounce = 0.2f;
    float radius = 0;               // above 0: a circle; else a box
    float width = 0, height = 0;    // the box in px; 0: the object's own width and height
};

struct JointId {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

class PhysicsWorld {
public:
    static constexpr float kPixelsPerMeter = 30;

    // Steps on every frame of rt until destroyed.
    explicit PhysicsWorld(Runtime& rt);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // A changed gravity wakes every dynamic body.
    void setGravity(float x, float y);
    Vec2 gravity() const;

    // False (and no body) when the object already has one or its shape has no area.
    bool addBody(const std::shared_ptr<Node>& node, const BodyOptions& options);
    bool hasBody(const Node& node) const;
    void removeBody(const Node& node);
    std::size_t bodyCount() const { return bodies_.size(); }

    void setAngularDamping(const Node& node, float damping);
    // Impulse in N s, applied at a point in px.
    void applyLinearImpulse(const Node& node, Vec2 impulse, Vec2 pointPx);
    Vec2 linearVelocity(const Node& node) const;  // px/s
    float mass(const Node& node) const;          // kg

    // A joint that pulls the body's point anchorPx (px) towards the target.
    JointId newTouchJoint(const Node& node, Vec2 anchorPx);
    void setTarget(JointId joint, Vec2 targetPx);
    void setMaxForce(JointId joint, float newtons);
    void setSpring(JointId joint, float frequencyHz, float dampingRatio);
    void removeJoint(JointId joint);
    bool hasJoint(JointId joint) const { return joints_.count(joint.id) != 0; }

    // One step of ms; the frame clock calls it with one frame.
    void step(double ms);

private:
    struct Body {
        std::weak_ptr<Node> node;
        b2Body* body = nullptr;
    };
    b2Body* find(const Node& node) const;
    void destroyBody(std::unordered_map<const Node*, Body>::iterator it);
    void setSpringOf(b2MouseJoint* j, float frequencyHz, float dampingRatio);

    Runtime& rt_;
    std::unique_ptr<b2World> world_;
    b2Body* ground_ = nullptr;
    std::unordered_map<const Node*, Body> bodies_;
    std::unordered_map<std::uint64_t, b2MouseJoint*> joints_;
    std::uint64_t nextJoint_ = 1;
    ListenerId frameListener_ = 0;
};

}  // namespace engine
