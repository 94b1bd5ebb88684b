// A frame of the page curl against a frame of a plain page, software
// renderer as the headless backend uses it.
//
//   pageCurl_bench [--frames N] [--window]
//
// Plain and curl frames are timed in alternating rounds (N frames each, 15 rounds), so both
// see the same load; the figures are the medians of the rounds, the ratio the median of the
// rounds' ratios.
// With --window it draws with the default renderer of a window (under Xvfb
// as the app's window backend does) instead of the software renderer.
//
// Plain page: the page picture and a text frame. Curl page: the same, and
// over it the curl's two copies of a full-screen picture as four-corner
// textured quads moving between the curl's two cuts every frame, each in a
// masked group whose mask follows the bend, the back copy brightened, and a
// shadow strip along the fold.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "combine/pageCurl.h"
#include "bench_pictures.h"
#include "platform/Display.h"
#include "platform/render/Renderer.h"

namespace {

namespace pc = fablorin::pageCurl;
using benchpictures::byte;
using benchpictures::makeImage;
using benchpictures::Pixel;

Pixel picture(int hue) {
    return [hue](int x, int y) {
        const int noise = static_cast<int>((static_cast<unsigned>(x * 7919 + y * 104729) >> 3) % 24);
        return SDL_Color{byte(x / 5 + hue + noise), byte(y / 4 + noise), byte(200 - hue - y / 8), 255};
    };
}

struct Scene {
    std::shared_ptr<engine::Group> stage = engine::newGroup();
    std::shared_ptr<engine::Group> frame1, frame2;
    std::shared_ptr<engine::Image> copy1, copy2, shadow;
};

void addPage(Scene& s, const std::string& dir) {
    auto page = engine::newImageRect(s.stage.get(), makeImage(dir, "page.png", 1280, 800, picture(0)), 1280, 800);
    page->x = 640, page->y = 400;
    auto frame = engine::newImageRect(s.stage.get(),
                                      makeImage(dir, "frame.png", 462, 134, [](int x, int) {
                                          return SDL_Color{255, 255, 255, byte(128 + x % 64)};
                                      }),
                                      462, 134);
    frame->x = 640, frame->y = 109;
}

// Sets the copies' corners a share t of the way from cut 1 to cut 2, and
// what follows them, as the curl's ticks leave them.
void bendTo(Scene& s, float t) {
    const auto& table = pc::cornerTable();
    auto setCorners = [&](engine::Image& img, std::size_t firstRow) {
        const float cx = img.x, cy = img.y, w = img.width / 2, h = img.height / 2;
        const float restX[4] = {cx - w, cx - w, cx + w, cx + w}, restY[4] = {cy - h, cy + h, cy + h, cy - h};
        float* xs[4] = {&img.path.x1, &img.path.x2, &img.path.x3, &img.path.x4};
        float* ys[4] = {&img.path.y1, &img.path.y2, &img.path.y3, &img.path.y4};
        for (std::size_t c = 0; c < 4; ++c) {
            const auto& row = table[firstRow + c];
            *xs[c] = row[0][0] + (row[1][0] - row[0][0]) * t - restX[c];
            *ys[c] = row[0][1] + (row[1][1] - row[0][1]) * t - restY[c];
        }
    };
    setCorners(*s.copy1, 0);
    setCorners(*s.copy2, 4);
    const float v = s.copy2->path.x4 + pc::kW;
    s.frame1->mask->x = s.copy1->x + 20 + v / 2;
    s.frame2->mask->x = s.copy2->x + 20 + v / 2 - pc::kW;
    // The shadow lies along the fold, the masks' edge, bent as the page's bottom corner rises.
    s.shadow->x = s.frame1->mask->x + pc::kW / 2 + 25;
    s.shadow->path.x2 = s.shadow->path.x3 = -40 * t;
}

void addCurl(Scene& s, const std::string& dir) {
    const std::string sheet = makeImage(dir, "curl.png", 1280, 800, [](int x, int y) {
        return ((x / 80 + y / 80) % 2) ? SDL_Color{240, 240, 250, 255} : SDL_Color{60, 120, 200, 255};
    });
    const std::string mask = makeImage(dir, "mask.png", 1288, 808, [](int x, int y) {
        const Uint8 v = x >= 4 && y >= 4 && x < 1284 && y < 804 ? 255 : 0;
        return SDL_Color{v, v, v, 255};
    });
    auto copyIn = [&](std::shared_ptr<engine::Group>& frame, float x) {
        frame = engine::newGroup(s.stage.get());
        auto img = engine::newImageRect(frame.get(), sheet, 1280, 800);
        img->x = x, img->y = 400;
        frame->setMask(mask, 1288, 808);
        frame->mask->y = 400;
        return img;
    };
    s.copy1 = copyIn(s.frame1, 640);
    s.copy2 = copyIn(s.frame2, 1920);
    s.copy2->filter = engine::FilterKind::Brightness;
    s.copy2->filterIntensity = 0.2f;
    s.shadow = engine::newImageRect(s.stage.get(),
                                    makeImage(dir, "shadow.png", 50, 800, [](int x, int) {
                                        return SDL_Color{20, 20, 30, byte(110 - x * 2)};
                                    }),
                                    50, 800);
    s.shadow->y = 400;
}

// Mean ms a frame over frames calls, numbered on from first.
double msPerFrame(int first, int frames, const std::function<void(int)>& frame) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = first; i < first + frames; ++i) frame(i);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / frames;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 20;
    bool window = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--frames" && i + 1 < argc) frames = std::max(1, std::atoi(argv[++i]));
        else if (a == "--window") window = true;
    }
    SDL_Init(window ? SDL_INIT_VIDEO : 0);
    const std::string dir =
        std::filesystem::temp_directory_path().string() + "/fablorin-curl-bench-" + std::to_string(getpid());
    std::filesystem::create_directories(dir);

    SDL_Surface* surface = nullptr;
    SDL_Window* win = nullptr;
    SDL_Renderer* sdl = nullptr;
    if (window) {
        win = SDL_CreateWindow("pageCurl_bench", 0, 0, 1280, 800, 0);
        sdl = win ? SDL_CreateRenderer(win, -1, 0) : nullptr;
    } else {
        surface = SDL_CreateRGBSurfaceWithFormat(0, 1280, 800, 32, SDL_PIXELFORMAT_ARGB8888);
        sdl = SDL_CreateSoftwareRenderer(surface);
    }
    if (!sdl) {
        std::printf("pageCurl_bench: no renderer: %s\n", SDL_GetError());
        return 1;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(sdl, &info);
    std::printf("pageCurl_bench: renderer %s\n", info.name);
    {
        engine::Renderer renderer(sdl, surface);
        Scene plain, curl;
        addPage(plain, dir);
        addPage(curl, dir);
        addCurl(curl, dir);
        auto draw = [&](const Scene& s) {
            renderer.draw(*s.stage, nullptr, 1, 1);
            SDL_RenderFlush(sdl);
            if (win) {
                // Wait for the frame to be done, as a shown frame is.
                Uint32 pixel = 0;
                const SDL_Rect one{0, 0, 1, 1};
                SDL_RenderReadPixels(sdl, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
            }
        };
        // The bend goes out and back, so every curl frame has new corners.
        auto plainFrame = [&](int) { draw(plain); };
        auto curlFrame = [&](int i) {
            const float t = 0.1f + 0.8f * std::fabs(std::sin(static_cast<float>(i) * 0.05f));
            bendTo(curl, t);
            draw(curl);
        };
        plainFrame(0);  // textures made
        curlFrame(0);
        constexpr int kRounds = 15;
        std::vector<double> plainMs, curlMs, ratios;
        for (int round = 0; round < kRounds; ++round) {
            plainMs.push_back(msPerFrame(1, frames, plainFrame));
            curlMs.push_back(msPerFrame(1 + round * frames, frames, curlFrame));
            ratios.push_back(curlMs.back() / plainMs.back());
        }
        std::printf("pageCurl_bench: plain page frame %.3f ms, curl frame %.3f ms, ratio %.2f (median of %d rounds; "
                    "goal at most 2)\n",
                    median(plainMs), median(curlMs), median(ratios), kRounds);
        if (surface) {
            bendTo(curl, 0.5f);
            draw(curl);
            // Outside the run's own folder, which goes at the end; the next run replaces it.
            const std::string shot = std::filesystem::temp_directory_path().string() + "/fablorin-curl-bench-halfway.png";
            IMG_SavePNG(surface, shot.c_str());
            std::printf("pageCurl_bench: a half-way frame in %s\n", shot.c_str());
        }
    }
    SDL_DestroyRenderer(sdl);
    if (surface) SDL_FreeSurface(surface);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    if (win) SDL_DestroyWindow(win);
    return 0;
}
