/*
 * Turns a JSON table into emitter parameters and simulates the particles they describe. The parser
 * starts from the struct's defaults and overwrites a field only when its value is accepted. An
 * update first ages, moves and drops live particles, then adds the time spent emitting to a
 * fractional spawn debt and spawns the whole particles owed. A spawned particle gets its random
 * start values and its rates of change once; from then on update() only applies those rates.
 */
#include "platform/Particles.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/JsonNumber.h"
#include "platform/Log.h"

namespace engine {
namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;
// Frame lengths are not whole milliseconds: sums of them are compared with this slack.
constexpr double kSlack = 1e-6;

// Reads fields by key and leaves the output untouched when the key is missing or its value is
// refused. It refers to the caller's table and name, so it must not outlive them.
struct Reader {
    const nlohmann::json& table;
    const std::string& name;
    std::set<std::string> known;

    void bad(const std::string& key, const char* want) const {
        logLine("particles", name + ": \"" + key + "\" is not " + want + ", default used");
    }
    template <class T>
    void number(const char* key, T& out) {
        // Recorded even when the table lacks the key: the set means "understood", not "present",
        // and the unknown-field check relies on it.
        known.insert(key);
        auto it = table.find(key);
        if (it == table.end()) return;
        if (!it->is_number()) return bad(key, "a number");
        if constexpr (std::is_integral_v<T>) {
            // A value such as 5e9 for an int is refused here, so the default stays instead of a
            // wrapped number.
            const auto n = integerFrom<T>(*it);
            if (!n) return bad(key, "a number in range");
            out = *n;
        } else {
            out = it->template get<T>();
        }
    }
    void color(const char* key, Color& out) {
        known.insert(key);
        auto it = table.find(key);
        if (it == table.end()) return;
        if (!it->is_array() || it->size() < 3 || it->size() > 4 ||
            !std::all_of(it->begin(), it->end(), [](const nlohmann::json& v) { return v.is_number(); }))
            return bad(key, "a list of 3 or 4 numbers");
        const auto& a = *it;
        out = {a[0].get<float>(), a[1].get<float>(), a[2].get<float>(), a.size() == 4 ? a[3].get<float>() : 1.0f};
    }
    bool text(const char* key, std::string& out) {
        known.insert(key);
        auto it = table.find(key);
        if (it == table.end()) return false;
        if (!it->is_string()) {
            bad(key, "a string");
            return false;
        }
        out = it->get<std::string>();
        return true;
    }
};

// Change per millisecond that takes from to to over life: 16 to 0 in 1000 ms gives -0.016. A zero
// life gives 0 instead of a division by zero.
float lerpTo(float from, float to, double life) { return life > 0 ? static_cast<float>((to - from) / life) : 0; }

}  // namespace

double EmitterParams::spawnRate() const {
    if (rate >= 0) return rate;
    // One full set of particles per lifetime: 100 particles living 500 ms need 200 per second to
    // keep the count near the cap. A rate of exactly 0 is taken as given and spawns none.
    return life > 0 ? maxParticles / (life / 1000.0) : 0;
}

EmitterParams parseEmitterParams(const nlohmann::json& table, const std::string& folder, const std::string& name) {
    EmitterParams p;
    if (!table.is_object()) {
        logLine("particles", name + ": parameters are not a table, defaults used");
        return p;
    }
    Reader r{table, name, {}};
    std::string type;
    if (r.text("type", type)) {
        if (type == "radial") p.type = EmitterParams::Type::Radial;
        else if (type != "point") r.bad("type", "\"point\" or \"radial\"");
    }
    r.number("maxParticles", p.maxParticles);
    // The constructor casts this to size_t for reserve(), where a negative count would become a
    // huge one.
    p.maxParticles = std::clamp(p.maxParticles, 0, ParticleEmitter::kMaxParticles);
    r.number("rate", p.rate);
    r.number("duration", p.duration);
    r.number("life", p.life);
    r.number("lifeVariance", p.lifeVariance);
    r.number("angle", p.angle);
    r.number("angleVariance", p.angleVariance);
    r.number("sourceVarianceX", p.sourceVarianceX);
    r.number("sourceVarianceY", p.sourceVarianceY);
    r.number("speed", p.speed);
    r.number("speedVariance", p.speedVariance);
    r.number("gravityX", p.gravityX);
    r.number("gravityY", p.gravityY);
    r.number("radialAccel", p.radialAccel);
    r.number("tangentialAccel", p.tangentialAccel);
    r.number("startRadius", p.startRadius);
    r.number("startRadiusVariance", p.startRadiusVariance);
    r.number("endRadius", p.endRadius);
    r.number("endRadiusVariance", p.endRadiusVariance);
    r.number("degreesPerSecond", p.degreesPerSecond);
    r.number("degreesPerSecondVariance", p.degreesPerSecondVariance);
    r.number("startSize", p.startSize);
    r.number("startSizeVariance", p.startSizeVariance);
    r.number("endSize", p.endSize);
    r.number("endSizeVariance", p.endSizeVariance);
    r.number("startSpin", p.startSpin);
    r.number("startSpinVariance", p.startSpinVariance);
    r.number("endSpin", p.endSpin);
    r.number("endSpinVariance", p.endSpinVariance);
    r.color("startColor", p.startColor);
    r.color("startColorVariance", p.startColorVariance);
    r.color("endColor", p.endColor);
    r.color("endColorVariance", p.endColorVariance);
    std::string blend;
    if (r.text("blend", blend)) {
        if (blend == "normal") p.blend = BlendMode::Normal;
        else if (blend == "add") p.blend = BlendMode::Add;
        else if (blend == "multiply") p.blend = BlendMode::Multiply;
        else if (blend == "screen") p.blend = BlendMode::Screen;
        else r.bad("blend", "\"normal\", \"add\", \"multiply\" or \"screen\"");
    }
    std::string texture;
    if (r.text("texture", texture) && !texture.empty())
        p.texture = texture.front() == '/' || folder.empty() ? texture : folder + "/" + texture;
    r.number("seed", p.seed);
    // Must follow the last read above, since a key not yet asked for would be reported as unknown.
    for (auto it = table.begin(); it != table.end(); ++it)
        if (!r.known.count(it.key())) logLine("particles", name + ": unknown field \"" + it.key() + "\"");
    return p;
}

