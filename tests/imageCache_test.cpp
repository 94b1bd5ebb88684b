// The picture cache: sizes from headers, decodes on workers, a byte budget,
// pictures handed over to the renderer, the renderer's own texture budget,
// and the pages next to the one shown prefetched.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "kelpmorBase/page/pageImage.h"
#include "platform/ImageCache.h"
#include "platform/Log.h"
#include "platform/PixelBudget.h"
#include "platform/PixelMemory.h"
#include "platform/PngDecode.h"
#include "platform/render/Fonts.h"
#include "platform/render/Renderer.h"
#include "support/busy_cores.h"
#include "support/canvas.h"
#include "support/held_decodes.h"
#include "support/page_app.h"
#include "support/pixels.h"

using engine::ImageCache;
using testsupport::Rgba;
using State = ImageCache::Picture::State;

namespace {

constexpr std::size_t kPictureBytes = 64 * 64 * 4;

class ImageCacheTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    ImageCache& cache = ImageCache::instance();

    std::string picture(const std::string& name, Rgba c = {255, 0, 0, 255}) {
        return testsupport::makePng(dir.file(name), 64, 64, [c](int, int) { return c; });
    }
    // What the caches may hold together, past the spare buffers' share.
    static void setCacheBudget(std::size_t bytes) {
        engine::PixelBudget::instance().setBytes(engine::pixelMemory::kSpareBytes + bytes);
    }
    void TearDown() override {
        cache.setDecoder(nullptr);
        cache.setTimeLimit(ImageCache::kDefaultTimeLimitMs);
        cache.setTexturePages(false);  // as a software renderer turned it on
        engine::PixelBudget::instance().setBytes(engine::PixelBudget::kDefaultBytes);
        cache.setPrefetching(true);
        cache.clear();
    }
};

TEST_F(ImageCacheTest, SizesComeFromTheHeaderAndDecodesRunOnAWorker) {
    std::atomic<int> decodes{0};
    std::atomic<bool> onMain{false};
    const auto main = std::this_thread::get_id();
    cache.setDecoder([&](std::string_view, std::string&) -> SDL_Surface* {
        ++decodes;
        if (std::this_thread::get_id() == main) onMain = true;
        return SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    });
    const std::string file = picture("a.png");
    int w = 0, h = 0;
    ASSERT_TRUE(cache.size(file, w, h));
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 64);
    EXPECT_EQ(decodes, 0);

    const ImageCache::Picture p = cache.surface(file);
    ASSERT_EQ(p.state, State::Ready);
    EXPECT_EQ(p.surface->format->format, SDL_PIXELFORMAT_ARGB8888);
    EXPECT_EQ(decodes, 1);
    EXPECT_FALSE(onMain);
    cache.surface(file);
    EXPECT_EQ(decodes, 1);  // held
}

// Palette pictures (most page pictures) are expanded through their colour table: each
// pixel its colour, the one transparent entry clear, opacity told from the palette.
TEST_F(ImageCacheTest, PalettePicturesAreExpandedToTheirColours) {
    struct Case {
        const char* what;
        Uint8 thirdAlpha;
        bool opaque;
    };
    for (const Case& c : {Case{"opaque palette", 255, true}, Case{"one clear entry", 0, false}}) {
        SCOPED_TRACE(c.what);
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 6, 2, 8, SDL_PIXELFORMAT_INDEX8);
        const SDL_Color colours[3] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, c.thirdAlpha}};
        SDL_SetPaletteColors(s->format->palette, colours, 0, 3);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 6; ++x) static_cast<Uint8*>(s->pixels)[y * s->pitch + x] = static_cast<Uint8>((x + y) % 3);
        const std::string file = dir.file(std::string(c.opaque ? "opaque" : "keyed") + ".png");
        ASSERT_EQ(IMG_SavePNG(s, file.c_str()), 0);
        SDL_FreeSurface(s);

        const ImageCache::Picture p = cache.surface(file);
        ASSERT_EQ(p.state, State::Ready);
        ASSERT_EQ(p.surface->format->format, SDL_PIXELFORMAT_ARGB8888);
        EXPECT_EQ(p.opaque, c.opaque);
        auto pixel = [&](int x, int y) {
            return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(p.surface->pixels) + y * p.surface->pitch)[x];
        };
        EXPECT_EQ(pixel(0, 0), 0xFFFF0000u);
        EXPECT_EQ(pixel(1, 0), 0xFF00FF00u);
        EXPECT_EQ(pixel(0, 1), 0xFF00FF00u);
        EXPECT_EQ(pixel(2, 0) & 0x00FFFFFF, 0x000000FFu);
        EXPECT_EQ(pixel(2, 0) >> 24, c.thirdAlpha);
    }
}

