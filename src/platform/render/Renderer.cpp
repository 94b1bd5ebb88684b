#include "platform/render/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/ImageCache.h"
#include "platform/Log.h"
#include "platform/PixelBudget.h"
#include "platform/Particles.h"
#include "platform/PngDecode.h"
#include "platform/render/Filters.h"
#include "platform/render/Fonts.h"
#include "platform/render/RowBands.h"
#include "platform/render/ShapeRaster.h"
#include "platform/render/Stretch.h"
#include "platform/render/TriangleFill.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr long kEvictAfterDraws = 600;  // about ten seconds of frames

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

SDL_Color toSdl(const Color& c, float alpha) {
    auto b = [](float v) { return static_cast<Uint8>(clamp01(v) * 255.0f + 0.5f); };
    return {b(c.r), b(c.g), b(c.b), b(c.a * alpha)};
}



bool axisAligned(const Affine& m) { return std::fabs(m.b) < 1e-5f && std::fabs(m.c) < 1e-5f; }

// Segments for a full turn at a device radius: about 3 px each.
int circleSegments(float deviceRadius) {
    return std::clamp(static_cast<int>(std::ceil(deviceRadius * 2 * kPi / 3.0f)), 8, 128);
}

// One convex clip polygon in device coordinates.
struct ClipPoly {
    std::vector<SDL_FPoint> pts;
    float sign = 1;
    bool inside(const SDL_FPoint& a, const SDL_FPoint& b, const SDL_FPoint& p) const {
        return ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) * sign >= 0;
    }
};

SDL_Vertex lerpVertex(const SDL_Vertex& a, const SDL_Vertex& b, float t) {
    auto c = [t](Uint8 x, Uint8 y) {
        return static_cast<Uint8>(std::lround(static_cast<float>(x) + (static_cast<float>(y) - static_cast<float>(x)) * t));
    };
    return {{a.position.x + (b.position.x - a.position.x) * t, a.position.y + (b.position.y - a.position.y) * t},
            {c(a.color.r, b.color.r), c(a.color.g, b.color.g), c(a.color.b, b.color.b), c(a.color.a, b.color.a)},
            {a.tex_coord.x + (b.tex_coord.x - a.tex_coord.x) * t, a.tex_coord.y + (b.tex_coord.y - a.tex_coord.y) * t}};
}

// Sutherland-Hodgman: clips the polygon in place against one convex polygon.
void clipAgainst(std::vector<SDL_Vertex>& poly, const ClipPoly& clip, std::vector<SDL_Vertex>& scratch) {
    const std::size_t n = clip.pts.size();
    for (std::size_t e = 0; e < n && !poly.empty(); ++e) {
        const SDL_FPoint& a = clip.pts[e];
        const SDL_FPoint& b = clip.pts[(e + 1) % n];
        scratch.clear();
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const SDL_Vertex& p = poly[i];
            const SDL_Vertex& q = poly[(i + 1) % poly.size()];
            const bool pin = clip.inside(a, b, p.position), qin = clip.inside(a, b, q.position);
            if (pin) scratch.push_back(p);
            if (pin != qin) {
                const float dp = (b.x - a.x) * (p.position.y - a.y) - (b.y - a.y) * (p.position.x - a.x);
                const float dq = (b.x - a.x) * (q.position.y - a.y) - (b.y - a.y) * (q.position.x - a.x);
                const float t = dp / (dp - dq);
                scratch.push_back(lerpVertex(p, q, t));
            }
        }
        poly.swap(scratch);
    }
}

SDL_Rect intersect(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect out{0, 0, 0, 0};
    if (!SDL_IntersectRect(&a, &b, &out)) return {0, 0, 0, 0};
    return out;
}

struct CachedTexture {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
    bool opaque = false;  // no pixel with alpha below 255: may be copied unblended
    bool taken = false;   // its picture was handed over by the image cache
    long used = 0;        // the frame that drew it last
    std::uint64_t stamp = 0;  // the pixel budget's clock then
};

bool surfaceOpaque(SDL_Surface* s) {
    if (!s->format->Amask) return true;
    if (s->format->BytesPerPixel != 4) return false;
    SDL_LockSurface(s);
    bool opaque = true;
    for (int y = 0; y < s->h && opaque; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] & s->format->Amask) != s->format->Amask) {
                opaque = false;
                break;
            }
    }
    SDL_UnlockSurface(s);
    return opaque;
}

// A masked group's picture: drawn into target, masked on the CPU into
// stream. It is made again only when its state digest changes.
struct Layer {
    SDL_Texture* target = nullptr;
    SDL_Texture* stream = nullptr;
    int w = 0, h = 0;
    std::uint64_t state = 0;
    bool filled = false;
    long used = 0;
    std::uint64_t stamp = 0;
};

// The box of a shape on screen: local box (grown by a margin), corner quad and device transform.
struct Placement {
    Affine D;
    Bounds inner, box;
    Vec2 q[4];
    bool distorted = false;

    Placement(const Shape& s, const Affine& device, float grow = 0) : D(device), inner(s.localBox()) {
        box = {inner.xMin - grow, inner.yMin - grow, inner.xMax + grow, inner.yMax + grow};
        s.quad(q);
        distorted = !s.path.isZero();
    }
    // Box coordinates (0..1) to device; the corner offsets bend the inner box.
    Vec2 at(float u, float v) const {
        const Vec2 local{box.xMin + u * box.width(), box.yMin + v * box.height()};
        if (!distorted) return D.apply(local);
        const float iu = inner.width() != 0 ? (local.x - inner.xMin) / inner.width() : 0;
        const float iv = inner.height() != 0 ? (local.y - inner.yMin) / inner.height() : 0;
        const Vec2 p{(1 - iu) * (1 - iv) * q[0].x + (1 - iu) * iv * q[1].x + iu * iv * q[2].x + iu * (1 - iv) * q[3].x,
                     (1 - iu) * (1 - iv) * q[0].y + (1 - iu) * iv * q[1].y + iu * iv * q[2].y + iu * (1 - iv) * q[3].y};
        return D.apply(p);
    }
};

// A quad's corners (clockwise from its top left) as two triangles.
const std::vector<int> kQuadHalves = {0, 1, 2, 0, 2, 3};

// Below this many pixels a CPU fill is drawn on one thread: handing out its bands costs more.
constexpr long long kMinBandedPixels = 32 * 1024;
// A see-through picture blended over opaque pictures drawn with it goes over each stretch of this
// many rows right after they are copied, while the screen's rows are still in the cache.
constexpr int kBlendRows = 16;

// Device pixels per local unit along the two local axes.
float axisScale(const Affine& D) { return std::max(std::hypot(D.a, D.b), std::hypot(D.c, D.d)); }

}  // namespace

struct Renderer::Impl final : PixelBudget::Holder {
    SDL_Renderer* r = nullptr;
    float sx = 1, sy = 1;
    long drawNo = 0;
    bool drawing = false;
    unsigned imageGeneration = ImageCache::instance().generation();  // textures made before the first draw stay
    bool software = false;
    // Opaque pictures' texture format: the window's own where the renderer takes it.
    Uint32 opaqueFormat = SDL_PIXELFORMAT_ARGB8888;
    SDL_BlendMode screenMode = SDL_BLENDMODE_ADD;

    std::unordered_map<std::string, CachedTexture> images;
    // Picture textures let go of, filled again by the next pictures of their size (two: a page
    // entered by a jump makes its own and the reveal's in one frame).
    std::vector<CachedTexture> spares;
    static constexpr std::size_t kSpares = 2, kSpareMinBytes = 512u << 10;
    std::size_t imageBytes = 0;
    double decodeWaitMs = Renderer::kDefaultDecodeWaitMs;
    double drawWaitMs = 0;  // this draw's: none for a frame that may be held
    Renderer::Clock clock = [] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
    double drawStart = 0;  // by clock
    std::unordered_map<std::string, CachedTexture> texts;
    std::size_t textBytes = 0;
    std::unordered_map<std::string, CachedTexture> shapes;
    std::size_t shapeBytes = 0, layerBytes = 0;
    std::unordered_map<std::string, MaskCoverage> masks;
    std::vector<std::string> heldMasks;  // masks made ahead, which the image cache holds taken
    std::unordered_map<std::uint64_t, Layer> layers;  // by masked group
    std::set<std::string> reported;

    // The current target: device origin, size and clipping (device coordinates).
    float ox = 0, oy = 0;
    int tw = 0, th = 0;
    std::optional<SDL_Rect> clip;
    std::vector<ClipPoly> polys;

    // Objects under one that covers the whole target opaquely are not drawn:
    // a first pass finds the last such leaf, the drawing pass starts there.
    // Leaves are numbered back to front; a masked group drawn through a
    // layer counts as one leaf and what is inside it is not numbered.
    bool waiting = false;  // this frame lacks pictures still being decoded
    // Frames are held for pictures still being decoded from the first held one on, for up to
    // kHoldMs; while one may be held, decodes are not waited for, and the pictures the cover
    // pass meets without a texture are noted.
    std::optional<double> heldSince;
    bool holding = false;
    // A frame that may be held makes picture textures for heldShareMs of its time, one at least;
    // the rest wait for the frames after it.
    double heldShareMs = Renderer::kDefaultHeldShareMs;
    int madeHolding = 0;
    std::vector<std::string> awaited;  // pictures the held frame lacks: work ahead waits for them
    std::vector<std::pair<long, const Image*>> untextured;  // by leaf number
    bool findingCover = false;
    bool numbering = true;
    long leafNo = 0, coverNo = 0, stripNo = 0;
    long lastPicture = 0;  // the last leaf that is a picture: none after it is held for the screen
    // A later leaf that covers a strip along a whole side of the target (a page revealed
    // through a window) clips the leaves before it to the rest, outsideStrip.
    SDL_Rect outsideStrip{0, 0, 0, 0};
    // Leaves placed to cover their clip (the target or part of it), with the picture whose
    // opacity decides.
    struct Candidate {
        long leaf;
        const Image* image;
        SDL_Rect covered;
    };
    std::vector<Candidate> candidates;

    std::vector<SDL_Vertex> verts, outVerts, poly, scratch;
    std::vector<int> idx, outIdx;
    std::vector<std::uint32_t> pixels;
    std::vector<std::uint8_t> coverage;  // one row of a mask
    // Triangles filled on the CPU (software renderer), in place in this texture.
    SDL_Texture* fillTexture = nullptr;
    int fillW = 0, fillH = 0;
    // The surface a software renderer was made for, and the last one checked to be its target.
    SDL_Surface* givenSurface = nullptr;
    // Opaque pictures' triangles to be copied into the screen's pixels, the first deferredCount.
    struct Deferred {
        std::vector<SDL_Vertex> v;
        std::vector<int> ix;
        Texels tex;
        SDL_Rect area;
        SDL_Surface* screen;
        SDL_Rect drawn;  // the part drawn already, before something drawn over it there
        bool unscaled;   // the texels copied as they are, the first at the area's top left
    };
    std::vector<Deferred> deferred;
    std::size_t deferredCount = 0;
    std::vector<OpaqueTriangles> frontmost;
    // A see-through picture's texels to be blended at their size into the screen's pixels at box,
    // over the first under pictures held: drawn at the next flush, only where the pictures held
    // after it leave it to be seen.
    struct HeldBlend {
        Texels tex;
        SDL_Rect box;
        SDL_Surface* screen;
        std::size_t under;
    };
    std::optional<HeldBlend> heldBlend;
    RowBands bands;  // large CPU fills into the screen, by rows on several threads
    SDL_Surface* probed = nullptr;
    int probedW = 0, probedH = 0;
    bool probedOk = false;
    std::optional<std::pair<Uint32, bool>> blendProbed;  // a screen format, and whether blendsAsSdl

    Impl() { PixelBudget::instance().add(this); }
    ~Impl() override {
        PixelBudget::instance().remove(this);
        clearAll();
    }

    void clearAll() {
        while (!images.empty()) dropImage(images.begin());
        dropSpares(std::numeric_limits<long>::max());
        while (!texts.empty()) drop(texts, texts.begin(), textBytes);
        while (!shapes.empty()) drop(shapes, shapes.begin(), shapeBytes);
        clearMasks();
        while (!layers.empty()) dropLayer(layers.begin());
        if (fillTexture) SDL_DestroyTexture(fillTexture);
        fillTexture = nullptr;
        fillW = fillH = 0;
    }

    static std::size_t layerBytesOf(const Layer& l) {
        return static_cast<std::size_t>(l.w) * static_cast<std::size_t>(l.h) * 4 * ((l.target ? 1 : 0) + (l.stream ? 1 : 0));
    }
    void destroyLayer(Layer& l) {
        layerBytes -= layerBytesOf(l);
        if (l.target) SDL_DestroyTexture(l.target);
        if (l.stream) SDL_DestroyTexture(l.stream);
        l.target = l.stream = nullptr;
    }
    void dropLayer(std::unordered_map<std::uint64_t, Layer>::iterator it) {
        destroyLayer(it->second);
        layers.erase(it);
    }

