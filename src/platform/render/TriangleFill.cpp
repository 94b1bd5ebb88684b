#include "platform/render/TriangleFill.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define FABLORIN_AVX2_BLEND 1
#endif

namespace engine {

namespace {

constexpr double kOne = 4294967296.0;  // 32.32 fixed point
constexpr int kRowsAhead = 4;          // how far below the texels and pixels to come are fetched early
// A step within this of one texel (32.32) copies a row in stretches of 32 texels or more.
constexpr std::int64_t kNearlyOne = std::int64_t{1} << 27;

std::int64_t toFixed(double v) { return static_cast<std::int64_t>(std::clamp(v, -1e6, 1e6) * kOne); }

// n texels of a row as they are, the alpha byte set where alpha is.
void copyRow(const std::uint32_t* in, std::uint32_t* out, int n, std::uint32_t alpha) {
    if (alpha == 0) {
        std::memcpy(out, in, static_cast<std::size_t>(n) * sizeof(std::uint32_t));
        return;
    }
    int i = 0;
#ifdef __SSE2__
    const __m128i set = _mm_set1_epi32(static_cast<int>(alpha));
    for (; i + 4 <= n; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), set));
#endif
    for (; i < n; ++i) out[i] = alpha | in[i];
}

// Where the count texels of a run from (uf, vf) start in the texture, when the run steps one
// texel a pixel along a texture row (an unscaled picture) and lies inside it; null otherwise.
const std::uint32_t* unscaledRun(const Texels& tex, std::int64_t uf, std::int64_t vf, std::int64_t du, std::int64_t dv,
                                 int count) {
    if (du != std::int64_t{1} << 32 || dv != 0 || uf < 0 || vf < 0 || (uf >> 32) + count > tex.w || (vf >> 32) >= tex.h)
        return nullptr;
    return tex.pixels + (vf >> 32) * tex.pitch + (uf >> 32);
}

// Writes the count texels of a run stepped in 32.32 fixed point from (uf, vf) to out, an opaque
// texture's with the alpha byte set; coordinates past the texture's edges take the edge's texels.
// ahead: the texel offset, from each few pixels' texel, fetched early (where rows still to come read).
void copyRun(const Texels& tex, std::int64_t uf, std::int64_t vf, std::int64_t du, std::int64_t dv, int count,
             std::uint32_t* out, std::ptrdiff_t ahead) {
    const std::uint32_t alpha = tex.opaque ? 0xFF000000u : 0;
    if (const std::uint32_t* row = unscaledRun(tex, uf, vf, du, dv, count)) {  // a row's texels as they are
        copyRow(row, out, count, alpha);
        return;
    }
    const std::uint32_t* texels = tex.pixels;
    const std::int64_t pitch = tex.pitch;
    // Where the run's ends (and so all between) fall inside the texture, no clamping.
    const std::int64_t n = count - 1;
    const std::int64_t uLast = uf + du * n, vLast = vf + dv * n;
    const std::int64_t uMax = static_cast<std::int64_t>(tex.w) << 32, vMax = static_cast<std::int64_t>(tex.h) << 32;
    if (std::min(uf, uLast) >= 0 && std::max(uf, uLast) < uMax && std::min(vf, vLast) >= 0 && std::max(vf, vLast) < vMax) {
        // Along a texture row at nearly a texel a pixel (a picture a little off its size): stretches
        // of texels side by side, each copied as it is, between a texel skipped or taken twice.
        // Pixel i takes texel i + ((uf + e * i) >> 32).
        const std::int64_t e = du - (std::int64_t{1} << 32);
        if (dv == 0 && e != 0 && std::abs(e) <= kNearlyOne) {
            const std::uint32_t* row = texels + (vf >> 32) * pitch;
            std::int64_t at = uf;
            for (int i = 0; i < count;) {
                const std::int64_t offset = at >> 32;
                // The first pixel after i with another offset.
                const std::int64_t next = e > 0 ? i + ((((offset + 1) << 32) - at) + e - 1) / e
                                                : i + (at - (offset << 32)) / -e + 1;
                const int stop = static_cast<int>(std::min<std::int64_t>(next, count));
                copyRow(row + offset + i, out + i, stop - i, alpha);
                at += e * (stop - i);
                i = stop;
            }
            return;
        }
        // Four texels a step, each from the step's start: fewer instructions than one at a time.
        const std::int64_t du2 = du * 2, du3 = du * 3, dv2 = dv * 2, dv3 = dv * 3;
#ifdef __SSE2__
        constexpr std::int64_t kTwo = std::int64_t{2} << 32;
        const __m128i set = _mm_set1_epi32(static_cast<int>(alpha));
#endif
        int i = 0;
        for (; i + 4 <= count; i += 4, uf += du * 4, vf += dv * 4) {
            // The slanted rows of a bent picture read texels that the processor does not fetch
            // ahead by itself; waiting for them costs more than the copy.
            if (ahead != 0)
                __builtin_prefetch(reinterpret_cast<const void*>(
                    reinterpret_cast<std::uintptr_t>(texels + (vf >> 32) * pitch + (uf >> 32)) +
                    static_cast<std::uintptr_t>(ahead) * sizeof(std::uint32_t)));
            if ((vf >> 32) == ((vf + dv3) >> 32)) {  // the four from one texture row
                const std::uint32_t* row = texels + (vf >> 32) * pitch;
#ifdef __SSE2__
                // Steps under two texels that span three are one each: four texels side by side.
                const std::int64_t first = uf >> 32, span = ((uf + du3) >> 32) - first;
                if (span == 3 && du < kTwo) {
                    const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + first));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(t, set));
                    continue;
                }
                if (span == -3 && du > -kTwo) {
                    const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + first - 3));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                                     _mm_or_si128(_mm_shuffle_epi32(t, _MM_SHUFFLE(0, 1, 2, 3)), set));
                    continue;
                }
