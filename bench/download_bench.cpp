// Download speed: the engine's Http service against the curl command, on the
// same 200 MB file from a loopback server, side by side.
//   build/bench/download_bench [runs]
#include <cstdio>
#include <functional>

#include "../tests/support/loopback_server.h"
#include "bench_util.h"
#include "platform/Runtime.h"

using namespace benchutil;

// Serves one generated body from memory over loopback and has two clients fetch it in turn: curl
// as a child process, then the engine's downloader inside a headless runtime. In each round both
// results land in the same temporary folder and their sizes are compared with the body before the
// round is printed. The medians over the rounds give the speeds and the final ratio.
int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string dir = makeTempDir("download-bench");
    std::string body;
    fillBytes(body, 200u * 1000u * 1000u, 42);
    testsupport::LoopbackServer server([&](httplib::Server& s) {
        s.Get("/content.zip", [&](const httplib::Request&, httplib::Response& res) {
            // Called again with a growing offset until the whole body is out, since one call sends
            // at most 1 MiB (1 << 20 bytes). It reads `body` by reference, so the string has to
            // stay unchanged while the server runs.
            res.set_content_provider(body.size(), "application/zip",
                                     [&](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                         sink.write(body.data() + offset, std::min<std::size_t>(length, 1 << 20));
                                         return true;
                                     });
        });
    });
    const std::string url = server.url("/content.zip");
    std::printf("download_bench : %.0f MB from %s\n", body.size() / 1e6, url.c_str());

    engine::RuntimeOptions opt;
    opt.headless = true;
    opt.documentsDir = dir + "/docs";
    opt.temporaryDir = dir + "/tmp";
    engine::Runtime rt(opt);

    std::vector<double> ours, theirs;
    for (int r = 0; r < runs; ++r) {
        std::filesystem::remove(dir + "/curl.bin");
        theirs.push_back(seconds([&] { run("curl -s -o " + dir + "/curl.bin " + url); }));
        // Without these removals a file left by the round before could satisfy the size comparison
        // below.
        std::filesystem::remove(dir + "/ours/ours.bin");
        bool done = false, failed = false;
        ours.push_back(seconds([&] {
            rt.http().download({.url = url, .folder = dir + "/ours", .fileName = "ours.bin"},
                               [&](const engine::DownloadEvent& e) {
                                   if (e.phase == engine::DownloadEvent::Phase::Ended) done = true;
                                   if (e.phase == engine::DownloadEvent::Phase::Error) {
                                       failed = true;
                                       std::fprintf(stderr, "download_bench : %s\n", e.reason.c_str());
                                   }
                               });
            // The download reports through its callback, so the runtime is kept running until
            // either end phase sets a flag; both flags outlive the call.
            rt.runUntil([&] { return done || failed; }, 1000000);
        }));
        const auto a = std::filesystem::file_size(dir + "/ours/ours.bin");
        const auto b = std::filesystem::file_size(dir + "/curl.bin");
        std::printf("run %d: engine %.3f s, curl %.3f s (%s)\n", r + 1, ours.back(), theirs.back(),
                    a == body.size() && b == body.size() ? "sizes match" : "SIZE MISMATCH");
    }
    const double a = median(ours), c = median(theirs);
    std::printf("median: engine %.3f s (%.0f MB/s), curl %.3f s (%.0f MB/s)\n", a, body.size() / 1e6 / a, c,
                body.size() / 1e6 / c);
    // Above 1 the engine is slower: 0.22 s against 0.20 s prints 1.10.
    std::printf("ratio engine/curl %.2f (target <= 1.1)\n", a / c);
    std::filesystem::remove_all(dir);
    return 0;
}
