// Pixel work done on the CPU: colour filters on image copies, and masks.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/Display.h"

struct SDL_Surface;

namespace engine {

// A filtered ARGB8888 copy of src (any format); the caller frees it.
// Sepia and grayscale mix by intensity (0..1); brightness adds intensity (-1..1).
SDL_Surface* filteredCopy(SDL_Surface* src, FilterKind kind, float intensity);
// The same filter over n ARGB8888 pixels from in to out (which may be in), alpha kept.
void filterRow(const std::uint32_t* in, std::uint32_t* out, int n, FilterKind kind, float intensity);

// A mask image as coverage per pixel: luminance times alpha, 0..255.
struct MaskCoverage {
    int w = 0, h = 0;
    std::vector<std::uint8_t> data;
    // Set when the mask is one fully white rectangle in black, pixels
    // [x0, x1) x [y0, y1): then it is a clip.
    struct Window {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    std::optional<Window> window;
    // Bilinear sample at image pixel coordinates; 0 outside the image.
    int sample(float x, float y) const;
    // n samples from (x, y), stepping (dx, dy): sample() in fixed point, within 1 of it.
    void sampleRow(float x, float y, float dx, float dy, int n, std::uint8_t* out) const;
};
MaskCoverage maskCoverage(SDL_Surface* src);

}  // namespace engine
