#include "platform/render/Fonts.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <hb.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <deque>
#include <list>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>

#include "platform/ImageCache.h"
#include "platform/Log.h"

namespace engine {
namespace {

const char* const kRegular = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
const char* const kBold = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";
const char* const kLatinRegular = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
const char* const kLatinBold = "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf";

struct FontState {
    std::string defaultFile = kRegular;
    std::unordered_map<std::string, std::string> roles{{"bold", kBold}};
    // The Latin face of a font file.
    std::unordered_map<std::string, std::string> latinFaces{{kRegular, kLatinRegular}, {kBold, kLatinBold}};
    std::map<std::tuple<std::string, int, int>, TTF_Font*> fonts;  // by file, face and size
    std::unordered_map<std::string, int> faces;  // by file and the region of its language
    std::set<std::string> reported;
    // Laid-out text by key, the most recently used at the front of the list.
    struct Kept {
        std::string key;
        std::shared_ptr<const TextLayout> layout;
        std::size_t bytes;
    };
    using Layouts = std::list<Kept>;
    Layouts layouts;
    std::unordered_map<std::string, Layouts::iterator> layoutIndex;
    std::size_t layoutBytes = 0;
    // The last layout larger than all the kept ones may be, kept alone: a long text drawn
    // band by band is not laid out again for each band.
    Kept oversized;
    std::deque<std::shared_ptr<const Text>> wantedSoon;

    // Fonts opened with no runtime alive (measuring alone) close at exit.
    ~FontState() {
        for (auto& [key, font] : fonts)
            if (font) TTF_CloseFont(font);
        if (TTF_WasInit()) TTF_Quit();
    }
};

FontState& state() {
    static FontState s;
    return s;
}

void ensureTtf() {
    if (!TTF_WasInit()) TTF_Init();
}

void reportOnce(const std::string& file, const std::string& message) {
    if (state().reported.insert(file).second) logLine("font", message);
}

// Decodes one UTF-8 sequence at s[i]; advances i. Bad bytes give U+FFFD.
char32_t decodeUtf8(const std::string& s, std::size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + static_cast<std::size_t>(len) > s.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < len; ++k) {
        const auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((c >> 6) != 2) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    i += static_cast<std::size_t>(len);
    return cp;
}

bool isSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

// Characters a line may break before and after (ideographs, kana, CJK symbols).
bool breaksAnywhere(char32_t c) {
    return (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x3000 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x2FFFF);
}

// No line starts with these.
bool isClosing(char32_t c) {
    static const std::u32string set = U"!%),.:;?]}¢°·’”‰′″℃、。々〉》」』】〕〗〙〛ゝゞヽヾ！％），．：；？］｝～｡｣､･ー…‥";
    return set.find(c) != std::u32string::npos;
}

// No line ends with these.
bool isOpening(char32_t c) {
    static const std::u32string set = U"([{£¥‘“〈《「『【〔〖〘〚（［｛｢＄￡￥";
    return set.find(c) != std::u32string::npos;
}

bool isHangul(char32_t c) {
    return (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) ||
           (c >= 0xA960 && c <= 0xA97F) || (c >= 0xD7B0 && c <= 0xD7FF);
}

// Marks that sit on the character before them: never the start of a line or of a run.
bool isMark(char32_t c) {
    if (c < 0x300) return false;
    const hb_unicode_general_category_t g =
        hb_unicode_general_category(hb_unicode_funcs_get_default(), static_cast<hb_codepoint_t>(c));
    return g == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK || g == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
           g == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK;
}

// Leaves out the marks past kMostMarks in a row; returns how many. A character's marks are
// shaped together, at a cost that grows with the square of their number.
std::size_t capMarks(std::string& p) {
    std::size_t kept = 0, run = 0, dropped = 0;
    for (std::size_t i = 0; i < p.size();) {
        const std::size_t from = i;
        const char32_t c = decodeUtf8(p, i);
        run = isMark(c) ? run + 1 : 0;
        if (run > kMostMarks) {
            ++dropped;
            continue;
        }
        if (kept != from) std::copy(p.data() + from, p.data() + i, p.data() + kept);
        kept += i - from;
    }
    p.resize(kept);
    return dropped;
}

bool isQuote(char32_t c) { return c == 0x2018 || c == 0x2019 || c == 0x201C || c == 0x201D; }

// What decides a character's face: letters of a script; spaces, digits and punctuation
// follow the letters about them.
enum class Script : std::uint8_t { Neutral, Latin, Cjk };

Script scriptOf(char32_t c) {
    if (isHangul(c) || breaksAnywhere(c)) return Script::Cjk;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return Script::Latin;
    // Latin-1 letters (not the signs of multiplication and division), Latin Extended, IPA,
    // Greek and Cyrillic, and Vietnamese's precomposed letters.
    if ((c >= 0xC0 && c <= 0x52F && c != 0xD7 && c != 0xF7 && !isMark(c)) || (c >= 0x1E00 && c <= 0x1FFF) ||
        (c >= 0x2C60 && c <= 0x2C7F) || (c >= 0xA720 && c <= 0xA7FF))
        return Script::Latin;
    return Script::Neutral;
}

int textWidth(TTF_Font* f, const std::string& s) {
    if (s.empty()) return 0;
    int w = 0, h = 0;
    TTF_SizeUTF8(f, s.c_str(), &w, &h);
    return w;
}

// One paragraph, decoded, with the face each character is set in.
struct Paragraph {
    const std::string& s;
    std::vector<std::uint32_t> at;   // byte offset of every character, and the end
    std::u32string cp;               // the characters
    std::vector<std::uint8_t> latin;  // 1: set in the Latin face

