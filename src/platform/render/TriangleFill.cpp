#include "platform/render/TriangleFill.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

void fillOne(const SDL_Vertex& A, const SDL_Vertex& B, const SDL_Vertex& C, const Texels& tex, const SDL_Rect& area,
             std::uint32_t* out) {
    const SDL_FPoint &p0 = A.position, &p1 = B.position, &p2 = C.position;
    const float area2 = (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
    if (std::fabs(area2) < 1e-6f) return;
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
        float u = u0 + dudx * (xc - p0.x) + dudy * (yc - p0.y);
        float v = v0 + dvdx * (xc - p0.x) + dvdy * (yc - p0.y);
        std::uint32_t* row = out + static_cast<std::size_t>(y - area.y) * static_cast<std::size_t>(area.w);
        const std::uint32_t alpha = tex.opaque ? 0xFF000000u : 0;
        for (int x = xFirst; x < xEnd; ++x, u += dudx, v += dvdx) {
            const int iu = std::clamp(static_cast<int>(std::max(u, 0.0f)), 0, tex.w - 1);
            const int iv = std::clamp(static_cast<int>(std::max(v, 0.0f)), 0, tex.h - 1);
            row[x - area.x] = alpha | tex.pixels[static_cast<std::size_t>(iv) * static_cast<std::size_t>(tex.pitch) +
                                                 static_cast<std::size_t>(iu)];
        }
    }
}

}  // namespace

void fillTriangles(const std::vector<SDL_Vertex>& v, const std::vector<int>& ix, const Texels& tex, const SDL_Rect& area,
                   std::vector<std::uint32_t>& out) {
    out.assign(static_cast<std::size_t>(area.w) * static_cast<std::size_t>(area.h), 0);
    if (!tex.pixels || tex.w <= 0 || tex.h <= 0) return;
    for (std::size_t t = 0; t + 2 < ix.size(); t += 3)
        fillOne(v[static_cast<std::size_t>(ix[t])], v[static_cast<std::size_t>(ix[t + 1])],
                v[static_cast<std::size_t>(ix[t + 2])], tex, area, out.data());
}

}  // namespace engine
