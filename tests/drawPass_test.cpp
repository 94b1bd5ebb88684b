// What the draw pass skips and reuses: objects under an opaque full-screen
// picture, masks that are windows (clips), masked layers kept between frames.
// Each shortcut must leave the picture as drawing everything would.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ImageCache.h"
#include "platform/render/Filters.h"
#include "platform/render/Renderer.h"
#include "platform/render/RowBands.h"
#include "platform/render/TriangleFill.h"
#include "support/canvas.h"
#include "support/held_decodes.h"
#include "support/pixels.h"

using engine::Fill;
using testsupport::Canvas;
using testsupport::Rgba;

namespace {

Rgba rgb(std::uint32_t p) { return {static_cast<int>(p >> 16 & 0xFF), static_cast<int>(p >> 8 & 0xFF), static_cast<int>(p & 0xFF)}; }

// The largest difference of one channel between two frames, and where.
struct Difference {
    int worst = 0, x = 0, y = 0, count = 0;  // count: pixels off by more than one
};
Difference compare(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    Difference d;
    for (int i = 0; i < 1280 * 800; ++i) {
        const Rgba p = rgb(a[static_cast<std::size_t>(i)]), q = rgb(b[static_cast<std::size_t>(i)]);
        const int m = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
        if (m > 1) ++d.count;
        if (m > d.worst) d = {m, i % 1280, i / 1280, d.count};
    }
    return d;
}

// The stage drawn straight into the screen's pixels against SDL drawing each object itself, every
// picture decoded first.
Difference directAgainstSdl(const engine::Group& stage) {
    Canvas direct(true), through;
    return compare(direct.draw(stage), through.draw(stage));
}

class DrawPass : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    std::string picture(const std::string& name, int w, int h, const std::function<Rgba(int, int)>& fn) {
        return testsupport::makePng(dir.file(name), w, h, fn);
    }
    std::string page() {
        return picture("page.png", 64, 40, [](int x, int y) { return Rgba{x * 4, y * 6, 128}; });
    }
};

}  // namespace

TEST_F(DrawPass, ObjectsUnderAnOpaqueFullScreenPictureAreNotDrawn) {
    const std::string below = picture("below.png", 16, 16, [](int, int) { return Rgba{255, 0, 0}; });
    const std::string holed = picture("holed.png", 64, 40, [](int x, int y) {
        return x == 5 && y == 5 ? Rgba{0, 0, 0, 0} : Rgba{x * 4, y * 6, 128};
    });
    struct Case {
        const char* what;
        std::function<void(engine::Image&, engine::Group&)> change;
        bool covers;
    };
    const std::vector<Case> cases = {
        {"full screen and opaque", [](engine::Image&, engine::Group&) {}, true},
        {"mirrored", [](engine::Image& p, engine::Group&) { p.xScale = -1; }, true},
        {"larger than the screen", [](engine::Image& p, engine::Group&) { p.width = 1400; }, true},
        {"one pixel short", [](engine::Image& p, engine::Group&) { p.x = 641; }, false},
        {"nearly opaque", [](engine::Image& p, engine::Group&) { p.alpha = 0.99f; }, false},
        {"in a faded group", [](engine::Image&, engine::Group& g) { g.alpha = 0.9f; }, false},
        {"tinted see-through", [](engine::Image& p, engine::Group&) { p.fill = Fill::solid({1, 1, 1, 0.5f}); }, false},
        {"a transparent pixel", [&](engine::Image& p, engine::Group&) { p.file = holed; }, false},
        {"turned a little", [](engine::Image& p, engine::Group&) { p.rotation = 1; }, false},
        {"multiplied", [](engine::Image& p, engine::Group&) { p.blend = engine::BlendMode::Multiply; }, false},
        {"bent corner", [](engine::Image& p, engine::Group&) { p.path.x1 = 30; }, false},
    };
    for (const auto& c : cases) {
        Canvas canvas;
        auto stage = engine::newGroup();
        auto backdrop = engine::newRect(stage.get(), 640, 400, 1280, 800);
        backdrop->setFillColor(0.2f, 0.2f, 0.2f);
        // Itself placed to cover the screen, but under the picture: not even made a texture.
        auto hidden = engine::newImageRect(stage.get(), below, 1280, 800);
        hidden->x = 640;
        hidden->y = 400;
        auto catcher = engine::newRect(stage.get(), 640, 400, 1280, 800);
        catcher->alpha = 0.01f;
        auto g = engine::newGroup(stage.get());
        auto cover = engine::newImageRect(g.get(), page(), 1280, 800);
        cover->x = 640;
        cover->y = 400;
        auto above = engine::newRect(stage.get(), 1200, 700, 40, 40);
        above->setFillColor(0, 1, 0);
        c.change(*cover, *g);
        const auto px = canvas.draw(*stage);
        // The picture below is drawn (and so made a texture) only when it may show.
        EXPECT_EQ(canvas.renderer().cachedTextures(), c.covers ? 1u : 2u) << c.what;
        EXPECT_TRUE(rgb(px[700 * 1280 + 1200]).near({0, 255, 0}, 0)) << c.what;  // drawn above
        if (!c.covers) continue;
        // Exactly the picture: nothing of what lies under it, blended or not.
        auto alone = engine::newGroup();
        auto same = engine::newImageRect(alone.get(), page(), 1280, 800);
        same->x = 640;
        same->y = 400;
        same->width = cover->width;
        same->xScale = cover->xScale;
        engine::newRect(alone.get(), 1200, 700, 40, 40)->setFillColor(0, 1, 0);
        Canvas fresh;
        EXPECT_EQ(compare(px, fresh.draw(*alone)).worst, 0) << c.what;
    }
}

// A page revealed through a window along a whole side of the screen hides the part of the page
// under it: that page is drawn only beside the window. The picture is the one drawing
// everything gives, which a new page with one clear pixel (so it hides nothing) draws: the
// two differ at that pixel alone.
TEST_F(DrawPass, APageRevealedAlongASideHidesWhatIsUnderTheWindow) {
    // At their own size, as page pictures are: a scaled picture is sampled a little differently under a clip.
    const std::string oldPage = picture("old.png", 1280, 800, [](int x, int y) { return Rgba{200, x % 256, y % 256}; });
    const std::string opaque = picture("new.png", 1280, 800, [](int x, int y) { return Rgba{x % 256, y % 256, 90}; });
    const std::string holed = picture("holed.png", 1280, 800, [](int x, int y) {
        return x == 900 && y == 650 ? Rgba{0, 0, 0, 0} : Rgba{x % 256, y % 256, 90};
    });
    auto window = [&](int x0, int x1, int y0, int y1) {
        const std::string name = "window" + std::to_string(x0) + "_" + std::to_string(y0) + ".png";
        return picture(name, 128, 80, [=](int x, int y) {
            return x >= x0 && x < x1 && y >= y0 && y < y1 ? Rgba{255, 255, 255} : Rgba{0, 0, 0};
        });
    };
    auto scene = [&](const std::string& newPicture, const std::string& mask) {
        auto stage = engine::newGroup();
        auto under = engine::newImageRect(stage.get(), oldPage, 1280, 800);
        under->x = 640;
        under->y = 400;
        auto words = engine::newRect(stage.get(), 800, 200, 300, 80);  // on the old page, partly under the window
        words->fill = Fill::solid({0, 0, 1, 0.6f});
        auto newPage = engine::newGroup(stage.get());
        newPage->x = 640;
        newPage->y = 400;
        engine::newImageRect(newPage.get(), newPicture, 1280, 800);
        newPage->setMask(mask, 1280, 800);
        auto above = engine::newRect(stage.get(), 1000, 700, 40, 40);
        above->setFillColor(0, 1, 0);
        return stage;
    };
    struct Case {
        const char* what;
        int x0, x1, y0, y1;  // the window, in the mask's 128 x 80 pixels
    };
    for (const Case& c : {Case{"right side", 70, 128, 0, 80}, Case{"left side", 0, 100, 0, 80},
                          Case{"bottom", 0, 128, 50, 80}, Case{"touching no side", 40, 110, 20, 75}}) {
        SCOPED_TRACE(c.what);
        const std::string mask = window(c.x0, c.x1, c.y0, c.y1);
        // One canvas at a time (a canvas holds the pictures it was handed), each frame whole.
        auto drawWhole = [](const engine::Group& stage) { return Canvas().draw(stage); };
        const auto fast = drawWhole(*scene(opaque, mask));
        const auto full = drawWhole(*scene(holed, mask));
        const Difference d = compare(fast, full);
        EXPECT_LE(d.count, 1) << "at " << d.x << "," << d.y << " worst " << d.worst << " count " << d.count;
        if (d.count == 1) {
            EXPECT_EQ(d.x, 900);
            EXPECT_EQ(d.y, 650);
        }
        EXPECT_TRUE(rgb(fast[700 * 1280 + 1000]).near({0, 255, 0}, 0));  // drawn above
    }
}

