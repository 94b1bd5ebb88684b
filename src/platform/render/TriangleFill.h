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
// Draws the triangles over a target's pixels (ARGB8888, or with the alpha byte unused), rows
// pitch pixels apart from its pixel (0, 0), within area: each texel blended over what is there,
// as SDL's blend mode does, an opaque texture's copied.
void blendTriangles(const std::vector<SDL_Vertex>& v, const std::vector<int>& ix, const Texels& tex,
                    const SDL_Rect& area, std::uint32_t* target, int pitch);

// Copies a texture unscaled, its first texel at area's top left, into area of a target as
// blendTriangles does, but the pixels within drawn.
void copyRect(const Texels& tex, const SDL_Rect& area, const SDL_Rect& drawn, std::uint32_t* target, int pitch);

// Blends n texels (ARGB8888) over n pixels of a target as SDL's software copy does on x86:
// each channel (s * a >> 8) + (d * (255 - a) >> 8), the alpha byte's source taken as 255; a
// clear texel leaves the pixel, an opaque one replaces it. Not the rounded blend of blendTriangles.
void copyBlendedRun(const std::uint32_t* src, std::uint32_t* dst, int n);

// Opaque pictures' triangles, each copied within its area of the target.
struct OpaqueTriangles {
    const std::vector<SDL_Vertex>* v;
    const std::vector<int>* ix;
    Texels tex;
    SDL_Rect area;
    SDL_Rect drawn{0, 0, 0, 0};  // its pixels here are in the target already: left as they are
};
// Copies the pictures in order, later ones over earlier ones, into a target as blendTriangles
// does, each pixel written once: what a later picture covers is not drawn from the earlier. A
// picture's pixels within its drawn part are in the target already: left as they are, they still
// hide the pictures before it.
void copyFrontmost(const std::vector<OpaqueTriangles>& pictures, std::uint32_t* target, int pitch);
// The same in the target's rows [firstRow, endRow) alone.
void copyFrontmost(const std::vector<OpaqueTriangles>& pictures, std::uint32_t* target, int pitch, int firstRow,
                   int endRow);

// What of box the pictures leave to be seen: box less the widest band along one of its sides (its
// whole height at the left or right, its whole width at the top or bottom) of which copyFrontmost
// would write every pixel from them; all of box when there is none.
SDL_Rect uncoveredPart(const std::vector<OpaqueTriangles>& pictures, const SDL_Rect& box);

}  // namespace engine
