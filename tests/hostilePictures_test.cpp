// Damaged and absurd pictures never hang or crash: they are refused before
// the decoder with a line naming them, or given up on past the time limits,
// and drawn as a transparent placeholder of their size.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "kelpmorBase/shell/cleanGo.h"
#include "platform/ImageCache.h"
#include "platform/PixelBudget.h"
#include "platform/Log.h"
#include "platform/PictureCheck.h"
#include "platform/PngDecode.h"
#include "support/busy_cores.h"
#include "support/page_app.h"
#include "support/pixels.h"

using engine::ImageCache;
using testsupport::Rgba;

namespace {

const Rgba kBlack{0, 0, 0}, kRed{255, 0, 0};

// Most significant byte first, as PNG stores its numbers: 64 becomes 00 00 00 40. Each cast to
// char keeps the low eight bits of the shifted value.
std::string bigEndian(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}
// The length counts the data alone, not the type or the four bytes at the end. Those four are the
// place of the checksum and stay zero, so these chunks suit checks of size and structure but not a
// full decode.
std::string chunk(const std::string& type, const std::string& data) {
    return bigEndian(static_cast<std::uint32_t>(data.size())) + type + data + std::string(4, '\0');
}
// The signature is eight bytes long, and the first chunk of a picture starts right after it.
const std::string kSignature{"\x89PNG\r\n\x1a\n", 8};
std::string ihdr(std::uint32_t w, std::uint32_t h) {
    // The explicit count of 5 keeps the zero bytes: without it the string would end at the first
    // of them, after two bytes, and the header would be shorter than the 13 bytes PNG asks for.
    return chunk("IHDR", bigEndian(w) + bigEndian(h) + std::string("\x08\x06\x00\x00\x00", 5));
}

// The offset of a chunk's length field, npos when absent.
std::size_t findChunk(const std::string& png, const std::string& type) {
    // This is a plain search for the first place where the four letters stand, not a walk over the
    // chunks. It suits the small pictures made here, whose chunk names come before any data that
    // could repeat them.
    const std::size_t at = png.find(type);
    // The length field takes the four bytes before the type. In a PNG the type IHDR stands at
    // offset 12, so its chunk starts at 8.
    return at == std::string::npos ? at : at - 4;
}

// Crafted files, each with what makes it hostile.
struct Hostile {
    const char* what;
    // Makes the file from a sound picture. The entries that build their bytes from nothing ignore
    // the argument.
    std::function<std::string(const std::string& validPng)> bytes;
};

const std::vector<Hostile>& hostileFiles() {
    // Built once and shared. The structural test takes entries 0 and 1 by index and expects their
    // messages, so new entries belong after those two.
    static const std::vector<Hostile> files = {
        {"a chunk of 2^31 - 1 bytes in a 100-byte file",
         [](const std::string& png) {
             // The first 33 bytes are the signature (8) and the whole IHDR chunk (4 + 4 + 13 + 4).
             // The false length and its type bring the file to 41 bytes, and the padding to 100
             // leaves 59 where 2147483647 are declared.
             std::string b = png.substr(0, 33) + bigEndian(0x7FFFFFFF) + "tEXt";
             b.resize(100, '\0');
             return b;
         }},
        {"a cut-off image data chunk",
         [](const std::string& png) {
             const std::size_t at = findChunk(png, "IDAT");
             std::uint32_t length = 0;
             // The cast to unsigned char matters: a byte of 0x80 or more would otherwise be
             // negative where char is signed, and would set all the higher bits of the length.
             for (int i = 0; i < 4; ++i) length = length << 8 | static_cast<unsigned char>(png[at + i]);
             // Keeps the chunk's length and type (8 bytes) and half of its data, so the declared
             // length runs past the end of the file.
             return png.substr(0, at + 8 + length / 2);
         }},
        {"a header of 1 x 1000000 pixels",
         [](const std::string&) { return kSignature + ihdr(1, 1000000) + chunk("IDAT", "x") + chunk("IEND", ""); }},
        {"a zero-byte file", [](const std::string&) { return std::string(); }},
        {"a text file named .png", [](const std::string&) { return std::string("Once upon a time there was a fox.\n"); }},
        {"no end chunk", [](const std::string& png) { return png.substr(0, findChunk(png, "IEND")); }},
    };
    return files;
}

// The image cache and the pixel budget are shared by the whole process, so TearDown puts back what
// a test may have changed. Otherwise a stuck decoder or a short time limit would reach the tests
// that follow.
class HostilePictures : public ::testing::Test {
protected:
    testsupport::HeadlessApp app;
    testsupport::TempDir dir;

