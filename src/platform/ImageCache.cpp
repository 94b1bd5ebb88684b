#include "platform/ImageCache.h"

#include <SDL.h>
#include <malloc.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/Log.h"
#include "platform/PixelMemory.h"
#include "platform/PngDecode.h"
#include "platform/ThreadWork.h"

namespace engine {

using Clock = std::chrono::steady_clock;

namespace {

constexpr int kWorkers = 3;
// Workers given up on (stuck in a decoder) before decoding stops altogether.
constexpr int kMaxAbandoned = 16;
constexpr std::size_t kHeaderBytes = 33;
// Texture pages made ready for decodes the loop has not collected yet: one full-screen
// picture. A loop busy for a while (a page built) would otherwise find a run of decodes done,
// each with its pages, before it trims any of them.
constexpr std::size_t kPagesWaitingBytes = 1280 * 800 * 4 + 4096;
// Decoded pictures not collected yet: past this, no worker starts another decode until the loop
// collects them (a wait for one picture collects as it waits).
constexpr std::size_t kResultsWaitingBytes = 1280 * 800 * 4;

SDL_Surface* decodePng(std::string_view bytes, std::string& error) { return decodePngPicture(bytes, error); }

bool readFile(const std::string& path, std::string& bytes, std::size_t limit = std::string::npos) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    if (limit == std::string::npos) {
        in.seekg(0, std::ios::end);
        const auto size = static_cast<std::streamoff>(in.tellg());
        if (size < 0) return false;
        bytes.resize(static_cast<std::size_t>(size));
        in.seekg(0);
    } else {
        bytes.resize(limit);
    }
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return true;
}

// A palette picture's colour key made the alpha of its palette entry, so the palette tells it all.
void keyIntoPalette(SDL_Surface* s) {
    Uint32 key = 0;
    if (!SDL_HasColorKey(s) || SDL_GetColorKey(s, &key) != 0) return;
    SDL_Palette* pal = s->format->palette;
    if (key < static_cast<Uint32>(pal->ncolors)) {
        SDL_Color c = pal->colors[key];
        c.a = 0;
        SDL_SetPaletteColors(pal, &c, static_cast<int>(key), 1);
    }
    SDL_SetColorKey(s, SDL_FALSE, 0);
}

// On a worker: read, check, decode, convert. Null with a reason on failure.
SDL_Surface* decodeFile(const std::string& path, PictureLimit limit, const ImageCache::Decoder& decoder,
                        std::string& error, bool& refused, bool& opaque) {
    std::string bytes;
    if (!readFile(path, bytes)) {
        error = "cannot read it";
        return nullptr;
    }
    auto checked = checkPicture(bytes, limit);
    if (!checked) {
        error = checked.error();
        refused = true;
        return nullptr;
    }
    SDL_Surface* raw = decoder(bytes, error);
    if (!raw) {
        if (error.empty()) error = "cannot decode it";
        return nullptr;
    }
    // Palette pictures stay indices: their colours are looked up as their texture is filled.
    if (raw->format->format == SDL_PIXELFORMAT_INDEX8 && raw->format->palette) {
        keyIntoPalette(raw);
        opaque = opaquePicture(raw);
        return raw;
    }
    SDL_Surface* s = raw;
    if (raw->format->format != SDL_PIXELFORMAT_ARGB8888) {
        s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(raw);
        if (!s) {
            error = std::string("cannot convert it: ") + SDL_GetError();
            return nullptr;
        }
    }
    opaque = opaquePicture(s);
    return s;
}

}  // namespace

struct ImageCache::Job {
    enum class State { Queued, Running, Done };
    std::string path;
    Decoder decoder;
    PictureLimit limit;
    State state = State::Queued;
    ThreadWork work;  // while running
    Overrun overran = Overrun::None;  // once over a limit, it stays so
    std::thread::id thread;
    bool cancelled = false;  // forgotten: the result is not wanted
    bool abandoned = false;  // given up: its worker is replaced
    SDL_Surface* result = nullptr;
    void* pages = nullptr;  // for its texture (pixelMemory::prepare)
    std::size_t pagesBytes = 0;  // asked for them: counted in the pool's pagesWaiting until collected
    std::size_t resultBytes = 0;  // the result's: counted in the pool's resultsWaiting until collected
    std::atomic<bool> texturePages{false};  // to be prepared
    bool opaque = false;
    bool refused = false;  // failed the structural check
    std::string error;
    ~Job() {
        if (result) SDL_FreeSurface(result);
        std::free(pages);
    }
};