// Held, a palette picture takes a byte a pixel: its indices and colour table, handed to
// the renderer so; whoever only looks at it gets its colours.
TEST_F(ImageCacheTest, PalettePicturesAreHeldAsIndicesUntilTheirTextureIsMade) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 32, 8, SDL_PIXELFORMAT_INDEX8);
    const SDL_Color colours[2] = {{10, 20, 30, 255}, {200, 100, 50, 255}};
    SDL_SetPaletteColors(s->format->palette, colours, 0, 2);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) static_cast<Uint8*>(s->pixels)[y * s->pitch + x] = static_cast<Uint8>(x % 2);
    const std::string file = dir.file("palette.png");
    ASSERT_EQ(IMG_SavePNG(s, file.c_str()), 0);
    SDL_FreeSurface(s);

    const ImageCache::Picture looked = cache.surface(file);
    ASSERT_EQ(looked.state, State::Ready);
    EXPECT_EQ(looked.surface->format->format, SDL_PIXELFORMAT_ARGB8888);
    EXPECT_EQ(reinterpret_cast<const Uint32*>(looked.surface->pixels)[1], 0xFFC86432u);
    EXPECT_EQ(cache.residentBytes(), 64u * 32u);

    const ImageCache::Picture taken = cache.take(file);
    ASSERT_EQ(taken.state, State::Ready);
    ASSERT_EQ(taken.surface->format->format, SDL_PIXELFORMAT_INDEX8);
    EXPECT_TRUE(taken.opaque);
    EXPECT_EQ(static_cast<const Uint8*>(taken.surface->pixels)[1], 1);
    const SDL_Color c = taken.surface->format->palette->colors[1];
    EXPECT_EQ(c.r, 200);
    EXPECT_EQ(c.g, 100);
    EXPECT_EQ(c.b, 50);
    EXPECT_EQ(cache.residentBytes(), 0u);
    cache.release(file);
}

TEST_F(ImageCacheTest, TheBudgetDropsTheLeastRecentlyUsedPictureFirst) {
    setCacheBudget(2 * kPictureBytes);
    const std::string a = picture("a.png"), b = picture("b.png"), c = picture("c.png");
    ASSERT_EQ(cache.surface(a).state, State::Ready);
    ASSERT_EQ(cache.surface(b).state, State::Ready);
    ASSERT_EQ(cache.surface(a).state, State::Ready);  // a used after b
    ASSERT_EQ(cache.surface(c).state, State::Ready);
    EXPECT_EQ(cache.residentBytes(), 2 * kPictureBytes);
    // a and c are held: asking for them without waiting finds them; b must decode again.
    EXPECT_EQ(cache.surface(a, 0).state, State::Ready);
    EXPECT_EQ(cache.surface(c, 0).state, State::Ready);
    cache.waitIdle();
    EXPECT_LE(cache.residentBytes(), 2 * kPictureBytes);
}

TEST_F(ImageCacheTest, ADrawnPictureIsKeptOnlyAsTheRenderersTexture) {
    testsupport::HeadlessApp app;
    auto img = engine::newImageRect(&app->stage(), picture("page.png", {0, 0, 255, 255}), 200, 200);
    img->x = 640;
    img->y = 400;
    cache.waitIdle();
    EXPECT_EQ(cache.residentBytes(), kPictureBytes);  // decoded as the object was made
    const testsupport::Picture shot = testsupport::shoot(*app, dir);
    ASSERT_TRUE(shot.ok());
    EXPECT_TRUE(shot.at(640, 400).near({0, 0, 255}, 2));
    EXPECT_EQ(cache.residentBytes(), 0u);  // handed over: no second copy
}

