#include "platform/render/Fonts.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <deque>
#include <list>
#include <map>
#include <set>
#include <unordered_map>

#include "platform/ImageCache.h"
#include "platform/Log.h"

namespace engine {
namespace {

const char* const kRegular = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
const char* const kBold = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";

struct FontState {
    std::string defaultFile = kRegular;
    std::unordered_map<std::string, std::string> roles{{"bold", kBold}};
    std::map<std::pair<std::string, int>, TTF_Font*> fonts;
    std::unordered_map<std::string, int> faces;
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
    return (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F);
}

int textWidth(TTF_Font* f, const std::string& s) {
    if (s.empty()) return 0;
    int w = 0, h = 0;
    TTF_SizeUTF8(f, s.c_str(), &w, &h);
    return w;
}

std::string trimRight(const std::string& s) {
    std::size_t e = s.size();
    while (e > 0 && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    // An ideographic space (E3 80 80) at the end.
    while (e >= 3 && s.compare(e - 3, 3, "\xE3\x80\x80") == 0) e -= 3;
    return s.substr(0, e);
}

// Offsets of every character start, and the end.
std::vector<std::size_t> charStarts(const std::string& s) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < s.size();) {
        out.push_back(i);
        decodeUtf8(s, i);
    }
    out.push_back(s.size());
    return out;
}

std::size_t skipSpaces(const std::string& s, std::size_t i) {
    while (i < s.size()) {
        std::size_t j = i;
        if (!isSpace(decodeUtf8(s, j))) break;
        i = j;
    }
    return i;
}

// The end of the longest run of whole characters from cs[first] that fits in
// wrap (at least one character): doubling, then halving, so a line costs
// measures of about its own length, however long the paragraph.
std::size_t fittingEnd(TTF_Font* f, const std::string& p, const std::vector<std::size_t>& cs, std::size_t first,
                       int wrap) {
    auto fits = [&](std::size_t n) { return textWidth(f, p.substr(cs[first], cs[first + n] - cs[first])) <= wrap; };
    const std::size_t avail = cs.size() - 1 - first;  // cs.back() is the end
    std::size_t good = 1, bad = 0, step = 1;            // bad: a count known not to fit (0: none yet)
    while (good < avail) {
        const std::size_t n = std::min(good + step, avail);
        if (!fits(n)) {
            bad = n;
            break;
        }
        good = n;
        step *= 2;
    }
    while (bad > good + 1) {
        const std::size_t mid = good + (bad - good) / 2;
        if (fits(mid)) good = mid;
        else bad = mid;
    }
    return cs[first + good];
}

void wrapParagraph(TTF_Font* f, const std::string& p, int wrap, std::vector<std::string>& out) {
    const std::vector<std::size_t> opps = lineBreakOpportunities(p);
    const std::vector<std::size_t> cs = charStarts(p);
    std::size_t start = skipSpaces(p, 0);
    if (start >= p.size()) {
        out.emplace_back();
        return;
    }
    auto nextOpp = opps.begin();
    while (start < p.size()) {
        const std::size_t first = static_cast<std::size_t>(std::lower_bound(cs.begin(), cs.end(), start) - cs.begin());
        // Widths grow with the text: a break whose line ends past `fit` is too wide, unmeasured.
        const std::size_t fit = fittingEnd(f, p, cs, first, wrap);
        nextOpp = std::upper_bound(nextOpp, opps.end(), start);
        std::size_t best = 0;
        for (auto o = nextOpp; o != opps.end(); ++o) {
            const std::string line = trimRight(p.substr(start, *o - start));
            if (start + line.size() > fit || textWidth(f, line) > wrap) break;
            best = *o;
        }
        // One unit wider than the line: break between characters, at least one.
        if (best == 0) best = fit;
        out.push_back(trimRight(p.substr(start, best - start)));
        start = skipSpaces(p, best);
    }
}

int pixelSize(float fontSize) { return std::max(1, static_cast<int>(std::lround(fontSize))); }

}  // namespace

void setDefaultFontFile(const std::string& path) { state().defaultFile = path; }
const std::string& defaultFontFile() { return state().defaultFile; }
void setFontFile(const std::string& role, const std::string& path) { state().roles[role] = path; }

std::string resolveFontFile(const std::string& nameOrPath) {
    if (nameOrPath.empty()) return state().defaultFile;
    auto it = state().roles.find(nameOrPath);
    if (it != state().roles.end()) return it->second;
    if (fileExistsOnDisk(nameOrPath)) return nameOrPath;
    reportOnce(nameOrPath, "no font " + nameOrPath + ", using " + state().defaultFile);
    return state().defaultFile;
}

int fontFace(const std::string& file) {
    auto& faces = state().faces;
    auto it = faces.find(file);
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
        const char* style = TTF_FontFaceFamilyName(f);
        const bool simplified = style && std::string(style).ends_with(" SC");
        TTF_CloseFont(f);
        if (!covers) continue;
        if (firstCovering < 0) firstCovering = static_cast<int>(i);
        if (simplified) {
            firstCovering = static_cast<int>(i);
            break;
        }
    }
    if (firstCovering >= 0) chosen = firstCovering;
    faces[file] = chosen;
    return chosen;
}

TTF_Font* openFont(const std::string& file, int size) {
    auto& fonts = state().fonts;
    const auto key = std::make_pair(file, size);
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second;
    ensureTtf();
    TTF_Font* f = TTF_OpenFontIndex(file.c_str(), size, fontFace(file));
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
}