// Shared with the workers, which may outlive the cache when one is stuck.
struct ImageCache::Pool {
    std::mutex m;
    std::condition_variable work, done;
    std::deque<std::shared_ptr<Job>> queue;
    std::vector<std::thread> workers;
    int running = 0;
    int abandoned = 0;
    std::uint64_t finished = 0;  // decodes ended so far
    std::size_t pagesWaiting = 0;  // texture pages of decodes done (or ending) and not collected
    std::size_t resultsWaiting = 0;  // decoded pictures not collected
    std::size_t lastTextureBytes = 0;  // the texture pages of the last decode that wanted them
    std::size_t stockBytes = 0;  // a spare of this size to be made ready by the next idle worker
    bool stocking = false;  // a worker makes it ready now
    bool throttled() const { return resultsWaiting >= kResultsWaitingBytes; }
    // After results were collected or dropped (the lock held): the workers held back by them go
    // on. Only then: a wake-up on every look would cost the loop a system call and wake every
    // idle worker for nothing.
    void resumeIfReleased(bool wasThrottled) {
        if (wasThrottled && !throttled() && !queue.empty()) work.notify_all();
    }
    bool stop = false;

    static void spawn(const std::shared_ptr<Pool>& self) {
        self->workers.emplace_back([self] { self->run(); });
    }

    void run() {
        const std::optional<clockid_t> cpuClock = ThreadWork::thisThreadsClock();
        std::unique_lock<std::mutex> lock(m);
        while (true) {
            work.wait(lock, [this] { return stop || (!queue.empty() && !throttled()) || stockBytes; });
            if (stop) return;
            if (queue.empty() || throttled()) {
                // No decode to start: the spare asked for (ImageCache::keepPagesAhead).
                const std::size_t bytes = std::exchange(stockBytes, 0);
                stocking = true;
                lock.unlock();
                pixelMemory::stock(bytes);
                lock.lock();
                stocking = false;
                done.notify_all();
                continue;
            }
            std::shared_ptr<Job> job = std::move(queue.front());
            queue.pop_front();
            if (job->cancelled) continue;
            job->state = Job::State::Running;
            job->work.begin(cpuClock);
            job->thread = std::this_thread::get_id();
            ++running;
            lock.unlock();
            std::string error;
            bool opaque = false, refused = false;
            SDL_Surface* s = decodeFile(job->path, job->limit, job->decoder, error, refused, opaque);
            // Its texture's pixels, four bytes a pixel, unless a spare buffer fits them or the
            // decodes not collected yet hold their share of pages already.
            const std::size_t want =
                s && job->texturePages ? static_cast<std::size_t>(s->w) * static_cast<std::size_t>(s->h) * 4 : 0;
            std::size_t reserved = 0;
            lock.lock();
            if (want >= pixelMemory::kMinBytes) lastTextureBytes = want;
            if (want && !job->cancelled && pagesWaiting + want <= kPagesWaitingBytes) pagesWaiting += reserved = want;
            lock.unlock();
            void* pages = reserved ? pixelMemory::prepare(want) : nullptr;
            lock.lock();
            if (reserved && (!pages || job->cancelled || job->abandoned)) {
                pagesWaiting -= std::exchange(reserved, 0);
                void* unwanted = std::exchange(pages, nullptr);
                lock.unlock();
                std::free(unwanted);
                lock.lock();
            }
            if (job->abandoned) {
                // Replaced while stuck: the result is thrown away and this worker ends.
                lock.unlock();
                if (s) SDL_FreeSurface(s);
                return;
            }
            --running;
            if (job->cancelled) {
                // Dropped while it ran: no entry collects it, so it counts in nothing waiting.
                job->state = Job::State::Done;
                ++finished;
                done.notify_all();
                lock.unlock();
                if (s) SDL_FreeSurface(s);
                lock.lock();
                continue;
            }
            job->result = s;
            job->resultBytes = s ? static_cast<std::size_t>(s->pitch) * static_cast<std::size_t>(s->h) : 0;
            resultsWaiting += job->resultBytes;
            job->pages = pages;
            job->pagesBytes = reserved;
            job->opaque = opaque;
            job->refused = refused;
            job->error = std::move(error);
            job->state = Job::State::Done;
            ++finished;
            done.notify_all();
        }
    }
};

