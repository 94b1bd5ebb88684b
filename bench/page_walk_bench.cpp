// Walks every book page of a library as a reader turning pages would, in a
// window on the dummy video driver with the software renderer, and reports:
//   - the PNG-decode baseline: one decode of a page's 1280 x 800 picture;
//   - page entry (the turn to the first frame of the new page drawn, over every frame between) on a
//     turn to a prefetched neighbour, and on a first visit (no prefetch),
//     each after a second or more of frames on the page before;
//   - the physical floor of a first visit, measured here page by page: the
//     picture's decode to indices, its palette expansion, the texture upload
//     and one full-screen copy; the floor of a prefetched entry: the copy;
//   - jumps (as the driver's `page N` makes them: the book opened, the page
//     entered, its first frame) to pages not next to the one shown;
//   - the longest frame of a turn, and frames over 16.7 ms (an entry's first frame counts
//     its page change; frames held for pictures still being decoded come before it); peak and final resident memory, and the
//     peak of the jumps after the first visits and of each further walk (each
//     counted afresh) by turns and by jumps (--walks N), with what the pixel
//     budget's caches, the spare buffers, the sounds, the page records, the kept text
//     layouts and the C heap (in use, and free but kept) hold then;
//   - a jump's book and page change and its first frame, apart.
//
//   build/bench/page_walk_bench LIBRARY [--pages FIRST-LAST] [--no-back] [--first-visits N] [--walks N]
//                                       [--display] [--default-renderer] [--paced]
//
// --display opens the window on the display given (e.g. under Xvfb) instead of the dummy
// video driver; --default-renderer takes the app's default renderer there instead of the
// software one.
// Frames run back to back, each moving the virtual clock 16.7 ms: held frames take microseconds
// each, so an entry's held frames (about a hundred) play out the reveal and what else is timed
// before its first frame, which then shows the page as the app's frame one to three seconds
// later would. --paced begins the frame after a held one once no decode is left or a frame's
// time has passed, as the app's loop at 60 Hz would begin it with the pictures ready: the first
// frame then comes after one held frame, the reveal under way, as the app's does when the
// decodes take less than a frame.
// The first visits and the jumps are the first N pages of the range (default 100).
//
// LIBRARY is the folder tools/make-library made (its documents/ is read,
// never written: the walk's documents folder links to it).
#include <SDL.h>
#include <SDL_image.h>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "appScenes.h"
#include "bench_util.h"
#include "kelpmorBase/page/pageFrame.h"
#include "kelpmorBase/services/EngineSoundPlayer.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/shell/bookModel.h"
#include "kelpmorBase/shell/cleanGo.h"
#include "platform/ImageCache.h"
#include "platform/PixelBudget.h"
#include "platform/PixelMemory.h"
#include "platform/PngDecode.h"
#include "platform/Runtime.h"
#include "platform/render/Fonts.h"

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
    struct Slow {
        double ms, change;  // the entry, and its page change before the first frame
        int page;
        char kind;  // 'h' held, 'f' the first drawn, 's' one after it
        bool operator<(const Slow& o) const { return ms < o.ms; }
    };
    std::vector<Slow> slow;  // frames of an entry over 16.7 ms
    int held = 0;            // frames held for pictures still being decoded
    std::vector<double> ratios;  // each entry over one decode of that page's picture
    double built = 0, drawn = 0;  // summed: the page change, its first frame (held ones included)
    double heldMs = 0;            // summed: the held frames, from the change's end to the frame drawn
    long faults = 0;              // summed: page faults of the loop's thread in the frames of an entry
    double longestFrame = 0;
    double mean() const {
        double s = 0;
        for (double v : entries) s += v;
        return entries.empty() ? 0 : s / static_cast<double>(entries.size());
    }
};