    // ---- The pixel budget's view: every texture and layer, those of the frame on screen kept ----

    // Drawn in the frame on screen (or, while a frame is drawn, in it).
    bool onScreen(long used) const { return used >= (drawing ? drawNo - 1 : drawNo); }
    void use(CachedTexture& t) {
        t.used = drawNo;
        t.stamp = PixelBudget::instance().stamp();
    }

    std::size_t spareBytes() const {
        std::size_t n = 0;
        for (const CachedTexture& t : spares) n += textureBytes(t);
        return n;
    }
    std::size_t heldBytes() const override { return imageBytes + textBytes + shapeBytes + layerBytes + spareBytes(); }
    static bool held(const CachedTexture& t) { return t.tex != nullptr; }  // a failed one stays, not made again
    static bool held(const Layer& l) { return l.target || l.stream; }

    // The least recently used texture or layer of a map that may go; end when none may.
    template <class Map>
    auto oldestIn(Map& cache) const {
        auto oldest = cache.end();
        for (auto it = cache.begin(); it != cache.end(); ++it)
            if (held(it->second) && !onScreen(it->second.used) &&
                (oldest == cache.end() || it->second.stamp < oldest->second.stamp))
                oldest = it;
        return oldest;
    }
    // Which map holds the oldest entry that may go (0 images, 1 texts, 2 shapes, 3 layers, 4 the
    // spare textures, oldest first; -1 none), and its stamp.
    std::pair<int, std::uint64_t> oldestEntry() const {
        std::pair<int, std::uint64_t> found{-1, 0};
        auto consider = [&](int kind, const auto& cache) {
            auto it = oldestIn(cache);
            if (it != cache.end() && (found.first < 0 || it->second.stamp < found.second)) found = {kind, it->second.stamp};
        };
        consider(0, images);
        consider(1, texts);
        consider(2, shapes);
        consider(3, layers);
        if (!spares.empty() && (found.first < 0 || spares.front().stamp < found.second)) found = {4, spares.front().stamp};
        return found;
    }
    std::optional<std::uint64_t> oldestStamp() const override {
        const auto [kind, stamp] = oldestEntry();
        if (kind < 0) return std::nullopt;
        return stamp;
    }
    void dropOldest() override {
        switch (oldestEntry().first) {
            case 0: dropImage(oldestIn(images)); break;
            case 1: drop(texts, oldestIn(texts), textBytes); break;
            case 2: drop(shapes, oldestIn(shapes), shapeBytes); break;
            case 3: dropLayer(oldestIn(layers)); break;
            case 4:
                SDL_DestroyTexture(spares.front().tex);
                spares.erase(spares.begin());
                break;
            default: break;
        }
    }

    void reportOnce(const std::string& key, const std::string& message) {
        if (reported.insert(key).second) logLine("render", message);
    }

    Affine device(const Affine& m) const { return Affine::scale(sx, sy) * m; }

    SDL_BlendMode sdlBlend(BlendMode m) const {
        switch (m) {
            case BlendMode::Normal: return SDL_BLENDMODE_BLEND;
            case BlendMode::Multiply: return SDL_BLENDMODE_MUL;
            case BlendMode::Add: return SDL_BLENDMODE_ADD;
            case BlendMode::Screen: return screenMode;
        }
        return SDL_BLENDMODE_BLEND;
    }

    void setTextureBlend(SDL_Texture* t, BlendMode m) {
        if (SDL_SetTextureBlendMode(t, sdlBlend(m)) != 0) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    }
    void setDrawBlend(BlendMode m) {
        if (SDL_SetRenderDrawBlendMode(r, sdlBlend(m)) != 0) SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    }

    // ---- Target and clipping ----

    SDL_Rect targetRect() const { return {static_cast<int>(ox), static_cast<int>(oy), tw, th}; }

    void applyClip() {
        if (!clip) {
            SDL_RenderSetClipRect(r, nullptr);
            return;
        }
        SDL_Rect local{clip->x - static_cast<int>(ox), clip->y - static_cast<int>(oy), clip->w, clip->h};
        if (local.w <= 0 || local.h <= 0) local = {-2, -2, 1, 1};  // nothing visible
        SDL_RenderSetClipRect(r, &local);
    }

    // ---- Geometry submission ----

    void vertex(Vec2 p, SDL_Color c, float u = 0, float v = 0) { verts.push_back({{p.x, p.y}, c, {u, v}}); }
    void tri(int a, int b, int c) {
        idx.push_back(a);
        idx.push_back(b);
        idx.push_back(c);
    }

    // The visible part of the target: its size within the clip (target coordinates).
    SDL_Rect visibleArea() const {
        SDL_Rect area{0, 0, tw, th};
        if (clip) {
            const SDL_Rect local{clip->x - static_cast<int>(ox), clip->y - static_cast<int>(oy), clip->w, clip->h};
            area = intersect(area, local);
        }
        return area;
    }

