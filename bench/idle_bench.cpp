// Start-up and a still screen: starts build/fablorin in a window on an
// installed library six times, takes the time until the home page is loaded
// (median of six), and the last time the process's CPU time over 10 s on the
// still home page.
//
//   idle_bench [--renderer software|default] [--library DIR] [--seconds S]
//
// software: the dummy video driver and the software renderer; default: the
// display in $DISPLAY (e.g. under xvfb-run) and its default renderer.
// DIR is a library made by tools/make-library (default: library/ in the source tree).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_util.h"

namespace {

// User plus system CPU seconds of a process, from /proc.
void stopApp(pid_t pid);

// CPU time of all the process's threads: the scheduler's count in nanoseconds where it is kept,
// else clock ticks (a hundredth of a second, too coarse for a second or two of an idle app).
double cpuSeconds(pid_t pid) {
    std::error_code ec;
    double ns = 0;
    bool counted = false;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream stat(task.path() / "schedstat");
        double onCpu = 0;
        if (stat >> onCpu) {
            ns += onCpu;
            counted = true;
        }
    }
    if (counted) return ns / 1e9;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    const auto close = line.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    std::vector<std::string> fields;
    while (rest >> field) fields.push_back(field);
    if (fields.size() < 13) return -1;
    // Fields 14 and 15 of the line (utime, stime) are 11 and 12 after the name.
    return (std::stod(fields[11]) + std::stod(fields[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Child {
    pid_t pid = -1;
    FILE* lines = nullptr;
    std::thread drain;
};
std::vector<Child> g_children;

// Starts the app in a window and waits for the home page's line; startupMs is the time it took.
pid_t launchApp(const std::string& renderer, const std::string& docs, double& startupMs) {
    int out[2];
    if (pipe(out) != 0) return -1;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(out[1], STDERR_FILENO);
        close(out[0]);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (renderer == "software") setenv("SDL_VIDEODRIVER", "dummy", 1);
        std::vector<std::string> args = {FABLORIN_BINARY, "--documents", docs};
        if (renderer == "software") args.push_back("--software");
        std::vector<char*> argvChild;
        for (auto& a : args) argvChild.push_back(a.data());
        argvChild.push_back(nullptr);
        execv(argvChild[0], argvChild.data());
        _exit(127);
    }
    close(out[1]);
    Child c;
    c.pid = pid;
    c.lines = fdopen(out[0], "r");
    char buf[4096];
    while (fgets(buf, sizeof buf, c.lines)) {
        if (std::string(buf).find("code _ 1 is loaded") != std::string::npos) {
            startupMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            break;
        }
    }
    // Keep reading the child's lines so it never blocks on a full pipe.
    c.drain = std::thread([lines = c.lines] {
        char b[4096];
        while (fgets(b, sizeof b, lines)) {
        }
    });
    g_children.push_back(std::move(c));
    if (startupMs < 0) {
        stopApp(pid);
        return -1;
    }
    return pid;
}

void stopApp(pid_t pid) {
    for (auto it = g_children.begin(); it != g_children.end(); ++it) {
        if (it->pid != pid) continue;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        it->drain.join();
        fclose(it->lines);
        g_children.erase(it);
        return;
    }
}

}  // namespace

int main(int argc, char** argv) {
    constexpr int kWindows = 5;
    std::string renderer = "software";
    std::string library = std::string(FABLORIN_SOURCE_DIR) + "/library";
    double seconds = 10;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--renderer") renderer = argv[i + 1];
        else if (flag == "--library") library = argv[i + 1];
        else if (flag == "--seconds") seconds = std::atof(argv[i + 1]);
    }
    namespace fs = std::filesystem;
    if (!fs::is_directory(library + "/documents")) {
        std::printf("idle_bench: no library in %s (make one with tools/make-library %s --books 1)\n", library.c_str(),
                    library.c_str());
        return 1;
    }
    if (renderer == "default" && !std::getenv("DISPLAY")) {
        std::printf("idle_bench: the default renderer needs a display (run it under xvfb-run)\n");
        return 1;
    }
    const std::string docs = benchutil::makeTempDir("fablorin-idle");
    fs::copy(library + "/documents", docs, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::ofstream(docs + "/startJsonCheck.txt") << "1";
    std::ofstream(docs + "/jsonDataFile.json") << R"({"page_1":"","dataDownloaded":1})";

    // Five launches stopped once the home page is loaded; the sixth is left on the still page.
    std::vector<double> startups;
    std::vector<double> shares;  // of one core, in each window of the still page
    double wall = 0;
    for (int launch = 0; launch < 6; ++launch) {
        double startupMs = -1;
        const pid_t pid = launchApp(renderer, docs, startupMs);
        if (pid < 0) {
            std::printf("idle_bench: the app ended before the home page\n");
            return 1;
        }
        startups.push_back(startupMs);
        if (launch == 5) {
            std::this_thread::sleep_for(std::chrono::seconds(2));  // the curtain opens
            // Five windows: a burst of other work on the machine spoils one, not the median.
            for (int w = 0; w < kWindows; ++w) {
                const double cpu0 = cpuSeconds(pid);
                const auto t0 = std::chrono::steady_clock::now();
                std::this_thread::sleep_for(std::chrono::duration<double>(seconds / kWindows));
                const double cpu1 = cpuSeconds(pid);
                const double span = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                shares.push_back((cpu1 - cpu0) / span);
                wall += span;
            }
        }
        stopApp(pid);
    }
    fs::remove_all(docs);
    std::sort(startups.begin(), startups.end());
    const double startupMs = startups[startups.size() / 2];
    std::sort(shares.begin(), shares.end());
    std::printf("idle_bench (%s renderer): start-up to the home page %.0f ms (median of 6, fastest %.0f); "
                "still home page %.2f%% of one core (median of %d windows over %.0f s; %.2f - %.2f%%)\n",
                renderer.c_str(), startupMs, startups.front(), 100.0 * benchutil::median(shares), kWindows, wall,
                100.0 * shares.front(), 100.0 * shares.back());
    return 0;
}
