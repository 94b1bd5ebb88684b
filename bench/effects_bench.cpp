// Effects on the software renderer, as the headless backend draws: 2,000 live
// particles (four additive emitters) and 10 sample skeletons, stepped and
// drawn every frame, against an empty frame. Prints milliseconds per frame
// and the ratio to the empty frame; the target is a frame under 16.7 ms.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Particles.h"
#include "platform/Runtime.h"
#include "platform/Skeleton.h"
#include "platform/render/Renderer.h"

namespace {

// Measures the same step-and-draw loop twice on one software renderer, first over an empty group
// with nothing to step, then over a stage holding particle emitters and skeleton rigs. The scene
// is built and the emitters advanced before any timing, so set-up cost stays out of both figures.
// An optional argument leaves one half of the scene out, and the closing lines compare the two
// averages with each other and with a 60 fps frame.
constexpr double kFrame = engine::Runtime::kFrameMs;

// Ten untimed rounds come first, so first-use work in stepping and drawing doesn't count. The
// result is the total time divided by `frames`, which must therefore be above zero.
double msPerFrame(engine::Renderer& renderer, engine::Group& stage, const std::function<void()>& step, int frames) {
    for (int i = 0; i < 10; ++i) {
        step();
        renderer.draw(stage, nullptr, 1, 1);
    }
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        step();
        renderer.draw(stage, nullptr, 1, 1);
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / frames;
}

}  // namespace

int main(int argc, char** argv) {
    // Optional: only one part ("particles" or "skeletons").
    const std::string only = argc > 1 ? argv[1] : "";
    SDL_Init(0);
    const std::string prefix = std::string(FABLORIN_RESOURCE_DIR) + "/rigsel/progressAni_down";
    auto data = engine::readSkeletonData(prefix + "skeleton.json");
    if (!data) {
        std::fprintf(stderr, "effects_bench: %s\n", data.error().c_str());
        return 1;
    }
    auto skeletonData = std::make_shared<const engine::SkeletonData>(data.value());
    auto mixes = std::make_shared<engine::AnimationStateData>();

    auto empty = engine::newGroup();
    auto stage = engine::newGroup();
    std::vector<std::shared_ptr<engine::ParticleEmitter>> emitters;
    // Only the exact word "skeletons" skips this loop; any other argument keeps the emitters. Four
    // emitters capped at 500 make the 2,000 particles.
    for (int i = 0; i < 4 && only != "skeletons"; ++i) {
        engine::EmitterParams p;
        p.maxParticles = 500;
        p.rate = 1000;
        p.life = 100000;
        p.angleVariance = 180;
        p.speed = 20;
        p.speedVariance = 10;
        p.startSize = 18;
        p.endSize = 6;
        p.startSpinVariance = 180;
        p.endSpin = 360;
        p.startColor = {1, 0.7f, 0.3f, 1};
        p.endColor = {0.3f, 0.5f, 1, 0.6f};
        // Fixed seeds, 1 to 4, give each emitter a sequence of its own that is the same from run
        // to run.
        p.seed = static_cast<std::uint32_t>(i + 1);
        auto e = engine::newParticleEmitter(stage.get(), p);
        e->x = 200 + static_cast<float>(i) * 300;
        e->y = 400;
        emitters.push_back(e);
    }
    struct Rig {
        std::unique_ptr<engine::Skeleton> skeleton;
        std::unique_ptr<engine::AnimationState> state;
    };
    std::vector<Rig> rigs;
    for (int i = 0; i < 10 && only != "particles"; ++i) {
        auto g = engine::newGroup(stage.get());
        // Five columns and two rows, with integer division choosing the row: rig 7 stands at x 130
        // + 2 * 250 = 630, y 200 + 400 = 600.
        g->x = 130 + static_cast<float>(i % 5) * 250;
        g->y = 200 + static_cast<float>(i / 5) * 400;
        Rig r;
        r.skeleton = std::make_unique<engine::Skeleton>(skeletonData, g, [&](const engine::SlotData& s) {
            return engine::newImageRect(nullptr, prefix + s.attachment + ".png", s.width, s.height);
        });
        r.state = std::make_unique<engine::AnimationState>(skeletonData, mixes);
        r.state->setAnimation(0, "animation", true);
        // Staggers the rigs along the looping animation, so they don't all hold the same pose: rig
        // 9 starts 0.9 ahead of rig 0.
        r.state->update(0.1 * i);
        rigs.push_back(std::move(r));
    }
    // Fill the emitters to their cap before measuring.
    for (int i = 0; i < 60; ++i)
        for (auto& e : emitters) e->update(kFrame);
    std::size_t live = 0;
    for (auto& e : emitters) live += e->liveCount();

    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1280, 800, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    {
        // The inner scope ends the engine's renderer before the SDL renderer it was given is
        // destroyed.
        engine::Renderer renderer(sdl);
        const int frames = 300;
        const double base = msPerFrame(renderer, *empty, [] {}, frames);
        const double full = msPerFrame(renderer, *stage, [&] {
            for (auto& e : emitters) e->update(kFrame);
            for (auto& r : rigs) {
                // The emitters take the step in milliseconds while the animation state gets it
                // divided by 1000. Time advances first, then the pose is applied to the skeleton,
                // and the world transforms are worked out last, from that pose.
                r.state->update(kFrame / 1000);
                r.state->apply(*r.skeleton);
                r.skeleton->updateWorldTransform();
            }
        }, frames);
        std::printf("effects_bench: %zu live particles, %zu skeletons\n", live, rigs.size());
        std::printf("effects_bench: empty frame %.3f ms, effects frame %.3f ms (%.1f fps), ratio %.1f\n", base, full,
                    1000.0 / full, full / base);
        std::printf("effects_bench: %s the 16.7 ms frame\n", full < 1000.0 / 60 ? "within" : "OVER");
    }
    // The renderer goes before the surface, because it draws into that surface.
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
    return 0;
}