// A page entered afresh by a jump shows in its first frame two or three full-screen pictures
// never drawn before: the page's own, the page left under the reveal's window and another
// under a strip. Their textures are filled in bands of rows side by side; the frame is the one
// drawn once each picture had its texture from a frame of its own.
TEST_F(DrawPass, PicturesMadeTexturesInOneFrameShowAsWhenMadeOneByOne) {
    // Palette pictures, as pages are, and pictures of full colour.
    auto write = [&](const std::string& name, bool indexed, int shift) {
        const std::string path = dir.file(name);
        SDL_Surface* s = indexed ? SDL_CreateRGBSurfaceWithFormat(0, 1280, 800, 8, SDL_PIXELFORMAT_INDEX8)
                                 : SDL_CreateRGBSurfaceWithFormat(0, 1280, 800, 32, SDL_PIXELFORMAT_RGBA32);
        if (indexed) {
            SDL_Color colours[256];
            for (int i = 0; i < 256; ++i)
                colours[i] = {static_cast<Uint8>(i), static_cast<Uint8>((i * 7 + shift) % 256), static_cast<Uint8>(255 - i), 255};
            SDL_SetPaletteColors(s->format->palette, colours, 0, 256);
        }
        for (int y = 0; y < 800; ++y) {
            auto* row = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch;
            for (int x = 0; x < 1280; ++x) {
                if (indexed) {
                    row[x] = static_cast<std::uint8_t>((x / 3 + y * 5 + shift) % 256);
                    continue;
                }
                const std::uint8_t px[4] = {static_cast<std::uint8_t>((x + shift) % 256), static_cast<std::uint8_t>(y % 256),
                                            static_cast<std::uint8_t>((x ^ y) % 256), 255};
                std::memcpy(row + x * 4, px, 4);
            }
        }
        IMG_SavePNG(s, path.c_str());
        SDL_FreeSurface(s);
        return path;
    };
    auto mask = [&](const std::string& name, int x1, int y0) {
        return picture(name, 128, 80, [=](int x, int y) { return x < x1 && y >= y0 ? Rgba{255, 255, 255} : Rgba{0, 0, 0}; });
    };
    const std::string left = mask("left.png", 100, 0), bottom = mask("bottom.png", 128, 60);
    for (const bool indexed : {true, false}) {
        for (const int pictures : {2, 3}) {
            SCOPED_TRACE(std::string(indexed ? "palette" : "full colour") + ", pictures " + std::to_string(pictures));
            const std::string tag = std::to_string(indexed) + std::to_string(pictures);
            const std::vector<std::string> files = {write("page" + tag + ".png", indexed, 0),
                                                    write("left" + tag + ".png", indexed, 90),
                                                    write("bottom" + tag + ".png", indexed, 170)};
            // Picture k alone, or the scene of the first n: the page, then each under its window.
            auto scene = [&](int n, int only) {
                auto stage = engine::newGroup();
                for (int k = 0; k < n; ++k) {
                    if (only >= 0 && k != only) continue;
                    auto g = engine::newGroup(stage.get());
                    g->x = 640;
                    g->y = 400;
                    engine::newImageRect(g.get(), files[static_cast<std::size_t>(k)], 1280, 800);
                    if (k > 0) g->setMask(k == 1 ? left : bottom, 1280, 800);
                }
                auto item = engine::newRect(stage.get(), 1000, 300, 80, 60);  // above them all
                item->setFillColor(0, 1, 0);
                return stage;
            };
            Canvas fresh(true), oneByOne(true);
            const auto together = fresh.draw(*scene(pictures, -1));
            for (int k = 0; k < pictures; ++k) oneByOne.draw(*scene(pictures, k));
            const auto apart = oneByOne.draw(*scene(pictures, -1));
            const Difference d = compare(together, apart);
            EXPECT_EQ(d.worst, 0) << "at " << d.x << "," << d.y << ", " << d.count << " pixels off";
            // Each picture is where it should be: its own colour at a point only it shows.
            const std::vector<std::pair<int, int>> onlyShows = {{1200, 100}, {200, 100}, {200, 780}};
            for (int k = 0; k < pictures; ++k) {
                const auto [x, y] = onlyShows[static_cast<std::size_t>(k)];
                const auto alone = oneByOne.draw(*scene(pictures, k));
                EXPECT_EQ(together[static_cast<std::size_t>(y * 1280 + x)], alone[static_cast<std::size_t>(y * 1280 + x)])
                    << "picture " << k << " at " << x << "," << y;
            }
            // The page alone shows its file's every pixel, in each band of rows (all but the
            // rectangle above it).
            SDL_Surface* loaded = IMG_Load(files[0].c_str());
            ASSERT_NE(loaded, nullptr);
            SDL_Surface* file = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(loaded);
            ASSERT_NE(file, nullptr);
            const auto page = oneByOne.draw(*scene(pictures, 0));
            int off = 0;
            for (int y = 0; y < 800; ++y)
                for (int x = 0; x < 1280; ++x) {
                    if (x >= 960 && x < 1040 && y >= 270 && y < 330) continue;
                    const auto want = static_cast<const std::uint32_t*>(file->pixels)[y * file->pitch / 4 + x];
                    off += (page[static_cast<std::size_t>(y * 1280 + x)] & 0xFFFFFF) != (want & 0xFFFFFF);
                }
            SDL_FreeSurface(file);
            EXPECT_EQ(off, 0);
        }
    }
}

TEST_F(DrawPass, AWindowMaskClipsExactlyAsTheMaskWouldShow) {
    // The same window, once pure (a clip) and once with one border pixel a
    // shade off black (masked per pixel): the pictures agree within one per channel.
    auto window = [](bool pure) {
        return [pure](int x, int y) {
            if (!pure && x == 1 && y == 1) return Rgba{1, 1, 1};
            return x >= 4 && y >= 4 && x < 196 && y < 116 ? Rgba{255, 255, 255} : Rgba{0, 0, 0};
        };
    };
    // At its own size: a scaled picture is sampled a little differently under any clip.
    const std::string art = picture("art.png", 600, 400, [](int x, int y) { return Rgba{x * 255 / 599, y * 255 / 399, (x + y) % 256}; });
    const std::string clipMask = picture("clip.png", 200, 120, window(true));
    const std::string pixelMask = picture("pixel.png", 200, 120, window(false));
    struct Place {
        float x, y, groupX;
    };
    for (const Place place : {Place{0, 0, 640}, Place{133, -20, 640}, Place{-700, 0, 640}, Place{37, 11, 123}}) {
        std::vector<std::uint32_t> shots[2];
        for (int k = 0; k < 2; ++k) {
            Canvas canvas;
            auto stage = engine::newGroup();
            engine::newRect(stage.get(), 640, 400, 1280, 800)->setFillColor(0.3f, 0.3f, 0.3f);
            auto g = engine::newGroup(stage.get());
            g->x = place.groupX;
            g->y = 400;
            engine::newImageRect(g.get(), art, 600, 400);
            auto veil = engine::newRect(g.get(), 50, 0, 100, 300);
            veil->fill = Fill::solid({1, 1, 0, 0.5f});
            g->setMask(k == 0 ? clipMask : pixelMask, 200, 120);
            g->mask->x = place.x;
            g->mask->y = place.y;
            shots[k] = canvas.draw(*stage);
        }
        const Difference d = compare(shots[0], shots[1]);
        EXPECT_LE(d.worst, 1) << "mask at " << place.x << "," << place.y << ": at " << d.x << "," << d.y << " count " << d.count;
    }
}

TEST_F(DrawPass, AMaskedLayerIsRedoneWhenAnythingDrawnInItChanges) {
    // A soft mask (not a window): the group goes through a layer kept between frames.
    const std::string soft = picture("soft.png", 100, 100, [](int x, int) { return Rgba{x * 255 / 99, x * 255 / 99, x * 255 / 99}; });
    const std::string other = picture("other.png", 16, 16, [](int, int) { return Rgba{0, 200, 255}; });
    Canvas kept;
    auto stage = engine::newGroup();
    auto outer = engine::newGroup(stage.get());
    auto g = engine::newGroup(outer.get());
    g->x = 400;
    g->y = 300;
    auto img = engine::newImageRect(g.get(), page(), 300, 200);
    auto dot = engine::newCircle(g.get(), 20, 20, 30);
    dot->setFillColor(1, 0, 0);
    auto label = engine::newText(g.get(), "abc", -40, -40, 0, "", 30);
    g->setMask(soft, 200, 200);

    const std::vector<std::pair<std::string, std::function<void()>>> changes = {
        {"nothing", [] {}},
        {"a child's colour", [&] { dot->setFillColor(0, 0, 1); }},
        {"a child moved", [&] { dot->x = -30; }},
        {"a picture's file", [&] { img->file = other; }},
        {"a text", [&] { label->setText("xyz"); }},
        {"a child added", [&] { engine::newRect(g.get(), 0, 60, 80, 20)->setFillColor(0, 1, 0); }},
        {"a child hidden", [&] { dot->isVisible = false; }},
        {"the mask moved", [&] { g->mask->x = 30; }},
        {"the mask scaled", [&] { g->mask->xScale = 1.5f; }},
        {"the group faded", [&] { g->alpha = 0.6f; }},
        {"the parent moved", [&] { outer->x = 200; }},
        {"the parent turned", [&] { outer->rotation = 20; }},
        {"the parent faded", [&] { outer->alpha = 0.5f; }},
    };
    for (const auto& [what, change] : changes) {
        change();
        Canvas fresh;
        const Difference d = compare(kept.draw(*stage), fresh.draw(*stage));
        EXPECT_EQ(d.worst, 0) << what << ": at " << d.x << "," << d.y;
    }
}

