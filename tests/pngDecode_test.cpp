// The PNG decoder: every pixel format the format allows, to the form the
// picture is held in (palette pictures as indices with their colours'
// alpha, the rest ARGB8888), and damaged files refused without a crash.
#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/PictureCheck.h"
#include "platform/PngDecode.h"

namespace {

struct Argb {
    std::uint32_t v;
};

// Writes a PNG of the given colour type and depth; sample(x, y, channel) gives each sample.
std::string writePng(int w, int h, int colour, int depth, const std::function<int(int, int, int)>& sample,
                     const std::vector<png_color>& palette = {}, const std::vector<png_byte>& alphas = {},
                     bool interlaced = false) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng hands its output to this callback in pieces, and each is appended to the string
    // passed as the io pointer. out therefore has to live until png_write_end has returned.
    png_set_write_fn(
        png, &out, [](png_structp p, png_bytep d, png_size_t n) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(d), n);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), depth, colour,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    // The alpha list may be shorter than the palette; entries past its end count as opaque. With
    // {255, 255, 0} and four colours, entry 2 is clear and entry 3 is opaque.
    if (!alphas.empty()) png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
    png_write_info(png, info);
    const int channels = png_get_channels(png, info);
    // The row size is rounded up to whole bytes: 5 pixels of 2 bits are 10 bits and take 2 bytes.
    // It is known once the header fields are set.
    std::vector<png_byte> row(png_get_rowbytes(png, info));
    std::vector<std::vector<png_byte>> rows;
    for (int y = 0; y < h; ++y) {
        // Samples narrower than a byte are ORed in below, so bits left from the previous row would
        // mix with the new ones.
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c) {
                const int v = sample(x, y, c);
                // Position of the sample in the row, in bits. PNG packs from the high end of each
                // byte: at depth 2, pixel 3 starts at bit 6 and is shifted by 8 - 2 - 6 = 0, and
                // pixel 4 starts at bit 8, the top of the next byte, with a shift of 6. At depth 8
                // the shift is 0 throughout.
                const std::size_t bit = static_cast<std::size_t>((x * channels + c) * depth);
                if (depth == 16) {
                    // PNG stores 16-bit samples with the high byte first, whatever the machine's
                    // own order.
                    row[bit / 8] = static_cast<png_byte>(v >> 8);
                    row[bit / 8 + 1] = static_cast<png_byte>(v);
                } else {
                    row[bit / 8] |= static_cast<png_byte>(v << (8 - depth - static_cast<int>(bit % 8)));
                }
            }
        rows.push_back(row);
    }
    std::vector<png_bytep> pointers;
    for (auto& r : rows) pointers.push_back(r.data());
    // The whole picture is passed at once because interlacing goes over the rows in several
    // passes, which row-by-row writing in a single sweep could not serve.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// pitch counts bytes, so the row is found on a byte pointer before the cast to 32-bit pixels. This
// holds for surfaces of four bytes a pixel only; an indexed one has to be expanded first.
std::uint32_t pixelOf(SDL_Surface* s, int x, int y) {
    return reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch)[x];
}