// After a held frame begun at frameStart: until no decode is left, or a frame's time has passed.
void awaitDecodes(Clock::time_point frameStart) {
    engine::ImageCache& cache = engine::ImageCache::instance();
    while (cache.busy() && msSince(frameStart) < engine::Runtime::kFrameMs)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

// The frames from a page change to the new page's first frame drawn (frames held for its
// pictures' decodes come first), each timed, the first with the change made just before it
// (a swipe makes it within that frame). drawn: the frames drawn before the change; paced: the
// frame after a held one waits for the decodes (awaitDecodes), which counts in the entry.
void drawEntered(engine::Runtime& rt, Stats& s, long drawn, Clock::time_point start, Clock::time_point changed, int page,
                 bool paced) {
    const double change = std::chrono::duration<double, std::milli>(changed - start).count();
    auto faults = [] {
        rusage u{};
        getrusage(RUSAGE_THREAD, &u);
        return u.ru_minflt + u.ru_majflt;
    };
    const long faultsBefore = faults();
    auto frameStart = start;
    for (int i = 0; msSince(start) < 1000; ++i) {
        rt.frame();
        const double ms = msSince(frameStart);
        s.longestFrame = std::max(s.longestFrame, ms);
        const bool shown = rt.framesDrawn() != drawn;
        if (ms > 16.7) s.slow.push_back({ms, i == 0 ? change : 0, page, shown ? 'f' : 'h'});
        if (shown) break;
        ++s.held;
        if (paced) awaitDecodes(frameStart);
        frameStart = Clock::now();
    }
    s.faults += faults() - faultsBefore;
    if (frameStart != start) s.heldMs += std::chrono::duration<double, std::milli>(frameStart - changed).count();
    s.entries.push_back(msSince(start));
    s.built += change;
    s.drawn += s.entries.back() - change;
}

struct Walk {
    static constexpr int kLookFrames = 60;  // a second
    engine::Runtime& rt;
    fablorin::Hub& hub;
    const std::map<int, double>& decodeOf;  // by page
    bool paced;  // held frames (drawEntered)

    // Frames until the turn is over and the page settled (the reveal, the touch guard).
    void settle(Stats& s) {
        for (int i = 0; i < 12; ++i) {
            const auto t = Clock::now();
            rt.frame();
            const double ms = msSince(t);
            s.longestFrame = std::max(s.longestFrame, ms);
            if (ms > 16.7) s.slow.push_back({ms, 0, hub.reading.curPage, 's'});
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
        const long drawn = rt.framesDrawn();
        const auto t = Clock::now();
        fablorin::commonFuncs::turnPage(hub, direction);
        drawEntered(rt, s, drawn, t, Clock::now(), hub.reading.curPage, paced);
        if (auto d = decodeOf.find(hub.reading.curPage); d != decodeOf.end()) s.ratios.push_back(s.entries.back() / d->second);
        settle(s);
    }
};

// The four steps no first visit can skip, each timed on its own: the picture decoded to
// indices, expanded through its palette, uploaded to a texture in the window's format,
// copied to the screen once. In ms; zero when the picture cannot be decoded. The buffer and
// the texture (one a size) are reused from page to page: warm memory, as the app's are.
struct Floor {
    double decode = 0, expand = 0, upload = 0, copy = 0;
    double total() const { return decode + expand + upload + copy; }
};
Floor floorOf(const std::string& file, SDL_Renderer* r, std::map<std::pair<int, int>, SDL_Texture*>& textures,
              std::vector<std::uint32_t>& buffer) {
    Floor f;
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto t = Clock::now();
    SDL_Surface* s = engine::decodePngPicture(bytes, error);
    f.decode = msSince(t);
    if (!s) return {};
    const int pitch = s->w * 4;
    // Source rows start off the texture's alignment within a 4 KB page: both buffers at the
    // same offset make every copied row alias in the cache and cost several times as much.
    constexpr std::size_t kSkew = 80;
    if (buffer.size() < kSkew + static_cast<std::size_t>(s->w) * static_cast<std::size_t>(s->h))
        buffer.assign(kSkew + static_cast<std::size_t>(s->w) * static_cast<std::size_t>(s->h), 0);
    std::uint32_t* const out = buffer.data() + kSkew;
    t = Clock::now();
    if (s->format->format == SDL_PIXELFORMAT_INDEX8) engine::expandIndexed(s, out, pitch);
    else std::memcpy(out, s->pixels, static_cast<std::size_t>(pitch) * static_cast<std::size_t>(s->h));
    f.expand = msSince(t);
    SDL_Texture*& tex = textures[{s->w, s->h}];
    if (!tex) tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, s->w, s->h);
    // Uploaded the fastest way the software renderer has: its pixels locked and copied row by
    // row (SDL_UpdateTexture takes several times as long here).
    t = Clock::now();
    void* pixels = nullptr;
    int texPitch = 0;
    if (SDL_LockTexture(tex, nullptr, &pixels, &texPitch) == 0) {
        for (int y = 0; y < s->h; ++y)
            std::memcpy(static_cast<char*>(pixels) + static_cast<std::ptrdiff_t>(y) * texPitch,
                        out + static_cast<std::size_t>(y) * static_cast<std::size_t>(s->w), static_cast<std::size_t>(pitch));
        SDL_UnlockTexture(tex);
    }
    f.upload = msSince(t);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
    t = Clock::now();
    SDL_RenderCopy(r, tex, nullptr, nullptr);
    SDL_RenderFlush(r);
    f.copy = msSince(t);
    SDL_FreeSurface(s);
    return f;
}

double meanOf(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s LIBRARY [--pages FIRST-LAST] [--no-back] [--first-visits N] [--walks N] [--display] "
                             "[--default-renderer] [--paced]\n",
                     argv[0]);
        return 2;
    }
    const fs::path library = argv[1];
    int first = 2, last = 854;
    bool back = true;
    int firstVisits = 100;
    int walks = 1;
    bool defaultRenderer = false, display = false, paced = false;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--pages" && i + 1 < argc) std::sscanf(argv[++i], "%d-%d", &first, &last);
        else if (a == "--no-back") back = false;
        else if (a == "--first-visits" && i + 1 < argc) firstVisits = std::atoi(argv[++i]);
        else if (a == "--walks" && i + 1 < argc) walks = std::max(1, std::atoi(argv[++i]));
        else if (a == "--display") display = true;
        else if (a == "--default-renderer") defaultRenderer = display = true;
        else if (a == "--paced") paced = true;
    }
    if (!fs::is_directory(library / "documents" / "images")) {
        std::fprintf(stderr, "page_walk: no %s/documents/images (make it with tools/make-library)\n", library.c_str());
        return 2;
    }
    if (!display) setenv("SDL_VIDEODRIVER", "dummy", 0);
    engine::pixelMemory::install();  // as the app does: the floor's buffers are reused, not fresh
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    // The documents folder: the library's content linked, settings of its own.
    const std::string docs = benchutil::makeTempDir("fablorin-page-walk");
    for (const auto& e : fs::directory_iterator(library / "documents"))
        if (e.path().filename() != "jsonDataFile.json") fs::create_symlink(fs::absolute(e.path()), docs + "/" + e.path().filename().string());

    // The floor of each first visit, measured just before it (under the same load), on a
    // software renderer over a window-format screen.
    std::vector<double> floors, copies;
    std::map<int, double> floorOfPage;
    std::vector<double> stepDecode, stepExpand, stepUpload;
    SDL_Surface* floorScreen = SDL_CreateRGBSurfaceWithFormat(0, 1280, 800, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* floorRenderer = SDL_CreateSoftwareRenderer(floorScreen);
    std::map<std::pair<int, int>, SDL_Texture*> floorTextures;
    std::vector<std::uint32_t> floorBuffer;
    auto measureFloor = [&](int n) {
        const Floor f = floorOf((library / "documents" / "images" / ("p" + std::to_string(n) + "_pagein.png")).string(),
                                floorRenderer, floorTextures, floorBuffer);
        if (f.total() <= 0) return;
        floors.push_back(f.total());
        copies.push_back(f.copy);
        floorOfPage[n] = f.total();
        stepDecode.push_back(f.decode);
        stepExpand.push_back(f.expand);
        stepUpload.push_back(f.upload);
    };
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
    o.softwareRenderer = !defaultRenderer;
    o.documentsDir = docs;
    o.resourceDir = FABLORIN_RESOURCE_DIR;
    double rssStart = 0, peak = 0, rssEnd = 0, peakWalk = 0;
    Stats prefetched, firstVisit, jumps;
    std::vector<double> firstVisitFloorRatios, jumpFloorRatios;
    struct Visit {
        double ratio, ms, change;  // over its floor; the entry and its page change
        int page, held;
        long faults;
        bool operator<(const Visit& o) const { return ratio < o.ratio; }
    };
    std::vector<Visit> visits;  // first visits, page by page
    std::vector<double> walkPeaks;
    std::vector<std::string> walkHeld;  // what the caches and the page records hold after each walk
    {
        engine::Runtime rt(o);
        fablorin::Hub hub(rt);
        fablorin::registerPageSide(hub);
        fablorin::installAutoTurn(hub);
        auto sounds = std::make_shared<fablorin::services::EngineSoundPlayer>(rt.audio());
        hub.services.soundPlayer = sounds;
        auto held = [&] {
            const struct mallinfo2 heap = mallinfo2();
            char line[300];
            std::snprintf(line, sizeof line,
                          "pixels %.0f MB (spares %.0f), sounds %.0f MB, %zu page records, %zu text layouts (%.0f KB); "
                          "C heap %.1f MB in use, %.1f MB free in it",
                          static_cast<double>(engine::PixelBudget::instance().heldBytes()) / (1 << 20),
                          static_cast<double>(engine::pixelMemory::spareBytes()) / (1 << 20),
                          static_cast<double>(sounds->heldBytes()) / (1 << 20), hub.handOver.size(),
                          engine::cachedLayoutCount(), static_cast<double>(engine::cachedLayoutBytes()) / 1024,
                          static_cast<double>(heap.uordblks) / (1 << 20), static_cast<double>(heap.fordblks) / (1 << 20));
            return std::string(line);
        };
        Walk walk{rt, hub, decodeOf, paced};
        // The first page is drawn (frames held for its decodes first) before the frames that settle it.
        auto drawnOnce = [&rt] {
            const long drawn = rt.framesDrawn();
            const auto t = Clock::now();
            while (rt.framesDrawn() == drawn && msSince(t) < 1000) rt.frame();
        };
        fablorin::cleanGo(hub, first, first);
        drawnOnce();
        Stats warm;
        walk.settle(warm);
        rss(rssStart, peak);

        const auto t = Clock::now();
        for (int n = first + 1; n <= last; ++n) walk.turn("next", prefetched);
        if (back)
            for (int n = last - 1; n >= first; --n) walk.turn("prev", prefetched);
        const double walkSeconds = msSince(t) / 1000;
        rss(rssEnd, peakWalk);

        // First visits: nothing prefetched, the page's pictures decoded as it is entered, and its
        // text laid out afresh.
        engine::ImageCache::instance().setPrefetching(false);
        engine::forgetLayouts();
        fablorin::cleanGo(hub, first, first);
        drawnOnce();
        walk.settle(warm);
        for (int n = first + 1; n <= std::min(last, first + firstVisits); ++n) {
            measureFloor(n);
            const double builtBefore = firstVisit.built;
            const int heldBefore = firstVisit.held;
            const long faultsBefore = firstVisit.faults;
            walk.turn("next", firstVisit);
            if (auto f = floorOfPage.find(hub.reading.curPage); f != floorOfPage.end()) {
                firstVisitFloorRatios.push_back(firstVisit.entries.back() / f->second);
                visits.push_back({firstVisitFloorRatios.back(), firstVisit.entries.back(), firstVisit.built - builtBefore,
                                  hub.reading.curPage, firstVisit.held - heldBefore,
                                  firstVisit.faults - faultsBefore});
            }
        }
        engine::ImageCache::instance().setPrefetching(true);
        // The floor's screen, textures and buffer go, and the peak is counted afresh from here.
        for (auto& [size, tex] : floorTextures) SDL_DestroyTexture(tex);
        SDL_DestroyRenderer(floorRenderer);
        SDL_FreeSurface(floorScreen);
        std::vector<std::uint32_t>().swap(floorBuffer);
        std::ofstream("/proc/self/clear_refs") << "5";

        // Jumps, as the driver makes them, in strides of seven pages: never to a neighbour.
        auto jump = [&](int n, Stats* s) {
            engine::ImageCache& cache = engine::ImageCache::instance();
            for (int i = 0; i < Walk::kLookFrames; ++i) rt.frame();
            cache.waitIdle();
            for (int i = 0; i < Walk::kLookFrames && cache.prefetchedWaiting(); ++i) rt.frame();
            const long drawn = rt.framesDrawn();
            const auto t = Clock::now();
            if (const int b = fablorin::bookOfPage(hub, n); b != 0 && b != hub.reading.shelveNum) fablorin::openBook(hub, b);
            fablorin::cleanGo(hub, n, n);
            Stats ignored;
            drawEntered(rt, s ? *s : ignored, drawn, t, Clock::now(), n, paced);
            if (!s) return;
            if (auto f = floorOfPage.find(n); f != floorOfPage.end()) jumpFloorRatios.push_back(s->entries.back() / f->second);
        };
        const int span = std::min(last, first + firstVisits) - first + 1;
        for (int k = 0; k < span; ++k) jump(first + (k * 7) % span, &jumps);

        // Further walks of every page, by turns and by jumps: memory must level off.
        double nowMb = 0, peakMb = 0;
        rss(nowMb, peakMb);
        walkPeaks.push_back(peakMb);
        walkHeld.push_back(held());
        std::ofstream("/proc/self/clear_refs") << "5";  // each walk's peak its own
        for (int w = 1; w < walks; ++w) {
            Stats ignored;
            fablorin::cleanGo(hub, first, first);
            for (int n = first + 1; n <= last; ++n) walk.turn("next", ignored);
            for (int n = first; n <= last; ++n) jump(n, nullptr);
            rss(nowMb, peakMb);
            walkPeaks.push_back(peakMb);
            walkHeld.push_back(held());
            std::ofstream("/proc/self/clear_refs") << "5";
        }
        std::printf("page_walk: pages %d-%d%s, %zu entries in %.1f s%s\n", first, last, back ? " and back" : "",
                    prefetched.entries.size(), walkSeconds, paced ? ", held frames paced" : "");
    }
    std::printf("page_walk: PNG decode of a page picture: mean %.2f ms (median %.2f)\n", decodeMean,
                benchutil::median(decodes));
    std::printf("page_walk: entry, prefetched neighbour: mean %.2f ms (median %.2f), ratio %.2f to one decode\n",
                prefetched.mean(), benchutil::median(prefetched.entries), prefetched.mean() / decodeMean);
    std::printf("page_walk: entry, first visit (%zu pages): mean %.2f ms (median %.2f), ratio %.2f to one decode\n",
                firstVisit.entries.size(), firstVisit.mean(), benchutil::median(firstVisit.entries),
                firstVisit.mean() / decodeMean);
    std::printf("page_walk: entry over one decode of that page's picture: mean %.2f, median %.2f (prefetched); "
                "mean %.2f, median %.2f (first visit)\n",
                meanOf(prefetched.ratios), benchutil::median(prefetched.ratios), meanOf(firstVisit.ratios),
                benchutil::median(firstVisit.ratios));
    auto split = [](const Stats& s) {
        const double n = static_cast<double>(std::max<std::size_t>(1, s.entries.size()));
        return std::make_pair(s.built / n, s.drawn / n);
    };
    auto perEntry = [](const Stats& s, double sum) { return sum / static_cast<double>(std::max<std::size_t>(1, s.entries.size())); };
    std::printf("page_walk: entry split into the page change and its first frame: %.2f + %.2f ms (prefetched), "
                "%.2f + %.2f ms (first visit)\n",
                split(prefetched).first, split(prefetched).second, split(firstVisit).first, split(firstVisit).second);
    std::printf("page_walk: jump split into the book and page change and its first frame: %.2f + %.2f ms\n",
                split(jumps).first, split(jumps).second);
    std::printf("page_walk: frames held before the first frame drawn, per entry: %.2f ms in %.1f frames (first visit), "
                "%.2f ms in %.1f frames (jump)\n",
                perEntry(firstVisit, firstVisit.heldMs), perEntry(firstVisit, firstVisit.held), perEntry(jumps, jumps.heldMs),
                perEntry(jumps, jumps.held));
    std::printf("page_walk: page faults of the loop's thread per entry: %.0f (prefetched), %.0f (first visit), %.0f (jump)\n",
                perEntry(prefetched, static_cast<double>(prefetched.faults)), perEntry(firstVisit, static_cast<double>(firstVisit.faults)),
                perEntry(jumps, static_cast<double>(jumps.faults)));
    std::printf("page_walk: longest frame of a turn: %.2f ms (prefetched), %.2f ms (first visit)\n",
                prefetched.longestFrame, firstVisit.longestFrame);
    for (const Stats* st : {&prefetched, &firstVisit, &jumps}) {
        std::vector<Stats::Slow> slow = st->slow;
        std::sort(slow.rbegin(), slow.rend());
        std::printf("page_walk: %zu frames over 16.7 ms (%s; %d frames held for decodes), slowest (page change + rest; "
                    "h held, f first drawn, s after it):",
                    slow.size(), st == &prefetched ? "prefetched" : st == &firstVisit ? "first visit" : "jumps", st->held);
        for (std::size_t i = 0; i < slow.size() && i < 8; ++i)
            std::printf(" p%d %.0f ms (%.1f + %.1f %c)", slow[i].page, slow[i].ms, slow[i].change, slow[i].ms - slow[i].change,
                        slow[i].kind);
        std::printf("\n");
    }
    std::printf("page_walk: first-visit floor (%zu pages): mean %.2f ms (median %.2f); medians of its steps: decode %.2f, "
                "expansion %.2f, upload %.2f, copy %.2f\n",
                floors.size(), meanOf(floors), benchutil::median(floors), benchutil::median(stepDecode),
                benchutil::median(stepExpand), benchutil::median(stepUpload), benchutil::median(copies));
    std::printf("page_walk: first visit over its floor: mean %.2f (of the means), median %.2f (page by page)\n",
                firstVisit.mean() / std::max(1e-9, meanOf(floors)), benchutil::median(firstVisitFloorRatios));
    std::sort(visits.rbegin(), visits.rend());
    std::printf("page_walk: slowest first visits over their floor (page: ratio, entry = page change + rest ms, held frames, page faults):");
    for (std::size_t i = 0; i < visits.size() && i < 8; ++i)
        std::printf(" p%d %.2f (%.2f = %.2f + %.2f, %d, %ld)", visits[i].page, visits[i].ratio, visits[i].ms, visits[i].change,
                    visits[i].ms - visits[i].change, visits[i].held, visits[i].faults);
    std::printf("\n");
    std::printf("page_walk: prefetched entry over its floor (one full-screen copy, median %.2f ms): median %.2f, mean %.2f\n",
                benchutil::median(copies), benchutil::median(prefetched.entries) / std::max(1e-9, benchutil::median(copies)),
                prefetched.mean() / std::max(1e-9, benchutil::median(copies)));
    std::printf("page_walk: jump (%zu pages): mean %.2f ms (median %.2f), over the first-visit floor: median %.2f; "
                "over a first visit by a turn: %.2f (means); longest %.2f ms\n",
                jumps.entries.size(), jumps.mean(), benchutil::median(jumps.entries), benchutil::median(jumpFloorRatios),
                jumps.mean() / std::max(1e-9, firstVisit.mean()), jumps.longestFrame);
    std::printf("page_walk: peak resident memory in each walk:");
    for (double p : walkPeaks) std::printf(" %.0f MB", p);
    std::printf("\n");
    for (std::size_t w = 0; w < walkHeld.size(); ++w) std::printf("page_walk: held after walk %zu: %s\n", w + 1, walkHeld[w].c_str());
    std::printf("page_walk: resident memory: %.0f MB after the first page, peak %.0f MB, %.0f MB at the end of the walk\n",
                rssStart, peakWalk, rssEnd);
    std::error_code ec;
    fs::remove_all(docs, ec);
    return 0;
}
