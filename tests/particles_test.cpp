// Particle emitters on the frame clock: spawning at the rate, dying at the
// life's end, the cap, motion and what one frame draws.
#include <gtest/gtest.h>

#include "kelpmorBase/animation/particleDesigner.h"
#include "platform/Log.h"
#include "platform/Particles.h"
#include "support/pixels.h"
#include "support/test_support.h"

using testsupport::HeadlessApp;
using testsupport::Picture;
using testsupport::Rgba;

namespace {

constexpr double kFrame = engine::Runtime::kFrameMs;

// Takes the parameters straight from JSON text, so a test can state its emitter inline and compare
// the resulting fields.
engine::EmitterParams parse(const std::string& json) {
    return engine::parseEmitterParams(nlohmann::json::parse(json), "", "test");
}

// The emitter joins the stage when it is made, and x and y are set before any frame runs. Callers
// may drop the returned pointer: the drawing tests do, and the emitter still runs. Keep it only to
// read counts or particles.
std::shared_ptr<engine::ParticleEmitter> placed(engine::Runtime& rt, const std::string& json, float x = 640, float y = 400) {
    auto e = engine::newParticleEmitter(&rt.stage(), parse(json));
    e->x = x;
    e->y = y;
    return e;
}

// 60 a second for 500 ms, each living 1000 ms, standing still: frame k spawns one.
const char* kSteady = R"({"rate": 60, "duration": 500, "life": 1000, "maxParticles": 100, "speed": 0,
  "startSize": 40, "endSize": 40, "startColor": [1, 0, 0, 1], "endColor": [1, 0, 0, 1], "blend": "normal"})";

TEST(Particles, SpawnAtTheRateAndEachDiesAtTheEndOfItsLife) {
    HeadlessApp app;
    auto e = placed(*app, kSteady);
    // Walks through three stretches: the count climbs to 30 by frame 30, holds until frame 60,
    // then falls by one a frame to 0 at frame 90. The last ten frames check that nothing spawns
    // again.
    for (int frame = 1; frame <= 100; ++frame) {
        app->frame();
        // Frames 1..30 spawn one each; the particle of frame k is gone from frame k + 60.
        const int spawned = std::min(frame, 30);
        // At frame 75 this gives 15 dead, so 30 - 15 = 15 must be live.
        const int dead = std::clamp(frame - 60, 0, 30);
        ASSERT_EQ(static_cast<int>(e->liveCount()), spawned - dead) << "frame " << frame;
        // The bound is strict: a particle whose age reaches its life must be gone by the end of
        // that same frame, not linger for one more.
        for (const auto& q : e->particles()) ASSERT_LT(q.age, q.life);
    }
    EXPECT_FALSE(e->emitting());
}

TEST(Particles, OneFrameDrawsTheLiveParticlesAndNothingOnceTheyDied) {
    HeadlessApp app;
    testsupport::TempDir shots;
    placed(*app, kSteady);
    // At 400 ms the emitter is still within its 500 ms duration and no particle has reached 1000
    // ms, so all those spawned lie stacked on one spot.
    app->advance(400);
    Picture alive = testsupport::shoot(*app, shots, "alive.png");
    ASSERT_TRUE(alive.ok());
    EXPECT_TRUE(alive.at(640, 400).near({255, 0, 0}, 30)) << alive.at(640, 400);
    // A 40 pixel particle reaches 20 pixels from its centre, so a point 40 below must still show
    // the black background.
    EXPECT_TRUE(alive.at(640, 440).near({0, 0, 0}, 10)) << alive.at(640, 440);

    // This brings the clock to 1600 ms. The last spawn comes at about 500 ms and so dies at about
    // 1500 ms.
    app->advance(1200);  // every particle has lived its 1000 ms
    Picture gone = testsupport::shoot(*app, shots, "gone.png");
    EXPECT_EQ(gone.inkCount(600, 360, 680, 440, {0, 0, 0}, 10), 0);
}