// Every core kept busy by other threads, and each decode kept off the CPU well past the time
// limit in real time, as a busy machine keeps it: the limit counts only the decoder's own work,
// so every picture of the page is drawn.
TEST_F(ImageCacheTest, EveryPictureOfAPageIsDrawnWhileEveryCoreIsBusy) {
    const testsupport::BusyCores busy;
    constexpr double kLimitMs = 50;
    cache.setTimeLimit(kLimitMs);
    cache.setDecoder([](std::string_view bytes, std::string& error) {
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(2 * kLimitMs));
        return engine::decodePngPicture(bytes, error);
    });
    engine::LogCapture log;
    const Rgba colours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255},
                            {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}};
    {
        testsupport::Canvas canvas;
        ASSERT_TRUE(canvas.ok());
        auto stage = engine::newGroup();
        for (int i = 0; i < 6; ++i) {
            auto img = engine::newImageRect(stage.get(), picture("p" + std::to_string(i) + ".png", colours[i]), 100, 100);
            img->x = 100 + 200 * i;
            img->y = 100;
        }
        canvas.draw(*stage);
        for (int i = 0; i < 6; ++i) EXPECT_TRUE(canvas.at(100 + 200 * i, 100).near(colours[i], 2)) << "picture " << i;
    }
    EXPECT_FALSE(log.contains("gave up decoding"));
}

TEST_F(ImageCacheTest, TheRenderersTexturesStayWithinTheirBudgetAndComeBackWhenDrawnAgain) {
    {
        testsupport::Canvas canvas;
        ASSERT_TRUE(canvas.ok());
        engine::Renderer& renderer = canvas.renderer();
        setCacheBudget(kPictureBytes);
        const Rgba colours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < 3; ++i) {
                auto stage = engine::newGroup();
                auto img = engine::newImageRect(stage.get(), picture("p" + std::to_string(i) + ".png", colours[i]), 100, 100);
                img->x = 50;
                img->y = 50;
                canvas.draw(*stage);
                EXPECT_LE(renderer.imageTextureBytes(), kPictureBytes);
                EXPECT_TRUE(canvas.at(50, 50).near(colours[i], 2))
                    << "round " << round << ", picture " << i;
            }
        }
    }
}

// Large pictures let go of leave their textures to the next of their size and format: what
// the screen shows is always the picture drawn, never what the texture held before.
TEST_F(ImageCacheTest, ATextureFilledAgainShowsOnlyItsNewPicture) {
    constexpr int kSide = 512;  // large enough to be kept
    struct Case {
        Rgba left, right;  // the halves; a clear left half shows the black screen under it
    };
    const Case cases[] = {
        {{255, 0, 0, 255}, {255, 0, 0, 255}},   {{0, 255, 0, 255}, {0, 255, 0, 255}},
        {{255, 0, 255, 0}, {0, 0, 255, 255}},   {{255, 0, 255, 0}, {255, 255, 0, 255}},
        {{0, 255, 255, 255}, {0, 255, 255, 255}},
    };
    {
        testsupport::Canvas canvas;
        ASSERT_TRUE(canvas.ok());
        setCacheBudget(static_cast<std::size_t>(kSide) * kSide * 4 * 2);  // one picture and a spare
        auto at = [&](int x, int y) { return canvas.at(x, y); };
        for (int round = 0; round < 2; ++round) {
            for (std::size_t i = 0; i < std::size(cases); ++i) {
                const Case c = cases[i];
                const std::string file = testsupport::makePng(dir.file("big" + std::to_string(i) + ".png"), kSide, kSide,
                                                              [c](int x, int) { return x < kSide / 2 ? c.left : c.right; });
                auto stage = engine::newGroup();
                auto img = engine::newImageRect(stage.get(), file, kSide, kSide);
                img->x = kSide / 2;
                img->y = kSide / 2;
                canvas.draw(*stage);
                const Rgba left = c.left.a == 0 ? Rgba{0, 0, 0, 255} : c.left;
                EXPECT_TRUE(at(kSide / 4, 100).near(left, 2)) << "round " << round << ", picture " << i;
                EXPECT_TRUE(at(3 * kSide / 4, 100).near(c.right, 2)) << "round " << round << ", picture " << i;
            }
        }
    }
}

