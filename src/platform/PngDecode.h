// PNG pictures decoded with libpng, in the form they are held in.
//
// Palette pictures stay 8-bit indices (a quarter of the bytes), their colour
// table with the alpha of each entry; every other kind becomes ARGB8888. The
// pixel buffer comes from SDL's allocator unzeroed (so from the spare
// buffers of PixelMemory.h when installed) and is freed with the surface.
//
// Files reach the decoder only after the structural check (PictureCheck.h),
// which keeps it within the data: chunk checksums and the zlib checksum are
// not computed again. Damaged data decodes to wrong pixels or fails, never
// reads or writes out of bounds.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

struct SDL_Surface;

namespace engine {

// Null, with a reason in error, when the bytes are not a PNG libpng can decode.
SDL_Surface* decodePngPicture(std::string_view bytes, std::string& error);

// An INDEX8 surface's pixels through its palette as ARGB8888 into out (pitch in bytes);
// indexes past the palette's end are opaque black. Returns whether every pixel is opaque.
bool expandIndexed(const SDL_Surface* indexed, void* out, int pitch);
// The same for rows [first, end) alone, each at its own place in out.
bool expandIndexed(const SDL_Surface* indexed, void* out, int pitch, int first, int end);
// The same into a new ARGB8888 surface; null when it cannot be made.
SDL_Surface* expandedCopy(const SDL_Surface* indexed);
// No pixel of a decoded picture (INDEX8 or ARGB8888) has alpha below 255.
bool opaquePicture(const SDL_Surface* s);

}  // namespace engine