// The members' declaration order matters: blend is copied before params is moved from, and the
// generator is seeded from params_, which is filled by then. Seed 0 is replaced by 1.
ParticleEmitter::ParticleEmitter(EmitterParams params)
    : Node(NodeKind::Particles), blend(params.blend), params_(std::move(params)), rng_(params_.seed ? params_.seed : 1) {
    particles_.reserve(static_cast<std::size_t>(params_.maxParticles));
}

// Live particles and elapsed_ are kept; only the emission clock and the fraction of a particle
// still owed begin again.
void ParticleEmitter::start() {
    emitting_ = true;
    emittedFor_ = 0;
    spawnDebt_ = 0;
}

float ParticleEmitter::vary(float base, float variance) {
    // No random number is drawn for a zero variance, so giving one field a variance shifts the
    // sequence for the draws after it, even with the same seed.
    if (variance == 0) return base;
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    return base + variance * d(rng_);
}

// The order of the vary() calls decides which random number each property gets; reordering them
// changes how a given seed looks.
void ParticleEmitter::spawn() {
    const EmitterParams& p = params_;
    Particle q;
    q.life = std::max(0.0, static_cast<double>(vary(static_cast<float>(p.life), static_cast<float>(p.lifeVariance))));
    // Nothing is added for a life of zero or less, though the caller's try is still used up.
    if (q.life <= 0) return;
    q.ox = vary(0, p.sourceVarianceX);
    q.oy = vary(0, p.sourceVarianceY);
    const float angle = vary(p.angle, p.angleVariance);
    if (p.type == EmitterParams::Type::Point) {
        const float speed = vary(p.speed, p.speedVariance);
        q.x = q.ox;
        q.y = q.oy;
        q.vx = speed * std::cos(angle * kDegToRad);
        q.vy = speed * std::sin(angle * kDegToRad);
    } else {
        q.radius = std::max(0.0f, vary(p.startRadius, p.startRadiusVariance));
        q.radiusDelta = lerpTo(q.radius, std::max(0.0f, vary(p.endRadius, p.endRadiusVariance)), q.life);
        q.angle = angle;
        q.degreesPerSecond = vary(p.degreesPerSecond, p.degreesPerSecondVariance);
    }
    q.size = std::max(0.0f, vary(p.startSize, p.startSizeVariance));
    q.sizeDelta = lerpTo(q.size, std::max(0.0f, vary(p.endSize, p.endSizeVariance)), q.life);
    q.spin = vary(p.startSpin, p.startSpinVariance);
    q.spinDelta = lerpTo(q.spin, vary(p.endSpin, p.endSpinVariance), q.life);
    auto channel = [&](float s, float sv, float e, float ev, float& out, float& delta) {
        // Both ends are clamped before the rate is worked out, so the channel reaches its end
        // value just as the life runs out.
        out = std::clamp(vary(s, sv), 0.0f, 1.0f);
        delta = lerpTo(out, std::clamp(vary(e, ev), 0.0f, 1.0f), q.life);
    };
    channel(p.startColor.r, p.startColorVariance.r, p.endColor.r, p.endColorVariance.r, q.color.r, q.colorDelta.r);
    channel(p.startColor.g, p.startColorVariance.g, p.endColor.g, p.endColorVariance.g, q.color.g, q.colorDelta.g);
    channel(p.startColor.b, p.startColorVariance.b, p.endColor.b, p.endColorVariance.b, q.color.b, q.colorDelta.b);
    channel(p.startColor.a, p.startColorVariance.a, p.endColor.a, p.endColorVariance.a, q.color.a, q.colorDelta.a);
    particles_.push_back(q);
}

