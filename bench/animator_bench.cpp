// 500 objects moved by the step animator at once, on the headless runtime:
// endless eased streams that change every property, and springs chasing a
// moving goal. Prints the engine's frame with the same 500 objects at rest,
// the frame with them animated, and the animator's cost per frame (the
// difference). Goal: under 1 ms for 500 objects.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_util.h"
#include "kelpmorBase/animation/flashAniAutoTarget.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/animation/stepAnimator.h"
#include "platform/Log.h"
#include "platform/Runtime.h"

namespace {

constexpr int kObjects = 500;
constexpr int kFrames = 600;

enum class Mode { Rest, Streams, Springs };

// Milliseconds per frame, the median of five runs of kFrames frames.
double frameMs(Mode mode) {
    engine::RuntimeOptions options;
    options.headless = true;
    options.documentsDir = benchutil::makeTempDir("fablorin-animator-bench");
    engine::Runtime rt(options);
    fablorin::Hub hub(rt);
    fablorin::flashAniAutoTarget animator(hub);

    auto table = std::make_shared<fablorin::AniData>();
    fablorin::AniStep out, back;
    out.e = "oba", out.t = 400, out.x = 40, out.y = -30, out.r = 20, out.xs = 1.2f, out.ys = 0.8f, out.a = 0.5f;
    back.e = "ioe", back.t = 500;
    table->steps = {out, back};
    table->aniStream["swing"] = {1, 2, 0, 0};

    auto layer = engine::newGroup(&rt.stage());
    std::vector<std::shared_ptr<engine::Rect>> items;
    for (int i = 0; i < kObjects; ++i) {
        auto r = engine::newRect(layer.get(), 20 + static_cast<float>(i % 25) * 50, 20 + static_cast<float>(i / 25) * 38,
                                 30, 30);
        r->name = "item_" + std::to_string(i);
        items.push_back(r);
        if (mode == Mode::Rest) continue;
        animator.init(*r);
        animator.follow(*r);
        if (mode == Mode::Streams) {
            animator.readyGo(*r, table, "swing");
        } else {
            fablorin::StepAnimatorState& d = r->ensureExt<fablorin::StepAnimatorState>();
            d.status = fablorin::AnimatorStatus::Force;
            d.speed_force = 0.1;
        }
    }
    std::vector<double> runs;
    for (int run = 0; run < 5; ++run) {
        runs.push_back(benchutil::seconds([&] {
            for (int f = 0; f < kFrames; ++f) {
                if (mode == Mode::Springs && f % 30 == 0) {
                    for (auto& r : items) {
                        engine::TouchEvent goal;
                        goal.x = r->x + ((f / 30) % 2 ? 60.0f : -60.0f);
                        goal.y = r->y;
                        animator.forceCont(*r, goal, {});
                    }
                }
                rt.frame();
            }
        }) * 1000 / kFrames);
    }
    std::filesystem::remove_all(options.documentsDir);
    return benchutil::median(runs);
}

}  // namespace

int main() {
    engine::setLogSink([](const std::string&) {});
    const double rest = frameMs(Mode::Rest);
    const double streams = frameMs(Mode::Streams);
    const double springs = frameMs(Mode::Springs);
    std::printf("engine frame, %d objects at rest : %.3f ms\n", kObjects, rest);
    std::printf("%d objects playing eased streams : %.3f ms per frame, animator %.3f ms\n", kObjects, streams,
                streams - rest);
    std::printf("%d objects on springs            : %.3f ms per frame, animator %.3f ms\n", kObjects, springs,
                springs - rest);
    std::printf("goal: animator under 1 ms per frame for %d objects\n", kObjects);
    return 0;
}