TEST(Particles, AdditiveParticlesAddUpWhereNormalOnesCover) {
    HeadlessApp app;
    testsupport::TempDir shots;
    // At 120 a second, 17 ms owes 2.04 particles, so two spawn and the long life keeps both for
    // the picture. The text stops inside the blend value; each emitter appends its own mode and
    // the closing brace.
    const std::string dim = R"({"rate": 120, "duration": 17, "life": 5000, "speed": 0, "startSize": 40, "endSize": 40,
      "startColor": [0.5, 0, 0, 1], "endColor": [0.5, 0, 0, 1], "blend": ")";
    // The emitters stand 480 pixels apart, far more than a particle's width of 40, so neither
    // colours the other's sample point.
    auto add = placed(*app, dim + "add\"}", 400, 400);
    auto normal = placed(*app, dim + "normal\"}", 880, 400);
    app->advance(100);
    // The colours below only mean something with exactly two overlapping particles, so a wrong
    // count ends the test here.
    ASSERT_EQ(add->liveCount(), 2u);
    ASSERT_EQ(normal->liveCount(), 2u);
    Picture p = testsupport::shoot(*app, shots);
    // Two layers of half red add up to 0.5 + 0.5 = 1, close to 255. With normal blending the
    // opaque upper one hides the lower, which leaves 0.5, or about 128.
    EXPECT_GT(p.at(400, 400).r, 235) << p.at(400, 400);
    EXPECT_TRUE(p.at(880, 400).near({128, 0, 0}, 12)) << p.at(880, 400);
}