TEST_F(DrawPass, AFrameDrawnWithoutAPictureStillDecodingAsksToBeDrawnAgain) {
    // A decode that has not ended by the frame: the first frame goes without the picture.
    engine::ImageCache& cache = engine::ImageCache::instance();
    cache.clear();
    const std::string file = page();
    {
        testsupport::HeldDecodes held({}, [](std::string_view, std::string& error) -> SDL_Surface* {
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
            if (!s) error = "no surface";
            else SDL_FillRect(s, nullptr, 0xFF00FF00);
            return s;
        });
        Canvas canvas;
        canvas.renderer().setDecodeWait(0);
        auto stage = engine::newGroup();
        auto img = engine::newImageRect(stage.get(), file, 1280, 800);
        img->x = 640;
        img->y = 400;
        const auto first = canvas.draw(*stage);
        EXPECT_TRUE(canvas.renderer().waitingForPictures());
        EXPECT_TRUE(rgb(first[400 * 1280 + 640]).near({0, 0, 0}, 0));
        held.release();
        cache.waitIdle();
        const auto second = canvas.draw(*stage);
        EXPECT_FALSE(canvas.renderer().waitingForPictures());
        EXPECT_TRUE(rgb(second[400 * 1280 + 640]).near({0, 255, 0}, 0));
    }
    cache.clear();
}

// Bent pictures drawn straight into the surface, the opaque ones held so that what a later one
// covers is not drawn, and opaque pictures copied into it at their size, give the frame SDL's
// own drawing gives: also with clips, a see-through bent picture and plain fills between them,
// and over several frames.
TEST_F(DrawPass, BentPicturesDrawnIntoTheSurfaceAsThroughATexture) {
    const std::string sheet = picture("sheet.png", 320, 200, [](int x, int y) {
        return ((x / 20 + y / 20) % 2) ? Rgba{240, 240, 250} : Rgba{60, 120, 200};
    });
    const std::string strip = picture("strip.png", 50, 400, [](int x, int) { return Rgba{20, 20, 30, 200 - x * 3}; });
    auto stage = engine::newGroup();
    auto cover = engine::newImageRect(stage.get(), page(), 1280, 800);
    cover->x = 640, cover->y = 400;
    // A full-screen picture at screen x in a container (whose children sit in its own space).
    auto bent = [&](engine::Container* parent, const std::string& file, float x) {
        auto img = engine::newImageRect(parent, file, 1280, 800);
        img->x = x - parent->x, img->y = 0;
        return img;
    };
    auto front = engine::newContainer(stage.get(), 1100, 800);
    front->x = 550, front->y = 400;
    auto copy1 = bent(front.get(), sheet, 640);
    auto mid = engine::newRect(stage.get(), 300, 300, 200, 120);  // a plain fill between the two
    mid->setFillColor(0.9f, 0.1f, 0.1f);
    auto back = engine::newContainer(stage.get(), 900, 800);
    back->x = 450, back->y = 400;
    auto copy2 = bent(back.get(), sheet, 1920);
    copy2->filter = engine::FilterKind::Brightness;
    copy2->filterIntensity = 0.2f;
    auto shadow = engine::newImageRect(stage.get(), strip, 50, 800);
    shadow->y = 400;
    // An opaque picture at its own size, cut by a clip and by the screen's edge: copied directly.
    auto inset = engine::newContainer(stage.get(), 300, 200);
    inset->x = 1150, inset->y = 700;
    auto unscaled = engine::newImageRect(
        inset.get(), picture("unscaled.png", 400, 300, [](int x, int y) { return Rgba{x % 256, y % 256, (x + y) % 256}; }),
        400, 300);
    unscaled->x = 37;
    Canvas direct(true), through;
    for (float t : {0.1f, 0.45f, 0.8f}) {
        SCOPED_TRACE(t);
        copy1->path.x3 = -200 * t, copy1->path.y3 = -100 * t, copy1->path.x4 = -180 * t, copy1->path.y4 = -120 * t;
        copy2->path.x1 = copy2->path.x2 = -1500 * t;
        copy2->path.x3 = copy2->path.x4 = -2500 * t, copy2->path.y4 = -150 * t;
        shadow->x = 900 - 500 * t;
        shadow->path.x2 = shadow->path.x3 = -40 * t;
        const auto a = direct.draw(*stage), b = through.draw(*stage);
        // SDL's own blend is rounded in steps of 1/256 (up to 4 off, on the see-through strip alone).
        const int stripLeft = static_cast<int>(shadow->x) - 25 - 40, stripRight = static_cast<int>(shadow->x) + 25;
        int worstOutside = 0, worst = 0;
        for (int i = 0; i < 1280 * 800; ++i) {
            const Rgba p = rgb(a[static_cast<std::size_t>(i)]), q = rgb(b[static_cast<std::size_t>(i)]);
            const int m = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
            worst = std::max(worst, m);
            if (i % 1280 < stripLeft || i % 1280 >= stripRight) worstOutside = std::max(worstOutside, m);
        }
        EXPECT_LE(worstOutside, 1);
        EXPECT_LE(worst, 4);
    }
}

// A page copied at its size is held with the bent pictures over it, so what they cover is not
// copied; what is drawn between them (see-through pictures, one of them after a bent picture)
// still lies over the page and under what follows, as SDL's own drawing gives.
TEST_F(DrawPass, APageHeldUnderBentPicturesKeepsWhatIsDrawnBetween) {
    const std::string full = picture("full.png", 1280, 800, [](int x, int y) { return Rgba{x % 251, y % 241, (x * 3 + y) % 256}; });
    const std::string sheet = picture("sheet.png", 320, 200, [](int x, int y) {
        return ((x / 20 + y / 20) % 2) ? Rgba{240, 240, 250} : Rgba{60, 120, 200};
    });
    const std::string glass = picture("glass.png", 460, 130, [](int x, int y) { return Rgba{255, y, 40, 100 + x % 128}; });
    // A full-screen picture at screen x in a container reaching from the left edge to width.
    auto bent = [&](engine::Group& stage, float width, float x) {
        auto box = engine::newContainer(&stage, width, 800);
        box->x = width / 2, box->y = 400;
        auto img = engine::newImageRect(box.get(), sheet, 1280, 800);
        img->x = x - box->x, img->y = 0;
        return img;
    };
    auto seeThrough = [&](engine::Group& stage, float x, float y) {
        auto img = engine::newImageRect(&stage, glass, 460, 130);
        img->x = x, img->y = y;
    };
    for (const bool second : {false, true}) {
        SCOPED_TRACE(second);
        auto stage = engine::newGroup();
        auto pageImage = engine::newImageRect(stage.get(), full, 1280, 800);
        pageImage->x = 640, pageImage->y = 400;
        seeThrough(*stage, 640, 110);  // over the page and where both bent pictures come
        auto copy1 = bent(*stage, 760, 640);
        if (second) seeThrough(*stage, 700, 640);
        auto copy2 = bent(*stage, 560, 1920);
        copy2->filter = engine::FilterKind::Brightness;
        copy2->filterIntensity = 0.2f;
        Canvas direct(true), through;
        for (float t : {0.2f, 0.7f}) {
            SCOPED_TRACE(t);
            copy1->path.x3 = -300 * t, copy1->path.x4 = -200 * t, copy1->path.y4 = -150 * t;
            copy2->path.x1 = copy2->path.x2 = -1300 * t;
            copy2->path.x3 = copy2->path.x4 = -2400 * t, copy2->path.y4 = -160 * t;
            const Difference d = compare(direct.draw(*stage), through.draw(*stage));
            EXPECT_LE(d.worst, 1) << d.x << "," << d.y;
        }
    }
}