    Paragraph(const std::string& text, TTF_Font* font, TTF_Font* latinFace) : s(text) {
        for (std::size_t i = 0; i < s.size();) {
            at.push_back(static_cast<std::uint32_t>(i));
            cp.push_back(decodeUtf8(s, i));
        }
        at.push_back(static_cast<std::uint32_t>(s.size()));
        latin.assign(cp.size(), 0);
        if (font && latinFace) chooseFaces(font, latinFace);
    }
    std::size_t size() const { return cp.size(); }

    // Letters decide: Latin (and Greek, Cyrillic) in the Latin face, Hangul and Han in the
    // font's own. Opening punctuation takes the face of the letters after it, all else
    // between letters the face of those before it (at the start, after it); a paragraph
    // without letters is Latin. Quotes that Hangul decides are Latin where the font's own
    // are wider. A character the Latin face lacks stays in the font's own.
    void chooseFaces(TTF_Font* font, TTF_Font* latinFace) {
        constexpr std::size_t kNone = SIZE_MAX;
        const std::size_t n = cp.size();
        std::vector<std::size_t> next(n + 1, kNone);  // the next letter's index
        for (std::size_t i = n; i-- > 0;) next[i] = scriptOf(cp[i]) != Script::Neutral ? i : next[i + 1];
        std::size_t prev = kNone;
        for (std::size_t i = 0; i < n; ++i) {
            const char32_t c = cp[i];
            Script sc = scriptOf(c);
            if (sc == Script::Neutral) {
                if (isMark(c) && i > 0) {
                    latin[i] = latin[i - 1];
                    continue;
                }
                const std::size_t by = isOpening(c) ? (next[i] != kNone ? next[i] : prev) : (prev != kNone ? prev : next[i]);
                sc = by == kNone ? Script::Latin : scriptOf(cp[by]);
                if (sc == Script::Cjk && isQuote(c) && isHangul(cp[by]) && widerThanLatin(font, latinFace, c))
                    sc = Script::Latin;
            } else {
                prev = i;
            }
            latin[i] = sc == Script::Latin && TTF_GlyphIsProvided32(latinFace, static_cast<Uint32>(c));
        }
    }