#endif
                out[i] = alpha | row[uf >> 32];
                out[i + 1] = alpha | row[(uf + du) >> 32];
                out[i + 2] = alpha | row[(uf + du2) >> 32];
                out[i + 3] = alpha | row[(uf + du3) >> 32];
                continue;
            }
            out[i] = alpha | texels[(vf >> 32) * pitch + (uf >> 32)];
            out[i + 1] = alpha | texels[((vf + dv) >> 32) * pitch + ((uf + du) >> 32)];
            out[i + 2] = alpha | texels[((vf + dv2) >> 32) * pitch + ((uf + du2) >> 32)];
            out[i + 3] = alpha | texels[((vf + dv3) >> 32) * pitch + ((uf + du3) >> 32)];
        }
        for (; i < count; ++i, uf += du, vf += dv) out[i] = alpha | texels[(vf >> 32) * pitch + (uf >> 32)];
        return;
    }
    const std::int64_t wLast = tex.w - 1, hLast = tex.h - 1;
    for (int i = 0; i < count; ++i, uf += du, vf += dv) {
        const std::int64_t iu = std::clamp<std::int64_t>(uf >> 32, 0, wLast);
        const std::int64_t iv = std::clamp<std::int64_t>(vf >> 32, 0, hLast);
        out[i] = alpha | texels[iv * pitch + iu];
    }
}

// One triangle ready to be walked row by row: its texel coordinates as affine functions of the
// pixel position, and its edges as x = x0 + (y - y0) * slope over their rows [yTop, yBottom).
struct Setup {
    struct Edge {
        float yTop, yBottom, x0, y0, slope;
    };
    Edge edges[3];
    int edgeCount = 0;
    int yFirst = 0, yEnd = 0;
    float px = 0, py = 0, u0 = 0, v0 = 0;
    double dudx = 0, dudy = 0, dvdx = 0, dvdy = 0;
    std::int64_t du = 0, dv = 0;
    std::ptrdiff_t ahead = 0;  // texel offset of the pixel kRowsAhead rows below
    std::size_t picture = 0;  // which of the pictures walked together
    SDL_Rect area{0, 0, 0, 0};
};