// A see-through picture at its size blended while opaque pictures are held, with bent ones after
// it, is blended only where they leave it to be seen: the frame is the one SDL's own drawing
// gives, the picture covered at a slanted side, at a side by a clip, at the top, wholly, not at
// all; drawn over a bent picture held, under another; drawn again while the first waits; with
// a see-through fill after it.
TEST_F(DrawPass, ASeeThroughPictureUnderBentPicturesShowsWhereTheyLeaveIt) {
    const std::string full = picture("full.png", 1280, 800, [](int x, int y) { return Rgba{x % 251, y % 241, (x * 3 + y) % 256}; });
    const std::string sheet = picture("sheet.png", 320, 200, [](int x, int y) {
        return ((x / 20 + y / 20) % 2) ? Rgba{240, 240, 250} : Rgba{60, 120, 200};
    });
    const std::string glass = picture("glass.png", 460, 130, [](int x, int y) { return Rgba{255, y, 40, 110 + x % 128}; });
    enum class Then { Nothing, GlassAgain, SeeThroughFill };
    struct Case {
        const char* what;
        float glassX, glassY;
        float right, rightTop, bottom;  // where the bent page's right edge (at the bottom, at the top) and bottom edge come
        bool clipped;                   // in a container ending at its right edge
        bool over;                      // the glass after the bent page, a narrower bent page after it
        Then then;
    };
    const Case cases[] = {
        {"left part, slanted edge", 640, 110, 600, 700, 800, false, false, Then::Nothing},
        {"left part, clipped", 640, 110, 640, 700, 800, true, false, Then::Nothing},
        {"top part", 640, 300, 1280, 1280, 320, false, false, Then::Nothing},
        {"wholly", 400, 300, 900, 900, 800, false, false, Then::Nothing},
        {"not at all", 1000, 600, 700, 700, 800, false, false, Then::Nothing},
        {"over a bent page, under another", 640, 110, 600, 700, 800, false, true, Then::Nothing},
        {"drawn again", 640, 110, 600, 700, 800, false, false, Then::GlassAgain},
        {"a see-through fill after it", 640, 110, 600, 700, 800, false, false, Then::SeeThroughFill},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto stage = engine::newGroup();
        auto pageImage = engine::newImageRect(stage.get(), full, 1280, 800);
        pageImage->x = 640, pageImage->y = 400;
        auto seeThrough = [&](float x, float y, float alpha) {
            auto img = engine::newImageRect(stage.get(), glass, 460, 130);
            img->x = x, img->y = y, img->alpha = alpha;
        };
        // The sheet over the whole screen, its right and bottom edges moved to right and bottom.
        auto bent = [&](float right, float rightTop, float bottom, bool clipped) {
            engine::Group* parent = stage.get();
            std::shared_ptr<engine::Container> box;
            if (clipped) {
                box = engine::newContainer(stage.get(), right, 800);
                box->x = right / 2, box->y = 400;
                parent = box.get();
            }
            auto img = engine::newImageRect(parent, sheet, 1280, 800);
            img->x = 640 - (box ? box->x : 0), img->y = box ? 0 : 400;
            img->path.x3 = right - 1280, img->path.x4 = rightTop - 1280;
            img->path.y2 = bottom - 800, img->path.y3 = bottom - 800 + 15;
        };
        if (c.over) {
            bent(1000, 1100, 800, false);
            seeThrough(c.glassX, c.glassY, 1);
        } else {
            seeThrough(c.glassX, c.glassY, 1);
        }
        bent(c.right, c.rightTop, c.bottom, c.clipped);
        if (c.then == Then::GlassAgain) seeThrough(c.glassX + 30, c.glassY + 20, 0.5f);
        if (c.then == Then::SeeThroughFill) {
            auto r = engine::newRect(stage.get(), 500, 150, 300, 60);
            r->fill = Fill::solid({0, 0, 1, 0.5f});
        }
        const Difference d = directAgainstSdl(*stage);
        EXPECT_LE(d.worst, 1) << d.x << "," << d.y;
    }
}

// An opaque picture drawn a little off its own size (642 x 401 on 640 x 400) goes straight into
// the surface with the nearest texels: every pixel shows the texel under its centre, and the
// picture keeps its place and edges.
TEST_F(DrawPass, APictureNearlyAtItsSizeTakesTheNearestTexels) {
    // 642 wide: a texel skipped now and then along a row; 637: one taken twice.
    for (const int width : {642, 637}) {
        SCOPED_TRACE(width);
        // Each texel's column in red and green, its row in blue.
        const std::string file = picture("near" + std::to_string(width) + ".png", width, 401,
                                         [](int x, int y) { return Rgba{x % 256, x / 256 * 64, y % 256}; });
        auto stage = engine::newGroup();
        engine::newRect(stage.get(), 640, 400, 1280, 800)->setFillColor(0, 0, 0);
        auto img = engine::newImageRect(stage.get(), file, 640, 400);
        img->x = 500, img->y = 350;  // 180..820 x 150..550
        Canvas direct(true);
        const auto px = direct.draw(*stage);
        for (int y = 140; y < 560; y += 3)
            for (int x = 170; x < 830; x += 1) {
                const Rgba p = rgb(px[static_cast<std::size_t>(y * 1280 + x)]);
                const bool inside = x >= 180 && x < 820 && y >= 150 && y < 550;
                if (!inside) {
                    ASSERT_TRUE(p.near({0, 0, 0}, 0)) << x << "," << y;
                    continue;
                }
                const int column = p.r + p.g / 64 * 256, row = p.b;
                ASSERT_EQ(column, static_cast<int>((x - 180 + 0.5) * width / 640.0)) << x << "," << y;
                ASSERT_EQ(row, static_cast<int>((y - 150 + 0.5) * 401.0 / 400.0) % 256) << x << "," << y;
            }
    }
}

// An opaque picture scaled past the screen's edges (a page drawn close up) is drawn straight into
// the surface with the texels and weights SDL's smooth copy gives it: the same pixels, under a
// clip too, enlarged and shrunk.
TEST_F(DrawPass, APictureScaledPastTheEdgesShowsAsSdlDrawsIt) {
    const std::string file = picture("scaled.png", 640, 400, [](int x, int y) {
        return Rgba{(x * 7 + y) % 256, (y * 5) % 256, ((x / 9 + y / 13) % 2) * 200 + 20};
    });
    struct Case {
        const char* what;
        float x, y, w, h;
        bool clipped;
    };
    const std::vector<Case> cases = {
        {"twice its size, centred", 640, 400, 2560, 1600, false},
        {"twice its size under a clip", 640, 400, 2560, 1600, true},
        {"enlarged off the left edge", 150, 420, 1003, 717, false},
        {"shrunk off the bottom right", 1200, 700, 413, 257, false},
        {"stretched one way off the top", 640, 30, 1280, 401, true},
    };
    for (const auto& c : cases) {
        auto stage = engine::newGroup();
        engine::newRect(stage.get(), 640, 400, 1280, 800)->setFillColor(0.1f, 0.3f, 0.2f);
        auto holder = c.clipped ? engine::newContainer(stage.get(), 700, 500) : engine::newGroup(stage.get());
        if (c.clipped) holder->x = 600, holder->y = 380;
        auto img = engine::newImageRect(holder.get(), file, c.w, c.h);
        img->x = c.x - holder->x, img->y = c.y - holder->y;
        Canvas direct(true), through;
        const Difference d = compare(direct.draw(*stage), through.draw(*stage));
        EXPECT_EQ(d.worst, 0) << c.what << " at " << d.x << "," << d.y;
    }
}

// A filtered copy of an opaque picture already drawn is made from its texture's texels: it shows
// as the copy made from the decoded picture does, for each filter.
TEST_F(DrawPass, AFilteredCopyFromTheTextureShowsAsOneFromTheFile) {
    const std::string file = picture("plain.png", 320, 200, [](int x, int y) { return Rgba{x % 256, y, (x * y) % 256}; });
    for (const auto& [filter, intensity] : std::vector<std::pair<engine::FilterKind, float>>{
             {engine::FilterKind::Brightness, 0.2f}, {engine::FilterKind::Brightness, -0.3f},
             {engine::FilterKind::Sepia, 0.7f}, {engine::FilterKind::Grayscale, 1.0f}}) {
        auto stage = engine::newGroup();
        auto plain = engine::newImageRect(stage.get(), file, 320, 200);
        plain->x = 200, plain->y = 150;
        auto filtered = engine::newImageRect(stage.get(), file, 320, 200);
        filtered->x = 700, filtered->y = 450;
        filtered->filter = filter;
        filtered->filterIntensity = intensity;
        Canvas fromTexture(true), fromFile(true);
        filtered->isVisible = false;
        fromTexture.draw(*stage);  // the plain picture's texture first
        filtered->isVisible = true;
        plain->isVisible = false;
        const auto alone = fromFile.draw(*stage);  // the filtered copy made from the decoded file
        plain->isVisible = true;
        const auto both = fromTexture.draw(*stage);
        int worst = 0;
        for (int y = 350; y < 550; ++y)
            for (int x = 540; x < 860; ++x) {
                const std::size_t i = static_cast<std::size_t>(y * 1280 + x);
                const Rgba p = rgb(both[i]), q = rgb(alone[i]);
                worst = std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
            }
        EXPECT_EQ(worst, 0) << static_cast<int>(filter) << " " << intensity;
    }
}