TEST_F(ImageCacheTest, TextWantedSoonIsDrawnWhileTheFrameWaitsForADecode) {
    while (engine::takeTextWantedSoon()) {
    }
    // The picture's decode ends once both lines are made textures (the renderer lets go of
    // each line it made), or after a minute when the frame makes none while it waits.
    std::vector<std::weak_ptr<const engine::Text>> lines;
    for (const char* words : {"First line", "Second line"}) {
        auto line = engine::newText(nullptr, words, 0, 0, 0, "", 24, engine::Text::Align::Left);
        lines.push_back(line);
        engine::textWantedSoon(line);
    }
    cache.setTimeLimit(ImageCache::kForever, ImageCache::kForever);
    cache.setDecoder([lines](std::string_view, std::string&) -> SDL_Surface* {
        for (int i = 0; i < 60000 && std::any_of(lines.begin(), lines.end(), [](const auto& l) { return !l.expired(); }); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    });
    {
        testsupport::Canvas canvas;
        ASSERT_TRUE(canvas.ok());
        engine::Renderer& renderer = canvas.renderer();
        auto stage = engine::newGroup();
        engine::newImageRect(stage.get(), picture("slow.png"), 64, 64);
        canvas.draw(*stage);
        // Both lines made textures in the frame, none left for later ones; the picture drawn.
        EXPECT_EQ(engine::takeTextWantedSoon(), nullptr);
        EXPECT_EQ(renderer.cachedTextures(), 3u);
    }
}

// A mask a frame made before its prefetch is held once the prefetch hands it over, as one made
// ahead is: later prefetches (one each page) do not decode it again.
TEST_F(ImageCacheTest, AMaskMadeByAFrameIsNotDecodedAgainByLaterPrefetches) {
    std::atomic<int> decodes{0};
    cache.setDecoder([&decodes](std::string_view bytes, std::string& error) {
        ++decodes;
        return engine::decodePngPicture(bytes, error);
    });
    const std::string mask = testsupport::makePng(dir.file("mask.png"), 64, 64, [](int x, int) {
        return x < 32 ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 255};
    });
    {
        testsupport::Canvas canvas;
        ASSERT_TRUE(canvas.ok());
        engine::Renderer& renderer = canvas.renderer();
        auto stage = engine::newGroup();
        auto masked = engine::newGroup();
        stage->insert(masked);
        engine::newRect(masked.get(), 32, 32, 64, 64)->setFillColor(1, 0, 0);
        masked->setMask(mask, 64, 64);
        canvas.draw(*stage);  // the mask decoded for the frame
        setCacheBudget(0);                      // and its decoded copy let go
        engine::PixelBudget::instance().trim();
        setCacheBudget(64u << 20);
        for (int page = 0; page < 3; ++page) {
            cache.prefetch(mask, {}, true);
            cache.waitIdle();
            renderer.prepare(1000);
        }
        EXPECT_EQ(decodes, 2) << "decoded again by prefetches";
    }
}

// A frame that would show a picture still being decoded is not drawn, the screen keeping the one
// before; the pictures decoded meanwhile are made textures, and the frame after the last decode
// shows them all. Pictures hidden under an opaque one hold nothing; after kHoldMs a frame draws.
class HeldFrames : public ImageCacheTest {
protected:
    // Pictures of 32 x 32 decode once released; others at once.
    testsupport::HeldDecodes held{[](const SDL_Surface& s) { return s.w == 32; }};
    std::unique_ptr<testsupport::Canvas> canvas = std::make_unique<testsupport::Canvas>();
    engine::Renderer& renderer = canvas->renderer();
    std::shared_ptr<engine::Group> stage = engine::newGroup();

