// The one pixel budget over the decoded pictures and the renderer's textures: the least
// recently used entry goes first whichever cache holds it, what is on screen stays, and a
// picture drawn again after its texture went looks the same.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/ImageCache.h"
#include "platform/PixelBudget.h"
#include "platform/PixelMemory.h"
#include "platform/render/Renderer.h"
#include "support/canvas.h"
#include "support/pixels.h"

using engine::ImageCache;
using engine::PixelBudget;
using testsupport::Rgba;
using State = ImageCache::Picture::State;

namespace {

constexpr std::size_t kPicture = 64 * 64 * 4;

class PixelBudgetTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    ImageCache& cache = ImageCache::instance();
    std::unique_ptr<testsupport::Canvas> canvas = std::make_unique<testsupport::Canvas>();
    engine::Renderer* renderer = &canvas->renderer();
    SDL_Surface* target = canvas->surface();

    void SetUp() override { ASSERT_TRUE(canvas->ok()); }
    void TearDown() override {
        canvas.reset();
        cache.clear();
        PixelBudget::instance().setBytes(PixelBudget::kDefaultBytes);
    }
    // What the caches may hold together, past the spare buffers' share.
    static void cacheBudget(std::size_t bytes) { PixelBudget::instance().setBytes(engine::pixelMemory::kSpareBytes + bytes); }

    std::string picture(const std::string& name, Rgba c) {
        return testsupport::makePng(dir.file(name), 64, 64, [c](int, int) { return c; });
    }
    // One frame of the pictures side by side, 100 px apart from (50, 50), and a text when given.
    void draw(const std::vector<std::string>& files, const std::string& text = "") {
        auto stage = engine::newGroup();
        for (std::size_t i = 0; i < files.size(); ++i) {
            auto img = engine::newImageRect(stage.get(), files[i], 64, 64);
            img->x = 50 + 100 * static_cast<float>(i);
            img->y = 50;
        }
        if (!text.empty()) engine::newText(stage.get(), text, 400, 300, 0, "", 30);
        canvas->draw(*stage);
    }
    Rgba at(int x, int y) const { return canvas->at(x, y); }
    std::vector<Uint8> frame() const {
        const auto* p = static_cast<const Uint8*>(target->pixels);
        return {p, p + static_cast<std::size_t>(target->pitch) * static_cast<std::size_t>(target->h)};
    }
};

// Within a budget of two pictures, a third makes the least recently used one go, whether it
// is a decoded picture waiting in the image cache or a texture no longer on screen.
TEST_F(PixelBudgetTest, TheLeastRecentlyUsedEntryGoesFirstWhicheverCacheHoldsIt) {
    struct Case {
        const char* what;
        bool decodedFirst;            // the decoded picture is used before the two textures
        std::size_t textures, decoded;  // left held, in pictures
    };
    const Case cases[] = {
        {"a texture drawn before the decode goes", false, 1, 1},
        {"a decode used before the textures goes", true, 2, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cacheBudget(2 * kPicture);
        const std::string tag = std::to_string(n++);
        const std::string a = picture("a" + tag + ".png", {255, 0, 0, 255}), b = picture("b" + tag + ".png", {0, 255, 0, 255}),
                          decoded = picture("c" + tag + ".png", {0, 0, 255, 255});
        if (c.decodedFirst) {
            ASSERT_EQ(cache.surface(decoded).state, State::Ready);
        }
        draw({a});
        draw({b});  // a is off screen now; b is shown
        if (!c.decodedFirst) {
            ASSERT_EQ(cache.surface(decoded).state, State::Ready);
        }
        EXPECT_EQ(renderer->imageTextureBytes(), c.textures * kPicture);
        EXPECT_EQ(cache.residentBytes(), c.decoded * kPicture);
        EXPECT_TRUE(at(50, 50).near({0, 255, 0, 255}, 2));
        renderer->clearTextureCache();
        cache.clear();
    }
}

// Three pictures on screen over a budget of one: all are drawn and kept while shown; once
// the screen shows one of them, the other two go.
TEST_F(PixelBudgetTest, WhatIsOnScreenStaysThoughItIsOverTheBudget) {
    cacheBudget(kPicture);
    const Rgba colours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    std::vector<std::string> files;
    for (int i = 0; i < 3; ++i) files.push_back(picture("p" + std::to_string(i) + ".png", colours[i]));
    for (int round = 0; round < 2; ++round) {
        draw(files);
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(at(50 + 100 * i, 50).near(colours[i], 2)) << "round " << round << ", picture " << i;
        EXPECT_EQ(renderer->imageTextureBytes(), 3 * kPicture);
        // A decode finished meanwhile trims too: it takes nothing shown.
        ASSERT_EQ(cache.surface(picture("other.png", {9, 9, 9, 255})).state, State::Ready);
        EXPECT_EQ(renderer->imageTextureBytes(), 3 * kPicture);
    }
    draw({files[0]});
    EXPECT_EQ(renderer->imageTextureBytes(), kPicture);
    EXPECT_EQ(cache.residentBytes(), 0u);
}

// A page (pictures and a text) left, its textures dropped while others were shown, then drawn
// again: every pixel is as it was.
TEST_F(PixelBudgetTest, APictureAndTextDrawnAgainAfterTheirTexturesWentLookTheSame) {
    const std::vector<std::string> page = {picture("page.png", {200, 120, 40, 255}), picture("item.png", {30, 60, 220, 255})};
    draw(page, "Two friends");
    const std::vector<Uint8> first = frame();
    cacheBudget(kPicture);
    draw({picture("next.png", {0, 200, 0, 255})}, "Another page");
    draw({picture("after.png", {0, 0, 200, 255})});
    EXPECT_EQ(renderer->imageTextureBytes(), kPicture);  // the page's pictures went
    draw(page, "Two friends");
    EXPECT_TRUE(frame() == first);
}

}  // namespace
