#include "platform/render/TriangleFill.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

namespace {

std::size_t fillOne(const SDL_Vertex& A, const SDL_Vertex& B, const SDL_Vertex& C, const Texels& tex, const SDL_Rect& area,
                    std::uint32_t* out, std::size_t pitch) {
    const SDL_FPoint &p0 = A.position, &p1 = B.position, &p2 = C.position;
    const float area2 = (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
    if (std::fabs(area2) < 1e-6f) return 0;
    std::size_t written = 0;
    // Texel coordinates as affine functions of the pixel position.
    const float w = static_cast<float>(tex.w), h = static_cast<float>(tex.h);
    const float u0 = A.tex_coord.x * w, u1 = B.tex_coord.x * w, u2 = C.tex_coord.x * w;
    const float v0 = A.tex_coord.y * h, v1 = B.tex_coord.y * h, v2 = C.tex_coord.y * h;
    const float dudx = ((u1 - u0) * (p2.y - p0.y) - (u2 - u0) * (p1.y - p0.y)) / area2;
    const float dudy = ((u2 - u0) * (p1.x - p0.x) - (u1 - u0) * (p2.x - p0.x)) / area2;
    const float dvdx = ((v1 - v0) * (p2.y - p0.y) - (v2 - v0) * (p1.y - p0.y)) / area2;
    const float dvdy = ((v2 - v0) * (p1.x - p0.x) - (v1 - v0) * (p2.x - p0.x)) / area2;

    const float minY = std::min({p0.y, p1.y, p2.y}), maxY = std::max({p0.y, p1.y, p2.y});
    const int yFirst = std::max(area.y, static_cast<int>(std::ceil(minY - 0.5f)));
    const int yEnd = std::min(area.y + area.h, static_cast<int>(std::ceil(maxY - 0.5f)));
    const SDL_FPoint* edges[3][2] = {{&p0, &p1}, {&p1, &p2}, {&p2, &p0}};
    for (int y = yFirst; y < yEnd; ++y) {
        const float yc = static_cast<float>(y) + 0.5f;
        float xl = 1e30f, xr = -1e30f;
        for (const auto& e : edges) {
            const SDL_FPoint &a = *e[0], &b = *e[1];
            if ((a.y <= yc && yc < b.y) || (b.y <= yc && yc < a.y)) {
                const float x = a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y);
                xl = std::min(xl, x);
                xr = std::max(xr, x);
            }
        }
        if (xl > xr) continue;
        const int xFirst = std::max(area.x, static_cast<int>(std::ceil(xl - 0.5f)));
        const int xEnd = std::min(area.x + area.w, static_cast<int>(std::ceil(xr - 0.5f)));
        if (xFirst >= xEnd) continue;
        const float xc = static_cast<float>(xFirst) + 0.5f;
        // Texel coordinates stepped in 32.32 fixed point: exact steps, and integer work per pixel.
        constexpr double kOne = 4294967296.0;
        const double u = u0 + dudx * (xc - p0.x) + dudy * (yc - p0.y);
        const double v = v0 + dvdx * (xc - p0.x) + dvdy * (yc - p0.y);
        std::int64_t uf = static_cast<std::int64_t>(std::llround(std::clamp(u, -1e6, 1e6) * kOne));
        std::int64_t vf = static_cast<std::int64_t>(std::llround(std::clamp(v, -1e6, 1e6) * kOne));
        const std::int64_t du = static_cast<std::int64_t>(std::llround(std::clamp<double>(dudx, -1e6, 1e6) * kOne));
        const std::int64_t dv = static_cast<std::int64_t>(std::llround(std::clamp<double>(dvdx, -1e6, 1e6) * kOne));
        std::uint32_t* row = out + static_cast<std::size_t>(y - area.y) * pitch + static_cast<std::size_t>(xFirst - area.x);
        const int count = xEnd - xFirst;
        written += static_cast<std::size_t>(count);
        const std::uint32_t alpha = tex.opaque ? 0xFF000000u : 0;
        const std::uint32_t* texels = tex.pixels;
        const std::int64_t pitch = tex.pitch;
        // Where the row's ends (and so all between) fall inside the texture, no clamping.
        const std::int64_t n = count - 1;
        const std::int64_t uLast = uf + du * n, vLast = vf + dv * n;
        const std::int64_t uMax = static_cast<std::int64_t>(tex.w) << 32, vMax = static_cast<std::int64_t>(tex.h) << 32;
        if (std::min(uf, uLast) >= 0 && std::max(uf, uLast) < uMax && std::min(vf, vLast) >= 0 && std::max(vf, vLast) < vMax) {
            for (int i = 0; i < count; ++i, uf += du, vf += dv) row[i] = alpha | texels[(vf >> 32) * pitch + (uf >> 32)];
            continue;
        }
        const std::int64_t wLast = tex.w - 1, hLast = tex.h - 1;
        for (int i = 0; i < count; ++i, uf += du, vf += dv) {
            const std::int64_t iu = std::clamp<std::int64_t>(uf >> 32, 0, wLast);
            const std::int64_t iv = std::clamp<std::int64_t>(vf >> 32, 0, hLast);
            row[i] = alpha | texels[iv * pitch + iu];
        }
    }
    return written;
}

}  // namespace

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
    if (!tex.pixels || tex.w <= 0 || tex.h <= 0) return 0;
    std::size_t written = 0;
    for (std::size_t t = 0; t + 2 < ix.size(); t += 3)
        written += fillOne(v[static_cast<std::size_t>(ix[t])], v[static_cast<std::size_t>(ix[t + 1])],
                           v[static_cast<std::size_t>(ix[t + 2])], tex, area, out, rowPitch);
    return written;
}

}  // namespace engine
