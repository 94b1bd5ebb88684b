// The draw pass on scenes built like the app's pages, with the software
// renderer as the headless backend uses it, against raw SDL copies of the
// same visible pictures measured in the same run.
//
//   render_bench [--frames N]
//
// Scenes: a still page as the page frame leaves it after a turn (backdrop,
// swipe catcher, pictures under the page's full picture, the reveal layer
// masked away, curtains off screen); every frame of a page turn; a still page
// under a soft (not window-shaped) mask; the same mask moving every frame;
// and a page with 30 text lines and 60 controls.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench_pictures.h"
#include "bench_util.h"
#include "platform/Display.h"
#include "platform/render/Renderer.h"

namespace {

using benchpictures::byte;
using benchpictures::makeImage;
using benchpictures::Pixel;

struct Pictures {
    std::string page, neighbour, frame, windowMask, softMask, shadow, icon;
};

Pictures makePictures(const std::string& dir) {
    Pictures p;
    auto picture = [](int hue) {
        return [hue](int x, int y) {
            const int noise = static_cast<int>((static_cast<unsigned>(x * 7919 + y * 104729) >> 3) % 24);
            return SDL_Color{byte(x / 5 + hue + noise), byte(y / 4 + noise), byte(200 - hue - y / 8), 255};
        };
    };
    p.page = makeImage(dir, "p4_pagein.png", 1280, 800, picture(0));
    p.neighbour = makeImage(dir, "p3_pagein.png", 1280, 800, picture(60));
    p.frame = makeImage(dir, "frame.png", 826, 44, [](int x, int) { return SDL_Color{250, 220, 30, byte(x % 256)}; });
    // Masks as content has them: 1288 x 808, a 4 px black border.
    p.windowMask = makeImage(dir, "mask.png", 1288, 808, [](int x, int y) {
        const Uint8 v = x >= 4 && y >= 4 && x < 1284 && y < 804 ? 255 : 0;
        return SDL_Color{v, v, v, 255};
    });
    p.softMask = makeImage(dir, "soft_mask.png", 1288, 808, [](int x, int y) {
        const int v = y < 4 || y >= 804 ? 0 : std::min(255, std::max(0, (1284 - x) * 4));
        return SDL_Color{byte(v), byte(v), byte(v), 255};
    });
    p.shadow = makeImage(dir, "shadow_reverse.png", 50, 800, [](int x, int) { return SDL_Color{0, 0, 0, byte(40 + x * 4)}; });
    p.icon = makeImage(dir, "icon.png", 64, 64, [](int x, int y) {
        const int dx = x - 32, dy = y - 32;
        return SDL_Color{byte(x * 4), byte(y * 4), 160, static_cast<Uint8>(dx * dx + dy * dy < 900 ? 255 : 0)};
    });
    return p;
}

// A page as the page frame builds it, entered by a turn to the next page.
struct Page {
    std::shared_ptr<engine::Group> stage, top, curl, ui;
};

Page makePage(const Pictures& pic, const std::string& mask) {
    Page p;
    p.stage = engine::newGroup();
    engine::newRect(p.stage.get(), 640, 400, 1280, 800)->setFillColor(0.2f, 0.2f, 0.2f);
    auto scene = engine::newGroup(engine::newGroup(p.stage.get()).get());
    for (int i = 0; i < 3; ++i) {
        auto f = engine::newImageRect(scene.get(), pic.frame, 826, 44);
        f->x = 640;
        f->y = 120 + 50 * static_cast<float>(i);
        f->alpha = 0.5f;
    }
    auto rub = engine::newGroup(scene.get());
    engine::newRect(rub.get(), 640, 400, 1280, 800)->alpha = 0.01f;
    engine::newGroup(scene.get());  // the bottom layer, empty on a turn to the next page
    auto middle = engine::newGroup(scene.get());
    auto items = engine::newGroup(middle.get());
    auto pageIn = engine::newImageRect(items.get(), pic.page, 1280, 800);
    pageIn->x = 640;
    pageIn->y = 400;
    p.ui = engine::newGroup(middle.get());
    p.top = engine::newGroup(scene.get());
    auto topIn = engine::newImageRect(p.top.get(), pic.neighbour, 1280, 800);
    topIn->x = 640;
    topIn->y = 400;
    int w = 0, h = 0;
    SDL_Surface* m = IMG_Load(mask.c_str());
    if (m) {
        w = m->w;
        h = m->h;
        SDL_FreeSurface(m);
    }
    p.top->setMask(mask, static_cast<float>(w), static_cast<float>(h));
    p.top->mask->y = 400;
    p.curl = engine::newGroup(scene.get());
    auto shadow = engine::newImageRect(p.curl.get(), pic.shadow, 50, 800);
    shadow->anchorX = 1;
    shadow->y = 400;
    auto main = engine::newGroup(p.stage.get());
    const float off[4][2] = {{640, -400}, {640, 1200}, {-640, 400}, {1920, 400}};
    for (const auto& o : off) engine::newRect(main.get(), o[0], o[1], 1280, 800);
    return p;
}

// The turn to the next page: the reveal moves 133 px a step, ten steps.
void turnStep(Page& p, int step) {
    p.top->mask->x = 640 - 133.0f * static_cast<float>(step);
    p.curl->x = p.top->mask->x + 640;
}

void addControls(Page& p, const Pictures& pic) {
    for (int i = 0; i < 30; ++i) {
        auto t = engine::newText(p.ui.get(), "Line " + std::to_string(i + 1) + ": the fox runs to the river 여우 小狐狸",
                                 40 + static_cast<float>(i % 2) * 600, 30 + static_cast<float>(i / 2) * 50, 0, "", 26);
        t->anchorX = 0;
        t->fill = engine::Fill::solid({0.1f, 0.1f, 0.1f, 1});
    }
    for (int i = 0; i < 60; ++i) {
        const float x = 60 + static_cast<float>(i % 15) * 80, y = 560 + static_cast<float>(i / 15) * 60;
        if (i % 4 == 3) {
            auto r = engine::newRoundedRect(p.ui.get(), x, y, 64, 44, 10);
            r->setFillColor(0.9f, 0.9f, 1.0f, 0.8f);
            r->stroke = engine::Fill::solid({0.2f, 0.2f, 0.5f, 1});
            r->strokeWidth = 2;
        } else {
            auto c = engine::newImageRect(p.ui.get(), pic.icon, 48, 48);
            c->x = x;
            c->y = y;
            if (i % 4 == 2) c->rotation = 15;
        }
    }
}

double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Milliseconds per call of fn, the median of five batches of n.
double perFrame(int n, const std::function<void()>& fn) {
    for (int i = 0; i < 5; ++i) fn();
    std::vector<double> batches;
    for (int b = 0; b < 5; ++b) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < n; ++i) fn();
        batches.push_back(msSince(t0) / n);
    }
    std::sort(batches.begin(), batches.end());
    return batches[2];
}