    static bool widerThanLatin(TTF_Font* font, TTF_Font* latinFace, char32_t c) {
        auto advance = [c](TTF_Font* f) {
            int minX = 0, maxX = 0, minY = 0, maxY = 0, adv = 0;
            return TTF_GlyphMetrics32(f, static_cast<Uint32>(c), &minX, &maxX, &minY, &maxY, &adv) == 0 ? adv : 0;
        };
        return advance(font) > advance(latinFace);
    }
};

// Measures stretches of text in a layout's two faces.
struct Setter {
    TTF_Font* font;
    TTF_Font* latin;
    std::string scratch;

    int width(const std::string& s, std::size_t from, std::size_t to, bool inLatin) {
        if (to <= from) return 0;
        scratch.assign(s, from, to - from);
        return textWidth(inLatin && latin ? latin : font, scratch);
    }
    // Characters [i, j) of p, run by run.
    int width(const Paragraph& p, std::size_t i, std::size_t j) {
        int w = 0;
        while (i < j) {
            std::size_t e = i + 1;
            while (e < j && p.latin[e] == p.latin[i]) ++e;
            w += width(p.s, p.at[i], p.at[e], p.latin[i] != 0);
            i = e;
        }
        return w;
    }
};

// Break opportunities as character indices (the end included).
std::vector<std::uint32_t> breakIndices(const std::u32string& cp) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 1; i < cp.size(); ++i) {
        const char32_t prev = cp[i - 1], c = cp[i];
        bool can = false;
        if (isSpace(prev) && !isSpace(c)) can = true;
        else if ((breaksAnywhere(prev) || breaksAnywhere(c)) && !isSpace(c) && !isSpace(prev) &&
                 !(isHangul(prev) && isHangul(c)))
            can = true;
        if (can && (isClosing(c) || isOpening(prev) || isMark(c))) can = false;
        if (can) out.push_back(static_cast<std::uint32_t>(i));
    }
    out.push_back(static_cast<std::uint32_t>(cp.size()));
    return out;
}

std::size_t skipSpaces(const Paragraph& p, std::size_t i) {
    while (i < p.size() && isSpace(p.cp[i])) ++i;
    return i;
}

// The end of a line ending at character e, its trailing spaces left out (not before from).
std::size_t trimmedEnd(const Paragraph& p, std::size_t from, std::size_t e) {
    while (e > from && isSpace(p.cp[e - 1])) --e;
    return e;
}

// The end of the longest run of whole characters from `first` that fits in wrap (at least
// one character), as the font counts them: measured over a stretch a little longer than
// the last line (`guess` characters), longer again while all of it fits, so a line costs
// measures of about its own length, however long the paragraph. `width`: theirs, as
// measured there (the ink of the characters is within it).
std::size_t fittingEnd(Setter& m, const Paragraph& p, std::size_t first, int wrap, std::size_t& guess, int& width) {
    std::size_t chunk = guess + guess / 8 + 2;
    std::size_t end = first;
    for (;;) {
        const std::size_t stop = std::min(p.size(), first + chunk);
        int room = wrap;
        bool full = false;
        end = first;
        for (std::size_t i = first; i < stop && !full;) {
            std::size_t e = i + 1;
            while (e < stop && p.latin[e] == p.latin[i]) ++e;
            m.scratch.assign(p.s, p.at[i], p.at[e] - p.at[i]);
            int extent = 0, count = 0;
            // Counts the characters as wide as room at most (0 would measure all).
            TTF_MeasureUTF8(p.latin[i] && m.latin ? m.latin : m.font, m.scratch.c_str(), std::max(1, room), &extent,
                            &count);
            if (static_cast<std::size_t>(count) < e - i) {
                end = i + static_cast<std::size_t>(std::max(0, count));
                room -= count > 0 ? extent : 0;
                full = true;
            } else {
                end = e;
                room -= extent;
                full = room <= 0;
            }
            i = e;
        }
        width = wrap - room;
        if (full || stop == p.size()) break;
        chunk *= 2;
    }
    if (end == first) {
        ++end;
        width = m.width(p, first, end);
    }
    guess = end - first;
    return end;
}

