// Fonts and text layout through SDL_ttf.
//
// Text::fontFile names a font role registered here, or a font file path;
// empty means the default font. Fonts are opened once per (file, face, size). In a
// font collection (.ttc) the face used is the first one that has Hangul, Han
// and Vietnamese Latin glyphs, the one made for the text's language preferred
// (Text::language: "ko" the Korean face, with its Korean punctuation and Hanja forms;
// any other the Simplified Chinese one).
//
// A font file may have a Latin face (Noto Sans CJK has Noto Sans): Latin, Vietnamese,
// Greek and Cyrillic letters, and the punctuation and spaces between them, are set in it,
// Hangul and Han in the font itself, run by run within a line, at the same pixel size and on
// the font's baseline. Punctuation between letters takes the face of the letters before it
// (opening punctuation: after it), so quotes about English words are not the CJK face's
// full-width ones; quotes beside Hangul are set in the Latin face too where the font's own
// are wider (Korean sets them as narrow as English). Lines keep the font's own line skip.
//
// Wrapping is greedy: lines break after spaces, and between Han, kana and CJK
// punctuation anywhere (not before closing or after opening punctuation).
// Hangul words break at spaces. A unit wider than a line is cut between characters,
// never right before closing punctuation or a mark nor after opening punctuation.
// A character's marks are shaped together, at a cost growing with the square of their
// number: past kMostMarks they are left out, so layout stays linear in the text's length.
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
// The Latin face set with a font file's text; "" (or the file itself): none, the file sets all.
void setLatinFontFile(const std::string& fontFile, const std::string& latinFile);
// The Latin face of a font file, "" when it has none.
std::string latinFontFile(const std::string& fontFile);
// The font file for a role name, a path, or "" (the default).
std::string resolveFontFile(const std::string& nameOrPath);

// The opened font for (file, pixel size), in the face for the language (a BCP 47 tag, "":
// none), cached; null when it cannot be opened.
TTF_Font* openFont(const std::string& file, int size, const std::string& language = "");
// Closes every opened font and SDL_ttf itself; fonts open again on next use.
void closeFonts();
// Fonts open now (for tests).
std::size_t openFontCount();
// The collection face chosen for a font file and a language.
int fontFace(const std::string& file, const std::string& language = "");

// A stretch of one line set in one face: bytes [begin, end) of the line.
struct TextRun {
    std::uint32_t begin = 0, end = 0;
    bool latin = false;  // in the Latin face, else in the font itself
};

struct TextLayout {
    TTF_Font* font = nullptr;
    TTF_Font* latin = nullptr;  // the font's Latin face; null: the font sets everything
    std::string file, latinFile;
    std::string language;  // the text's: its face of the font file
    int size = 0;
    int lineSkip = 0;
    std::vector<std::string> lines;
    std::vector<int> lineWidths;
    std::vector<TextRun> runs;              // every line's, line after line
    std::vector<std::uint32_t> runStart;    // line i's are runs[runStart[i]] up to runs[runStart[i + 1]]
    float width = 0, height = 0;  // the measured size
};

// The lines and sizes of t, worked out afresh.
TextLayout layoutText(const Text& t);
// The same, kept for text laid out before (by font file, language, size, wrap width and content);
// the least recently used go past kKeptLayoutBytes; the last one larger than that is kept
// alone beside them. closeFonts() forgets them all.
std::shared_ptr<const TextLayout> cachedLayout(const Text& t);
// What the kept layouts may take of the heap: the text of the pages about the one shown
// (a few hundred lines), not every page read, which grows with the library.
constexpr std::size_t kKeptLayoutBytes = 256u << 10;
// Layouts kept now and the heap they take, as cachedLayout counts it (for tests).
std::size_t cachedLayoutCount();
std::size_t cachedLayoutBytes();
// Forgets the kept layouts: text is laid out afresh (as on a first visit).
void forgetLayouts();
// The widest text surface made, in device pixels: glyphs further right on a line are not drawn.
constexpr int kMaxTextPixels = 16384;
// Glyphs of lines [first, last) in the colour (r, g, b) on transparent, lines aligned
// within the measured width, `scale` device pixels per logical one (the font is opened
// at that size, so text stays sharp in a large window); line `first` at the top. The
// caller frees the surface; null for empty text.
SDL_Surface* renderTextSurface(const Text& t, const TextLayout& layout, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                               float scale = 1, std::size_t first = 0, std::size_t last = SIZE_MAX);

// Text a page about to be shown will draw: the renderer makes its texture on still frames,
// as it does for prefetched pictures. Kept until taken, the oldest dropped past a few hundred.
void textWantedSoon(std::shared_ptr<const Text> t);
// The oldest text wanted soon, taken; null when there is none.
std::shared_ptr<const Text> takeTextWantedSoon();

// The marks one character takes in a row (far more than any script stacks); those past it are
// left out of the layout, and one line says how many.
constexpr std::size_t kMostMarks = 32;

// Break positions for wrapping one paragraph: byte offsets where a line may end.
// Exposed for tests.
std::vector<std::size_t> lineBreakOpportunities(const std::string& paragraph);

}  // namespace engine
