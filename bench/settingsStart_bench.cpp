// A start of the app (headless, steps "quit") on a settings file that holds many keys the
// store does not know, against a start on the plain file: the file's reading, its forms'
// check and the first writes grow with the keys, not with their square. Prints the median of
// a few starts for each size and each size's extra time over the plain start's, so the
// growth reads as a ratio of one run. A file past 1 MiB (a million keys) is set aside unread.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_util.h"

namespace {

std::string settingsWith(int keys) {
    std::string s = R"({"page_1":"","text":"en","voice":"en","dataDownloaded":0)";
    for (int i = 0; i < keys; ++i) s += ",\"k" + std::to_string(i) + "\":" + std::to_string(i);
    return s + "}";
}

// The median seconds of a start on a fresh documents folder holding that settings file.
double startSeconds(const std::string& settings) {
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
        const std::string docs = benchutil::makeTempDir("fablorin-settings-bench");
        std::ofstream(docs + "/jsonDataFile.json") << settings;
        std::ofstream(docs + "/startJsonCheck.txt") << "1";
        const std::string cmd = std::string(FABLORIN_BINARY) + " --headless --documents " + docs +
                                " --steps quit >/dev/null 2>&1";
        times.push_back(benchutil::seconds([&] { (void)benchutil::run(cmd); }));
        std::error_code ec;
        std::filesystem::remove_all(docs, ec);
    }
    return benchutil::median(times);
}

}  // namespace

int main() {
    const double plain = startSeconds(settingsWith(0));
    std::printf("plain settings: %.3f s a start\n", plain);
    double firstExtra = 0;
    for (int keys : {10000, 30000, 60000, 1000000}) {
        const double t = startSeconds(settingsWith(keys));
        const double extra = t - plain;
        if (firstExtra == 0) firstExtra = extra;
        std::printf("%7d keys: %.3f s a start, %.3f s over the plain start (%.1f times the 10,000 keys')\n", keys, t,
                    extra, firstExtra > 0 ? extra / firstExtra : 0.0);
    }
    return 0;
}
