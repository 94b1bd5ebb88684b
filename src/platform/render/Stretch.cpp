#include "platform/render/Stretch.h"

#include <algorithm>
#include <vector>

namespace engine {

namespace {

constexpr int kBits = 7;  // the fraction's precision
constexpr int kOne = 1 << kBits;

// For target pixels [from, to) of n along one axis of a source m texels long: the texel before
// each pixel's centre (within the source) and the next texel's weight out of kOne.
void axis(int m, int n, int from, int to, std::vector<int>& index, std::vector<int>& weight) {
    const std::int64_t step = (std::int64_t{m} << 16) / n;        // 16.16 source texels a pixel
    const std::int64_t start = (((step << 15) + 0x8000) >> 16) - 0x8000;  // the first centre, half a texel back
    index.resize(static_cast<std::size_t>(to - from));
    weight.resize(index.size());
    for (int i = from; i < to; ++i) {
        const std::int64_t at = start + step * i;
        int k = static_cast<int>(at >> 16), w = static_cast<int>(at >> (16 - kBits)) & (kOne - 1);
        if (at < 0) k = 0, w = 0;                         // before the first centre: the first texel
        else if (k > m - 2) k = m - 2, w = kOne;          // past the last: the last texel
        index[static_cast<std::size_t>(i - from)] = k;
        weight[static_cast<std::size_t>(i - from)] = w;
    }
}

}  // namespace

bool stretchOpaque(const Texels& tex, const SDL_Rect& src, const SDL_Rect& dst, const SDL_Rect& area,
                   std::uint32_t* target, int pitch, bool setAlpha) {
    if (src.w < 2 || src.h < 2 || dst.w <= 0 || dst.h <= 0 || src.x < 0 || src.y < 0 || src.x + src.w > tex.w ||
        src.y + src.h > tex.h)
        return false;
    const int x0 = std::max(area.x, dst.x), x1 = std::min(area.x + area.w, dst.x + dst.w);
    const int y0 = std::max(area.y, dst.y), y1 = std::min(area.y + area.h, dst.y + dst.h);
    if (x1 <= x0 || y1 <= y0) return true;
    thread_local std::vector<int> columns, columnWeights, rows, rowWeights;
    axis(src.w, dst.w, x0 - dst.x, x1 - dst.x, columns, columnWeights);
    axis(src.h, dst.h, y0 - dst.y, y1 - dst.y, rows, rowWeights);
    // Each row blends two source rows into sums of 15 bits a channel, then two columns of those.
    const int first = columns.front(), last = columns.back() + 1;
    thread_local std::vector<std::uint16_t> sums;
    sums.resize(static_cast<std::size_t>(last - first + 1) * 4);
    const std::uint32_t alpha = setAlpha ? 0xFF000000u : 0;
    const std::size_t texPitch = static_cast<std::size_t>(tex.pitch);
    for (int y = y0; y < y1; ++y) {
        const std::size_t r = static_cast<std::size_t>(y - y0);
        const std::uint32_t* above =
            tex.pixels + static_cast<std::size_t>(src.y + rows[r]) * texPitch + static_cast<std::size_t>(src.x);
        const std::uint32_t* below = above + texPitch;
        const std::uint32_t h0 = static_cast<std::uint32_t>(rowWeights[r]), h1 = kOne - h0;
        for (int c = first; c <= last; ++c) {
            const std::uint32_t a = above[c], b = below[c];
            std::uint16_t* s = &sums[static_cast<std::size_t>(c - first) * 4];
            for (int k = 0; k < 4; ++k)
                s[k] = static_cast<std::uint16_t>(h1 * (a >> (8 * k) & 0xFF) + h0 * (b >> (8 * k) & 0xFF));
        }
        std::uint32_t* out = target + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch);
        for (int x = x0; x < x1; ++x) {
            const std::size_t i = static_cast<std::size_t>(x - x0);
            const std::uint16_t* s = &sums[static_cast<std::size_t>(columns[i] - first) * 4];
            const std::uint32_t w0 = static_cast<std::uint32_t>(columnWeights[i]), w1 = kOne - w0;
            std::uint32_t p = 0;
            for (int k = 0; k < 4; ++k) p |= ((w1 * s[k] + w0 * s[k + 4]) >> (2 * kBits)) << (8 * k);
            out[x] = p | alpha;
        }
    }
    return true;
}

}  // namespace engine