namespace {

// A mask row sampled in steps gives what sampling each point would, within 1, also past
// the mask's edges and along turned and scaled rows.
TEST(MaskRows, StepsSampleAsSinglePointsDo) {
    engine::MaskCoverage m;
    m.w = 37;
    m.h = 23;
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) m.data.push_back(static_cast<std::uint8_t>((x * 53 + y * 29 + x * y) % 256));
    struct Row {
        float x, y, dx, dy;
    };
    for (const Row& r : {Row{-5.3f, 4.7f, 1, 0}, Row{0.5f, 0.5f, 1, 0}, Row{10.25f, -3.1f, 0.37f, 0.61f},
                         Row{40, 30, -1.5f, -0.75f}, Row{3.9f, 22.6f, 2.2f, 0}}) {
        SCOPED_TRACE(std::to_string(r.x) + "," + std::to_string(r.y) + " step " + std::to_string(r.dx) + "," +
                     std::to_string(r.dy));
        std::vector<std::uint8_t> row(60);
        m.sampleRow(r.x, r.y, r.dx, r.dy, static_cast<int>(row.size()), row.data());
        for (int i = 0; i < static_cast<int>(row.size()); ++i) {
            const int want = m.sample(r.x + r.dx * static_cast<float>(i), r.y + r.dy * static_cast<float>(i));
            ASSERT_NEAR(row[static_cast<std::size_t>(i)], want, 1) << "sample " << i;
        }
    }
}

}  // namespace

namespace {

// Triangles filled on the CPU: each pixel whose centre is inside takes the nearest texel,
// two triangles sharing an edge leave no gap, and nothing is written outside the area.
TEST(TriangleFill, TwoTrianglesFillTheirRectangleTexelForTexel) {
    std::vector<std::uint32_t> texels(40 * 20);
    for (std::size_t i = 0; i < texels.size(); ++i) texels[i] = 0xFF000000u | static_cast<std::uint32_t>(i + 1);
    const engine::Texels tex{texels.data(), 40, 20, 40};
    auto vertex = [](float x, float y, float u, float v) { return SDL_Vertex{{x, y}, {255, 255, 255, 255}, {u, v}}; };
    // The rectangle [10, 50) x [20, 40), mapped onto the whole texture.
    const std::vector<SDL_Vertex> v = {vertex(10, 20, 0, 0), vertex(50, 20, 1, 0), vertex(50, 40, 1, 1),
                                       vertex(10, 40, 0, 1)};
    const std::vector<int> ix = {0, 1, 2, 0, 2, 3};

    std::vector<std::uint32_t> out;
    const SDL_Rect area{0, 0, 64, 48};
    engine::fillTriangles(v, ix, tex, area, out);
    ASSERT_EQ(out.size(), 64u * 48u);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool inside = x >= 10 && x < 50 && y >= 20 && y < 40;
            const std::uint32_t want = inside ? texels[static_cast<std::size_t>((y - 20) * 40 + (x - 10))] : 0;
            ASSERT_EQ(out[static_cast<std::size_t>(y * 64 + x)], want) << x << "," << y;
        }

    // A smaller area takes its part only; one that misses the triangles stays clear.
    const SDL_Rect part{30, 30, 40, 20};
    engine::fillTriangles(v, ix, tex, part, out);
    ASSERT_EQ(out.size(), 40u * 20u);
    EXPECT_EQ(out[0], texels[static_cast<std::size_t>(10 * 40 + 20)]);      // pixel (30, 30)
    EXPECT_EQ(out[static_cast<std::size_t>(19 * 40 + 19)], 0u);             // pixel (49, 49): below the rectangle
    EXPECT_EQ(out[static_cast<std::size_t>(9 * 40 + 19)], texels[static_cast<std::size_t>(19 * 40 + 39)]);  // (49, 39)
    engine::fillTriangles(v, ix, tex, SDL_Rect{100, 100, 8, 8}, out);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](std::uint32_t p) { return p == 0; }));
}

// Filled in place into a locked texture's rows: what lies past the area in each row is left
// alone, the pixels written are counted, and texels of a format without alpha come out opaque.
TEST(TriangleFill, FillsRowsOfAPitchInPlaceAndCountsThePixelsWritten) {
    std::vector<std::uint32_t> texels(16 * 16);
    for (std::size_t i = 0; i < texels.size(); ++i) texels[i] = 0x00102030u + static_cast<std::uint32_t>(i);  // no alpha byte
    auto vertex = [](float x, float y, float u, float v) { return SDL_Vertex{{x, y}, {255, 255, 255, 255}, {u, v}}; };
    const std::vector<SDL_Vertex> v = {vertex(2, 2, 0, 0), vertex(18, 2, 1, 0), vertex(18, 18, 1, 1), vertex(2, 18, 0, 1)};
    const std::vector<int> ix = {0, 1, 2, 0, 2, 3};
    struct Case {
        const char* what;
        bool opaque;
        std::uint32_t alpha;
    };
    for (const Case& c : {Case{"texels with alpha", false, 0}, Case{"texels of an opaque format", true, 0xFF000000u}}) {
        SCOPED_TRACE(c.what);
        const engine::Texels tex{texels.data(), 16, 16, 16, c.opaque};
        constexpr int kPitch = 32;
        std::vector<std::uint32_t> rows(kPitch * 20, 0xDEADBEEFu);
        const std::size_t written = engine::fillTriangles(v, ix, tex, SDL_Rect{0, 0, 20, 20}, rows.data(), kPitch);
        EXPECT_EQ(written, 16u * 16u);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < kPitch; ++x) {
                const std::uint32_t got = rows[static_cast<std::size_t>(y * kPitch + x)];
                if (x >= 20) {
                    ASSERT_EQ(got, 0xDEADBEEFu) << x << "," << y;
                } else if (x >= 2 && x < 18 && y >= 2 && y < 18) {
                    ASSERT_EQ(got, c.alpha | texels[static_cast<std::size_t>((y - 2) * 16 + (x - 2))]) << x << "," << y;
                } else {
                    ASSERT_EQ(got, 0u) << x << "," << y;
                }
            }
    }
}

// Drawn over a target: an opaque texture's texels are copied; see-through ones are blended
// over what is there, each channel within 1 of the exact blend (alpha too), a clear texel
// leaving it; nothing outside the area changes. Runs of odd lengths take the paths by fours
// and the rest; areas cut the picture on either side, so runs start within its rows too.
TEST(TriangleFill, BlendsOverTheTargetWithinItsArea) {
    constexpr int kW = 13, kH = 6;
    const std::uint32_t alphas[] = {0, 1, 64, 127, 128, 200, 254, 255};
    std::vector<std::uint32_t> texels(kW * kH);
    for (std::size_t i = 0; i < texels.size(); ++i)
        texels[i] = alphas[i % 8] << 24 | static_cast<std::uint32_t>((i * 37) % 256) << 16 |
                    static_cast<std::uint32_t>((i * 91) % 256) << 8 | static_cast<std::uint32_t>((i * 53) % 256);
    auto vertex = [](float x, float y, float u, float v) { return SDL_Vertex{{x, y}, {255, 255, 255, 255}, {u, v}}; };
    const std::vector<SDL_Vertex> v = {vertex(3, 1, 0, 0), vertex(3 + kW, 1, 1, 0), vertex(3 + kW, 1 + kH, 1, 1),
                                       vertex(3, 1 + kH, 0, 1)};
    const std::vector<int> ix = {0, 1, 2, 0, 2, 3};
    constexpr int kPitch = 24;
    auto under = [](int x, int y) {
        return static_cast<std::uint32_t>(0x80u + x * 5) << 24 | static_cast<std::uint32_t>(x * 19 % 256) << 16 |
               static_cast<std::uint32_t>(y * 41 % 256) << 8 | 0x5Au;
    };
    const SDL_Rect areas[] = {{0, 0, 20, 9},   // cuts off the last column of the texture
                              {6, 2, 18, 7}};  // its first three columns and first row
    for (const auto& [area, opaque] : {std::pair{areas[0], false}, std::pair{areas[0], true}, std::pair{areas[1], false},
                                       std::pair{areas[1], true}}) {
        SCOPED_TRACE(std::string(opaque ? "opaque" : "see-through") + " from column " + std::to_string(area.x));
        std::vector<std::uint32_t> target(kPitch * 9);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < kPitch; ++x) target[static_cast<std::size_t>(y * kPitch + x)] = under(x, y);
        const engine::Texels tex{texels.data(), kW, kH, kW, opaque};
        engine::blendTriangles(v, ix, tex, area, target.data(), kPitch);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < kPitch; ++x) {
                const std::uint32_t got = target[static_cast<std::size_t>(y * kPitch + x)], d = under(x, y);
                if (x < 3 || x >= 3 + kW || y < 1 || y >= 1 + kH || x < area.x || x >= area.x + area.w || y < area.y ||
                    y >= area.y + area.h) {
                    ASSERT_EQ(got, d) << x << "," << y;
                    continue;
                }
                const std::uint32_t s = texels[static_cast<std::size_t>((y - 1) * kW + (x - 3))];
                if (opaque) {
                    ASSERT_EQ(got, s | 0xFF000000u) << x << "," << y;
                    continue;
                }
                const double a = static_cast<double>(s >> 24) / 255;
                for (int shift : {0, 8, 16, 24}) {
                    const double sc = shift == 24 ? 255 : static_cast<double>(s >> shift & 0xFF);
                    const double want = sc * a + static_cast<double>(d >> shift & 0xFF) * (1 - a);
                    ASSERT_NEAR(static_cast<double>(got >> shift & 0xFF), want, 1.0) << x << "," << y << " channel " << shift;
                }
            }
    }
}

