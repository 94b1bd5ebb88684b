// One word of 2,000,000 characters (a cover or page text that is one long word),
// Latin and Hangul: wrapped into lines of 300 px, then the first frame that
// shows it drawn (scrolled half way down, in a 1280 x 800 software screen). Goal:
// under a second each; the work grows with the text's length, not with its
// square, and drawing makes textures only for the lines shown. Prints the median
// of a few runs and a run of a tenth the length for the ratio.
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
    struct Script {
        const char* name;
        std::string unit;
        std::size_t unitChars;
    };
    const Script scripts[] = {{"latin", "abcdefghij", 10}, {"hangul", "가나다라마", 5}};
    bool ok = true;
    for (const Script& s : scripts) {
        const std::string whole = word(s.unit, s.unitChars, 2000000), tenth = word(s.unit, s.unitChars, 200000);
        std::size_t lines = 0, shortLines = 0, textures = 0;
        const double wrapWhole = wrapSeconds(whole, lines), wrapTenth = wrapSeconds(tenth, shortLines);
        const double drawn = drawSeconds(whole, textures);
        std::printf("textWrap_bench : a 2000000-character %s word in %zu lines: %.3f s (goal < 1 s); "
                    "200000 characters: %.3f s; ratio %.1f; first frame drawn %.3f s (goal < 1 s), %zu textures\n",
                    s.name, lines, wrapWhole, wrapTenth, wrapTenth > 0 ? wrapWhole / wrapTenth : 0, drawn, textures);
        ok = ok && wrapWhole < 1 && drawn < 1;
    }
    return ok ? 0 : 1;
}
