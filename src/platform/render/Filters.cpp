/*
 * Recolours ARGB8888 pixels and turns pictures into 8-bit coverage masks. filterRow() does the
 * colour work on one row, and filteredCopy() applies it in place to a converted copy of a surface.
 * maskCoverage() fills a mask with luminance times alpha and then notes whether its white part is
 * one plain rectangle. sample() and sampleRow() read such a mask between pixels with the same
 * bilinear blend, one in floats for a single point, the other in fixed point for a run of points.
 */
#include "platform/render/Filters.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
// Adding 0.5 after the clamp rounds to nearest and cannot overflow: 255.5 is cut to 255.
std::uint8_t clampByte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f); }
}  // namespace

// in and out may be the same row, since each pixel is read whole before it is written. Alpha is
// kept. Sepia and Grayscale treat a negative intensity as 0, while Brightness darkens with it.
void filterRow(const std::uint32_t* in, std::uint32_t* out, int n, FilterKind kind, float intensity) {
    const float k = std::clamp(intensity, 0.0f, 1.0f);
    const float add = std::clamp(intensity, -1.0f, 1.0f) * 255.0f;
    if (kind == FilterKind::None) {
        if (in != out) std::copy(in, in + n, out);
        return;
    }
    if (kind == FilterKind::Brightness) {  // one channel at a time: a table
        std::uint32_t lut[256];
        // With intensity -0.5, add is -127.5: a channel of 200 gives 72.5 and is stored as 73, one
        // of 100 stops at 0.
        for (int c = 0; c < 256; ++c) lut[c] = clampByte(static_cast<float>(c) + add);
        for (int x = 0; x < n; ++x) {
            const std::uint32_t p = in[x];
            out[x] = (p & 0xFF000000u) | (lut[(p >> 16) & 0xFF] << 16) | (lut[(p >> 8) & 0xFF] << 8) | lut[p & 0xFF];
        }
        return;
    }
    for (int x = 0; x < n; ++x) {
        const std::uint32_t p = in[x];
        const float r = static_cast<float>((p >> 16) & 0xFF), g = static_cast<float>((p >> 8) & 0xFF),
                    b = static_cast<float>(p & 0xFF);
        float nr = r, ng = g, nb = b;
        switch (kind) {
            case FilterKind::Sepia:
                // The sums can pass 255, so clampByte() is needed: at k = 1 white gives about 344
                // red, cut to 255, and 239 blue.
                nr = r + k * (0.393f * r + 0.769f * g + 0.189f * b - r);
                ng = g + k * (0.349f * r + 0.686f * g + 0.168f * b - g);
                nb = b + k * (0.272f * r + 0.534f * g + 0.131f * b - b);
                break;
            case FilterKind::Grayscale: {
                // The weights add up to 1, so grey pixels keep their value; pure red becomes 76 at
                // k = 1.
                const float l = 0.299f * r + 0.587f * g + 0.114f * b;
                nr = r + k * (l - r);
                ng = g + k * (l - g);
                nb = b + k * (l - b);
                break;
            }
            case FilterKind::Brightness:
            case FilterKind::None: break;
        }
        out[x] = (p & 0xFF000000u) | (std::uint32_t{clampByte(nr)} << 16) | (std::uint32_t{clampByte(ng)} << 8) |
                 clampByte(nb);
    }
}

// The result is a new surface that the caller must free, or null when the conversion fails; src is
// not changed.
SDL_Surface* filteredCopy(SDL_Surface* src, FilterKind kind, float intensity) {
    SDL_Surface* out = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!out || kind == FilterKind::None) return out;
    SDL_LockSurface(out);
    for (int y = 0; y < out->h; ++y) {
        // pitch counts bytes and may exceed the pixels' width, so the row is found through a byte
        // pointer.
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(out->pixels) + y * out->pitch);
        filterRow(row, row, out->w, kind, intensity);
    }
    SDL_UnlockSurface(out);
    return out;
}

namespace {
// The bounding box of the white pixels, when it holds nothing else and
// everything outside it is black.
std::optional<MaskCoverage::Window> whiteWindow(const MaskCoverage& m) {
    // Starts inside out so that the first white pixel sets all four sides. x1 and y1 are
    // exclusive: white at columns 2 to 4 gives x0 = 2 and x1 = 5.
    MaskCoverage::Window box{m.w, m.h, 0, 0};
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            const std::uint8_t v = m.data[static_cast<std::size_t>(y) * static_cast<std::size_t>(m.w) + static_cast<std::size_t>(x)];
            if (v != 0 && v != 255) return std::nullopt;
            if (v == 255) {
                box.x0 = std::min(box.x0, x);
                box.y0 = std::min(box.y0, y);
                box.x1 = std::max(box.x1, x + 1);
                box.y1 = std::max(box.y1, y + 1);
            }
        }
    if (box.x1 <= box.x0 || box.y1 <= box.y0) return box;  // all black: an empty window
    // Outside the box all is black by now; a black pixel inside, as in an L shape, rules the
    // window out.
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x)
            if (m.data[static_cast<std::size_t>(y) * static_cast<std::size_t>(m.w) + static_cast<std::size_t>(x)] != 255)
                return std::nullopt;
    return box;
}
}  // namespace