    // A noisy picture, so its image data spans a real chunk.
    std::string validPng(const std::string& name, Rgba base = kRed) {
        const std::string path = testsupport::makePng(dir.file(name), 64, 64, [base](int x, int y) {
            // Green runs through 0 to 6 and averages about 3, while red and blue stay those of the
            // base. A scaled drawing of the red picture is therefore close to 255, 3, 0.
            return Rgba{base.r, static_cast<std::uint8_t>((x * 37 + y * 11) % 7), base.b, 255};
        });
        return testsupport::readFile(path);
    }
    std::string write(const std::string& name, const std::string& bytes) {
        testsupport::writeFile(dir.file(name), bytes);
        // Tests write several files under one name, so the cache has to drop what it knows of the
        // former bytes before the new ones are asked for.
        ImageCache::instance().forget(dir.file(name));
        return dir.file(name);
    }
    testsupport::Picture shot() { return testsupport::shoot(*app, dir); }

    void TearDown() override {
        ImageCache& cache = ImageCache::instance();
        // A null decoder stands for the cache's own one.
        cache.setDecoder(nullptr);
        cache.setTimeLimit(ImageCache::kDefaultTimeLimitMs);
        engine::PixelBudget::instance().setBytes(engine::PixelBudget::kDefaultBytes);
        cache.clear();
    }
};

TEST_F(HostilePictures, EachIsRefusedWithALineNamingItAndDrawnAsAPlaceholderOfItsSize) {
    const std::string valid = validPng("valid.png");
    for (const auto& h : hostileFiles()) {
        SCOPED_TRACE(h.what);
        // The capture has to exist before the picture is asked for, or the refusal line would be
        // missed.
        engine::LogCapture log;
        const std::string file = write("hostile.png", h.bytes(valid));
        auto img = engine::newImageRect(&app->stage(), file, 200, 100);
        img->x = 640;
        img->y = 400;
        const testsupport::Picture p = shot();
        ASSERT_TRUE(p.ok());
        // The black of the stage shows through at the picture's centre, which a transparent
        // placeholder allows and a drawn picture would not.
        EXPECT_TRUE(p.at(640, 400).near(kBlack, 2)) << p.at(640, 400);
        EXPECT_TRUE(log.contains("refused " + file)) << (log.lines().empty() ? "" : log.lines().back());
        // The size is the one asked for, since a refused file has no usable size of its own.
        EXPECT_EQ(img->width, 200);
        EXPECT_EQ(img->height, 100);
        // Taken off the stage so that the next file is judged on its own: all of them are placed
        // at the same point.
        img->removeSelf();
    }
}

TEST_F(HostilePictures, TheStructuralCheckTakesSoundPicturesAndNamesWhatIsWrong) {
    const std::string valid = validPng("valid.png");
    auto ok = engine::checkPicture(valid);
    ASSERT_TRUE(ok) << ok.error();
    EXPECT_EQ(ok.value().width, 64);
    EXPECT_EQ(ok.value().height, 64);
    struct Case {
        std::string bytes;
        // A part of the expected message, looked up with find, so the wording around it may
        // change.
        const char* error;
    };
    const std::vector<Case> cases = {
        {"", "empty file"},
        {"GIF89a and so on and so on and so forth", "not a PNG picture"},
        {hostileFiles()[0].bytes(valid), "chunk tEXt declares 2147483647 bytes"},
        {hostileFiles()[1].bytes(valid), "chunk IDAT declares"},
        {kSignature + ihdr(0, 10) + chunk("IEND", ""), "no size"},
        {kSignature + ihdr(8, 8) + chunk("IEND", ""), "no image data"},
        {kSignature + ihdr(16384, 16384) + chunk("IDAT", "x") + chunk("IEND", ""), "16384 x 16384 pixels, beyond 4096 x 4096"},
    };
    for (const auto& c : cases) {
        auto r = engine::checkPicture(c.bytes);
        ASSERT_FALSE(r) << c.error;
        EXPECT_NE(r.error().find(c.error), std::string::npos) << r.error();
    }
}

TEST_F(HostilePictures, TheSizeGuardAllowsTwiceTheShownSizeOr4096AndNothingBeyond) {
    struct Case {
        float shownW, shownH;
        int w, h;
        bool allowed;
    };
    // The limit is worked out for each side as the larger of 4096 and twice the shown length.
    // Shown at 3000 x 100 it is 6000 x 4096, so a width of 6000 passes and 6001 does not. Shown at
    // 0 x 0 it stays 4096 x 4096.
    const std::vector<Case> cases = {
        {1280, 800, 2560, 1600, true},     // the high-density variant
        {1280, 800, 4096, 4096, true},
        {1280, 800, 16384, 16384, false},  // 300 KB on disk, 1 GB decoded
        {109, 79, 1006, 170, true},        // content shows pictures smaller than they are
        {100, 100, 1, 1000000, false},
        {3000, 100, 6000, 200, true},      // a wide entry
        {3000, 100, 6001, 200, false},
        {0, 0, 4096, 4096, true},          // shown at its own size
        {0, 0, 4097, 10, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::PictureLimit::forShownSize(c.shownW, c.shownH).allows({c.w, c.h}), c.allowed)
            << c.w << " x " << c.h << " shown at " << c.shownW << " x " << c.shownH;

    engine::LogCapture log;
    // A few dozen bytes on disk are enough, because the refusal rests on the size the header
    // declares. Twice 1280 x 800 is below 4096 on both sides, hence the 4096 x 4096 in the line.
    const std::string file = write("huge.png", kSignature + ihdr(16384, 16384) + chunk("IDAT", "x") + chunk("IEND", ""));
    auto img = engine::newImageRect(&app->stage(), file, 1280, 800);
    EXPECT_TRUE(img->missing);
    EXPECT_TRUE(log.contains("refused " + file + ": 16384 x 16384 pixels, beyond 4096 x 4096"));
}

// Holds decoders that never end until the test lets them go; shared with their workers, which
// may look at it after the test has returned.
struct StuckGate {
    std::mutex m;
    std::condition_variable opened;
    // Atomic because the spinning worker reads it without taking the lock.
    std::atomic<bool> open{false};
    void release() {
        {
            // The flag is set under the lock so that a worker between testing it and going to
            // sleep can't miss the notification and wait forever.
            std::lock_guard<std::mutex> lock(m);
            open = true;
        }
        opened.notify_all();
    }
    // Until released: working (spinning on the CPU) or waiting without any work.
    void hold(bool working) {
        if (working) {
            // An empty loop on purpose: it uses processor time without a pause, which is what the
            // limit on work has to notice.
            while (!open) {
            }
            return;
        }
        std::unique_lock<std::mutex> lock(m);
        // The condition is tested before sleeping, so a worker that arrives after the release goes
        // straight on.
        opened.wait(lock, [this] { return open.load(); });
    }
};

// A decoder that never ends is given up whether it works forever (past the limit of its own
// work, every core busy or not) or waits forever (past the stalled limit); its result is never
// shown and the next picture still decodes.
TEST_F(HostilePictures, ADecodeThatNeverEndsIsGivenUpAndTheNextPictureStillDecodes) {
    ImageCache& cache = ImageCache::instance();
    struct Case {
        const char* what;
        bool working, busyCores;
        double workMs, stalledMs;
        std::string line;
    };
    // In each case the other limit is kForever, so the line in the log can come from just the one
    // under test.
    const Case cases[] = {
        {"works forever", true, false, 150, ImageCache::kForever, " after 150 ms of decoding"},
        {"works forever, every core busy", true, true, 150, ImageCache::kForever, " after 150 ms of decoding"},
        {"waits forever", false, false, ImageCache::kForever, 150, " after 150 ms without progress"},
    };
    auto gate = std::make_shared<StuckGate>();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Holds the load for this one case: it ends with the loop's turn, also when an assertion
        // leaves the test early.
        std::optional<testsupport::BusyCores> busy;
        if (c.busyCores) busy.emplace();
        cache.setTimeLimit(c.workMs, c.stalledMs);
        // Gate and flag are captured by value, since a worker may still run when this function's
        // locals are gone. Once released it returns a real surface, the late result that must not
        // be shown.
        cache.setDecoder([gate, working = c.working](std::string_view, std::string&) -> SDL_Surface* {
            gate->hold(working);
            return SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
        });
        engine::LogCapture log;
        const std::string stuckFile = dir.file("stuck" + std::to_string(n) + ".png");
        // The number is raised here, so the lines below use n - 1 to reach the same pair: stuck0
        // and after0 in the first case.
        const std::string afterFile = dir.file("after" + std::to_string(n++) + ".png");
        // The file is a sound picture, so it passes the structural check and gets as far as the
        // decoder that hangs.
        validPng("stuck" + std::to_string(n - 1) + ".png");
        auto stuck = engine::newImageRect(&app->stage(), stuckFile, 200, 100);
        stuck->x = 640;
        stuck->y = 400;
        testsupport::Picture p = shot();
        ASSERT_TRUE(p.ok());
        EXPECT_TRUE(p.at(640, 400).near(kBlack, 2));
        EXPECT_TRUE(log.contains("gave up decoding " + stuckFile + c.line)) << (log.lines().empty() ? "" : log.lines().back());
        // A decode that was given up no longer counts as work under way, though its worker is
        // still held.
        EXPECT_FALSE(cache.busy());

        cache.setDecoder(nullptr);
        cache.setTimeLimit(ImageCache::kDefaultTimeLimitMs);
        validPng("after" + std::to_string(n - 1) + ".png", kRed);
        auto after = engine::newImageRect(&app->stage(), afterFile, 100, 100);
        after->x = 200;
        after->y = 200;
        p = shot();
        EXPECT_TRUE(p.at(200, 200).near(Rgba{255, 3, 0}, 6)) << p.at(200, 200);
        EXPECT_TRUE(p.at(640, 400).near(kBlack, 2));  // the stuck decode's result is never shown
        stuck->removeSelf();
        after->removeSelf();
    }
    // Released after the last case, so each later picture is decoded while the earlier workers are
    // still stuck.
    gate->release();  // the stuck workers end; their late results are thrown away
}

// A picture given up for time is decoded again the next time it is needed, and one given up
// kMaxOverruns times is not tried again.
TEST_F(HostilePictures, APictureGivenUpForTimeIsTriedAgainWhenNextNeededUpToALimit) {
    ImageCache& cache = ImageCache::instance();
    cache.setTimeLimit(ImageCache::kForever, 50);  // the stuck decodes wait without work
    auto gate = std::make_shared<StuckGate>();
    struct Case {
        int stuckDecodes;  // the first ones of the file never end
        int asked;         // times the picture is asked for
        bool drawnAtLast;
    };
    // With one stuck decode the first request is given up and the second draws. With kMaxOverruns
    // stuck decodes, the two further requests start no decode at all and the picture stays
    // undrawn.
    const Case cases[] = {
        {1, 2, true},
        {ImageCache::kMaxOverruns - 1, ImageCache::kMaxOverruns, true},
        {ImageCache::kMaxOverruns, ImageCache::kMaxOverruns + 2, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stuckDecodes);
        auto decodes = std::make_shared<std::atomic<int>>(0);
        cache.setDecoder([gate, decodes, stuck = c.stuckDecodes](std::string_view bytes, std::string& error) -> SDL_Surface* {
            // The count before the increase is compared: for one stuck decode the first call sees
            // 0 and is held, the second sees 1 and decodes.
            if ((*decodes)++ < stuck) gate->hold(false);
            return engine::decodePngPicture(bytes, error);
        });
        engine::LogCapture log;
        validPng("again" + std::to_string(n) + ".png");
        const std::string file = dir.file("again" + std::to_string(n++) + ".png");
        ImageCache::Picture p;
        for (int i = 0; i < c.asked; ++i) p = cache.surface(file);
        EXPECT_EQ(p.state == ImageCache::Picture::State::Ready, c.drawnAtLast);
        // Each request costs one decode until the limit is reached. In the last case the count
        // stops at kMaxOverruns although two more were asked for.
        EXPECT_EQ(*decodes, std::min(c.asked, ImageCache::kMaxOverruns));
        // The ending about not being tried again belongs to the last permitted overrun, so a file
        // that was drawn in the end must not have it.
        EXPECT_EQ(log.contains("gave up decoding " + file + " after 50 ms without progress, not tried again"), !c.drawnAtLast);
    }
    gate->release();
}

TEST_F(HostilePictures, APageWithADamagedPictureEntersWithThePlaceholder) {
    testsupport::PageApp page;
    page.pictures({4});
    const std::string file = page.docs() + "/images/p4_pagein.png";
    const std::string valid = testsupport::readFile(file);
    for (const auto& h : hostileFiles()) {
        SCOPED_TRACE(h.what);
        engine::LogCapture log;
        // The noisy picture is the base here, as in the other tests, and its damaged copy takes
        // the place of the page's own file.
        testsupport::writeFile(file, h.bytes(validPng("noisy.png")));
        ImageCache::instance().forget(file);
        // The page is entered again for each file, so its picture is asked for anew after the
        // cache has forgotten it.
        page.enter(4);
        page.rt().advance(100);
        ASSERT_EQ(page.current(), "page_4");
        auto pageIn = std::dynamic_pointer_cast<engine::Image>(page.objects(4).at("pageIn"));
        // The cast gives null when the object is not an Image, so this also checks that the page
        // still has a picture there.
        ASSERT_TRUE(pageIn);
        EXPECT_EQ(pageIn->width, 1280);
        const testsupport::Picture p = testsupport::shoot(page.rt(), dir);
        ASSERT_TRUE(p.ok());
        EXPECT_TRUE(log.contains("refused " + file));
    }
}

}  // namespace