ImageCache& ImageCache::instance() {
    static ImageCache cache;
    return cache;
}

ImageCache::ImageCache() : pool_(std::make_shared<Pool>()) {
    PixelBudget::instance().add(this);
    // Decoded pictures are large buffers made and freed all the time: a fixed
    // threshold keeps them mapped on their own and given back when freed
    // (glibc otherwise raises it after the first free, and the heap only grows).
    // SDL's own, a few are kept for reuse (PixelMemory.h).
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // SDL works out the CPU's features on first use, without a lock: asked on two threads at
    // once (a worker's first picture buffer, the loop's first text), it can leave MMX and SSE2
    // off for the whole run, and its plainer blitters and scalers round differently. Asked
    // here, on the loop's thread, before any worker starts.
    (void)SDL_SIMDGetAlignment();
}

ImageCache::~ImageCache() {
    PixelBudget::instance().remove(this);
    std::unique_lock<std::mutex> lock(pool_->m);
    pool_->stop = true;
    for (auto& job : pool_->queue) job->cancelled = true;
    pool_->queue.clear();
    pool_->work.notify_all();
    // A decode still running a moment later is left to itself, so the
    // process ends at once (a stuck decoder never returns).
    pool_->done.wait_for(lock, std::chrono::milliseconds(100), [this] { return pool_->running == 0; });
    const bool stuck = pool_->running > 0;
    std::vector<std::thread> workers = std::move(pool_->workers);
    lock.unlock();
    for (auto& t : workers) {
        if (stuck) t.detach();
        else t.join();
    }
}

Result<PictureSize> ImageCache::header(const std::string& path) {
    if (auto it = headers_.find(path); it != headers_.end()) return it->second;
    std::string bytes;
    if (!fileExistsOnDisk(path) || !readFile(path, bytes, kHeaderBytes)) return fail("no such file");
    auto checked = checkPictureHeader(bytes);
    if (!checked) logLine("image", "refused " + path + ": " + checked.error());
    headers_.emplace(path, checked);
    return checked;
}

bool ImageCache::size(const std::string& path, int& w, int& h) {
    auto s = header(path);
    if (!s) return false;
    w = s.value().width;
    h = s.value().height;
    return true;
}

ImageCache::Entry* ImageCache::start(const std::string& path) {
    collect(path);
    if (auto it = entries_.find(path); it != entries_.end()) {
        const Entry& e = it->second;
        if (e.job || e.surface || e.failed) return &it->second;  // else given up for time: decoded again
    }
    if (!fileExistsOnDisk(path)) return nullptr;
    Entry& e = entries_[path];
    if (auto h = headers_.find(path); h != headers_.end() && !h->second) {
        e.failed = true;  // reported when its header was read
        return &e;
    }
    std::lock_guard<std::mutex> lock(pool_->m);
    if (pool_->workers.empty() && pool_->abandoned == 0) {
        for (int i = 0; i < kWorkers; ++i) Pool::spawn(pool_);
    }
    if (pool_->workers.empty()) {
        e.failed = true;
        logLine("image", "cannot decode " + path + ": every decoder is stuck");
        return &e;
    }
    auto job = std::make_shared<Job>();
    job->path = path;
    job->decoder = decoder_ ? decoder_ : Decoder(decodePng);
    job->texturePages = texturePages_;
    if (auto l = limits_.find(path); l != limits_.end()) job->limit = l->second;
    pool_->queue.push_back(job);
    pool_->work.notify_one();
    e.job = std::move(job);
    return &e;
}

