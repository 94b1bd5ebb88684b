// Pictures the drawing benchmarks make: PNG files from a pixel function.
#pragma once
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <functional>
#include <string>

namespace benchpictures {

using Pixel = std::function<SDL_Color(int, int)>;

// Writes dir/name, w x h, and returns its path.
inline std::string makeImage(const std::string& dir, const std::string& name, int w, int h, const Pixel& fn) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    auto* px = static_cast<Uint32*>(s->pixels);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const SDL_Color c = fn(x, y);
            px[y * (s->pitch / 4) + x] = SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a);
        }
    const std::string path = dir + "/" + name;
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    return path;
}

inline Uint8 byte(int v) { return static_cast<Uint8>(std::clamp(v, 0, 255)); }

}  // namespace benchpictures
