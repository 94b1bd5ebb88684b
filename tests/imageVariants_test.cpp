// Masks and sprite sheets read from their "@2" files: the same frames and
// mask windows at the same sizes as their single-size files, so a doubled
// file shows the same pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config.h"
#include "platform/Display.h"
#include "platform/ImageCache.h"
#include "support/canvas.h"
#include "support/pixels.h"
#include "support/test_support.h"

using testsupport::Rgba;

namespace {

constexpr int kFrame = 16, kColumns = 3, kRows = 2;  // the single-size sheet: 3 x 2 frames of 16 x 16
constexpr int kMaskW = 40, kMaskH = 25;              // the single-size mask

// Each frame its own pattern, every pixel its own colour.
Rgba sheetPixel(int x, int y) {
    const int frame = (y / kFrame) * kColumns + x / kFrame;
    return {40 * frame + 10, (x % kFrame) * 15, (y % kFrame) * 15, 255};
}
// A window: white inside, black around it.
Rgba maskPixel(int x, int y) {
    const int v = x >= 8 && x < 30 && y >= 5 && y < 20 ? 255 : 0;
    return {v, v, v, 255};
}

struct ImageVariants : ::testing::Test {
    testsupport::TempDir dir;
    std::string sheet, mask, picture;

    ImageVariants() {
        // Every file single-size and doubled (each pixel 2 x 2), the picture single-size only.
        auto both = [&](const std::string& name, int w, int h, Rgba (*fn)(int, int)) {
            testsupport::makePng(dir.file(name + "@2.png"), 2 * w, 2 * h, [fn](int x, int y) { return fn(x / 2, y / 2); });
            return testsupport::makePng(dir.file(name + ".png"), w, h, fn);
        };
        sheet = both("sheet", kFrame * kColumns, kFrame * kRows, sheetPixel);
        mask = both("mask", kMaskW, kMaskH, maskPixel);
        picture = testsupport::makePng(dir.file("picture.png"), 200, 125,
                                       [](int x, int y) { return Rgba{x, y * 2, 255 - x, 255}; });
    }
    ~ImageVariants() override {
        engine::ImageCache::instance().setVariantRule({});
        engine::ImageCache::instance().clear();
    }
    // The device's rule: "@2" files where there are any, or plain files only.
    static void useVariants(bool on) {
        if (!on) return engine::ImageCache::instance().setVariantRule({});
        engine::ImageCache::instance().setVariantRule([](const std::string& path) {
            return fablorin::config::imageVariant(path, {"", 1280, 1});
        });
    }

    // Every frame of the sheet, one sprite each, and the picture under the mask (given its
    // size as the callers read it from the single-size file, or none).
    struct Scene {
        std::shared_ptr<engine::Group> stage;
        std::vector<std::shared_ptr<engine::Sprite>> sprites;
        std::shared_ptr<engine::Group> masked, maskedUnsized;
    };
    Scene scene() {
        Scene s;
        s.stage = engine::newGroup();
        for (int f = 1; f <= kColumns * kRows; ++f) {
            auto sprite = engine::newSprite(s.stage.get(), {sheet, kFrame, kFrame}, {});
            sprite->setFrame(f);
            sprite->x = 20.0f + 30.0f * static_cast<float>(f);
            sprite->y = 30;
            s.sprites.push_back(sprite);
        }
        int w = 0, h = 0;
        EXPECT_TRUE(engine::ImageCache::instance().size(mask, w, h));
        for (int k = 0; k < 2; ++k) {
            auto g = engine::newGroup(s.stage.get());
            g->x = 150.0f + 250.0f * static_cast<float>(k);
            g->y = 200;
            engine::newImageRect(g.get(), picture, 200, 125);
            if (k == 0) g->setMask(mask, static_cast<float>(w) * 5, static_cast<float>(h) * 5);
            else g->setMask(mask, 0, 0);
            if (g->mask) g->mask->xScale = g->mask->yScale = k == 0 ? 1.0f : 5.0f;
            (k == 0 ? s.masked : s.maskedUnsized) = g;
        }
        return s;
    }
};

std::string nameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

}  // namespace

