// Pixel work done on the CPU: colour filters on image copies, and masks.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/Display.h"

struct SDL_Surface;

namespace engine {

// A filtered ARGB8888 copy of src (any format); the caller frees it.
// Sepia and grayscale mix by intensity (0..1); brightness adds intensity (-1..1).
SDL_Surface* filteredCopy(SDL_Surface* src, FilterKind kind, float intensity);

// A mask image as coverage per pixel: luminance times alpha, 0..255.
struct MaskCoverage {
    int w = 0, h = 0;
    std::vector<std::uint8_t> data;
    // Bilinear sample at image pixel coordinates; 0 outside the image.
    int sample(float x, float y) const;
};
MaskCoverage maskCoverage(SDL_Surface* src);

}  // namespace engine