bool setUp(const SDL_Vertex& A, const SDL_Vertex& B, const SDL_Vertex& C, const Texels& tex, const SDL_Rect& area,
           Setup& t) {
    const SDL_FPoint &p0 = A.position, &p1 = B.position, &p2 = C.position;
    const float area2 = (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
    if (std::fabs(area2) < 1e-6f) return false;
    const float w = static_cast<float>(tex.w), h = static_cast<float>(tex.h);
    const float u0 = A.tex_coord.x * w, u1 = B.tex_coord.x * w, u2 = C.tex_coord.x * w;
    const float v0 = A.tex_coord.y * h, v1 = B.tex_coord.y * h, v2 = C.tex_coord.y * h;
    t.dudx = ((u1 - u0) * (p2.y - p0.y) - (u2 - u0) * (p1.y - p0.y)) / area2;
    t.dudy = ((u2 - u0) * (p1.x - p0.x) - (u1 - u0) * (p2.x - p0.x)) / area2;
    t.dvdx = ((v1 - v0) * (p2.y - p0.y) - (v2 - v0) * (p1.y - p0.y)) / area2;
    t.dvdy = ((v2 - v0) * (p1.x - p0.x) - (v1 - v0) * (p2.x - p0.x)) / area2;
    t.du = toFixed(t.dudx);
    t.dv = toFixed(t.dvdx);
    t.ahead = static_cast<std::ptrdiff_t>(std::lround(kRowsAhead * t.dvdy)) * tex.pitch +
              static_cast<std::ptrdiff_t>(std::lround(kRowsAhead * t.dudy));
    t.px = p0.x, t.py = p0.y, t.u0 = u0, t.v0 = v0;
    t.edgeCount = 0;
    for (const auto& [a, b] : {std::pair{&p0, &p1}, std::pair{&p1, &p2}, std::pair{&p2, &p0}}) {
        if (a->y == b->y) continue;
        t.edges[t.edgeCount++] = {std::min(a->y, b->y), std::max(a->y, b->y), a->x, a->y, (b->x - a->x) / (b->y - a->y)};
    }
    const float minY = std::min({p0.y, p1.y, p2.y}), maxY = std::max({p0.y, p1.y, p2.y});
    // Wholly beside the area: no pixel.
    if (std::max({p0.x, p1.x, p2.x}) < static_cast<float>(area.x) ||
        std::min({p0.x, p1.x, p2.x}) > static_cast<float>(area.x + area.w))
        return false;
    t.yFirst = std::max(area.y, static_cast<int>(std::ceil(minY - 0.5f)));
    t.yEnd = std::min(area.y + area.h, static_cast<int>(std::ceil(maxY - 0.5f)));
    t.area = area;
    return t.yFirst < t.yEnd;
}

// The triangle's run of pixels on row y inside its area, as span(t, y, x, count, u, v) with the
// first pixel's texel coordinates in 32.32 fixed point (t.du, t.dv a pixel). Returns the run's length.
template <class Span>
std::size_t rowOf(const Setup& t, int y, Span& span) {
    const SDL_Rect& area = t.area;
    const float yc = static_cast<float>(y) + 0.5f;
    float xl = 1e30f, xr = -1e30f;
    for (int e = 0; e < t.edgeCount; ++e) {
        const Setup::Edge& ed = t.edges[e];
        if (ed.yTop <= yc && yc < ed.yBottom) {
            const float x = ed.x0 + (yc - ed.y0) * ed.slope;
            xl = std::min(xl, x);
            xr = std::max(xr, x);
        }
    }
    if (xl > xr) return 0;
    // The first pixel centre at or right of each edge, within the area (std::ceil is slow here).
    const float lo = static_cast<float>(area.x), hi = static_cast<float>(area.x + area.w);
    auto firstAtOrRight = [&](float edge) {
        const float e = std::clamp(edge - 0.5f, lo, hi);
        const int i = static_cast<int>(e);
        return i + (static_cast<float>(i) < e);
    };
    const int xFirst = firstAtOrRight(xl), xEnd = firstAtOrRight(xr);
    if (xFirst >= xEnd) return 0;
    const double dx = static_cast<double>(xFirst) + 0.5 - t.px, dy = static_cast<double>(yc) - t.py;
    span(t, y, xFirst, xEnd - xFirst, toFixed(t.u0 + t.dudx * dx + t.dudy * dy), toFixed(t.v0 + t.dvdx * dx + t.dvdy * dy));
    return static_cast<std::size_t>(xEnd - xFirst);
}

// Adds the triangles of a picture to setups, numbered picture.
void addTriangles(const std::vector<SDL_Vertex>& v, const std::vector<int>& ix, const Texels& tex, const SDL_Rect& area,
                  std::size_t picture, std::vector<Setup>& setups) {
    if (!tex.pixels || tex.w <= 0 || tex.h <= 0) return;
    for (std::size_t k = 0; k + 2 < ix.size(); k += 3) {
        Setup t;
        if (!setUp(v[static_cast<std::size_t>(ix[k])], v[static_cast<std::size_t>(ix[k + 1])],
                   v[static_cast<std::size_t>(ix[k + 2])], tex, area, t))
            continue;
        t.picture = picture;
        setups.push_back(t);
    }
}

// Walks the pixels of the triangles set up, a row at a time over all of them (so the rows are
// gone through in order), each row's runs in the triangles' order, or the reverse (frontmost
// first). Returns the number of pixels walked.
template <class Span>
std::size_t walkRows(const std::vector<Setup>& setups, bool frontFirst, Span&& span) {
    if (setups.empty()) return 0;
    int yFirst = setups.front().yFirst, yEnd = setups.front().yEnd;
    for (const Setup& t : setups) {
        yFirst = std::min(yFirst, t.yFirst);
        yEnd = std::max(yEnd, t.yEnd);
    }
    // Triangles join the rows they reach in order of their first row, and leave after their last.
    thread_local std::vector<std::size_t> orderKept, activeKept;
    std::vector<std::size_t>& order = orderKept, &active = activeKept;  // found once, not in each row
    order.resize(setups.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(),
                     [&setups](std::size_t a, std::size_t b) { return setups[a].yFirst < setups[b].yFirst; });
    active.clear();
    std::size_t next = 0, walked = 0;
    for (int y = yFirst; y < yEnd; ++y) {
        const std::size_t before = active.size();
        while (next < order.size() && setups[order[next]].yFirst <= y) active.push_back(order[next++]);
        if (active.size() != before) std::sort(active.begin(), active.end());
        active.erase(std::remove_if(active.begin(), active.end(), [&](std::size_t k) { return setups[k].yEnd <= y; }),
                     active.end());
        if (frontFirst)
            for (auto k = active.rbegin(); k != active.rend(); ++k) walked += rowOf(setups[*k], y, span);
        else
            for (std::size_t k : active) walked += rowOf(setups[k], y, span);
    }
    return walked;
}

template <class Span>
std::size_t walkAll(const std::vector<SDL_Vertex>& v, const std::vector<int>& ix, const Texels& tex,
                    const SDL_Rect& area, Span&& span) {
    thread_local std::vector<Setup> setups;
    setups.clear();
    addTriangles(v, ix, tex, area, 0, setups);
    return walkRows(setups, false, span);
}

// src over dst, both ARGB8888 (dst's top byte may be unused), each channel rounded.
inline std::uint32_t over(std::uint32_t s, std::uint32_t d) {
    const std::uint32_t a = s >> 24;
    const std::uint32_t na = 255 - a;
    // Two channels a multiply, 16 bits apart; the source's alpha counts as 255 in the alpha lane.
    std::uint32_t rb = (s & 0xFF00FFu) * a + (d & 0xFF00FFu) * na + 0x800080u;
    std::uint32_t ag = (0xFF0000u | ((s >> 8) & 0xFFu)) * a + ((d >> 8) & 0xFF00FFu) * na + 0x800080u;
    rb = ((rb + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
    ag = ((ag + ((ag >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
    return (ag << 8) | rb;
}

// src[i] over dst[i] for n pixels, as over() does.
void overRun(const std::uint32_t* src, std::uint32_t* dst, int n) {
    int i = 0;
#ifdef __SSE2__
    // Two pixels a half, each channel a 16-bit lane.
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255), half = _mm_set1_epi16(128);
    const __m128i alphaLane = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    auto blend = [&](__m128i s, __m128i d) {
        __m128i a = _mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3));
        a = _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
        s = _mm_or_si128(_mm_andnot_si128(alphaLane, s), alphaLane);  // the source's alpha counts as 255
        __m128i x = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, _mm_sub_epi16(full, a))), half);
        return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
    };
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        __m128i* at = reinterpret_cast<__m128i*>(dst + i);
        const __m128i d = _mm_loadu_si128(at);
        const __m128i lo = blend(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i hi = blend(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(at, _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) dst[i] = over(src[i], dst[i]);
}

#ifdef FABLORIN_AVX2_BLEND
// copyBlendedRun's blend of eight pixels at a time, where the processor has AVX2: the same steps
// on twice as many lanes (each half of a register packs back as it was unpacked).
__attribute__((target("avx2"))) __m256i blendLanes(__m256i s, __m256i d) {
    const __m256i full = _mm256_set1_epi16(255);
    const __m256i alphaLane = _mm256_set_epi16(255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0);
    __m256i a = _mm256_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3));
    a = _mm256_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
    const __m256i sa = _mm256_or_si256(_mm256_andnot_si256(alphaLane, a), alphaLane);
    return _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(s, sa), 8),
                            _mm256_srli_epi16(_mm256_mullo_epi16(d, _mm256_sub_epi16(full, a)), 8));
}
// The first pixels of the run, eight at a time; returns how many.
__attribute__((target("avx2"))) int blendEights(const std::uint32_t* src, std::uint32_t* dst, int n) {
    const __m256i zero = _mm256_setzero_si256(), opaque = _mm256_set1_epi32(255);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        __m256i* at = reinterpret_cast<__m256i*>(dst + i);
        const __m256i d = _mm256_loadu_si256(at);
        const __m256i mixed = _mm256_packus_epi16(blendLanes(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero)),
                                                  blendLanes(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero)));
        const __m256i a = _mm256_srli_epi32(s, 24);
        const __m256i keep = _mm256_cmpeq_epi32(a, zero), take = _mm256_cmpeq_epi32(a, opaque);
        const __m256i out = _mm256_or_si256(_mm256_and_si256(keep, d), _mm256_and_si256(take, s));
        _mm256_storeu_si256(at, _mm256_or_si256(out, _mm256_andnot_si256(_mm256_or_si256(keep, take), mixed)));
    }
    return i;
}
bool hasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

}  // namespace

