// Pictures by absolute path, shared by the renderer and image sizing.
//
// Sizes come from the file's header, without decoding. Decoding runs on
// worker threads: load() starts it, surface() and take() wait for it up to a
// given time. Every file passes the structural check (PictureCheck.h) before
// it reaches the decoder. A decode whose decoder works past the time limit (its thread's CPU
// time, so a busy machine does not count against it), or does no work at all for the much
// longer stalled limit (real time), is given up: its result thrown away and its worker
// replaced. A picture given up so is decoded again the next time it is needed, up to
// kMaxOverruns times in all.
//
// Decoded pictures are held within the pixel budget (PixelBudget.h), least
// recently used dropped first: palette pictures as 8-bit indices with their colour table
// (expanded only when their texture is filled), others as ARGB8888. take() hands a picture over and forgets it, so the
// renderer's texture is the only copy left; until the taker gives it back
// (release), prefetching leaves it alone. A prefetched picture no one asked
// for yet can be taken ahead (takePrefetched), so its texture (or, for one
// prefetched as a mask, its coverage) is made while the screen is still.
//
// A decoded picture's texture would be made in fresh memory unless a spare buffer fits it: with
// a software renderer (setTexturePages), the worker then makes its pages ready after the decode (pixelMemory::prepare), so the page faults
// are its, and they are handed over as the picture is taken. Between decodes, an idle worker keeps
// a spare of the last texture's size ready (keepPagesAhead), so that a page entered after another
// finds warm pages.
//
// A missing file is not remembered (content may be installed later); a
// refused or undecodable one is, and prints one line, as each give-up does. Every call
// is made on the event loop thread.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <utility>

#include "platform/PictureCheck.h"
#include "platform/PixelBudget.h"
#include "platform/Result.h"

struct SDL_Surface;

namespace engine {

class ImageCache : private PixelBudget::Holder {
public:
    static constexpr double kForever = std::numeric_limits<double>::infinity();
    static constexpr double kDefaultTimeLimitMs = 1000;       // the decoder's own work
    static constexpr double kDefaultStalledLimitMs = 30000;   // real time without any work
    static constexpr int kMaxOverruns = 3;  // give-ups of a picture before it is failed for good

    struct Picture {
        enum class State { Ready, Pending, Failed };
        State state = State::Failed;
        // When ready: ARGB8888, or from take() and takePrefetched() INDEX8 with the alpha in its palette.
        std::shared_ptr<SDL_Surface> surface;
        bool opaque = false;                   // no pixel with alpha below 255
        bool mask = false;                     // from takePrefetched(): prefetched as a mask
    };
    // Decodes checked file bytes; null (with a reason in error) when it cannot.
    using Decoder = std::function<SDL_Surface*(std::string_view bytes, std::string& error)>;

    static ImageCache& instance();
    ~ImageCache() override;
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    // The size in the file's header (a cheap check of its start).
    Result<PictureSize> header(const std::string& path);
    bool size(const std::string& path, int& w, int& h);

    // Starts decoding unless the picture is held (here or by a taker), on its way or failed. The
    // limit (the largest size wanted) holds for every later decode of the path.
    void load(const std::string& path, PictureLimit limit = {});
    // load() ahead of the decodes waiting to start (a large picture wanted with the next frame).
    void loadFirst(const std::string& path, PictureLimit limit = {});
    // load() for pictures wanted soon, when prefetching is on (it is by default); mask: the
    // picture is to be a mask, not a texture.
    void prefetch(const std::string& path, PictureLimit limit = {}, bool mask = false);
    void setPrefetching(bool on) { prefetching_ = on; }
    bool prefetching() const { return prefetching_; }

    // The decoded picture as ARGB8888, waiting up to waitMs for its decode
    // (started here when needed). Pending when it is not ready in time.
    Picture surface(const std::string& path, double waitMs = kForever);
    // The same in the form it is held in, and the cache lets go of it.
    Picture take(const std::string& path, double waitMs = kForever);
    // One decoded prefetched picture not asked for yet, taken; none (empty path) when there is none.
    std::pair<std::string, Picture> takePrefetched();
    // The taker of a picture no longer holds it.
    void release(const std::string& path);
    // Its decode is queued or running.
    bool decoding(const std::string& path);
    // Some prefetched picture is decoded and waits to be taken.
    bool prefetchedWaiting();
    // Decodes queued or running.
    bool busy();
    // Waits until no decode is queued or running, nor a spare being made ready (benchmarks and tests).
    void waitIdle();
    // Without collecting anything (tests): the texture pages made ready for decodes done and not
    // collected yet (at most a full-screen picture's worth), and the decodes ended so far.
    std::size_t texturePagesWaiting() const;
    std::uint64_t decodesEnded() const;