    std::string slow(const std::string& name) {
        return testsupport::makePng(dir.file(name), 32, 32, [](int, int) { return Rgba{0, 0, 255, 255}; });
    }
    void decoded(const std::string& file) {
        while (cache.decoding(file)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void TearDown() override {
        held.release();
        cache.waitIdle();
        canvas.reset();
        ImageCacheTest::TearDown();
    }
    std::shared_ptr<engine::Image> show(const std::string& file, float x) {
        auto img = engine::newImageRect(stage.get(), file, 100, 100);
        img->x = x;
        img->y = 100;
        return img;
    }
    bool frame() { return canvas->frame(*stage); }
    Rgba at(int x) const { return canvas->at(x, 100); }
};

TEST_F(HeldFrames, TheFrameBeforeStaysUntilThePicturesItShowsAreTextures) {
    const Rgba black{0, 0, 0, 255}, red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
    show(picture("red.png"), 100);
    cache.waitIdle();
    ASSERT_TRUE(frame());
    ASSERT_TRUE(at(100).near(red, 2));

    const std::string greenFile = picture("green.png", green);
    show(greenFile, 300);
    show(slow("slow.png"), 500);
    decoded(greenFile);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(frame()) << i;
        EXPECT_TRUE(renderer.waitingForPictures());
        EXPECT_TRUE(at(300).near(black, 2)) << at(300);  // the frame before
    }
    EXPECT_EQ(renderer.cachedTextures(), 2u);  // green made a texture while held

    held.release();
    cache.waitIdle();
    EXPECT_TRUE(frame());
    EXPECT_TRUE(at(100).near(red, 2));
    EXPECT_TRUE(at(300).near(green, 2));
    EXPECT_TRUE(at(500).near(blue, 2));
    EXPECT_FALSE(renderer.waitingForPictures());

    // A screenshot's draw is never held.
    held.hold();
    show(slow("slow2.png"), 700);
    renderer.setDecodeWait(0);
    canvas->draw(*stage);
    EXPECT_TRUE(at(700).near(black, 2));
    EXPECT_TRUE(at(500).near(blue, 2));
}

TEST_F(HeldFrames, APictureHiddenUnderAnOpaqueOneHoldsNothingAndAWaitEndsInTime) {
    show(slow("slow.png"), 100);
    auto cover = engine::newImageRect(stage.get(), picture("cover.png"), 1280, 800);
    cover->x = 640;
    cover->y = 400;
    decoded(cover->file);
    EXPECT_TRUE(frame());
    EXPECT_TRUE(at(100).near({255, 0, 0, 255}, 2));

    // Frames begun within kHoldMs of the first one held are held; the next is drawn without it.
    cover->removeSelf();
    renderer.setDecodeWait(0);
    EXPECT_FALSE(frame());
    canvas->pass(engine::Renderer::kHoldMs / 2);
    EXPECT_FALSE(frame());
    canvas->pass(engine::Renderer::kHoldMs / 2 - 1);
    EXPECT_FALSE(frame());
    EXPECT_TRUE(at(100).near({255, 0, 0, 255}, 2));  // still the frame before
    canvas->pass(1);
    EXPECT_TRUE(frame());
    EXPECT_TRUE(at(100).near({0, 0, 0, 255}, 2));  // drawn without it
}

// Held frames make textures within their share (none here: one picture a frame), the cover
// first, then the pictures it does not hide, back to front; a picture under the cover is never made.
TEST_F(HeldFrames, DecodedPicturesAreMadeTexturesOverSeveralHeldFramesTheCoverFirst) {
    const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, yellow{255, 255, 0, 255};
    show(picture("hidden.png", green), 100);
    auto cover = engine::newImageRect(stage.get(), picture("cover.png", red), 1280, 800);
    cover->x = 640;
    cover->y = 400;
    show(picture("blue.png", blue), 300);
    show(picture("yellow.png", yellow), 500);
    cache.waitIdle();
    renderer.setHeldShare(0);
    for (const std::size_t made : {1u, 2u}) {
        EXPECT_FALSE(frame()) << made;
        EXPECT_EQ(renderer.cachedTextures(), made);
    }
    // The last one made, none is left for later: the frame draws.
    EXPECT_TRUE(frame());
    EXPECT_EQ(renderer.cachedTextures(), 3u);
    EXPECT_TRUE(at(100).near(red, 2)) << at(100);
    EXPECT_TRUE(at(300).near(blue, 2)) << at(300);
    EXPECT_TRUE(at(500).near(yellow, 2)) << at(500);

    // Within a share of a second every decoded picture is made in the first frame, which draws.
    show(picture("green.png", green), 700);
    show(picture("white.png", {255, 255, 255, 255}), 900);
    cache.waitIdle();
    renderer.setHeldShare(1000);
    EXPECT_TRUE(frame());
    EXPECT_EQ(renderer.cachedTextures(), 5u);
    EXPECT_TRUE(at(900).near({255, 255, 255, 255}, 2)) << at(900);
}

// Past its time held, a frame is drawn without the pictures still being decoded, whatever
// wait draw() is given: a frame never waits on a decode worker.
TEST_F(HeldFrames, AFramePastItsHoldIsDrawnWithoutWaitingForADecode) {
    // The decode is held until the test ends: a frame that waited for it would never end.
    renderer.setDecodeWait(ImageCache::kForever);
    show(slow("slow.png"), 100);
    EXPECT_FALSE(frame());
    canvas->pass(engine::Renderer::kHoldMs);
    EXPECT_TRUE(frame());
    EXPECT_TRUE(at(100).near({0, 0, 0, 255}, 2)) << at(100);  // drawn without it
    EXPECT_TRUE(renderer.waitingForPictures());
}

// Pages entered one after another, their neighbours prefetched and made textures ahead, each
// frame held for a picture still being decoded: what a held frame drew or made, and what was
// made ahead of it, stays only until the frame after it, so the budget holds however many
// frames are held in a row.
TEST_F(HeldFrames, FramesHeldPageAfterPageKeepTheirTexturesWithinTheBudget) {
    setCacheBudget(4 * kPictureBytes);
    show(slow("slow.png"), 100);
    std::shared_ptr<engine::Image> page;
    int held = 0;
    for (int n = 0; n < 12; ++n) {
        if (page) page->removeSelf();
        page = show(picture("page" + std::to_string(n) + ".png", {static_cast<Uint8>(20 * n), 255, 0, 255}), 300);
        decoded(page->file);
        if (!frame()) ++held;
        for (const char* side : {"prev", "next"}) {
            const std::string neighbour = picture("page" + std::to_string(n) + side + ".png", {0, 255, 0, 255});
            cache.prefetch(neighbour);
            decoded(neighbour);
        }
        renderer.prepare(1000);
        EXPECT_LE(renderer.imageTextureBytes(), 4 * kPictureBytes) << "page " << n;
    }
    EXPECT_GT(held, 0);
}

TEST_F(ImageCacheTest, ThePagesNextToTheOneShownArePrefetched) {
    testsupport::PageApp page;
    page.pictures({3, 4, 5, 6});
    const std::string next = fablorin::pageImage::path(page.hub, "p5_pagein.png");
    const std::string previous = fablorin::pageImage::path(page.hub, "p3_pagein.png");
    page.enter(4);
    page.rt().advance(1000);  // the neighbours are asked for once the turn is drawn
    cache.waitIdle();
    EXPECT_EQ(cache.surface(next, 0).state, State::Ready);
    EXPECT_EQ(cache.surface(previous, 0).state, State::Ready);
    const std::size_t withNeighbours = cache.residentBytes();

    cache.clear();
    cache.setPrefetching(false);
    page.enter(4);
    page.rt().advance(1000);
    cache.waitIdle();
    EXPECT_LT(cache.residentBytes(), withNeighbours);  // only the page's own pictures
}

}  // namespace