// A see-through run blended as SDL's own copy of the texture blends it, bit for bit (the byte
// above the colours too), on an ARGB and an RGB screen: every alpha, every pair of source and
// screen values in one channel and a spread in the others; runs of lengths not a multiple of four.
TEST(TriangleFill, BlendedRunsAreSdlsCopyForEveryAlphaAndValue) {
    for (const Uint32 format : {Uint32{SDL_PIXELFORMAT_ARGB8888}, Uint32{SDL_PIXELFORMAT_RGB888}}) {
        SCOPED_TRACE(SDL_GetPixelFormatName(format));
        constexpr int kSide = 256;  // a row a source value, a column a screen value
        SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, format);
        SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(screen);
        SDL_Texture* tex = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kSide, kSide);
        ASSERT_NE(tex, nullptr);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        std::vector<std::uint32_t> texels(kSide * kSide), under(kSide * kSide), mine;
        for (std::uint32_t a = 0; a < 256; ++a) {
            for (std::uint32_t s = 0; s < kSide; ++s)
                for (std::uint32_t d = 0; d < kSide; ++d) {
                    texels[s * kSide + d] = a << 24 | s << 16 | (255 - s) << 8 | ((s * 7 + d) & 0xFF);
                    under[s * kSide + d] = (d * 3 & 0xFF) << 24 | d << 16 | d << 8 | (255 - d);
                }
            SDL_UpdateTexture(tex, nullptr, texels.data(), kSide * 4);
            for (int y = 0; y < kSide; ++y)
                std::memcpy(static_cast<std::uint8_t*>(screen->pixels) + y * screen->pitch, &under[y * kSide], kSide * 4);
            SDL_RenderCopy(sdl, tex, nullptr, nullptr);
            SDL_RenderFlush(sdl);
            mine = under;
            for (int y = 0; y < kSide; ++y) {
                const std::size_t row = static_cast<std::size_t>(y) * kSide;
                engine::copyBlendedRun(&texels[row], &mine[row], 253);
                engine::copyBlendedRun(&texels[row + 253], &mine[row + 253], 3);
            }
            for (int y = 0; y < kSide; ++y) {
                const auto* sdlRow = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(screen->pixels) +
                                                                             y * screen->pitch);
                for (int x = 0; x < kSide; ++x)
                    ASSERT_EQ(mine[static_cast<std::size_t>(y * kSide + x)], sdlRow[x])
                        << "alpha " << a << ", source " << y << ", screen " << x;
            }
        }
        SDL_DestroyTexture(tex);
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(screen);
    }
}

// Each pixel takes the texel under its centre, also where runs are copied four texels at a
// time: a mirrored picture, one stretched to twice its width, one slanted across texture rows.
TEST(TriangleFill, EachPixelTakesTheTexelUnderItsCentre) {
    constexpr int kW = 16, kH = 32;
    std::vector<std::uint32_t> texels(kW * kH);
    for (std::size_t i = 0; i < texels.size(); ++i) texels[i] = 0xFF000000u | static_cast<std::uint32_t>(i + 1);
    const engine::Texels tex{texels.data(), kW, kH, kW, true};
    auto vertex = [](float x, float y, float u, float v) { return SDL_Vertex{{x, y}, {255, 255, 255, 255}, {u, v}}; };
    struct Case {
        const char* what;
        float width;                           // of the quad at (0, 0), 16 high
        float uv[4][2];                        // left top, right top, right bottom, left bottom
        std::function<int(int, int)> texel;   // index of the texel pixel (x, y) shows
    };
    const std::vector<Case> cases = {
        {"mirrored", 16, {{1, 0}, {0, 0}, {0, 0.5f}, {1, 0.5f}}, [](int x, int y) { return y * kW + (kW - 1 - x); }},
        {"twice as wide", 32, {{0, 0}, {1, 0}, {1, 0.5f}, {0, 0.5f}}, [](int x, int y) { return y * kW + x / 2; }},
        {"slanted", 16, {{0, 0}, {1, 0.125f}, {1, 0.625f}, {0, 0.5f}},
         [](int x, int y) { return static_cast<int>(std::floor(y + 0.5 + 0.25 * x)) * kW + x; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<SDL_Vertex> v = {vertex(0, 0, c.uv[0][0], c.uv[0][1]), vertex(c.width, 0, c.uv[1][0], c.uv[1][1]),
                                           vertex(c.width, 16, c.uv[2][0], c.uv[2][1]),
                                           vertex(0, 16, c.uv[3][0], c.uv[3][1])};
        const std::vector<int> ix = {0, 1, 2, 0, 2, 3};
        const int w = static_cast<int>(c.width);
        std::vector<std::uint32_t> target(static_cast<std::size_t>(w) * 16);
        engine::blendTriangles(v, ix, tex, SDL_Rect{0, 0, w, 16}, target.data(), w);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(target[static_cast<std::size_t>(y * w + x)], texels[static_cast<std::size_t>(c.texel(x, y))])
                    << x << "," << y;
    }
}

// Opaque pictures copied frontmost first give what copying them one over another in order
// gives: overlapping, each cut to its own area, mirrored, scaled a little, slanted across
// texture rows (the texels are all different, so any wrong one shows).
TEST(TriangleFill, FrontmostCopiesMatchCopyingInOrder) {
    constexpr int kTex = 96;
    std::vector<std::uint32_t> texels(kTex * kTex);
    for (std::size_t i = 0; i < texels.size(); ++i) texels[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
    const engine::Texels tex{texels.data(), kTex, kTex, kTex, true};
    auto vertex = [](float x, float y, float u, float v) { return SDL_Vertex{{x, y}, {255, 255, 255, 255}, {u, v}}; };
    // A quad at (x0, y0)-(x1, y1) whose corners take the texture coordinates given (left top, right
    // top, right bottom, left bottom).
    struct Quad {
        float x0, y0, x1, y1;
        float uv[4][2];
    };
    const std::vector<Quad> quads = {
        {2, 3, 90, 70, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},                       // scaled
        {10, 0, 74, 64, {{0.9f, 0}, {0.23f, 0}, {0.23f, 0.66f}, {0.9f, 0.66f}}},  // mirrored
        {30, 20, 94, 60, {{0, 0.2f}, {0.6667f, 0.31f}, {0.6667f, 0.73f}, {0, 0.62f}}},  // slanted
        {-5, 40, 120, 47, {{0.01f, 0.5f}, {0.99f, 0.5f}, {0.99f, 0.55f}, {0.01f, 0.55f}}},  // long, thin
    };
    const std::vector<SDL_Rect> areas = {{0, 0, 100, 80}, {12, 4, 60, 70}, {0, 0, 100, 80}, {5, 0, 90, 80}};
    std::vector<std::vector<SDL_Vertex>> vs;
    for (const Quad& q : quads)
        vs.push_back({vertex(q.x0, q.y0, q.uv[0][0], q.uv[0][1]), vertex(q.x1, q.y0, q.uv[1][0], q.uv[1][1]),
                      vertex(q.x1, q.y1, q.uv[2][0], q.uv[2][1]), vertex(q.x0, q.y1, q.uv[3][0], q.uv[3][1])});
    const std::vector<int> ix = {0, 1, 2, 0, 2, 3};
    constexpr int kPitch = 100;
    for (std::size_t count = 1; count <= quads.size(); ++count) {
        SCOPED_TRACE(count);
        std::vector<std::uint32_t> inOrder(kPitch * 80, 0x11223344u), frontmost = inOrder;
        std::vector<engine::OpaqueTriangles> pictures;
        for (std::size_t k = 0; k < count; ++k) {
            engine::blendTriangles(vs[k], ix, tex, areas[k], inOrder.data(), kPitch);
            pictures.push_back({&vs[k], &ix, tex, areas[k]});
        }
        engine::copyFrontmost(pictures, frontmost.data(), kPitch);
        for (int i = 0; i < kPitch * 80; ++i)
            ASSERT_EQ(frontmost[static_cast<std::size_t>(i)], inOrder[static_cast<std::size_t>(i)]) << i % kPitch << "," << i / kPitch;
    }
}

// The part of a picture drawn already is left as it is, and it still hides the pictures before
// it there: marked pixels stay where the front picture covers that part, and the back one shows
// elsewhere as copying without the part gives. An unscaled copy leaves its drawn part alone too.
TEST(TriangleFill, APartDrawnAlreadyIsLeftAsItIs) {
    constexpr int kTex = 64, kPitch = 100, kH = 80;
    constexpr std::uint32_t kMark = 0x55AA55AAu, kUnder = 0x11223344u;
    std::vector<std::uint32_t> texels(kTex * kTex);
    for (std::size_t i = 0; i < texels.size(); ++i) texels[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
    const engine::Texels tex{texels.data(), kTex, kTex, kTex, true};
    auto vertex = [](float x, float y, float u, float v) { return SDL_Vertex{{x, y}, {255, 255, 255, 255}, {u, v}}; };
    const std::vector<SDL_Vertex> back = {vertex(0, 0, 0, 0), vertex(100, 0, 1, 0), vertex(100, 80, 1, 1), vertex(0, 80, 0, 1)};
    const std::vector<SDL_Vertex> front = {vertex(20, 10, 0.9f, 0.1f), vertex(70, 14, 0.2f, 0.1f), vertex(75, 60, 0.2f, 0.8f),
                                           vertex(18, 55, 0.9f, 0.8f)};
    const std::vector<int> ix = {0, 1, 2, 0, 2, 3};
    const SDL_Rect area{0, 0, kPitch, kH}, drawn{10, 30, 50, 40};
    auto copy = [&](const SDL_Rect& backDrawn, const SDL_Rect& frontDrawn, std::uint32_t under) {
        std::vector<std::uint32_t> target(kPitch * kH, under);
        engine::copyFrontmost({{&back, &ix, tex, area, backDrawn}, {&front, &ix, tex, area, frontDrawn}}, target.data(), kPitch);
        return target;
    };
    const SDL_Rect none{0, 0, 0, 0};
    const std::vector<std::uint32_t> whole = copy(none, none, kUnder);
    std::vector<std::uint32_t> frontOnly(kPitch * kH, 0);
    engine::copyFrontmost({{&front, &ix, tex, area, none}}, frontOnly.data(), kPitch);
    // Which pictures had the part drawn already.
    const struct {
        bool backDrawn, frontDrawn;
    } cases[] = {{true, true}, {false, true}, {true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.backDrawn) + std::to_string(c.frontDrawn));
        const std::vector<std::uint32_t> got = copy(c.backDrawn ? drawn : none, c.frontDrawn ? drawn : none, kMark);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kPitch; ++x) {
                const std::size_t i = static_cast<std::size_t>(y * kPitch + x);
                const bool inPart = x >= drawn.x && x < drawn.x + drawn.w && y >= drawn.y && y < drawn.y + drawn.h;
                const bool kept = inPart && (frontOnly[i] != 0 ? c.frontDrawn : c.backDrawn);
                ASSERT_EQ(got[i], kept ? kMark : whole[i]) << x << "," << y;
            }
    }
    // Unscaled: each pixel its texel, the first at the area's top left, none past the area.
    const SDL_Rect at{5, 7, 40, 30};
    std::vector<std::uint32_t> target(kPitch * kH, kMark);
    engine::copyRect(tex, at, drawn, target.data(), kPitch);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kPitch; ++x) {
            const bool inArea = x >= at.x && x < at.x + at.w && y >= at.y && y < at.y + at.h;
            const bool inPart = x >= drawn.x && x < drawn.x + drawn.w && y >= drawn.y && y < drawn.y + drawn.h;
            const std::uint32_t want = inArea && !inPart ? texels[static_cast<std::size_t>((y - at.y) * kTex + x - at.x)] : kMark;
            ASSERT_EQ(target[static_cast<std::size_t>(y * kPitch + x)], want) << x << "," << y;
        }
}

// A pass split into bands: every row of it handed out once, in bands whose heights differ by at
// most one, no more of them than asked for; a pass of fewer rows than bands goes a row a band.
TEST(RowBands, EachRowOfAPassIsDrawnOnceInBandsOfAboutEqualHeight) {
    struct Case {
        int bands, first, end;
        int drawnIn;  // bands the pass is drawn in
    };
    const Case cases[] = {{1, 0, 800, 1}, {4, 0, 800, 4}, {3, 5, 85, 3}, {4, -3, 3, 4}, {16, 44, 50, 6}, {4, 10, 11, 1},
                          {4, 7, 7, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bands) + " bands over [" + std::to_string(c.first) + ", " + std::to_string(c.end) + ")");
        engine::RowBands bands(c.bands);
        for (int pass = 0; pass < 3; ++pass) {  // the threads serve one pass after another
            std::mutex m;
            std::vector<std::pair<int, int>> drawn;
            bands.run(c.first, c.end, [&](int a, int b) {
                std::lock_guard<std::mutex> lock(m);
                drawn.emplace_back(a, b);
            });
            std::sort(drawn.begin(), drawn.end());
            ASSERT_EQ(static_cast<int>(drawn.size()), c.drawnIn);
            int at = c.first, low = c.end - c.first, high = 0;
            for (const auto& [a, b] : drawn) {
                ASSERT_EQ(a, at);
                ASSERT_LT(a, b);
                low = std::min(low, b - a), high = std::max(high, b - a);
                at = b;
            }
            if (!drawn.empty()) {
                EXPECT_EQ(at, c.end);
                EXPECT_LE(high - low, 1);
            }
        }
    }
}