    void forget(const std::string& path);
    void clear();
    // Bumped whenever entries are dropped by forget or clear, so texture caches can follow.
    unsigned generation() const { return generation_; }

    std::size_t residentBytes() const { return resident_; }
    // Null restores the PNG decoder.
    void setDecoder(Decoder decoder);
    // The app's rule for a picture's variant (a high-density file in place of the plain one):
    // the file that images and prefetches of a path use. None: the path itself.
    using VariantRule = std::function<std::string(const std::string& path)>;
    void setVariantRule(VariantRule rule) { variantRule_ = std::move(rule); }
    std::string variant(const std::string& path) const { return variantRule_ ? variantRule_(path) : path; }
    // The decoder's CPU time a decode may take, and the real time it may go without any. kForever:
    // no decode is given up for it.
    void setTimeLimit(double ms, double stalledMs = kDefaultStalledLimitMs) {
        timeLimitMs_ = ms;
        stalledLimitMs_ = stalledMs;
    }
    // Pages for the textures of later decodes made ready (a renderer whose textures are SDL's memory).
    void setTexturePages(bool on) { texturePages_ = on; }
    // With texture pages on: once the spare buffer a texture of the last decoded size would take is
    // gone (a texture took it), an idle worker makes another ready, within the spares' limit, so
    // that the next page's texture does not wait for fresh pages. Cheap when nothing is wanted;
    // called by the renderer with the time a frame leaves.
    void keepPagesAhead();
    double timeLimit() const { return timeLimitMs_; }

    struct Pool;
    struct Job;

private:
    ImageCache();

    struct Entry {
        std::shared_ptr<Job> job;  // while decoding
        std::shared_ptr<SDL_Surface> surface;
        bool opaque = false;
        bool failed = false;
        bool prefetched = false;  // started by prefetch() and not asked for since
        bool mask = false;        // prefetched as a mask
        std::uint64_t used = 0;
        std::size_t bytes = 0;  // the picture's, and its texture's pages made ready
        struct Free {
            void operator()(void* p) const { std::free(p); }
        };
        std::unique_ptr<void, Free> pages;  // for its texture, handed over as it is taken
    };
    Entry* start(const std::string& path);
    void ahead(const std::shared_ptr<Job>& job);
    Picture wait(const std::string& path, double waitMs, bool hand);
    void collect(const std::string& keep = "");
    enum class Overrun { None, Work, Stalled };
    Overrun overrun(Job& job) const;
    void trim(const std::string& keep);
    std::size_t heldBytes() const override { return resident_; }
    std::optional<std::uint64_t> oldestStamp() const override;
    void dropOldest() override;
    std::unordered_map<std::string, Entry>::const_iterator oldest() const;
    void drop(std::unordered_map<std::string, Entry>::iterator it);

    std::shared_ptr<Pool> pool_;
    VariantRule variantRule_;
    std::unordered_map<std::string, Entry> entries_;
    std::map<std::string, Result<PictureSize>> headers_;
    std::unordered_map<std::string, PictureLimit> limits_;
    std::unordered_map<std::string, int> taken_;  // handed over and held by takers, by count
    Decoder decoder_;
    std::size_t resident_ = 0;
    std::string keep_;  // asked for now: not dropped by the trim that its decode brings
    double timeLimitMs_ = kDefaultTimeLimitMs;
    double stalledLimitMs_ = kDefaultStalledLimitMs;
    std::unordered_map<std::string, int> overruns_;  // give-ups by path
    std::uint64_t collected_ = 0;  // the pool's finished count at the last collect
    bool maybePrefetched_ = true;  // false: no decoded prefetched picture waits
    unsigned generation_ = 0;
    bool prefetching_ = true;
    bool texturePages_ = false;
};

bool fileExistsOnDisk(const std::string& path);

}  // namespace engine