TEST_F(ImageCacheTest, APictureHandedOverIsNotDecodedAgainUntilItsTakerLetsGo) {
    std::atomic<int> decodes{0};
    cache.setDecoder([&](std::string_view, std::string&) -> SDL_Surface* {
        ++decodes;
        return SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    });
    const std::string a = picture("a.png");
    ASSERT_EQ(cache.take(a).state, State::Ready);
    cache.load(a);
    cache.prefetch(a);
    cache.waitIdle();
    EXPECT_EQ(decodes, 1);
    EXPECT_EQ(cache.residentBytes(), 0u);
    cache.release(a);
    cache.prefetch(a);
    cache.waitIdle();
    EXPECT_EQ(decodes, 2);
}

TEST_F(ImageCacheTest, OnlyPrefetchedPicturesNoOneAskedForAreTakenAhead) {
    const std::string loaded = picture("loaded.png"), asked = picture("asked.png"), ahead = picture("ahead.png");
    cache.load(loaded);
    cache.prefetch(asked);
    cache.prefetch(ahead);
    cache.waitIdle();
    ASSERT_EQ(cache.surface(asked, 0).state, State::Ready);
    EXPECT_TRUE(cache.prefetchedWaiting());
    auto [path, pic] = cache.takePrefetched();
    EXPECT_EQ(path, ahead);
    EXPECT_EQ(pic.state, State::Ready);
    EXPECT_FALSE(cache.prefetchedWaiting());
    EXPECT_TRUE(cache.takePrefetched().first.empty());
    EXPECT_EQ(cache.residentBytes(), 2 * kPictureBytes);  // loaded and asked stay
}

TEST_F(ImageCacheTest, AFilteredCopyOfADrawnPictureIsMadeWithoutDecodingItAgain) {
    {
        testsupport::Canvas canvas;
        ASSERT_TRUE(canvas.ok());
        const std::string file = picture("page.png", {100, 50, 0, 255});
        auto stage = engine::newGroup();
        auto plain = engine::newImageRect(stage.get(), file, 100, 100);
        plain->x = 50;
        plain->y = 50;
        canvas.draw(*stage);  // the picture is handed over to its texture

        std::atomic<int> decodes{0};
        cache.setDecoder([&](std::string_view, std::string&) -> SDL_Surface* {
            ++decodes;
            return nullptr;
        });
        auto bright = engine::newImageRect(stage.get(), file, 100, 100);
        bright->x = 250;
        bright->y = 50;
        bright->filter = engine::FilterKind::Brightness;
        bright->filterIntensity = 0.2f;
        canvas.draw(*stage);
        cache.waitIdle();
        EXPECT_EQ(decodes, 0);
        const Rgba shown = canvas.at(250, 50);
        EXPECT_TRUE(shown.near({151, 101, 51, 255}, 2)) << shown;
        cache.setDecoder(nullptr);
    }
}

