// Fonts and text layout through SDL_ttf.
//
// Text::fontFile names a font role registered here, or a font file path;
// empty means the default font. Fonts are opened once per (file, size). In a
// font collection (.ttc) the face used is the first one that has Hangul, Han
// and Vietnamese Latin glyphs, a Simplified Chinese face preferred.
//
// Wrapping is greedy: lines break after spaces, and between Han, kana and CJK
// punctuation anywhere (not before closing or after opening punctuation).
// Hangul words break at spaces, or anywhere when a word is wider than a line.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Display.h"

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace engine {

// The font used when Text::fontFile is empty (default: Noto Sans CJK Regular).
void setDefaultFontFile(const std::string& path);
const std::string& defaultFontFile();
// A named font role ("bold" is Noto Sans CJK Bold by default).
void setFontFile(const std::string& role, const std::string& path);
// The font file for a role name, a path, or "" (the default).
std::string resolveFontFile(const std::string& nameOrPath);

// The opened font for (file, pixel size), cached; null when it cannot be opened.
TTF_Font* openFont(const std::string& file, int size);
// Closes every opened font and SDL_ttf itself; fonts open again on next use.
void closeFonts();
// Fonts open now (for tests).
std::size_t openFontCount();
// The collection face chosen for a font file.
int fontFace(const std::string& file);

struct TextLayout {
    TTF_Font* font = nullptr;
    std::string file;
    int size = 0;
    int lineSkip = 0;
    std::vector<std::string> lines;
    std::vector<int> lineWidths;
    float width = 0, height = 0;  // the measured size
};

// The lines and sizes of t, worked out afresh.
TextLayout layoutText(const Text& t);
// The same, kept for text laid out before (by font file, size, wrap width and content);
// the least recently used go past kKeptLayoutBytes. closeFonts() forgets them all.
std::shared_ptr<const TextLayout> cachedLayout(const Text& t);
// What the kept layouts may take of the heap: the text of the pages about the one shown
// (a few hundred lines), not every page read, which grows with the library.
constexpr std::size_t kKeptLayoutBytes = 256u << 10;
// Layouts kept now and the heap they take, as cachedLayout counts it (for tests).
std::size_t cachedLayoutCount();
std::size_t cachedLayoutBytes();
// Forgets the kept layouts: text is laid out afresh (as on a first visit).
void forgetLayouts();
// Glyphs in the colour (r, g, b) on transparent, lines aligned within the
// measured width, `scale` device pixels per logical one (the font is opened
// at that size, so text stays sharp in a large window). The caller frees the
// surface; null for empty text.
SDL_Surface* renderTextSurface(const Text& t, const TextLayout& layout, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                               float scale = 1);

// Text a page about to be shown will draw: the renderer makes its texture on still frames,
// as it does for prefetched pictures. Kept until taken, the oldest dropped past a few hundred.
void textWantedSoon(std::shared_ptr<const Text> t);
// The oldest text wanted soon, taken; null when there is none.
std::shared_ptr<const Text> takeTextWantedSoon();

// Break positions for wrapping one paragraph: byte offsets where a line may end.
// Exposed for tests.
std::vector<std::size_t> lineBreakOpportunities(const std::string& paragraph);

}  // namespace engine
