// A page-like scene drawn by the software renderer, as the headless backend
// draws it: one 1280 x 800 picture, 30 lines of text and 60 small controls.
// Prints milliseconds per frame and frames per second.
#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/Display.h"
#include "platform/render/Renderer.h"

namespace {

std::string makeImage(const std::string& dir, const std::string& name, int w, int h, bool alphaDisc) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    auto* px = static_cast<Uint32*>(s->pixels);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float dx = static_cast<float>(x - w / 2), dy = static_cast<float>(y - h / 2);
            const bool in = !alphaDisc || dx * dx + dy * dy < static_cast<float>(w * w) / 4.5f;
            const Uint8 a = in ? 255 : 0;
            px[y * (s->pitch / 4) + x] = SDL_MapRGBA(s->format, static_cast<Uint8>(x * 255 / w),
                                                     static_cast<Uint8>(y * 255 / h), 160, a);
        }
    }
    const std::string path = dir + "/" + name;
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    // Optional: only one part of the scene ("picture", "text" or "controls").
    const std::string only = argc > 1 ? argv[1] : "";
    auto want = [&only](const char* part) { return only.empty() || only == part; };
    SDL_Init(0);
    const std::string dir = std::filesystem::temp_directory_path().string() + "/fablorin-render-bench";
    std::filesystem::create_directories(dir);
    const std::string picture = makeImage(dir, "page.png", 1280, 800, false);
    const std::string icon = makeImage(dir, "icon.png", 64, 64, true);

    auto stage = engine::newGroup();
    if (want("picture")) {
        auto page = engine::newImageRect(stage.get(), picture, 1280, 800);
        page->x = 640;
        page->y = 400;
    }
    for (int i = 0; i < 30 && want("text"); ++i) {
        auto t = engine::newText(stage.get(), "Line " + std::to_string(i + 1) + ": the fox runs to the river 여우 小狐狸",
                                 40 + static_cast<float>(i % 2) * 600, 30 + static_cast<float>(i / 2) * 50, 0, "", 26);
        t->anchorX = 0;
        t->fill = engine::Fill::solid({0.1f, 0.1f, 0.1f, 1});
    }
    for (int i = 0; i < 60 && want("controls"); ++i) {
        const float x = 60 + static_cast<float>(i % 15) * 80, y = 560 + static_cast<float>(i / 15) * 60;
        if (i % 4 == 3) {
            auto r = engine::newRoundedRect(stage.get(), x, y, 64, 44, 10);
            r->setFillColor(0.9f, 0.9f, 1.0f, 0.8f);
            r->stroke = engine::Fill::solid({0.2f, 0.2f, 0.5f, 1});
            r->strokeWidth = 2;
        } else {
            auto c = engine::newImageRect(stage.get(), icon, 48, 48);
            c->x = x;
            c->y = y;
            if (i % 4 == 2) c->rotation = 15;
        }
    }

    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1280, 800, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    {
        engine::Renderer renderer(sdl);
        for (int i = 0; i < 10; ++i) renderer.draw(*stage, nullptr, 1, 1);  // warm the caches
        const int frames = 300;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) renderer.draw(*stage, nullptr, 1, 1);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::printf("render_bench: %d frames, %.3f ms per frame, %.1f frames per second\n", frames, ms / frames,
                    1000.0 * frames / ms);
        const std::string shot = dir + "/bench.png";
        IMG_SavePNG(surface, shot.c_str());
        std::printf("render_bench: last frame in %s\n", shot.c_str());
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
    return 0;
}
