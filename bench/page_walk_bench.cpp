// Walks every book page of a library as a reader turning pages would, in a
// window on the dummy video driver with the software renderer, and reports:
//   - the PNG-decode baseline: one decode of a page's 1280 x 800 picture;
//   - page entry (the turn to the first frame of the new page drawn) on a
//     turn to a prefetched neighbour, and on a first visit (no prefetch),
//     each after a second or more of frames on the page before;
//   - the longest frame of a turn; peak and final resident memory.
//
//   build/bench/page_walk_bench LIBRARY [--pages FIRST-LAST] [--no-back] [--first-visits N]
//
// The first visits are the first N pages of the range (default 100).
//
// LIBRARY is the folder tools/make-library made (its documents/ is read,
// never written: the walk's documents folder links to it).
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "appScenes.h"
#include "bench_util.h"
#include "kelpmorBase/page/pageFrame.h"
#include "kelpmorBase/services/EngineSoundPlayer.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/shell/cleanGo.h"
#include "platform/ImageCache.h"
#include "platform/Runtime.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// Resident memory now and at its peak, in MB.
void rss(double& now, double& peak) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) now = std::stod(line.substr(6)) / 1024;
        if (line.rfind("VmHWM:", 0) == 0) peak = std::stod(line.substr(6)) / 1024;
    }
}

struct Stats {
    std::vector<double> entries;
    std::vector<std::pair<double, int>> slow;  // entries over a frame (16.7 ms), with the page entered
    std::vector<double> ratios;                 // each entry over one decode of that page's picture
    double built = 0, drawn = 0;  // summed: the page change, its first frame
    double longestFrame = 0;
    double mean() const {
        double s = 0;
        for (double v : entries) s += v;
        return entries.empty() ? 0 : s / static_cast<double>(entries.size());
    }
};

struct Walk {
    static constexpr int kLookFrames = 60;  // a second
    engine::Runtime& rt;
    fablorin::Hub& hub;
    const std::map<int, double>& decodeOf;  // by page