// Opaque pictures copied frontmost first and a see-through one blended over them, band by band on
// several threads, give the pixels one thread gives: bands thinner than the triangles (which
// start and end inside them), as many bands as rows, more bands than rows, a pass over some rows.
TEST(RowBands, BandedFillsGiveWhatOneThreadGives) {
    constexpr int kTex = 96, kPitch = 100, kH = 80;
    std::vector<std::uint32_t> texels(kTex * kTex), shade(kTex * kTex);
    for (std::size_t i = 0; i < texels.size(); ++i) {
        texels[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
        shade[i] = (static_cast<std::uint32_t>(i * 40503u) & 0xFF000000u) | static_cast<std::uint32_t>(i * 97u & 0xFFFFFFu);
    }
    const engine::Texels tex{texels.data(), kTex, kTex, kTex, true}, seeThrough{shade.data(), kTex, kTex, kTex, false};
    auto vertex = [](float x, float y, float u, float v) { return SDL_Vertex{{x, y}, {255, 255, 255, 255}, {u, v}}; };
    auto quad = [&](float x0, float y0, float x1, float y1, float dx, float dv) {  // bent: its right side moved by dx
        return std::vector<SDL_Vertex>{vertex(x0, y0, 0, 0), vertex(x1 + dx, y0 + 3, 0.9f, dv), vertex(x1 - dx, y1, 0.9f, 1),
                                       vertex(x0, y1, 0, 1 - dv)};
    };
    const std::vector<std::vector<SDL_Vertex>> vs = {quad(-4, -2, 104, 83, 0, 0), quad(12, 5, 70, 61, 9, 0.2f),
                                                     quad(30, 37.5f, 95, 41.2f, -3, 0.05f)};
    const std::vector<int> ix = {0, 1, 2, 0, 2, 3};
    const std::vector<SDL_Vertex> strip = quad(40, 0, 55, 80, 6, 0.1f);
    const SDL_Rect whole{0, 0, kPitch, kH};
    struct Case {
        int bands;
        SDL_Rect area;  // of every picture
    };
    const Case cases[] = {{2, whole}, {3, whole}, {4, whole}, {kH, whole}, {kH * 2, whole}, {8, {0, 36, kPitch, 7}},
                          {4, {20, 38, 60, 2}}, {5, {10, 9, 80, 33}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bands) + " bands over rows " + std::to_string(c.area.y) + " +" + std::to_string(c.area.h));
        std::vector<engine::OpaqueTriangles> pictures;
        for (const auto& v : vs) pictures.push_back({&v, &ix, tex, c.area});
        auto draw = [&](engine::RowBands* bands) {
            std::vector<std::uint32_t> target(kPitch * kH, 0x11223344u);
            auto fill = [&](int first, int end) {
                engine::copyFrontmost(pictures, target.data(), kPitch, first, end);
                engine::blendTriangles(strip, ix, seeThrough, {c.area.x, first, c.area.w, end - first}, target.data(), kPitch);
            };
            if (bands)
                bands->run(c.area.y, c.area.y + c.area.h, fill);
            else
                fill(c.area.y, c.area.y + c.area.h);
            return target;
        };
        const std::vector<std::uint32_t> one = draw(nullptr);
        engine::RowBands bands(c.bands);
        for (int pass = 0; pass < 2; ++pass) {
            const std::vector<std::uint32_t> banded = draw(&bands);
            for (int i = 0; i < kPitch * kH; ++i)
                ASSERT_EQ(banded[static_cast<std::size_t>(i)], one[static_cast<std::size_t>(i)]) << i % kPitch << "," << i / kPitch;
        }
    }
    // The rows given alone are those the whole copy writes there, and only those.
    std::vector<engine::OpaqueTriangles> pictures;
    for (const auto& v : vs) pictures.push_back({&v, &ix, tex, whole});
    std::vector<std::uint32_t> all(kPitch * kH, 0), some(kPitch * kH, 0);
    engine::copyFrontmost(pictures, all.data(), kPitch);
    engine::copyFrontmost(pictures, some.data(), kPitch, 37, 41);
    for (int i = 0; i < kPitch * kH; ++i) {
        const int y = i / kPitch;
        ASSERT_EQ(some[static_cast<std::size_t>(i)], y >= 37 && y < 41 ? all[static_cast<std::size_t>(i)] : 0u) << i % kPitch << "," << y;
    }
}