TEST_F(ImageVariants, ADoubledSheetAndMaskAreReadWithTheGeometryOfTheirSingleSizeFiles) {
    useVariants(false);
    const Scene plain = scene();
    useVariants(true);
    const Scene doubled = scene();
    for (std::size_t i = 0; i < plain.sprites.size(); ++i) {
        SCOPED_TRACE(i);
        const engine::Sprite &p = *plain.sprites[i], &d = *doubled.sprites[i];
        EXPECT_EQ(nameOf(p.sheet().file), "sheet.png");
        EXPECT_EQ(nameOf(d.sheet().file), "sheet@2.png");
        EXPECT_EQ(d.sheet().columns, kColumns);
        EXPECT_EQ(d.sheet().frameCount, kColumns * kRows);
        EXPECT_EQ(d.sheet().width, kFrame * kColumns);
        EXPECT_EQ(d.sheet().height, kFrame * kRows);
        EXPECT_EQ(d.sheet().columns, p.sheet().columns);
        EXPECT_EQ(d.sheet().frameCount, p.sheet().frameCount);
        EXPECT_FLOAT_EQ(d.width, p.width);
        EXPECT_FLOAT_EQ(d.height, p.height);
        EXPECT_EQ(d.sheetFrame(), p.sheetFrame());
    }
    for (auto member : {&Scene::masked, &Scene::maskedUnsized}) {
        const engine::Group::Mask &p = *(plain.*member)->mask, &d = *(doubled.*member)->mask;
        EXPECT_EQ(nameOf(p.path), "mask.png");
        EXPECT_EQ(nameOf(d.path), "mask@2.png");
        EXPECT_FLOAT_EQ(d.width, p.width);
        EXPECT_FLOAT_EQ(d.height, p.height);
    }
    EXPECT_FLOAT_EQ(doubled.maskedUnsized->mask->width, kMaskW);  // the single-size file's, not the variant's
    EXPECT_FLOAT_EQ(doubled.maskedUnsized->mask->height, kMaskH);
}

TEST_F(ImageVariants, ADoubledSheetAndMaskShowTheSamePixelsAsTheirSingleSizeFiles) {
    testsupport::Canvas canvas(true);
    ASSERT_TRUE(canvas.ok());
    useVariants(false);
    const auto plain = canvas.draw(*scene().stage);
    useVariants(true);
    const Scene doubled = scene();
    ASSERT_EQ(nameOf(doubled.sprites[0]->sheet().file), "sheet@2.png");
    ASSERT_EQ(nameOf(doubled.masked->mask->path), "mask@2.png");
    const auto drawn = canvas.draw(*doubled.stage);
    int off = 0, firstX = -1, firstY = -1;
    for (std::size_t i = 0; i < plain.size(); ++i)
        if ((plain[i] & 0xFFFFFF) != (drawn[i] & 0xFFFFFF)) {
            if (off++ == 0) firstX = static_cast<int>(i % 1280), firstY = static_cast<int>(i / 1280);
        }
    EXPECT_EQ(off, 0) << "first at " << firstX << "," << firstY;
    // And the scene shows what it should: each frame's own corner, the masked picture inside the
    // window and nothing outside it.
    for (int f = 1; f <= kColumns * kRows; ++f) {
        const int x = 20 + 30 * f - kFrame / 2, y = 30 - kFrame / 2;
        const Rgba want = sheetPixel(((f - 1) % kColumns) * kFrame, ((f - 1) / kColumns) * kFrame);
        EXPECT_TRUE(canvas.at(x, y).near(want, 1)) << "frame " << f;
    }
    const Rgba background = canvas.at(5, 700);
    for (const int x : {150, 400}) {
        EXPECT_FALSE(canvas.at(x, 200).near(background, 1)) << x;     // inside the window
        EXPECT_TRUE(canvas.at(x - 95, 140).near(background, 1)) << x;  // outside it
    }
}
