/*
 * Turns PNG bytes into an SDL surface through libpng, and widens palette surfaces to ARGB8888 on
 * request. decodePngPicture owns the libpng structs and calls run, which sets the jump target,
 * reads the header, has prepare choose the transforms and make the surface, then reads the rows
 * straight into its pixels. A libpng error on that path jumps back into run, so what must be freed
 * sits in Decode, one frame further out. The remaining functions work on finished surfaces and
 * share no state.
 */
#include "platform/PngDecode.h"

#include <SDL.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

namespace engine {

namespace {

// All a decode holds, outside the frames libpng may jump over.
struct Decode {
    std::string_view bytes;
    std::size_t at = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;
    SDL_Surface* surface = nullptr;
    // One pointer per row into the surface's pixels. Held here and not as a local of run or
    // prepare, since a jump would skip its destructor.
    std::vector<png_bytep> rows;
    char message[160] = "";
};

// libpng requires that this does not return. The text is copied, cut to 159 characters, so that it
// outlives the libpng structs.
void onError(png_structp png, png_const_charp message) {
    auto* d = static_cast<Decode*>(png_get_error_ptr(png));
    std::snprintf(d->message, sizeof d->message, "%s", message ? message : "cannot decode it");
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void readBytes(png_structp png, png_bytep out, png_size_t n) {
    auto* d = static_cast<Decode*>(png_get_io_ptr(png));
    // at never passes the end, so the subtraction cannot wrap; png_error does not return, so the
    // copy is not reached when too little is left.
    if (n > d->bytes.size() - d->at) png_error(png, "cut off");
    std::memcpy(out, d->bytes.data() + d->at, n);
    d->at += n;
}

// A surface over an unzeroed buffer from SDL's allocator, which it frees.
SDL_Surface* unzeroedSurface(int w, int h, Uint32 format) {
    const int bpp = SDL_BYTESPERPIXEL(format);
    // Rows are rounded up to 4 bytes: 5 indexed pixels take 8 bytes, 5 ARGB8888 pixels take 20.
    const std::size_t pitch = (static_cast<std::size_t>(w) * static_cast<std::size_t>(bpp) + 3) & ~std::size_t{3};
    // Keeps pitch * h within a signed 32-bit size, tested by division so that the test itself
    // cannot overflow. h must be above 0.
    if (pitch > static_cast<std::size_t>(SDL_MAX_SINT32) / static_cast<std::size_t>(h)) return nullptr;
    // Aligned as SDL aligns its own surfaces: rows copied between buffers at different offsets
    // within a 4 KB page (a texture's, this one's) run several times slower.
    void* pixels = SDL_SIMDAlloc(pitch * static_cast<std::size_t>(h));
    if (!pixels) return nullptr;
    // SDL treats pixels passed in this way as the caller's. The flag change below makes
    // SDL_FreeSurface release them, and with SDL_SIMDFree, the counterpart of SDL_SIMDAlloc.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, bpp * 8, static_cast<int>(pitch), format);
    if (!s) {
        SDL_SIMDFree(pixels);
        return nullptr;
    }
    // The surface owns the buffer now.
    s->flags = (s->flags & ~static_cast<Uint32>(SDL_PREALLOC)) | SDL_SIMD_ALIGNED;
    return s;
}

// Sets up the transforms and the surface after the header is read (may jump out).
void prepare(Decode& d) {
    png_structp png = d.png;
    png_infop info = d.info;
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    const int colour = png_get_color_type(png, info), depth = png_get_bit_depth(png, info);
    if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) png_error(png, "a picture of no size");
    png_set_interlace_handling(png);
    const bool palette = colour == PNG_COLOR_TYPE_PALETTE;
    if (palette) {
        // Indexes of 1, 2 or 4 bits are spread to one per byte, which INDEX8 needs.
        if (depth < 8) png_set_packing(png);
    } else {
        png_set_expand(png);  // low bit depths and a transparent colour
        png_set_strip_16(png);
        if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
        if (SDL_BYTEORDER == SDL_LIL_ENDIAN) {
            png_set_bgr(png);  // B, G, R, A in memory: ARGB8888 here
            png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
        } else {
            png_set_swap_alpha(png);
            png_set_add_alpha(png, 0xFF, PNG_FILLER_BEFORE);
        }
    }
    // From here on libpng reports the row size after the transforms, so they must all be set
    // before it.
    png_read_update_info(png, info);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    const std::size_t expected = static_cast<std::size_t>(w) * (palette ? 1 : 4);
    // The surface is sized from expected, so a longer row would be written past its place. 100
    // pixels must give 100 bytes with a palette, 400 without.
    if (rowBytes != expected) png_error(png, "an unexpected row size");
    d.surface = unzeroedSurface(static_cast<int>(w), static_cast<int>(h),
                                palette ? SDL_PIXELFORMAT_INDEX8 : SDL_PIXELFORMAT_ARGB8888);
    if (!d.surface) png_error(png, "out of memory");
    if (palette) {
        png_colorp entries = nullptr;
        int count = 0;
        if (png_get_PLTE(png, info, &entries, &count) != PNG_INFO_PLTE) count = 0;
        png_bytep alphas = nullptr;
        int clear = 0;
        // The alpha table may be shorter than the palette: 3 alphas for 10 colours leave entries 3
        // to 9 opaque.
        if (png_get_tRNS(png, info, &alphas, &clear, nullptr) != PNG_INFO_tRNS) clear = 0;
        SDL_Color colours[256];
        for (int i = 0; i < 256; ++i) colours[i] = {0, 0, 0, 255};  // past the palette's end: black
        for (int i = 0; i < std::min(count, 256); ++i)
            colours[i] = {entries[i].red, entries[i].green, entries[i].blue, i < clear ? alphas[i] : Uint8{255}};
        SDL_SetPaletteColors(d.surface->format->palette, colours, 0, 256);
    }
    d.rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y)
        d.rows[y] = static_cast<png_bytep>(d.surface->pixels) + static_cast<std::size_t>(y) * d.surface->pitch;
}

// The decode proper: returns false with d.message set when libpng gave up.
bool run(Decode& d) {
    // Must come before the calls below, since onError jumps here. Nothing in run or prepare may
    // need a destructor at a point where libpng can fail.
    if (setjmp(png_jmpbuf(d.png))) return false;
    png_set_read_fn(d.png, &d, readBytes);
    // The structural check ran over the file: no checksum is computed again.
    png_set_crc_action(d.png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#ifdef PNG_IGNORE_ADLER32
    png_set_option(d.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_read_info(d.png, d.info);
    prepare(d);
    // Also runs all the passes of an interlaced picture, so the rows are complete when it returns.
    png_read_image(d.png, d.rows.data());
    return true;
}

}  // namespace

SDL_Surface* decodePngPicture(std::string_view bytes, std::string& error) {
    Decode d;
    d.bytes = bytes;
    d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d, onError, onWarning);
    if (d.png) d.info = png_create_info_struct(d.png);
    if (!d.png || !d.info) {
        png_destroy_read_struct(d.png ? &d.png : nullptr, nullptr, nullptr);
        error = "out of memory";
        return nullptr;
    }
    const bool ok = run(d);
    png_destroy_read_struct(&d.png, &d.info, nullptr);
    if (!ok) {
        // The jump may come after prepare made the surface, as when the data ends in the middle of
        // the rows.
        if (d.surface) SDL_FreeSurface(d.surface);
        error = d.message[0] ? d.message : "cannot decode it";
        return nullptr;
    }
    return d.surface;
}

bool expandIndexed(const SDL_Surface* indexed, void* out, int pitch) { return expandIndexed(indexed, out, pitch, 0, indexed->h); }

bool expandIndexed(const SDL_Surface* indexed, void* out, int pitch, int first, int end) {
    Uint32 lut[256];
    // All 256 entries are filled, so any index byte finds a defined colour even with a short
    // palette or none.
    std::fill(std::begin(lut), std::end(lut), 0xFF000000u);
    const SDL_Palette* pal = indexed->format->palette;
    const int colours = pal ? std::min(pal->ncolors, 256) : 0;
    bool clearColours = false;
    for (int i = 0; i < colours; ++i) {
        const SDL_Color& c = pal->colors[i];
        lut[i] = (Uint32{c.a} << 24) | (Uint32{c.r} << 16) | (Uint32{c.g} << 8) | c.b;
        clearColours |= c.a != 255;
    }
    Uint32 all = 0xFFFFFFFF;  // the pixels' alpha, and-ed: only looked at when some colour is not opaque
    for (int y = first; y < end; ++y) {
        const Uint8* in = static_cast<const Uint8*>(indexed->pixels) + static_cast<std::ptrdiff_t>(y) * indexed->pitch;
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out) + static_cast<std::ptrdiff_t>(y) * pitch);
        // Needs out aligned for Uint32 and a pitch of at least 4 bytes per pixel of width.
        for (int x = 0; x < indexed->w; ++x) row[x] = lut[in[x]];
        if (clearColours)
            for (int x = 0; x < indexed->w; ++x) all &= row[x];
    }
    // With an opaque palette all is untouched and the answer is true. One pixel of alpha 0x80
    // clears bits in the top byte and makes it false. The answer covers only the rows asked for,
    // so a picture expanded in bands is opaque only if each band is.
    return (all >> 24) == 0xFF;
}