// Where a unit wider than the line is cut, at most at fit: never right before closing
// punctuation or a mark, nor right after opening punctuation. The character next to them
// goes along; when that is the line's only character, the line takes them past the width.
std::size_t cutBefore(const Paragraph& p, std::size_t first, std::size_t fit) {
    auto joined = [&](std::size_t at) {
        return at < p.size() && (isClosing(p.cp[at]) || isMark(p.cp[at]) || isOpening(p.cp[at - 1]));
    };
    std::size_t cut = fit;
    while (cut > first + 1 && joined(cut)) --cut;
    while (joined(cut)) ++cut;
    return cut;
}

// Adds characters [i, j) of p as a line `width` wide.
void addLine(TextLayout& L, const Paragraph& p, std::size_t i, std::size_t j, int width) {
    const std::size_t from = p.at[i];
    L.lines.emplace_back(p.s, from, p.at[j] - from);
    while (i < j) {
        std::size_t e = i + 1;
        while (e < j && p.latin[e] == p.latin[i]) ++e;
        L.runs.push_back({static_cast<std::uint32_t>(p.at[i] - from), static_cast<std::uint32_t>(p.at[e] - from),
                          p.latin[i] != 0});
        i = e;
    }
    L.runStart.push_back(static_cast<std::uint32_t>(L.runs.size()));
    L.lineWidths.push_back(width);
}

void wrapParagraph(TextLayout& L, Setter& m, const Paragraph& p, int wrap) {
    std::size_t start = skipSpaces(p, 0);
    if (start >= p.size()) {
        addLine(L, p, 0, 0, 0);
        return;
    }
    const std::vector<std::uint32_t> opps = breakIndices(p.cp);
    auto nextOpp = opps.begin();
    std::size_t guess = 16;
    while (start < p.size()) {
        int fitWidth = 0;
        const std::size_t fit = fittingEnd(m, p, start, wrap, guess, fitWidth);
        nextOpp = std::upper_bound(nextOpp, opps.end(), start);
        // Widths grow with the text: the last break whose line ends by `fit` is the one.
        auto best = opps.end();
        for (auto o = nextOpp; o != opps.end() && trimmedEnd(p, start, *o) <= fit; ++o) best = o;
        std::size_t end = 0, last = 0;
        int width = 0;
        while (best != opps.end()) {
            last = trimmedEnd(p, start, *best);
            width = m.width(p, start, last);
            if (width <= wrap) {
                end = *best;
                break;
            }
            best = best == nextOpp ? opps.end() : best - 1;
        }
        if (end == 0) {
            // One unit wider than the line: cut between characters, at least one.
            end = cutBefore(p, start, fit);
            width = end == fit ? fitWidth : m.width(p, start, end);
            last = end;
        }
        addLine(L, p, start, last, width);
        start = skipSpaces(p, end);
    }
}

int pixelSize(float fontSize) { return std::max(1, static_cast<int>(std::lround(fontSize))); }

}  // namespace

void setDefaultFontFile(const std::string& path) { state().defaultFile = path; }
const std::string& defaultFontFile() { return state().defaultFile; }
void setFontFile(const std::string& role, const std::string& path) { state().roles[role] = path; }

void setLatinFontFile(const std::string& fontFile, const std::string& latinFile) {
    forgetLayouts();
    if (latinFile.empty() || latinFile == fontFile) state().latinFaces.erase(fontFile);
    else state().latinFaces[fontFile] = latinFile;
}

std::string latinFontFile(const std::string& fontFile) {
    auto it = state().latinFaces.find(fontFile);
    return it == state().latinFaces.end() ? std::string() : it->second;
}

std::string resolveFontFile(const std::string& nameOrPath) {
    if (nameOrPath.empty()) return state().defaultFile;
    auto it = state().roles.find(nameOrPath);
    if (it != state().roles.end()) return it->second;
    if (fileExistsOnDisk(nameOrPath)) return nameOrPath;
    reportOnce(nameOrPath, "no font " + nameOrPath + ", using " + state().defaultFile);
    return state().defaultFile;
}