void copyBlendedRun(const std::uint32_t* src, std::uint32_t* dst, int n) {
    int i = 0;
#ifdef FABLORIN_AVX2_BLEND
    if (n >= 8 && hasAvx2()) i = blendEights(src, dst, n);
#endif
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255), clear = _mm_setzero_si128();
    const __m128i alphaLane = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0), opaque = _mm_set1_epi32(255);
    // Two pixels, each channel a 16-bit lane.
    auto blend = [&](__m128i s, __m128i d) {
        __m128i a = _mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3));
        a = _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
        const __m128i sa = _mm_or_si128(_mm_andnot_si128(alphaLane, a), alphaLane);
        return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s, sa), 8),
                             _mm_srli_epi16(_mm_mullo_epi16(d, _mm_sub_epi16(full, a)), 8));
    };
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        __m128i* at = reinterpret_cast<__m128i*>(dst + i);
        const __m128i d = _mm_loadu_si128(at);
        const __m128i mixed = _mm_packus_epi16(blend(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                                               blend(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
        const __m128i a = _mm_srli_epi32(s, 24);
        const __m128i keep = _mm_cmpeq_epi32(a, clear), take = _mm_cmpeq_epi32(a, opaque);
        const __m128i out = _mm_or_si128(_mm_and_si128(keep, d), _mm_and_si128(take, s));
        _mm_storeu_si128(at, _mm_or_si128(out, _mm_andnot_si128(_mm_or_si128(keep, take), mixed)));
    }
#endif
    for (; i < n; ++i) {
        const std::uint32_t s = src[i], d = dst[i], a = s >> 24;
        if (a == 0) continue;
        if (a == 255) {
            dst[i] = s;
            continue;
        }
        std::uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const std::uint32_t sc = shift == 24 ? 255 : (s >> shift & 0xFF), dc = d >> shift & 0xFF;
            out |= std::min<std::uint32_t>(255, (sc * a >> 8) + (dc * (255 - a) >> 8)) << shift;
        }
        dst[i] = out;
    }
}