// A picture prefetched as a mask becomes the renderer's mask on a still frame, not a texture:
// the frame that first draws through it decodes nothing, and it is not decoded again.
TEST_F(ImageCacheTest, AMaskPrefetchedIsReadyAheadAndNotDecodedAgain) {
    {
        testsupport::Canvas canvas;
        ASSERT_TRUE(canvas.ok());
        engine::Renderer& renderer = canvas.renderer();
        renderer.setDecodeWait(0);  // a mask not ready is left out of the frame
        auto stage = engine::newGroup();
        canvas.draw(*stage);
        const std::string mask =
            testsupport::makePng(dir.file("mask.png"), 64, 64, [](int x, int) { return Rgba{x * 4, x * 4, x * 4, 255}; });
        cache.prefetch(mask, {}, true);
        cache.waitIdle();
        renderer.prepare(0);
        EXPECT_EQ(cache.residentBytes(), 0u);
        EXPECT_EQ(renderer.imageTextureBytes(), 0u);

        std::atomic<int> decodes{0};
        cache.setDecoder([&](std::string_view, std::string&) -> SDL_Surface* {
            ++decodes;
            return nullptr;
        });
        auto g = engine::newGroup(stage.get());
        g->x = 200, g->y = 200;
        engine::newRect(g.get(), 0, 0, 100, 100)->setFillColor(1, 1, 1);
        g->setMask(mask, 100, 100);
        canvas.draw(*stage);
        EXPECT_FALSE(renderer.waitingForPictures());
        auto grey = [&](int x, int y) { return canvas.at(x, y).g; };
        EXPECT_LT(grey(160, 200), 80);  // through the mask's dark left
        EXPECT_GT(grey(240, 200), 170);  // and its light right
        cache.prefetch(mask, {}, true);
        cache.waitIdle();
        EXPECT_EQ(decodes, 0);
        cache.setDecoder(nullptr);  // the counter ends with this block
    }
}

TEST_F(ImageCacheTest, APrefetchedPictureMadeATextureAheadIsDrawnWithoutADecode) {
    {
        testsupport::Canvas canvas;
        ASSERT_TRUE(canvas.ok());
        engine::Renderer& renderer = canvas.renderer();
        renderer.setDecodeWait(0);  // a picture not ready is left out of the frame
        const std::string file = picture("next.png", {0, 255, 0, 255});
        cache.prefetch(file);
        cache.waitIdle();
        renderer.prepare(0);
        EXPECT_EQ(cache.residentBytes(), 0u);
        EXPECT_EQ(renderer.imageTextureBytes(), kPictureBytes);

        std::atomic<int> decodes{0};
        cache.setDecoder([&](std::string_view, std::string&) -> SDL_Surface* {
            ++decodes;
            return nullptr;
        });
        auto stage = engine::newGroup();
        auto img = engine::newImageRect(stage.get(), file, 100, 100);
        img->x = 50;
        img->y = 50;
        canvas.draw(*stage);
        cache.waitIdle();
        EXPECT_EQ(decodes, 0);
        EXPECT_FALSE(renderer.waitingForPictures());
        EXPECT_TRUE(canvas.at(50, 50).near({0, 255, 0, 255}, 2));
        cache.setDecoder(nullptr);  // the counter ends with this block
    }
    // The renderer gone, the picture may be decoded again.
    cache.prefetch(picture("next.png", {0, 255, 0, 255}));
    EXPECT_TRUE(cache.busy() || cache.prefetchedWaiting());
    cache.waitIdle();
}

