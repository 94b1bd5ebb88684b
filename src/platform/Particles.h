// Particle emitters: a display object that spawns, moves and draws particles
// on the frame clock.
//
// Two kinds: "point" emitters throw particles from their origin (plus a
// spawn box) with a speed, a gravity and radial and tangential accelerations;
// "radial" emitters send them round the origin from a start radius to an end
// radius. Size, spin and colour run from their start value to their end
// value over each particle's life. Particles live in the emitter's own space,
// so moving the emitter moves them all. The parameters are a JSON table
// (docs/effects-format.md); unknown fields and fields of the wrong type print
// a line and take their default.
#pragma once
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Display.h"

namespace engine {

struct EmitterParams {
    enum class Type { Point, Radial };
    Type type = Type::Point;
    int maxParticles = 100;  // live at once, at most kMaxParticles
    double rate = -1;        // per second; below 0: maxParticles per life
    double duration = -1;    // ms of emission; below 0: forever
    double life = 1000, lifeVariance = 0;  // ms
    float angle = -90, angleVariance = 0;  // degrees, clockwise from +x (-90 is up)
    float sourceVarianceX = 0, sourceVarianceY = 0;
    // Point emitters: px/s, px/s^2.
    float speed = 100, speedVariance = 0;
    float gravityX = 0, gravityY = 0;
    float radialAccel = 0, tangentialAccel = 0;
    // Radial emitters: px and degrees per second.
    float startRadius = 100, startRadiusVariance = 0, endRadius = 0, endRadiusVariance = 0;
    float degreesPerSecond = 0, degreesPerSecondVariance = 0;
    // Over life: diameter in px, spin in degrees, colour 0..1.
    float startSize = 16, startSizeVariance = 0, endSize = 16, endSizeVariance = 0;
    float startSpin = 0, startSpinVariance = 0, endSpin = 0, endSpinVariance = 0;
    Color startColor{1, 1, 1, 1}, startColorVariance{0, 0, 0, 0};
    Color endColor{1, 1, 1, 0}, endColorVariance{0, 0, 0, 0};
    BlendMode blend = BlendMode::Add;
    std::string texture;  // absolute path; empty: a soft round dot
    std::uint32_t seed = 1;

    double spawnRate() const;
};

// Reads the parameters; textures are looked up in folder. Problems are
// printed with the given name.
EmitterParams parseEmitterParams(const nlohmann::json& table, const std::string& folder, const std::string& name);

class ParticleEmitter : public Node {
public:
    static constexpr int kMaxParticles = 5000;

    explicit ParticleEmitter(EmitterParams params);

    struct Particle {
        float x = 0, y = 0;      // point: position; radial: unused
        float vx = 0, vy = 0;    // px/s
        float ox = 0, oy = 0;    // spawn point (radial: orbit centre offset)
        float radius = 0, radiusDelta = 0, angle = 0, degreesPerSecond = 0;  // radial
        float size = 0, sizeDelta = 0;   // per ms of life
        float spin = 0, spinDelta = 0;
        Color color, colorDelta;
        double age = 0, life = 0;        // ms
    };

    const EmitterParams& parameters() const { return params_; }
    BlendMode blend;
    const std::vector<Particle>& particles() const { return particles_; }
    std::size_t liveCount() const { return particles_.size(); }
    // Ms since the emitter started (frames it has run).
    double elapsed() const { return elapsed_; }
    bool emitting() const { return emitting_; }

    // Stops spawning; the live particles finish their lives.
    void stop() { emitting_ = false; }
    // Starts spawning again from now, for the parameters' duration.
    void start();
    // Advances every particle by dt ms and spawns what is due.
    void update(double dtMs);

    Bounds localBox() const override { return {0, 0, 0, 0}; }

private:
    void spawn();
    float vary(float base, float variance);

    EmitterParams params_;
    std::vector<Particle> particles_;
    std::minstd_rand rng_;
    double elapsed_ = 0, emittedFor_ = 0, spawnDebt_ = 0;
    bool emitting_ = true;
};

std::shared_ptr<ParticleEmitter> newParticleEmitter(Group* parent, EmitterParams params);

}  // namespace engine