namespace {

// The family name's ending of a collection's face made for a language.
std::string regionOf(const std::string& language) {
    return language == "ko" || language.starts_with("ko-") ? " KR" : " SC";
}

}  // namespace

int fontFace(const std::string& file, const std::string& language) {
    auto& faces = state().faces;
    const std::string region = regionOf(language);
    const std::string key = file + '\x1f' + region;
    auto it = faces.find(key);
    if (it != faces.end()) return it->second;
    ensureTtf();
    int chosen = 0;
    TTF_Font* probe = TTF_OpenFontIndex(file.c_str(), 16, 0);
    const long count = probe ? TTF_FontFaces(probe) : 0;
    if (probe) TTF_CloseFont(probe);
    int firstCovering = -1;
    for (long i = 0; i < count && count > 1; ++i) {
        TTF_Font* f = TTF_OpenFontIndex(file.c_str(), 16, i);
        if (!f) continue;
        const bool covers = TTF_GlyphIsProvided32(f, 0xAC00) && TTF_GlyphIsProvided32(f, 0x4E2D) &&
                            TTF_GlyphIsProvided32(f, 0x1EC7) && TTF_GlyphIsProvided32(f, 0x01B0);
        const char* family = TTF_FontFaceFamilyName(f);
        const bool forLanguage = family && std::string(family).ends_with(region);
        TTF_CloseFont(f);
        if (!covers) continue;
        if (firstCovering < 0) firstCovering = static_cast<int>(i);
        if (forLanguage) {
            firstCovering = static_cast<int>(i);
            break;
        }
    }
    if (firstCovering >= 0) chosen = firstCovering;
    faces[key] = chosen;
    return chosen;
}

TTF_Font* openFont(const std::string& file, int size, const std::string& language) {
    auto& fonts = state().fonts;
    const int face = fontFace(file, language);
    const auto key = std::make_tuple(file, face, size);
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second;
    ensureTtf();
    TTF_Font* f = TTF_OpenFontIndex(file.c_str(), size, face);
    if (!f) reportOnce(file, "cannot open " + file + ": " + TTF_GetError());
    fonts[key] = f;
    return f;
}

void closeFonts() {
    for (auto& [key, font] : state().fonts)
        if (font) TTF_CloseFont(font);
    state().fonts.clear();
    forgetLayouts();
    if (TTF_WasInit()) TTF_Quit();
}

void forgetLayouts() {
    state().layouts.clear();
    state().layoutIndex.clear();
    state().layoutBytes = 0;
    state().oversized = {};
}

std::size_t openFontCount() {
    std::size_t n = 0;
    for (const auto& [key, font] : state().fonts) n += font != nullptr;
    return n;
}

std::vector<std::size_t> lineBreakOpportunities(const std::string& p) {
    const Paragraph para(p, nullptr, nullptr);
    std::vector<std::size_t> out;
    for (const std::uint32_t i : breakIndices(para.cp)) out.push_back(para.at[i]);
    return out;
}