    // The pixels of a streaming picture texture of the software renderer (ARGB8888, or the
    // opaque format), which locks onto the texture's own pixels; none otherwise. The caller unlocks.
    std::optional<Texels> lockedTexels(SDL_Texture* tex) {
        Uint32 format = 0;
        int access = 0, w = 0, h = 0;
        if (!software || SDL_QueryTexture(tex, &format, &access, &w, &h) != 0 ||
            (format != SDL_PIXELFORMAT_ARGB8888 && format != opaqueFormat) || access != SDL_TEXTUREACCESS_STREAMING)
            return std::nullopt;
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(tex, nullptr, &pixels, &pitch) != 0) return std::nullopt;
        return Texels{static_cast<const std::uint32_t*>(pixels), w, h, pitch / 4, !SDL_ISPIXELFORMAT_ALPHA(format)};
    }

    // draw(first, end) over rows [first, end) of a CPU fill of about size pixels: in bands on
    // several threads when it is large.
    template <class Draw>
    void inBands(int first, int end, long long size, Draw draw) {
        if (size < kMinBandedPixels) return draw(first, end);
        bands.run(first, end, draw);
    }

    // Holds opaque triangles for the screen's pixels until something else is drawn: what later
    // opaque pictures cover is not drawn.
    void defer(const std::vector<SDL_Vertex>& v, const std::vector<int>& ix, const Texels& tex, const SDL_Rect& area,
               SDL_Surface* screen, bool unscaled = false) {
        if (deferredCount == deferred.size()) deferred.emplace_back();
        Deferred& d = deferred[deferredCount++];
        d.v = v;
        d.ix = ix;
        d.tex = tex;
        d.area = area;
        d.screen = screen;
        d.drawn = {0, 0, 0, 0};
        d.unscaled = unscaled;
    }

    // Draws the opaque pictures held for the screen, after what SDL has queued before them; with
    // within (target pixels), only their part there, once: the rest stays held, to be hidden by
    // later ones. Past the last picture none can: all is drawn at once (whole rows copy faster
    // than a column first and the rest after it). A blend held goes first.
    void flushDeferred(const SDL_Rect* within = nullptr) {
        if (heldBlend) releaseBlend();
        if (deferredCount == 0) return;
        if (pastLastPicture()) within = nullptr;
        const bool part = within && noneDrawn();
        drawDeferred(deferredCount, part ? within : nullptr);
        if (!part) deferredCount = 0;
    }
    // No picture is drawn after this leaf: nothing can cover what is drawn now.
    bool pastLastPicture() const { return numbering && leafNo >= lastPicture; }
    bool noneDrawn() const {
        return std::all_of(deferred.begin(), deferred.begin() + static_cast<std::ptrdiff_t>(deferredCount),
                           [](const Deferred& d) { return d.drawn.w <= 0 || d.drawn.h <= 0; });
    }
    // The first count pictures held, all of them (but what is drawn already) or, with within,
    // their part there, which is then drawn; with over, a see-through picture at its size blended
    // over them (at over->box, all of it), rows copied first.
    void drawDeferred(std::size_t count, const SDL_Rect* within, const HeldBlend* over = nullptr) {
        SDL_RenderFlush(r);
        frontmost.clear();
        for (std::size_t k = 0; k < count; ++k) {
            Deferred& d = deferred[k];
            if (within) d.drawn = intersect(d.area, *within);
            frontmost.push_back({&d.v, &d.ix, d.tex, within ? d.drawn : d.area, within ? SDL_Rect{0, 0, 0, 0} : d.drawn});
        }
        SDL_Surface* screen = deferred[0].screen;
        auto* pixels = static_cast<std::uint32_t*>(screen->pixels);
        const int pitch = screen->pitch / 4;
        int top = std::numeric_limits<int>::max(), bottom = std::numeric_limits<int>::min();
        long long size = 0;
        for (const OpaqueTriangles& p : frontmost) {
            top = std::min(top, p.area.y);
            bottom = std::max(bottom, p.area.y + p.area.h);
            size += static_cast<long long>(p.area.w) * p.area.h;
        }
        if (over) {
            top = std::min(top, over->box.y);
            bottom = std::max(bottom, over->box.y + over->box.h);
        }
        // Rows [first, end) of the pictures, then of the blend over them.
        auto rows = [&](int first, int end, auto copy) {
            if (!over) return copy(first, end);
            for (int y = first; y < end; y += kBlendRows) {
                const int stop = std::min(end, y + kBlendRows);
                copy(y, stop);
                const SDL_Rect seen = intersect(over->box, {over->box.x, y, over->box.w, stop - y});
                if (seen.h > 0) blendRows(over->tex, over->box, seen, screen);
            }
        };
        if (std::all_of(deferred.begin(), deferred.begin() + static_cast<std::ptrdiff_t>(count),
                        [](const Deferred& d) { return d.unscaled; })) {
            // Pages at their size alone (a page, a turn's two halves): their rows copied straight, in order.
            rows(top, bottom, [&](int first, int end) {
                for (std::size_t k = 0; k < count; ++k) {
                    const Deferred& d = deferred[k];
                    const SDL_Rect& area = frontmost[k].area;
                    const SDL_Rect at = intersect(area, {area.x, first, area.w, end - first});
                    if (at.h <= 0) continue;
                    Texels tex = d.tex;
                    tex.pixels += static_cast<std::ptrdiff_t>(at.y - d.area.y) * tex.pitch + (at.x - d.area.x);
                    tex.w = at.w, tex.h = at.h;
                    copyRect(tex, at, frontmost[k].drawn, pixels, pitch);
                }
            });
        } else {
            inBands(top, bottom, size, [&](int first, int end) {
                rows(first, end, [&](int a, int b) { copyFrontmost(frontmost, pixels, pitch, a, b); });
            });
        }
    }
    // The blend held, where the pictures held after it leave it to be seen, over the part of
    // those before it there.
    void releaseBlend() {
        const HeldBlend h = *heldBlend;
        heldBlend.reset();
        frontmost.clear();
        for (std::size_t k = h.under; k < deferredCount; ++k)
            frontmost.push_back({&deferred[k].v, &deferred[k].ix, deferred[k].tex, deferred[k].area});
        const SDL_Rect seen = uncoveredPart(frontmost, h.box);
        if (seen.w <= 0 || seen.h <= 0) return;
        drawDeferred(h.under, &seen);
        blendRows(h.tex, h.box, seen, h.screen);
    }
    // The texels of a picture at box blended into the screen's pixels within seen (a part of box).
    static void blendRows(const Texels& tex, const SDL_Rect& box, const SDL_Rect& seen, SDL_Surface* screen) {
        auto* pixels = static_cast<std::uint32_t*>(screen->pixels);
        const int pitch = screen->pitch / 4;
        const std::uint32_t* from = tex.pixels + static_cast<std::ptrdiff_t>(seen.y - box.y) * tex.pitch + (seen.x - box.x);
        for (int y = 0; y < seen.h; ++y)
            copyBlendedRun(from + static_cast<std::ptrdiff_t>(y) * tex.pitch,
                           pixels + static_cast<std::ptrdiff_t>(seen.y + y) * pitch + seen.x, seen.w);
    }
    // The same before SDL draws within the box (target coordinates), which its filler may overstep by a pixel.
    void flushUnder(float x0, float y0, float x1, float y1) {
        if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return flushDeferred();
        const float w = static_cast<float>(tw), h = static_cast<float>(th);
        auto pixel = [](float v, float size) { return static_cast<int>(std::clamp(v, -2.0f, size + 2)); };
        const int left = pixel(std::floor(x0), w) - 1, top = pixel(std::floor(y0), h) - 1;
        const SDL_Rect box{left, top, pixel(std::ceil(x1), w) + 1 - left, pixel(std::ceil(y1), h) + 1 - top};
        flushDeferred(&box);
    }

    // The software renderer's pixels of the screen, when drawing to it and they can be reached:
    // the surface it was made for, or its window's. Each new surface is checked once with a
    // point drawn through the renderer.
    SDL_Surface* screenPixels() {
        if (!software || SDL_GetRenderTarget(r) != nullptr) return nullptr;
        SDL_Surface* s = givenSurface;
        if (!s)
            if (SDL_Window* w = SDL_RenderGetWindow(r)) s = SDL_GetWindowSurface(w);
        if (!s || s->w != tw || s->h != th || SDL_MUSTLOCK(s) ||
            (s->format->format != SDL_PIXELFORMAT_ARGB8888 && s->format->format != SDL_PIXELFORMAT_RGB888))
            return nullptr;
        if (s != probed || s->w != probedW || s->h != probedH) {
            probed = s;
            probedW = s->w;
            probedH = s->h;
            probedOk = drawsInto(s);
        }
        return probedOk ? s : nullptr;
    }
    // A point drawn through the renderer lands in the surface's pixels (which are put back).
    bool drawsInto(SDL_Surface* s) {
        flushDeferred();
        SDL_RenderFlush(r);
        auto* first = static_cast<std::uint32_t*>(s->pixels);
        const std::uint32_t kept = *first;
        const Uint8 g = static_cast<Uint8>(((kept >> 8) & 0xFF) ^ 0x5A);
        SDL_RenderSetClipRect(r, nullptr);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, 0x21, g, 0x43, 255);
        SDL_RenderDrawPoint(r, 0, 0);
        SDL_RenderFlush(r);
        const bool lands = (*first & 0xFFFFFF) == (0x210043u | static_cast<std::uint32_t>(g) << 8);
        *first = kept;
        applyClip();
        return lands;
    }

    // The texels an unscaled copy from src to dst shows at shown (a part of dst), as a picture of
    // that size; none where they cannot be read or lie past the texture.
    std::optional<Texels> texelsShown(SDL_Texture* tex, SDL_Rect src, const SDL_Rect& dst, const SDL_Rect& shown) {
        std::optional<Texels> texels = lockedTexels(tex);
        if (!texels) return std::nullopt;
        SDL_UnlockTexture(tex);
        src.x += shown.x - dst.x;
        src.y += shown.y - dst.y;
        if (src.x < 0 || src.y < 0 || src.x + shown.w > texels->w || src.y + shown.h > texels->h) return std::nullopt;
        texels->pixels += static_cast<std::ptrdiff_t>(src.y) * texels->pitch + src.x;
        texels->w = shown.w;
        texels->h = shown.h;
        return texels;
    }

    // An opaque picture's pixels copied unscaled into the screen's, within the clip: SDL's software
    // copy is several times slower where the clip cuts the rows short. Held as opaque pictures
    // drawn on the CPU are. False (nothing drawn) where the pixels cannot be reached.
    bool copyToScreen(SDL_Texture* tex, const SDL_Rect& src, const SDL_Rect& dst) {
        SDL_Surface* screen = screenPixels();
        if (!screen) return false;
        const SDL_Rect shown = intersect(visibleArea(), dst);
        if (shown.w <= 0 || shown.h <= 0) return true;
        std::optional<Texels> texels = texelsShown(tex, src, dst, shown);
        if (!texels) return false;
        // The texels shown, over the pixels shown, as one triangle twice their size cut to them
        // (one run a row): whole numbers all through, so each step is exactly one texel.
        // A screen without alpha takes the top byte as it comes: then it is copied, not set.
        texels->opaque = texels->opaque && SDL_ISPIXELFORMAT_ALPHA(screen->format->format);
        const SDL_Color white{255, 255, 255, 255};
        const float x0 = static_cast<float>(shown.x), y0 = static_cast<float>(shown.y);
        const float x1 = static_cast<float>(shown.x + 2 * shown.w), y1 = static_cast<float>(shown.y + 2 * shown.h);
        static const std::vector<int> one = {0, 1, 2};
        defer({{{x0, y0}, white, {0, 0}}, {{x1, y0}, white, {2, 0}}, {{x0, y1}, white, {0, 2}}}, one, *texels, shown,
              screen, true);
        return true;
    }

    // A see-through picture's pixels blended unscaled into the screen's, within the clip, as SDL's
    // copy blends them (several times faster), where that blend is found to be SDL's. False
    // (nothing drawn) where it is not or the pixels cannot be reached.
    bool blendToScreen(SDL_Texture* tex, const SDL_Rect& src, const SDL_Rect& dst) {
        SDL_Surface* screen = screenPixels();
        if (!screen || !blendsAsSdl(screen->format->format)) return false;
        const SDL_Rect shown = intersect(visibleArea(), dst);
        if (shown.w <= 0 || shown.h <= 0) return true;
        const std::optional<Texels> texels = texelsShown(tex, src, dst, shown);
        if (!texels || texels->opaque) return false;
        if (!heldBlend && deferredCount > 0) {
            const HeldBlend held{*texels, shown, screen, deferredCount};
            // Past the last picture every one held is drawn now, with it over them.
            if (pastLastPicture()) {
                drawDeferred(deferredCount, nullptr, &held);
                deferredCount = 0;
                return true;
            }
            // Over opaque pictures held (none drawn in part yet), while later ones may cover some of it: held with them.
            if (noneDrawn()) {
                heldBlend = held;
                return true;
            }
        }
        flushDeferred(&shown);
        SDL_RenderFlush(r);  // what was drawn before lies under it
        blendRows(*texels, shown, shown, screen);
        return true;
    }
    // Whether copyBlendedRun gives what SDL's copy of a see-through texture gives on a surface
    // of this format: every alpha over a spread of colours, found once a format.
    bool blendsAsSdl(Uint32 format) {
        if (blendProbed && blendProbed->first == format) return blendProbed->second;
        constexpr int kW = 256, kH = 16;
        std::vector<std::uint32_t> texels(kW * kH), under(kW * kH);
        std::uint32_t seed = 0x9E3779B9u;
        auto next = [&seed] {
            seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
            return seed;
        };
        for (int i = 0; i < kW * kH; ++i) {
            texels[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(i % kW) << 24 | (next() & 0xFFFFFFu);
            under[static_cast<std::size_t>(i)] = next();
        }
        bool same = false;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, format);
        SDL_Renderer* pr = s ? SDL_CreateSoftwareRenderer(s) : nullptr;
        SDL_Texture* t = pr ? SDL_CreateTexture(pr, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kW, kH) : nullptr;
        if (t && s->pitch == kW * 4 && SDL_UpdateTexture(t, nullptr, texels.data(), kW * 4) == 0 &&
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND) == 0) {
            std::memcpy(s->pixels, under.data(), under.size() * 4);
            SDL_RenderCopy(pr, t, nullptr, nullptr);
            SDL_RenderFlush(pr);
            copyBlendedRun(texels.data(), under.data(), kW * kH);
            same = std::memcmp(s->pixels, under.data(), under.size() * 4) == 0;
        }
        if (t) SDL_DestroyTexture(t);
        if (pr) SDL_DestroyRenderer(pr);
        if (s) SDL_FreeSurface(s);
        blendProbed = std::pair{format, same};
        return same;
    }

    // An opaque picture scaled smoothly past the target's edges, straight into the screen's pixels
    // within the clip, as SDL would show it. False (nothing drawn) elsewhere: SDL scales a picture
    // inside the target only where it is shown, and where past the edges, all of it into a buffer.
    bool stretchToScreen(SDL_Texture* tex, const SDL_Rect& src, const SDL_FRect& at) {
        const SDL_Rect dst{static_cast<int>(at.x), static_cast<int>(at.y), static_cast<int>(at.w), static_cast<int>(at.h)};
        if (dst.x >= 0 && dst.y >= 0 && dst.x + dst.w <= tw && dst.y + dst.h <= th) return false;
        SDL_ScaleMode mode = SDL_ScaleModeNearest;
        if (SDL_GetTextureScaleMode(tex, &mode) != 0 || mode != SDL_ScaleModeLinear) return false;
        SDL_Surface* screen = screenPixels();
        if (!screen) return false;
        const std::optional<Texels> texels = lockedTexels(tex);
        if (!texels) return false;
        SDL_UnlockTexture(tex);
        flushDeferred();
        SDL_RenderFlush(r);  // what was drawn before lies under it
        const bool setAlpha = texels->opaque && SDL_ISPIXELFORMAT_ALPHA(screen->format->format);
        return stretchOpaque(*texels, src, dst, visibleArea(), static_cast<std::uint32_t*>(screen->pixels),
                             screen->pitch / 4, setAlpha);
    }

    // Drawn at under 2 % from its own size (a picture 1282 wide on a 1280 screen): SDL's smooth
    // scaled copy costs over ten plain copies, and nearest texels look the same at that scale.
    static bool nearlyUnscaled(int size, float drawn) {
        return size > 0 && std::fabs(drawn - static_cast<float>(size)) <= 0.02f * static_cast<float>(size);
    }
    // The texture's (u0, v0)-(u1, v1) over dst (target coordinates) by the CPU filler, nearest
    // texels straight into the screen's pixels. False (nothing drawn) where they cannot be reached.
    bool scaleToScreen(SDL_Texture* tex, float u0, float v0, float u1, float v1, const SDL_FRect& dst) {
        if (!screenPixels()) return false;
        const SDL_Color white{255, 255, 255, 255};
        const float x1 = dst.x + dst.w, y1 = dst.y + dst.h;
        const std::vector<SDL_Vertex> quad = {{{dst.x, dst.y}, white, {u0, v0}},
                                              {{x1, dst.y}, white, {u1, v0}},
                                              {{x1, y1}, white, {u1, v1}},
                                              {{dst.x, y1}, white, {u0, v1}}};
        return fillOnCpu(quad, kQuadHalves, tex, BlendMode::Normal, true);
    }

    // Large textured triangles, untinted, through a picture's pixels on the CPU: straight into
    // the screen's pixels where they can be reached, else filled into a texture copied once.
    // False (nothing drawn) when they are small or cannot be read.
    bool fillOnCpu(const std::vector<SDL_Vertex>& v, const std::vector<int>& ix, SDL_Texture* tex, BlendMode blend,
                   bool opaque) {
        constexpr int kMinPixels = 256 * 256;  // below this SDL's own filler is as quick as a filled copy
        constexpr int kMinPixelsDirect = 32 * 32;
        if (blend != BlendMode::Normal || ix.empty()) return false;
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (int i : ix) {
            const SDL_Vertex& p = v[static_cast<std::size_t>(i)];
            if (p.color.r != 255 || p.color.g != 255 || p.color.b != 255 || p.color.a != 255) return false;
            x0 = std::min(x0, p.position.x), y0 = std::min(y0, p.position.y);
            x1 = std::max(x1, p.position.x), y1 = std::max(y1, p.position.y);
        }
        const SDL_Rect box{static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)),
                           static_cast<int>(std::ceil(x1) - std::floor(x0)), static_cast<int>(std::ceil(y1) - std::floor(y0))};
        const SDL_Rect area = intersect(visibleArea(), box);
        if (area.w * area.h < kMinPixelsDirect) return false;
        SDL_Surface* screen = screenPixels();
        if (!screen && (area.w * area.h < kMinPixels || !fillTarget(area.w, area.h))) return false;
        std::optional<Texels> texels = lockedTexels(tex);
        if (!texels) return false;
        if (screen) {
            // The software renderer's texture pixels stay where they are once unlocked.
            SDL_UnlockTexture(tex);
            texels->opaque = texels->opaque || opaque;
            if (texels->opaque) {
                defer(v, ix, *texels, area, screen);
                return true;
            }
            flushDeferred(&area);
            inBands(area.y, area.y + area.h, static_cast<long long>(area.w) * area.h, [&](int first, int end) {
                blendTriangles(v, ix, *texels, SDL_Rect{area.x, first, area.w, end - first},
                               static_cast<std::uint32_t*>(screen->pixels), screen->pitch / 4);
            });
            return true;
        }
        const SDL_Rect src{0, 0, area.w, area.h};
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(fillTexture, &src, &pixels, &pitch) != 0) {
            SDL_UnlockTexture(tex);
            return false;
        }
        // Filled in place: the software renderer's streaming texture is its own pixels.
        auto* out = static_cast<std::uint32_t*>(pixels);
        const std::size_t written = fillTriangles(v, ix, *texels, area, out, pitch / 4);
        SDL_UnlockTexture(tex);
        // An opaque picture covering the whole area is copied, not blended (looked at only when
        // as many pixels were written as the area has).
        bool covers = opaque && written >= static_cast<std::size_t>(area.w) * static_cast<std::size_t>(area.h);
        for (int y = 0; covers && y < area.h; ++y) {
            const std::uint32_t* row = out + static_cast<std::ptrdiff_t>(y) * (pitch / 4);
            covers = std::all_of(row, row + area.w, [](std::uint32_t p) { return p >> 24 == 0xFF; });
        }
        SDL_UnlockTexture(fillTexture);
        SDL_SetTextureBlendMode(fillTexture, covers ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        flushDeferred(&area);
        SDL_RenderCopy(r, fillTexture, &src, &area);
        return true;
    }
    bool fillTarget(int w, int h) {
        if (fillTexture && fillW >= w && fillH >= h) return true;
        if (fillTexture) SDL_DestroyTexture(fillTexture);
        fillW = std::max(w, fillW);
        fillH = std::max(h, fillH);
        fillTexture = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, fillW, fillH);
        return fillTexture != nullptr;
    }

    // Drops triangles wholly outside the target and its clip (target coordinates): they draw nothing.
    void cullOutside(const std::vector<SDL_Vertex>& v, std::vector<int>& ix) const {
        const SDL_Rect area = visibleArea();
        const float x0 = static_cast<float>(area.x), y0 = static_cast<float>(area.y);
        const float x1 = static_cast<float>(area.x + area.w), y1 = static_cast<float>(area.y + area.h);
        std::size_t kept = 0;
        for (std::size_t t = 0; t + 2 < ix.size(); t += 3) {
            const SDL_FPoint& a = v[static_cast<std::size_t>(ix[t])].position;
            const SDL_FPoint& b = v[static_cast<std::size_t>(ix[t + 1])].position;
            const SDL_FPoint& c = v[static_cast<std::size_t>(ix[t + 2])].position;
            if (std::max({a.x, b.x, c.x}) <= x0 || std::min({a.x, b.x, c.x}) >= x1 ||
                std::max({a.y, b.y, c.y}) <= y0 || std::min({a.y, b.y, c.y}) >= y1)
                continue;
            for (std::size_t k = 0; k < 3; ++k) ix[kept++] = ix[t + k];
        }
        ix.resize(kept);
    }

    // Two triangles making one upright rectangle with upright texture coordinates: SDL copies
    // those as a rectangle.
    static bool axisAlignedQuad(const std::vector<SDL_Vertex>& v, const std::vector<int>& ix) {
        if (ix.size() != 6) return false;
        const SDL_Vertex& o = v[static_cast<std::size_t>(ix[0])];
        float x2 = o.position.x, y2 = o.position.y, u2 = o.tex_coord.x, v2 = o.tex_coord.y;
        for (int i : ix) {
            const SDL_Vertex& p = v[static_cast<std::size_t>(i)];
            if (p.position.x != o.position.x) x2 = p.position.x, u2 = p.tex_coord.x;
            if (p.position.y != o.position.y) y2 = p.position.y, v2 = p.tex_coord.y;
        }
        for (int i : ix) {
            const SDL_Vertex& p = v[static_cast<std::size_t>(i)];
            const bool left = p.position.x == o.position.x, top = p.position.y == o.position.y;
            if ((!left && p.position.x != x2) || (!top && p.position.y != y2)) return false;
            if (p.tex_coord.x != (left ? o.tex_coord.x : u2) || p.tex_coord.y != (top ? o.tex_coord.y : v2)) return false;
        }
        return true;
    }

    // Splits textured triangles until each is small enough for SDL's software triangle filler,
    // whose fixed-point texture stepping overflows (and reads outside the texture) on large ones.
    // Halving an edge keeps the picture's mapping, so what is drawn does not change.
    static void splitLarge(std::vector<SDL_Vertex>& v, std::vector<int>& ix, SDL_Texture* tex) {
        int w = 0, h = 0;
        SDL_QueryTexture(tex, nullptr, nullptr, &w, &h);
        const float maxArea = static_cast<float>(1 << 27) / static_cast<float>(std::max({w, h, 1}));
        auto area = [&v](int a, int b, int c) {
            const SDL_FPoint &p = v[static_cast<std::size_t>(a)].position, &q = v[static_cast<std::size_t>(b)].position,
                             &o = v[static_cast<std::size_t>(c)].position;
            return std::fabs((q.x - p.x) * (o.y - p.y) - (o.x - p.x) * (q.y - p.y)) / 2;
        };
        auto len2 = [&v](int a, int b) {
            const SDL_FPoint &p = v[static_cast<std::size_t>(a)].position, &q = v[static_cast<std::size_t>(b)].position;
            return (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y);
        };
        for (std::size_t t = 0; t + 2 < ix.size();) {
            int a = ix[t], b = ix[t + 1], c = ix[t + 2];
            if (area(a, b, c) <= maxArea) {
                t += 3;
                continue;
            }
            // Rotate so that a-b is the longest edge, then halve it.
            if (len2(b, c) > len2(a, b) && len2(b, c) >= len2(c, a)) std::tie(a, b, c) = std::tuple(b, c, a);
            else if (len2(c, a) > len2(a, b)) std::tie(a, b, c) = std::tuple(c, a, b);
            const int m = static_cast<int>(v.size());
            v.push_back(lerpVertex(v[static_cast<std::size_t>(a)], v[static_cast<std::size_t>(b)], 0.5f));
            ix[t] = a;
            ix[t + 1] = m;
            ix[t + 2] = c;
            ix.insert(ix.end(), {m, b, c});
        }
    }

    // Draws the pending triangles (device coordinates) and clears them.
    // opaque: every drawn pixel covers what is under it (an opaque texture, untinted), so no blending.
    void submit(SDL_Texture* tex, BlendMode blend, bool opaque = false) {
        if (idx.empty()) {
            verts.clear();
            return;
        }
        std::vector<SDL_Vertex>* v = &verts;
        std::vector<int>* ix = &idx;
        if (!polys.empty()) {
            outVerts.clear();
            outIdx.clear();
            for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
                poly.assign({verts[static_cast<std::size_t>(idx[t])], verts[static_cast<std::size_t>(idx[t + 1])],
                             verts[static_cast<std::size_t>(idx[t + 2])]});
                for (const auto& cp : polys) clipAgainst(poly, cp, scratch);
                if (poly.size() < 3) continue;
                const int base = static_cast<int>(outVerts.size());
                outVerts.insert(outVerts.end(), poly.begin(), poly.end());
                for (int k = 1; k + 1 < static_cast<int>(poly.size()); ++k) {
                    outIdx.push_back(base);
                    outIdx.push_back(base + k);
                    outIdx.push_back(base + k + 1);
                }
            }
            v = &outVerts;
            ix = &outIdx;
        }
        if (ox != 0 || oy != 0)
            for (auto& p : *v) {
                p.position.x -= ox;
                p.position.y -= oy;
            }
        cullOutside(*v, *ix);
        // The software renderer copies an upright quad as a rectangle; other textured triangles
        // are filled on the CPU when large, else split for SDL's filler.
        if (software && tex && !axisAlignedQuad(*v, *ix)) {
            if (fillOnCpu(*v, *ix, tex, blend, opaque)) {
                verts.clear();
                idx.clear();
                return;
            }
            splitLarge(*v, *ix, tex);
        }
        if (!ix->empty()) {
            if (tex) {
                SDL_SetTextureColorMod(tex, 255, 255, 255);
                SDL_SetTextureAlphaMod(tex, 255);
                if (opaque && blend == BlendMode::Normal) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
                else setTextureBlend(tex, blend);
            } else {
                setDrawBlend(blend);
            }
            float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
            for (int i : *ix) {
                const SDL_FPoint& p = (*v)[static_cast<std::size_t>(i)].position;
                x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
            }
            flushUnder(x0, y0, x1, y1);
            SDL_RenderGeometry(r, tex, v->data(), static_cast<int>(v->size()), ix->data(), static_cast<int>(ix->size()));
        }
        verts.clear();
        idx.clear();
    }

    // ---- Textures ----

    static std::string textureKey(const std::string& path, FilterKind filter, float intensity) {
        if (filter == FilterKind::None) return path;
        const int amount = static_cast<int>(std::lround(intensity * 100));
        return path + "|" + std::to_string(static_cast<int>(filter)) + "|" + std::to_string(amount);
    }

    void noteUntextured(const Image& img) {
        if (img.missing || img.file.empty() || images.count(textureKey(img.file, img.filter, img.filterIntensity))) return;
        untextured.emplace_back(leafNo, &img);
    }

    CachedTexture* imageTexture(const std::string& path, FilterKind filter, float intensity) {
        const std::string key = textureKey(path, filter, intensity);
        auto it = images.find(key);
        if (it == images.end() && filter != FilterKind::None)
            if (auto plain = images.find(path); plain != images.end() && plain->second.tex)
                if (std::optional<CachedTexture> t = filteredFromTexture(key, path, plain->second, filter, intensity))
                    it = images.emplace(key, *t).first;
        if (it == images.end()) {
            if (holding && madeHolding > 0 && msSinceDrawStart() >= heldShareMs) {
                waiting = true;  // made in a later frame
                awaited.push_back(path);
                return nullptr;
            }
            // The plain picture is handed over: its texture is the only copy kept.
            ImageCache& cache = ImageCache::instance();
            auto get = [&](double waitMs) {
                return filter == FilterKind::None ? cache.take(path, waitMs) : cache.surface(path, waitMs);
            };
            // While the picture is decoded, text wanted soon (the page's own) is made textures.
            ImageCache::Picture pic = get(0);
            while (pic.state == ImageCache::Picture::State::Pending && decodeWaitLeft() > 0 && prepareText()) pic = get(0);
            if (pic.state == ImageCache::Picture::State::Pending) pic = get(decodeWaitLeft());
            if (pic.state == ImageCache::Picture::State::Pending) {
                waiting = true;  // asked again next frame
                if (holding) awaited.push_back(path);
                return nullptr;
            }
            it = images.emplace(key, pictureTexture(key, path, pic, filter, intensity)).first;
            if (holding) ++madeHolding;
        }
        use(it->second);
        return it->second.tex ? &it->second : nullptr;
    }

    // A filtered picture made from the plain picture's texture pixels, which the software
    // renderer's streaming textures give: the picture is not decoded again.
    std::optional<CachedTexture> filteredFromTexture(const std::string& key, const std::string& path,
                                                     const CachedTexture& plain, FilterKind filter, float intensity) {
        const std::optional<Texels> texels = lockedTexels(plain.tex);
        if (!texels) return std::nullopt;
        if (plain.opaque) {
            std::optional<CachedTexture> t = filteredOpaque(*texels, filter, intensity);
            SDL_UnlockTexture(plain.tex);
            return t;
        }
        Uint32 format = SDL_PIXELFORMAT_ARGB8888;
        SDL_QueryTexture(plain.tex, &format, nullptr, nullptr, nullptr);
        SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(texels->pixels), texels->w,
                                                               texels->h, 32, texels->pitch * 4, format);
        std::optional<CachedTexture> t;
        if (view) {
            ImageCache::Picture pic;
            pic.state = ImageCache::Picture::State::Ready;
            pic.surface.reset(view, SDL_FreeSurface);
            pic.opaque = plain.opaque;
            t = pictureTexture(key, path, pic, filter, intensity);
        }
        SDL_UnlockTexture(plain.tex);
        return t;
    }

    // An opaque picture's texels filtered straight into an opaque texture, in one pass.
    std::optional<CachedTexture> filteredOpaque(const Texels& in, FilterKind filter, float intensity) {
        CachedTexture t;
        t.tex = SDL_CreateTexture(r, opaqueFormat, SDL_TEXTUREACCESS_STREAMING, in.w, in.h);
        if (!t.tex) return std::nullopt;
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(t.tex, nullptr, &pixels, &pitch) != 0) {
            SDL_DestroyTexture(t.tex);
            return std::nullopt;
        }
        for (int y = 0; y < in.h; ++y)
            filterRow(in.pixels + static_cast<std::ptrdiff_t>(y) * in.pitch,
                      reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch), in.w,
                      filter, intensity);
        SDL_UnlockTexture(t.tex);
        SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t.tex, SDL_ScaleModeLinear);
        t.w = in.w;
        t.h = in.h;
        t.opaque = true;
        imageBytes += textureBytes(t);
        return t;
    }

    // The texture of a decoded picture, filtered unless the filter is None (then the picture was taken).
    CachedTexture pictureTexture(const std::string& key, const std::string& path, const ImageCache::Picture& pic,
                                 FilterKind filter, float intensity) {
        CachedTexture t;
        t.taken = filter == FilterKind::None && pic.state == ImageCache::Picture::State::Ready;
        if (SDL_Surface* s = pic.surface.get()) {
            SDL_Surface* f = filter == FilterKind::None ? nullptr : filteredCopy(s, filter, intensity);
            if (filter == FilterKind::None || f) {
                t.tex = f ? pictureTextureOf(f, surfaceOpaque(f)) : pictureTextureOf(s, pic.opaque);
                t.opaque = f ? surfaceOpaque(f) : pic.opaque;
                if (f) SDL_FreeSurface(f);
            }
            if (t.tex) {
                t.w = s->w;
                t.h = s->h;
                SDL_SetTextureScaleMode(t.tex, SDL_ScaleModeLinear);
                imageBytes += textureBytes(t);
            } else {
                reportOnce(key, "cannot make a texture for " + path + ": " + SDL_GetError());
            }
        }
        return t;
    }

    // A decoded picture's texture (ARGB8888 or palette indices), filled once: opaque pictures in
    // the window's own format, so that drawing them is a plain copy. With the software renderer
    // it is a streaming texture, whose pixels the CPU triangle filler reads, filled in place.
    SDL_Texture* pictureTextureOf(SDL_Surface* s, bool opaque) {
        const bool indexed = s->format->format == SDL_PIXELFORMAT_INDEX8;
        if (!indexed && s->format->format != SDL_PIXELFORMAT_ARGB8888) return SDL_CreateTextureFromSurface(r, s);
        const Uint32 format = opaque ? opaqueFormat : Uint32{SDL_PIXELFORMAT_ARGB8888};
        SDL_Texture* t = software ? streamingTexture(format, s->w, s->h)
                                  : SDL_CreateTexture(r, format, SDL_TEXTUREACCESS_STATIC, s->w, s->h);
        if (!t) return nullptr;
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        // Both formats keep a pixel in the same 32 bits; an opaque one's top byte is not read. A
        // large picture is filled in bands of rows side by side.
        auto fill = [this, s, indexed](void* out, int pitch) {
            inBands(0, s->h, static_cast<long long>(s->w) * s->h, [s, indexed, out, pitch](int first, int end) {
                if (indexed) {
                    expandIndexed(s, out, pitch, first, end);
                    return;
                }
                const std::size_t row = static_cast<std::size_t>(s->w) * 4;
                for (int y = first; y < end; ++y)
                    std::memcpy(static_cast<Uint8*>(out) + static_cast<std::ptrdiff_t>(y) * pitch,
                                static_cast<const Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch, row);
            });
        };
        void* pixels = nullptr;
        int pitch = 0;
        if (software && SDL_LockTexture(t, nullptr, &pixels, &pitch) == 0) {
            fill(pixels, pitch);
            SDL_UnlockTexture(t);
        } else if (indexed) {
            // Another renderer keeps its own copy: the colours go through a buffer given back at once.
            const int bufPitch = s->w * 4;
            void* buf = SDL_malloc(static_cast<std::size_t>(bufPitch) * static_cast<std::size_t>(s->h));
            if (!buf) {
                SDL_DestroyTexture(t);
                SDL_OutOfMemory();
                return nullptr;
            }
            fill(buf, bufPitch);
            SDL_UpdateTexture(t, nullptr, buf, bufPitch);
            SDL_free(buf);
        } else {
            SDL_UpdateTexture(t, nullptr, s->pixels, s->pitch);
        }
        return t;
    }

    // Prefetched pictures, then text wanted soon, made textures ahead of the frame that draws
    // them, one at least; what is wanted soon is kept over what the last frame drew. After a
    // held frame, none once a picture it lacks is decoded: the next frame makes it first.
    void prepare(double ms) {
        ImageCache& cache = ImageCache::instance();
        cache.keepPagesAhead();
        const double start = clock();
        auto spent = [this, start] { return clock() - start; };
        do {
            if (std::any_of(awaited.begin(), awaited.end(), [&cache](const std::string& p) { return !cache.decoding(p); }))
                return;
            if (auto [path, pic] = cache.takePrefetched(); !path.empty()) {
                if (pic.mask) {
                    prepareMask(path, pic);
                    continue;
                }
                if (images.count(path)) {
                    cache.release(path);
                    continue;
                }
                CachedTexture t = pictureTexture(path, path, pic, FilterKind::None, 1);
                use(t);
                t.used = drawNo + 1;  // wanted soon: kept over what the last frame drew
                images.emplace(path, t);
                PixelBudget::instance().trim();
            } else if (!prepareText()) {
                return;
            }
        } while (spent() < ms);
    }

    // One text wanted soon made a texture; false when none waits.
    bool prepareText() {
        auto text = takeTextWantedSoon();
        if (!text) return false;
        // At the scale of the window: a page at rest is not scaled itself.
        if (!text->text().empty() && text->fill.kind != Fill::Kind::None) {
            const float scale = textScale(std::max(sx, sy));
            // A tall text shows its first lines when its page opens.
            textEntry(*text, scale, tallText(*text, scale) ? 0 : kWholeText).used = drawNo + 1;
            PixelBudget::instance().trim();
        }
        return true;
    }

    // A mask prefetched, its coverage made ahead unless a frame made it already, and kept (the
    // cache holds it taken, so it is not decoded again) until the masks are cleared.
    void prepareMask(const std::string& path, const ImageCache::Picture& pic) {
        if (!masks.count(path) && pic.surface) {
            MaskCoverage m = maskCoverage(pic.surface.get());
            if (!m.data.empty()) masks.emplace(path, std::move(m));
        }
        if (masks.count(path) && std::find(heldMasks.begin(), heldMasks.end(), path) == heldMasks.end()) {
            heldMasks.push_back(path);
            return;
        }
        ImageCache::instance().release(path);
    }
    void clearMasks() {
        for (const std::string& path : heldMasks) ImageCache::instance().release(path);
        heldMasks.clear();
        masks.clear();
    }

    double msSinceDrawStart() const {
        return clock() - drawStart;
    }
    // What is left of this frame's wait for pictures being decoded.
    double decodeWaitLeft() const {
        if (holding) return 0;
        if (drawWaitMs == ImageCache::kForever) return ImageCache::kForever;
        return std::max(0.0, drawWaitMs - msSinceDrawStart());
    }

    static std::size_t textureBytes(const CachedTexture& t) {
        return static_cast<std::size_t>(t.w) * static_cast<std::size_t>(t.h) * 4;
    }

    using TextureMap = std::unordered_map<std::string, CachedTexture>;

    // A picture texture let go of; the software renderer's large streaming ones are kept as
    // a spare (the last one), whose pixels the next picture of its size and format fills:
    // SDL zeroes a new texture's.
    void dropImage(TextureMap::iterator it) {
        CachedTexture& t = it->second;
        int access = 0;
        if (software && t.tex && textureBytes(t) >= kSpareMinBytes &&
            SDL_QueryTexture(t.tex, nullptr, &access, nullptr, nullptr) == 0 && access == SDL_TEXTUREACCESS_STREAMING) {
            use(t);  // let go of now: a spare's age for the budget
            spares.push_back(t);
            if (spares.size() > kSpares) {
                SDL_DestroyTexture(spares.front().tex);
                spares.erase(spares.begin());
            }
            t.tex = nullptr;
        }
        drop(images, it, imageBytes);
    }

    // A spare texture of this format and size (taken), else a new one.
    SDL_Texture* streamingTexture(Uint32 format, int w, int h) {
        for (auto it = spares.begin(); it != spares.end(); ++it) {
            Uint32 f = 0;
            if (it->w != w || it->h != h || SDL_QueryTexture(it->tex, &f, nullptr, nullptr, nullptr) != 0 || f != format)
                continue;
            SDL_Texture* t = it->tex;
            spares.erase(it);
            SDL_SetTextureColorMod(t, 255, 255, 255);
            SDL_SetTextureAlphaMod(t, 255);
            return t;
        }
        return SDL_CreateTexture(r, format, SDL_TEXTUREACCESS_STREAMING, w, h);
    }

    void dropSpares(long before) {
        std::erase_if(spares, [before](const CachedTexture& t) {
            if (t.used >= before) return false;
            SDL_DestroyTexture(t.tex);
            return true;
        });
    }

    static void drop(TextureMap& cache, TextureMap::iterator it, std::size_t& bytes) {
        bytes -= textureBytes(it->second);
        if (it->second.tex) SDL_DestroyTexture(it->second.tex);
        if (it->second.taken) ImageCache::instance().release(it->first);
        cache.erase(it);
    }

    // Solid text is drawn in its colour; gradients tint white glyphs.
    static SDL_Color inkOf(const Text& t) {
        return t.fill.kind == Fill::Kind::Solid ? toSdl(t.fill.color, 1) : SDL_Color{255, 255, 255, 255};
    }

    // Texts of the same look share a texture (a tall text one a band of its lines).
    static std::string textKey(const Text& t, float scale, std::size_t band) {
        const SDL_Color ink = inkOf(t);
        return resolveFontFile(t.fontFile) + '\x1f' + t.language + '\x1f' + std::to_string(std::lround(t.fontSize)) + '\x1f' +
               std::to_string(std::lround(t.wrapWidth * 16)) + '\x1f' + std::to_string(static_cast<int>(t.align)) +
               '\x1f' + std::to_string(ink.r) + ',' + std::to_string(ink.g) + ',' + std::to_string(ink.b) + '\x1f' +
               std::to_string(std::lround(scale * 100)) + '\x1f' + (band == kWholeText ? "" : std::to_string(band)) +
               '\x1f' + t.text();
    }

    // A text taller than this many device pixels is drawn in bands of lines about half as tall,
    // only those the frame shows made textures.
    static constexpr float kTallTextPixels = 2048;
    static constexpr std::size_t kWholeText = SIZE_MAX;
    static bool tallText(const Text& t, float scale) { return t.measuredHeight() * scale > kTallTextPixels; }
    static std::size_t bandLines(const TextLayout& L, float scale) {
        return std::max<std::size_t>(1, static_cast<std::size_t>(kTallTextPixels / 2 / (static_cast<float>(L.lineSkip) * scale)));
    }

    // Drawn larger than logical (a big window, a scaled group): glyphs rendered at that size.
    static float textScale(float axis) {
        const float q = quantizedScale(axis);
        return q > 1.01f ? std::min(q, 4.0f) : 1.0f;
    }

    // The text's texture entry, made if need be (its texture null when nothing could be drawn).
    // Band `band` of a tall text, or all of it (kWholeText).
    CachedTexture& textEntry(const Text& t, float scale, std::size_t band = kWholeText) {
        std::string key = textKey(t, scale, band);
        auto it = texts.find(key);
        if (it == texts.end()) {
            const SDL_Color ink = inkOf(t);
            const auto layout = cachedLayout(t);
            const std::size_t n = band == kWholeText ? 0 : bandLines(*layout, scale);
            SDL_Surface* surface = band == kWholeText
                                       ? renderTextSurface(t, *layout, ink.r, ink.g, ink.b, scale)
                                       : renderTextSurface(t, *layout, ink.r, ink.g, ink.b, scale, band * n, band * n + n);
            it = texts.emplace(std::move(key), fromSurface(surface)).first;
            textBytes += textureBytes(it->second);
        }
        use(it->second);
        return it->second;
    }

    // A smooth-scaled texture of the surface, which it frees; empty for null.
    CachedTexture fromSurface(SDL_Surface* s) {
        CachedTexture c;
        if (!s) return c;
        c.tex = SDL_CreateTextureFromSurface(r, s);
        c.w = s->w;
        c.h = s->h;
        SDL_FreeSurface(s);
        if (c.tex) SDL_SetTextureScaleMode(c.tex, SDL_ScaleModeLinear);
        return c;
    }

    CachedTexture* shapeTexture(const ShapeStyle& style, float scale) {
        std::string key = style.key(scale);
        auto it = shapes.find(key);
        if (it == shapes.end()) {
            it = shapes.emplace(std::move(key), fromSurface(rasterShape(style, scale))).first;
            shapeBytes += textureBytes(it->second);
        }
        use(it->second);
        return it->second.tex ? &it->second : nullptr;
    }

    const MaskCoverage* mask(const std::string& path) {
        auto it = masks.find(path);
        if (it == masks.end()) {
            // A missing file is not remembered: it may be installed later.
            const ImageCache::Picture pic = ImageCache::instance().surface(path, decodeWaitLeft());
            if (pic.state == ImageCache::Picture::State::Pending) {
                waiting = true;
                return nullptr;
            }
            MaskCoverage m;
            if (pic.surface) m = maskCoverage(pic.surface.get());
            if (m.data.empty()) {
                reportOnce("mask:" + path, "cannot read mask " + path + ", drawing unmasked");
                return nullptr;
            }
            it = masks.emplace(path, std::move(m)).first;
        }
        return &it->second;
    }

    // A textured box: uv (u0, v0)-(u1, v1) of the texture over the shape's box.
    void texturedBox(const Placement& pl, const CachedTexture& t, float u0, float v0, float u1, float v1,
                     const Fill& tint, float alpha, BlendMode blend) {
        SDL_Texture* tex = t.tex;
        const int texW = t.w, texH = t.h;
        const bool uniform = tint.kind != Fill::Kind::Gradient;
        if (!pl.distorted && polys.empty() && uniform && axisAligned(pl.D)) {
            const Vec2 a = pl.D.apply({pl.box.xMin, pl.box.yMin}), b = pl.D.apply({pl.box.xMax, pl.box.yMax});
            const float x0 = std::round(std::min(a.x, b.x)), x1 = std::round(std::max(a.x, b.x));
            const float y0 = std::round(std::min(a.y, b.y)), y1 = std::round(std::max(a.y, b.y));
            if (x1 <= x0 || y1 <= y0) return;
            const SDL_Color c = toSdl(tint.color, alpha);
            const SDL_Rect src{static_cast<int>(std::lround(u0 * static_cast<float>(texW))),
                               static_cast<int>(std::lround(v0 * static_cast<float>(texH))),
                               static_cast<int>(std::lround((u1 - u0) * static_cast<float>(texW))),
                               static_cast<int>(std::lround((v1 - v0) * static_cast<float>(texH)))};
            const SDL_FRect dst{x0 - ox, y0 - oy, x1 - x0, y1 - y0};
            const int flip = (a.x > b.x ? SDL_FLIP_HORIZONTAL : 0) | (a.y > b.y ? SDL_FLIP_VERTICAL : 0);
            const bool plain = flip == 0 && blend == BlendMode::Normal && c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
            const bool plainOpaque = t.opaque && plain;
            const bool atSize = src.w == static_cast<int>(dst.w) && src.h == static_cast<int>(dst.h);
            const SDL_Rect at{static_cast<int>(dst.x), static_cast<int>(dst.y), src.w, src.h};
            if (plainOpaque && atSize && copyToScreen(tex, src, at))
                return;
            if (plainOpaque && nearlyUnscaled(src.w, dst.w) && nearlyUnscaled(src.h, dst.h) &&
                scaleToScreen(tex, u0, v0, u1, v1, dst))
                return;
            if (plainOpaque && stretchToScreen(tex, src, dst))
                return;
            if (plain && !t.opaque && atSize && blendToScreen(tex, src, at))
                return;
            SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(tex, c.a);
            if (t.opaque && c.a == 255 && blend == BlendMode::Normal) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
            else setTextureBlend(tex, blend);
            flushUnder(dst.x, dst.y, dst.x + dst.w, dst.y + dst.h);
            SDL_RenderCopyExF(r, tex, &src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
            return;
        }
        const Affine& D = pl.D;
        const float norm = D.a * D.a + D.b * D.b + D.c * D.c + D.d * D.d;
        if (!pl.distorted && polys.empty() && uniform && std::fabs(D.a * D.c + D.b * D.d) < 1e-4f * norm) {
            // Rotation and scale without shear: one rotated copy.
            const float ax = std::hypot(D.a, D.b);
            if (ax <= 0) return;
            const float ay = D.determinant() / ax;  // negative: mirrored
            const Vec2 c = D.apply({(pl.box.xMin + pl.box.xMax) / 2, (pl.box.yMin + pl.box.yMax) / 2});
            const float w = ax * pl.box.width(), h = std::fabs(ay) * pl.box.height();
            const SDL_FRect dst{c.x - w / 2 - ox, c.y - h / 2 - oy, w, h};
            const SDL_Rect src{static_cast<int>(std::lround(u0 * static_cast<float>(texW))),
                               static_cast<int>(std::lround(v0 * static_cast<float>(texH))),
                               static_cast<int>(std::lround((u1 - u0) * static_cast<float>(texW))),
                               static_cast<int>(std::lround((v1 - v0) * static_cast<float>(texH)))};
            const SDL_Color k = toSdl(tint.color, alpha);
            SDL_SetTextureColorMod(tex, k.r, k.g, k.b);
            SDL_SetTextureAlphaMod(tex, k.a);
            setTextureBlend(tex, blend);
            const double angle = std::atan2(D.b, D.a) * 180.0 / 3.14159265358979;
            // The software renderer's smooth rotation is about four times slower than nearest.
            if (software) SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);
            flushDeferred();
            SDL_RenderCopyExF(r, tex, &src, &dst, angle, nullptr, ay < 0 ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
            if (software) {
                SDL_RenderFlush(r);
                SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
            }
            return;
        }
        // A grid follows the bilinear distortion, finer the further the quad is from a parallelogram.
        int n = 1;
        if (pl.distorted) {
            const Vec2 a = pl.at(0, 0), b = pl.at(0, 1), c = pl.at(1, 1), d = pl.at(1, 0);
            const float bend = std::hypot(a.x - b.x + c.x - d.x, a.y - b.y + c.y - d.y);
            n = std::clamp(static_cast<int>(std::ceil(std::sqrt(bend / 2))), 1, 10);
        }
        for (int j = 0; j <= n; ++j) {
            for (int i = 0; i <= n; ++i) {
                const float u = static_cast<float>(i) / static_cast<float>(n), v = static_cast<float>(j) / static_cast<float>(n);
                vertex(pl.at(u, v), toSdl(fillColorAt(tint, u, v), alpha), u0 + (u1 - u0) * u, v0 + (v1 - v0) * v);
            }
        }
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) {
                const int a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
                tri(a, c, d);
                tri(a, d, b);
            }
        }
        const SDL_Color c = toSdl(tint.color, alpha);
        submit(tex, blend, t.opaque && uniform && c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255);
    }

    // ---- Objects ----

    void drawRect(const Rect& s, const Affine& D, float alpha) {
        const bool stroked = s.stroke.kind != Fill::Kind::None && s.strokeWidth > 0;
        if (s.cornerRadius > 0 || stroked) {
            ShapeStyle st;
            st.width = s.width;
            st.height = s.height;
            st.radius = s.cornerRadius;
            st.fill = s.fill;
            st.stroke = s.stroke;
            st.strokeWidth = s.strokeWidth;
            drawShape(s, st, D, alpha);
            return;
        }
        if (s.fill.kind == Fill::Kind::None) return;
        const Placement pl(s, D);
        if (s.fill.kind == Fill::Kind::Solid && !pl.distorted && polys.empty() && axisAligned(D)) {
            const Vec2 a = D.apply({pl.box.xMin, pl.box.yMin}), b = D.apply({pl.box.xMax, pl.box.yMax});
            const float x0 = std::round(std::min(a.x, b.x)), x1 = std::round(std::max(a.x, b.x));
            const float y0 = std::round(std::min(a.y, b.y)), y1 = std::round(std::max(a.y, b.y));
            if (x1 <= x0 || y1 <= y0) return;
            const SDL_Color c = toSdl(s.fill.color, alpha);
            const SDL_FRect rect{x0 - ox, y0 - oy, x1 - x0, y1 - y0};
            // Opaque: a plain fill, no blending per pixel.
            if (c.a == 255 && s.blend == BlendMode::Normal) SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
            else setDrawBlend(s.blend);
            SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
            flushUnder(rect.x, rect.y, rect.x + rect.w, rect.y + rect.h);
            SDL_RenderFillRectF(r, &rect);
            return;
        }
        const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (auto& c : uv) vertex(pl.at(c[0], c[1]), toSdl(fillColorAt(s.fill, c[0], c[1]), alpha));
        tri(0, 1, 2);
        tri(0, 2, 3);
        submit(nullptr, s.blend);
    }

    // A rounded rectangle or ellipse from the shape cache, drawn as a textured box.
    void drawShape(const Shape& s, const ShapeStyle& st, const Affine& D, float alpha) {
        if (st.width <= 0 || st.height <= 0) return;
        float scale = quantizedScale(axisScale(D));
        const float side = std::max(st.width, st.height) + 2 * st.margin(scale);
        if (side * scale > 4096) scale = 4096 / side;
        CachedTexture* t = shapeTexture(st, scale);
        if (!t) return;
        const Placement pl(s, D, st.margin(scale));
        texturedBox(pl, *t, 0, 0, 1, 1, Fill::solid({1, 1, 1, 1}), alpha, s.blend);
    }

    void strokeBox(const Shape& s, const Affine& D, float alpha) {
        if (s.stroke.kind == Fill::Kind::None || s.strokeWidth <= 0) return;
        ShapeStyle st;
        st.width = s.width;
        st.height = s.height;
        st.fill = Fill::none();
        st.stroke = s.stroke;
        st.strokeWidth = s.strokeWidth;
        drawShape(s, st, D, alpha);
    }

    void drawCircle(const Circle& s, const Affine& D, float alpha) {
        ShapeStyle st;
        st.ellipse = true;
        st.width = s.width;
        st.height = s.height;
        st.fill = s.fill;
        st.stroke = s.stroke;
        st.strokeWidth = s.strokeWidth;
        if (st.fill.kind == Fill::Kind::None && (st.stroke.kind == Fill::Kind::None || st.strokeWidth <= 0)) return;
        drawShape(s, st, D, alpha);
    }

    void drawLine(const Line& s, const Affine& D, float alpha) {
        if (s.points.size() < 2 || s.strokeWidth <= 0 || s.stroke.kind == Fill::Kind::None) return;
        const Bounds box = s.localBox();
        auto uvOf = [&box](Vec2 p) {
            return Vec2{box.width() > 0 ? (p.x - box.xMin) / box.width() : 0,
                        box.height() > 0 ? (p.y - box.yMin) / box.height() : 0};
        };
        auto put = [&](Vec2 p) {
            const Vec2 uv = uvOf(p);
            vertex(D.apply(p), toSdl(fillColorAt(s.stroke, uv.x, uv.y), alpha));
        };
        const float h = s.strokeWidth / 2;
        const float deviceWidth = s.strokeWidth * std::sqrt(std::fabs(D.determinant()));
        for (std::size_t i = 0; i + 1 < s.points.size(); ++i) {
            const Vec2 a = s.points[i], b = s.points[i + 1];
            const float dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
            if (len <= 0) continue;
            const Vec2 nrm{-dy / len * h, dx / len * h};
            const int base = static_cast<int>(verts.size());
            put({a.x + nrm.x, a.y + nrm.y});
            put({a.x - nrm.x, a.y - nrm.y});
            put({b.x - nrm.x, b.y - nrm.y});
            put({b.x + nrm.x, b.y + nrm.y});
            tri(base, base + 1, base + 2);
            tri(base, base + 2, base + 3);
        }
        // Round joins where segments meet, when wide enough to show a gap.
        if (deviceWidth >= 3) {
            const int n = circleSegments(deviceWidth / 2);
            for (std::size_t i = 1; i + 1 < s.points.size(); ++i) {
                const Vec2 p = s.points[i];
                const int base = static_cast<int>(verts.size());
                put(p);
                for (int k = 0; k < n; ++k) {
                    const float t = 2 * kPi * static_cast<float>(k) / static_cast<float>(n);
                    put({p.x + h * std::cos(t), p.y + h * std::sin(t)});
                }
                for (int k = 0; k < n; ++k) tri(base, base + 1 + k, base + 1 + (k + 1) % n);
            }
        }
        submit(nullptr, s.blend);
    }

    void drawImage(const Image& s, const Affine& D, float alpha) {
        if (s.missing || s.file.empty()) return;
        if (CachedTexture* t = imageTexture(s.file, s.filter, s.filterIntensity))
            texturedBox(Placement(s, D), *t, 0, 0, 1, 1, s.fill, alpha, s.blend);
        strokeBox(s, D, alpha);
    }

    void drawSprite(const Sprite& s, const Affine& D, float alpha) {
        const SpriteSheet& sh = s.sheet();
        if (sh.frameWidth <= 0 || sh.frameHeight <= 0) return;
        CachedTexture* t = imageTexture(sh.file, s.filter, s.filterIntensity);
        if (!t) return;
        // Frames are in the sheet's units, whatever the density of the file drawn.
        const int sw = sh.width > 0 ? sh.width : t->w, shh = sh.height > 0 ? sh.height : t->h;
        const int columns = sh.columns > 0 ? sh.columns : std::max(1, sw / sh.frameWidth);
        const int index = std::max(0, s.sheetFrame() - 1);
        const float fx = static_cast<float>((index % columns) * sh.frameWidth);
        const float fy = static_cast<float>((index / columns) * sh.frameHeight);
        const float tw = static_cast<float>(sw), th = static_cast<float>(shh);
        texturedBox(Placement(s, D), *t, fx / tw, fy / th, (fx + static_cast<float>(sh.frameWidth)) / tw,
                    (fy + static_cast<float>(sh.frameHeight)) / th, s.fill, alpha, s.blend);
    }

    void drawText(const Text& s, const Affine& D, float alpha) {
        if (s.text().empty() || s.fill.kind == Fill::Kind::None) return;
        const float scale = textScale(axisScale(D));
        // A solid colour is in the texture; only alpha is left to modulate.
        const Fill tint = s.fill.kind == Fill::Kind::Solid ? Fill::solid({1, 1, 1, s.fill.color.a}) : s.fill;
        const Placement whole(s, D);
        if (tallText(s, scale) && !whole.distorted) {
            drawTallText(s, whole, scale, tint, alpha);
            return;
        }
        const CachedTexture& t = textEntry(s, scale);
        if (t.tex) drawTextBox(whole, t, scale, tint, alpha, s.blend);
    }

    // The texture over a text's box (or a band's); the texture is the box at that scale rounded
    // up to whole pixels.
    void drawTextBox(const Placement& pl, const CachedTexture& t, float scale, const Fill& tint, float alpha,
                     BlendMode blend) {
        const float u1 = std::min(1.0f, pl.box.width() * scale / static_cast<float>(t.w));
        const float v1 = std::min(1.0f, pl.box.height() * scale / static_cast<float>(t.h));
        texturedBox(pl, t, 0, 0, u1, v1, tint, alpha, blend);
    }

    // The bands of a tall text that the clip (or the target) shows, each its own texture.
    void drawTallText(const Text& s, const Placement& whole, float scale, const Fill& tint, float alpha) {
        const SDL_Rect shown = clip ? intersect(*clip, targetRect()) : targetRect();
        if (shown.w <= 0 || shown.h <= 0) return;
        // The shown rectangle in the text's own units, from its top.
        const Affine back = whole.D.inverse();
        float top = std::numeric_limits<float>::max(), bottom = std::numeric_limits<float>::lowest();
        for (const auto& [x, y] : {std::pair{shown.x, shown.y}, std::pair{shown.x + shown.w, shown.y},
                                  std::pair{shown.x, shown.y + shown.h}, std::pair{shown.x + shown.w, shown.y + shown.h}}) {
            const float ly = back.apply({static_cast<float>(x), static_cast<float>(y)}).y - whole.box.yMin;
            top = std::min(top, ly);
            bottom = std::max(bottom, ly);
        }
        const auto layout = cachedLayout(s);
        const float skip = static_cast<float>(layout->lineSkip);
        if (skip <= 0 || bottom <= 0 || top >= whole.box.height()) return;
        const std::size_t n = bandLines(*layout, scale), lines = layout->lines.size();
        const std::size_t from = static_cast<std::size_t>(std::max(0.0f, top) / skip) / n;
        const std::size_t to = std::min((lines + n - 1) / n, static_cast<std::size_t>(bottom / skip) / n + 1);
        for (std::size_t band = from; band < to; ++band) {
            CachedTexture& t = textEntry(s, scale, band);
            if (!t.tex) continue;
            Placement pl = whole;
            pl.box.yMin = whole.box.yMin + static_cast<float>(band * n) * skip;
            pl.box.yMax = std::min(whole.box.yMax, pl.box.yMin + static_cast<float>(n) * skip);
            drawTextBox(pl, t, scale, tint, alpha, s.blend);
        }
    }

    // ---- Particles ----

    // A white dot of d x d pixels whose alpha falls off smoothly to the rim: the default particle.
    CachedTexture* dotTexture(int d) {
        const std::string key = std::string(kDotKey) + std::to_string(d);
        auto it = images.find(key);
        if (it == images.end()) {
            SDL_Surface* sf = SDL_CreateRGBSurfaceWithFormat(0, d, d, 32, SDL_PIXELFORMAT_ARGB8888);
            if (sf) {
                auto* px = static_cast<Uint32*>(sf->pixels);
                const float n = static_cast<float>(d);
                for (int y = 0; y < d; ++y)
                    for (int x = 0; x < d; ++x) {
                        const float dx = (static_cast<float>(x) + 0.5f) / n * 2 - 1, dy = (static_cast<float>(y) + 0.5f) / n * 2 - 1;
                        const float r = std::sqrt(dx * dx + dy * dy);
                        const float a = r >= 1 ? 0 : std::min(1.0f, (1 - r) * 2.0f);
                        px[y * (sf->pitch / 4) + x] = (static_cast<Uint32>(a * 255 + 0.5f) << 24) | 0xFFFFFFu;
                    }
            }
            it = images.emplace(key, fromSurface(sf)).first;
            imageBytes += textureBytes(it->second);
        }
        use(it->second);
        return it->second.tex ? &it->second : nullptr;
    }
    static constexpr const char* kDotKey = "\x1fparticle-dot|";
    static constexpr int kDotDrawn = 64;  // the dot stretched over the triangles of textured particles

    void drawParticles(const ParticleEmitter& e, const Affine& D, float alpha) {
        if (e.particles().empty()) return;
        const std::string& file = e.parameters().texture;
        CachedTexture* t = file.empty() ? nullptr : imageTexture(file, FilterKind::None, 1);
        const float scale = axisScale(D);
        // A dot has no visible spin: under a plain scale each is one copy of a dot drawn at its size.
        if (!t && polys.empty() && axisAligned(D) && std::fabs(std::fabs(D.a) - std::fabs(D.d)) < 1e-4f * scale) {
            for (const ParticleEmitter::Particle& q : e.particles()) {
                const int d = std::clamp(static_cast<int>(std::lround(q.size * scale)), 0, 512);
                if (d <= 0 || q.color.a <= 0) continue;
                CachedTexture* dot = dotTexture(d);
                if (!dot) return;
                const SDL_Color c = toSdl(q.color, alpha);
                const Vec2 p = D.apply({q.x, q.y});
                const SDL_FRect dst{p.x - static_cast<float>(d) / 2 - ox, p.y - static_cast<float>(d) / 2 - oy,
                                    static_cast<float>(d), static_cast<float>(d)};
                SDL_SetTextureColorMod(dot->tex, c.r, c.g, c.b);
                SDL_SetTextureAlphaMod(dot->tex, c.a);
                setTextureBlend(dot->tex, e.blend);
                flushDeferred();
                SDL_RenderCopyF(r, dot->tex, nullptr, &dst);
            }
            return;
        }
        if (!t) t = dotTexture(kDotDrawn);
        if (!t) return;
        constexpr float kDeg = 3.14159265358979f / 180.0f;
        for (const ParticleEmitter::Particle& q : e.particles()) {
            if (q.size <= 0 || q.color.a <= 0) continue;
            const float h = q.size / 2;
            const float cs = std::cos(q.spin * kDeg) * h, sn = std::sin(q.spin * kDeg) * h;
            const SDL_Color c = toSdl(q.color, alpha);
            const int base = static_cast<int>(verts.size());
            vertex(D.apply({q.x - cs + sn, q.y - sn - cs}), c, 0, 0);
            vertex(D.apply({q.x + cs + sn, q.y + sn - cs}), c, 1, 0);
            vertex(D.apply({q.x + cs - sn, q.y + sn + cs}), c, 1, 1);
            vertex(D.apply({q.x - cs - sn, q.y - sn + cs}), c, 0, 1);
            tri(base, base + 1, base + 2);
            tri(base, base + 2, base + 3);
        }
        submit(t->tex, e.blend);
    }

    // ---- Groups ----

    void drawNode(const Node& n, const Affine& parent, float parentAlpha) {
        if (!n.isVisible || !n.alive()) return;
        const float a = parentAlpha * clamp01(n.alpha);
        if (a <= 0) return;
        const Affine M = parent * n.localTransform();
        if (!n.isGroup() && numbering) {
            ++leafNo;
            if (findingCover) {
                if (n.kind() == NodeKind::Image || n.kind() == NodeKind::Sprite) lastPicture = leafNo;
                if (holding && n.kind() == NodeKind::Image) noteUntextured(static_cast<const Image&>(n));
                if (auto covered = placedToCover(n, device(M), a))
                    candidates.push_back({leafNo, n.kind() == NodeKind::Image ? static_cast<const Image*>(&n) : nullptr, *covered});
                return;
            }
            if (leafNo < coverNo) return;
            if (leafNo < stripNo) {
                const SDL_Rect rest = intersect(clip ? *clip : targetRect(), outsideStrip);
                if (rest.w <= 0 || rest.h <= 0) return;
                const std::optional<SDL_Rect> saved = clip;
                clip = rest;
                applyClip();
                drawLeaf(n, M, a);
                clip = saved;
                applyClip();
                return;
            }
        }
        drawLeaf(n, M, a);
    }

    void drawLeaf(const Node& n, const Affine& M, float a) {
        switch (n.kind()) {
            case NodeKind::Group:
            case NodeKind::Container: drawGroup(static_cast<const Group&>(n), M, a); break;
            case NodeKind::Rect: drawRect(static_cast<const Rect&>(n), device(M), a); break;
            case NodeKind::Circle: drawCircle(static_cast<const Circle&>(n), device(M), a); break;
            case NodeKind::Line: drawLine(static_cast<const Line&>(n), device(M), a); break;
            case NodeKind::Image: drawImage(static_cast<const Image&>(n), device(M), a); break;
            case NodeKind::Sprite: drawSprite(static_cast<const Sprite&>(n), device(M), a); break;
            case NodeKind::Text: drawText(static_cast<const Text&>(n), device(M), a); break;
            case NodeKind::Particles: drawParticles(static_cast<const ParticleEmitter&>(n), device(M), a); break;
        }
    }

    void drawGroup(const Group& g, const Affine& M, float a) {
        if (g.mask && !g.mask->path.empty()) {
            if (const MaskCoverage* m = mask(g.mask->path)) {
                const Affine P = maskToDevice(g, M, *m);
                if (!P.invertible()) return;
                if (m->window && axisAligned(P)) {
                    drawWindowed(g, M, a, P, *m->window);
                    return;
                }
                if (numbering) {
                    ++leafNo;
                    if (findingCover || leafNo < coverNo) return;
                }
                const bool wasNumbering = numbering;
                numbering = false;
                drawMasked(g, M, a, P, *m);
                numbering = wasNumbering;
                return;
            }
        }
        drawClipped(g, M, a);
    }

    // What of the target the leaf, drawn now, covers opaquely given that its picture has no
    // see-through pixel: all it shows (its clip, or the whole target) when it fills that;
    // none when that is not sure.
    std::optional<SDL_Rect> placedToCover(const Node& n, const Affine& D, float alpha) {
        if (!polys.empty() || !axisAligned(D) || toSdl({1, 1, 1, 1}, alpha).a != 255) return std::nullopt;
        const SDL_Rect area = clip ? intersect(*clip, targetRect()) : targetRect();
        if (area.w <= 0 || area.h <= 0) return std::nullopt;
        const bool image = n.kind() == NodeKind::Image, rect = n.kind() == NodeKind::Rect;
        if (!image && !rect) return std::nullopt;
        const auto& s = static_cast<const Shape&>(n);
        if (s.blend != BlendMode::Normal || !s.path.isZero() || s.fill.kind != Fill::Kind::Solid ||
            toSdl(s.fill.color, alpha).a != 255)
            return std::nullopt;
        if (rect) {
            const auto& rc = static_cast<const Rect&>(n);
            if (rc.cornerRadius > 0 || (rc.stroke.kind != Fill::Kind::None && rc.strokeWidth > 0)) return std::nullopt;
        }
        const Bounds b = s.localBox();
        const Vec2 p = D.apply({b.xMin, b.yMin}), q = D.apply({b.xMax, b.yMax});
        if (std::round(std::min(p.x, q.x)) > static_cast<float>(area.x) ||
            std::round(std::max(p.x, q.x)) < static_cast<float>(area.x + area.w) ||
            std::round(std::min(p.y, q.y)) > static_cast<float>(area.y) ||
            std::round(std::max(p.y, q.y)) < static_cast<float>(area.y + area.h))
            return std::nullopt;
        if (image && (static_cast<const Image&>(n).missing || static_cast<const Image&>(n).file.empty()))
            return std::nullopt;
        return area;
    }
    // The last leaf that covers the whole target; on the way, the last one after it that
    // covers a strip along a whole side (stripNo, outsideStrip).
    long lastCover() {
        stripNo = 0;
        const SDL_Rect t = targetRect();
        for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
            if (const Image* img = it->image) {
                const CachedTexture* tex = imageTexture(img->file, img->filter, img->filterIntensity);
                if (!tex || !tex->opaque) continue;
            }
            const SDL_Rect& c = it->covered;
            if (SDL_RectEquals(&c, &t)) return it->leaf;
            if (stripNo == 0)
                if (std::optional<SDL_Rect> rest = restOfTarget(c, t)) {
                    stripNo = it->leaf;
                    outsideStrip = *rest;
                }
        }
        return 0;
    }
    // The target less c, when c is a strip along a whole side of it.
    static std::optional<SDL_Rect> restOfTarget(const SDL_Rect& c, const SDL_Rect& t) {
        const bool fullHeight = c.y == t.y && c.h == t.h, fullWidth = c.x == t.x && c.w == t.w;
        if (fullHeight && c.x == t.x) return SDL_Rect{c.x + c.w, t.y, t.x + t.w - (c.x + c.w), t.h};
        if (fullHeight && c.x + c.w == t.x + t.w) return SDL_Rect{t.x, t.y, c.x - t.x, t.h};
        if (fullWidth && c.y == t.y) return SDL_Rect{t.x, c.y + c.h, t.w, t.y + t.h - (c.y + c.h)};
        if (fullWidth && c.y + c.h == t.y + t.h) return SDL_Rect{t.x, t.y, t.w, c.y - t.y};
        return std::nullopt;
    }

    void drawChildren(const Group& g, const Affine& M, float a) {
        for (const auto& c : g.children()) drawNode(*c, M, a);
    }

    void drawClipped(const Group& g, const Affine& M, float a) {
        if (g.kind() != NodeKind::Container) {
            drawChildren(g, M, a);
            return;
        }
        const Bounds cb = static_cast<const Container&>(g).clipBox();
        const Affine D = device(M);
        const Vec2 q[4] = {D.apply({cb.xMin, cb.yMin}), D.apply({cb.xMax, cb.yMin}), D.apply({cb.xMax, cb.yMax}),
                           D.apply({cb.xMin, cb.yMax})};
        if (axisAligned(D)) {
            clippedBetween(q[0], q[2], [&] { drawChildren(g, M, a); });
            return;
        }
        ClipPoly cp;
        for (const Vec2& p : q) cp.pts.push_back({p.x, p.y});
        cp.sign = D.determinant() >= 0 ? 1.0f : -1.0f;
        polys.push_back(std::move(cp));
        drawChildren(g, M, a);
        polys.pop_back();
    }

    // The masked group's layer, sized w x h.
    Layer& layerFor(const Group& g, int w, int h) {
        Layer& l = layers[g.id()];
        l.used = drawNo;
        l.stamp = PixelBudget::instance().stamp();
        if (l.w != w || l.h != h || !l.target || !l.stream) {
            destroyLayer(l);
            l.w = w;
            l.h = h;
            l.filled = false;
            l.target = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
            l.stream = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
            layerBytes += layerBytesOf(l);
        }
        return l;
    }

    // Mask image pixels to device.
    Affine maskToDevice(const Group& g, const Affine& M, const MaskCoverage& m) const {
        const Group::Mask& mk = *g.mask;
        const float mw = mk.width > 0 ? mk.width : static_cast<float>(m.w);
        const float mh = mk.height > 0 ? mk.height : static_cast<float>(m.h);
        return device(M) * Affine::translate(mk.x, mk.y) * Affine::scale(mk.xScale, mk.yScale) *
               Affine::translate(-mw / 2, -mh / 2) * Affine::scale(mw / static_cast<float>(m.w), mh / static_cast<float>(m.h));
    }

    // Runs draw clipped, within the current clip, to the device rectangle with corners p and q.
    template <class Draw>
    void clippedBetween(const Vec2& p, const Vec2& q, Draw&& draw) {
        const float x0 = std::round(std::min(p.x, q.x)), x1 = std::round(std::max(p.x, q.x));
        const float y0 = std::round(std::min(p.y, q.y)), y1 = std::round(std::max(p.y, q.y));
        const SDL_Rect box{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
        const SDL_Rect next = intersect(clip ? *clip : targetRect(), box);
        if (next.w <= 0 || next.h <= 0) return;
        const std::optional<SDL_Rect> saved = clip;
        clip = next;
        applyClip();
        draw();
        clip = saved;
        applyClip();
    }

    // A mask that is a white rectangle on an axis-aligned group: its window is a clip.
    void drawWindowed(const Group& g, const Affine& M, float a, const Affine& P, const MaskCoverage::Window& w) {
        clippedBetween(P.apply({static_cast<float>(w.x0), static_cast<float>(w.y0)}),
                       P.apply({static_cast<float>(w.x1), static_cast<float>(w.y1)}), [&] { drawClipped(g, M, a); });
    }

    void drawMasked(const Group& g, const Affine& M, float a, const Affine& P, const MaskCoverage& m) {
        const Vec2 q[4] = {P.apply({0, 0}), P.apply({static_cast<float>(m.w), 0}),
                           P.apply({static_cast<float>(m.w), static_cast<float>(m.h)}), P.apply({0, static_cast<float>(m.h)})};
        float x0 = q[0].x, x1 = q[0].x, y0 = q[0].y, y1 = q[0].y;
        for (const Vec2& p : q) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
        const SDL_Rect box{static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)),
                           static_cast<int>(std::ceil(x1) - std::floor(x0)), static_cast<int>(std::ceil(y1) - std::floor(y0))};
        const SDL_Rect R = intersect(clip ? *clip : targetRect(), box);
        if (R.w <= 0 || R.h <= 0) return;
        Layer& L = layerFor(g, R.w, R.h);
        if (!L.target || !L.stream) {
            reportOnce("layer", std::string("cannot make a mask layer: ") + SDL_GetError());
            drawClipped(g, M, a);
            return;
        }
        // The mask is applied again only when something drawn in the layer changed.
        const Affine D = device(M);
        std::uint64_t state = drawnState(g);
        for (float v : {D.a, D.b, D.c, D.d, D.tx, D.ty, a}) {
            std::uint32_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            state = (state ^ bits) * 0x100000001B3ull;
        }
        state ^= static_cast<std::uint64_t>(R.x) << 48 ^ static_cast<std::uint64_t>(R.y) << 32 ^ imageGeneration;
        if (!L.filled || L.state != state) {
            if (!maskInto(L, g, M, a, P, m, R)) return;
            L.state = state;
            L.filled = true;
        }
        composite(L, R);
    }

    // Draws the group into the layer's target, reads it back and multiplies it by the mask.
    bool maskInto(Layer& L, const Group& g, const Affine& M, float a, const Affine& P, const MaskCoverage& m,
                  const SDL_Rect& R) {
        // Draw the group's content into the layer.
        SDL_Texture* previous = SDL_GetRenderTarget(r);
        const float sox = ox, soy = oy;
        const int stw = tw, sth = th;
        const std::optional<SDL_Rect> sclip = clip;
        std::vector<ClipPoly> spolys;
        spolys.swap(polys);
        flushDeferred();
        SDL_SetRenderTarget(r, L.target);
        ox = static_cast<float>(R.x);
        oy = static_cast<float>(R.y);
        tw = R.w;
        th = R.h;
        clip.reset();
        applyClip();
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
        SDL_RenderClear(r);
        drawClipped(g, M, a);
        pixels.resize(static_cast<std::size_t>(R.w) * static_cast<std::size_t>(R.h));
        const int read = SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), R.w * 4);
        SDL_SetRenderTarget(r, previous);
        ox = sox;
        oy = soy;
        tw = stw;
        th = sth;
        clip = sclip;
        polys.swap(spolys);
        applyClip();
        if (read != 0) {
            reportOnce("readback", std::string("cannot read a mask layer: ") + SDL_GetError());
            return false;
        }

        // The layer holds colour premultiplied by coverage: undo that, then apply the mask.
        // Mask coordinates step by the inverse's first column along a row.
        const Affine inv = P.inverse();
        coverage.resize(static_cast<std::size_t>(R.w));
        for (int y = 0; y < R.h; ++y) {
            const float dy = static_cast<float>(R.y + y) + 0.5f;
            std::uint32_t* row = pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(R.w);
            const Vec2 start = inv.apply({static_cast<float>(R.x) + 0.5f, dy});
            m.sampleRow(start.x, start.y, inv.a, inv.b, R.w, coverage.data());
            for (int x = 0; x < R.w; ++x) {
                const std::uint32_t p = row[x];
                const std::uint32_t A = p >> 24;
                const std::uint32_t cov = coverage[static_cast<std::size_t>(x)];
                if (A == 0 || cov == 0) {
                    row[x] = 0;
                } else if (A == 255) {  // opaque: nothing to undo
                    row[x] = (cov << 24) | (p & 0xFFFFFF);
                } else {
                    auto un = [A](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + A / 2) / A); };
                    const std::uint32_t na = (A * cov + 127) / 255;
                    row[x] = (na << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
                }
            }
        }
        SDL_UpdateTexture(L.stream, nullptr, pixels.data(), R.w * 4);
        return true;
    }

    void composite(const Layer& L, const SDL_Rect& R) {
        // Through the regular path, so outer clipping applies.
        const SDL_Color white{255, 255, 255, 255};
        const float fx0 = static_cast<float>(R.x), fy0 = static_cast<float>(R.y);
        const float fx1 = fx0 + static_cast<float>(R.w), fy1 = fy0 + static_cast<float>(R.h);
        vertex({fx0, fy0}, white, 0, 0);
        vertex({fx1, fy0}, white, 1, 0);
        vertex({fx1, fy1}, white, 1, 1);
        vertex({fx0, fy1}, white, 0, 1);
        tri(0, 1, 2);
        tri(0, 2, 3);
        submit(L.stream, BlendMode::Normal);
    }

    // ---- Frame ----

    void evict() {
        if (drawNo % 60 != 0) return;
        const long oldest = drawNo - kEvictAfterDraws;
        dropSpares(oldest);
        for (auto [cache, bytes] :
             {std::pair{&images, &imageBytes}, std::pair{&texts, &textBytes}, std::pair{&shapes, &shapeBytes}})
            for (auto it = cache->begin(); it != cache->end();) {
                auto next = std::next(it);
                if (it->second.used >= oldest) {
                } else if (cache == &images) {
                    dropImage(it);
                } else {
                    drop(*cache, it, *bytes);
                }
                it = next;
            }
        for (auto it = layers.begin(); it != layers.end();) {
            auto next = std::next(it);
            if (it->second.used < oldest) dropLayer(it);
            it = next;
        }
    }

    // Whether to hold the frame: the pictures it shows (past the cover, the cover's made first)
    // made textures, back to front, where their decodes have ended and the frame's share allows;
    // some still being decoded or left for later, or making them took the share.
    bool holdForDecodes() {
        const std::size_t made = images.size();
        for (const auto& [leaf, img] : untextured)
            if (leaf >= coverNo) imageTexture(img->file, img->filter, img->filterIntensity);
        return waiting || (images.size() != made && msSinceDrawStart() > heldShareMs);
    }

    // False when the frame is held (mayHold), nothing drawn.
    bool draw(const Group& stage, const Group* overlay, bool mayHold) {
        ++drawNo;
        // A frame never waits on a decode worker: it is held, or drawn without what is not decoded yet.
        drawWaitMs = mayHold ? 0 : decodeWaitMs;
        drawing = true;
        waiting = false;
        drawStart = clock();
        const unsigned gen = ImageCache::instance().generation();
        if (gen != imageGeneration) {
            while (!images.empty()) dropImage(images.begin());
            clearMasks();
            imageGeneration = gen;
        }
        SDL_SetRenderTarget(r, nullptr);
        SDL_GetRendererOutputSize(r, &tw, &th);
        ox = oy = 0;
        clip.reset();
        polys.clear();
        applyClip();
        findingCover = true;
        numbering = true;
        leafNo = coverNo = lastPicture = 0;
        candidates.clear();
        untextured.clear();
        awaited.clear();
        madeHolding = 0;
        holding = mayHold && (!heldSince || drawStart - *heldSince < Renderer::kHoldMs);
        drawNode(stage, Affine{}, 1);
        if (overlay) drawNode(*overlay, Affine{}, 1);
        findingCover = false;
        coverNo = lastCover();  // and stripNo, which lies after it when set; a picture being decoded covers nothing
        if (holding && holdForDecodes()) {
            // Drawn again next frame; what was made or drawn here counts as on screen (a held frame
            // has a number of its own: frames held page after page keep only the last one's).
            waiting = true;
            holding = false;
            if (!heldSince) heldSince = drawStart;
            drawing = false;
            PixelBudget::instance().trim();
            return false;
        }
        holding = false;
        heldSince.reset();
        leafNo = 0;
        if (coverNo == 0) {
            SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
            SDL_RenderClear(r);
        }
        drawNode(stage, Affine{}, 1);
        if (overlay) drawNode(*overlay, Affine{}, 1);
        flushDeferred();
        drawing = false;
        PixelBudget::instance().trim();
        evict();
        return true;
    }
};

