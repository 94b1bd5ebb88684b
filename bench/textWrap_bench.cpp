// Wrapping one word of 2,000,000 characters (a cover or page text that is one
// long word) into lines of 300 px, Latin and Hangul. Goal: well under a second;
// the work grows with the text's length, not with its square. Prints the median
// of a few runs and a run of a tenth the length for the ratio.
#include <cstdio>
#include <string>
#include <vector>

#include "bench_util.h"
#include "platform/Display.h"
#include "platform/render/Fonts.h"

namespace {

double wrapSeconds(const std::string& unit, std::size_t unitChars, std::size_t chars, std::size_t& lines) {
    std::string word;
    for (std::size_t n = 0; n < chars; n += unitChars) word += unit;
    auto t = engine::newText(nullptr, word, 0, 0, 300, "", 24, engine::Text::Align::Left);
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) times.push_back(benchutil::seconds([&] { lines = engine::layoutText(*t).lines.size(); }));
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
        std::size_t lines = 0, shortLines = 0;
        const double whole = wrapSeconds(s.unit, s.unitChars, 2000000, lines);
        const double tenth = wrapSeconds(s.unit, s.unitChars, 200000, shortLines);
        std::printf("textWrap_bench : a 2000000-character %s word in %zu lines: %.3f s (goal < 0.5 s); "
                    "200000 characters: %.3f s; ratio %.1f\n",
                    s.name, lines, whole, tenth, tenth > 0 ? whole / tenth : 0);
        ok = ok && whole < 0.5;
    }
    return ok ? 0 : 1;
}