TextLayout layoutText(const Text& t) {
    TextLayout L;
    L.file = resolveFontFile(t.fontFile);
    L.language = t.language;
    L.size = pixelSize(t.fontSize);
    L.font = openFont(L.file, L.size, L.language);
    const std::string& s = t.text();
    std::vector<std::string> paragraphs;
    std::size_t dropped = 0;
    {
        std::size_t from = 0;
        for (std::size_t i = 0; i <= s.size(); ++i) {
            if (i < s.size() && s[i] != '\n') continue;
            std::string& p = paragraphs.emplace_back(s, from, i - from);
            std::erase(p, '\r');
            dropped += capMarks(p);
            from = i + 1;
        }
    }
    if (dropped > 0 && state().reported.insert("marks\x1f" + std::to_string(std::hash<std::string>{}(s))).second)
        logLine("text", std::to_string(dropped) + " combining marks left out, past " + std::to_string(kMostMarks) +
                            " on one character");
    if (!L.font) {
        // No font: a rough size so layout still works.
        L.lineSkip = static_cast<int>(std::lround(t.fontSize * 1.4f));
        float w = 0;
        for (auto& p : paragraphs) w = std::max(w, static_cast<float>(p.size()) * t.fontSize * 0.5f);
        L.lines = paragraphs;
        L.width = t.wrapWidth > 0 ? t.wrapWidth : w;
        L.height = static_cast<float>(L.lineSkip * static_cast<int>(paragraphs.size()));
        return L;
    }
    L.latinFile = latinFontFile(L.file);
    if (!L.latinFile.empty()) L.latin = openFont(L.latinFile, L.size);
    L.lineSkip = TTF_FontLineSkip(L.font);
    L.runStart.push_back(0);
    Setter m{L.font, L.latin, {}};
    const int wrap = t.wrapWidth > 0 ? std::max(1, static_cast<int>(std::floor(t.wrapWidth))) : 0;
    for (const auto& text : paragraphs) {
        const Paragraph p(text, L.font, L.latin);
        if (wrap > 0) wrapParagraph(L, m, p, wrap);
        else addLine(L, p, 0, p.size(), m.width(p, 0, p.size()));
    }
    const int widest = L.lineWidths.empty() ? 0 : *std::max_element(L.lineWidths.begin(), L.lineWidths.end());
    L.width = t.wrapWidth > 0 ? t.wrapWidth : static_cast<float>(widest);
    L.height = static_cast<float>(L.lineSkip * static_cast<int>(L.lines.size()));
    return L;
}

SDL_Surface* renderTextSurface(const Text& t, const TextLayout& L, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                               float scale, std::size_t first, std::size_t last) {
    last = std::min(last, L.lines.size());
    if (!L.font || t.text().empty() || first >= last) return nullptr;
    TTF_Font* font = L.font;
    TTF_Font* latin = L.latin;
    if (scale > 1) {
        const int size = std::max(1, static_cast<int>(std::lround(static_cast<float>(L.size) * scale)));
        font = openFont(L.file, size, L.language);
        if (latin) latin = openFont(L.latinFile, size);
    }
    if (!font) return nullptr;
    const float k = font == L.font ? 1.0f : scale;
    auto rowAt = [&](std::size_t i) {
        return static_cast<int>(std::lround(static_cast<float>(i) * static_cast<float>(L.lineSkip) * k));
    };
    const int top = rowAt(first);
    const int bottom = last == L.lines.size() ? static_cast<int>(std::ceil(L.height * k)) : rowAt(last);
    const int w = std::clamp(static_cast<int>(std::ceil(L.width * k)), 1, kMaxTextPixels);
    const int h = std::max(1, bottom - top);
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    // Transparent ink, so blending the glyphs keeps their colour at the edges.
    SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, r, g, b, 0));
    const SDL_Color ink{r, g, b, 255};
    Setter m{font, latin, {}};
    const int ascent = TTF_FontAscent(font);
    std::vector<int> widths;
    for (std::size_t i = first; i < last; ++i) {
        const std::string& line = L.lines[i];
        if (line.empty()) continue;
        const TextRun* runs = L.runs.data() + L.runStart[i];
        const std::size_t count = L.runStart[i + 1] - L.runStart[i];
        widths.clear();
        int lw = 0;
        for (std::size_t j = 0; j < count; ++j) {
            widths.push_back(count == 1 && k == 1 ? L.lineWidths[i] : m.width(line, runs[j].begin, runs[j].end, runs[j].latin));
            lw += widths.back();
        }
        int x = 0;  // a line wider than the surface starts at its left edge
        if (lw < w && t.align == Text::Align::Center) x = (w - lw) / 2;
        else if (lw < w && t.align == Text::Align::Right) x = w - lw;
        const int y = rowAt(i) - top;
        for (std::size_t j = 0; j < count; x += widths[j], ++j) {
            if (x >= w) break;
            if (x + widths[j] <= 0) continue;
            TTF_Font* face = runs[j].latin && latin ? latin : font;
            m.scratch.assign(line, runs[j].begin, runs[j].end - runs[j].begin);
            if (x + widths[j] > w) {
                // Past the widest surface drawn: only the characters that start on it.
                int extent = 0, chars = 0;
                TTF_MeasureUTF8(face, m.scratch.c_str(), w - std::max(0, x), &extent, &chars);
                std::size_t cut = 0;
                for (int c = 0; c <= chars && cut < m.scratch.size(); ++c) decodeUtf8(m.scratch, cut);
                m.scratch.resize(std::min(cut, m.scratch.size()));
            }
            SDL_Surface* glyphs = TTF_RenderUTF8_Blended(face, m.scratch.c_str(), ink);
            if (!glyphs) continue;
            // On the line's baseline, the font's own.
            SDL_Rect dst{x, y + ascent - TTF_FontAscent(face), glyphs->w, glyphs->h};
            SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_BLEND);
            SDL_BlitSurface(glyphs, nullptr, out, &dst);
            SDL_FreeSurface(glyphs);
        }
    }
    return out;
}

