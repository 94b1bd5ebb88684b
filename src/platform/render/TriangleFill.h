// Textured triangles filled on the CPU, for the software renderer, whose own
// triangle filler costs several times this per pixel.
//
// Each pixel whose centre lies in a triangle (edges half-open, so triangles
// sharing an edge neither overlap nor leave a gap) takes the nearest texel of
// its texture coordinates, as SDL's software filler does, as ARGB8888. Pixels
// of no triangle stay transparent.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

namespace engine {

struct Texels {
    const std::uint32_t* pixels = nullptr;  // ARGB8888, or with no alpha byte (opaque) in its place
    int w = 0, h = 0, pitch = 0;            // pitch in pixels
    bool opaque = false;                    // the top byte is not alpha: every texel is opaque
};

// Fills the triangles (positions in target pixels) into out, which covers
// area of the target, row by row (area.w pixels a row).
void fillTriangles(const std::vector<SDL_Vertex>& v, const std::vector<int>& ix, const Texels& tex, const SDL_Rect& area,
                   std::vector<std::uint32_t>& out);
// The same into rows pitch pixels apart (a locked texture's), cleared first. Returns the
// number of pixels the triangles wrote.
std::size_t fillTriangles(const std::vector<SDL_Vertex>& v, const std::vector<int>& ix, const Texels& tex,
                          const SDL_Rect& area, std::uint32_t* out, int pitch);

}  // namespace engine
