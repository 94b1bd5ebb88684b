/*
 * Rasters a filled and stroked box or ellipse into an ARGB surface with straight alpha, smoothing
 * edges by signed distance. Each row is split into a span deep inside, written as plain fill, and
 * the pixels around it, whose coverage is worked out one by one. Gradients are sampled at u and v,
 * which run from 0 to 1 across the shape itself, not the margin around it.
 */
#include "platform/render/ShapeRaster.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {
namespace {

constexpr int kMaxSide = 4096;

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

Rgba paintAt(const Fill& f, float u, float v) {
    const Color c = fillColorAt(f, u, v);
    return {std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f),
            std::clamp(c.a, 0.0f, 1.0f)};
}

}  // namespace

Color fillColorAt(const Fill& f, float u, float v) {
    if (f.kind != Fill::Kind::Gradient) return f.color;
    float t = v;
    switch (f.direction) {
        case Fill::Direction::Down: t = v; break;
        case Fill::Direction::Up: t = 1 - v; break;
        case Fill::Direction::Right: t = u; break;
        case Fill::Direction::Left: t = 1 - u; break;
    }
    // Pixels in the margin have u or v outside 0 to 1; they take the nearest end colour.
    t = std::clamp(t, 0.0f, 1.0f);
    return {f.color.r + (f.color2.r - f.color.r) * t, f.color.g + (f.color2.g - f.color.g) * t,
            f.color.b + (f.color2.b - f.color.b) * t, f.color.a + (f.color2.a - f.color.a) * t};
}