    // Frames until the turn is over and the page settled (the reveal, the touch guard).
    void settle(Stats& s) {
        for (int i = 0; i < 12; ++i) {
            const auto t = Clock::now();
            rt.frame();
            s.longestFrame = std::max(s.longestFrame, msSince(t));
        }
    }
    // One turn: the page change as a swipe's end makes it, then the frame that shows it.
    void turn(const char* direction, Stats& s) {
        // The reader looks at the page a while: it finishes moving and its neighbours
        // are asked for, decoded, and made textures in the frames that follow.
        engine::ImageCache& cache = engine::ImageCache::instance();
        for (int i = 0; i < kLookFrames; ++i) rt.frame();
        cache.waitIdle();
        for (int i = 0; i < kLookFrames && cache.prefetchedWaiting(); ++i) rt.frame();
        const auto t = Clock::now();
        fablorin::commonFuncs::turnPage(hub, direction);
        const auto b = Clock::now();
        rt.frame();
        s.entries.push_back(msSince(t));
        s.built += std::chrono::duration<double, std::milli>(b - t).count();
        s.drawn += msSince(b);
        s.longestFrame = std::max(s.longestFrame, s.entries.back());
        if (s.entries.back() > 16.7) s.slow.emplace_back(s.entries.back(), hub.curPage);
        if (auto d = decodeOf.find(hub.curPage); d != decodeOf.end()) s.ratios.push_back(s.entries.back() / d->second);
        settle(s);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s LIBRARY [--pages FIRST-LAST] [--no-back] [--first-visits N]\n", argv[0]);
        return 2;
    }
    const fs::path library = argv[1];
    int first = 2, last = 854;
    bool back = true;
    int firstVisits = 100;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--pages" && i + 1 < argc) std::sscanf(argv[++i], "%d-%d", &first, &last);
        else if (a == "--no-back") back = false;
        else if (a == "--first-visits" && i + 1 < argc) firstVisits = std::atoi(argv[++i]);
    }
    if (!fs::is_directory(library / "documents" / "images")) {
        std::fprintf(stderr, "page_walk: no %s/documents/images (make it with tools/make-library)\n", library.c_str());
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    // The documents folder: the library's content linked, settings of its own.
    const std::string docs = benchutil::makeTempDir("fablorin-page-walk");
    for (const auto& e : fs::directory_iterator(library / "documents"))
        if (e.path().filename() != "jsonDataFile.json") fs::create_symlink(fs::absolute(e.path()), docs + "/" + e.path().filename().string());

    // The baseline: one decode of each page's picture, on this thread.
    std::vector<double> decodes;
    std::map<int, double> decodeOf;
    for (int n = first; n <= last; ++n) {
        const std::string file = (library / "documents" / "images" / ("p" + std::to_string(n) + "_pagein.png")).string();
        const auto t = Clock::now();
        SDL_Surface* s = IMG_Load(file.c_str());
        if (!s) continue;
        decodes.push_back(msSince(t));
        decodeOf[n] = decodes.back();
        SDL_FreeSurface(s);
    }
    double decodeMean = 0;
    for (double d : decodes) decodeMean += d;
    decodeMean /= std::max<std::size_t>(1, decodes.size());

    engine::RuntimeOptions o;
    o.headless = false;
    o.softwareRenderer = true;
    o.documentsDir = docs;
    o.resourceDir = FABLORIN_RESOURCE_DIR;
    double rssStart = 0, peak = 0, rssEnd = 0, peakWalk = 0;
    Stats prefetched, firstVisit;
    {
        engine::Runtime rt(o);
        fablorin::Hub hub(rt);
        fablorin::registerPageSide(hub);
        fablorin::installAutoTurn(hub);
        hub.soundPlayer = std::make_shared<fablorin::services::EngineSoundPlayer>(rt.audio());
        Walk walk{rt, hub, decodeOf};
        fablorin::cleanGo(hub, first, first);
        Stats warm;
        walk.settle(warm);
        rss(rssStart, peak);

        const auto t = Clock::now();
        for (int n = first + 1; n <= last; ++n) walk.turn("next", prefetched);
        if (back)
            for (int n = last - 1; n >= first; --n) walk.turn("prev", prefetched);
        const double walkSeconds = msSince(t) / 1000;
        rss(rssEnd, peakWalk);

        // First visits: nothing prefetched, the page's pictures decoded as it is entered.
        engine::ImageCache::instance().setPrefetching(false);
        fablorin::cleanGo(hub, first, first);
        walk.settle(warm);
        for (int n = first + 1; n <= std::min(last, first + firstVisits); ++n) walk.turn("next", firstVisit);
        std::printf("page_walk: pages %d-%d%s, %zu entries in %.1f s\n", first, last, back ? " and back" : "",
                    prefetched.entries.size(), walkSeconds);
    }
    std::printf("page_walk: PNG decode of a page picture: mean %.2f ms (median %.2f)\n", decodeMean,
                benchutil::median(decodes));
    std::printf("page_walk: entry, prefetched neighbour: mean %.2f ms (median %.2f), ratio %.2f to one decode\n",
                prefetched.mean(), benchutil::median(prefetched.entries), prefetched.mean() / decodeMean);
    std::printf("page_walk: entry, first visit (%zu pages): mean %.2f ms (median %.2f), ratio %.2f to one decode\n",
                firstVisit.entries.size(), firstVisit.mean(), benchutil::median(firstVisit.entries),
                firstVisit.mean() / decodeMean);
    auto meanOf = [](const std::vector<double>& v) {
        double sum = 0;
        for (double x : v) sum += x;
        return v.empty() ? 0 : sum / static_cast<double>(v.size());
    };
    std::printf("page_walk: entry over one decode of that page's picture: mean %.2f, median %.2f (prefetched); "
                "mean %.2f, median %.2f (first visit)\n",
                meanOf(prefetched.ratios), benchutil::median(prefetched.ratios), meanOf(firstVisit.ratios),
                benchutil::median(firstVisit.ratios));
    auto split = [](const Stats& s) {
        const double n = static_cast<double>(std::max<std::size_t>(1, s.entries.size()));
        return std::make_pair(s.built / n, s.drawn / n);
    };
    std::printf("page_walk: entry split into the page change and its first frame: %.2f + %.2f ms (prefetched), "
                "%.2f + %.2f ms (first visit)\n",
                split(prefetched).first, split(prefetched).second, split(firstVisit).first, split(firstVisit).second);
    std::printf("page_walk: longest frame of a turn: %.2f ms (prefetched), %.2f ms (first visit)\n",
                prefetched.longestFrame, firstVisit.longestFrame);
    for (const Stats* st : {&prefetched, &firstVisit}) {
        std::vector<std::pair<double, int>> slow = st->slow;
        std::sort(slow.rbegin(), slow.rend());
        std::printf("page_walk: %zu entries over 16.7 ms (%s), slowest:", slow.size(),
                    st == &prefetched ? "prefetched" : "first visit");
        for (std::size_t i = 0; i < slow.size() && i < 8; ++i) std::printf(" p%d %.0f ms", slow[i].second, slow[i].first);
        std::printf("\n");
    }
    std::printf("page_walk: resident memory: %.0f MB after the first page, peak %.0f MB, %.0f MB at the end of the walk\n",
                rssStart, peakWalk, rssEnd);
    std::error_code ec;
    fs::remove_all(docs, ec);
    return 0;
}
