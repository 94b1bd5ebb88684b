// Pixel checks on screenshots: test images made as SDL surfaces, PNGs read back.
#pragma once
#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "platform/Runtime.h"
#include "support/test_support.h"

namespace testsupport {

struct Rgba {
    int r = 0, g = 0, b = 0, a = 255;
    bool near(const Rgba& o, int tol) const {
        return std::abs(r - o.r) <= tol && std::abs(g - o.g) <= tol && std::abs(b - o.b) <= tol;
    }
    friend std::ostream& operator<<(std::ostream& os, const Rgba& c) {
        return os << "(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
    }
};

// A 1280 x 800 ARGB screen surface with SDL's software renderer on it, both freed at the end.
struct SoftwareScreen {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1280, 800, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    SoftwareScreen() = default;
    SoftwareScreen(const SoftwareScreen&) = delete;
    SoftwareScreen& operator=(const SoftwareScreen&) = delete;
    ~SoftwareScreen() {
        if (sdl) SDL_DestroyRenderer(sdl);
        if (surface) SDL_FreeSurface(surface);
    }
};

// A decoded PNG in RGBA32.
class Picture {
public:
    explicit Picture(const std::string& path) {
        if (SDL_Surface* raw = IMG_Load(path.c_str())) {
            surface_.reset(SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0));
            SDL_FreeSurface(raw);
        }
    }
    bool ok() const { return surface_ != nullptr; }
    int width() const { return surface_ ? surface_->w : 0; }
    int height() const { return surface_ ? surface_->h : 0; }
    Rgba at(int x, int y) const {
        if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return {-1, -1, -1, -1};
        const auto* p = static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    // Pixels in [x0, x1) x [y0, y1) that differ from bg by more than tol.
    int inkCount(int x0, int y0, int x1, int y1, Rgba bg, int tol = 40) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (!at(x, y).near(bg, tol)) ++n;
        return n;
    }

private:
    struct Free {
        void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    };
    std::unique_ptr<SDL_Surface, Free> surface_;
};

// Writes a w x h PNG whose pixels come from fn(x, y).
// The colour of a 32-bit screen surface's pixel, opaque.
inline Rgba screenAt(const SDL_Surface* s, int x, int y) {
    const auto* px = static_cast<const Uint32*>(s->pixels) + y * (s->pitch / 4) + x;
    Uint8 r, g, b;
    SDL_GetRGB(*px, s->format, &r, &g, &b);
    return {r, g, b, 255};
}

inline std::string makePng(const std::string& path, int w, int h, const std::function<Rgba(int, int)>& fn) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < w; ++x) {
            const Rgba c = fn(x, y);
            row[x * 4 + 0] = static_cast<std::uint8_t>(c.r);
            row[x * 4 + 1] = static_cast<std::uint8_t>(c.g);
            row[x * 4 + 2] = static_cast<std::uint8_t>(c.b);
            row[x * 4 + 3] = static_cast<std::uint8_t>(c.a);
        }
    }
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    return path;
}

// Takes a headless screenshot of the runtime's stage and reads it back.
inline Picture shoot(engine::Runtime& rt, const TempDir& dir, const std::string& name = "shot.png") {
    const std::string path = dir.file(name);
    const engine::Status s = rt.screenshot(path);
    if (!s) return Picture("");
    return Picture(path);
}

}  // namespace testsupport