namespace {

// Signed distance (negative inside) from p to the outline, p relative to the centre.
float roundedBoxDistance(float px, float py, float hw, float hh, float r) {
    // With half size 50 by 20 and radius 10, the point (50, 0) gives qx 10 and qy -10, so 10 + 0 -
    // 10 = 0: on the outline. The centre gives -10 - 10 = -20.
    const float qx = std::fabs(px) - (hw - r), qy = std::fabs(py) - (hh - r);
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

float ellipseDistance(float px, float py, float rx, float ry) {
    // A flat ellipse counts as far away everywhere, so it gets no coverage and nothing is divided
    // by zero.
    if (rx <= 0 || ry <= 0) return 1e9f;
    // First-order distance: the implicit function over its gradient.
    const float fx = px / rx, fy = py / ry;
    const float f = fx * fx + fy * fy - 1;
    const float gx = 2 * px / (rx * rx), gy = 2 * py / (ry * ry);
    const float g = std::sqrt(gx * gx + gy * gy);
    // The gradient vanishes at the centre, where the outline is the shorter radius away.
    if (g < 1e-6f) return -std::min(rx, ry);
    return f / g;
}

}  // namespace

float ShapeStyle::margin(float scale) const {
    const float half = stroke.kind != Fill::Kind::None ? strokeWidth / 2 : 0;
    // Half the stroke lies outside the outline, and one device pixel more leaves room for the soft
    // edge: stroke 4 at scale 2 gives 2 + 0.5 = 2.5 units.
    return half + 1.0f / std::max(scale, 1e-3f);
}

std::string ShapeStyle::key(float scale) const {
    auto c = [](const Color& k) {
        return std::to_string(std::lround(k.r * 255)) + "," + std::to_string(std::lround(k.g * 255)) + "," +
               std::to_string(std::lround(k.b * 255)) + "," + std::to_string(std::lround(k.a * 255));
    };
    auto f = [&c](const Fill& fl) {
        return std::to_string(static_cast<int>(fl.kind)) + ":" + c(fl.color) + ":" + c(fl.color2) + ":" +
               std::to_string(static_cast<int>(fl.direction));
    };
    // Lengths and scale are keyed in steps of 1/64, so styles that round alike share a key.
    auto n = [](float v) { return std::to_string(std::lround(v * 64)); };
    return std::string(ellipse ? "e" : "r") + "|" + n(width) + "|" + n(height) + "|" + n(radius) + "|" + f(fill) +
           "|" + f(stroke) + "|" + n(strokeWidth) + "|" + n(scale);
}

float quantizedScale(float scale) {
    if (scale <= 0) return 1;
    // Rounds up to the next quarter power of two: 1.1 becomes 2^0.25, about 1.19. The small
    // subtraction keeps a scale already on a step from going up another through float error.
    return std::exp2(std::ceil(std::log2(scale) * 4 - 1e-4f) / 4);
}

// The caller owns the surface returned, or gets null if it can't be created. The scale must be
// above zero, as it is divided by.
SDL_Surface* rasterShape(const ShapeStyle& s, float scale) {
    const float m = s.margin(scale);
    const float fullW = (s.width + 2 * m) * scale, fullH = (s.height + 2 * m) * scale;
    const int W = std::clamp(static_cast<int>(std::ceil(fullW)), 1, kMaxSide);
    const int H = std::clamp(static_cast<int>(std::ceil(fullH)), 1, kMaxSide);
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    // Pixel (x, y) to local units relative to the centre: the surface spans the grown box.
    const float kx = (s.width + 2 * m) / static_cast<float>(W), ky = (s.height + 2 * m) / static_cast<float>(H);
    const float hw = s.width / 2, hh = s.height / 2;
    const float radius = std::clamp(s.radius, 0.0f, std::min(hw, hh));
    const bool hasFill = s.fill.kind != Fill::Kind::None;
    const bool hasStroke = s.stroke.kind != Fill::Kind::None && s.strokeWidth > 0;
    const float halfStroke = s.strokeWidth / 2;
    const float px = 1.0f / scale;  // one device pixel in local units
    auto pack = [](const Rgba& c) {
        auto b = [](float f) { return static_cast<std::uint32_t>(f * 255.0f + 0.5f); };
        return (b(c.a) << 24) | (b(c.r) << 16) | (b(c.g) << 8) | b(c.b);
    };
    auto distance = [&](float lx, float ly) {
        return s.ellipse ? ellipseDistance(lx, ly, hw, hh) : roundedBoxDistance(lx, ly, hw, hh, radius);
    };
    auto pixel = [&](float lx, float ly, float u, float v) {
        const float d = distance(lx, ly);
        Rgba c;
        if (hasFill) {
            // Coverage is half on the outline and reaches full half a pixel inside, none half a
            // pixel outside.
            const float cov = std::clamp(0.5f - d / px, 0.0f, 1.0f);
            if (cov > 0) {
                c = paintAt(s.fill, u, v);
                c.a *= cov;
            }
        }
        if (hasStroke) {
            const float cov = std::clamp(0.5f - (std::fabs(d) - halfStroke) / px, 0.0f, 1.0f);
            if (cov > 0) {
                Rgba k = paintAt(s.stroke, u, v);
                k.a *= cov;
                // Stroke over fill, straight alpha.
                const float a = k.a + c.a * (1 - k.a);
                if (a > 0) {
                    c.r = (k.r * k.a + c.r * c.a * (1 - k.a)) / a;
                    c.g = (k.g * k.a + c.g * c.a * (1 - k.a)) / a;
                    c.b = (k.b * k.a + c.b * c.a * (1 - k.a)) / a;
                }
                c.a = a;
            }
        }
        // Transparent pixels keep a paint colour: no dark fringe when filtered.
        if (c.a <= 0) {
            // Here c.a is zero, so only the colour matters: the stroke's from its inner edge
            // outwards, otherwise the fill's.
            c = paintAt(hasStroke && d > -halfStroke ? s.stroke : s.fill, u, v);
            c.a = 0;
        }
        return pack(c);
    };
    // Deeper inside than this, a pixel is plain fill.
    const float solidDepth = (hasStroke ? halfStroke : 0) + px;
    const bool solidFill = hasFill && s.fill.kind == Fill::Kind::Solid;
    const std::uint32_t solidColor = pack(paintAt(s.fill, 0, 0));
    SDL_LockSurface(out);
    for (int y = 0; y < H; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(out->pixels) + y * out->pitch);
        const float ly = (static_cast<float>(y) + 0.5f) * ky - m - hh;
        const float v = s.height > 0 ? (ly + hh) / s.height : 0;
        auto lxOf = [&](int x) { return (static_cast<float>(x) + 0.5f) * kx - m - hw; };
        auto uOf = [&](float lx) { return s.width > 0 ? (lx + hw) / s.width : 0; };
        // The shapes are convex: the plain-fill pixels of a row are one span [a, b).
        int a = 0, b = 0;
        // Without a fill, or when no pixel is deep enough, a equals b and the whole row goes
        // through pixel().
        if (hasFill) {
            while (a < W && distance(lxOf(a), ly) >= -solidDepth) ++a;
            b = W;
            while (b > a && distance(lxOf(b - 1), ly) >= -solidDepth) --b;
        }
        for (int x = 0; x < W; ++x) {
            if (x == a && a < b) {
                for (; x < b; ++x) row[x] = solidFill ? solidColor : pack(paintAt(s.fill, uOf(lxOf(x)), v));
                // After the span x is b, which still needs its own edge pixel unless the row has
                // ended.
                if (x >= W) break;
            }
            const float lx = lxOf(x);
            row[x] = pixel(lx, ly, uOf(lx), v);
        }
    }
    SDL_UnlockSurface(out);
    return out;
}

}  // namespace engine