// What pictures leave of a box to be seen: the box less the widest band along one side of it
// whose every pixel the pictures write (found from the pixels copyFrontmost writes), or all of it.
// Bands from each side, cut short by a slanted edge, a gap of one pixel or a picture's area.
TEST(TriangleFill, TheWidestBandCoveredAlongASideIsLeftOut) {
    constexpr int kW = 120, kH = 90;
    std::vector<std::uint32_t> texels(16 * 16, 0xFF000001u);
    const engine::Texels tex{texels.data(), 16, 16, 16, true};
    auto vertex = [](float x, float y) { return SDL_Vertex{{x, y}, {255, 255, 255, 255}, {x / kW, y / kH}}; };
    // Corners clockwise from the top left.
    using Quad = std::vector<SDL_Vertex>;
    auto quad = [&](float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3) {
        return Quad{vertex(x0, y0), vertex(x1, y1), vertex(x2, y2), vertex(x3, y3)};
    };
    const std::vector<int> ix = {0, 1, 2, 0, 2, 3};
    const SDL_Rect all{0, 0, kW, kH}, box{30, 20, 60, 40};
    struct Case {
        const char* what;
        std::vector<Quad> quads;
        std::vector<SDL_Rect> areas;
    };
    const std::vector<Case> cases = {
        {"none", {}, {}},
        {"beside", {quad(0, 0, 25, 0, 25, 90, 0, 90)}, {all}},
        {"left, slanted edge", {quad(0, 0, 50.3f, 0, 70.8f, 90, 0, 90)}, {all}},
        {"right", {quad(61.5f, 0, 120, 0, 120, 90, 55, 90)}, {all}},
        {"top, slanted edge", {quad(0, 0, 120, 0, 120, 31.2f, 0, 41.7f)}, {all}},
        {"bottom", {quad(0, 47, 120, 52, 120, 90, 0, 90)}, {all}},
        {"all", {quad(10, 10, 110, 10, 110, 80, 10, 80)}, {all}},
        {"all but a gap", {quad(0, 0, 60, 0, 60, 90, 0, 90), quad(61, 0, 120, 0, 120, 90, 61, 90)}, {all, all}},
        {"two joined", {quad(0, 0, 60, 0, 60, 90, 0, 90), quad(60, 0, 120, 0, 120, 90, 60, 90)}, {all, all}},
        {"cut by its area", {quad(0, 0, 120, 0, 120, 90, 0, 90)}, {{0, 0, 120, 35}}},
        {"left and top", {quad(0, 0, 40, 0, 40, 90, 0, 90), quad(0, 0, 120, 0, 120, 45, 0, 45)}, {all, all}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<engine::OpaqueTriangles> pictures;
        for (std::size_t k = 0; k < c.quads.size(); ++k) pictures.push_back({&c.quads[k], &ix, tex, c.areas[k]});
        std::vector<std::uint32_t> target(kW * kH, 0);
        engine::copyFrontmost(pictures, target.data(), kW);
        auto covered = [&](int x, int y) { return target[static_cast<std::size_t>(y * kW + x)] != 0; };
        // The widest band from the pixels.
        int left = box.w, right = box.w, top = 0, bottom = 0;
        for (int y = box.y; y < box.y + box.h; ++y) {
            int l = 0, r = 0;
            while (l < box.w && covered(box.x + l, y)) ++l;
            while (r < box.w && covered(box.x + box.w - 1 - r, y)) ++r;
            left = std::min(left, l);
            right = std::min(right, r);
        }
        auto rowCovered = [&](int y) {
            for (int x = box.x; x < box.x + box.w; ++x)
                if (!covered(x, y)) return false;
            return true;
        };
        while (top < box.h && rowCovered(box.y + top)) ++top;
        while (bottom < box.h && rowCovered(box.y + box.h - 1 - bottom)) ++bottom;
        const int widest = top == box.h ? box.w * box.h : std::max(std::max(left, right) * box.h, std::max(top, bottom) * box.w);

        const SDL_Rect seen = engine::uncoveredPart(pictures, box);
        const int seenArea = seen.w > 0 && seen.h > 0 ? seen.w * seen.h : 0;
        EXPECT_EQ(box.w * box.h - seenArea, widest);
        if (seenArea == 0) continue;
        // Within the box, the box less a band along a side, and all of that band covered.
        EXPECT_TRUE(seen.x >= box.x && seen.y >= box.y && seen.x + seen.w <= box.x + box.w && seen.y + seen.h <= box.y + box.h);
        EXPECT_TRUE((seen.w == box.w && (seen.y == box.y || seen.y + seen.h == box.y + box.h)) ||
                    (seen.h == box.h && (seen.x == box.x || seen.x + seen.w == box.x + box.w)));
        for (int y = box.y; y < box.y + box.h; ++y)
            for (int x = box.x; x < box.x + box.w; ++x)
                if (x < seen.x || x >= seen.x + seen.w || y < seen.y || y >= seen.y + seen.h) {
                    ASSERT_TRUE(covered(x, y)) << x << "," << y;
                }
    }
}

}  // namespace

// A turn's first frame: the new page seen through a strip at the side, the old page beside it,
// a see-through shadow over the seam, and what may follow it. Drawn straight into the surface
// it shows as drawn through SDL alone: the shadow on the old page, across the seam, on the new
// page at the left, over rows the pages leave out, and over an old page bent (filled on the CPU).
TEST_F(DrawPass, ATurnsPagesAndShadowShowAsDrawnThroughSdl) {
    const std::string oldPage = picture("old.png", 1280, 800, [](int x, int y) { return Rgba{200, x % 256, y % 256}; });
    const std::string newPage = picture("new.png", 1280, 800, [](int x, int y) { return Rgba{x % 256, y % 256, 90}; });
    const std::string shade = picture("shade.png", 50, 800, [](int x, int y) { return Rgba{10, 20, y % 64, 40 + x * 4}; });
    const std::string patch = picture("patch.png", 200, 200, [](int x, int y) { return Rgba{x, y, 250}; });
    enum class After { Nothing, OpaquePicture, SeeThroughRect };
    struct Case {
        const char* what;
        float seam, shadowRight;  // where the new page's strip (at the right, or left of the seam) and the shadow end
        bool newAtLeft;
        float top, bottom;  // the rows the pages show
        float bend;         // how far the old page's right corners move in
        After after;
    };
    const Case cases[] = {
        {"on the old page", 1147, 1147, false, 0, 800, 0, After::Nothing},
        {"an opaque picture after it", 1147, 1147, false, 0, 800, 0, After::OpaquePicture},
        {"a see-through rectangle after it", 1147, 1147, false, 0, 800, 0, After::SeeThroughRect},
        {"across the seam", 1147, 1172, false, 0, 800, 0, After::Nothing},
        {"the new page at the left", 133, 183, true, 0, 800, 0, After::Nothing},
        {"over rows the pages leave out", 1147, 1147, false, 90, 707, 0, After::Nothing},
        {"over an old page bent", 1147, 1147, false, 0, 800, 60, After::Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto stage = engine::newGroup();
        auto page = [&](const std::string& file, float x0, float x1) {
            auto box = engine::newContainer(stage.get(), x1 - x0, c.bottom - c.top);
            box->x = (x0 + x1) / 2, box->y = (c.top + c.bottom) / 2;
            auto img = engine::newImageRect(box.get(), file, 1280, 800);
            img->x = 640 - box->x, img->y = 400 - box->y;
            return img;
        };
        if (c.newAtLeft) {
            page(oldPage, c.seam, 1280);
            page(newPage, 0, c.seam);
        } else {
            page(newPage, c.seam, 1280);
            page(oldPage, 0, c.seam)->path.x3 = -c.bend;
        }
        auto shadow = engine::newImageRect(stage.get(), shade, 50, 800);
        shadow->x = c.shadowRight - 25, shadow->y = 400;
        if (c.after == After::OpaquePicture) {
            auto p = engine::newImageRect(stage.get(), patch, 200, 200);
            p->x = 1100, p->y = 300;
        } else if (c.after == After::SeeThroughRect) {
            auto r = engine::newRect(stage.get(), 1120, 600, 300, 80);
            r->fill = Fill::solid({0, 0, 1, 0.5f});
        }
        const Difference d = directAgainstSdl(*stage);
        EXPECT_EQ(d.worst, 0) << d.x << "," << d.y;
    }
}