MaskCoverage maskCoverage(SDL_Surface* src) {
    MaskCoverage m;
    // Decoded pictures already are ARGB8888; others are converted.
    SDL_Surface* s = src->format->format == SDL_PIXELFORMAT_ARGB8888 ? src
                                                                      : SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!s) return m;
    m.w = s->w;
    m.h = s->h;
    m.data.resize(static_cast<std::size_t>(m.w) * static_cast<std::size_t>(m.h));
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch);
        std::uint8_t* out = m.data.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(m.w);
        for (int x = 0; x < s->w; ++x) {
            // Luminance (weights 0.299, 0.587, 0.114 in 256ths: grey stays grey) times alpha.
            const std::uint32_t p = row[x];
            const std::uint32_t l = 77 * ((p >> 16) & 0xFF) + 150 * ((p >> 8) & 0xFF) + 29 * (p & 0xFF);
            // Divides by 255 * 256 with half of that added to round. Opaque white gives 255, white
            // at alpha 128 gives 128, and the largest sum still fits 32 bits.
            out[x] = static_cast<std::uint8_t>((l * (p >> 24) + 255 * 128) / (255 * 256));
        }
    }
    SDL_UnlockSurface(s);
    if (s != src) SDL_FreeSurface(s);
    m.window = whiteWindow(m);
    return m;
}

int MaskCoverage::sample(float x, float y) const {
    // Pixel centres sit at +0.5; outside the image counts as black.
    const float fx = x - 0.5f, fy = y - 0.5f;
    // floor, not a plain cast, which would turn -0.25 into 0. At x = 0.25, x0 is -1 and tx 0.75,
    // so a white edge pixel fades to 191 against the black outside.
    const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    const float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
    auto at = [this](int xx, int yy) -> float {
        if (xx < 0 || yy < 0 || xx >= w || yy >= h) return 0.0f;
        return data[static_cast<std::size_t>(yy) * static_cast<std::size_t>(w) + static_cast<std::size_t>(xx)];
    };
    const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * tx;
    const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * tx;
    return static_cast<int>(top + (bottom - top) * ty + 0.5f);
}

void MaskCoverage::sampleRow(float x, float y, float dx, float dy, int n, std::uint8_t* out) const {
    // 16.16 fixed point, pixel centres at +0.5 as in sample().
    constexpr double kOne = 65536.0;
    std::int64_t fx = std::llround((static_cast<double>(x) - 0.5) * kOne);
    std::int64_t fy = std::llround((static_cast<double>(y) - 0.5) * kOne);
    const std::int64_t sx = std::llround(static_cast<double>(dx) * kOne), sy = std::llround(static_cast<double>(dy) * kOne);
    const std::uint8_t* d = data.data();
    auto at = [this, d](std::int64_t xx, std::int64_t yy) -> std::uint32_t {
        if (xx < 0 || yy < 0 || xx >= w || yy >= h) return 0;
        return d[yy * w + xx];
    };
    for (int i = 0; i < n; ++i, fx += sx, fy += sy) {
        // The shift rounds down for negative positions too: -0.25 is held as -16384, giving pixel
        // -1 and fraction 49152, which is 0.75 as in sample().
        const std::int64_t x0 = fx >> 16, y0 = fy >> 16;
        const std::uint32_t tx = static_cast<std::uint32_t>(fx & 0xFFFF), ty = static_cast<std::uint32_t>(fy & 0xFFFF);
        std::uint32_t a, b, c, e;
        // With all four neighbours inside, they are read directly; at the edges at() supplies
        // black.
        if (x0 >= 0 && y0 >= 0 && x0 + 1 < w && y0 + 1 < h) {
            const std::uint8_t* p = d + y0 * w + x0;
            a = p[0], b = p[1], c = p[w], e = p[w + 1];
        } else {
            a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), e = at(x0 + 1, y0 + 1);
        }
        const std::uint32_t top = a * (65536 - tx) + b * tx, bottom = c * (65536 - tx) + e * tx;  // 8.16
        // Both weights make this a 32-bit fraction, hence 64 bits. Halfway between 0 and 255 it
        // holds 127.5, and the added half rounds that to 128.
        const std::uint64_t v = static_cast<std::uint64_t>(top) * (65536 - ty) + static_cast<std::uint64_t>(bottom) * ty;
        out[i] = static_cast<std::uint8_t>((v + (std::uint64_t{1} << 31)) >> 32);
    }
}

}  // namespace engine