void ImageCache::load(const std::string& path, PictureLimit limit) {
    PictureLimit& kept = limits_.try_emplace(path).first->second;
    kept.width = std::max(kept.width, limit.width);
    kept.height = std::max(kept.height, limit.height);
    if (!taken_.count(path)) start(path);  // a taker's texture is drawn instead
}

void ImageCache::loadFirst(const std::string& path, PictureLimit limit) {
    load(path, limit);
    if (auto it = entries_.find(path); it != entries_.end() && it->second.job) {
        std::lock_guard<std::mutex> lock(pool_->m);
        ahead(it->second.job);
    }
}

// A queued job moved to the front of the queue (the pool's lock held).
void ImageCache::ahead(const std::shared_ptr<Job>& job) {
    if (job->state != Job::State::Queued) return;
    auto& q = pool_->queue;
    if (auto at = std::find(q.begin(), q.end(), job); at != q.end()) {
        q.erase(at);
        q.push_front(job);
    }
}

void ImageCache::prefetch(const std::string& plainPath, PictureLimit limit, bool mask) {
    const std::string path = variant(plainPath);  // the file an image of that path draws
    if (!prefetching_ || taken_.count(path)) return;
    const bool fresh = !entries_.count(path);
    load(path, limit);
    if (auto it = entries_.find(path); fresh && it != entries_.end() && !it->second.failed) {
        it->second.prefetched = true;
        it->second.mask = mask;
        if (mask && it->second.job) it->second.job->texturePages = false;
    }
}

std::pair<std::string, ImageCache::Picture> ImageCache::takePrefetched() {
    if (!prefetchedWaiting()) return {};
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        Entry& e = it->second;
        if (!e.prefetched || !e.surface) continue;
        std::pair<std::string, Picture> out{it->first, {Picture::State::Ready, e.surface, e.opaque, e.mask}};
        ++taken_[it->first];
        if (!e.mask) pixelMemory::handOver(e.pages.release());
        drop(it);
        return out;
    }
    return {};
}

bool ImageCache::decoding(const std::string& path) {
    collect();
    const auto it = entries_.find(path);
    return it != entries_.end() && it->second.job != nullptr;
}

bool ImageCache::prefetchedWaiting() {
    collect();
    if (!maybePrefetched_) return false;
    maybePrefetched_ =
        std::any_of(entries_.begin(), entries_.end(), [](const auto& e) { return e.second.prefetched && e.second.surface; });
    return maybePrefetched_;
}

void ImageCache::release(const std::string& path) {
    auto it = taken_.find(path);
    if (it != taken_.end() && --it->second <= 0) taken_.erase(it);
}

// The pool's lock held, the job running.
ImageCache::Overrun ImageCache::overrun(Job& j) const {
    if (j.overran != Overrun::None) return j.overran;
    const auto now = Clock::now();
    if (j.work.look(now) > timeLimitMs_) j.overran = Overrun::Work;
    else if (ThreadWork::msBetween(j.work.progressed(), now) > stalledLimitMs_) j.overran = Overrun::Stalled;
    return j.overran;
}