std::size_t openFontCount() {
    std::size_t n = 0;
    for (const auto& [key, font] : state().fonts) n += font != nullptr;
    return n;
}

std::vector<std::size_t> lineBreakOpportunities(const std::string& p) {
    std::vector<std::size_t> out;
    char32_t prev = 0;
    std::size_t i = 0;
    while (i < p.size()) {
        const std::size_t at = i;
        const char32_t c = decodeUtf8(p, i);
        if (at > 0) {
            bool can = false;
            if (isSpace(prev) && !isSpace(c)) can = true;
            else if ((breaksAnywhere(prev) || breaksAnywhere(c)) && !isSpace(c) && !isSpace(prev) &&
                     !(isHangul(prev) && isHangul(c)))
                can = true;
            if (can && (isClosing(c) || isOpening(prev))) can = false;
            if (can) out.push_back(at);
        }
        prev = c;
    }
    out.push_back(p.size());
    return out;
}

TextLayout layoutText(const Text& t) {
    TextLayout L;
    L.file = resolveFontFile(t.fontFile);
    L.size = pixelSize(t.fontSize);
    L.font = openFont(L.file, L.size);
    const std::string& s = t.text();
    std::vector<std::string> paragraphs;
    {
        std::string cur;
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '\r') continue;
            if (s[i] == '\n') {
                paragraphs.push_back(cur);
                cur.clear();
            } else {
                cur += s[i];
            }
        }
        paragraphs.push_back(cur);
    }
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
    L.lineSkip = TTF_FontLineSkip(L.font);
    const int wrap = t.wrapWidth > 0 ? std::max(1, static_cast<int>(std::floor(t.wrapWidth))) : 0;
    for (const auto& p : paragraphs) {
        if (wrap > 0) wrapParagraph(L.font, p, wrap, L.lines);
        else L.lines.push_back(p);
    }
    int widest = 0;
    for (const auto& line : L.lines) {
        L.lineWidths.push_back(textWidth(L.font, line));
        widest = std::max(widest, L.lineWidths.back());
    }
    L.width = t.wrapWidth > 0 ? t.wrapWidth : static_cast<float>(widest);
    L.height = static_cast<float>(L.lineSkip * static_cast<int>(L.lines.size()));
    return L;
}

SDL_Surface* renderTextSurface(const Text& t, const TextLayout& L, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                               float scale) {
    if (!L.font || t.text().empty()) return nullptr;
    TTF_Font* font = L.font;
    if (scale > 1) font = openFont(L.file, std::max(1, static_cast<int>(std::lround(static_cast<float>(L.size) * scale))));
    if (!font) return nullptr;
    const float k = font == L.font ? 1.0f : scale;
    const int w = std::max(1, static_cast<int>(std::ceil(L.width * k)));
    const int h = std::max(1, static_cast<int>(std::ceil(L.height * k)));
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    // Transparent ink, so blending the glyphs keeps their colour at the edges.
    SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, r, g, b, 0));
    const SDL_Color ink{r, g, b, 255};
    for (std::size_t i = 0; i < L.lines.size(); ++i) {
        if (L.lines[i].empty()) continue;
        SDL_Surface* line = TTF_RenderUTF8_Blended(font, L.lines[i].c_str(), ink);
        if (!line) continue;
        const int lw = k == 1 ? L.lineWidths[i] : textWidth(font, L.lines[i]);
        int x = 0;
        if (t.align == Text::Align::Center) x = (w - lw) / 2;
        else if (t.align == Text::Align::Right) x = w - lw;
        SDL_Rect dst{x, static_cast<int>(std::lround(static_cast<float>(i) * static_cast<float>(L.lineSkip) * k)), line->w,
                     line->h};
        SDL_SetSurfaceBlendMode(line, SDL_BLENDMODE_BLEND);
        SDL_BlitSurface(line, nullptr, out, &dst);
        SDL_FreeSurface(line);
    }
    return out;
}

namespace {

// The heap a kept layout takes: its key, lines and their index entries, roughly.
std::size_t keptBytes(const std::string& key, const TextLayout& L) {
    constexpr std::size_t kNodes = 160;  // list and index nodes, the shared block, the layout itself
    std::size_t bytes = kNodes + sizeof(TextLayout) + 2 * key.capacity() + L.file.capacity() +
                        L.lineWidths.capacity() * sizeof(int) + L.lines.capacity() * sizeof(std::string);
    for (const std::string& line : L.lines) bytes += line.capacity();
    return bytes;
}

}  // namespace

std::shared_ptr<const TextLayout> cachedLayout(const Text& t) {
    FontState& st = state();
    std::string key = resolveFontFile(t.fontFile);
    // The wrap width exactly: it is the measured width of wrapped text.
    key += '\x1f' + std::to_string(pixelSize(t.fontSize)) + '\x1f' + std::to_string(std::bit_cast<std::uint32_t>(t.wrapWidth)) +
           '\x1f' + t.text();
    if (auto it = st.layoutIndex.find(key); it != st.layoutIndex.end()) {
        st.layouts.splice(st.layouts.begin(), st.layouts, it->second);
        return it->second->layout;
    }
    auto layout = std::make_shared<const TextLayout>(layoutText(t));
    // A font that could not be opened may open later: its rough layout is not kept.
    if (!layout->font) return layout;
    const std::size_t bytes = keptBytes(key, *layout);
    if (bytes > kKeptLayoutBytes) return layout;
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