TEST(Particles, TexturedParticlesTurnWithTheirSpin) {
    HeadlessApp app;
    testsupport::TempDir dir;
    // A plain white texture lets the particle colour alone decide the drawn pixel, here pure
    // green.
    testsupport::makePng(dir.file("square.png"), 16, 16, [](int, int) { return Rgba{255, 255, 255, 255}; });
    // Calls the parser directly instead of the helper because the texture name has to be found in
    // the temporary directory.
    auto e = engine::newParticleEmitter(
        &app->stage(), engine::parseEmitterParams(nlohmann::json::parse(R"({"rate": 60, "duration": 17, "life": 5000,
          "speed": 0, "startSize": 100, "endSize": 100, "startSpin": 45, "endSpin": 45, "texture": "square.png",
          "startColor": [0, 1, 0, 1], "endColor": [0, 1, 0, 1], "blend": "normal"})"), dir.path(), "square"));
    e->x = 640;
    e->y = 400;
    app->advance(100);
    ASSERT_EQ(e->liveCount(), 1u);
    Picture p = testsupport::shoot(*app, dir);
    EXPECT_TRUE(p.at(640, 400).near({0, 255, 0}, 30)) << p.at(640, 400);
    // Turned by 45 degrees, a square of side 100 reaches 50 * 1.414 = 70.7 pixels straight down,
    // so 65 below is inside. Upright it would end at 50. The next point, 45 across and 45 down, is
    // inside an upright square but outside the turned one, since 45 + 45 exceeds 70.7.
    EXPECT_TRUE(p.at(640, 465).near({0, 255, 0}, 30)) << p.at(640, 465);  // the turned square's corner below
    EXPECT_TRUE(p.at(685, 445).near({0, 0, 0}, 10)) << p.at(685, 445);    // an upright square's corner
}

TEST(Particles, LiveParticlesStayUnderTheCap) {
    HeadlessApp app;
    // One second at this rate owes about 1000 particles and none dies within it, so only
    // maxParticles can hold the count at 10.
    auto e = placed(*app, R"({"rate": 1000, "life": 10000, "maxParticles": 10})");
    app->advance(1000);
    EXPECT_EQ(e->liveCount(), 10u);
    // Here the JSON itself asks for more than the engine allows: about 100000 particles are owed
    // in 100 ms and the requested cap would admit them, so the count must stop at kMaxParticles.
    auto huge = placed(*app, R"({"rate": 1000000, "life": 100000, "maxParticles": 100000})");
    app->advance(100);
    EXPECT_EQ(huge->liveCount(), static_cast<std::size_t>(engine::ParticleEmitter::kMaxParticles));
}

TEST(Particles, AHugeRateCostsNoMoreThanTheCapEachFrame) {
    // Each owed particle used to be one turn of a loop: 1e300 a second never ended the frame.
    struct Case {
        const char* json;
        std::size_t live;
    };
    // The cases cover an endless emitter filled to its cap, a zero life that leaves nothing live
    // however many are owed, and a short duration that must still fill a large cap. The last one
    // needs kMaxParticles to be at least 5000.
    for (const Case& c : {Case{R"({"rate": 1e300, "life": 10000, "maxParticles": 12})", 12},
                          Case{R"({"rate": 12099999999, "life": 0, "maxParticles": 12})", 0},
                          Case{R"({"rate": 1e300, "duration": 100, "life": 10000, "maxParticles": 5000})", 5000}}) {
        SCOPED_TRACE(c.json);
        HeadlessApp app;
        auto e = placed(*app, c.json);
        app->advance(200);
        EXPECT_EQ(e->liveCount(), c.live);
    }
}

TEST(Particles, PointAndRadialMotionSizeSpinAndColourOverLife) {
    HeadlessApp app;
    // A duration of 17 ms at 60 a second yields a single particle, so index 0 is the one followed
    // throughout. Its coordinates are relative to the emitter: x is expected near 120, not 760.
    auto point = placed(*app, R"({"rate": 60, "duration": 17, "life": 2000, "speed": 120, "angle": 0,
      "startSize": 10, "endSize": 30, "startSpin": 0, "endSpin": 90, "startColor": [1, 1, 1, 1], "endColor": [0, 0, 1, 0]})");
    auto radial = placed(*app, R"({"type": "radial", "rate": 60, "duration": 17, "life": 2000, "angle": 90,
      "startRadius": 100, "endRadius": 50, "degreesPerSecond": -90})");
    app->frame();
    ASSERT_EQ(point->liveCount(), 1u);
    ASSERT_EQ(radial->liveCount(), 1u);
    // The tight tolerance also shows that a new particle starts at age 0. One frame of ageing
    // would already have shrunk the radius to about 99.6.
    EXPECT_NEAR(radial->particles()[0].y, 100, 0.01);  // 90 degrees: straight down, at the start radius
    app->advance(1000);  // 60 frames: 1000 ms of life
    // Half of the 2000 ms life has passed, so every ranged value sits midway: size between 10 and
    // 30 is 20, spin between 0 and 90 is 45. Position follows from speed: 120 a second for one
    // second along angle 0.
    const auto& p = point->particles()[0];
    EXPECT_NEAR(p.x, 120, 0.5);
    EXPECT_NEAR(p.y, 0, 0.01);
    EXPECT_NEAR(p.size, 20, 0.1);
    EXPECT_NEAR(p.spin, 45, 0.1);
    EXPECT_NEAR(p.color.r, 0.5, 0.01);
    EXPECT_NEAR(p.color.b, 1, 0.01);
    EXPECT_NEAR(p.color.a, 0.5, 0.01);
    const auto& r = radial->particles()[0];  // a quarter turn back, at radius 75
    EXPECT_NEAR(r.x, 75, 0.5);
    EXPECT_NEAR(r.y, 0, 0.5);
}

TEST(Particles, RemovedEmittersStopAndTheRestRunOn) {
    HeadlessApp app;
    auto a = placed(*app, R"({"rate": 60, "life": 5000})");
    auto b = placed(*app, R"({"rate": 60, "life": 5000})");
    app->advance(100);
    const std::size_t before = a->liveCount();
    // The test's own pointer keeps the removed emitter readable. Its count must then stay frozen,
    // while the other emitter, whose particles live 5000 ms, can only grow.
    a->removeSelf();
    app->advance(100);
    EXPECT_EQ(a->liveCount(), before);
    EXPECT_GT(b->liveCount(), before);
}