void ImageCache::collect(const std::string& keep) {
    std::vector<std::string> lines;
    bool finished = false;
    {
        std::lock_guard<std::mutex> lock(pool_->m);
        // No decode ended, runs or waits since the last look: no entry's job has news.
        if (pool_->finished == collected_ && pool_->running == 0 && pool_->queue.empty()) return;
        collected_ = pool_->finished;
        const bool wasThrottled = pool_->throttled();
        for (auto& [path, e] : entries_) {
            if (!e.job) continue;
            Job& j = *e.job;
            if (j.state == Job::State::Done) {
                if (j.result) {
                    e.surface.reset(j.result, SDL_FreeSurface);
                    j.result = nullptr;
                    e.opaque = j.opaque;
                    e.bytes = static_cast<std::size_t>(e.surface->pitch) * static_cast<std::size_t>(e.surface->h);
                    if (j.pages) {
                        e.bytes += malloc_usable_size(j.pages);
                        e.pages.reset(std::exchange(j.pages, nullptr));
                    }
                    pool_->pagesWaiting -= std::exchange(j.pagesBytes, 0);
                    pool_->resultsWaiting -= std::exchange(j.resultBytes, 0);
                    resident_ += e.bytes;
                    e.used = PixelBudget::instance().stamp();
                    finished = true;
                    maybePrefetched_ = maybePrefetched_ || e.prefetched;
                } else {
                    e.failed = true;
                    lines.push_back((j.refused ? "refused " : "cannot decode ") + path + ": " + j.error);
                }
                e.job.reset();
            } else if (Overrun why = j.state == Job::State::Running ? overrun(j) : Overrun::None; why != Overrun::None) {
                j.abandoned = true;
                --pool_->running;
                ++pool_->abandoned;
                auto& ws = pool_->workers;
                auto t = std::find_if(ws.begin(), ws.end(), [&j](const std::thread& w) { return w.get_id() == j.thread; });
                if (t != ws.end()) {
                    t->detach();
                    ws.erase(t);
                }
                if (pool_->abandoned <= kMaxAbandoned) Pool::spawn(pool_);
                e.job.reset();  // decoded again when next needed, unless given up too often
                e.failed = ++overruns_[path] >= kMaxOverruns;
                const bool work = why == Overrun::Work;
                lines.push_back("gave up decoding " + path + " after " + std::to_string(std::lround(work ? timeLimitMs_ : stalledLimitMs_)) +
                                (work ? " ms of decoding" : " ms without progress") + (e.failed ? ", not tried again" : ""));
            } else if (j.state == Job::State::Queued && pool_->workers.empty()) {
                j.cancelled = true;
                e.failed = true;
                e.job.reset();
                lines.push_back("cannot decode " + path + ": every decoder is stuck");
            }
        }
        std::erase_if(pool_->queue, [](const std::shared_ptr<Job>& j) { return j->cancelled; });
        pool_->resumeIfReleased(wasThrottled);
    }
    for (const auto& l : lines) logLine("image", l);
    if (finished) trim(keep);
}

void ImageCache::trim(const std::string& keep) {
    keep_ = keep;
    PixelBudget::instance().trim();
    keep_.clear();
}

std::unordered_map<std::string, ImageCache::Entry>::const_iterator ImageCache::oldest() const {
    auto oldest = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (!it->second.surface || it->first == keep_) continue;
        if (oldest == entries_.end() || it->second.used < oldest->second.used) oldest = it;
    }
    return oldest;
}

std::optional<std::uint64_t> ImageCache::oldestStamp() const {
    const auto it = oldest();
    if (it == entries_.end()) return std::nullopt;
    return it->second.used;
}

void ImageCache::dropOldest() {
    if (const auto it = oldest(); it != entries_.end()) drop(entries_.find(it->first));
}

void ImageCache::drop(std::unordered_map<std::string, Entry>::iterator it) {
    Entry& e = it->second;
    resident_ -= e.bytes;
    void* pages = nullptr;
    SDL_Surface* result = nullptr;
    if (e.job) {
        std::lock_guard<std::mutex> lock(pool_->m);
        e.job->cancelled = true;
        pages = std::exchange(e.job->pages, nullptr);
        result = std::exchange(e.job->result, nullptr);
        const bool wasThrottled = pool_->throttled();
        pool_->pagesWaiting -= std::exchange(e.job->pagesBytes, 0);
        pool_->resultsWaiting -= std::exchange(e.job->resultBytes, 0);
        pool_->resumeIfReleased(wasThrottled);
    }
    std::free(pages);
    if (result) SDL_FreeSurface(result);
    entries_.erase(it);
}

