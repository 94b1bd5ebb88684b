// Walks every book page of a library by the driver's jumps (`page N; wait 100`, pages 2 - 854)
// in the app itself (the fablorin binary, a window on the dummy video driver, the software
// renderer), several times in one run, and reports each walk's peak resident memory: the
// kernel's (VmHWM, reset after each walk by the driver's `memory reset`) beside the bench's own
// (the app's VmRSS read every 20 ms), and the last walk's over the first's.
//
//   build/bench/driver_walk_bench LIBRARY [--walks N] [--pages FIRST-LAST] [--binary FILE]
//
// LIBRARY is the folder tools/make-library made (its documents/ is read, never written: the
// walk's documents folder links to it). Goals: every walk at most 120 MB, the last no higher
// than 1.05 times the first.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_util.h"

namespace fs = std::filesystem;

namespace {

// VmRSS of a process in MB; negative once it is gone.
double residentOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
    return -1;
}

// "memory : resident R MB, peak P MB": P, or negative.
double peakOf(const std::string& line) {
    const auto at = line.find("memory : resident ");
    if (at == std::string::npos) return -1;
    const auto peak = line.find("peak ", at);
    return peak == std::string::npos ? -1 : std::atof(line.c_str() + peak + 5);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s LIBRARY [--walks N] [--pages FIRST-LAST] [--binary FILE]\n", argv[0]);
        return 2;
    }
    const fs::path library = argv[1];
    int walks = 3, first = 2, last = 854;
    std::string binary = FABLORIN_BINARY;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--walks" && i + 1 < argc) walks = std::max(1, std::atoi(argv[++i]));
        else if (a == "--pages" && i + 1 < argc) std::sscanf(argv[++i], "%d-%d", &first, &last);
        else if (a == "--binary" && i + 1 < argc) binary = argv[++i];
    }
    if (!fs::is_directory(library / "documents" / "images")) {
        std::fprintf(stderr, "driver_walk: no %s/documents/images (make it with tools/make-library)\n", library.c_str());
        return 2;
    }
    // The documents folder: the library's content linked, settings of its own, installed.
    const std::string docs = benchutil::makeTempDir("fablorin-driver-walk");
    for (const auto& e : fs::directory_iterator(library / "documents"))
        if (e.path().filename() != "jsonDataFile.json")
            fs::create_symlink(fs::absolute(e.path()), docs + "/" + e.path().filename().string());
    std::ofstream(docs + "/startJsonCheck.txt") << "1";
    std::ofstream(docs + "/jsonDataFile.json") << R"({"page_1":"","dataDownloaded":1})";

    std::string steps = "wait 100; memory reset";
    for (int w = 0; w < walks; ++w) {
        for (int n = first; n <= last; ++n) steps += "; page " + std::to_string(n) + "; wait 100";
        steps += "; memory reset";
    }
    steps += "; quit";

    int out[2];
    if (pipe(out) != 0) return 2;
    const auto started = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(out[1], STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execl(binary.c_str(), binary.c_str(), "--software", "--documents", docs.c_str(), "--steps", steps.c_str(),
              static_cast<char*>(nullptr));
        std::perror("driver_walk: exec");
        _exit(127);
    }
    close(out[1]);
    // Each "memory" line ends a stretch: the start-up, then one a walk.
    std::vector<double> kernel, sampled;
    double sampledPeak = 0;
    std::string pending;
    bool open = true;
    while (open) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, 20) > 0) {
            char buf[65536];
            const ssize_t got = read(out[0], buf, sizeof buf);
            if (got <= 0) open = false;
            else pending.append(buf, static_cast<std::size_t>(got));
            for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos; pending.erase(0, nl + 1)) {
                const double peak = peakOf(pending.substr(0, nl));
                if (peak < 0) continue;
                kernel.push_back(peak);
                sampled.push_back(sampledPeak);
                sampledPeak = 0;
            }
        }
        const double now = residentOf(pid);
        if (now > sampledPeak) sampledPeak = now;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::error_code ec;
    fs::remove_all(docs, ec);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || kernel.size() != static_cast<std::size_t>(walks) + 1) {
        std::fprintf(stderr, "driver_walk: the app ended with status %d after %zu of %d walks\n", status,
                     kernel.empty() ? 0 : kernel.size() - 1, walks);
        return 1;
    }
    std::printf("driver_walk: %d walks of pages %d-%d by jumps in %.1f s; at start-up %.0f MB (VmHWM)\n", walks, first,
                last, seconds, kernel[0]);
    std::printf("driver_walk: peak resident memory in each walk, VmHWM (sampled VmRSS):");
    for (int w = 1; w <= walks; ++w) std::printf(" %.1f (%.1f) MB", kernel[w], sampled[w]);
    std::printf("\ndriver_walk: last walk over the first: %.3f (VmHWM), %.3f (sampled); goals: each at most 120 MB, "
                "the last at most 1.05\n",
                kernel[walks] / kernel[1], sampled[walks] / std::max(1e-9, sampled[1]));
    return 0;
}