SDL_Surface* expandedCopy(const SDL_Surface* indexed) {
    SDL_Surface* out = unzeroedSurface(indexed->w, indexed->h, SDL_PIXELFORMAT_ARGB8888);
    if (out) expandIndexed(indexed, out->pixels, out->pitch);
    return out;
}

bool opaquePicture(const SDL_Surface* s) {
    if (s->format->format == SDL_PIXELFORMAT_INDEX8) {
        const SDL_Palette* pal = s->format->palette;
        bool clear[256] = {};
        bool any = false;
        // Indexes past the palette's end stay unmarked and so count as opaque, in agreement with
        // expandIndexed.
        for (int i = 0; pal && i < std::min(pal->ncolors, 256); ++i) any |= clear[i] = pal->colors[i].a != 255;
        if (!any) return true;
        // A clear colour in the palette proves nothing by itself: the picture is still opaque if
        // no pixel uses it.
        for (int y = 0; y < s->h; ++y) {
            const Uint8* row = static_cast<const Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
            for (int x = 0; x < s->w; ++x)
                if (clear[row[x]]) return false;
        }
        return true;
    }
    // Only 4-byte pixels with an alpha mask are scanned below. Other formats are judged by the
    // mask alone: opaque without one, not opaque with one.
    if (s->format->BytesPerPixel != 4 || !s->format->Amask) return s->format->Amask == 0;
    const Uint32 mask = s->format->Amask;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] & mask) != mask) return false;
    }
    return true;
}

}  // namespace engine