// Surfaces must go back through SDL_FreeSurface, not delete. Holding them in Owned also frees them
// when an ASSERT leaves the test early.
struct FreeSurface {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Owned = std::unique_ptr<SDL_Surface, FreeSurface>;

TEST(PngDecode, EachPixelFormatDecodesToItsColours) {
    // Four colours, so that every index fits the 2-bit case as well as the wider ones.
    const std::vector<png_color> pal = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 20, 30}};
    // Expected ARGB of pixel (x, y) for a 5 x 3 picture.
    struct Case {
        // sample gives what is written to the file and expected the ARGB value that must come out.
        // indexed tells whether the surface stays in palette form, and opaque what both
        // opaquePicture and expandIndexed must report.
        const char* what;
        int colour, depth;
        std::function<int(int, int, int)> sample;
        std::vector<png_byte> alphas;
        std::function<std::uint32_t(int, int)> expected;
        bool indexed, opaque, interlaced = false;
    };
    auto idx = [](int x, int y, int) { return (x + y) % 4; };
    // Packs a palette entry as ARGB, with alpha in the top byte, to match what pixelOf reads.
    auto palColour = [&pal](int i, std::uint32_t a) {
        return (a << 24) | (std::uint32_t{pal[static_cast<std::size_t>(i)].red} << 16) |
               (std::uint32_t{pal[static_cast<std::size_t>(i)].green} << 8) | pal[static_cast<std::size_t>(i)].blue;
    };
    // Two conversions are easy to get wrong. A 1-bit grey sample of 1 must become 255, full white.
    // A 16-bit sample must keep its high byte alone: at x 0 the red sample is 0x00FF and has to
    // give 0, where rounding to the nearest 8-bit value would give 1.
    const std::vector<Case> cases = {
        {"palette, 8 bits", PNG_COLOR_TYPE_PALETTE, 8, idx, {},
         [&](int x, int y) { return palColour((x + y) % 4, 255); }, true, true},
        {"palette, 2 bits", PNG_COLOR_TYPE_PALETTE, 2, idx, {},
         [&](int x, int y) { return palColour((x + y) % 4, 255); }, true, true},
        {"palette, one clear entry", PNG_COLOR_TYPE_PALETTE, 8, idx, {255, 255, 0},
         [&](int x, int y) { return palColour((x + y) % 4, (x + y) % 4 == 2 ? 0 : 255); }, true, false},
        {"palette, interlaced", PNG_COLOR_TYPE_PALETTE, 4, idx, {},
         [&](int x, int y) { return palColour((x + y) % 4, 255); }, true, true, true},
        {"grey, 8 bits", PNG_COLOR_TYPE_GRAY, 8, [](int x, int y, int) { return x * 40 + y; }, {},
         [](int x, int y) { const std::uint32_t g = static_cast<std::uint32_t>(x * 40 + y); return 0xFF000000u | g << 16 | g << 8 | g; },
         false, true},
        {"grey, 1 bit", PNG_COLOR_TYPE_GRAY, 1, [](int x, int, int) { return x % 2; }, {},
         [](int x, int) { return x % 2 ? 0xFFFFFFFFu : 0xFF000000u; }, false, true},
        {"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, [](int x, int, int c) { return c == 0 ? 100 : x * 50; }, {},
         [](int x, int) { return static_cast<std::uint32_t>(x * 50) << 24 | 0x646464u; }, false, false},
        {"RGB", PNG_COLOR_TYPE_RGB, 8, [](int x, int y, int c) { return c == 0 ? x * 50 : c == 1 ? y * 60 : 7; }, {},
         [](int x, int y) { return 0xFF000000u | static_cast<std::uint32_t>(x * 50) << 16 | static_cast<std::uint32_t>(y * 60) << 8 | 7; },
         false, true},
        {"RGB, 16 bits", PNG_COLOR_TYPE_RGB, 16, [](int x, int, int c) { return c == 0 ? (x * 50) << 8 | 0xFF : 0; }, {},
         [](int x, int) { return 0xFF000000u | static_cast<std::uint32_t>(x * 50) << 16; }, false, true},
        {"RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 8, [](int x, int y, int c) { return c == 3 ? (x == 4 ? 0 : 255) : c * 80 + y; }, {},
         [](int x, int y) {
             // A clear pixel keeps its colour: at (4, 2) the alpha is 0 but red, green and blue
             // are still 2, 82 and 162, or 0x000252A2. Decoding must neither premultiply nor blank
             // it.
             return (x == 4 ? 0u : 0xFF000000u) | static_cast<std::uint32_t>(y) << 16 | static_cast<std::uint32_t>(80 + y) << 8 |
                    static_cast<std::uint32_t>(160 + y);
         },
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = writePng(5, 3, c.colour, c.depth, c.sample,
                                           c.colour == PNG_COLOR_TYPE_PALETTE ? pal : std::vector<png_color>{}, c.alphas,
                                           c.interlaced);
        ASSERT_TRUE(engine::checkPicture(bytes));
        std::string error;
        Owned s(engine::decodePngPicture(bytes, error));
        ASSERT_TRUE(s) << error;
        ASSERT_EQ(s->w, 5);
        ASSERT_EQ(s->h, 3);
        EXPECT_EQ(s->format->format, c.indexed ? SDL_PIXELFORMAT_INDEX8 : SDL_PIXELFORMAT_ARGB8888);
        EXPECT_EQ(engine::opaquePicture(s.get()), c.opaque);
        Owned argb(c.indexed ? engine::expandedCopy(s.get()) : nullptr);
        if (c.indexed) {
            ASSERT_TRUE(argb);
        }
        // Palette pictures are compared through their expanded copy, so one loop checks every case
        // as ARGB.
        SDL_Surface* shown = c.indexed ? argb.get() : s.get();
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) EXPECT_EQ(pixelOf(shown, x, y), c.expected(x, y)) << x << "," << y;
        if (c.indexed) {
            // Room for 5 x 3 pixels with no padding, hence a pitch of 20 bytes. Index 6 is then
            // row 1, column 1, which a wrong pitch would miss.
            std::vector<std::uint32_t> out(15);
            EXPECT_EQ(engine::expandIndexed(s.get(), out.data(), 5 * 4), c.opaque);
            EXPECT_EQ(out[6], c.expected(1, 1));
        }
    }
}

// Damage the structural check lets through reaches the decoder: it fails with a reason or
// gives some picture of the declared size, never more.
TEST(PngDecode, DamagedDataFailsOrStaysInItsPicture) {
    const std::string good = writePng(64, 64, PNG_COLOR_TYPE_RGB, 8, [](int x, int y, int c) { return (x * 7 + y * 3 + c) & 0xFF; });
    const std::size_t idat = good.find("IDAT");
    // The damage below is placed relative to this offset, so the test cannot go on without it.
    ASSERT_NE(idat, std::string::npos);
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
    };
    // idat points at the chunk's type, and its data starts 4 bytes on. Scrambling starts at 6,
    // past the two-byte zlib header, so the stream opens and fails further in. Zeroing takes that
    // header too but spares the last 16 bytes, the data checksum and the closing IEND chunk. Byte
    // 25 is the colour type in the header, where 3 means palette, and byte 1 belongs to the
    // signature.
    const std::vector<Case> cases = {
        {"compressed data scrambled", [idat](std::string& b) { for (std::size_t i = idat + 6; i < idat + 40; ++i) b[i] = static_cast<char>(b[i] ^ 0x5A); }},
        {"compressed data zeroed", [idat](std::string& b) { for (std::size_t i = idat + 4; i + 16 < b.size(); ++i) b[i] = 0; }},
        {"header claims a palette with none", [](std::string& b) { b[25] = 3; }},
        {"cut short", [](std::string& b) { b.resize(b.size() / 2); }},
        {"not a PNG", [](std::string& b) { b[1] = 'Q'; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages a fresh copy, so faults do not add up.
        std::string bytes = good;
        c.damage(bytes);
        std::string error;
        Owned s(engine::decodePngPicture(bytes, error));
        // Either outcome is accepted, since how much libpng recovers depends on the damage. A
        // picture must have the size in the header, and a refusal must come with a reason.
        if (s) {
            EXPECT_EQ(s->w, 64);
            EXPECT_EQ(s->h, 64);
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

}  // namespace