// Raw SDL: the visible pictures as opaque textures, copied (dst: whole
// screen, or a part) with nothing else.
class RawCopies {
public:
    explicit RawCopies(SDL_Renderer* r) : r_(r) {}
    ~RawCopies() {
        for (auto* t : textures_) SDL_DestroyTexture(t);
    }
    void add(const std::string& file, SDL_Rect part = {0, 0, 1280, 800}) {
        SDL_Surface* s = IMG_Load(file.c_str());
        SDL_Surface* f = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_Texture* t = SDL_CreateTextureFromSurface(r_, f);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
        SDL_FreeSurface(f);
        SDL_FreeSurface(s);
        textures_.push_back(t);
        parts_.push_back(part);
    }
    void draw() {
        for (std::size_t i = 0; i < textures_.size(); ++i) SDL_RenderCopy(r_, textures_[i], &parts_[i], &parts_[i]);
        SDL_RenderFlush(r_);
    }

private:
    SDL_Renderer* r_;
    std::vector<SDL_Texture*> textures_;
    std::vector<SDL_Rect> parts_;
};

}  // namespace

int main(int argc, char** argv) {
    int frames = 100;
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::string(argv[i]) == "--frames") frames = std::max(1, std::atoi(argv[i + 1]));
    SDL_Init(0);
    const std::string dir = std::filesystem::temp_directory_path().string() + "/fablorin-render-bench";
    std::filesystem::create_directories(dir);
    const Pictures pic = makePictures(dir);

    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1280, 800, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    {
        engine::Renderer renderer(sdl, surface);
        auto draw = [&](const Page& p) {
            renderer.draw(*p.stage, nullptr, 1, 1);
            SDL_RenderFlush(sdl);
        };
        RawCopies onePicture(sdl);
        onePicture.add(pic.page);
        const double raw = perFrame(frames, [&] { onePicture.draw(); });
        std::printf("render_bench: baseline, one raw SDL copy of a 1280 x 800 picture: %.3f ms\n", raw);

        Page still = makePage(pic, pic.windowMask);
        turnStep(still, 10);
        // Alternating with the raw copy, so that both see the same load.
        const benchutil::Alternated stillVsRaw =
            benchutil::alternate(15, std::max(1, frames / 5), [&] { onePicture.draw(); }, [&] { draw(still); });
        std::printf("render_bench: still page: %.3f ms, ratio %.2f to one raw copy (%.3f ms; medians of 15 alternating "
                    "rounds)\n",
                    stillVsRaw.measuredMs, stillVsRaw.ratio, stillVsRaw.baselineMs);

        // Every frame of a turn, textures warm; then the first frames with new textures.
        Page turn = makePage(pic, pic.windowMask);
        RawCopies twoPictures(sdl);
        twoPictures.add(pic.page);
        twoPictures.add(pic.neighbour, {0, 0, 640, 800});
        const double rawTwo = perFrame(frames, [&] { twoPictures.draw(); });
        double worst = 0, sum = 0;
        for (int round = 0; round < 5; ++round)
            for (int step = 0; step <= 10; ++step) {
                turnStep(turn, step);
                const auto t0 = std::chrono::steady_clock::now();
                draw(turn);
                const double ms = msSince(t0);
                if (round > 0) {
                    worst = std::max(worst, ms);
                    sum += ms;
                }
            }
        std::printf("render_bench: page turn: %.3f ms a frame, worst %.3f ms (budget 16.7); ratio %.2f to raw copies "
                    "of a picture and a half (%.3f ms)\n",
                    sum / 44, worst, sum / 44 / rawTwo, rawTwo);
        // A first visit: the page is built afresh (its pictures start decoding), the
        // page left is drawn, the new page's texture is made during the turn.
        renderer.clearTextureCache();
        turn = makePage(pic, pic.windowMask);
        turnStep(turn, 0);
        draw(turn);
        double firstWorst = 0;
        for (int step = 1; step <= 10; ++step) {
            turnStep(turn, step);
            const auto t0 = std::chrono::steady_clock::now();
            draw(turn);
            firstWorst = std::max(firstWorst, msSince(t0));
        }
        std::printf("render_bench: page turn to a page not drawn before (picture decoded, texture made in the turn): "
                    "worst frame %.3f ms\n",
                    firstWorst);

        // A soft mask half over the screen: kept between frames while still.
        Page soft = makePage(pic, pic.softMask);
        soft.top->mask->x = 0;
        soft.curl->isVisible = false;
        const double softMs = perFrame(frames, [&] { draw(soft); });
        std::printf("render_bench: still page under a soft mask: %.3f ms, ratio %.2f to raw copies of a picture and a half\n",
                    softMs, softMs / rawTwo);
        float x = 0;
        const double movingMs = perFrame(std::max(1, frames / 5), [&] {
            x = x > 0 ? -1 : 1;  // moved every frame: masked again every frame
            soft.top->mask->x = x;
            draw(soft);
        });
        std::printf("render_bench: soft mask moving every frame: %.3f ms, ratio %.2f\n", movingMs, movingMs / rawTwo);

        Page busy = makePage(pic, pic.windowMask);
        turnStep(busy, 10);
        addControls(busy, pic);
        const double busyMs = perFrame(frames, [&] { draw(busy); });
        std::printf("render_bench: page with 30 text lines and 60 controls: %.3f ms, ratio %.2f to one raw copy\n", busyMs,
                    busyMs / raw);

        const std::string shot = dir + "/bench.png";
        IMG_SavePNG(surface, shot.c_str());
        std::printf("render_bench: last frame in %s\n", shot.c_str());
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
    return 0;
}