TEST(ParticleParams, BadFieldsPrintALineAndTakeTheirDefault) {
    // The capture has to exist before parsing, or the lines printed for the bad fields would be
    // missed.
    engine::LogCapture log;
    const engine::EmitterParams p = parse(R"({"type": "spiral", "life": "long", "startColor": [1, 0], "blend": "glow",
      "sparkle": true, "maxParticles": 7, "texture": "dot.png"})");
    // A default-built object serves as the reference, so changing a default in the engine does not
    // break this test.
    const engine::EmitterParams d;
    EXPECT_EQ(p.type, d.type);
    EXPECT_EQ(p.life, d.life);
    EXPECT_EQ(p.startColor, d.startColor);
    EXPECT_EQ(p.blend, d.blend);
    EXPECT_EQ(p.maxParticles, 7);
    EXPECT_EQ(p.texture, "dot.png");
    for (const char* key : {"\"type\"", "\"life\"", "\"startColor\"", "\"blend\"", "unknown field \"sparkle\""})
        EXPECT_TRUE(log.contains(key)) << key;
}

TEST(ParticleParams, WholeNumbersBeyondTheirTypeAreRefusedNotCast) {
    engine::LogCapture log;
    const engine::EmitterParams d;
    // One value is far too large and the other is negative. Converting a floating-point number
    // that does not fit an integer type is undefined in C++, so the range has to be checked first;
    // a refused value keeps the default and is logged.
    const engine::EmitterParams p = parse(R"({"maxParticles": 1.6e59, "seed": -3})");
    EXPECT_EQ(p.maxParticles, d.maxParticles);
    EXPECT_EQ(p.seed, d.seed);
    EXPECT_TRUE(log.contains("\"maxParticles\" is not a number in range"));
    EXPECT_TRUE(log.contains("\"seed\" is not a number in range"));
    // Large but in range: still capped.
    EXPECT_EQ(parse(R"({"maxParticles": 2000000000})").maxParticles, engine::ParticleEmitter::kMaxParticles);
}

TEST(ParticleDesigner, TheEmitterRunsExactlyTheFilesParameters) {
    testsupport::TempDir res;
    const std::string text = R"({"type": "radial", "maxParticles": 12, "life": 700, "startRadius": 30,
      "startColor": [0.2, 0.4, 0.6, 0.8], "blend": "add", "texture": "spark.png"})";
    testsupport::writeFile(res.file("spark.json"), text);
    // The app gets the temporary directory as its resource path, so both files must be written
    // there before the emitter is asked for by bare name.
    HeadlessApp app(res.path());
    auto e = fablorin::particleDesigner::newEmitter(*app, "spark.json");
    ASSERT_TRUE(e);
    // The emitter also keeps the JSON as it was read, next to the parsed parameters checked below.
    EXPECT_EQ(e->params, nlohmann::json::parse(text));
    EXPECT_EQ(e->parameters().type, engine::EmitterParams::Type::Radial);
    EXPECT_EQ(e->parameters().maxParticles, 12);
    EXPECT_EQ(e->parameters().life, 700);
    EXPECT_EQ(e->parameters().startRadius, 30);
    EXPECT_EQ(e->parameters().startColor, (engine::Color{0.2f, 0.4f, 0.6f, 0.8f}));
    EXPECT_EQ(e->blend, engine::BlendMode::Add);
    // The file gives a bare texture name; the parsed parameters hold it joined to the resource
    // directory.
    EXPECT_EQ(e->parameters().texture, res.file("spark.png"));
}

}  // namespace

TEST(Particles, LiveParticlesKeepTheScreenDrawingAndDeadOnesLetItRest) {
    HeadlessApp app;
    placed(*app, kSteady);
    app->advance(100);
    long before = app->framesDrawn();
    // These 500 ms are 30 frames, with one allowed to go missing. No particle reaches 1000 ms in
    // this span, and being alive is enough to keep frames drawn: the steady particles neither move
    // nor change colour.
    app->advance(500);  // still spawning and moving through their lives
    EXPECT_GE(app->framesDrawn() - before, 29);
    app->advance(2000);  // every particle died
    // The count is taken again only after the last death, so the frames that drew the dying
    // particles are not held against the idle second.
    before = app->framesDrawn();
    app->advance(1000);
    EXPECT_EQ(app->framesDrawn() - before, 0);
}