Renderer::Renderer(SDL_Renderer* r, SDL_Surface* surface) : impl_(std::make_unique<Impl>()) {
    impl_->r = r;
    impl_->givenSurface = surface;
    SDL_RendererInfo info;
    const bool known = SDL_GetRendererInfo(r, &info) == 0;
    impl_->software = known && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    if (impl_->software) ImageCache::instance().setTexturePages(true);
    if (SDL_Window* window = SDL_RenderGetWindow(r); window && known) {
        const Uint32 f = SDL_GetWindowPixelFormat(window);
        const bool taken = impl_->software || std::find(info.texture_formats, info.texture_formats + info.num_texture_formats,
                                                        f) != info.texture_formats + info.num_texture_formats;
        if (SDL_BYTESPERPIXEL(f) == 4 && SDL_BITSPERPIXEL(f) == 24 && !SDL_ISPIXELFORMAT_ALPHA(f) && taken)
            impl_->opaqueFormat = f;
    }
    const SDL_BlendMode screen =
        SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR, SDL_BLENDOPERATION_ADD,
                                   SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
    // Screen needs a custom blend mode; the software renderer has none, so it adds instead.
    impl_->screenMode = SDL_SetRenderDrawBlendMode(r, screen) == 0 ? screen : SDL_BLENDMODE_ADD;
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
}

Renderer::~Renderer() = default;

void Renderer::clearTextureCache() { impl_->clearAll(); }

void Renderer::prepare(double ms) { impl_->prepare(ms); }

std::size_t Renderer::imageTextureBytes() const { return impl_->imageBytes; }
std::size_t Renderer::textTextureBytes() const { return impl_->textBytes; }

void Renderer::setDecodeWait(double ms) { impl_->decodeWaitMs = ms; }

void Renderer::setHeldShare(double ms) { impl_->heldShareMs = ms; }

void Renderer::setClock(Clock clock) { impl_->clock = std::move(clock); }

bool Renderer::waitingForPictures() const { return impl_->waiting; }

std::size_t Renderer::cachedTextures() const { return impl_->images.size() + impl_->texts.size() + impl_->shapes.size(); }

void Renderer::draw(const Group& stage, const Group* overlay, float sx, float sy) {
    impl_->sx = sx;
    impl_->sy = sy;
    impl_->draw(stage, overlay, false);
}

bool Renderer::drawUnlessDecoding(const Group& stage, const Group* overlay, float sx, float sy) {
    impl_->sx = sx;
    impl_->sy = sy;
    return impl_->draw(stage, overlay, true);
}

}  // namespace engine
