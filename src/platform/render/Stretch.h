// Opaque pictures scaled smoothly on the CPU, for the software renderer: where a scaled picture
// reaches past the target's edges, SDL's software copy scales all of it into a buffer of its
// drawn size first (a picture drawn at twice its size: four screens of pixels a frame).
//
// The weights are SDL's smooth scaled copy's (7-bit fractions, the two directions summed before
// one rounding down, the edge texels held beyond the picture's first and last texel centres),
// so the pixels shown are the same; only those in the area are computed.
#pragma once
#include <SDL.h>

#include <cstdint>

#include "platform/render/TriangleFill.h"

namespace engine {

// The texels of src (at least 2 x 2) scaled over dst (target pixels, any size, may reach past
// the target), written within area only, into a target's pixels, rows pitch pixels apart from
// its pixel (0, 0). setAlpha: the top byte set opaque, for targets with alpha. False (nothing
// drawn) when src is smaller than 2 x 2 or not within the texture.
bool stretchOpaque(const Texels& tex, const SDL_Rect& src, const SDL_Rect& dst, const SDL_Rect& area,
                   std::uint32_t* target, int pitch, bool setAlpha);

}  // namespace engine