void ParticleEmitter::update(double dtMs) {
    if (dtMs <= 0) return;
    elapsed_ += dtMs;
    const float dt = static_cast<float>(dtMs);
    const float s = dt / 1000.0f;
    const EmitterParams& p = params_;
    // Age and move; a particle whose age reaches its life is gone.
    std::size_t keep = 0;
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        // Survivors are copied down over the dead in place. keep never passes i, so no unread
        // particle is overwritten, and their order stays the same.
        Particle q = particles_[i];
        q.age += dtMs;
        if (q.age >= q.life - kSlack) continue;
        if (p.type == EmitterParams::Type::Point) {
            float ax = p.gravityX, ay = p.gravityY;
            const float dx = q.x - q.ox, dy = q.y - q.oy, len = std::sqrt(dx * dx + dy * dy);
            // At its spawn point a particle has no outward direction, and dividing by len would
            // fail; only gravity acts on it there.
            if (len > 1e-4f && (p.radialAccel != 0 || p.tangentialAccel != 0)) {
                const float nx = dx / len, ny = dy / len;
                // (nx, ny) points away from the spawn point and (-ny, nx) is that turned by 90
                // degrees. For a particle straight to the right, (1, 0), radial acceleration adds
                // to x and tangential to y.
                ax += nx * p.radialAccel - ny * p.tangentialAccel;
                ay += ny * p.radialAccel + nx * p.tangentialAccel;
            }
            // Velocity changes before position, so the move uses the new velocity: from rest, 100
            // px/s^2 over 0.1 s gives 10 px/s and a move of 1 px in that same step.
            q.vx += ax * s;
            q.vy += ay * s;
            q.x += q.vx * s;
            q.y += q.vy * s;
        } else {
            q.angle += q.degreesPerSecond * s;
            // radiusDelta is per millisecond and takes dt, while the turn rate above is per second
            // and takes s.
            q.radius = std::max(0.0f, q.radius + q.radiusDelta * dt);
            q.x = q.ox + q.radius * std::cos(q.angle * kDegToRad);
            q.y = q.oy + q.radius * std::sin(q.angle * kDegToRad);
        }
        q.size = std::max(0.0f, q.size + q.sizeDelta * dt);
        q.spin += q.spinDelta * dt;
        q.color = {std::clamp(q.color.r + q.colorDelta.r * dt, 0.0f, 1.0f),
                   std::clamp(q.color.g + q.colorDelta.g * dt, 0.0f, 1.0f),
                   std::clamp(q.color.b + q.colorDelta.b * dt, 0.0f, 1.0f),
                   std::clamp(q.color.a + q.colorDelta.a * dt, 0.0f, 1.0f)};
        particles_[keep++] = q;
    }
    // Done before spawning, so the slots of particles that died are free in this same frame.
    particles_.resize(keep);

    if (!emitting_) return;
    double span = dtMs;
    if (p.duration >= 0) {
        // Only the part of the frame inside the duration earns particles: with 10 ms left, a 16 ms
        // frame counts as 10.
        span = std::min(span, p.duration - emittedFor_);
        if (span <= kSlack) {
            emitting_ = false;
            return;
        }
    }
    emittedFor_ += span;
    // The fraction carries over: 100 per second over 16 ms adds 1.6, so one is spawned and 0.6
    // stays; the next such frame makes it 2.2 and spawns two.
    spawnDebt_ += p.spawnRate() * span / 1000.0;
    // One try for each whole particle owed. Tries at the cap are dropped, so at most the cap
    // are made in a frame: a huge rate costs no more than the cap.
    const double owed = std::floor(spawnDebt_ + kSlack);
    int tries = 0;
    if (owed >= 1) {
        // The whole amount owed is taken off, including tries dropped at the cap, so no burst
        // follows when room appears.
        spawnDebt_ -= owed;
        // The minimum is taken as doubles because a huge debt would not fit the int cast.
        tries = static_cast<int>(std::min(owed, static_cast<double>(p.maxParticles)));
    }
    for (int k = 0; k < tries && static_cast<int>(particles_.size()) < p.maxParticles; ++k) {
        spawn();
        // A new particle starts at its spawn point: it has not moved yet.
        if (p.type == EmitterParams::Type::Radial && !particles_.empty()) {
            // spawn() sets no x and y for radial particles. If it added none, this is an older
            // particle, whose position comes out the same again.
            Particle& q = particles_.back();
            q.x = q.ox + q.radius * std::cos(q.angle * kDegToRad);
            q.y = q.oy + q.radius * std::sin(q.angle * kDegToRad);
        }
    }
    // Ends emission in the frame that reaches the duration, so emitting() does not stay true for
    // one frame more.
    if (p.duration >= 0 && emittedFor_ >= p.duration - kSlack) emitting_ = false;
}

// With a null parent the emitter is attached to nothing and lives only as long as the returned
// pointer is held.
std::shared_ptr<ParticleEmitter> newParticleEmitter(Group* parent, EmitterParams params) {
    auto e = std::make_shared<ParticleEmitter>(std::move(params));
    if (parent) parent->insert(e);
    return e;
}

}  // namespace engine
