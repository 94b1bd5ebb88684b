// Pictures on a window's software renderer, where opaque pictures are textures in the
// window's own format and palette pictures are expanded as their texture is filled: every
// way of drawing a picture shows what the same scene shows on an ARGB8888 surface.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Display.h"
#include "platform/ImageCache.h"
#include "platform/render/Renderer.h"
#include "support/pixels.h"

namespace {

using Frame = std::vector<std::uint32_t>;

// The pixels are converted to ARGB8888 whatever the target's own format is, so frames of both
// renderers can be compared word by word. The buffer holds exactly the 1280 x 800 that SetUp gives
// the window and the surface, and these sizes must change together.
Frame readBack(SDL_Renderer* r) {
    Frame px(1280 * 800);
    SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), 1280 * 4);
    return px;
}

// Alpha is left out: only the shifts 0, 8 and 16 are compared. at is written only when a
// difference is found, so the caller sets it first. b is indexed by a's size and must be as large.
int worstChannel(const Frame& a, const Frame& b, int& at) {
    int worst = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (int shift : {0, 8, 16}) {
            // The shift binds tighter than the mask, and the casts to int keep a difference such
            // as 3 - 5 from wrapping round as unsigned.
            const int d = std::abs(static_cast<int>(a[i] >> shift & 0xFF) - static_cast<int>(b[i] >> shift & 0xFF));
            if (d > worst) {
                worst = d;
                at = static_cast<int>(i);
            }
        }
    return worst;
}

// A palette picture (as page pictures are) with a pattern of its colours.
std::string palettePicture(const std::string& path, int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 8, SDL_PIXELFORMAT_INDEX8);
    SDL_Color colours[16];
    // Each entry differs in all three channels: entry 3 is (48, 219, 159), so a swapped channel or
    // a wrong index shows.
    for (int i = 0; i < 16; ++i)
        colours[i] = {static_cast<Uint8>(i * 16), static_cast<Uint8>(255 - i * 12), static_cast<Uint8>((i * 53) & 0xFF), 255};
    SDL_SetPaletteColors(s->format->palette, colours, 0, 16);
    // Blocks of 7 x 5 pixels run through the 16 entries: pixel (20, 12) gets 2 + 2 = 4. Rows are
    // stepped by the pitch, as SDL may pad them beyond the width.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) static_cast<Uint8*>(s->pixels)[y * s->pitch + x] = static_cast<Uint8>((x / 7 + y / 5) % 16);
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    return path;
}

class WindowFormatTest : public ::testing::Test {
protected:
    // The driver must be chosen before the video subsystem starts, which is when SDL reads the
    // variable.
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("t", 0, 0, 1280, 800, 0);
        ASSERT_TRUE(window_) << SDL_GetError();
        windowSdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        ASSERT_TRUE(windowSdl_) << SDL_GetError();
        // The second renderer draws straight into this surface without owning it, so the surface
        // has to outlive it.
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, 1280, 800, 32, SDL_PIXELFORMAT_ARGB8888);
        surfaceSdl_ = SDL_CreateSoftwareRenderer(surface_);
    }
    // The cache is emptied while both renderers still exist, because SDL destroys a renderer's
    // textures with it. The null checks matter since gtest calls this also after a failed ASSERT
    // in SetUp.
    void TearDown() override {
        engine::ImageCache::instance().clear();
        if (surfaceSdl_) SDL_DestroyRenderer(surfaceSdl_);
        if (surface_) SDL_FreeSurface(surface_);
        if (windowSdl_) SDL_DestroyRenderer(windowSdl_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // The stage drawn twice (a texture made, then drawn from the cache) on each renderer, the
    // surface's told its surface as the app's headless one is (the window's finds its own).
    void expectSame(const engine::Group& stage) {
        Frame frames[2];
        SDL_Renderer* sdls[2] = {windowSdl_, surfaceSdl_};
        SDL_Surface* targets[2] = {nullptr, surface_};
        for (int k = 0; k < 2; ++k) {
            engine::Renderer renderer(sdls[k], targets[k]);
            // With no limit on the wait, a slow decode can't leave the picture out of one frame
            // and fail the comparison.
            renderer.setDecodeWait(engine::ImageCache::kForever);
            renderer.draw(stage, nullptr, 1, 1);
            renderer.draw(stage, nullptr, 1, 1);
            frames[k] = readBack(sdls[k]);
        }
        int at = 0;
        const int worst = worstChannel(frames[0], frames[1], at);
        // One level of rounding per channel is allowed. The index is turned back into a position
        // for the message: 1290 is x 10, y 1.
        EXPECT_LE(worst, 1) << "at " << at % 1280 << "," << at / 1280 << ": " << std::hex << frames[0][static_cast<std::size_t>(at)]
                            << " against " << frames[1][static_cast<std::size_t>(at)];
    }
    testsupport::TempDir dir;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* windowSdl_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* surfaceSdl_ = nullptr;
};

TEST_F(WindowFormatTest, PicturesLookTheSameAsOnAnArgbSurface) {
    const std::string page = palettePicture(dir.file("page.png"), 1280, 800);
    const std::string wide = palettePicture(dir.file("wide.png"), 1290, 806);
    // Three zones of alpha: the left 50 columns are clear, the rest is half transparent above and
    // opaque below, so blending over the page is compared in each case.
    const std::string frame = testsupport::makePng(dir.file("frame.png"), 300, 100, [](int x, int y) {
        return testsupport::Rgba{250, 200, 40, x < 50 ? 0 : (y < 50 ? 128 : 255)};
    });
    struct Case {
        const char* what;
        std::string file;
        std::function<void(engine::Image&)> set;
    };
    const std::vector<Case> cases = {
        {"a plain copy", page, [](engine::Image&) {}},
        {"scaled down to the screen", wide, [](engine::Image&) {}},
        {"faded", page, [](engine::Image& i) { i.alpha = 0.4f; }},
        {"tinted", page, [](engine::Image& i) { i.fill = engine::Fill::solid({1, 0.5f, 0.25f, 1}); }},
        {"bent (filled on the CPU)", page, [](engine::Image& i) { i.path.x4 = 60, i.path.y3 = -40; }},
        {"bent and faded", page, [](engine::Image& i) { i.path.x4 = 60, i.alpha = 0.5f; }},
        {"turned", page, [](engine::Image& i) { i.rotation = 3; }},
        {"brightened", page, [](engine::Image& i) {
             i.filter = engine::FilterKind::Brightness;
             i.filterIntensity = 0.2f;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Most cases share one file, so without this a later case would draw a texture made by an
        // earlier one.
        engine::ImageCache::instance().clear();
        auto stage = engine::newGroup();
        auto ground = engine::newRect(stage.get(), 640, 400, 1280, 800);
        ground->fill = engine::Fill::solid({0.1f, 0.6f, 0.3f, 1});
        auto img = engine::newImageRect(stage.get(), c.file, 1280, 800);
        img->x = 640, img->y = 400;
        c.set(*img);
        auto over = engine::newImageRect(stage.get(), frame, 300, 100);
        over->x = 400, over->y = 300;
        expectSame(*stage);
    }
}

}  // namespace