ImageCache::Picture ImageCache::wait(const std::string& path, double waitMs, bool hand) {
    Entry* e = start(path);
    if (!e) return {};
    if (std::shared_ptr<Job> job = e->job) {
        const bool bounded = waitMs < kForever;
        const auto deadline =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(bounded ? waitMs : 0));
        std::unique_lock<std::mutex> lock(pool_->m);
        ahead(job);  // wanted now: ahead of the prefetches
        while (job->state != Job::State::Done) {
            const auto now = Clock::now();
            if (job->state == Job::State::Running && (job->abandoned || overrun(*job) != Overrun::None)) break;
            if (job->state == Job::State::Queued && pool_->workers.empty()) break;
            if (bounded && now >= deadline) return {Picture::State::Pending, nullptr, false};
            auto wake = now + std::chrono::milliseconds(50);  // looks again at the limits and the workers
            if (bounded) wake = std::min(wake, deadline);
            if (pool_->throttled() && job->state == Job::State::Queued) {
                // The workers wait for the decodes done to be collected.
                lock.unlock();
                collect(path);
                lock.lock();
                if (!pool_->throttled() || job->state != Job::State::Queued) continue;
            }
            pool_->done.wait_until(lock, wake);
        }
        lock.unlock();
        collect(path);
    }
    auto it = entries_.find(path);
    if (it == entries_.end() || it->second.failed || !it->second.surface) return {};
    Picture p{Picture::State::Ready, it->second.surface, it->second.opaque};
    it->second.used = PixelBudget::instance().stamp();
    it->second.prefetched = false;
    if (hand) {
        ++taken_[path];
        pixelMemory::handOver(it->second.pages.release());
        drop(it);
    } else if (p.surface->format->format == SDL_PIXELFORMAT_INDEX8) {
        // Looked at, not taken: its colours, the indices kept.
        SDL_Surface* argb = expandedCopy(p.surface.get());
        if (!argb) return {};
        p.surface.reset(argb, SDL_FreeSurface);
    }
    return p;
}

ImageCache::Picture ImageCache::surface(const std::string& path, double waitMs) { return wait(path, waitMs, false); }

ImageCache::Picture ImageCache::take(const std::string& path, double waitMs) { return wait(path, waitMs, true); }

bool ImageCache::busy() {
    collect();
    std::lock_guard<std::mutex> lock(pool_->m);
    // A decode that ended after collect() looked is busy until it is collected.
    return !pool_->queue.empty() || pool_->running > 0 || pool_->finished != collected_;
}

void ImageCache::keepPagesAhead() {
    if (!texturePages_) return;
    std::size_t bytes = 0;
    {
        std::lock_guard<std::mutex> lock(pool_->m);
        if (pool_->stockBytes || pool_->stocking || pool_->workers.empty()) return;
        bytes = pool_->lastTextureBytes;
    }
    if (!bytes || !pixelMemory::stockWanted(bytes)) return;
    std::lock_guard<std::mutex> lock(pool_->m);
    pool_->stockBytes = bytes;
    pool_->work.notify_one();
}

std::size_t ImageCache::texturePagesWaiting() const {
    std::lock_guard<std::mutex> lock(pool_->m);
    return pool_->pagesWaiting;
}

std::uint64_t ImageCache::decodesEnded() const {
    std::lock_guard<std::mutex> lock(pool_->m);
    return pool_->finished;
}

void ImageCache::waitIdle() {
    while (busy()) {
        // Woken by a decode's end, or to look at the limits again.
        std::unique_lock<std::mutex> lock(pool_->m);
        pool_->done.wait_for(lock, std::chrono::milliseconds(10), [this] { return pool_->finished != collected_; });
    }
    // And a spare asked for, made ready.
    std::unique_lock<std::mutex> lock(pool_->m);
    pool_->done.wait(lock, [this] { return (!pool_->stockBytes || pool_->workers.empty()) && !pool_->stocking; });
}

void ImageCache::forget(const std::string& path) {
    headers_.erase(path);
    overruns_.erase(path);
    limits_.erase(path);
    taken_.erase(path);
    if (auto it = entries_.find(path); it != entries_.end()) drop(it);
    ++generation_;
}

void ImageCache::clear() {
    headers_.clear();
    overruns_.clear();
    limits_.clear();
    taken_.clear();
    while (!entries_.empty()) drop(entries_.begin());
    ++generation_;
}

void ImageCache::setDecoder(Decoder decoder) { decoder_ = std::move(decoder); }

bool fileExistsOnDisk(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace engine