namespace {

// Decodes done while the loop is busy elsewhere wait for it, each with its picture and the
// pages of its texture: both are bounded until it collects them, and every decode still ends.
// A picture forgotten while its decode runs: the decode's end is no one's and holds no later
// decode back. (It counted as a decoded picture waiting to be collected; with a screen's worth of
// those no worker started another decode, and a wait for a picture spun until its time was up.)
TEST_F(ImageCacheTest, ADecodeForgottenWhileItRunsHoldsNoLaterDecodeBack) {
    std::atomic<bool> entered{false}, go{false};
    cache.setDecoder([&entered, &go](std::string_view bytes, std::string& error) -> SDL_Surface* {
        SDL_Surface* s = engine::decodePngPicture(bytes, error);
        if (s && s->w == 1280) {
            entered = true;
            while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return s;
    });
    const std::string big = testsupport::makePng(dir.file("big.png"), 1280, 800, [](int x, int) {
        return Rgba{static_cast<unsigned char>(x), 0, 0, 128};
    });
    cache.load(big);
    while (!entered) std::this_thread::yield();
    cache.forget(big);
    go = true;
    cache.waitIdle();
    EXPECT_EQ(cache.surface(picture("small.png"), 30000).state, State::Ready);
    EXPECT_FALSE(cache.busy());
}

TEST_F(ImageCacheTest, DecodesTheLoopHasNotCollectedHoldAtMostAScreenOfPages) {
    constexpr std::size_t kScreen = 1280 * 800 * 4;
    cache.setTexturePages(true);
    engine::pixelMemory::release();  // no spare buffer stands in for the pages made ready
    engine::pixelMemory::setSpareLimit(0);
    std::atomic<bool> go{false};
    cache.setDecoder([&go](std::string_view, std::string&) -> SDL_Surface* {
        while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return SDL_CreateRGBSurfaceWithFormat(0, 1280, 800, 32, SDL_PIXELFORMAT_ARGB8888);
    });
    std::vector<std::string> files;
    for (int i = 0; i < 8; ++i) files.push_back(picture("big" + std::to_string(i) + ".png"));
    const std::uint64_t before = cache.decodesEnded();
    for (const std::string& f : files) cache.prefetch(f);
    // Nothing collects from here: the decodes running end, and no other starts, as the first
    // one done holds the share of pictures (a screen) and of pages (a screen) not collected.
    go = true;
    while (cache.decodesEnded() - before < 1) std::this_thread::yield();
    EXPECT_LE(cache.texturePagesWaiting(), kScreen + 4096);
    EXPECT_LE(cache.decodesEnded() - before, 3u);  // the workers' first three
    // A wait for the last one collects the others as it goes, and it comes.
    EXPECT_EQ(cache.surface(files.back()).state, State::Ready);
    cache.waitIdle();
    EXPECT_EQ(cache.decodesEnded() - before, files.size());
    EXPECT_FALSE(cache.busy());  // the last ones collected
    EXPECT_EQ(cache.texturePagesWaiting(), 0u);
    engine::pixelMemory::setSpareLimit(engine::pixelMemory::kSpareBytes);
}

TEST_F(ImageCacheTest, OnceATextureTookTheSpareAnIdleWorkerMakesTheNextOneReady) {
    constexpr std::size_t kScreen = 1280 * 800 * 4;
    engine::pixelMemory::install();  // as the app does
    engine::pixelMemory::release();
    cache.setDecoder([](std::string_view, std::string&) -> SDL_Surface* {
        return SDL_CreateRGBSurfaceWithFormat(0, 1280, 800, 32, SDL_PIXELFORMAT_ARGB8888);
    });
    const std::string page = picture("page.png");
    cache.setTexturePages(true);
    ImageCache::Picture taken = cache.take(page);
    ASSERT_EQ(taken.state, State::Ready);
    // Its texture, as a software renderer makes it, takes the pages made ready for it.
    void* texture = SDL_malloc(kScreen + 40);
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(engine::pixelMemory::spareBytes(), 0u);

    struct Case {
        const char* what;
        bool texturePages;
        std::size_t spareLimit;
        bool ready;
    } cases[] = {
        {"a renderer that makes no texture pages", false, engine::pixelMemory::kSpareBytes, false},
        {"no room within the spares' limit", true, kScreen, false},
        {"room for it", true, engine::pixelMemory::kSpareBytes, true},
    };
    for (const Case& c : cases) {
        cache.setTexturePages(c.texturePages);
        engine::pixelMemory::setSpareLimit(c.spareLimit);
        cache.keepPagesAhead();
        cache.waitIdle();
        EXPECT_EQ(engine::pixelMemory::spareBytes() >= kScreen, c.ready) << c.what;
    }
    // Asked again with one ready: no other is made. The next page's texture takes it.
    const std::size_t ready = engine::pixelMemory::spareBytes();
    cache.keepPagesAhead();
    cache.waitIdle();
    EXPECT_EQ(engine::pixelMemory::spareBytes(), ready);
    void* next = SDL_malloc(kScreen + 40);
    EXPECT_EQ(engine::pixelMemory::spareBytes(), 0u);
    SDL_free(next);
    SDL_free(texture);
    taken = {};
    cache.release(page);
    engine::pixelMemory::release();
}

}  // namespace