void fillTriangles(const std::vector<SDL_Vertex>& v, const std::vector<int>& ix, const Texels& tex, const SDL_Rect& area,
                   std::vector<std::uint32_t>& out) {
    out.resize(static_cast<std::size_t>(area.w) * static_cast<std::size_t>(area.h));
    fillTriangles(v, ix, tex, area, out.data(), area.w);
}

std::size_t fillTriangles(const std::vector<SDL_Vertex>& v, const std::vector<int>& ix, const Texels& tex,
                          const SDL_Rect& area, std::uint32_t* out, int pitch) {
    const std::size_t rowPitch = static_cast<std::size_t>(pitch);
    for (int y = 0; y < area.h; ++y)
        std::fill_n(out + static_cast<std::size_t>(y) * rowPitch, static_cast<std::size_t>(area.w), 0u);
    return walkAll(v, ix, tex, area, [&](const Setup& t, int y, int x, int count, std::int64_t u, std::int64_t vv) {
        std::uint32_t* row = out + static_cast<std::size_t>(y - area.y) * rowPitch + static_cast<std::size_t>(x - area.x);
        copyRun(tex, u, vv, t.du, t.dv, count, row, t.ahead);
    });
}

void blendTriangles(const std::vector<SDL_Vertex>& v, const std::vector<int>& ix, const Texels& tex,
                    const SDL_Rect& area, std::uint32_t* target, int pitch) {
    const std::size_t rowPitch = static_cast<std::size_t>(pitch);
    walkAll(v, ix, tex, area, [&](const Setup& t, int y, int x, int count, std::int64_t u, std::int64_t vv) {
        const std::int64_t du = t.du, dv = t.dv;
        std::uint32_t* row = target + static_cast<std::size_t>(y) * rowPitch + static_cast<std::size_t>(x);
        if (tex.opaque) {
            copyRun(tex, u, vv, du, dv, count, row, t.ahead);
            return;
        }
        // What lies under the same run some rows below, which a narrow picture's rows do not
        // bring in by themselves.
        if (y + kRowsAhead < area.y + area.h)
            for (int k = 0; k < count; k += 16) __builtin_prefetch(row + kRowsAhead * rowPitch + k);
        // Unscaled texels are blended straight from the texture; others a piece at a time, then
        // over what is under them.
        if (const std::uint32_t* texels = unscaledRun(tex, u, vv, du, dv, count)) {
            overRun(texels, row, count);
            return;
        }
        constexpr int kPiece = 256;
        std::uint32_t piece[kPiece];
        for (int done = 0; done < count; done += kPiece) {
            const int n = std::min(kPiece, count - done);
            copyRun(tex, u + du * done, vv + dv * done, du, dv, n, piece, t.ahead);
            overRun(piece, row + done, n);
        }
    });
}