namespace {

// The heap a kept layout takes: its key, lines and their index entries, roughly.
std::size_t keptBytes(const std::string& key, const TextLayout& L) {
    constexpr std::size_t kNodes = 160;  // list and index nodes, the shared block, the layout itself
    std::size_t bytes = kNodes + sizeof(TextLayout) + 2 * key.capacity() + L.file.capacity() + L.language.capacity() +
                        L.lineWidths.capacity() * sizeof(int) + L.lines.capacity() * sizeof(std::string) +
                        L.runs.capacity() * sizeof(TextRun) + L.runStart.capacity() * sizeof(std::uint32_t);
    for (const std::string& line : L.lines) bytes += line.capacity();
    return bytes;
}

}  // namespace

std::shared_ptr<const TextLayout> cachedLayout(const Text& t) {
    FontState& st = state();
    std::string key = resolveFontFile(t.fontFile) + '\x1f' + t.language;
    // The wrap width exactly: it is the measured width of wrapped text.
    key += '\x1f' + std::to_string(pixelSize(t.fontSize)) + '\x1f' + std::to_string(std::bit_cast<std::uint32_t>(t.wrapWidth)) +
           '\x1f' + t.text();
    if (auto it = st.layoutIndex.find(key); it != st.layoutIndex.end()) {
        st.layouts.splice(st.layouts.begin(), st.layouts, it->second);
        return it->second->layout;
    }
    if (st.oversized.layout && st.oversized.key == key) return st.oversized.layout;
    auto layout = std::make_shared<const TextLayout>(layoutText(t));
    // A font that could not be opened may open later: its rough layout is not kept.
    if (!layout->font) return layout;
    const std::size_t bytes = keptBytes(key, *layout);
    if (bytes > kKeptLayoutBytes) {
        st.oversized = {std::move(key), layout, bytes};
        return layout;
    }
    st.layouts.push_front({key, layout, bytes});
    st.layoutIndex[std::move(key)] = st.layouts.begin();
    st.layoutBytes += bytes;
    while (st.layoutBytes > kKeptLayoutBytes) {
        st.layoutBytes -= st.layouts.back().bytes;
        st.layoutIndex.erase(st.layouts.back().key);
        st.layouts.pop_back();
    }
    return layout;
}

std::size_t cachedLayoutCount() { return state().layouts.size(); }

std::size_t cachedLayoutBytes() { return state().layoutBytes; }

void textWantedSoon(std::shared_ptr<const Text> t) {
    constexpr std::size_t kKept = 256;
    auto& q = state().wantedSoon;
    if (!t) return;
    q.push_back(std::move(t));
    if (q.size() > kKept) q.pop_front();
}

std::shared_ptr<const Text> takeTextWantedSoon() {
    auto& q = state().wantedSoon;
    if (q.empty()) return nullptr;
    auto t = std::move(q.front());
    q.pop_front();
    return t;
}

Vec2 measureText(const Text& t) {
    const auto L = cachedLayout(t);
    return {L->width, L->height};
}

}  // namespace engine
