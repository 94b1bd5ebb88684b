// One word of 2,000,000 characters (a cover or page text that is one long word),
// Latin and Hangul, and a sentence with 1,000,000 combining marks on one letter:
// wrapped into lines of 300 px, then the first frame that shows it drawn (scrolled
// half way down, in a 1280 x 800 software screen). Goal: under a second each; the
// work grows with the text's length, not with its square, and drawing makes
// textures only for the lines shown. Prints the median of a few runs and a run of
// a tenth the length for the ratio.
#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_util.h"
#include "platform/Display.h"
#include "platform/render/Fonts.h"
#include "platform/render/Renderer.h"

namespace {

std::string word(const std::string& unit, std::size_t unitChars, std::size_t chars) {
    std::string out;
    for (std::size_t n = 0; n < chars; n += unitChars) out += unit;
    return out;
}

double wrapSeconds(const std::string& text, std::size_t& lines) {
    auto t = engine::newText(nullptr, text, 0, 0, 300, "", 24, engine::Text::Align::Left);
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) times.push_back(benchutil::seconds([&] { lines = engine::layoutText(*t).lines.size(); }));
    return benchutil::median(times);
}

// The first frame drawn of the text, laid out afresh, half way down it.
double drawSeconds(const std::string& text, std::size_t& textures) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1280, 800, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    std::vector<double> times;
    for (int i = 0; i < 3; ++i) {
        engine::forgetLayouts();
        engine::Renderer renderer(sdl);
        auto stage = engine::newGroup();
        auto t = engine::newText(stage.get(), text, 640, 0, 300, "", 24, engine::Text::Align::Left);
        t->setFillColor(0, 0, 0);
        times.push_back(benchutil::seconds([&] {
            t->anchorY = 0;
            t->y = 400 - t->measuredHeight() / 2;
            renderer.draw(*stage, nullptr, 1, 1);
        }));
        textures = renderer.cachedTextures();
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
    return benchutil::median(times);
}

}  // namespace

int main() {
    struct Case {
        const char* name;
        std::string whole, tenth;
    };
    auto marks = [](std::size_t n) { return "The fox said a" + word("\xCC\x81", 1, n) + " and left."; };
    const Case cases[] = {
        {"2000000-character latin word", word("abcdefghij", 10, 2000000), word("abcdefghij", 10, 200000)},
        {"2000000-character hangul word", word("가나다라마", 5, 2000000), word("가나다라마", 5, 200000)},
        {"sentence with 1000000 combining marks on one letter", marks(1000000), marks(100000)},
    };
    bool ok = true;
    for (const Case& c : cases) {
        std::size_t lines = 0, shortLines = 0, textures = 0;
        const double wrapWhole = wrapSeconds(c.whole, lines), wrapTenth = wrapSeconds(c.tenth, shortLines);
        const double drawn = drawSeconds(c.whole, textures);
        std::printf("textWrap_bench : a %s in %zu lines: %.3f s (goal < 1 s); "
                    "a tenth as long: %.3f s; ratio %.1f; first frame drawn %.3f s (goal < 1 s), %zu textures\n",
                    c.name, lines, wrapWhole, wrapTenth, wrapTenth > 0 ? wrapWhole / wrapTenth : 0, drawn, textures);
        ok = ok && wrapWhole < 1 && drawn < 1;
    }
    return ok ? 0 : 1;
}