void copyRect(const Texels& tex, const SDL_Rect& area, const SDL_Rect& drawn, std::uint32_t* target, int pitch) {
    const std::uint32_t alpha = tex.opaque ? 0xFF000000u : 0;
    const int w = std::min(area.w, tex.w), h = std::min(area.h, tex.h);
    if (w <= 0) return;
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* in = tex.pixels + static_cast<std::ptrdiff_t>(y) * tex.pitch;
        std::uint32_t* out = target + static_cast<std::ptrdiff_t>(area.y + y) * pitch + area.x;
        const int row = area.y + y;
        if (row < drawn.y || row >= drawn.y + drawn.h) {
            copyRow(in, out, w, alpha);
            continue;
        }
        // The row but the drawn part's columns.
        const int left = std::clamp(drawn.x - area.x, 0, w), right = std::clamp(drawn.x + drawn.w - area.x, left, w);
        copyRow(in, out, left, alpha);
        copyRow(in + right, out + right, w - right, alpha);
    }
}

void copyFrontmost(const std::vector<OpaqueTriangles>& pictures, std::uint32_t* target, int pitch) {
    copyFrontmost(pictures, target, pitch, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

void copyFrontmost(const std::vector<OpaqueTriangles>& pictures, std::uint32_t* target, int pitch, int firstRow,
                   int endRow) {
    thread_local std::vector<Setup> setups;
    setups.clear();
    for (std::size_t p = 0; p < pictures.size(); ++p) {
        SDL_Rect area = pictures[p].area;
        const int top = std::max(area.y, firstRow), bottom = std::min(area.y + area.h, endRow);
        area.y = top;
        area.h = std::max(0, bottom - top);
        addTriangles(*pictures[p].v, *pictures[p].ix, pictures[p].tex, area, p, setups);
    }
    // Each row's runs come frontmost first; a run is written where no run before it on the row was.
    thread_local std::vector<std::pair<int, int>> coveredKept;
    std::vector<std::pair<int, int>>& covered = coveredKept;  // sorted, apart
    int row = -1;
    const std::size_t rowPitch = static_cast<std::size_t>(pitch);
    walkRows(setups, true, [&](const Setup& t, int y, int x, int count, std::int64_t u, std::int64_t v) {
        if (y != row) {
            covered.clear();
            row = y;
        }
        std::uint32_t* out = target + static_cast<std::size_t>(y) * rowPitch;
        const OpaqueTriangles& picture = pictures[t.picture];
        const SDL_Rect& drawn = picture.drawn;
        const bool rowDrawn = y >= drawn.y && y < drawn.y + drawn.h;
        // Pixels [from, to) of the run, but those of the picture drawn already.
        auto put = [&](int from, int to) {
            auto copy = [&](int a, int b) {
                if (a >= b) return;
                const std::int64_t skip = a - x;
                copyRun(picture.tex, u + t.du * skip, v + t.dv * skip, t.du, t.dv, b - a, out + a, t.ahead);
            };
            if (!rowDrawn) return copy(from, to);
            copy(from, std::min(to, drawn.x));
            copy(std::max(from, drawn.x + drawn.w), to);
        };
        const int end = x + count;
        int at = x;  // written up to here
        std::size_t k = 0;
        for (; k < covered.size() && covered[k].second <= x; ++k) {
        }
        const std::size_t firstTouched = k;
        for (; k < covered.size() && covered[k].first < end; ++k) {
            if (covered[k].first > at) put(at, covered[k].first);
            at = std::max(at, covered[k].second);
        }
        if (at < end) put(at, end);
        // The run joins the covered stretches it touches.
        int first = x, last = end;
        std::size_t lastTouched = firstTouched;
        while (lastTouched < covered.size() && covered[lastTouched].first <= end) {
            first = std::min(first, covered[lastTouched].first);
            last = std::max(last, covered[lastTouched].second);
            ++lastTouched;
        }
        covered.erase(covered.begin() + static_cast<std::ptrdiff_t>(firstTouched),
                      covered.begin() + static_cast<std::ptrdiff_t>(lastTouched));
        covered.insert(covered.begin() + static_cast<std::ptrdiff_t>(firstTouched), {first, last});
    });
}

SDL_Rect uncoveredPart(const std::vector<OpaqueTriangles>& pictures, const SDL_Rect& box) {
    if (box.w <= 0 || box.h <= 0) return box;
    thread_local std::vector<Setup> setups;
    setups.clear();
    for (std::size_t p = 0; p < pictures.size(); ++p) {
        SDL_Rect area{0, 0, 0, 0};
        if (SDL_IntersectRect(&pictures[p].area, &box, &area))
            addTriangles(*pictures[p].v, *pictures[p].ix, pictures[p].tex, area, p, setups);
    }
    // Each row of the box: how far the runs on it reach unbroken from its left and from its right.
    thread_local std::vector<int> fromLeftKept, fromRightKept;
    thread_local std::vector<std::pair<int, int>> runsKept;
    std::vector<int>&fromLeft = fromLeftKept, &fromRight = fromRightKept;
    std::vector<std::pair<int, int>>& runs = runsKept;
    fromLeft.assign(static_cast<std::size_t>(box.h), 0);
    fromRight.assign(static_cast<std::size_t>(box.h), 0);
    const int right = box.x + box.w;
    int row = -1;
    auto settle = [&] {
        if (row < 0) return;
        std::sort(runs.begin(), runs.end());
        int at = box.x;
        for (const auto& [a, b] : runs) {
            if (a > at) break;
            at = std::max(at, b);
        }
        fromLeft[static_cast<std::size_t>(row - box.y)] = at - box.x;
        if (at >= right) {
            fromRight[static_cast<std::size_t>(row - box.y)] = box.w;
            return;
        }
        // The stretch the last runs join into, when it reaches the right edge.
        int from = box.x, reach = box.x;
        for (const auto& [a, b] : runs) {
            if (a > reach) from = a;
            reach = std::max(reach, b);
        }
        if (reach >= right) fromRight[static_cast<std::size_t>(row - box.y)] = right - from;
    };
    walkRows(setups, false, [&](const Setup&, int y, int x, int count, std::int64_t, std::int64_t) {
        if (y != row) {
            settle();
            runs.clear();
            row = y;
        }
        runs.emplace_back(x, x + count);
    });
    settle();
    const int left = *std::min_element(fromLeft.begin(), fromLeft.end());
    const int rightBand = *std::min_element(fromRight.begin(), fromRight.end());
    auto whole = [&box](int reach) { return reach >= box.w; };
    const int top = static_cast<int>(std::find_if_not(fromLeft.begin(), fromLeft.end(), whole) - fromLeft.begin());
    const int bottom = static_cast<int>(std::find_if_not(fromLeft.rbegin(), fromLeft.rend(), whole) - fromLeft.rbegin());
    if (top == box.h) return {box.x, box.y, 0, 0};
    // The widest band goes.
    const long long sides = static_cast<long long>(std::max(left, rightBand)) * box.h;
    const long long ends = static_cast<long long>(std::max(top, bottom)) * box.w;
    if (sides == 0 && ends == 0) return box;
    if (sides >= ends)
        return left >= rightBand ? SDL_Rect{box.x + left, box.y, box.w - left, box.h} : SDL_Rect{box.x, box.y, box.w - rightBand, box.h};
    return top >= bottom ? SDL_Rect{box.x, box.y + top, box.w, box.h - top} : SDL_Rect{box.x, box.y, box.w, box.h - bottom};
}

}  // namespace engine
