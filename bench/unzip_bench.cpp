// Extraction speed: the engine's Zip service against the unzip command, on
// the same 200 MB archive of 2,000 picture-sized entries, side by side.
//   build/bench/unzip_bench [runs]
#include <cstdio>
#include <fstream>
#include <functional>

#include "bench_util.h"
#include "platform/Runtime.h"

using namespace benchutil;

namespace {

// The time covers both the extract call and the wait after it: the callback records Done or Error
// in the two locals, and the runUntil predicate turns true on either, so a failed archive ends the
// wait too.
double extractWithEngine(engine::Runtime& rt, const std::string& archive, const std::string& dest, int threads) {
    bool done = false;
    std::string error;
    engine::UnzipOptions o;
    o.threads = threads;
    const double s = seconds([&] {
        rt.zip().extract(archive, dest, [&](const engine::UnzipEvent& e) {
            if (e.phase == engine::UnzipEvent::Phase::Done) done = true;
            if (e.phase == engine::UnzipEvent::Phase::Error) error = e.reason;
        }, o);
        rt.runUntil([&] { return done || !error.empty(); }, 1000000);
    });
    if (!done) std::fprintf(stderr, "unzip_bench : extraction failed: %s\n", error.c_str());
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is not a number, or anything below 1, becomes one run, so the medians have at
    // least one time to work on.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string dir = makeTempDir("unzip-bench");
    std::printf("unzip_bench : building 2000 entries, 200 MB, in %s\n", dir.c_str());
    std::filesystem::create_directories(dir + "/src/images");
    std::string data;
    std::uint64_t total = 0;
    for (int i = 0; i < 2000; ++i) {
        // The multiplier shares no factor with 100000, so the 2,000 sizes all differ yet repeat on
        // each start: i = 1 gives 57919, i = 13 gives 52947.
        const std::size_t size = 50000 + static_cast<std::size_t>((i * 7919) % 100000);  // 50 to 150 KB, 100 KB average
        fillBytes(data, size, static_cast<std::uint64_t>(i) + 1);
        std::ofstream(dir + "/src/images/p" + std::to_string(i) + "_item.png", std::ios::binary) << data;
        total += size;
    }
    // Zipping from inside src makes entry names start with images/ and puts the archive beside
    // src, not in the tree being packed.
    if (run("cd " + dir + "/src && zip -q -r ../content.zip images") != 0) {
        std::fprintf(stderr, "unzip_bench : zip failed\n");
        return 1;
    }
    const std::string archive = dir + "/content.zip";
    std::printf("unzip_bench : %.1f MB in files, archive %.1f MB\n", total / 1e6,
                std::filesystem::file_size(archive) / 1e6);

    engine::RuntimeOptions opt;
    opt.headless = true;
    opt.documentsDir = dir + "/docs";
    opt.temporaryDir = dir + "/tmp";
    // One runtime serves all the runs and is built before any clock starts, so its start-up is in
    // no figure.
    engine::Runtime rt(opt);

    std::vector<double> ours, single, theirs;
    for (int r = 0; r < runs; ++r) {
        // Each extraction starts without an out folder, and the removal stays outside the timed
        // call. Taking the three in turn within a round spreads changes in machine load over them.
        std::filesystem::remove_all(dir + "/out");
        theirs.push_back(seconds([&] { run("unzip -q -o " + archive + " -d " + dir + "/out"); }));
        std::filesystem::remove_all(dir + "/out");
        ours.push_back(extractWithEngine(rt, archive, dir + "/out", 0));
        std::filesystem::remove_all(dir + "/out");
        single.push_back(extractWithEngine(rt, archive, dir + "/out", 1));
        std::printf("run %d: engine %.3f s, engine one thread %.3f s, unzip %.3f s\n", r + 1, ours.back(),
                    single.back(), theirs.back());
    }
    const double a = median(ours), b = median(single), c = median(theirs);
    // Rates use the unpacked bytes, not the archive's size: 200 MB in 0.5 s prints as 400 MB/s.
    std::printf("median: engine %.3f s (%.0f MB/s), engine one thread %.3f s, unzip %.3f s (%.0f MB/s)\n", a,
                total / 1e6 / a, b, c, total / 1e6 / c);
    // Below 1 the engine is faster: 0.8 s against 1.0 s gives 0.80.
    std::printf("ratio engine/unzip %.2f (target <= 1.0); one thread/unzip %.2f\n", a / c, b / c);
    std::filesystem::remove_all(dir);
    return 0;
}
